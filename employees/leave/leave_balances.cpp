/*
 * Computes leave balances from the leave rows (URLOP), the absences (ABSENC) and the employee's
 * row (PRACOW), and keeps the counters stored in that last row. Leave rows are read newest first,
 * and the look-ups for the latest entitlement or balance rely on this by stopping at the first row
 * that fits. Counters are updated in two ways: a recount computes fresh values and replaces the
 * stored ones, while an edit of a single row yields a difference that is added to them. Hours are
 * summed as whole hundredths, so fractions do not drift.
 */
#include "employees/leave/leave_balances.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "catalog/locks.hpp"
#include "common/alert_hook.hpp"
#include "employees/today.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/stores/stores.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/counts.hpp"
#include "worktime/time_units.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

rt::Date jan1(int y) { return rt::Date::from_ymd(y, 1, 1); }
rt::Date dec31(int y) { return rt::Date::from_ymd(y, 12, 31); }
int year_of(rt::Date d) { return d.ymd().year; }

using rt::fmt::trim_blanks;
// The number is cut or filled with blanks to six characters, because the walks compare it with the
// whole stored field: "12" becomes "12" and four blanks.
std::string key6(std::string_view employee) {
    std::string k(employee.substr(0, std::min<std::size_t>(employee.size(), 6)));
    k.resize(6, ' ');
    return k;
}
double two_decimals(double v) { return static_cast<double>(hundredths(v)) / 100.0; }

struct LeaveRow {
    rt::Date date;
    std::string code;  // trimmed
    int days = 0;
    double hours = 0;
    bool in_hours = false;  // SPROZL "G"
};

// The employee's rows, newest first.
std::vector<LeaveRow> leave_rows(std::string_view employee) {
    std::vector<LeaveRow> out;
    TableUse use(kUrlopId, "URLOP");
    // A table that cannot be used gives an empty list, which the sums and look-ups below treat as
    // no leave at all.
    if (!use.ok()) return out;
    auto& wa = use.wa();
    const int f_emp = wa.field_index("NREWID"), f_date = wa.field_index("DURLOD"), f_code = wa.field_index("KODU"),
              f_days = wa.field_index("DNIU"), f_hours = wa.field_index("RBGU"), f_settle = wa.field_index("SPROZL");
    const std::string emp = key6(employee);
    for (wa.seek(rt::Value(emp), true); !wa.eof() && wa.get_text(f_emp) == emp; wa.skip()) {
        LeaveRow r;
        r.date = wa.get_date(f_date);
        r.code = trim_blanks(wa.get_text(f_code));
        r.days = static_cast<int>(wa.get_number(f_days));
        r.hours = wa.get_number(f_hours);
        // In a table without SPROZL every row counts as settled in days.
        r.in_hours = f_settle >= 0 && wa.get_text(f_settle) == "G";
        out.push_back(std::move(r));
    }
    return out;
}

// Any code outside UN, BZ and EU counts as additional leave, an empty one included.
bool is_additional(const LeaveRow& r) { return !is_entitlement_code(r.code); }

// The additional rows of a year that count: up to today in the current calendar year unless the whole year.
template <class Fn>
void for_additional(std::string_view employee, int year, bool whole_year, bool in_hours, Fn fn) {
    // A past or future year runs to its 31 December. `in_hours` selects rows of one unit, so a row
    // enters either the day sum or the hour sum and not both.
    rt::Date last = dec31(year);
    rt::Date now = today();
    if (!whole_year && year_of(now) == year) last = std::min(last, now);
    for (const LeaveRow& r : leave_rows(employee))
        if (is_additional(r) && r.in_hours == in_hours && r.date >= jan1(year) && r.date <= last) fn(r);
}

// Minutes of decimal hours, through the hours.minutes form.
std::int64_t minutes_of(double hours) {
    // The hours.minutes form is read as an integer: 7.5 hours becomes 7.30, then 730, then 7 * 60
    // + 30 = 450 minutes. The sign is dropped here; PODAJURLOP puts it back.
    std::int64_t hm = hundredths(RBGTOCZAS(std::fabs(hours)));
    return hm / 100 * 60 + hm % 100;
}

std::string pad_left(std::string s, std::size_t n) {
    if (s.size() < n) s.insert(0, n - s.size(), ' ');
    return s;
}

bool seek_employee(rt::dbf::WorkArea& wa, std::string_view employee) {
    const std::string emp = key6(employee);
    const int f_emp = wa.field_index("NREWID");
    if (f_emp < 0) return false;
    // The eighth order is used when the table has that many; otherwise the rows are scanned from
    // the top without an order. Either way the work area is left in the chosen order, standing on
    // the employee's row when the result is true.
    if (wa.order_count() >= 8) {
        wa.set_order(8);  // by number alone
        return wa.seek(rt::Value(emp)) && wa.get_text(f_emp) == emp;
    }
    wa.set_order(0);
    for (wa.go_top(); !wa.eof(); wa.skip())
        if (wa.get_text(f_emp) == emp) return true;
    return false;
}

using Assignments = std::vector<std::pair<const char*, rt::Value>>;

// Computes the counters from the employee's row and writes them under a record lock.
template <class Compute>
bool write_counters(std::string_view employee, Compute compute) {
    TableUse use(kPracowId, "PRACOW");
    if (!use.ok()) return false;
    auto& wa = use.wa();
    if (!seek_employee(wa, employee)) return false;
    // `compute` reads other tables and may move or deselect this one. The record is therefore
    // remembered, returned to and its area selected again before LOCKREC, which is given no area
    // of its own.
    const std::uint32_t rec = wa.recno();
    Assignments values = compute(employee_leave(wa));
    wa.go_to(rec);
    use.select();
    // Without the lock nothing is written and the caller gets false.
    if (!LOCKREC()) return false;
    for (auto& [name, v] : values) wa.put(name, v);
    // The commit comes before the unlock, so the new values are written out before another user
    // can lock the row.
    wa.commit();
    wa.unlock_record(rec);
    return true;
}

}  // namespace

bool is_entitlement_code(std::string_view code) {
    std::string c = trim_blanks(code);
    return c == "UN" || c == "BZ" || c == "EU";
}

int OSTATNIUN(std::string_view employee, rt::Date date, rt::Date* found) {
    // The newest UN row on or before `date` decides. With none, the result is 0 and `found`, if
    // given, is set to an empty date.
    for (const LeaveRow& r : leave_rows(employee))
        if (r.code == "UN" && r.date <= date) {
            if (found) *found = r.date;
            return r.days;
        }
    if (found) *found = {};
    return 0;
}

double OSTATNIBZ(std::string_view employee, rt::Date from, int year, std::optional<double> norm) {
    for (const LeaveRow& r : leave_rows(employee)) {
        // Rows later than `year` are passed over; the first remaining BZ row settles the result.
        if (r.code != "BZ" || r.date > dec31(year)) continue;
        // Older rows can only lie further before `from`, so there is no point in searching on.
        if (r.date < from) return 0;
        // Balances dated before 2004 are held in days and converted: 10 days at a norm of 8 give
        // 80 hours. Without a norm the number of days is returned.
        if (year_of(r.date) < 2004) return two_decimals(r.days * norm.value_or(1.0));
        return r.hours;
    }
    return 0;
}

double SUMAEU(std::string_view employee, rt::Date from, int year) {
    // Rows from before `from` stay out even when they fall in the same year.
    rt::Date first = std::max(from, jan1(year));
    std::int64_t sum = 0;
    for (const LeaveRow& r : leave_rows(employee))
        if (r.code == "EU" && r.date >= first && r.date <= dec31(year)) sum += hundredths(r.hours);
    return sum / 100.0;
}

int NALURLDOD(std::string_view employee, int year, bool whole_year) {
    int sum = 0;
    for_additional(employee, year, whole_year, false, [&](const LeaveRow& r) { sum += r.days; });
    return sum;
}

double NALUDRBG(std::string_view employee, int year, bool whole_year) {
    std::int64_t sum = 0;
    for_additional(employee, year, whole_year, true, [&](const LeaveRow& r) { sum += hundredths(r.hours); });
    return sum / 100.0;
}

// 200 hours remaining against an entitlement of 160 give 40 overdue; 100 remaining give 0, not a
// negative number.
double LICZURLZAL(double remaining, double entitlement) { return std::max(0.0, two_decimals(remaining - entitlement)); }

std::string PISZURLOP(double hours, std::string_view group) { return PODAJURLOP(hours, group_daily_norm(group)); }

std::string PODAJURLOP(double hours, double norm) {
    std::int64_t days = 0, rest = 0;
    const std::int64_t per_day = minutes_of(norm);
    // A zero norm would divide by zero, so the text then shows 0 days, 0 hours and 0 minutes.
    if (per_day != 0) {
        // Working in minutes keeps the split exact: 20.5 hours at a norm of 8 is 1230 / 480, which
        // is 2 days and 270 minutes, shown as 4 hours 30 minutes.
        const std::int64_t total = minutes_of(hours);
        days = total / per_day;
        rest = total % per_day;
    }
    // The sign stands only before the days and covers the whole amount, so 4 hours below zero at a
    // norm of 8 show as -0 days 4 hours.
    std::string sign = hours * norm < 0 ? "-" : "";
    std::string out = pad_left(sign + std::to_string(days), 4);
    // Both words are filled to seven characters, which keeps the hours in the same column.
    out += days == 1 ? " dzień "_cp : std::string(" dni   ");
    out += pad_left(std::to_string(rest / 60), 2) + " godz. " + pad_left(std::to_string(rest % 60), 2) + " min.";
    return out;
}

EmployeeLeave employee_leave(rt::dbf::WorkArea& wa) {
    EmployeeLeave e;
    e.number = wa.get_text(wa.field_index("NREWID"));  // as stored: numbers may be right-aligned
    e.hire = wa.get_date(wa.field_index("D_DEZA"));
    e.dismissal = wa.get_date(wa.field_index("D_ZW"));
    e.dismissed = wa.get_text(wa.field_index("ZWOLN")) == "T";
    e.used_days = wa.get_number(wa.field_index("POZOSTAJE"));
    e.used_hours = wa.get_number(wa.field_index("POZOSTRBG"));
    e.group = wa.get_text(wa.field_index("KALEN"));
    return e;
}

std::optional<EmployeeLeave> find_employee_leave(std::string_view employee) {
    TableUse use(kPracowId, "PRACOW");
    if (!use.ok() || !seek_employee(use.wa(), employee)) return std::nullopt;
    return employee_leave(use.wa());
}

std::string LeaveSummary::remaining_text() const { return PODAJURLOP(remaining_hours, norm); }
std::string LeaveSummary::overdue_text() const { return PODAJURLOP(overdue_hours, norm); }

LeaveSummary leave_summary(const EmployeeLeave& e, int year) {
    LeaveSummary s;
    // For a dismissed employee entitlements count up to the day after the dismissal, otherwise up
    // to today; the call below also caps this at the end of `year`.
    rt::Date until = e.dismissed && !e.dismissal.empty() ? e.dismissal + 1 : today();
    s.entitlement_days =
        OSTATNIUN(e.number, std::min(dec31(year), until), &s.entitlement_date) + NALURLDOD(e.number, year, e.dismissed);
    s.norm = group_daily_norm(e.group);
    // Last year's balance, less EU hours, plus additional hours, less used hours: 16 - 4 + 8 - 40
    // = -20. With 26 entitled days, no used days and a norm of 8, the remaining leave is 26 * 8 -
    // 20 = 188 hours.
    s.balance_hours = two_decimals(OSTATNIBZ(e.number, e.hire, year - 1, s.norm) - SUMAEU(e.number, e.hire, year) +
                                   NALUDRBG(e.number, year, e.dismissed) - e.used_hours);
    s.remaining_hours = two_decimals((s.entitlement_days - e.used_days) * s.norm + s.balance_hours);
    s.overdue_hours = LICZURLZAL(s.remaining_hours, s.entitlement_days * s.norm);
    return s;
}

namespace {

// The counters LICZPOZOSTRBG writes.
Assignments used_leave_counters(std::string_view employee, int year, const EmployeeLeave& e) {
    struct Used {
        rt::Date from, to;
        bool on_demand;  // UZ
        int days;
        double hours;
    };
    std::vector<Used> used;
    {
        TableUse use(kAbsencId, "ABSENC");
        if (use.ok()) {
            auto& wa = use.wa();
            const int f_emp = wa.field_index("NREWID"), f_from = wa.field_index("DATA1"),
                      f_to = wa.field_index("DATA2"), f_kind = wa.field_index("TYP_ABSEN"),
                      f_days = wa.field_index("DNI"), f_hours = wa.field_index("ARBG");
            const std::string emp = key6(employee);
            for (wa.seek(rt::Value(emp), true); !wa.eof() && wa.get_text(f_emp) == emp; wa.skip()) {
                std::string kind = wa.get_text(f_kind);
                rt::Date from = wa.get_date(f_from), to = wa.get_date(f_to);
                // Only UW and UZ absences count as used leave, and those starting before the hire
                // date are left out.
                if ((kind != "UW" && kind != "UZ") || from.empty() || from < e.hire) continue;
                if (year_of(from) != year && year_of(to) != year) continue;
                used.push_back(
                    {from, to, kind == "UZ", static_cast<int>(wa.get_number(f_days)), wa.get_number(f_hours)});
            }
        }
    }
    std::int64_t days = 0, hours = 0, uz_days = 0, uz_hours = 0;
    for (const Used& u : used) {
        // The stored counts cover the whole absence, so one reaching over a year's end is counted
        // again for the part inside `year`: 29 December 2023 to 3 January 2024 gives 2024 only 1
        // to 3 January.
        bool crossing = u.from < jan1(year) || u.to > dec31(year);
        rt::Date a = std::max(u.from, jan1(year)), b = std::min(u.to, dec31(year));
        int d = crossing ? DAYPR(e.group, e.number, a, b) : u.days;
        // An absence within the year uses its stored hours; when these are zero they are computed
        // from the calendar.
        double h = crossing ? RBGPR(e.group, e.number, a, b)
                            : (hundredths(u.hours) != 0 ? u.hours : RBGPR(e.group, e.number, u.from, u.to));
        days += d;
        hours += hundredths(h);
        if (u.on_demand) {
            uz_days += d;
            uz_hours += hundredths(h);
        }
    }
    const bool in_hours = year >= 2004;
    // Used leave is stored in days before 2004 and in hours from then on, with the other counter
    // set to 0. leave_summary subtracts both, so filling both would count the same leave twice.
    return Assignments{{"POZOSTAJE", rt::Value::number(in_hours ? 0.0 : static_cast<double>(days), 0)},
                       {"POZOSTRBG", rt::Value::number(in_hours ? hours / 100.0 : 0.0, 2)},
                       {"URLOPZ", rt::Value::number(static_cast<double>(uz_days), 0)},
                       {"URLOPZRBG", rt::Value::number(in_hours ? uz_hours / 100.0 : 0.0, 2)}};
}

// LICZURLDOD's and LICZUDRBG's.
Assignments additional_days(std::string_view employee, int year) {
    // The stored counter takes the whole year, rows dated after today included, whereas
    // leave_summary stops at today for an employee who is not dismissed.
    return {{"URLDOD", rt::Value::number(NALURLDOD(employee, year, true), 0)}};
}
Assignments additional_hours(std::string_view employee, int year) {
    return {{"URLDODRBG", rt::Value::number(NALUDRBG(employee, year, true), 2)}};
}

}  // namespace

bool LICZPOZOSTRBG(std::string_view employee, int year) {
    return write_counters(employee, [&](const EmployeeLeave& e) { return used_leave_counters(employee, year, e); });
}

bool LICZURLDOD(std::string_view employee, int year) {
    return write_counters(employee, [&](const EmployeeLeave&) { return additional_days(employee, year); });
}

bool LICZUDRBG(std::string_view employee, int year) {
    return write_counters(employee, [&](const EmployeeLeave&) { return additional_hours(employee, year); });
}

bool recount_leave_counters(std::string_view employee, int year) {
    // One write of the employee's row for the three.
    return write_counters(employee, [&](const EmployeeLeave& e) {
        Assignments all = used_leave_counters(employee, year, e);
        // The additional counters join the same list, so they are written under one lock; if the
        // lock fails, none of them changes.
        for (Assignments more : {additional_days(employee, year), additional_hours(employee, year)})
            all.insert(all.end(), more.begin(), more.end());
        return all;
    });
}

}  // namespace hr

namespace hr {

// A dismissed employee's dismissal year comes first, then a positive number in the store's slot 4,
// then the current year.
int leave_reference_year(const EmployeeLeave& e) {
    if (e.dismissed && !e.dismissal.empty()) return year_of(e.dismissal);
    rt::Value open = KADRYUP(4);
    return open.is_number() && open.number() > 0 ? static_cast<int>(open.number()) : year_of(today());
}

namespace {

CounterChange share_of(const LeaveRowValues& r, int year) {
    CounterChange c;
    // Entitlement rows and rows of other years do not touch the additional counters, so their
    // share is zero.
    if (is_entitlement_code(r.code) || year_of(r.date) != year) return c;
    if (r.in_hours)
        c.hours = r.hours;
    else
        c.days = r.days;
    return c;
}

}  // namespace

CounterChange write_change(const std::optional<LeaveRowValues>& old_row, const LeaveRowValues& new_row, int year) {
    CounterChange c = share_of(new_row, year);
    // The old row's share is taken back and the new one's added: 2 days changed to 5 give +3 days,
    // and 2 days changed to 16 hours give -2 days and +16 hours. A row moved out of `year` leaves
    // only the negative part.
    if (old_row) {
        CounterChange o = share_of(*old_row, year);
        c.days -= o.days;
        c.hours = two_decimals(c.hours - o.hours);
    }
    return c;
}

CounterChange delete_change(const LeaveRowValues& row, int year) {
    CounterChange c = share_of(row, year);
    return {-c.days, -c.hours};
}

bool apply_counter_change(std::string_view employee, const CounterChange& change) {
    // With nothing to change the call succeeds without opening the table.
    if (!change.any()) return true;
    bool written = false;
    {
        TableUse use(kPracowId, "PRACOW");
        if (use.ok() && seek_employee(use.wa(), employee)) {
            auto& wa = use.wa();
            const std::uint32_t rec = wa.recno();
            use.select();
            if (LOCKREC()) {
                const int f_days = wa.field_index("URLDOD"), f_hours = wa.field_index("URLDODRBG");
                // The counters are read after the lock is taken, so the change is added to values
                // no other user can alter in between.
                wa.put(f_days, rt::Value::number(wa.get_number(f_days) + change.days, 0));
                wa.put(f_hours, rt::Value::number(two_decimals(wa.get_number(f_hours) + change.hours), 2));
                wa.commit();
                wa.unlock_record(rec);
                written = true;
            }
        }
    }
    // The message comes after the block, when the table use has already ended, so the table is not
    // held while the user reads it.
    if (!written) show_alert("Nie udało się zmienić ilości dni urlopu;dodatkowego w Kartotece Pracowników"_cp);
    return written;
}

}  // namespace hr
