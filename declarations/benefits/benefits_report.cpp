/*
 * Reports the benefits paid to the chosen employees over a range of months. ZASZAS asks for the
 * range and hands a BenefitsRequest to build_benefits_report, which lists the employees, sums
 * their payroll rows in one go, and lays out a block per employee and a closing total as lines of
 * the report table, which is then printed. Counts and amounts are integers in hundredths until
 * they are formatted. BenefitLines collects lines in memory where it can, so write() has to run
 * before the table is read.
 */
#include "declarations/benefits/benefits_report.hpp"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "common/alert_hook.hpp"
#include "declarations/hr_prints.hpp"
#include "declarations/print_support.hpp"
#include "declarations/report_table.hpp"
#include "employees/absences/absence_register.hpp"
#include "employees/container.hpp"
#include "employees/dictionaries/code_picker.hpp"
#include "employees/register_support.hpp"
#include "employees/today.hpp"
#include "printing/printer_module.hpp"
#include "printing/report_run.hpp"
#include "runtime/dbf/structure.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

const std::string kIndent(19, ' ');
// Table lines are 76 wide behind the indent of 19: 95 characters, within the 100 of the LINIA
// field.
const std::string kTableRule = kIndent + std::string(76, '-');
const std::string kSeparator = kIndent + "|--------------------------------------------+--------------+--------------|";
const std::string kInnerRule = kIndent + "|" + std::string(74, '-') + "|";

// The first month of the new supplements (and the last of the old benefits).
const std::string kReform = "2004/05";

std::string amount(std::int64_t cents) {
    // Parsed once and reused. 123456 comes out as "    1.234,56", 12 characters wide: @E swaps the
    // point and the comma.
    static const rt::fmt::Picture picture = rt::fmt::parse_picture("@E 9,999,999.99");
    rt::fmt::Num n;
    n.value = static_cast<double>(cents) / 100.0;
    n.fmt = {13, 2};
    return rt::fmt::transform(n, picture, rt::settings());
}

// A whole count right-aligned to `width`; a larger one takes the blanks on its left.
std::string count(std::int64_t cents, std::size_t width = 3) {
    // Counts are in hundredths like the amounts: 1200 gives " 12", and the division drops a
    // fraction.
    return rt::fmt::padl(std::to_string(cents / 100), width);
}

std::string row(const std::string& name, const std::string& count_text, std::int64_t cents) {
    // The widths add up to the rule's 76: 2 + 43 + 1 + 11 + 5 + 12 + 2. Changing one of them moves
    // the bars away from those of kSeparator.
    return kIndent + "| " + rt::fmt::padr(name, 43) + "|" + rt::fmt::padl(count_text, 11) + "   | " + amount(cents) +
           " |";
}

// A row holds two pairs of count and amount: first = 0 adds the counts r[0] + r[2], first = 1 the
// amounts r[1] + r[3].
std::int64_t both(const std::array<std::int64_t, 4>& r, std::size_t first) { return r[first] + r[first + 2]; }

void identity(BenefitLines& out, const EmployeeIdentity& who) {
    const std::string pad(48, ' ');
    out.add(pad + "Imię:           "_cp + who.first_name);
    out.add(pad + "Nazwisko:       " + who.surname);
    out.add(pad + "PESEL:          " + who.pesel);
    out.add(pad + "NIP:            " + who.nip);
    out.add(pad + "Nr ewidencyjny: " + who.number);
}

// A section that does not fit: a page break and the identity lines again.
void fit_section(BenefitLines& out, const EmployeeIdentity& who, int lines) {
    // Counter 50 and 19 lines on a page of 60 make 69 and break; reaching 60 exactly still fits.
    if (out.counter + lines <= out.page_lines()) return;
    out.page_break();
    identity(out, who);
    out.counter = 6;
}

std::string days_line(const std::string& label, std::int64_t days, std::int64_t cents) {
    return label + count(days) + "     " + amount(cents) + " zł"_cp;
}

const std::string& sickness_label() {
    static const std::string s = "                   - wynagrodzenie za czas choroby                dni    ";
    return s;
}
const std::string& accidents_label() {
    static const std::string s = "                   - nieszczęśliwych wypadków i chorób zawodowych dni    "_cp;
    return s;
}

// The report's month "YYYY/MM" as the payroll rows key it: century digit + "YYMM".
std::string row_key(const std::string& month) {
    // "2004/05" becomes "20405" and "1999/12" becomes "19912", so comparing the keys as text keeps
    // them in time order.
    return std::string(month.compare(0, 2, "19") == 0 ? "1" : "2") + month.substr(2, 2) + month.substr(5, 2);
}

// How one choice of employees is read from PRACOW: the index order, the value its leading field
// must have, and the words for the heading.
struct Scope {
    int order = 1;
    std::string value;  // the key prefix; empty for order 8
    std::string words;
};
Scope scope_of(const std::string& s) {
    if (s == "ZW") return {1, "T", " zwolnieni"};
    if (s == "Aktywni") return {4, "T", " aktywni"};
    if (s == "Nieaktywni") return {4, " ", " nieaktywni"};
    if (s == "Wszyscy") return {8, "", ""};
    // Any other text, such as the "PR" ZASZAS falls back to, means order 1 with a blank ZWOLN
    // field.
    return {1, " ", " pracujący"_cp};
}

std::string kd_zas_path() { return rt::fs::native_path("KD_ZAS.dbf").string(); }

// An employee of the report and the place of their number's sums.
struct Listed {
    EmployeeIdentity who;
    // Index into the vectors of PaidSums; employee records with the same number share one.
    std::size_t sums;
};

// Per employee number the benefit sums, and whether any payroll row was added.
struct PaidSums {
    // n is the count of distinct numbers, not of employees. The sums start at 0.
    explicit PaidSums(std::size_t n) : sums(n), any(n, false) {}
    std::vector<BenefitSums> sums;
    std::vector<bool> any;
};

// The length of the employee number in the keys of the payroll sums' controlling order when that is the number,
// the century digit, the month and the list (index 1); else 0.
std::size_t number_in_keys(rt::dbf::WorkArea& wa) {
    if (wa.order() == 0) return 0;
    std::string key = rt::upper(wa.order_key());
    std::erase(key, ' ');
    if (key != "_FIELD->NREWID+_FIELD->STU+_FIELD->RRMM+_FIELD->SLP") return 0;
    const int nr = wa.field_index("NREWID"), stu = wa.field_index("STU"), rrmm = wa.field_index("RRMM");
    // STU and RRMM must fill 5 characters together, as the keys of row_key do; otherwise the
    // comparisons at fixed positions in add_payroll_rows would read the wrong part of the key.
    if (nr < 0 || stu < 0 || rrmm < 0 || wa.field(stu).len + wa.field(rrmm).len != 5) return 0;
    for (int f : {nr, stu, rrmm})
        if (wa.field(f).type != 'C') return 0;
    return static_cast<std::size_t>(wa.field(nr).len);
}

// The payroll rows of the numbers in `sums_at` for the months from_key..to_key (century digit + "YYMM") added to
// their sums. Under index 1 the rows are found from its keys alone and read in record order, those close together
// in one read; without it every row is read once.
void add_payroll_rows(rt::dbf::WorkArea& wa, const std::unordered_map<std::string, std::size_t>& sums_at,
                      const std::string& from_key, const std::string& to_key, PaidSums& paid) {
    PayRowReader rows(wa);
    const std::size_t nr_len = number_in_keys(wa);
    if (nr_len == 0) {
        // Without a usable index each record visited is tested for its number and month, both ends
        // of the range included.
        wa.for_each_record([&] {
            const auto it = sums_at.find(rows.number());
            if (it == sums_at.end()) return;
            const std::string month = rows.list_century() + rows.list_month();
            if (month < from_key || month > to_key) return;
            WYPAZAS(rows, paid.sums[it->second]);
            paid.any[it->second] = true;
        });
        return;
    }
    std::vector<std::pair<std::uint32_t, std::size_t>> found;  // (record, sums)
    for (const auto& [nr, at] : sums_at) {
        // A number of another length cannot equal the first nr_len characters of a key.
        if (nr.size() != nr_len) continue;
        const auto in_range = [&nr, &to_key, nr_len](std::string_view key) {
            // The starting key sets the lower month and this test the upper one: for 2004/05 to
            // 2004/12 the start is the number + "20405", and months up to "20412" are accepted.
            // The list part behind the month is not compared.
            return key.substr(0, nr_len) == nr && key.substr(nr_len, to_key.size()) <= to_key;
        };
        for (std::uint32_t r : wa.order_records(Value(nr + from_key), in_range)) found.emplace_back(r, at);
    }
    // Puts the records in file order while each stays paired with its sums, which the visit below
    // needs.
    std::sort(found.begin(), found.end());
    std::vector<std::uint32_t> records;
    records.reserve(found.size());
    for (const auto& f : found) records.push_back(f.first);
    std::size_t i = 0;
    // The list and the visit both go up by record number, so i just moves forward to the entry of
    // the current record, passing over records the visit leaves out. In any other order i would
    // run past the end.
    wa.for_each_record(records, [&] {
        while (found[i].first != wa.recno()) ++i;
        WYPAZAS(rows, paid.sums[found[i].second]);
        paid.any[found[i].second] = true;
    });
}

// What the lines kept for one write may take: about 128 KB.
constexpr std::size_t kKeptBytes = 128 * 1024;

}  // namespace

// last_ is the record number of the latest line and in_table_ that of the latest line written.
// in_table_ is set from last_, so last_ must be declared before it in the class.
BenefitLines::BenefitLines(rt::dbf::WorkArea& tmp, int page_lines)
    : tmp_(tmp), page_lines_(page_lines), last_(tmp.reccount()), in_table_(last_) {
    const rt::dbf::Table& t = tmp.table();
    // Lines are kept as ready-made raw records, but only for a table that is not shared, not
    // read-only, has no index and begins with two character fields. Otherwise append() writes each
    // line at once.
    kept_ = !t.shared() && !t.readonly() && tmp.order_count() == 0 && tmp.field_count() >= 2 &&
            tmp.field(0).type == 'C' && tmp.field(1).type == 'C';
}

void BenefitLines::append(const std::string& line) {
    if (!kept_) {
        tmp_.append_blank(true);
        tmp_.put_text(0, line);
        tmp_.put_text(1, "N");
        last_ = in_table_ = tmp_.recno();
        return;
    }
    // Tested before `at` is taken, because write() empties the buffer. The buffer can pass the
    // limit by less than one record.
    if (records_.size() >= kKeptBytes) write();
    const std::size_t at = records_.size();
    // A new record begins as blanks, which in a DBF also says that it is not deleted.
    records_.append(tmp_.table().record_len(), ' ');
    for (const auto& [f, text] : {std::pair{0, std::string_view(line)}, std::pair{1, std::string_view("N")}}) {
        const rt::dbf::FieldDef& def = tmp_.field(f);
        records_.replace(at + static_cast<std::size_t>(def.offset), static_cast<std::size_t>(def.len),
                         rt::dbf::encode_char(text, def.len));
    }
    // Holds throughout: last_ - in_table_ is the number of records kept.
    ++last_;
}

void BenefitLines::add(const std::string& line) {
    append(line);
    ++counter;
}

// Heading lines go in without counting towards the page, unlike those of add().
void BenefitLines::header(const std::string& line) { append(line); }

void BenefitLines::page_break() {
    counter = 0;
    // The first three records are the heading of build_benefits_report; a break there would leave
    // the heading on a page of its own.
    if (last_ <= 3) return;
    if (last_ > in_table_) {
        const rt::dbf::FieldDef& def = tmp_.field(1);
        // The mark goes on the latest line. With in_table_ 100 and last_ 103 that is the third
        // kept record, at 2 * record_len().
        const std::size_t at = (last_ - in_table_ - 1) * std::size_t{tmp_.table().record_len()};
        records_.replace(at + static_cast<std::size_t>(def.offset), static_cast<std::size_t>(def.len),
                         rt::dbf::encode_char("T", def.len));
        return;
    }
    // The line is in the table already, so it is marked there and the record position is put back.
    const std::uint32_t here = tmp_.recno();
    tmp_.go_to(last_);
    tmp_.put_text(1, "T");
    tmp_.go_to(here);
}

void BenefitLines::write() {
    if (records_.empty()) return;
    tmp_.append_records(records_);
    // From now on page_break() must look for the latest line in the table and not in the buffer.
    in_table_ = last_;
    records_.clear();
}

void WYPAZAS(PayRowReader& row, BenefitSums& sums) { row.add_benefits(sums); }

// Lays out one employee in three sections and adds the employee to totals. Rows 0 to 8 of s are
// the untaxed benefits, rows 9 to 16 the taxed ones. The sections after the first are moved to a
// new page whole when they do not fit.
void TWORZEBAZE(BenefitLines& out, const EmployeeIdentity& who, const BenefitSums& s, BenefitTotals& totals,
                const std::string& from, const std::string& to) {
    // Months written "YYYY/MM" compare as text in time order. 2004/01 to 2004/12 turns both groups
    // on; a range from 2004/06 on has the new rows and not the old ones.
    const bool old_rows = from<kReform, new_rows = to> kReform;
    if (out.counter + 13 + (old_rows ? 2 : 0) + (new_rows ? 3 : 0) > out.page_lines()) out.page_break();
    identity(out, who);

    std::int64_t untaxed_count = 0, untaxed_amount = 0;
    for (std::size_t r = 0; r < 9; ++r) {
        // The total takes both pairs of rows 0 to 8, whether or not a row is shown for these
        // months.
        untaxed_count += both(s[r], 0);
        untaxed_amount += both(s[r], 1);
    }
    out.add("1. ZASIŁKI NIEOPODATKOWANE:"_cp);
    out.add(kTableRule);
    out.add(kIndent + "| Nazwa zasiłku                              | Liczba zasił.|        Kwota |"_cp);
    out.add(kSeparator);
    // Shows the first pair of a row alone; what the second pair holds reaches the page through the
    // totals and the combined lines.
    auto plain = [&](const std::string& name, std::size_t r) { out.add(row(name, count(s[r][0]), s[r][1])); };
    plain("Zasiłek rodzinny"_cp, 0);
    plain("Zasiłek pielęgnacyjny"_cp, 1);
    if (old_rows) {
        plain("Zasiłek wychowawczy"_cp, 2);
        plain("Zasiłek porodowy"_cp, 6);
    }
    if (new_rows) {
        plain("Dodatek z tyt. kształcenia i rehabilitacji"_cp, 3);
        plain("Dodatek z tyt. rozpoczęcia roku szkolnego"_cp, 4);
        plain("Dodatek z tyt. nauki poza domem", 5);
    }
    out.add(row("Zasiłek pogrzebowy"_cp, count(both(s[7], 0)), both(s[7], 1)));
    // No count is printed here, yet the row's count is part of the total below.
    out.add(row("Inne zasiłki"_cp, "x", both(s[8], 1)));
    out.add(kInnerRule);
    out.add(row("RAZEM:", count(untaxed_count), untaxed_amount));
    out.add(kTableRule);

    // 19 is the number of lines in this section. It has to change with the rows, or the table may
    // be split between pages.
    fit_section(out, who, 19);
    std::int64_t taxed_days = 0, taxed_amount = 0;
    for (std::size_t r = 9; r < 17; ++r) {
        taxed_days += both(s[r], 0);
        taxed_amount += both(s[r], 1);
    }
    // The second pair of rows 10, 15 and 16 is the accident part and gets a line of its own; their
    // first pair stands in the lines named after the rows.
    const std::int64_t accident_days = s[10][2] + s[15][2] + s[16][2];
    const std::int64_t accident_amount = s[10][3] + s[15][3] + s[16][3];
    out.add("2. ŚWIADCZENIA OPODATKOWANE:"_cp);
    out.add(kTableRule);
    out.add(kIndent + "| Nazwa świadczenia                          |   Liczba dni |        Kwota |"_cp);
    out.add(kSeparator);
    out.add(row("Wynagrodzenie chorobowe", count(s[9][0]), s[9][1]));
    out.add(row("Wynagrodzenie chorobowe 100%", count(s[9][2]), s[9][3]));
    out.add(kSeparator);
    plain("Zasiłek chorobowy do 90 dni"_cp, 10);
    plain("Zasiłek chorobowy ponad 90 dni"_cp, 11);
    plain("Zasiłek chorobowy szpital"_cp, 12);
    plain("Zasiłek opiekuńczy"_cp, 13);
    plain("Zasiłek macierzyński"_cp, 14);
    plain("Świadczenie rehabilitacyjne"_cp, 15);
    plain("Zasiłek wyrównawczy"_cp, 16);
    out.add(kSeparator);
    out.add(row("Nieszczęśliwe wypadki i choroby zawodowe"_cp, count(accident_days), accident_amount));
    out.add(kSeparator);
    out.add(row("RAZEM:", count(taxed_days), taxed_amount));
    out.add(kTableRule);

    fit_section(out, who, 5);
    // Sick pay is row 9 with both pairs. It is already contained in the taxed sums, so it is
    // listed below but not added again.
    const std::int64_t sick_days = both(s[9], 0), sick_amount = both(s[9], 1);
    out.add("3. RAZEM ŚWIADCZENIA I ZASIŁKI:"_cp + std::string(50, ' ') + amount(untaxed_amount + taxed_amount) +
            " zł"_cp);
    out.add("   w tym:");
    out.add(days_line(sickness_label(), sick_days, sick_amount));
    out.add(days_line(accidents_label(), accident_days, accident_amount));
    out.add("                   - zasiłki nieopodatkowane"_cp + std::string(37, ' ') + amount(untaxed_amount) +
            " zł"_cp);

    // Accidents: the parts c and d of rows 11, 14, 15, 16, 17 (14 and 15 have none).
    const std::int64_t accidents_c = accident_days + s[13][2] + s[14][2];
    const std::int64_t accidents_d = accident_amount + s[13][3] + s[14][3];
    // Rows 0, 1 and 2 add up to row 4, while row 3 is a part of row 2. With untaxed 100 and taxed
    // 500, of which 200 is sick pay, the rows 0, 1 and 2 grow by 200, 100 and 300, and row 4 by
    // 600.
    totals[0][0] += sick_days;
    totals[0][1] += sick_amount;
    totals[1][0] += untaxed_count;
    totals[1][1] += untaxed_amount;
    totals[2][0] += taxed_days - sick_days;
    totals[2][1] += taxed_amount - sick_amount;
    totals[3][0] += accidents_c;
    totals[3][1] += accidents_d;
    totals[4][0] += untaxed_count + taxed_days;
    totals[4][1] += untaxed_amount + taxed_amount;
}

void TWORZRAZEM(BenefitLines& out, const BenefitTotals& t) {
    // The closing block has 9 lines and is kept on one page.
    if (out.counter + 9 > out.page_lines()) out.page_break();
    out.add(std::string(96, '-'));
    out.add("   RAZEM WSZYSCY WYBRANI PRACOWNICY" + std::string(46, ' ') + amount(t[4][1]) + " zł"_cp);
    out.add("   w tym:");
    out.add(days_line(sickness_label(), t[0][0], t[0][1]));
    out.add(days_line(accidents_label(), t[3][0], t[3][1]));
    // The benefits without sick pay: untaxed row 1 plus taxed row 2, which the last two lines list
    // apart.
    out.add("                   - zasiłki "_cp + std::string(52, ' ') + amount(t[2][1] + t[1][1]) + " zł"_cp);
    out.add("                     w tym:");
    out.add(days_line("                                                  nieopodatkowane szt.   ", t[1][0], t[1][1]));
    out.add(days_line("                                                     opodatkowane dni    ", t[2][0], t[2][1]));
}

bool valid_report_month(const std::string& month) {
    // Size and slash come first, so the positions read below exist. "2004/5" fails here, "2004/13"
    // at the range test.
    if (month.size() != 7 || month[4] != '/') return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u})
        if (month[i] < '0' || month[i] > '9') return false;
    const int m = std::atoi(month.substr(5, 2).c_str());
    return m >= 1 && m <= 12;
}

// Fills the report table and leaves it open at its first record. `payroll` belongs to the caller,
// so the payroll table stays open after the return. The months are checked before a table is
// opened, because row_key later cuts them at fixed positions.
BenefitsOutcome build_benefits_report(const BenefitsRequest& q, std::unique_ptr<TableUse>& payroll) {
    if (!valid_report_month(q.from) || !valid_report_month(q.to)) {
        show_alert("Zły miesiąc"_cp);
        return BenefitsOutcome::BadMonth;
    }
    payroll = std::make_unique<TableUse>(kPayrollSumsId, "PLASUM", 1);
    if (!payroll->ok()) {
        payroll.reset();
        return BenefitsOutcome::NoPayroll;
    }
    auto& ws = rt::dbf::Workspace::instance();
    if (!make_report_table(kBenefitsArea, kd_zas_path(), {{"LINIA", 'C', 100, 0}, {"WSK", 'C', 1, 0}})) {
        show_alert(report_table_refused());
        return BenefitsOutcome::TableBusy;
    }
    rt::dbf::WorkArea& tmp = ws.area(kBenefitsArea);
    // 66 lines a page leave 60 for the report.
    BenefitLines out(tmp, q.lines_per_page - 6);

    const Scope scope = scope_of(q.scope);
    const bool numbers = !q.from_number.empty() || !q.to_number.empty();
    const std::string dept = std::string(rt::fmt::rtrim(q.department));
    // The heading is exactly three records long, a number page_break() counts on.
    out.header("Informacja o pobranych zasiłkach"_cp);
    out.header("Za okres od " + q.from + " do " + q.to + "   " +
               (dept.empty() ? "Wszystkie działy"_cp : "Dział: "_cp + dept));
    std::string who = numbers ? "Pracownicy" : "Wszyscy pracownicy";
    who += scope.words;
    if (!q.from_number.empty()) who += " od nr ewid.: " + q.from_number;
    if (!q.to_number.empty()) who += " do nr ewid.: " + q.to_number;
    out.header(who);

    TableUse employees(150, "PRACOW", scope.order);
    if (!employees.ok()) {
        out.write();
        tmp.commit();
        return BenefitsOutcome::NoEmployees;
    }
    rt::dbf::WorkArea& pr = employees.wa();
    const int f_nr = pr.field_index("NREWID"), f_dept = pr.field_index("DZIAL");
    const int f_scope = scope.order == 1 ? pr.field_index("ZWOLN") : pr.field_index("AKTYWNY");
    const int f_first = pr.field_index("IMIE"), f_surname = pr.field_index("NAZWISKO"), f_nip = pr.field_index("NIP"),
              f_pesel = pr.field_index("PESEL");
    auto trimmed = [&pr](int f) { return f < 0 ? std::string() : std::string(rt::fmt::alltrim(pr.get_text(f))); };
    // Numbers are compared as text, so they are padded on the left to 6: "12" becomes "    12" and
    // sorts before "   100".
    const std::string from_no = q.from_number.empty() ? std::string() : rt::fmt::padl(q.from_number, 6);
    const std::string to_no = q.to_number.empty() ? std::string() : rt::fmt::padl(q.to_number, 6);
    // The employees of the scope in its order, each with the sums of their number.
    std::vector<Listed> listed;
    std::unordered_map<std::string, std::size_t> sums_at;
    pr.seek(Value(scope.value + from_no), true);
    for (; !pr.eof(); pr.skip()) {
        // The walk relies on the order keeping a scope together with its numbers rising: the first
        // record of another scope, or above the upper number, ends it.
        if (scope.order != 8 && pr.get_text(f_scope) != scope.value) break;
        const std::string nr = pr.get_text(f_nr);
        if (!to_no.empty() && nr > to_no) break;
        // A department matches by its beginning: "12" also takes "1205".
        if (!dept.empty() && (f_dept < 0 || pr.get_text(f_dept).compare(0, dept.size(), dept) != 0)) continue;
        // size() is taken before the insertion, so new numbers get 0, 1, 2 and so on, and a
        // repeated number keeps its first index.
        const std::size_t at = sums_at.try_emplace(nr, sums_at.size()).first->second;
        listed.push_back({{trimmed(f_first), trimmed(f_surname), trimmed(f_nr), trimmed(f_nip), trimmed(f_pesel)}, at});
    }
    PaidSums paid(sums_at.size());
    add_payroll_rows(payroll->wa(), sums_at, row_key(q.from), row_key(q.to), paid);
    BenefitTotals totals{};
    // Employees without a payroll row in the chosen months are left out.
    for (const Listed& e : listed)
        if (paid.any[e.sums]) TWORZEBAZE(out, e.who, paid.sums[e.sums], totals, q.from, q.to);
    TWORZRAZEM(out, totals);
    // The kept lines must be in the table before it is committed and set to its top for printing.
    out.write();
    tmp.commit();
    tmp.go_top();
    return BenefitsOutcome::Built;
}

void close_benefits_table(bool erase) { close_report_table(kBenefitsArea, kd_zas_path(), erase); }

void ZASZAS() {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    const std::string scope = [] {
        const Value v = CONTAINER(5);
        return v.is_text() && !v.text().empty() ? v.text() : std::string("PR");
    }();
    const Scope sc = scope_of(scope);
    const int year = today().ymd().year;
    Value from(std::to_string(year) + "/01"), to(std::to_string(year) + "/12");
    Value dept(std::string(6, ' '));
    std::string current;
    {
        auto& ws = rt::dbf::Workspace::instance();
        const int a = ws.area_of("PRACOW");
        if (a != 0 && !ws.area(a).eof()) current = ws.area(a).get("NREWID").text();
    }
    // Both limits start as the current employee's number, so an unchanged dialog reports on that
    // number. Without a current record in PRACOW they are blank, which means no limit.
    Value from_no(rt::fmt::padr(current, 6)), to_no(rt::fmt::padr(current, 6));
    const ValueFn number_lookup = employee_number_lookup(sc.order, sc.value);
    auto month_check = [](BGet& g, bool) {
        const Value v = g.var_get();
        if (valid_report_month(v.is_text() ? v.text() : std::string())) return true;
        rt::refuse_value("Zły miesiąc"_cp);
        return false;
    };
    {
        // This inner block ends the life of the cleared keys and of the form before the report is
        // built. The fields write into the variables above, which therefore stand outside it.
        prints::FunctionKeysCleared keys;
        FormFields f{
            ALERTGET(rt::GetSetBlock::of(from), "OD", "9999/99", {}, month_check, "od ", "", "", {}, 1, 0),
            ALERTGET(rt::GetSetBlock::of(to), "DO", "9999/99", {}, month_check, "do ", "", "", {}, 1, 14),
            ALERTGET(rt::GetSetBlock::of(dept), "DZIAL", "@!", {}, {}, "dla działu "_cp, "", "", {}, 2, 0),
            ALERTGET(rt::GetSetBlock::of(from_no), "ODNR", "@K XXXXXX", {}, {}, "Pracownicy   od ", "", "", {}, 3, 0),
            ALERTGET(rt::GetSetBlock::of(to_no), "DONR", "@K XXXXXX", {}, {}, "do ", "", "", {}, 3, 24),
            BUTTONOK({}, "", 5, 0),
            BUTTONCANCEL({}, "", 5, 8)};
        // The positions follow the list above: 2 is the department, 3 and 4 are the numbers.
        f[2]->ext.value = code_picker(12, 20, "Podpowiedź dla pola Kod Działu:"_cp);
        f[3]->ext.value = number_lookup;
        f[4]->ext.value = number_lookup;
        AlertArgs a;
        a.message = "Informacja o pobieranych zasiłkach"_cp;
        a.fields.assign(f.begin(), f.end());
        if (MYALERT(c, a) != 1) return;
    }
    auto text_of = [](const Value& v) { return v.is_text() ? std::string(rt::fmt::alltrim(v.text())) : std::string(); };
    BenefitsRequest q;
    q.from = text_of(from);
    q.to = text_of(to);
    q.department = text_of(dept);
    // An entry such as "12    " is trimmed and padded on the left to "    12" to match NREWID. A
    // blank one stays "", which means no limit.
    q.from_number = text_of(from_no).empty() ? std::string() : rt::fmt::padl(text_of(from_no), 6);
    q.to_number = text_of(to_no).empty() ? std::string() : rt::fmt::padl(text_of(to_no), 6);
    q.scope = scope;
    const Value lines = PRNCONFGET(3);
    q.lines_per_page = lines.is_number() && lines.number() > 0 ? static_cast<int>(lines.number()) : 66;
    // Lives to the end of the function, so the payroll table is still open while the report is
    // printed.
    std::unique_ptr<TableUse> payroll;
    if (build_benefits_report(q, payroll) != BenefitsOutcome::Built) {
        close_benefits_table(false);
        return;
    }
    {
        regsupport::VariablesSetForNow hooks;
        // preview is captured by value because the blocks outlive their turn of the loop.
        for (bool preview : {false, true})
            hooks.put(preview ? "CZYM_PRZEG" : "CZYM_DRUK", Value(rt::make_native_block([preview](std::span<Value>) {
                          print_for_hook(preview, [preview] { return PRINTZAS(preview); });
                          return Value();
                      })));
        ReportCaller here;
        // Has to run inside this block, while the two variables and the ReportCaller are in place.
        WYDRUK();
    }
    // Anything but a logical true closes the table without erasing it.
    const Value erase = KADRYUP(27);
    close_benefits_table(erase.is_logical() && erase.logical());
}

}  // namespace hr
