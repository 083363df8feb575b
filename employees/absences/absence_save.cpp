/*
 * Saves and deletes employee absences and keeps the employee's used-leave counters in step with
 * them. A save is planned first, with checks and questions but no write; then the employee's
 * record is locked, overlaps are checked under that lock, the absence row is locked or appended,
 * and row and counters are written together. The employee lock is shared ground for savers and
 * deleters of annual leave, so it is released only after everything is committed. Most table calls
 * act on the selected work area, so code here selects an area before locking and restores the
 * caller's. The last part changes the settled days used by payroll.
 */
#include "employees/absences/absence_save.hpp"

#include <algorithm>

#include "catalog/locks.hpp"
#include "catalog/opener.hpp"
#include "catalog/table_use.hpp"
#include "common/area_state.hpp"
#include "employees/absences/absence_checks.hpp"
#include "employees/absences/absence_limits.hpp"
#include "employees/absences/absence_register.hpp"
#include "employees/absences/leave_settlement.hpp"
#include "employees/leave/leave_driver.hpp"
#include "employees/year/year_end.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/program/program.hpp"
#include "startup/stores/stores.hpp"
#include "worktime/absence_days.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/counts.hpp"
#include "worktime/time_units.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

using rt::dbf::ws;
using rt::fmt::trim_blanks;
int year_of(rt::Date d) { return d.ymd().year; }
bool is_kind(std::string_view kind, std::string_view k) { return trim_blanks(kind) == k; }

// Kinds that keep a sickness code in KODCH; for the others the plan stores two blanks, whatever
// was entered.
bool is_sickness_with_code(std::string_view kind) {
    const std::string k = trim_blanks(kind);
    for (const char* s : {"CD", "CS", "WD", "WP", "CW", "CZ"})
        if (k == s) return true;
    return false;
}

// Positions PRACOW (open) on the employee's row; false when missing.
bool seek_pracow(rt::dbf::WorkArea& wa, std::string_view number) {
    const std::string key = employee_key(number);
    const int f = wa.field_index("NREWID");
    if (f < 0) return false;
    // Order 8 allows a direct seek. The text compare turns down a hit on a different key, and the
    // record number is carried across the switch back to the caller's order. With fewer than eight
    // orders the table is scanned from the top. Callers must not rely on the position after a
    // false result.
    if (wa.order_count() >= 8) {
        const int order = wa.order();
        wa.set_order(8);  // by number alone
        const bool found = wa.seek(Value(key)) && wa.get_text(f) == key;
        const std::uint32_t rec = wa.recno();
        wa.set_order(order);
        if (found) wa.go_to(rec);
        return found;
    }
    for (wa.go_top(); !wa.eof(); wa.skip())
        if (wa.get_text(f) == key) return true;
    return false;
}

// The advice to correct the leave by hand is added only when the absence lies before the reference
// year; for a later year the notice is the first sentence alone.
std::string other_year_notice(int year, int reference) {
    std::string t = "UWAGA! Zmiana absencji dotyczy roku innego niż bieżący."_cp;
    if (year < reference)
        t +=
            ";Proszę zmienić ręcznie ilość urlopu do wykorzystania;w ubiegłych latach, w ewidencji urlopów (Shift+F5)"_cp;
    return t;
}

// Blank padding and differences below a hundredth of an hour don't count as a change. The record
// number is left out, since only the contents decide whether counters must move.
bool same_row(const AbsenceRow& a, const AbsenceRow& b) {
    return a.start == b.start && a.end == b.end && trim_blanks(a.kind) == trim_blanks(b.kind) &&
           trim_blanks(a.kodch) == trim_blanks(b.kodch) && a.days == b.days &&
           hundredths(a.hours) == hundredths(b.hours) && a.unsettled == b.unsettled;
}

// Runs `fn` with PRACOW (when open) on the employee's row, then puts the table's record back.
template <class Fn>
void with_employee_current(std::string_view number, Fn fn) {
    // With PRACOW open, an employee who can't be found means `fn` is skipped, so it never runs
    // against somebody else's row. With PRACOW not open, `fn` runs without any positioning.
    TableUse use(TableUse::IfOpen{}, "PRACOW");
    if (use.ok() && !seek_pracow(use.wa(), number)) return;
    fn();
}

// Runs after the employee lock is gone, so notices waiting for the user don't block other savers.
// The recalculation follows only when the old or new kind affects seniority.
void after_write(const AbsenceSavePlan& p, const UsedLeaveChange& c, const std::optional<std::string>& warning,
                 AbsenceUi& ui) {
    for (const auto& n : c.notices) ui.notice(n);
    if (warning) ui.notice(*warning);
    if (!p.seniority) return;
    const std::string number = p.employee.leave.number;
    with_employee_current(number, [&] {
        WERYSTAZ();
        // A missing, non-numeric or non-positive year falls back to the employee's reference year.
        Value year = KADRYUP(4);
        const int y = year.is_number() && year.number() > 0 ? static_cast<int>(year.number())
                                                            : absence_reference_year(p.employee);
        LICZURLOP(employee_key(number), y);
    });
}

}  // namespace

// Asked for both the old and the new kind of a row, because leaving one of these kinds changes
// seniority as much as entering one.
bool reduces_seniority(std::string_view kind) {
    const std::string k = trim_blanks(kind);
    for (const char* s : {"UC", "UB", "YZ", "UY", "SW", "NN"})
        if (k == s) return true;
    return false;
}

// Decides the whole row and writes none of it: an empty result means the save was refused or the
// user backed out, and the tables still hold what they held. The rows and counters are written
// later from the returned plan.
std::optional<AbsenceSavePlan> plan_absence_save(const AbsenceEmployee& e, const AbsenceInput& in,
                                                 const std::optional<AbsenceRow>& old, bool hiring, AbsenceUi& ui) {
    // Every rule (limits, counted days, leave) hangs on the kind: a row without one is never written.
    if (rt::fmt::alltrim(in.kind).empty()) {
        ui.refuse("Nie podano rodzaju absencji"_cp);
        return std::nullopt;
    }
    AbsenceSavePlan p;
    p.employee = e;
    p.old = old;
    AbsenceRow& r = p.row;
    r.recno = old ? old->recno : 0;
    r.start = in.start;
    r.end = in.end;
    r.kind = rt::fmt::padr(in.kind, 2);
    r.kodch = is_sickness_with_code(in.kind) ? rt::fmt::padr(in.kodch, 2) : std::string(2, ' ');
    const std::string& group = e.leave.group;
    const std::string& number = e.leave.number;

    int days = DAYSI(group, r.start, r.end, r.kind, [&ui](std::string_view t) { ui.notice(t); });
    // What is kept is the unsettled part. While hiring, 10 days with 4 entered as settled give 6.
    // On an edit the settled part stays fixed: 10 days with 3 unsettled, shortened to 8, give 3 +
    // 8 - 10 = 1; shortened to 5 they give -2, which is refused because 7 days are already
    // settled.
    int unsettled = hiring ? days - in.settled.value_or(0) : (old ? old->unsettled + days - old->days : days);
    if (unsettled < 0) {
        ui.refuse("Część absencji została już rozliczona w płacach;Nie można przeprowadzić takiej modyfikacji"_cp);
        return std::nullopt;
    }
    if (days > 9999) {
        ui.notice(
            "Ilość dni jednorazowej absencji przekracza maksymalną wielkość 9999.;Proszę rozbić tę absencję na "
            "kilka maksymalnie do 9999 dni."_cp);
        days = unsettled = 9999;
        r.end = DATASI(group, r.start, 9999, r.kind) - 1;
    }
    // Entered hours are taken only for kind OZ, when hours were given and child care is kept in
    // hours in the year the absence starts. Otherwise the hours are worked out from the group,
    // employee and dates.
    const bool care_hours = is_kind(r.kind, "OZ") && in.hours && child_care_in_hours(number, year_of(r.start));
    double hours = care_hours ? *in.hours : RBGPR(group, number, r.start, r.end);

    const int year = absence_reference_year(e);
    if (is_annual_leave(r.kind)) {
        // Annual leave is settled with 'A' for an existing row and 'D' for a new one. The hours
        // that come back replace the calculated ones, and the settlement flag later lets the
        // counters move.
        SettlementResult s = ROZLICZURLOP(old ? 'A' : 'D', e, year, days, hours, old, ui);
        if (!s.accepted) return std::nullopt;
        hours = s.hours;
        p.settlement = true;
    }
    if (has_limits(r.kind)) {
        LimitQuery q;
        q.employee = e;
        q.start = r.start;
        q.end = r.end;
        q.kind = r.kind;
        q.kodch = r.kodch;
        // The row's own record number goes along with the query (0 for a new row), because the
        // list of the employee's absences still holds the stored version of an edited row.
        q.own = r.recno;
        q.child_care_hours = care_hours;
        if (care_hours) q.hours = hours;
        LimitFindings f = absence_limits(q, employee_absences(number));
        if (f.notice) ui.notice(*f.notice);
        // Each question must be answered with the second choice; the first answer that is anything
        // else abandons the save.
        for (const auto& question : f.questions)
            if (ui.ask(question, {"Rezygnacja", "Akceptacja"}, 1) != 2) return std::nullopt;
    }
    // A row that stops being annual leave has no settlement of its new kind, so the old leave is
    // settled here with 'K'. Without the flag set here, save_counter_change would leave the old
    // leave in the counters.
    if (old && is_annual_leave(old->kind) && !is_annual_leave(r.kind)) {
        if (!ROZLICZURLOP('K', e, year, days, hours, old, ui).accepted) return std::nullopt;
        p.settlement = true;
    }
    p.seniority = reduces_seniority(r.kind) || (old && reduces_seniority(old->kind));
    r.days = days;
    // Hours are brought to whole hundredths, the precision of the ARBG value written later, so
    // comparing rows doesn't trip over smaller fractions.
    r.hours = static_cast<double>(hundredths(hours)) / 100.0;
    r.unsettled = unsettled;
    return p;
}

// ------------------------------------------------------------------------------------------------ employee lock

std::unique_ptr<EmployeeLock> EmployeeLock::take(std::string_view number, bool ask) {
    std::unique_ptr<EmployeeLock> l(new EmployeeLock);
    // The caller's area is remembered because opening PRACOW and selecting it for the lock both
    // change the current area; every way out restores it.
    const AreaState caller = SS_AREA();
    l->area_ = ws().area_of("PRACOW");
    // Area 0 means PRACOW isn't open. It is then opened here and marked as such, so that only a
    // table opened by this lock is closed again by it.
    if (l->area_ == 0) {
        if (!KELPOPEN(150)) {
            SR_AREA(caller);
            return nullptr;
        }
        l->area_ = ws().current_number();
        l->opened_ = true;
    }
    auto& wa = l->wa();
    const std::uint32_t before = wa.recno();
    bool locked = false;
    if (seek_pracow(wa, number)) {
        l->recno_ = wa.recno();
        // LOCKREC takes no area and works on the current one, so PRACOW has to be selected after
        // the seek and before the call.
        ws().select(l->area_);
        locked = LOCKREC(ask, false, true);
    }
    // A table that was already open goes back to its earlier record. The lock stays tied to
    // `recno_`, not to where the table stands, which is why get and put move to that record
    // themselves.
    if (!l->opened_ && before > 0) wa.go_to(before);
    SR_AREA(caller);
    if (!locked) {
        // The destructor does nothing while `recno_` is 0, so a table opened for a failed lock
        // must be closed here.
        if (l->opened_) KELPCLOSE(150);
        l->opened_ = false;
        l->recno_ = 0;
        return nullptr;
    }
    return l;
}

rt::dbf::WorkArea& EmployeeLock::wa() { return ws().area(area_); }

// Commits before unlocking, so the next holder reads the finished values, and closes the table
// only if this object opened it.
EmployeeLock::~EmployeeLock() {
    try {
        if (recno_ == 0) return;
        auto& w = wa();
        w.commit();
        w.unlock_record(recno_);
        if (opened_) KELPCLOSE(150);
    } catch (...) {
        // A destructor must not throw; closing the table releases the lock in any case.
    }
}

// Reads from the locked record wherever the table stands, then puts the position back. An unknown
// field gives an empty value.
Value EmployeeLock::get(std::string_view field) {
    auto& w = wa();
    const std::uint32_t before = w.recno();
    w.go_to(recno_);
    Value v = w.field_index(field) >= 0 ? w.get(field) : Value();
    if (before > 0) w.go_to(before);
    return v;
}

// A field the table lacks is passed over silently, so callers need not check the structure first.
void EmployeeLock::put(std::string_view field, const Value& v) {
    auto& w = wa();
    if (w.field_index(field) < 0) return;
    const std::uint32_t before = w.recno();
    w.go_to(recno_);
    w.put(field, v);
    if (before > 0 && before != recno_) w.go_to(before);
}

void EmployeeLock::commit() { wa().commit(); }

// ------------------------------------------------------------------------------------------------ counters

UsedLeaveChange save_counter_change(const AbsenceSavePlan& p, int reference) {
    UsedLeaveChange c;
    // Without a leave settlement, or with a row that has not changed, the counters stay as they
    // are and no notice is raised.
    if (!p.settlement || (p.old && same_row(*p.old, p.row))) return c;
    // Leave is counted in days for reference years before 2004 and in hours from 2004 on. The
    // on-demand counters for kind UZ move in both units regardless.
    const bool in_days = reference < 2004;
    // An edit is the old row taken out and the new one put in. Changing 40 hours to 24 with
    // reference year 2024 gives -40 + 24 = -16, and only that difference reaches the employee's
    // record.
    auto add = [&](const AbsenceRow& r, int sign) {
        if (in_days)
            c.days += sign * r.days;
        else
            c.hours += sign * r.hours;
        if (is_kind(r.kind, "UZ")) {
            c.uz_days += sign * r.days;
            c.uz_hours += sign * r.hours;
        }
    };
    if (p.old && is_annual_leave(p.old->kind)) {
        if (year_of(p.old->start) == reference)
            add(*p.old, -1);
        else
            c.notices.push_back(other_year_notice(year_of(p.old->start), reference));
    }
    if (is_annual_leave(p.row.kind)) {
        if (year_of(p.row.end) == reference)
            add(p.row, +1);
        else if (c.notices.empty())
            c.notices.push_back(other_year_notice(year_of(p.row.end), reference));
    }
    return c;
}

UsedLeaveChange delete_counter_change(const AbsenceRow& row, int reference) {
    UsedLeaveChange c;
    if (!is_annual_leave(row.kind)) return c;
    // A row starting outside the reference year leaves the counters alone and only produces the
    // notice.
    if (year_of(row.start) != reference) {
        c.notices.push_back(other_year_notice(year_of(row.start), reference));
        return c;
    }
    if (reference < 2004)
        c.days = -row.days;
    else
        c.hours = -row.hours;
    if (is_kind(row.kind, "UZ")) {
        c.uz_days = -row.days;
        c.uz_hours = -row.hours;
    }
    return c;
}

// Adds the signed changes to the locked employee record and commits it. The caller must still hold
// the lock, since each counter is read and written back. A counter that isn't a number counts as
// 0.
std::optional<std::string> apply_used_leave(EmployeeLock& lock, const UsedLeaveChange& c) {
    std::optional<std::string> warning;
    auto number = [&](const char* f) {
        Value v = lock.get(f);
        return v.is_number() ? v.number() : 0.0;
    };
    auto held = [](double v, double lo, double hi) { return std::clamp(v, lo, hi); };
    if (c.days != 0) lock.put("POZOSTAJE", Value::number(number("POZOSTAJE") + c.days, 0));
    if (hundredths(c.hours) != 0) {
        // The sum is made in whole hundredths so that fractions don't drift: 15.50 plus 7.25 is
        // 1550 + 725 = 2275, stored as 22.75. Beyond -999 or 9999 hours the value is held at the
        // limit and the warning is returned for display after the write.
        const std::int64_t h = hundredths(number("POZOSTRBG")) + hundredths(c.hours);
        double v = static_cast<double>(h) / 100.0;
        if (h < -99900 || h > 999900) {
            warning = "UWAGA! Został przekroczony limit "_cp + (h > 99900 ? "maksymalnej" : "minimalnej") +
                      " wielkości;określającej ilość urlopu pozostałego do wykorzystania.;Ilość urlopu pozostałego "
                      "do wykorzystania;może nie być naliczona prawidłowo."_cp;
            v = held(v, -999, 9999);
        }
        lock.put("POZOSTRBG", Value::number(v, 2));
    }
    // The on-demand counters are narrow fields (N2, N6.2): held inside them.
    if (c.uz_days != 0) lock.put("URLOPZ", Value::number(held(number("URLOPZ") + c.uz_days, -9, 99), 0));
    if (hundredths(c.uz_hours) != 0)
        lock.put(
            "URLOPZRBG",
            Value::number(held((hundredths(number("URLOPZRBG")) + hundredths(c.uz_hours)) / 100.0, -99.99, 999.99), 2));
    lock.commit();
    return warning;
}

// ------------------------------------------------------------------------------------------------ the write

std::unique_ptr<EmployeeLock> lock_for_save(const AbsenceSavePlan& p, AbsenceUi& ui) {
    // Overlaps are checked only once the lock is held, because another saver may have written an
    // absence since the plan was made. On a refusal the lock goes with the local pointer.
    auto lock = EmployeeLock::take(p.employee.leave.number, true);
    if (!lock) {
        ui.refuse("Nie udało się zablokować danych pracownika;absencja nie została zapisana"_cp);
        return nullptr;
    }
    if (auto overlap =
            overlap_refusal(p.row.start, p.row.end, employee_absences(p.employee.leave.number), p.row.recno)) {
        ui.refuse(*overlap);
        return nullptr;
    }
    return lock;
}

// `wa` must already stand on the appended or locked absence row. The function takes over the lock
// and releases it; with a null lock the row is written but the counters are not.
void finish_save(const AbsenceSavePlan& p, std::unique_ptr<EmployeeLock> lock, rt::dbf::WorkArea& wa, AbsenceUi& ui) {
    const AbsenceRow& r = p.row;
    wa.put("NREWID", Value(employee_key(p.employee.leave.number)));
    wa.put("DATA1", Value(r.start));
    wa.put("DATA2", Value(r.end));
    wa.put("TYP_ABSEN", Value(r.kind));
    wa.put("KODCH", Value(r.kodch));
    wa.put("DNI", Value::number(r.days, 0));
    wa.put("ARBG", Value::number(r.hours, 2));
    wa.put("ROZLICZ", Value::number(r.unsettled, 0));
    const UsedLeaveChange c = save_counter_change(p, absence_reference_year(p.employee));
    std::optional<std::string> warning;
    if (lock) warning = apply_used_leave(*lock, c);
    // The row and the counters reach the files before the employee's lock goes: the next saver checks the
    // overlaps against them.
    ws().commit_all();
    lock.reset();
    after_write(p, c, warning, ui);
}

bool save_absence(std::string_view employee, std::uint32_t recno, const AbsenceInput& in, bool hiring, AbsenceUi& ui) {
    auto e = find_absence_employee(employee);
    if (!e) return false;
    std::optional<AbsenceRow> old;
    if (recno != 0) {
        TableUse use(kAbsencId, "ABSENC");
        if (!use.ok()) return false;
        use.wa().go_to(recno);
        // A record past the end or deleted in the meantime stops the edit before anything is
        // planned.
        if (use.wa().eof() || use.wa().deleted()) return false;
        old = absence_row(use.wa());
    }
    auto plan = plan_absence_save(*e, in, old, hiring, ui);
    if (!plan) return false;
    auto lock = lock_for_save(*plan, ui);
    if (!lock) return false;
    // The table is opened again here because the use above ended with its block, before the plan
    // asked its questions. An early return from here on also drops the employee lock.
    TableUse use(kAbsencId, "ABSENC");
    if (!use.ok()) return false;
    use.select();
    auto& wa = use.wa();
    if (recno == 0) {
        if (!ADDREC(true, true)) {
            ui.refuse("Nie udało się dopisać absencji"_cp);
            return false;
        }
    } else {
        wa.go_to(recno);
        if (!LOCKREC(true, true, true)) {
            ui.refuse("Nie udało się zablokować absencji;absencja nie została zapisana"_cp);
            return false;
        }
    }
    // A new row has no number in `recno`, and finish_save runs recalculations before the unlock,
    // so the number is kept now.
    const std::uint32_t written = wa.recno();
    finish_save(*plan, std::move(lock), wa, ui);
    wa.unlock_record(written);
    return true;
}

// ------------------------------------------------------------------------------------------------ delete

namespace {

bool delete_under_lock(const AbsenceRow& row, std::string_view employee, AbsenceUi& ui,
                       const std::function<void()>& delete_row) {
    auto e = find_absence_employee(employee);
    // Kinds other than annual leave don't touch the counters, so they are deleted without the
    // employee lock. The same goes for an employee who can't be found.
    if (!is_annual_leave(row.kind) || !e) {
        if (delete_row) delete_row();
        return true;
    }
    auto lock = EmployeeLock::take(employee, true);
    if (!lock) {
        ui.refuse("Nie udało się zablokować danych pracownika;absencja nie została usunięta"_cp);
        return false;
    }
    // The row goes only after the employee is locked; a refused lock therefore leaves both row and
    // counters as they were.
    if (delete_row) delete_row();
    const UsedLeaveChange c = delete_counter_change(row, absence_reference_year(*e));
    std::optional<std::string> warning = apply_used_leave(*lock, c);
    ws().commit_all();
    lock.reset();
    for (const auto& n : c.notices) ui.notice(n);
    if (warning) ui.notice(*warning);
    return true;
}

}  // namespace

bool absence_delete_counters(const AbsenceRow& row, std::string_view employee, AbsenceUi& ui) {
    // The empty callback means the row itself is left to the caller; only the counters, and their
    // notices, are handled.
    return delete_under_lock(row, employee, ui, {});
}

bool delete_absence(std::uint32_t recno, AbsenceUi& ui) {
    TableUse use(kAbsencId, "ABSENC");
    if (!use.ok()) return false;
    use.select();
    auto& wa = use.wa();
    wa.go_to(recno);
    // The row is locked before it is read, so the counters give back exactly the days and hours
    // being deleted.
    if (wa.eof() || !LOCKREC(true, true, true)) return false;
    const AbsenceRow row = absence_row(wa);
    const std::string employee = wa.get_text(wa.field_index("NREWID"));
    const bool done = delete_under_lock(row, employee, ui, [&] {
        // Taking the employee lock and finding the employee happen in between, so the row is
        // positioned again right before it is deleted.
        wa.go_to(recno);
        CZYSCREK();
        wa.delete_record();
        wa.commit();
    });
    wa.unlock_record(recno);
    return done;
}

// ------------------------------------------------------------------------------------------------ payroll marks

bool set_settled_days(rt::dbf::WorkArea& wa, int settled, AbsenceUi& ui) {
    const int days = static_cast<int>(wa.get_number(wa.field_index("DNI")));
    if (settled < 0) {
        ui.refuse("Wartość pola Rozlicz nie może być ujemna"_cp);
        return false;
    }
    // Settled days run from 0 up to the row's DNI, both ends included.
    if (settled > days) {
        ui.refuse("Do rozliczenia jest więcej niż dni absencji"_cp);
        return false;
    }
    const AreaState caller = SS_AREA();
    const std::uint32_t rec = wa.recno();
    ws().select(ws().area_of(wa.alias()));
    const bool locked = LOCKREC(true, true, true);
    if (locked) {
        // ROZLICZ holds the days still unsettled: 10 days of absence with 4 settled are stored as
        // 6.
        wa.put("ROZLICZ", Value::number(days - settled, 0));
        wa.commit();
        wa.unlock_record(rec);
    }
    SR_AREA(caller);
    if (!locked) ui.refuse("Nie udało się zapisać wartości pola Rozlicz"_cp);
    return locked;
}

// Marks as settled the days up to `until` for a range of employees and returns how many rows
// couldn't be locked. A blank `from` or `to` leaves that end open, and a blank kind takes all
// kinds. It also returns 0 when a table can't be opened or `until` is empty.
int acknowledge_settled(std::string_view from, std::string_view to, rt::Date until, std::string_view kind,
                        const std::function<void(std::string_view, std::string_view)>& progress) {
    int skipped = 0;
    TableUse pracow(150, "PRACOW", 8);
    TableUse absenc(kAbsencId, "ABSENC", 1);
    if (!pracow.ok() || !absenc.ok() || until.empty()) return 0;
    auto& pw = pracow.wa();
    auto& aw = absenc.wa();
    // Numbers are right-aligned to 6 characters so that text order agrees with numeric order: 12
    // sorts before 105 only when both are padded on the left.
    const std::string lo = rt::fmt::padl(trim_blanks(from), 6), hi = rt::fmt::padl(trim_blanks(to), 6);
    const std::string k = trim_blanks(kind);
    const int f_num = pw.field_index("NREWID");
    if (f_num < 0) return 0;
    if (lo.find_first_not_of(' ') == std::string::npos)
        pw.go_top();
    else
        pw.seek(Value(lo), true);
    for (; !pw.eof(); pw.skip()) {
        const std::string number = pw.get_text(f_num);
        if (hi.find_first_not_of(' ') != std::string::npos && number > hi) break;
        const std::string group = pw.get_text(pw.field_index("KALEN"));
        if (progress)
            progress(number, trim_blanks(pw.get_text(pw.field_index("NAZWISKO"))) + " " +
                                 trim_blanks(pw.get_text(pw.field_index("IMIE"))));
        // Record numbers are gathered first and the rows changed afterwards, so locking and
        // writing don't disturb the walk through the index.
        std::vector<std::uint32_t> rows;
        for (aw.seek(Value(number), true); !aw.eof() && aw.get_text(aw.field_index("NREWID")) == number; aw.skip()) {
            const AbsenceRow r = absence_row(aw);
            if (r.start.empty() || r.start > until || (!k.empty() && trim_blanks(r.kind) != k)) continue;
            rows.push_back(r.recno);
        }
        for (std::uint32_t rec : rows) {
            aw.go_to(rec);
            absenc.select();
            if (!LOCKREC(false, true, true)) {
                ++skipped;
                continue;
            }
            // The row is read again under its lock, as it may have changed since it was gathered.
            const AbsenceRow r = absence_row(aw);
            // Days are counted only to the earlier of `until` and the row's end. If 4 of 10 days
            // fall by then, ROZLICZ becomes 6; if the absence ended before, the count covers it
            // whole. The result is held at 0 or above.
            const int settled = DAYSI(group, r.start, std::min(until, r.end), r.kind);
            aw.put("ROZLICZ", Value::number(std::max(0, r.days - settled), 0));
            aw.commit();
            aw.unlock_record(rec);
        }
    }
    return skipped;
}

}  // namespace hr
