// The loan fund's prints: the statements of contributions and loans, and the repayment plan of the current loan.
#include <algorithm>

#include "catalog/opener.hpp"
#include "catalog/table_use.hpp"
#include "catalog/tempindex.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "common/money.hpp"
#include "employees/loan_fund/loan_fund.hpp"
#include "employees/register_support.hpp"
#include "employees/utilities.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"

using rt::operator""_cp;

namespace hr {

using namespace regsupport;

namespace {

using rt::Value;
using rt::dbf::ws;

// The statement's loan choice, kept for the next print of the run.
char& kept_choice() {
    static char choice = 'N';
    return choice;
}
// Puts the choice back to the value it starts with, so a print after a reset does not begin with
// an earlier answer.
const rt::StateReset choice_reset("employees: the loan statement's choice", [] { kept_choice() = 'N'; });

std::string show_date(rt::Date d) { return rt::fmt::dtoc(d, rt::settings()); }
std::string money(double v, const char* picture) {
    return rt::fmt::transform(rt::fmt::Num{v, {13, 2}}, std::string_view(FRMGB(picture)), rt::settings());
}
double number(rt::dbf::WorkArea& wa, const char* name) { return wa.get_number(wa.field_index(name)); }
std::string text(rt::dbf::WorkArea& wa, const char* name) { return wa.get_text(wa.field_index(name)); }
using rt::fmt::trim_blanks;

// A payroll list YYMM + symbol as YYYY/MM SS.
std::string list_cell(const std::string& stored) {
    // Ten blanks match the filled form: seven characters of YYYY/MM, a blank and a two-character
    // symbol. A stored "2403A1" becomes "2024/03 A1".
    if (trim_blanks(stored).empty()) return std::string(10, ' ');
    return show_month(stored.substr(0, 4)) + " " + (stored.size() > 4 ? stored.substr(4) : std::string());
}

// Reads whatever record the employee table stands on, so the caller must position it first.
std::string member_line(rt::dbf::WorkArea& pr) {
    const std::string last = text(pr, "PSLP");
    return "Wkład: "_cp + money(number(pr, "PWKLAD"), "999,999.99") +
           "   Wpisowe: " + money(number(pr, "PWPISOWE"), "99,999.99") + "   Składka: "_cp +
           money(number(pr, "PSKLADKA"), "99,999.99") + "   Ostatnia wpłata: " + list_cell(last);
}

// The order must match the nine cells that loan_lines builds. The widths add up to 82, and with
// eight blanks between the columns a line is 90 characters long; print_statement uses that length
// for its rules and for its single wide column.
std::vector<ListPrintColumn> loan_columns() {
    return {{"LP", "", -4},
            {"Data pożyczki"_cp, "", 13},
            {"Data spłaty"_cp, "", 11},
            {"Wartość"_cp, "", -10},
            {"%", "", -5},
            {"Rata", "", -9},
            {"Ost.spłata"_cp, "", 10},
            {"Spłacono"_cp, "", -10},
            {"Pozostało"_cp, "", -10}};
}

// The qualifying loans of the employee as the statement's lines.
std::vector<std::vector<std::string>> loan_lines(const std::string& employee, char choice) {
    std::vector<std::vector<std::string>> out;
    // Without the table the result is an empty list, which the callers treat like an employee with
    // no matching loans.
    TableUse use(kKzpId, "KZP", 1);
    if (!use.ok()) return out;
    auto& wa = use.wa();
    int n = 0;
    // The walk relies on the order keeping one employee's loans together: it starts at the first
    // match and stops at the first row with another number.
    if (wa.seek(Value(employee), true))
        for (; !wa.eof() && text(wa, "NREWID") == employee; wa.skip()) {
            const double amount = number(wa, "WARTPOZ"), interest = number(wa, "PROCPOZ"),
                         repaid = number(wa, "SPLACONO");
            const double remaining = loan_remaining(amount, interest, repaid);
            if (!loan_in_statement(choice, remaining)) continue;
            // The number is raised after the filter, so the listed loans run 1, 2, 3 without gaps
            // even when loans between them were skipped.
            out.push_back(
                {std::to_string(++n), show_date(wa.get_date(wa.field_index("DPOZOD"))),
                 show_date(wa.get_date(wa.field_index("DPOZDO"))), money(amount, "999,999.99"),
                 rt::fmt::transform(rt::fmt::Num{interest, {5, 1}}, std::string_view("999.9"), rt::settings()),
                 money(number(wa, "RATAPOZ"), "99,999.99"), list_cell(text(wa, "SPLATAO")), money(repaid, "999,999.99"),
                 money(remaining, "999,999.99")});
        }
    return out;
}

struct StatementChoice {
    char loans = 'N';          // W, S, N, I
    std::string people = "B";  // O, W, Z, L, B
};

// Shows the choice of loans and employees and returns nothing unless the dialog is answered with
// 1. The buttons write straight into s and the drop list into people, so both must live until
// MYALERT returns.
std::optional<StatementChoice> statement_dialog(rt::Console& c) {
    StatementChoice s;
    s.loans = kept_choice();
    Value people("B");
    FormFields f;
    const struct {
        char letter;
        const char* label;
    } radios[] = {
        {'W', " wszystkie"}, {'S', " spłacone"}, {'N', " nie spłacone"}, {'I', " tylko informacje o wkładzie"}};
    int row = 0;
    for (const auto& r : radios) {
        ButtonSpec b;
        // Copied per button, so that each callback keeps its own letter after the loop moves on.
        const char letter = r.letter;
        const std::string label = rt::utf8_to_cp852(r.label);
        // The mark is worked out from the shared s.loans at each display, so choosing one radio
        // button clears the mark of the others.
        b.display = [&s, letter, label] { return (s.loans == letter ? "(■)"_cp : std::string("( )")) + label; };
        b.action = [&s, letter](BGet&) {
            s.loans = letter;
            return Value(true);
        };
        b.kind = ButtonKind::Radio;
        b.row = row++;
        b.col = 11;
        f.push_back(BUTTONNEW(std::move(b)));
        // Just the first button carries the group's prompt; row was already raised to 1 by then.
        if (row == 1) f.back()->ext.prompt = "Pożyczki "_cp;
    }
    DropList list;
    const char* labels[] = {"wszyscy", "wybrani pracujący", "wybrani zwolnieni", "wybrani zleceniowi", "bieżący"};
    const char* codes[] = {"O", "W", "Z", "L", "B"};
    // Labels and codes are paired by position, so a new choice needs an entry in both arrays and a
    // higher loop limit.
    for (int i = 0; i < 5; ++i) DDARADD(list, rt::utf8_to_cp852(labels[i]), Value(codes[i]));
    // After four radio buttons row is 4, which puts the drop list on row 5 with row 4 left empty.
    f.push_back(dropdown_button(std::move(list), rt::GetSetBlock::of(people), row + 1, 11));
    f.back()->ext.prompt = "Pracownicy ";
    AlertArgs a;
    a.message = "Podaj zakres wydruku:";
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) return std::nullopt;
    // Kept after the dialog was accepted, so a cancelled one leaves the earlier choice alone.
    kept_choice() = s.loans;
    s.people = people.is_text() ? people.text() : std::string("B");
    return s;
}

// The employees the statement covers, in order; the employee table's record and order come back.
std::vector<std::uint32_t> statement_people(rt::Console& c, const StatementChoice& s, bool& ended) {
    ended = false;
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (pr == nullptr || pr->eof()) return {};
    // The current employee is taken without looking for loans. If none qualify, print_statement
    // finds the job without lines and says so.
    if (s.people == "B") return {pr->recno()};
    const AreaState caller = SS_AREA();
    ws().select(pr->number());
    const std::uint32_t record = pr->recno();
    const int order = pr->order();
    IndexBuild b;
    // Reuses the key of the employee table's active order, so the statement follows the sequence
    // in use; without an order it goes by employee number.
    b.key = pr->order() > 0 ? pr->order_key(pr->order()) : "FIELD->NREWID";
    if (s.loans == 'I') {
        // For the contribution statement an employee counts when one of the three amounts is not
        // zero or a last payment list is stored.
        b.for_check = [pr] {
            return number(*pr, "PWKLAD") != 0 || number(*pr, "PWPISOWE") != 0 || number(*pr, "PSKLADKA") != 0 ||
                   !trim_blanks(text(*pr, "PSLP")).empty();
        };
    } else {
        // Any loan qualifies here, whatever the loan choice says. An employee whose loans all fail
        // that choice is dropped later, when loan_lines comes back empty.
        b.for_check = [pr] {
            rt::dbf::WorkArea* loans = rt::dbf::open_area("KZP");
            if (loans == nullptr) return false;
            // The test runs while the index is being built and moves the loan table, so the record
            // is noted and restored for each employee. The seek goes by the table's active order,
            // which must therefore be keyed on the employee number.
            const std::uint32_t at = loans->recno();
            const bool has = loans->seek(Value(text(*pr, "NREWID")));
            loans->go_to(at);
            return has;
        };
    }
    std::vector<std::uint32_t> people;
    {
        // The inner block ends the temporary index before the employee table's own order and
        // record are put back below.
        TempIndex index(b);
        if (!index.built()) {
            ended = true;
        } else if (s.people == "O") {
            for (pr->go_top(); !pr->eof(); pr->skip()) people.push_back(pr->recno());
        } else {
            // The dialog's codes are not the letters passed on: W passes a blank, Z passes "T" and
            // L passes "Z".
            const std::string letter = s.people == "W" ? " " : s.people == "Z" ? "T" : "Z";
            people = choose_employees(c, *pr, "KASA ZAPOMOGOWO-POŻYCZKOWA"_cp, letter);
        }
    }
    pr->set_order(order);
    if (record > 0) pr->go_to(record);
    SR_AREA(caller);
    return people;
}

// Asks for the scope, collects the employees and builds one of three layouts: contributions, loans
// of one employee, or loans of several. Returns 0 when the dialog is cancelled or nothing is
// found, else what the installed print returns.
int print_statement(rt::Console& c, bool preview) {
    const auto s = statement_dialog(c);
    if (!s) return 0;
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (pr == nullptr) return 0;
    bool ended = false;
    const std::vector<std::uint32_t> people = statement_people(c, *s, ended);
    // A failed index is kept apart from an empty selection, so the no-data message is not shown
    // for it.
    if (ended) return 0;
    if (people.empty()) {
        show_alert("Brak danych do wydruku");
        return 0;
    }
    // The loops below move the employee table from person to person; this record is restored
    // before the job is printed or refused.
    const std::uint32_t record = pr->recno();
    ListPrintJob job;
    job.code = "KZP";
    job.preview = preview;
    if (s->loans == 'I') {
        job.titles = {"Kasa zapomogowo-pożyczkowa"_cp};
        job.columns = {{"LP", "", -4},        {"Nr ewid", "", 7},  {"Nazwisko", "", 31},   {"Imię"_cp, "", 15},
                       {"Wkład"_cp, "", -10}, {"Wpisowe", "", -9}, {"Składka"_cp, "", -9}, {"Ost.wpł."_cp, "", 10}};
        // The rule is as long as a line: widths of 95 and seven blanks between eight columns make
        // 102 dashes.
        job.header_lines = {std::string(static_cast<std::size_t>(list_print_width(job.columns)), '-')};
        int n = 0;
        for (std::uint32_t rec : people) {
            pr->go_to(rec);
            job.lines.push_back(
                {{std::to_string(++n), text(*pr, "NREWID"), text(*pr, "NAZWISKO"), text(*pr, "IMIE"),
                  money(number(*pr, "PWKLAD"), "999,999.99"), money(number(*pr, "PWPISOWE"), "99,999.99"),
                  money(number(*pr, "PSKLADKA"), "99,999.99"), list_cell(text(*pr, "PSLP"))},
                 {}});
        }
    } else {
        const std::vector<ListPrintColumn> columns = loan_columns();
        const int width = list_print_width(columns);
        const std::string rule(static_cast<std::size_t>(width), '-');
        std::vector<std::string> headings;
        for (const auto& col : columns) headings.push_back(col.heading);
        if (s->people == "B") {
            pr->go_to(people.front());
            job.titles = {"Kasa zapomogowo-pożyczkowa"_cp, employee_label(*pr)};
            // With one employee the contribution data can stand above the column names, and the
            // loans go into real columns.
            job.header_above = {member_line(*pr), rule};
            job.columns = columns;
            job.header_lines = {rule};
            for (auto& cells : loan_lines(text(*pr, "NREWID"), s->loans)) job.lines.push_back({std::move(cells), {}});
        } else {
            job.titles = {"Kasa zapomogowo-pożyczkowa"_cp, ""};
            // With several employees the column names must repeat under each name, so the page
            // gets one column as wide as a whole loan line, and the loans are formatted into it
            // beforehand.
            job.columns = {{"", "", width}};
            // A spreadsheet gets one table: the employee in front of each of his loans.
            job.sheet_heads = {"Pracownik"};
            job.sheet_heads.insert(job.sheet_heads.end(), headings.begin(), headings.end());
            for (std::uint32_t rec : people) {
                pr->go_to(rec);
                auto lines = loan_lines(text(*pr, "NREWID"), s->loans);
                if (lines.empty()) continue;
                // This line opens an employee's block and has no sheet cells, so it belongs to the
                // page alone; the spreadsheet has the name in front of each loan instead.
                job.lines.push_back({{"Pracownik: " + employee_label(*pr)},
                                     {rule, member_line(*pr), rule, list_print_line(columns, headings), rule},
                                     {}});
                for (auto& cells : lines) {
                    // The name plus nine loan cells makes ten, the same number as sheet_heads. The
                    // cells are used twice: singly here and joined into one text for the page.
                    std::vector<std::string> sheet{employee_label(*pr)};
                    sheet.insert(sheet.end(), cells.begin(), cells.end());
                    job.lines.push_back({{list_print_line(columns, cells)}, {}, std::move(sheet)});
                }
            }
        }
    }
    pr->go_to(record);
    if (job.lines.empty()) {
        show_alert("Brak danych do wydruku");
        return 0;
    }
    return run_list_print(job);
}

}  // namespace

// Builds the plan for the loan and employee the two tables stand on. Without a current loan or an
// open employee table the job comes back with its code alone, so PRINTKZP checks the loan first.
ListPrintJob plan_print_job(const std::string& employee) {
    ListPrintJob job;
    job.code = "KZP";
    rt::dbf::WorkArea* loan = rt::dbf::open_area("KZP");
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (loan == nullptr || loan->eof() || pr == nullptr) return job;
    const double total = loan_total(number(*loan, "WARTPOZ"), number(*loan, "PROCPOZ"));
    job.titles = {"Kasa zapomogowo-pożyczkowa"_cp, employee_label(*pr)};
    job.columns = {{"LP", "", -6},
                   {"Lista płac"_cp, "", 16},
                   {"Rata", "", -13},
                   {"Spłacono"_cp, "", -16},
                   {"Pozostało"_cp, "", -16}};
    // The widths add up to 67, and four blanks make the rule 71 dashes long.
    const std::string rule(static_cast<std::size_t>(list_print_width(job.columns)), '-');
    job.header_above = {"Pożyczka od: "_cp + show_date(loan->get_date(loan->field_index("DPOZOD"))) +
                            " do: " + show_date(loan->get_date(loan->field_index("DPOZDO"))) + "     " +
                            "Wartość pożyczki: "_cp + money(total, "999,999.99"),
                        rule};
    job.header_lines = {rule};
    for (const PlanLine& l : repayment_plan(employee))
        job.lines.push_back({{std::to_string(l.number), l.month, money(l.applied, "9,999,999.99"),
                              money(l.paid, "9,999,999.99"), money(l.left, "9,999,999.99")},
                             {}});
    return job;
}

int PRINTKZP(bool preview) {
    rt::Console& c = rt::console();
    rt::dbf::WorkArea* loan = rt::dbf::open_area("KZP");
    // Noted before the choice is offered, because the statement and the plan both work on the loan
    // table the register is showing.
    const std::uint32_t current = loan != nullptr ? loan->recno() : 0;
    const int pick = alert(c, "Wybór wydruku:"_cp,
                           {"Informacje o wkładach i pożyczkach"_cp, "Plan spłat rat dla bieżącej pożyczki"_cp}, 1);
    if (pick == 1) {
        const int printed = print_statement(c, preview);
        if (loan != nullptr && current > 0) loan->go_to(current);
        return printed;
    }
    if (pick != 2 || loan == nullptr) return 0;
    const std::string employee = current_employee();
    loan->go_to(current);
    // The table may stand at its end or on another employee's loan when the current employee has
    // none; no plan is printed then.
    if (loan->eof() || text(*loan, "NREWID") != employee) return 0;
    // Not used by name below: it holds the PLASUM table open while plan_print_job has the
    // repayment plan worked out from it.
    TableUse sums(kPlasumId, "PLASUM", 1, "E");
    ListPrintJob job = plan_print_job(employee);
    // The plan may have moved the loan table, so it goes back to the register's loan before
    // printing.
    loan->go_to(current);
    job.preview = preview;
    return run_list_print(job);
}

}  // namespace hr
