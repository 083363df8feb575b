// The leave balances every leave figure is made of: the rows of the leave register (table URLOP, per employee,
// newest first) summed by code and year, the leave summary of an employee for a year, and the recomputation of the
// employee's leave counters from the absences and the register.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "employees/table_ids.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"

namespace hr {

// The kinds of row by code: the entitlement, the year-end balance, the cash equivalent, and additional leave.
bool is_entitlement_code(std::string_view code);  // UN, BZ or EU, left- or right-aligned

// OSTATNIUN: the days of the latest UN row dated on or before `date` (0 when none); its date goes to `found`.
int OSTATNIUN(std::string_view employee, rt::Date date, rt::Date* found = nullptr);
// OSTATNIBZ: the latest BZ row dated on or before 31 December of the year, when dated on or after `from`: before
// 2004 its days times the norm (1 without one), else its hours; 0 otherwise.
double OSTATNIBZ(std::string_view employee, rt::Date from, int year, std::optional<double> norm = std::nullopt);
// SUMAEU: the hours of the EU rows from the later of `from` and 1 January of the year to 31 December.
double SUMAEU(std::string_view employee, rt::Date from, int year);
// NALURLDOD / NALUDRBG: the days (hours) of the year's additional rows settled in days (hours); in the current
// calendar year only rows dated up to today unless `whole_year`.
int NALURLDOD(std::string_view employee, int year, bool whole_year);
double NALUDRBG(std::string_view employee, int year, bool whole_year);
// LICZURLZAL: overdue leave, the hours remaining above the entitlement's hours.
double LICZURLZAL(double remaining, double entitlement);
// PODAJURLOP: decimal hours as days (at the norm), hours and minutes: "   1 dzień  4 godz.  0 min.".
std::string PODAJURLOP(double hours, double norm);
// PISZURLOP: leave hours as days and hours with the calendar group's daily time (PODAJURLOP).
std::string PISZURLOP(double hours, std::string_view group);

// What the leave summary needs of an employee row.
struct EmployeeLeave {
    std::string number;
    rt::Date hire{}, dismissal{};
    bool dismissed = false;
    double used_days = 0;   // POZOSTAJE
    double used_hours = 0;  // POZOSTRBG
    std::string group;      // KALEN
};
// The current row of an open employee table.
EmployeeLeave employee_leave(rt::dbf::WorkArea& pracow);
// The employee's row by number; nullopt when there is none (or the table cannot be opened).
std::optional<EmployeeLeave> find_employee_leave(std::string_view employee);

// The leave of an employee for a year, as the card, the absence check, the yearly statement and the reports show it.
struct LeaveSummary {
    rt::Date entitlement_date;   // of the UN row in force
    int entitlement_days = 0;    // E: the UN row in force plus the additional days
    double norm = 0;             // N: the daily norm, decimal hours
    double balance_hours = 0;    // H: carried balance less cash equivalent plus additional hours less used
    double remaining_hours = 0;  // R = (E - used days) x N + H
    double overdue_hours = 0;    // above the year's entitlement
    std::string remaining_text() const;
    std::string overdue_text() const;
};
LeaveSummary leave_summary(const EmployeeLeave& e, int year);

// The counters of an employee for a year, written into the employee row under a record lock. Each returns whether
// it wrote: false when the employee is missing or the lock failed (the row is then left as it was).
// LICZPOZOSTRBG: used leave from the UW and UZ absences (POZOSTAJE/POZOSTRBG, URLOPZ/URLOPZRBG).
bool LICZPOZOSTRBG(std::string_view employee, int year);
// LICZURLDOD: URLDOD, the additional days of the year.
bool LICZURLDOD(std::string_view employee, int year);
// LICZUDRBG: URLDODRBG, the additional hours of the year.
bool LICZUDRBG(std::string_view employee, int year);
// The three above for the year in one write of the row: false when it could not write.
bool recount_leave_counters(std::string_view employee, int year);

}  // namespace hr

namespace hr {

// The year whose additional leave the employee's counters hold: the dismissal year of a dismissed employee, else
// the open HR year (the year of today when none is stored).
int leave_reference_year(const EmployeeLeave& e);

// A leave row's values as a write or a deletion of the register sees them.
struct LeaveRowValues {
    rt::Date date;
    std::string code;
    int days = 0;
    double hours = 0;
    bool in_hours = false;  // SPROZL "G"
};
// What a write or a deletion does to URLDOD (days) and URLDODRBG (hours).
struct CounterChange {
    int days = 0;
    double hours = 0;
    bool any() const { return days != 0 || hours != 0; }
};
// A row added (no old row) or changed: the new row's share of the reference year less the old row's.
CounterChange write_change(const std::optional<LeaveRowValues>& old_row, const LeaveRowValues& new_row, int year);
// A row deleted: its share taken off.
CounterChange delete_change(const LeaveRowValues& row, int year);
// Adds the change to the employee's counters under a record lock, reading them once the lock is held. False (and
// the message) when the lock fails or the employee is missing; nothing to change is true.
bool apply_counter_change(std::string_view employee, const CounterChange& change);

}  // namespace hr
