// The loan fund's arithmetic and look-ups, without a screen.
#include <algorithm>
#include <cctype>

#include "catalog/opener.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "common/money.hpp"
#include "common/values.hpp"
#include "employees/field_checks.hpp"
#include "employees/history.hpp"
#include "employees/leave/leave_rules.hpp"
#include "employees/loan_fund/loan_fund.hpp"
#include "employees/register_support.hpp"
#include "employees/seniority.hpp"
#include "employees/today.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "startup/stores/stores.hpp"

using rt::operator""_cp;

namespace hr {

using namespace regsupport;

namespace {

using rt::Value;
using rt::dbf::ws;

// An amount as whole hundredths (0 for what does not fit).
std::int64_t cents(double v) { return to_hundredths(v).value_or(0); }

// A copy of the row's number and dates, so a callback can judge the loan without reading KZP
// itself.
struct LoanRow {
    std::uint32_t recno = 0;
    rt::Date start, end;
};

// Calls `each` on the employee's loans (newest first) until it gives false; KZP's record and order come back.
template <typename Fn>
void for_each_loan(rt::dbf::WorkArea& wa, std::string_view employee, Fn each) {
    // Record and order are noted before the seek moves KZP. The restore at the end also undoes a
    // callback's own move, so a caller that wants to stay on a loan must go there afterwards, as
    // KZPSZUK does.
    const std::uint32_t before = wa.recno();
    const int order = wa.order();
    if (wa.order_count() > 0) wa.set_order(1);
    const std::string key(employee);
    const int nrewid = wa.field_index("NREWID"), from = wa.field_index("DPOZOD"), to = wa.field_index("DPOZDO");
    // An empty employee visits nothing. The key must equal the NREWID text exactly, and the walk
    // ends at the first row of another employee.
    if (!key.empty() && wa.seek(Value(key), true))
        for (; !wa.eof() && wa.get_text(nrewid) == key; wa.skip())
            if (!each(LoanRow{wa.recno(), wa.get_date(from), wa.get_date(to)})) break;
    wa.set_order(order);
    wa.go_to(before);
}

// A field the table lacks reads as 0, the same as an empty amount.
double field(rt::dbf::WorkArea& wa, const char* name) {
    const int i = wa.field_index(name);
    return i < 0 ? 0.0 : wa.get_number(i);
}

// Trailing blanks go so that kinds can be compared with each other and with literals; a setting
// that is not text gives an empty kind, for which deducted returns 0.
std::string kind_of(int item) {
    const Value v = KZPMEM(item);
    return v.is_text() ? std::string(rt::fmt::rtrim(v.text())) : std::string();
}
bool flag_of(int item) {
    const Value v = KZPMEM(item);
    return v.is_logical() && v.logical();
}

// The amount a payroll list deducted under a kind on the current PLASUM row: the row's POTR1 or POTR2, else the
// list's component of the kind. 0 when nothing was.
double deducted(rt::dbf::WorkArea& sums, const std::string& kind) {
    if (kind.empty()) return 0;
    // A zero in the row's own POTR1 or POTR2 does not settle the matter: the search goes on to the
    // list's component table under the same kind.
    if (kind == "POTR1" && field(sums, "POTR1") > 0) return field(sums, "POTR1");
    if (kind == "POTR2" && field(sums, "POTR2") > 0) return field(sums, "POTR2");
    const std::string rrmm = sums.get_text(sums.field_index("RRMM"));
    const std::string symbol = sums.get_text(sums.field_index("SLP"));
    const std::string file = component_table_file(rrmm, symbol);
    if (file.empty()) return 0;
    const std::string stem = rrmm + rt::fmt::trim_blanks(symbol);
    const AreaState caller = SS_AREA();
    double amount = 0;
    // MT is opened only when no area bears that alias, and closed only by the call that opened it.
    // If it is taken or the open fails, the amount stays 0.
    if (ws().area_of("MT") == 0 && KELPOPEN(kComponentsId, std::string("MT"), "ES",
                                            ReplacementNames{file, {"L" + stem + "_.NTX", "L" + stem + "R.NTX"}})) {
        rt::dbf::WorkArea& mt = rt::dbf::needed_area("MT");
        if (mt.order_count() > 0) mt.set_order(1);
        const std::string employee = sums.get_text(sums.field_index("NREWID"));
        // The index key is the employee, a dash and the kind padded to five characters, so "AB" is
        // sought with three blanks after it.
        if (mt.seek(Value(employee + "-" + rt::fmt::padr(kind, 5))) && field(mt, "STAWKA") > 0)
            amount = field(mt, "STAWKA");
        KELPCLOSE(std::string("MT"));
    }
    SR_AREA(caller);
    return amount;
}

// Null stands for both a PLASUM that is not open and one past its last row; the callers turn
// either into 0.
rt::dbf::WorkArea* sums_row() {
    rt::dbf::WorkArea* s = rt::dbf::open_area("PLASUM");
    return s != nullptr && !s->eof() ? s : nullptr;
}

double member_field(const char* name) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    return pr == nullptr || pr->eof() ? 0.0 : field(*pr, name);
}

}  // namespace

// Interest is a flat percentage of the whole amount, whatever the loan's length: 1000 at 5 gives
// 1050.00.
double loan_total(double amount, double interest) { return XROUND(amount * (1 + interest / 100), 2); }

double loan_remaining(double amount, double interest, double repaid) {
    return XROUND(loan_total(amount, interest) - repaid, 2);
}

// A loan without an end date has no count and gives 0; one with an end date has at least one
// instalment, even within a single month.
int instalment_count(rt::Date start, rt::Date end) {
    if (end.empty()) return 0;
    return std::max(1, ILEMIES(start, end));
}

// Only a leading 9 means the 1900s: "9512" gives "1995" and "0305" gives "2003". The seek key in
// repayment_plan splits the centuries by the same digit.
std::string full_year(std::string_view yymm) {
    return (!yymm.empty() && yymm[0] == '9' ? "19" : "20") + std::string(yymm.substr(0, 2));
}

std::string full_month(std::string_view yymm) {
    if (rt::fmt::trim_blanks(yymm).empty()) return std::string(6, ' ');
    return full_year(yymm) + std::string(yymm.substr(2, 2));
}

// Takes four or six characters: "0305" and "200305" both show as "2003/05". Blank or shorter input
// gives seven blanks, which keeps columns aligned.
std::string show_month(std::string_view month) {
    std::string m(month);
    if (m.size() == 4) m = full_month(m);
    if (rt::fmt::trim_blanks(m).empty() || m.size() < 6) return "       ";
    return m.substr(0, 4) + "/" + m.substr(4, 2);
}

bool SPRRRMM(std::string_view m, bool empty_allowed) {
    if (rt::fmt::trim_blanks(m).empty()) return empty_allowed;
    if (m.size() != 6) return false;
    for (char ch : m)
        if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
    // Together these three tests admit months 01 to 12: the tens digit must be 0 or 1, 00 is
    // refused, and after a 1 only 0 to 2 may follow.
    if (m[4] != '0' && m[4] != '1') return false;
    if (m.substr(4, 2) == "00") return false;
    if (m[4] == '1' && m[5] > '2') return false;
    return std::stoi(std::string(m.substr(0, 4))) >= 1995;
}

rt::Date WYLICZDATE(rt::Date start, int months) {
    if (start.empty()) return start;
    const rt::Ymd s = start.ymd();
    // Months are counted from zero so that division carries the year: December 2003 plus 2 is
    // 24036 + 11 + 2 = 24049, which gives year 2004, remainder 1, hence February.
    const int total = s.year * 12 + (s.month - 1) + months;
    const int year = total / 12, month = total % 12 + 1;
    // The day steps back until the month has it, so 31 January 2003 plus one month becomes 28
    // February.
    int day = s.day;
    while (day > 28 && !rt::is_valid_ymd(year, month, day)) --day;
    return rt::Date::from_ymd(year, month, day);
}

// Kinds 1 and 2 derive the instalment from the count, kind 3 the count and end date from the
// instalment. Kinds 2 and 3 first fill an empty end date from a count already present. Sums are
// done in whole hundredths so that remainders are exact.
void recalculate_loan(int kind, Loan& loan, bool changed) {
    const std::int64_t total = cents(loan_total(loan.amount, loan.interest));
    if (kind == 2 || kind == 3) {
        if (loan.end.empty() && loan.count > 0) {
            loan.end = WYLICZDATE(loan.start, loan.count);
        } else if (kind == 3 && changed) {
            const std::int64_t rate = cents(loan.instalment);
            // A remainder needs one more instalment: 1000.00 at 300.00 is 3 with 100.00 over, so
            // 4. A rate of zero or less gives count 0, and the end date equals the start.
            loan.count = rate <= 0 ? 0 : static_cast<int>(total / rate + (total % rate != 0 ? 1 : 0));
            loan.end = WYLICZDATE(loan.start, loan.count);
        }
    }
    if ((kind == 1 || kind == 2) && changed && loan.count > 0) {
        // Half away from zero to the cent, and a cent more when that fell below the exact quotient.
        const std::int64_t q = total / loan.count, r = total % loan.count;
        std::int64_t rate = q + (2 * r >= loan.count ? 1 : 0);
        // 100.00 over 3 gives 33.33, and three of those make 99.99, so the rate becomes 33.34. The
        // instalments then cover the total and the last one is smaller.
        if (rate * loan.count < total) ++rate;
        loan.instalment = static_cast<double>(rate) / 100;
    }
}

// Rule 1 checks a start date and rule 2 an end date, passed as `date`; `start` is used for the end
// checks. The first loan in conflict decides the message.
bool KONDPOZ(int rule, rt::Date date, rt::Date start, char mode, bool final_pass) {
    if (rule == 2 && !date.empty() && date < start)
        return refuse_field("Data końca nie może być mniejsza od daty początku pożyczki"_cp);
    if (rule == 2 && final_pass && date.empty()) return refuse_field("Data końca nie może być pusta"_cp);
    const std::string employee = current_employee();
    if (rule == 1 && !final_pass) {
        rt::Date contract_end;
        if (rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS")) {
            const std::uint32_t before = pops->recno();
            if (POPSSZUK(employee, today())) contract_end = pops->get_date(pops->field_index("D_UM"));
            pops->go_to(before);
        }
        // This only warns; the date is still accepted unless another loan overlaps it.
        if (!contract_end.empty() && date > contract_end)
            show_alert("Data pożyczki po ukończeniu okresu obowiązywania umowy ("_cp +
                       rt::fmt::dtoc(contract_end, rt::settings()) + ")");
    }
    rt::dbf::WorkArea* wa = rt::dbf::open_area("KZP");
    if (wa == nullptr) return true;
    // In mode 'A' the current KZP record is the loan being edited and must not conflict with
    // itself. It is read before the walk moves KZP; otherwise 0 matches no record.
    const std::uint32_t editing = mode == 'A' && !wa->eof() ? wa->recno() : 0;
    std::string why;
    for_each_loan(*wa, employee, [&](const LoanRow& other) {
        if (other.recno == editing) return true;
        const bool open = other.end.empty();
        if (rule == 1) {
            // Both ends are inclusive, and an open loan covers every date from its start onward.
            if (other.start <= date && (open || date <= other.end))
                why = "Data początku zawarta wewnątrz innej pożyczki"_cp;
        } else if (!date.empty() && date >= other.start && (open || date <= other.end)) {
            why = "Data końca zawarta wewnątrz innej pożyczki"_cp;
        } else if (start <= other.start && !open && (date.empty() || date >= other.end)) {
            why = "Pożyczka obejmuje zakres innej pożyczki"_cp;
        } else if (date.empty() && open) {
            why = "Pożyczka obejmuje zakres innej pożyczki"_cp;
        }
        return why.empty();
    });
    return why.empty() || refuse_field(why);
}

// On success KZP is left on the loan that covers the date; on failure it keeps its former record.
bool KZPSZUK(std::string_view employee, rt::Date date) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("KZP");
    if (wa == nullptr || employee.empty()) return false;
    std::uint32_t found = 0;
    for_each_loan(*wa, employee, [&](const LoanRow& l) {
        // Loans run newest first, so those starting after the date are passed over and the first
        // other one decides. An open loan gives no match, and older loans are not tried.
        if (l.start > date) return true;
        if (!l.end.empty() && date <= l.end) found = l.recno;
        return false;
    });
    if (found == 0) return false;
    wa->go_to(found);
    return true;
}

bool newest_loan_unpaid(std::string_view employee) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("KZP");
    if (wa == nullptr) return false;
    bool unpaid = false;
    bool first = true;
    for_each_loan(*wa, employee, [&](const LoanRow& l) {
        if (first) {
            const std::uint32_t here = wa->recno();
            wa->go_to(l.recno);
            unpaid = GT(loan_remaining(field(*wa, "WARTPOZ"), field(*wa, "PROCPOZ"), field(*wa, "SPLACONO")), 0);
            wa->go_to(here);
        }
        first = false;
        return false;
    });
    return unpaid;
}

// Requires a four-digit month and a symbol of letters and digits once trimmed: "0305" with "A "
// gives "L0305A_.DBF". Anything else gives an empty name.
std::string component_table_file(std::string_view rrmm, std::string_view symbol) {
    const std::string s = rt::fmt::trim_blanks(symbol);
    if (rrmm.size() != 4 || s.empty()) return {};
    for (char ch : rrmm)
        if (!std::isdigit(static_cast<unsigned char>(ch))) return {};
    for (char ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) return {};
    return "L" + std::string(rrmm) + s + "_.DBF";
}

double POZRATA() {
    rt::dbf::WorkArea* s = sums_row();
    if (s == nullptr) return 0;
    const std::string kind = kind_of(7);
    double amount = deducted(*s, kind);
    // When both settings name one kind, the deduction holds the contribution too, so it is taken
    // off: 150 with a PSKLADKA of 20 leaves 130. The result never drops below 0.
    if (amount > 0 && flag_of(9) && kind_of(6) == kind) amount -= member_field("PSKLADKA");
    return std::max(0.0, XROUND(amount, 2));
}

double POZSKLADKA() {
    rt::dbf::WorkArea* s = sums_row();
    if (s == nullptr) return 0;
    const std::string kind = kind_of(6);
    double amount = deducted(*s, kind);
    if (amount > 0 && flag_of(8) && kind_of(5) == kind) amount -= member_field("PWPISOWE");
    return std::max(0.0, XROUND(amount, 2));
}

double POZWPISOWE() {
    rt::dbf::WorkArea* s = sums_row();
    if (s == nullptr) return 0;
    // The deduction only proves that the fee was taken; the sum returned is the member's PWPISOWE.
    return deducted(*s, kind_of(5)) > 0 ? member_field("PWPISOWE") : 0.0;
}

// Plans the loan on the current KZP record: actual deductions from PLASUM come first, then
// instalments at the agreed rate until the total is covered. PLASUM is left where the walk ends.
std::vector<PlanLine> repayment_plan(const std::string& employee) {
    std::vector<PlanLine> lines;
    rt::dbf::WorkArea* loan = rt::dbf::open_area("KZP");
    if (loan == nullptr || loan->eof()) return lines;
    const std::int64_t total = cents(loan_total(field(*loan, "WARTPOZ"), field(*loan, "PROCPOZ")));
    const std::int64_t rate = cents(field(*loan, "RATAPOZ"));
    std::string month = loan->get_text(loan->field_index("SPLATA1"));
    if (rt::fmt::trim_blanks(month).empty())
        month = rt::fmt::dtos(loan->get_date(loan->field_index("DPOZOD"))).substr(2, 4);
    rt::dbf::WorkArea* sums = rt::dbf::open_area("PLASUM");
    auto on_row = [&] {
        return sums != nullptr && !sums->eof() && sums->get_text(sums->field_index("NREWID")) == employee;
    };
    if (sums != nullptr) {
        if (sums->order_count() > 0) sums->set_order(1);
        // The century digit keeps 9912 ahead of 0001 in the key. The seek may land on someone
        // else's row, hence the employee check in on_row.
        sums->seek(Value(employee + (month[0] == '9' ? "1" : "2") + month), true);
    }
    std::int64_t paid = 0, deducted_sum = 0;
    std::string last_month;
    while (deducted_sum <= total) {
        const bool row = on_row();
        // Past the payroll rows nothing more is ever deducted without an instalment.
        if (!row && rate <= 0) break;
        // POZRATA reads the current PLASUM row, so the skip closing each pass is what moves it on
        // to the next deduction.
        const std::int64_t q = row ? cents(POZRATA()) : rate;
        // The last payment is cut to what is owed: with 100.00 due, 90.00 paid and a rate of
        // 30.00, only 10.00 is applied. A row that applies nothing gets no line or number.
        const std::int64_t applied = std::min(total - paid, q);
        paid += applied;
        deducted_sum += q;
        if (applied != 0) {
            PlanLine l;
            l.number = static_cast<int>(lines.size()) + 1;
            if (row) {
                last_month = sums->get_text(sums->field_index("RRMM"));
                l.month = show_month(last_month) + " " + sums->get_text(sums->field_index("SLP"));
            } else {
                last_month = last_month.empty() ? month : NEXTRM(last_month);
                l.month = show_month(last_month) + "   ";
            }
            l.applied = static_cast<double>(applied) / 100;
            l.paid = static_cast<double>(paid) / 100;
            l.left = static_cast<double>(total - paid) / 100;
            lines.push_back(l);
        }
        if (row) sums->skip();
    }
    return lines;
}

// An overpaid loan has a negative remainder and so appears under neither 'S' nor 'N', only under
// the other choices.
bool loan_in_statement(char choice, double remaining) {
    if (choice == 'S') return EQ(remaining, 0);
    if (choice == 'N') return GT(remaining, 0);
    return true;
}

}  // namespace hr
