// The employee loan fund: the member's contribution data (fields of PRACOW) and the loans (table KZP, newest
// first), the instalments, end dates and remaining amounts, the deductions the payroll lists made, the register
// (register code KZP) and the fund's prints.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "employees/list_print.hpp"
#include "employees/table_ids.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/registers/typed_register.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

inline constexpr int kKzpId = 226;
inline constexpr int kNagllpId = 152;
inline constexpr int kComponentsId = 159;

// One loan as its form edits it (slots 15 to 25 of the value array).
struct Loan {
    rt::Date start, end;
    int count = 0;  // instalments, derived from the dates
    double amount = 0, interest = 0, instalment = 0;
    std::string first_month = std::string(6, ' ');  // YYYYMM
    std::string last_month = std::string(6, ' ');   // YYYYMM
    std::string last_symbol = "  ";
    double repaid = 0;
    std::string purpose = std::string(40, ' ');

    void slots(auto&& slot) {
        slot(15, start);
        slot(16, end);
        slot(17, count);
        slot(18, amount, 2);
        slot(19, interest, 1);
        slot(20, instalment, 2);
        slot(21, first_month, 6);
        slot(22, last_month, 6);
        slot(23, last_symbol, 2);
        slot(24, repaid, 2);
        slot(25, purpose, 40);
    }
};

// The amount to repay T: the amount with its interest, to the cent.
double loan_total(double amount, double interest);
// T less what was repaid.
double loan_remaining(double amount, double interest, double repaid);
// Instalments between two dates: 0 without an end, else the whole months between them, at least 1.
int instalment_count(rt::Date start, rt::Date end);

// The year of a payroll month YYMM: 19YY when it starts with "9", else 20YY; as "YYYY".
std::string full_year(std::string_view yymm);
// A payroll month YYMM as YYYYMM ("" stays blanks).
std::string full_month(std::string_view yymm);
// A month YYYYMM (or YYMM) shown as YYYY/MM.
std::string show_month(std::string_view month);

// SPRRRMM: a payroll month YYYYMM as the forms accept it.
bool SPRRRMM(std::string_view yyyymm, bool empty_allowed = false);
// WYLICZDATE: `months` calendar months after the start, the day held to the target month's length.
rt::Date WYLICZDATE(rt::Date start, int months);

// GT_KZP: the loan's form in the register's right panel, with the final check pass; adding is refused while the
// newest loan is unpaid. The last key is Esc when it was left so.
void loan_form(rt::Console& c, char mode, Loan& loan);

// WYSWILE's arithmetic: kind 1 amount, repaid or interest changed; 2 end date or count; 3 instalment. `changed`:
// the field's value changed. The fields of `loan` it settles: end, count, instalment.
void recalculate_loan(int kind, Loan& loan, bool changed);

// KONDPOZ: the date rules of the loan form over the employee's other loans (rule 1 start, 2 end); mode 'A'
// skips the current KZP row (the one being updated). A refusal says why; the KZP record comes back.
bool KONDPOZ(int rule, rt::Date date, rt::Date start, char mode, bool final_pass);
// KZPSZUK: KZP on the employee's loan running on the date (a loan without an end never runs); false leaves KZP
// where it was.
bool KZPSZUK(std::string_view employee, rt::Date date);
// The employee's newest loan is not repaid (KZP open and positioned nowhere in particular; its record comes back).
bool newest_loan_unpaid(std::string_view employee);

// The deductions of the current PLASUM row of the current employee (PRACOW), never below 0: the instalment, the
// contribution and the entry fee.
double POZRATA();
double POZSKLADKA();
double POZWPISOWE();
// The component table's file of a payroll list; "" when the month or the symbol cannot make a name.
std::string component_table_file(std::string_view rrmm, std::string_view symbol);

// The lines of the repayment plan of the current KZP loan for the current employee (PLASUM as it is open).
struct PlanLine {
    int number = 0;
    std::string month;  // YYYY/MM SS
    double applied = 0, paid = 0, left = 0;
};
std::vector<PlanLine> repayment_plan(const std::string& employee);

// Whether a loan belongs in the statement of a choice ('W' all, 'S' repaid, 'N' not repaid).
bool loan_in_statement(char choice, double remaining);

// ---- the register
bool EWIKZP();
std::shared_ptr<RegisterCallbacks> loan_register();
void DS_WKLAD();
void GRUPKZP(rt::Console& c);
// The member form's write: false with the message when the employee cannot be locked.
struct MemberData {
    double balance = 0, entry_fee = 0, contribution = 0;
    std::string fee_month = std::string(6, ' '), fee_symbol = "  ";
    std::string last_month = std::string(6, ' '), last_symbol = "  ";
};
MemberData member_data();
bool write_member_data(const MemberData& m);

int PRINTKZP(bool preview);
ListPrintJob plan_print_job(const std::string& employee);

void register_loan_fund_functions(rt::FunctionRegistry& r);

}  // namespace hr
