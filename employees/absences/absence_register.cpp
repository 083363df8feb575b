/*
 * Runs the register of one employee's absences: the list, the entry form, the checked save,
 * deletion and the settling of days. The register engine drives it through absence_callbacks:
 * fill_entry prepares a row, absence_form edits a copy, check_entry plans the save and locks the
 * employee, and write_checked carries it out. Plan and lock wait between those last two steps in
 * one shared Pending object, so a check has to come before its write, and EWIABSENC clears the
 * object on entry and on every way out. AKTROZLICZ settles the row under the cursor, UZNAJROZLICZ
 * a range of employees.
 */
#include "employees/absences/absence_register.hpp"

#include <algorithm>
#include <memory>
#include <optional>

#include "catalog/table_use.hpp"
#include "common/area_state.hpp"
#include "common/values.hpp"
#include "employees/absences/absence_checks.hpp"
#include "employees/absences/absence_save.hpp"
#include "employees/absences/leave_settlement.hpp"
#include "employees/card/header.hpp"
#include "employees/card/number_lookup.hpp"
#include "employees/card/pages.hpp"
#include "employees/card/search.hpp"
#include "employees/container.hpp"
#include "employees/dispatch/dispatch.hpp"
#include "employees/field_checks.hpp"
#include "employees/per_employee/per_employee.hpp"
#include "employees/today.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/get/get.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/odometer.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/frame/frame.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/groups.hpp"
#include "screen/registers/register.hpp"
#include "startup/program/program.hpp"
#include "startup/trace.hpp"
#include "worktime/absence_days.hpp"
#include "worktime/calendar_tables.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

using rt::dbf::ws;
using rt::fmt::trim_blanks;

// Empty when PRACOW is closed or stands past its last row.
std::string current_employee() {
    rt::dbf::WorkArea* pw = current_row("PRACOW");
    return pw ? pw->get_text(pw->field_index("NREWID")) : std::string();
}
// Slot 1 of CONTAINER carries the mode. When hiring, the form also asks for the settled days and
// the save takes them from it.
bool hiring() {
    const Value v = CONTAINER(1);
    return v.is_text() && v.text() == "PRZYJ";
}
// Only these kinds keep a sickness code; the form blanks KODCH for the others.
bool sickness_code_kind(std::string_view kind) {
    const std::string k = trim_blanks(kind);
    for (const char* s : {"CD", "CS", "WD", "WP", "CW", "CZ"})
        if (k == s) return true;
    return false;
}
std::string kind_description(std::string_view code) {
    for (const AbsenceKind& k : absence_kinds())
        if (trim_blanks(k.code) == trim_blanks(code)) return k.description;
    // An unknown code gives twenty blanks, so the columns to its right stay in place.
    return std::string(20, ' ');
}

// A save checked in SP_ABSENC and waiting for the engine's append: RP_ABSENC writes it.
struct Pending {
    std::optional<AbsenceSavePlan> plan;
    // Held here so that the employee stays locked from the accepted check until the write or
    // release_pending.
    std::unique_ptr<EmployeeLock> lock;
};
Pending& pending() {
    static Pending p;
    return p;
}

// ------------------------------------------------------------------------------------------------ screen

const char kDoubleH = '\xCD', kDoubleV = '\xBA';

// Rows 8 and 9 hold the headings and rows 10 to 22 the records, which must agree with the top and
// bottom set in EWIABSENC. The heading text is spaced to match the columns built by absence_line.
void draw_header() {
    RAMA0("ABSENCJA PRACOWNIKA");
    EKR_NAGL();
    PISZ_NAGL();
    say(7, 0, "\xC9" + std::string(78, kDoubleH) + "\xBB");
    for (int r = 8; r <= 22; ++r) say(r, 0, kDoubleV + std::string(78, ' ') + kDoubleV);
    say(8, 2, "Data od     Data do     Rodzaj Absencji    Kod Dni     Rbg Rozliczono");
    say(9, 1, std::string(78, '\xC4'));
    rt::dbf::WorkArea* pr = current_row("PRACOW");
    std::string name = "kolejność:-"_cp + TEXT_SORT(pr ? pr->order() : 1);
    if (name.size() < 23) name += std::string(23 - name.size(), kDoubleH);
    say(23, 0, "\xC8" + std::string(78, kDoubleH) + "\xBC");
    say(23, 2, name);
}

std::string absence_line(rt::dbf::WorkArea& wa) {
    const AbsenceRow r = absence_row(wa);
    std::string line = rt::fmt::dtoc(r.start, rt::settings()) + "  " + rt::fmt::dtoc(r.end, rt::settings()) + "  ";
    line += rt::fmt::padr(kind_description(r.kind), 20) + r.kodch;
    // The last column is the settled days, which are not stored but derived: 10 days with 4
    // unsettled show 6.
    line +=
        rt::fmt::str(r.days, 4, 0) + rt::fmt::str(r.hours, 8, 2) + "    " + rt::fmt::str(r.days - r.unsettled, 4, 0);
    return line;
}

void draw_absence(int row) {
    rt::dbf::WorkArea* wa = current_row("ABSENC");
    if (wa == nullptr) return;
    auto& c = rt::console();
    // Padding to 76 characters wipes what a longer line left behind without touching the frame.
    c.write_at(row, 2, rt::fmt::padr(absence_line(*wa), 76), c.color_attr());
}

AbsenceEntry fill_entry(char mode) {
    AbsenceEntry e;
    const auto kinds = absence_kinds();
    if (!kinds.empty()) e.kind = kinds.front().code;
    rt::dbf::WorkArea* wa = current_row("ABSENC");
    // Any mode but 'A' gets a blank entry with the first absence kind preselected; so does 'A'
    // when there is no current row.
    if (mode != 'A' || wa == nullptr) return e;
    const AbsenceRow r = absence_row(*wa);
    e.start = r.start;
    e.end = r.end;
    e.days = r.days;
    e.kind = r.kind;
    e.kodch = r.kodch;
    e.settled = r.days - r.unsettled;
    e.hours = r.hours;
    return e;
}

std::optional<AbsenceEmployee> the_employee() { return find_absence_employee(current_employee()); }

// The form edits a copy: Esc leaves the row as it was.
void absence_form(char mode, AbsenceEntry& row) {
    auto& c = rt::console();
    auto e = the_employee();
    if (!e) {
        // Leaves the same key as a cancelled form, so a missing employee ends the entry the same
        // way.
        c.set_last_key(rt::key::Esc);
        return;
    }
    AbsenceEntry edit = row;
    const bool hire = hiring();
    // Reads the edited copy, not the stored row, so the answer follows the kind and start as they
    // change in the form.
    auto care_hours = [&] {
        return trim_blanks(edit.kind) == "OZ" && !edit.start.empty() &&
               child_care_in_hours(e->leave.number, edit.start.ymd().year);
    };
    FormFields f;
    // Child care kept in hours: the hours field is in the form only for OZ in such a year; away from it the hours
    // go back to what they were.
    BGetRef hours_field;
    auto switch_hours = [&] {
        const bool on = care_hours();
        if (!on) edit.hours = row.hours;
        // The field is created further down and captured by reference, hence the test for an empty
        // one.
        if (hours_field) set_field_hidden(*hours_field, !on);
    };
    auto today_offer = [](BGet& g, bool is_default) {
        if (is_default) g.var_put(Value(today()));
    };
    f.push_back(ALERTGET(
        field_block(edit.start), "DATA1", "@D", {},
        [&](BGet& g, bool final_pass) {
            if (!KONDAB(1, date_of(g.var_get()), {}, mode, final_pass)) return false;
            switch_hours();  // the year of the start decides whether the hours are entered
            return true;
        },
        "Data od: ", "", "abdata1", {}, 0, 0));
    f.back()->ext.value = today_offer;
    // The end is checked against the start held in the edited copy, so a changed start is what it
    // is measured from.
    f.push_back(ALERTGET(
        field_block(edit.end), "DATA2", "@D", {},
        [&](BGet& g, bool final_pass) { return KONDAB(2, date_of(g.var_get()), edit.start, mode, final_pass); },
        "Data do: ", "", "abdata2", {}, 0, 22));
    f.back()->ext.value = today_offer;
    DropList kinds = DDARNEW(1);
    for (const AbsenceKind& k : absence_kinds()) DDARADD(kinds, k.code + " " + k.description, Value(k.code));
    f.push_back(dropdown_button(kinds, field_block(edit.kind), 1, 0, "abtyp", [&](BGet&, bool) {
        if (trim_blanks(edit.kind).empty()) return refuse_field("Nie podano rodzaju absencji"_cp);
        // Otherwise a code entered for a sickness kind would stay on the absence after a switch to
        // another kind.
        if (!sickness_code_kind(edit.kind)) edit.kodch = "  ";
        switch_hours();
        // The change of kind may have altered the code and the hours outside their own fields, so
        // all fields are drawn again.
        for (auto& g : f) g->show(rt::console());
        return true;
    }));
    f.back()->ext.prompt = "Rodzaj absencji: ";
    f.push_back(ALERTGET(
        field_block(edit.kodch), "KODCH", "@! AA", [&](BGet&, bool) { return sickness_code_kind(edit.kind); }, {},
        "Kod choroby: ", "", "abkodch", {}, 2, 0));
    int line = 3;
    if (hire) {
        f.push_back(ALERTGET(
            field_block(edit.settled), "ROZLICZ", "9999",
            [&](BGet& g, bool) {
                // Entering the field recounts the days from the current dates and kind and offers
                // them all as settled, replacing the value there before. The check below relies on
                // this fresh count.
                edit.days = DAYSI(e->leave.group, edit.start, edit.end, edit.kind);
                g.var_put(Value::number(edit.days, 4, 0));
                return true;
            },
            [&](BGet& g, bool) {
                const double v = number_of(g.var_get());
                // Accepts 0 up to the counted days, both included.
                if (v > edit.days || v < 0) {
                    return refuse_field("Rozliczono "_cp + (v > edit.days ? "więcej"_cp : std::string("mniej")) +
                                        " dni niż wynosi ilość dni absencji !"_cp);
                }
                return true;
            },
            "Rozliczono: ", "", "abrozlicz", {}, line++, 0));
    }
    hours_field = ALERTGET(
        field_block(edit.hours, 2), "ARBG", "9999", {},
        [&](BGet& g, bool) {
            if (number_of(g.var_get()) > 0) return true;
            return refuse_field("Ilość godzin musi być większa od 0"_cp);
        },
        "Ilość godzin: "_cp, "", "abarbg", {}, line++, 0);
    // Sets the state the form opens with; switch_hours takes over only once the start or the kind
    // is checked.
    hours_field->hidden = !care_hours();
    f.push_back(hours_field);
    f.push_back(BUTTONOK({}, "", line + 1, 0));
    f.push_back(BUTTONCANCEL({}, "", line + 1, 8));
    AlertArgs a;
    a.message = mode == 'A' ? "Aktualizacja absencji"_cp : "Dopisanie absencji"_cp;
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) {
        c.set_last_key(rt::key::Esc);
        return;
    }
    c.set_last_key(rt::key::Enter);
    // Repeated on acceptance so that the returned row keeps both rules whichever fields the user
    // went through.
    if (!sickness_code_kind(edit.kind)) edit.kodch = "  ";
    if (!care_hours()) edit.hours = row.hours;
    row = edit;
}

void release_pending() {
    pending().lock.reset();
    pending().plan.reset();
}

// Every refusal before the engine appends; what is accepted waits, with the employee locked, for the write.
bool check_entry(char mode, const AbsenceEntry& row) {
    // A lock left by an earlier check has to go before a new one is asked for.
    release_pending();
    auto e = the_employee();
    if (!e) return false;
    AbsenceInput in;
    in.start = row.start;
    in.end = row.end;
    in.kind = row.kind;
    in.kodch = row.kodch;
    const bool hire = hiring();
    if (hire) in.settled = row.settled;
    // Hours are handed over only for child care kept in hours; for anything else they stay unset
    // in the input.
    if (trim_blanks(in.kind) == "OZ" && !in.start.empty() && child_care_in_hours(e->leave.number, in.start.ymd().year))
        in.hours = row.hours;
    // The stored row tells the plan what is being replaced, and its record number keeps it from
    // counting as an overlap with itself.
    std::optional<AbsenceRow> old;
    if (mode == 'A')
        if (rt::dbf::WorkArea* wa = current_row("ABSENC")) old = absence_row(*wa);
    // The form's checks once more: the save never writes what a check refuses.
    const auto rows = employee_absences(e->leave.number);
    // The last argument marks the final pass, so a start after the contract's end raises no second
    // warning here.
    for (int which : {1, 2}) {
        DateCheck d =
            check_absence_date(which, which == 1 ? in.start : in.end, in.start, *e, rows, old ? old->recno : 0, true);
        if (d.refusal) {
            absence_ui().refuse(*d.refusal);
            return false;
        }
    }
    auto plan = plan_absence_save(*e, in, old, hire, absence_ui());
    if (!plan) return false;
    // Locking comes after planning, so a save refused in the plan never takes the lock.
    auto lock = lock_for_save(*plan, absence_ui());
    if (!lock) return false;
    pending().plan = std::move(plan);
    pending().lock = std::move(lock);
    return true;
}

// Takes plan and lock out of the shared object before finish_save runs, so nothing is left pending
// even if that fails. Without a checked plan it does nothing.
void write_checked() {
    rt::dbf::WorkArea* wa = current_row("ABSENC");
    if (!pending().plan || wa == nullptr) return;
    AbsenceSavePlan plan = std::move(*pending().plan);
    auto lock = std::move(pending().lock);
    pending().plan.reset();
    finish_save(plan, std::move(lock), *wa, absence_ui());
}

bool may_delete_current() {
    rt::dbf::WorkArea* wa = current_row("ABSENC");
    if (wa == nullptr) return false;
    const AbsenceRow row = absence_row(*wa);
    // The number comes from the absence itself, not from PRACOW, so the counters concerned are
    // those of the row's owner.
    return absence_delete_counters(row, wa->get_text(wa->field_index("NREWID")), absence_ui());
}

// The employee search of the employee register, then the found employee's absences.
void search_employee() {
    rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW");
    rt::dbf::WorkArea* abs = rt::dbf::open_area("ABSENC");
    if (emp == nullptr || abs == nullptr) return;
    // The search needs PRACOW as the selected area; ABSENC is selected again afterwards because
    // the list goes on working there.
    ws().select(emp->number());
    SZUKPRACOW();
    ws().select(abs->number());
    abs->seek(Value(employee_key(current_employee())), true);
    PISZ_NAGL();
}

// Wraps a function without arguments as a block that ignores what it is passed. The function is
// moved in, so the block may outlive the caller's variable.
rt::BlockRef block(std::function<Value()> fn) {
    return rt::make_native_block([fn = std::move(fn)](std::span<Value>) { return fn(); });
}

// Both lists keep the same ten positions, with an empty string where a position has no help name.
const std::vector<std::string>& help_names(bool hiring_mode) {
    static const std::vector<std::string> normal = {"_L_SZUKAJ",  "_L_NASTĘPN"_cp, "_L_POPRZED", "_K_DOPISZ",
                                                    "_K_AKTUALI", "_K_KASUJ",      "",           "_K_WYDRUKU",
                                                    "_K_F-SPEC",  "_L_ZAKOŃCZ"_cp};
    static const std::vector<std::string> hire = {"",         "", "", "_D_DOPISZ", "_D_AKTUALI",
                                                  "_D_KASUJ", "", "", "",          "_D_ZAKOŃCZ"_cp};
    return hiring_mode ? hire : normal;
}

}  // namespace

// The write callback ignores the entry it receives, because what gets written is the plan that
// check_entry accepted. Deletion is likewise decided only from the current row.
const RowCallbacks<AbsenceEntry>& absence_callbacks() {
    static const RowCallbacks<AbsenceEntry> cb{
        .row = [](int row, char, bool) { draw_absence(row); },
        .search = [](int) { search_employee(); },
        .group = [] {},
        .header = draw_header,
        .bar_setup =
            [](char mode) {
                if (mode == 'M') per_employee_bar(true, "ABSENC");
            },
        .write = [](char, const AbsenceEntry&) { write_checked(); },
        .fill = fill_entry,
        .form = [](int, char mode, AbsenceEntry& row) { absence_form(mode, row); },
        .check = check_entry,
        .may_delete = [](int) { return may_delete_current(); },
    };
    return cb;
}

// One shared object serves both the register run and the functions registered under ABSENC.
std::shared_ptr<RegisterCallbacks> absence_register() {
    static const auto r = typed_register(absence_callbacks());
    return r;
}

// Returns true even when a table cannot be opened or the user simply leaves, so the result does
// not tell whether the register was shown.
bool EWIABSENC(rt::Console&) {
    if (rt::dbf::open_area("PRACOW") == nullptr) {
        say_unavailable();
        return true;
    }
    TableUse absences(kAbsencId, "ABSENC", 2);  // newest first
    if (!absences.ok()) return true;
    // The current ABSENC row can belong to another employee, for instance when this one has no
    // absences, so the key is compared before days may be settled.
    auto own_row = [] {
        rt::dbf::WorkArea* a = current_row("ABSENC");
        return a != nullptr && a->get_text(a->field_index("NREWID")) == employee_key(current_employee());
    };
    PerEmployeeRegister r;
    r.code = "ABSENC";
    r.callbacks = absence_register();
    r.table_id = kAbsencId;
    r.alias = "ABSENC";
    r.top = 10;
    r.bottom = 22;
    r.help_names = help_names(false);
    r.hiring_keys = true;
    const int ctrl = rt::ModCtrl, alt = rt::ModAlt;
    // Settling one row depends on own_row; the Alt+F5 action asks for its own range of employees
    // and so has no condition.
    r.hot_keys = {
        {rt::key::fkey(5, ctrl),
         {.action = block([] { return Value(AKTROZLICZ()); }),
          .label = "Aktualizacja liczby dni rozliczonych "_cp,
          .level = 4,
          .condition = block([own_row] { return Value(own_row()); })}},
        {rt::key::fkey(5, alt),
         {.action = block([] { return Value(UZNAJROZLICZ()); }),
          .label = "Uznanie absencji za rozliczoną "_cp,
          .level = 4}},
        {rt::key::F9,
         {.action = block([] {
              POMOC(rt::console(), rt::key::F9);
              return Value();
          }),
          .label = "Spec.okr.nieskł., wydruk absencji, karty urlopowe"_cp}},
    };
    // A save that was checked but never written would keep its employee locked, so the pending
    // state is cleared before the run, after it and when an error passes through.
    release_pending();
    try {
        run_per_employee_register(r);
    } catch (...) {
        release_pending();
        throw;
    }
    release_pending();
    return true;
}

// Lists the KODY rows of type 9. Codes are padded to 2 characters and descriptions to 20, the
// widths the drop list and the absence lines count on.
std::vector<AbsenceKind> absence_kinds() {
    std::vector<AbsenceKind> out;
    TableUse use(164, "KODY");
    if (!use.ok()) return out;
    auto& wa = use.wa();
    if (wa.order_count() >= 4) wa.set_order(4);  // active codes in their order
    // The type number right-aligned in two characters, that is a blank and "9", as the start of
    // the key.
    const std::string prefix = rt::fmt::str(9, 2, 0);
    const int f_type = wa.field_index("TYPKO"), f_code = wa.field_index("KOD"), f_desc = wa.field_index("OPIS");
    if (f_type < 0 || f_code < 0 || f_desc < 0) return out;
    for (wa.seek(Value(prefix), true); !wa.eof() && static_cast<int>(wa.get_number(f_type)) == 9; wa.skip())
        out.push_back({rt::fmt::padr(trim_blanks(wa.get_text(f_code)), 2), rt::fmt::padr(wa.get_text(f_desc), 20)});
    return out;
}

// Edits the settled days directly on the list line. Returns false without a running register,
// without a current row, or when the row belongs to another employee.
bool AKTROZLICZ() {
    rt::dbf::WorkArea* wa = current_row("ABSENC");
    RegisterState* st = running_register();
    if (wa == nullptr || st == nullptr ||
        trim_blanks(wa->get_text(wa->field_index("NREWID"))) != trim_blanks(current_employee()))
        return false;
    auto& c = rt::console();
    const AbsenceRow r = absence_row(*wa);
    Value settled = Value::number(r.days - r.unsettled, 4, 0);
    // With the list starting at row 10, cursor row 3 and one line per record this is screen row
    // 13. The minimum of 1 keeps a line count of 0 from putting every record on the top row.
    const int row = st->top() + st->cursor_row() * std::max(1, st->lines_per_record());
    // Repeats until Esc or until set_settled_days accepts; a refused number stays in the field to
    // be corrected.
    while (true) {
        rt::GetList gets{std::make_shared<rt::Get>(row, 64, rt::GetSetBlock::of(settled), "ROZLICZ", "9999")};
        rt::read_modal(c, gets);
        if (c.last_key() == rt::key::Esc) break;
        if (set_settled_days(*wa, static_cast<int>(number_of(settled)), absence_ui())) break;
    }
    // Drawn again on every way out, since the input field has overwritten part of the line even if
    // nothing was stored.
    c.write_at(row, 2, rt::fmt::padr(absence_line(*wa), 76), c.color_attr());
    return true;
}

// Builds the pick list only when the field asks for it, so order and prefix are copied into the
// function returned. If PRACOW cannot be opened the field simply offers no list.
ValueFn employee_number_lookup(int order, std::string prefix) {
    return [order, prefix](BGet& g, bool) {
        TableUse use(150, "PRACOW", order);
        if (!use.ok()) return;
        auto& pw = use.wa();
        // A missing field shows as blanks and a long one is cut, so the columns stay under the
        // header.
        auto text = [&pw](const char* name, std::size_t width) {
            const int f = pw.field_index(name);
            return rt::fmt::padr(f < 0 ? std::string() : pw.get_text(f), width).substr(0, width);
        };
        DbList l;
        l.area = pw.number();
        l.order = order;
        if (!prefix.empty()) l.prefix = Value(prefix);
        l.header = "NREWID NAZWISKO             IMIĘ            DZIAŁ "_cp;
        l.title = "Podpowiedź dla pola Nr Ewidencyjny:"_cp;
        l.display = [text] {
            return text("NREWID", 6) + " " + text("NAZWISKO", 20) + " " + text("IMIE", 15) + " " + text("DZIAL", 6);
        };
        l.always = true;
        pick_employee_number(rt::console(), g, l);
    };
}

// Marks absences as settled for a range of employee numbers up to a given day, then reports how
// many were passed over. Returns false when the user cancels or leaves the day empty, before
// anything is changed.
bool UZNAJROZLICZ() {
    auto& c = rt::console();
    Value from(std::string(6, ' ')), to(std::string(6, ' '));
    const rt::Date first = rt::Date::from_ymd(today().ymd().year, today().ymd().month, 1);
    // Offers the last day of the previous month: on 15 March the first of the month less one day
    // is the end of February.
    Value until(first - 1);
    Value kind("  ");
    DropList kinds = DDARNEW(1);
    // The blank entry matches the starting value of two blanks, so the form opens with no kind
    // chosen.
    DDARADD(kinds, std::string(23, ' '), Value("  "));
    for (const AbsenceKind& k : absence_kinds()) DDARADD(kinds, k.code + " " + k.description, Value(k.code));
    FormFields f{
        ALERTGET(rt::GetSetBlock::of(from), "ODNR", "@K XXXXXX", {}, {}, "Od nr ewid: ", "", "uzodnr", {}, 0, 0),
        ALERTGET(rt::GetSetBlock::of(to), "DONR", "@K XXXXXX", {}, {}, "Do nr ewid: ", "", "uzdonr", {}, 1, 0),
        ALERTGET(rt::GetSetBlock::of(until), "DODNIA", "@D", {}, {}, "Do dnia: ", "", "uzdodnia", {}, 2, 0),
        dropdown_button(kinds, rt::GetSetBlock::of(kind), 3, 0, "uzrodzaj"),
        BUTTONOK({}, "", 5, 0),
        BUTTONCANCEL({}, "", 5, 8)};
    // Fields are reached by position here and below, so inserting one into the list above shifts
    // these indexes.
    f[3]->ext.prompt = "Rodzaj absencji: ";
    f[0]->ext.value = employee_number_lookup();
    f[1]->ext.value = employee_number_lookup();
    AlertArgs a;
    a.message = "Uznanie absencji za rozliczone:"_cp;
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1 || date_of(until).empty()) return false;
    // The progress display draws over the screen, so the whole of it is kept and put back
    // afterwards.
    const std::string saved = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    const int skipped = acknowledge_settled(
        text_of(from), text_of(to), date_of(until), text_of(kind), [&](std::string_view number, std::string_view name) {
            ODOMETER1(c, "Uznanie absencji za rozliczoną"_cp, std::string(number) + " " + std::string(name), 1, 0);
        });
    c.restore_screen(0, 0, c.maxrow(), c.maxcol(), saved);
    if (skipped > 0)
        absence_ui().notice("Nie uznano za rozliczone "_cp + std::to_string(skipped) +
                            " absencji;(używanych w tej chwili na innym stanowisku)."_cp);
    // The refresh needs the cursor and page of a running register, which is missing when the
    // function is called from elsewhere.
    if (running_register() != nullptr) {
        CZPOL();
        WYSCAL(-running_register()->cursor_row(), running_register()->top(), running_register()->page_records());
    }
    return true;
}

// Makes the functions callable by name; they read the current rows and the running register, so no
// arguments are taken.
void register_absence_register_functions(rt::FunctionRegistry& r) {
    using namespace rt::args;
    r.add("EWIABSENC", [](Args) { return Value(EWIABSENC(rt::console())); });
    r.add("AKTROZLICZ", [](Args) { return Value(AKTROZLICZ()); });
    r.add("UZNAJROZLICZ", [](Args) { return Value(UZNAJROZLICZ()); });
    add_callback_functions(r, "ABSENC", absence_register());
}

// Drops a checked but unwritten save together with its lock, so that neither survives a reset of
// the program state.
void reset_absence_register() { release_pending(); }

namespace {

// A namespace-scope object, so its constructor runs during static initialisation with no explicit
// call.
const rt::StateReset absence_register_reset("employees: absence save checked, not written", reset_absence_register);

}  // namespace

// Gives nullptr both for a table that is not open and for one past its last row, so callers need a
// single test. The area belongs to the workspace; callers must not keep the pointer beyond its
// closing.
rt::dbf::WorkArea* current_row(std::string_view alias) {
    const int area = ws().area_of(alias);
    if (area == 0 || ws().area(area).eof()) return nullptr;
    return &ws().area(area);
}

}  // namespace hr
