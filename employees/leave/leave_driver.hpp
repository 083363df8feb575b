// The due-leave driver: recomputes the automatic "UN" rows of the leave table (URLOP) of the current employee
// (PRACOW) from the leave rules, the employment history (POPS) and the seniority start. Rows entered by hand
// (RECZNIE "T") are never touched.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "employees/leave/leave_rules.hpp"
#include "employees/table_ids.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// What the driver takes from the leave rules and the employment history. A member left empty is the system's
// own (LICZURLNAL, ILEMABS, POPSETATY); tests install their own.
struct LeaveRules {
    // LICZURLNAL: the entitlement in days.
    std::function<double(const LeaveInputs&)> entitlement;
    // ILEMABS(employee, year): months of long absence, -1 for the whole year.
    std::function<int(std::string_view employee, int year)> absence_months;
    // POPSETATY(employee, since): the FTE periods, newest first.
    std::function<FteList(std::string_view employee, rt::Date since)> fte_periods;
};
// Installs rules and returns the previous ones.
LeaveRules set_leave_rules(LeaveRules rules);
void reset_leave_rules();

// LICZURLOP: deletes and writes again the automatic "UN" rows of one year (recount_due_leave: not when they would
// come out the same), with the comment line showing the work; the leave table is opened when it is not open.
void LICZURLOP(std::string_view employee, int year);

// USUNURLOP followed by NALICZURLOP for the employee PRACOW is on, except that nothing is deleted or written when the
// recomputation would give back exactly the automatic rows it deletes. The result is USUNURLOP's (true when
// nothing needed deleting).
bool recount_due_leave(std::string_view employee, int from_year, int to_year, double daily_hours);
// USUNURLOP: deletes the employee's automatic rows of a code dated in the years (and not before the hire date).
// Every row is locked first, each within the lock-retry budget; when one stays locked by another station none is
// deleted and the result is false.
bool USUNURLOP(std::string_view employee, std::string_view code, int from_year, int to_year);

// NALICZURLOP: writes the automatic "UN" rows of the years for the current employee, `daily_hours` turning days
// into hours from 2004. A year that still holds an automatic row (one that could not be deleted) gets nothing
// written, and the user is told once to try again.
void NALICZURLOP(int from_year, int to_year, double daily_hours);

// WYPELDURL: the sorted candidate dates of a year: `start`, the monthly anniversaries of the seniority start's
// day in the year on or after `start` (the month's last day when the month is shorter), and in the hire year the
// monthly anniversaries of the hire date's day in the months after the hire month. Only {start} when hired after
// the year.
std::vector<rt::Date> WYPELDURL(int year, rt::Date start, rt::Date hire, rt::Date seniority_start);

// One leave-relevant change of the employment history.
struct HistoryChange {
    rt::Date date;
    double fte = 0;
    std::string position;
    friend bool operator==(const HistoryChange&, const HistoryChange&) = default;
};
// POPSZMIANY: the changes of FTE to another non-zero value and to or from an apprentice or seasonal position,
// oldest first; the history table keeps its record. Empty when the table is not open.
std::vector<HistoryChange> POPSZMIANY(std::string_view employee);

// The text of an automatic "UN" row, in the tables' code page.
const std::string& due_leave_text();
// DOPISZURLOP: adds an automatic row unless a row entered by hand has the same code and date; false when nothing
// was added.
bool DOPISZURLOP(std::string_view employee, rt::Date date, double days, double hours, std::string_view code);

}  // namespace hr
