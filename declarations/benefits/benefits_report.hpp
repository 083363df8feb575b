// The benefits-received report: per employee the untaxed and taxed benefits the payroll paid in a range of months
// (the payroll sums, PLASUM), written as report lines into KD_ZAS.dbf of the current folder (work area 502, alias
// TMP: LINIA C 100, WSK C 1, "T" = a page break after the line; records 1 to 3 are the header) and printed with the
// print code "ZASWZAS".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "catalog/table_use.hpp"

#include "declarations/benefits/payroll_rows.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

inline constexpr int kBenefitsArea = 502;

// The five pairs of the closing totals: 1 sickness pay (days, amount), 2 untaxed (count, amount), 3 taxed without
// the sickness pay (days, amount), 4 accidents at work and occupational diseases, 5 everything.
using BenefitTotals = std::array<std::array<std::int64_t, 2>, 5>;

// The lines of KD_ZAS as they are written, with the line counter of the page and the page breaks. They go after the
// table's last record; held exclusively without indexes (the report's own table) they are kept and written a block
// at a time, otherwise one record each as they come. write() puts down what is kept.
class BenefitLines {
public:
    BenefitLines(rt::dbf::WorkArea& tmp, int page_lines);
    void add(const std::string& line);
    // A header line (records 1 to 3): not counted on the page, never followed by a page break.
    void header(const std::string& line);
    // A page break after the last line written (none before the first line after the header).
    void page_break();
    void write();
    int counter = 0;
    int page_lines() const { return page_lines_; }

private:
    void append(const std::string& line);
    rt::dbf::WorkArea& tmp_;
    int page_lines_;
    bool kept_;               // whole records kept in `records_` until written
    std::string records_;     // records not written yet
    std::uint32_t last_ = 0;  // the record of the last line
    std::uint32_t in_table_;  // records the table holds
};

struct EmployeeIdentity {
    std::string first_name, surname, number, nip, pesel;
};

// WYPAZAS: the current payroll-sum row added to the 17 rows of sums.
void WYPAZAS(PayRowReader& row, BenefitSums& sums);
// TWORZEBAZE: one employee's block for the months from..to ("YYYY/MM"), the grand totals updated.
void TWORZEBAZE(BenefitLines& out, const EmployeeIdentity& who, const BenefitSums& sums, BenefitTotals& totals,
                const std::string& from, const std::string& to);
// TWORZRAZEM: the closing totals.
void TWORZRAZEM(BenefitLines& out, const BenefitTotals& totals);

// The dialog's answers.
struct BenefitsRequest {
    std::string from, to;  // "YYYY/MM"
    std::string department;
    std::string from_number, to_number;  // right-aligned to 6; empty: none
    std::string scope = "PR";            // "PR", "ZW", "Aktywni", "Nieaktywni", "Wszyscy"
    int lines_per_page = 66;             // the printer configuration's item 3
};

enum class BenefitsOutcome { Built, BadMonth, NoPayroll, TableBusy, NoEmployees };

// A month "YYYY/MM" with its month from 1 to 12.
bool valid_report_month(const std::string& month);

// Steps of the report before its print: PLASUM read (opened when needed), KD_ZAS.dbf made afresh under the
// exclusive open-mode lock and filled. Afterwards KD_ZAS is open in area 502 as TMP (when Built); `payroll` keeps
// the payroll sums as the run found or opened them until it goes. Messages through the alert hook.
BenefitsOutcome build_benefits_report(const BenefitsRequest& request, std::unique_ptr<TableUse>& payroll);

// KD_ZAS closed, and erased when asked (under the exclusive open-mode lock: a table another station opened meanwhile
// stays).
void close_benefits_table(bool erase);

// ZASZAS: the dialog, the report and its print; KD_ZAS.dbf erased afterwards when KADRYUP(27) is on.
void ZASZAS();

}  // namespace hr
