/*
 * Lists, edits and deletes the URLOP leave rows of the current PRACOW employee and keeps that
 * employee's URLDOD and URLDODRBG counters in step with them. A record is read into a
 * LeaveRegisterRow, edited in leave_form, passed by check_row and stored by write_leave_row. When
 * the counters must change, check_row takes the employee's lock and parks it in pending(), and
 * write_leave_row picks it up, so the check has to come before the write for one lock to cover
 * both. A delete changes the counters before the row goes. EWIURLOP wires these steps into the
 * register engine, and ZESTURLOP prints the statement for chosen employees.
 */
#include "employees/absences/leave_register.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "common/values.hpp"
#include "employees/absences/absence_save.hpp"
#include "employees/leave/leave_balances.hpp"
#include "employees/leave/leave_prints.hpp"
#include "employees/leave/leave_row_checks.hpp"
#include "employees/per_employee/per_employee.hpp"
#include "employees/register_support.hpp"
#include "employees/today.hpp"
#include "employees/year/leave_verification.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "screen/registers/groups.hpp"
#include "startup/stores/stores.hpp"
#include "startup/users/user.hpp"
#include "worktime/counts.hpp"
#include "worktime/time_units.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// Screen columns of the form fields, tied to the layout of leave_register_line: draw_row drops the
// line's leading blank and prints from column 2, so index i lands on column i + 1. With a
// ten-character date the days start at index 16, hence column 17. A width changed in the line
// moves these too.
constexpr int kCodeCol = 2, kDateCol = 6, kDaysCol = 17, kHoursCol = 22, kSettleCol = 30, kManualCol = 38,
              kDescCol = 42;
// The description is stored in 40 characters but only 36 fit on the list row; the form field
// scrolls within the same 36 through its @S36 picture.
constexpr int kDescShown = 36;

using rt::fmt::trim_blanks;
std::string number(double v, int width, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
    return buf;
}
// A code as stored: upper case, left-aligned in three characters.
std::string stored_code(std::string_view code) { return rt::fmt::padr(rt::upper(trim_blanks(code)), 3); }

rt::dbf::WorkArea* employees() { return rt::dbf::open_area("PRACOW"); }
rt::dbf::WorkArea* leave_table() { return rt::dbf::open_area("URLOP"); }

std::string employee_number() {
    rt::dbf::WorkArea* wa = employees();
    return wa && !wa->eof() ? wa->get("NREWID").text() : std::string(6, ' ');
}

double employee_norm() {
    rt::dbf::WorkArea* wa = employees();
    return wa && !wa->eof() ? group_daily_norm(wa->get("KALEN").text()) : 0.0;
}

// The counter rules get the code without its padding, while the table and the form keep it three
// characters wide.
LeaveRowValues counted(const LeaveRegisterRow& r) { return {r.date, trim_blanks(r.code), r.days, r.hours, r.in_hours}; }

}  // namespace

// ------------------------------------------------------------------------------------------------- rows

LeaveRegisterRow read_leave_register_row(rt::dbf::WorkArea& wa) {
    LeaveRegisterRow r;
    r.date = wa.get("DURLOD").date();
    r.code = wa.get("KODU").text();
    r.days = static_cast<int>(wa.get("DNIU").number());
    r.hours = wa.get("RBGU").number();
    r.description = wa.get("OPISU").text();
    // Any value but "G" reads as settled in days, and below any value but "T" as not manual;
    // write_leave_row stores a blank for both of these.
    r.in_hours = wa.get("SPROZL").text() == "G";
    r.manual = wa.get("RECZNIE").text() == "T";
    return r;
}

// Null stands for an empty row. The padding gives the form's text buffers their full field width,
// 3 and 40 characters, so there is room to type.
Value leave_register_values(const LeaveRegisterRow* row) {
    LeaveRegisterRow r = row ? *row : LeaveRegisterRow{};
    r.code = rt::fmt::padr(r.code, 3);
    r.description = rt::fmt::padr(r.description, 40);
    return row_values(r);
}

LeaveRegisterRow leave_register_row_of(const Value& values) {
    LeaveRegisterRow r = row_of<LeaveRegisterRow>(values);
    r.code = stored_code(r.code);
    return r;
}

std::string leave_register_heading() {
    return " Kod Data od    Dni      Rbg Sp.rozl ZmR Opis                                 ";
}

std::string leave_register_line(const LeaveRegisterRow& r) {
    std::string line = " " + rt::fmt::padr(r.code, 3);
    line += " " + rt::fmt::dtoc(r.date, rt::settings());
    line += " " + number(r.days, 4, 0);
    line += " " + number(r.hours, 7, 2);
    line += "  " + rt::fmt::padr(r.in_hours ? "godz" : "dni", 4) + "  ";
    line += " " + std::string(r.manual ? "[X]" : "[ ]");
    line += " " +
            rt::fmt::padr(r.description.substr(0, std::min<std::size_t>(r.description.size(), kDescShown)), kDescShown);
    return line;
}

// ------------------------------------------------------------------------------------------------- register

namespace {

void draw_header(rt::Console& c) {
    draw_per_employee_frame("EWIDENCJA URLOPÓW NALEŻNYCH (LIMIT NIEOBECNOŚCI)"_cp);
    c.write_at(8, 1, leave_register_heading());
    c.write_at(9, 1, rt::fmt::replicate("\xC4", 78));
    draw_employee_order(23);
}

void draw_row(rt::Console& c, int row) {
    rt::dbf::WorkArea* wa = leave_table();
    if (wa == nullptr || wa->eof()) return;
    const std::string line = leave_register_line(read_leave_register_row(*wa));
    c.write_at(row, kCodeCol, line.substr(1), c.color_attr());
}

LeaveRegisterRow fill_row(char mode) {
    rt::dbf::WorkArea* wa = leave_table();
    LeaveRegisterRow r;
    // Only 'A' starts from the current record; an addition starts from the defaults of
    // LeaveRegisterRow.
    if (mode == 'A' && wa && !wa->eof()) r = read_leave_register_row(*wa);
    return row_of<LeaveRegisterRow>(leave_register_values(&r));  // the texts in their widths
}

// The form on the list row; Esc leaves the last key 27.
void leave_form(rt::Console& c, int row, char mode, LeaveRegisterRow& r) {
    rt::dbf::WorkArea* wa = leave_table();
    const bool changing = mode == 'A' && wa && !wa->eof();
    // The record number goes to the repetition check so that the row being changed can be told
    // from the others; 0 means an addition.
    const std::uint32_t editing = changing ? wa->recno() : 0;
    const std::string old_code = changing ? wa->get("KODU").text() : std::string();
    const bool right = USER_RIGHT(0);
    const double norm = employee_norm();
    const std::string employee = employee_number();
    // These two are edited as Values beside the row, because the fields bind to a Value by
    // reference, and are copied back into it after READMODAL.
    Value settlement(std::string(r.in_hours ? "G" : " "));
    Value manual(r.manual);

    const regsupport::FormKeysReleased form_keys;
    FormFields f;
    // The validators change the row and the settlement behind the fields' backs, so the buffers
    // must be reloaded before the fields are drawn again.
    auto redisplay = [&f, &c] {
        for (auto& g : f) {
            g->update_buffer();
            g->show(c);
        }
    };

    // The code: the entitlement codes say what they are and need the right; they settle as they must.
    auto code_valid = [&r, &settlement, old_code, right, &redisplay, &c](BGet&, bool final_pass) {
        r.code = stored_code(r.code);
        std::optional<CodeNotice> n = code_notice(r.code, right);
        // When the new code raises no notice the old one is asked about, so a row that carries an
        // entitlement code cannot be recoded without the right either.
        if (!n) n = code_notice(old_code, right);
        if (!n) {
            redisplay();
            return true;
        }
        // The final pass over the form leaves out the alert but can still refuse.
        if (!final_pass) alert(c, n->text);
        if (!n->accepted) {
            rt::refuse_value("Brak uprawnień, zmiana niemożliwa"_cp);
            return false;
        }
        settlement = Value(std::string(n->in_hours ? "G" : " "));
        redisplay();
        return true;
    };
    f.push_back(ALERTGET(field_block(r.code), "KODU", "@!", {}, code_valid, "", "", "", {}, row, kCodeCol));

    auto date_valid = [&r, employee, editing](BGet&, bool) {
        if (r.date.empty()) {
            rt::refuse_value("Pole musi być wypełnione"_cp);
            return false;
        }
        // The code compared here is the one code_valid has already brought to its stored form,
        // upper case and three characters wide.
        if (entitlement_repeated(employee, r.date, r.code, editing)) {
            rt::refuse_value("Powtórzenie wartości pola!"_cp);
            return false;
        }
        return true;
    };
    BGetRef date = ALERTGET(field_block(r.date), "DURLOD", "", {}, date_valid, "", "", "", {}, row, kDateCol);
    date->ext.value = [](BGet& g, bool) { g.var_put(Value(today())); };
    f.push_back(date);

    // Only days the user changed give the hours: passing over the field keeps hours entered by hand (a balance
    // row has its hours and no days).
    auto days_valid = [&r, norm, &redisplay](BGet& g, bool final_pass) {
        if (!final_pass && g.changed_in_form) {
            r.hours = hours_of_days(r.days, norm);
            redisplay();
        }
        return true;
    };
    f.push_back(ALERTGET(field_block(r.days), "DNIU", "9999", {}, days_valid, "", "", "", {}, row, kDaysCol));
    f.push_back(ALERTGET(field_block(r.hours, 2), "RBGU", "9999.99", {}, {}, "", "", "", {}, row, kHoursCol));

    DropList settle = DDARNEW();
    DDARADD(settle, "dni", Value(" "));
    DDARADD(settle, "godz", Value("G"));
    BGetRef settlement_field = dropdown_button(settle, rt::GetSetBlock::of(settlement), row, kSettleCol);
    // For an entitlement code the settlement is fixed by code_valid, so the user may not enter
    // this field.
    settlement_field->when_check = [&r](BGet&, bool) { return !is_entitlement_code(r.code); };
    f.push_back(settlement_field);

    f.push_back(check_box_field(manual, row, kManualCol, "", CheckBoxText::After, {}, "RECZNIE"));
    f.push_back(ALERTGET(field_block(r.description), "OPISU", "@S36", {}, {}, "", "", "", {}, row, kDescCol));

    ReadModalOptions opts;
    opts.check_all = true;
    READMODAL(f, opts);
    // The row is filled in after Esc as well; the last key set below is what tells a cancelled
    // form from an accepted one.
    r.in_hours = text_of(settlement) == "G";
    r.manual = manual.is_logical() && manual.logical();
    const bool escaped = last_form_exit() == rt::ExitState::Escape;
    c.set_last_key(escaped ? rt::key::Esc : rt::key::Enter);
}

// The employee's row held locked from the check of a leave row to its write, so that a row whose counters cannot
// follow is never written.
struct PendingWrite {
    std::unique_ptr<EmployeeLock> lock;
    std::string employee;
};
// There is one slot for the whole program, so at most one checked row can be waiting for its
// write.
PendingWrite& pending() {
    static PendingWrite p;
    return p;
}

// What writing the row does to the employee's counters (the current record is the row changed in 'A').
CounterChange change_of(char mode, const LeaveRegisterRow& row, rt::dbf::WorkArea& urlop, rt::dbf::WorkArea& emp) {
    std::optional<LeaveRowValues> old;
    // The old values come from the current record itself, so this has to run before any field of
    // that record is overwritten.
    if (mode == 'A' && !urlop.eof()) old = counted(read_leave_register_row(urlop));
    return write_change(old, counted(row), leave_reference_year(employee_leave(emp)));
}

bool check_row(rt::Console& c, char mode, const LeaveRegisterRow& row) {
    // Drops a lock left by an earlier row that was checked but not written, before a new one is
    // asked for.
    reset_leave_register();
    rt::dbf::WorkArea* wa = leave_table();
    rt::dbf::WorkArea* emp = employees();
    if (wa == nullptr || emp == nullptr || emp->eof()) return true;
    // A row that leaves the counters alone needs no employee lock, and write_leave_row then
    // returns before it looks for one.
    if (!change_of(mode, row, *wa, *emp).any()) return true;
    const std::string number = emp->get("NREWID").text();
    // Taken without the retry question: a lock that cannot be had refuses the row at once, with a
    // tone and an alert.
    auto lock = EmployeeLock::take(number, false);
    if (!lock) {
        c.tone(100, 1);
        show_alert("Nie udało się zmienić ilości dni urlopu;dodatkowego w Kartotece Pracowników"_cp);
        return false;
    }
    pending() = PendingWrite{std::move(lock), number};
    return true;
}

}  // namespace

// One set is built on first use and shared by every caller. The callbacks ask for the console on
// each call instead of keeping a reference to one.
const RowCallbacks<LeaveRegisterRow>& leave_callbacks() {
    static const RowCallbacks<LeaveRegisterRow> cb{
        .row = [](int row, char, bool) { draw_row(rt::console(), row); },
        .search = [](int) { per_employee_search(); },
        .group = [] {},
        .header = [] { draw_header(rt::console()); },
        .bar_setup =
            [](char mode) {
                if (mode == 'M') per_employee_bar(true, "URLOP");
            },
        .write = [](char mode, const LeaveRegisterRow& row) { write_leave_row(mode, row); },
        .fill = fill_row,
        .form = [](int row, char mode, LeaveRegisterRow& r) { leave_form(rt::console(), row, mode, r); },
        .check = [](char mode, const LeaveRegisterRow& row) { return check_row(rt::console(), mode, row); },
        .may_delete = [](int) { return may_delete_leave_row(rt::console()); },
    };
    return cb;
}

std::shared_ptr<RegisterCallbacks> leave_register() {
    static const auto r = typed_register(leave_callbacks());
    return r;
}

// Overwriting the slot destroys the EmployeeLock in it, and that is what releases the employee's
// record.
void reset_leave_register() { pending() = PendingWrite{}; }

bool write_leave_row(char mode, const LeaveRegisterRow& written) {
    rt::dbf::WorkArea* wa = leave_table();
    rt::dbf::WorkArea* emp = employees();
    // The lock is moved out of the slot before the early returns, so it is released on whichever
    // path this function ends and cannot linger for a later row.
    PendingWrite held = std::exchange(pending(), PendingWrite{});
    if (wa == nullptr || wa->eof() || emp == nullptr || emp->eof()) return false;
    LeaveRegisterRow row = written;
    row.code = stored_code(row.code);
    // Must stay ahead of the puts: in mode 'A' the change is worked out from the values still in
    // the record. After them old and new would be equal and the counters would not move.
    const CounterChange change = change_of(mode, row, *wa, *emp);

    wa->put("NREWID", emp->get("NREWID"));
    wa->put("DURLOD", Value(row.date));
    wa->put("KODU", Value(row.code));
    wa->put("DNIU", Value::number(row.days, 4, 0));
    wa->put("RBGU", Value::number(row.hours, 7, 2));
    wa->put("OPISU", Value(rt::fmt::padr(row.description, 40)));
    wa->put("UZYTK", Value(rt::fmt::padr(USER_STR(), 2)));
    wa->put("SPROZL", Value(std::string(row.in_hours ? "G" : " ")));
    wa->put("RECZNIE", Value(std::string(row.manual ? "T" : " ")));

    const std::string number = emp->get("NREWID").text();
    if (!change.any()) return true;
    // A lock taken for another employee is not used; the counters then go through
    // apply_counter_change below.
    if (held.lock && held.employee == number) {
        held.lock->put("URLDOD", Value::number(number_of(held.lock->get("URLDOD")) + change.days, 0));
        // The sum is brought to whole hundredths before it is stored, so binary fractions do not
        // pile up over many changes: 10.10 + 0.20 becomes 1030 hundredths and is stored as 10.30.
        held.lock->put(
            "URLDODRBG",
            Value::number(
                static_cast<double>(hundredths(number_of(held.lock->get("URLDODRBG")) + change.hours)) / 100.0, 2));
        held.lock->commit();
        return true;
    }
    // Not checked first (called on its own): the counters are changed under a lock of their own.
    return apply_counter_change(number, change);
}

// More than a question: when this returns true the counters have already given up the row's share.
// The caller must go on to delete the row, and asking twice for the same row would change them
// twice.
bool may_delete_leave_row(rt::Console& c) {
    rt::dbf::WorkArea* wa = leave_table();
    rt::dbf::WorkArea* emp = employees();
    if (wa == nullptr || wa->eof() || emp == nullptr || emp->eof()) return false;
    const LeaveRegisterRow row = read_leave_register_row(*wa);
    // The refusal is settled before anything is written, so a row that may not be deleted leaves
    // the counters untouched.
    if (const auto why = delete_refusal(row.code, USER_RIGHT(0))) {
        c.tone(100, 1);
        alert(c, *why);
        return false;
    }
    const int year = leave_reference_year(employee_leave(*emp));
    // The counters first: a row deleted while they keep its share would leave them wrong.
    return apply_counter_change(emp->get("NREWID").text(), delete_change(counted(row), year));
}

// ------------------------------------------------------------------------------------------------- statement

void ZESTURLOP(rt::Console& c) {
    rt::dbf::WorkArea* emp = employees();
    if (emp == nullptr) return;
    const std::string letter = emp->eof() ? std::string(" ") : emp->get("ZWOLN").text();
    const std::vector<std::uint32_t> chosen =
        regsupport::choose_employees(c, *emp, "WYBÓR PRACOWNIKÓW DO ZESTAWIENIA URLOPÓW"_cp, letter);
    if (chosen.empty()) return;

    // The year comes from KADRYUP(4) when that is a positive number; anything else falls back to
    // the current year.
    Value hr_year = KADRYUP(4);
    const int year =
        hr_year.is_number() && hr_year.number() > 0 ? static_cast<int>(hr_year.number()) : today().ymd().year;
    // The blocks are run later, from the destination menu, so they hold their own copies of the
    // chosen records and the year.
    auto print = [chosen, year](bool preview) {
        return Value(rt::make_native_block(
            [chosen, year, preview](std::span<Value>) { return Value::integer(PRINTURWROK(chosen, year, preview)); }));
    };
    // The register's own print hooks come back when the destination menu is done.
    regsupport::VariablesSetForNow hooks;
    // CZYM_DRUK prints and CZYM_PRZEG previews the same statement. The menu has to be called while
    // `hooks` is alive, since its end restores the earlier values.
    hooks.put("CZYM_DRUK", print(false));
    hooks.put("CZYM_PRZEG", print(true));
    register_services().wydruk();
}

// ------------------------------------------------------------------------------------------------- the register

bool EWIURLOP(rt::Console& c) {
    PerEmployeeRegister r;
    r.code = "URLOP";
    r.callbacks = leave_register();
    r.table_id = kUrlopId;
    r.alias = "URLOP";
    r.top = 10;
    r.bottom = 22;
    r.help_names = {"_L_SZUKAJ", "_L_NASTĘPN"_cp, "_L_POPRZED", "_K_DOPISZ",    "_K_AKTUALI", "_K_KASUJ",
                    "",          "_K_WYDRUKU",    "_K_F-SPEC",  "_L_ZAKOŃCZ"_cp};
    r.hiring_keys = true;
    // Wraps a plain function as a block that ignores its arguments and returns an empty Value, the
    // form in which the register keeps its key actions.
    auto block = [](std::function<void()> fn) {
        return rt::make_native_block([fn = std::move(fn)](std::span<Value>) {
            fn();
            return Value();
        });
    };
    EntrySpec verify;
    // Capturing the console by reference holds because the register runs to its end inside this
    // function.
    verify.action = block([&c] {
        if (WE1URLGLOB(c)) LHOME();
    });
    verify.label = "Weryfikacja urlopów "_cp;
    EntrySpec statement;
    statement.action = block([&c] { ZESTURLOP(c); });
    statement.label = "Zestawienie urlopów w roku "_cp;
    r.hot_keys = {{rt::key::fkey(6, rt::ModShift), verify}, {rt::key::F9, statement}};
    // Newest rows first.
    if (rt::dbf::WorkArea* leave = leave_table()) leave->set_order(1);
    const bool ran = run_per_employee_register(r);
    // Leaving the register lets go of an employee who is still locked for a row that was checked
    // but not written.
    reset_leave_register();
    return ran;
}

namespace {

// A state reset also empties the slot, so no employee stays locked across it.
const rt::StateReset leave_register_reset("employees: leave register lock", reset_leave_register);

}  // namespace

}  // namespace hr
