/*
 * Keeps the history of an employee's disability certificates in POPI: the list on screen, the
 * entry form with its date checks, the memo and the printout. The rows of one employee are found
 * by a seek on NREWID and read until the number changes. EWIPOPI starts the register, whose
 * callbacks work on POPI's current record and on current_employee(). Writing a certificate also
 * stores today's degree in PRACOW, so the two tables are kept in step from here. The printout
 * opens the table for itself and collects its lines before printing.
 */
#include "employees/disability/disability.hpp"

#include <algorithm>

#include "catalog/locks.hpp"
#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "common/values.hpp"
#include "employees/field_checks.hpp"
#include "employees/history.hpp"
#include "employees/per_employee/per_employee.hpp"
#include "employees/register_support.hpp"
#include "employees/today.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/memo/memo_text.hpp"
#include "screen/memo/notes_screen.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "startup/program/program.hpp"

using rt::operator""_cp;

namespace hr {

using namespace regsupport;

namespace {

using rt::Value;
using rt::dbf::ws;

using rt::fmt::trim_blanks;
std::string show_date(rt::Date d) { return rt::fmt::dtoc(d, rt::settings()); }

// A certificate row of POPI.
struct CertificateRow {
    // Tells a row apart from the one being edited, which must not be compared with itself. An
    // empty `to` stands for a certificate without an end.
    std::uint32_t recno = 0;
    rt::Date from, to;
};
CertificateRow read_row(rt::dbf::WorkArea& wa) {
    return {wa.recno(), wa.get_date(wa.field_index("DINVOD")), wa.get_date(wa.field_index("DINVDO"))};
}

// Calls `each` on every certificate of the employee (newest first) until it gives false; POPI's record and
// order come back.
template <typename Fn>
void for_each_certificate(rt::dbf::WorkArea& wa, std::string_view employee, Fn each) {
    // The callback must leave POPI's position alone, because the walk skips on from the current
    // record. An empty employee number calls nothing. The number is compared with the whole NREWID
    // text, so it must come at the field's width.
    const std::uint32_t before = wa.recno();
    const int order = wa.order();
    if (wa.order_count() > 0) wa.set_order(1);
    const int nrewid = wa.field_index("NREWID");
    const std::string key(employee);
    if (!key.empty() && wa.seek(Value(key), true))
        for (; !wa.eof() && wa.get_text(nrewid) == key; wa.skip())
            if (!each(read_row(wa))) break;
    wa.set_order(order);
    wa.go_to(before);
}

}  // namespace

// Rule 1 checks a start date; rule 2 checks an end date together with `start`, an empty end
// meaning an open period. True accepts the date; otherwise the result is that of refuse_field,
// which is given the reason.
bool KONDINV(int rule, rt::Date date, rt::Date start, char mode, bool final_pass) {
    if (rule == 2 && !date.empty() && date < start)
        return refuse_field("Data końca nie może być mniejsza od daty początku orzeczenia"_cp);
    const std::string employee = current_employee();
    // Only a warning: the checks below still decide. It is left out on the final pass, and also
    // when no contract row or end date is found.
    if (rule == 1 && !final_pass) {
        // The contract of the employment-history row valid today.
        rt::Date contract_end;
        if (rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS")) {
            const std::uint32_t before = pops->recno();
            if (POPSSZUK(employee, today())) contract_end = pops->get_date(pops->field_index("D_UM"));
            pops->go_to(before);
        }
        if (!contract_end.empty() && date > contract_end)
            show_alert("Data orzeczenia po ukończeniu okresu obowiązywania umowy ("_cp + show_date(contract_end) + ")");
    }
    rt::dbf::WorkArea* wa = rt::dbf::open_area("POPI");
    if (wa == nullptr) return true;
    // In mode 'A' the current row is the one being changed and is left out; 0 matches no record,
    // so a new certificate meets them all.
    const std::uint32_t editing = mode == 'A' && !wa->eof() ? wa->recno() : 0;
    std::string why;
    for_each_certificate(*wa, employee, [&](const CertificateRow& other) {
        if (other.recno == editing) return true;
        const bool open = other.to.empty();
        if (rule == 1) {
            // Both limits count as inside. Against a certificate from 1 March to 31 March, a start
            // on 31 March is refused and one on 1 April passes.
            if (other.from <= date && (open || date <= other.to))
                why = "Data początku zawarta wewnątrz innego orzeczenia"_cp;
        } else {
            // Three cases, tried in turn. Against 1-31 March, an end on 15 March lies inside; a
            // period from 1 February to 30 April, or without an end, covers it. The last case
            // catches two open periods: from 1 June without an end meets one open from 1
            // September. Ending that period on 31 August makes it pass.
            if (!date.empty() && date >= other.from && (open || date <= other.to))
                why = "Data końca zawarta wewnątrz innego orzeczenia"_cp;
            else if (start <= other.from && !open && (date.empty() || date >= other.to))
                why = "Orzeczenie obejmuje zakres innego orzeczenia"_cp;
            else if (date.empty() && open)
                why = "Orzeczenie obejmuje zakres innego orzeczenia"_cp;
        }
        return why.empty();
    });
    return why.empty() || refuse_field(why);
}

// Writes to the record where PRACOW stands, so that must be the current employee. LOCKREC acts on
// the selected area, hence the select, and the caller's area returns whether or not the lock was
// had. False means nothing was written.
bool store_today_degree() {
    rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW");
    if (emp == nullptr || emp->eof()) return false;
    const int degree = INWALIDA(current_employee());
    const AreaState saved = SS_AREA();
    ws().select(emp->number());
    bool written = false;
    if (LOCKREC()) {
        emp->put("INWALIDA", Value::integer(degree));
        emp->commit();
        emp->unlock_record(emp->recno());
        written = true;
    } else {
        show_alert("Nie udało się zaktualizować pola St.Npspr;w Kartotece pracowników"_cp);
    }
    SR_AREA(saved);
    return written;
}

// ------------------------------------------------------------------------------------------------- register

namespace {

Certificate fill_certificate(char mode) {
    Certificate c;
    rt::dbf::WorkArea* wa = rt::dbf::open_area("POPI");
    if (mode == 'A' && wa != nullptr && !wa->eof()) {
        c.from = wa->get_date(wa->field_index("DINVOD"));
        c.to = wa->get_date(wa->field_index("DINVDO"));
        c.degree = static_cast<int>(wa->get_number(wa->field_index("GINV")));
        c.number = wa->get_text(wa->field_index("OINV"));
        c.notes = wa->get_text(wa->field_index("UINV"));
    }
    return c;
}

// The row is committed before the degree is worked out, and the header is redrawn after the degree
// is stored. Setting the record again at the end keeps the register on the row just written.
void write_certificate(const Certificate& c) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("POPI");
    if (wa == nullptr || wa->eof()) return;
    const std::uint32_t row = wa->recno();
    wa->put("NREWID", Value(current_employee()));
    wa->put("DINVOD", Value(c.from));
    wa->put("DINVDO", Value(c.to));
    wa->put("GINV", Value::integer(c.degree));
    wa->put("OINV", Value(c.number));
    wa->put("UINV", Value(c.notes));
    wa->commit();
    store_today_degree();
    redraw_employee_header();
    wa->go_to(row);
}

// The line is built at its full 78 columns, so it covers whatever the row showed before. Columns
// 3, 14, 25, 31 and 46 are those of the fields in certificate_form and must move together with
// them.
void draw_certificate(rt::Console& c, int row) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("POPI");
    if (wa == nullptr || wa->eof()) return;
    std::string line(78, ' ');
    place_at(line, 1, 3, show_date(wa->get_date(wa->field_index("DINVOD"))));
    place_at(line, 1, 14, show_date(wa->get_date(wa->field_index("DINVDO"))));
    place_at(line, 1, 25, " " + WYSWINW(static_cast<int>(wa->get_number(wa->field_index("GINV")))) + "  ");
    place_at(line, 1, 31, wa->get_text(wa->field_index("OINV")));
    place_at(line, 1, 46, rt::fmt::left(wa->get_text(wa->field_index("UINV")), 32));
    c.write_at(row, 1, line, c.color_attr());
}

void draw_header(rt::Console& c) {
    draw_per_employee_frame("HISTORIA STOPNI NIEPEŁNOSPRAWNOŚCI"_cp);
    c.scroll(8, 1, 22, 78, 0);
    // The headings and the rule take rows 8 and 9, which leaves 10-22 for the list, as EWIPOPI
    // sets it.
    c.write_at(8, 2, " Od daty    Do daty    St.Np Nr orzeczenia  Uwagi                            ");
    c.write_at(9, 1, std::string(78, '\xC4'));
    draw_employee_order(23);
}

void certificate_form(rt::Console& c, int row, char mode, Certificate& cert) {
    // Needs a name: an unnamed temporary would be destroyed at once, before the form is read.
    const FormKeysReleased released;
    auto today_value = [](BGet& g, bool) { g.var_put(Value(today())); };
    FormFields f;
    auto from = BGet::make(row, 3, field_block(cert.from), "DINVOD", "@D");
    GETCARGOPREPARE(*from, "pidinvod");
    from->ext.value = today_value;
    from->valid_check = [mode](BGet& g, bool final_pass) {
        const rt::Date d = date_of(g.var_get());
        if (d.empty()) return refuse_field("Pole musi być wypełnione!"_cp);
        rt::dbf::WorkArea* wa = rt::dbf::open_area("POPI");
        if (wa != nullptr) {
            const std::uint32_t editing = mode == 'A' && !wa->eof() ? wa->recno() : 0;
            bool repeated = false;
            // An equal start would normally fail KONDINV too, as its limits are inclusive; tested
            // first, it gets a message of its own.
            for_each_certificate(*wa, current_employee(), [&](const CertificateRow& other) {
                repeated = other.recno != editing && other.from == d;
                return !repeated;
            });
            if (repeated) return refuse_field("Powtórzenie wartości pola!"_cp);
        }
        return KONDINV(1, d, d, mode, final_pass);
    };
    f.push_back(from);
    auto to = BGet::make(row, 14, field_block(cert.to), "DINVDO", "@D");
    GETCARGOPREPARE(*to, "pidinvdo");
    to->ext.value = today_value;
    // Holds cert by reference, so the end is compared with the start date as it stands when the
    // check runs, not when the form was built.
    to->valid_check = [mode, &cert](BGet& g, bool final_pass) {
        return KONDINV(2, date_of(g.var_get()), cert.from, mode, final_pass);
    };
    f.push_back(to);
    DropList degrees;
    for (int code : kDegreeOrder) DDARADD(degrees, WYSWINW(code), Value::integer(code));
    f.push_back(dropdown_button(std::move(degrees), field_block(cert.degree), row, 25, "piginv"));
    auto number = BGet::make(row, 31, field_block(cert.number), "OINV", "@!K");
    GETCARGOPREPARE(*number, "pioinv");
    f.push_back(number);
    auto notes = BGet::make(row, 46, field_block(cert.notes), "UINV", "@!K@S32");
    GETCARGOPREPARE(*notes, "piuinv");
    f.push_back(notes);
    ReadModalOptions o;
    // The end date's check depends on the start, which can still be altered after the end was
    // accepted.
    o.check_all = true;
    READMODAL(f, o);
    c.set_last_key(last_form_exit() == rt::ExitState::Escape ? rt::key::Esc : rt::key::Enter);
}

}  // namespace

const RowCallbacks<Certificate>& disability_callbacks() {
    static const RowCallbacks<Certificate> cb{
        .row = [](int row, char, bool) { draw_certificate(rt::console(), row); },
        .search = [](int) { per_employee_search(); },
        .group = {},
        .header = [] { draw_header(rt::console()); },
        .bar_setup =
            [](char mode) {
                if (mode == 'M') per_employee_bar(false, "POPI");
            },
        .write = [](char, const Certificate& c) { write_certificate(c); },
        .fill = fill_certificate,
        .form = [](int row, char mode, Certificate& c) { certificate_form(rt::console(), row, mode, c); },
        .check = [](char, const Certificate&) { return true; },
        .may_delete = [](int) { return true; },
    };
    return cb;
}

std::shared_ptr<RegisterCallbacks> disability_register() {
    static const auto r = typed_register(disability_callbacks());
    return r;
}

bool EWIPOPI() {
    PerEmployeeRegister r;
    r.code = "POPI";
    r.callbacks = disability_register();
    r.table_id = kDisabilityTableId;
    r.alias = "POPI";
    r.top = 10;
    r.bottom = 22;
    r.help_names = {"_L_SZUKAJ", "_L_NASTĘPN"_cp, "_L_POPRZED", "_G_DOPISZ",    "_G_AKTUALI", "_G_KASUJ",
                    "",          "_G_WYDRUKU",    "_G_F-SPEC",  "_L_ZAKOŃCZ"_cp};
    // The description of the certificate under the cursor, for the fourth right level.
    r.hot_keys.push_back({rt::key::fkey(7, rt::ModShift),
                          {.action = rt::make_native_block([](std::span<Value>) {
                               if (OPISINW(rt::console())) ZAPL_REK();
                               return Value();
                           }),
                           .label = "Opis stopnia niepełnosprawności "_cp,
                           .level = 4,
                           .condition = rt::make_native_block([](std::span<Value>) {
                               // With no certificate of this employee, POPI may stand on another's
                               // row or at its end; the memo must not be opened there.
                               rt::dbf::WorkArea* wa = rt::dbf::open_area("POPI");
                               return Value(wa != nullptr && !wa->eof() &&
                                            wa->get_text(wa->field_index("NREWID")) == current_employee() && ISE_F());
                           })}});
    run_per_employee_register(r);
    return true;
}

// ------------------------------------------------------------------------------------------------- memo

bool OPISINW(rt::Console& c) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("POPI");
    if (wa == nullptr || wa->eof()) return false;
    return edit_row_memo(
        c, *wa, "MEMOINV", "*** UWAGI OPISOWE O STOPNIU NIEPEŁNOSPRAWNOŚCI ***"_cp,
        "Nie udało się zaktualizować danych o stopniu niepełnospr. pracownika.;Proszę spróbować jeszcze raz"_cp);
}

// ------------------------------------------------------------------------------------------------- print

namespace {

std::vector<ListPrintColumn> popi_columns() {
    return {{"LP", "", -4},      {"St.Np", "", -5},         {"Od daty", "Opis", 10},
            {"Do daty", "", 10}, {"Nr orzeczenia", "", 14}, {"Uwagi", "", 40}};
}

}  // namespace

// The cells must follow the order of popi_columns, six of each. The values come from POPI's
// current record, so the caller moves the table and passes the running number.
ListPrintLine APOPILINE(int counter, int width) {
    ListPrintLine line;
    rt::dbf::WorkArea* wa = rt::dbf::open_area("POPI");
    if (wa == nullptr || wa->eof()) return line;
    line.cells = {std::to_string(counter),
                  WYSWINW(static_cast<int>(wa->get_number(wa->field_index("GINV")))),
                  show_date(wa->get_date(wa->field_index("DINVOD"))),
                  show_date(wa->get_date(wa->field_index("DINVDO"))),
                  wa->get_text(wa->field_index("OINV")),
                  wa->get_text(wa->field_index("UINV"))};
    const std::string memo = wa->get_text(wa->field_index("MEMOINV"));
    // Memo lines are indented by 11 and wrapped to what remains: a width of 80 leaves 69, and a
    // width of 11 or less still gives 1. A blank memo adds no lines.
    if (!trim_blanks(memo).empty())
        for (const MemoLine& m : load_memo_lines(remove_soft_breaks(memo), std::max(1, width - 11), 4))
            line.below.push_back(std::string(11, ' ') + m.text);
    return line;
}

// Titles and columns are set before the table is opened, so a failed opening or an empty employee
// number still gives a job, only without lines. The width comes from the columns and must be known
// before the first memo is wrapped.
ListPrintJob popi_print_job() {
    ListPrintJob job;
    job.code = "POPI";
    const std::string employee = current_employee();
    job.titles = {"Historia stopni niepełnosprawności"_cp, employee,
                  trim_blanks(employee_field("NAZWISKO")) + " " + trim_blanks(employee_field("IMIE"))};
    job.columns = popi_columns();
    const int width = list_print_width(job.columns);
    TableUse use(kDisabilityTableId, "POPI");
    if (!use.ok() || employee.empty()) return job;
    auto& wa = use.wa();
    const int nrewid = wa.field_index("NREWID");
    int n = 0;
    // APOPILINE finds POPI by its alias and reads the record this loop stands on; numbering starts
    // at 1.
    if (wa.seek(Value(employee), true))
        for (; !wa.eof() && wa.get_text(nrewid) == employee; wa.skip()) job.lines.push_back(APOPILINE(++n, width));
    return job;
}

int PRINTPOPI(bool preview) {
    ListPrintJob job = popi_print_job();
    job.preview = preview;
    return run_list_print(job);
}

}  // namespace hr
