// Working days and working hours of a calendar group over a range of days, the group's name and daily norm, and
// the employee's absences as a list. Each function opens the table it needs when it is not open (and closes it
// again) and leaves the selected work area and the tables' records and orders as it found them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/alert_hook.hpp"
#include "runtime/format/date.hpp"

namespace hr {

// An absence as ABSENC2TAB lists it.
struct AbsenceSpan {
    rt::Date from, to;
    std::string kind;
};
// ABSENC2TAB: the employee's absences whose kind occurs in `kinds`, in date order; empty for an empty number.
std::vector<AbsenceSpan> ABSENC2TAB(std::string_view employee, std::string_view kinds);

// DAYPR: working days of the range: its calendar days less the group's rows in it that are days off or fall in
// one of the employee's "WS" absences (no employee: none); a day without a row counts as a working day. With
// `check`, a group without any row or a range whose first day has no row is said through it first.
int DAYPR(std::string_view group, std::string_view employee, rt::Date from, rt::Date to, const AlertHook& check = {});
// RBGPR: the working hours of the group's rows in the range outside the employee's "WS" absences; a day without a
// row has none.
double RBGPR(std::string_view group, std::string_view employee, rt::Date from, rt::Date to);

// The first day of a month written "YYMM" (the year in the window of the date epoch); empty when not a month.
rt::Date yymm_first_day(std::string_view yymm);
int F_DNIMIES(std::string_view group, std::string_view employee, std::string_view yymm);
double F_RBGMIES(std::string_view group, std::string_view employee, std::string_view yymm);

// A calendar group's row.
struct CalendarGroup {
    std::string code;  // three characters
    std::string name;  // as stored (20 characters)
    double norm = 0;   // daily norm, hours.minutes
};
std::optional<CalendarGroup> find_group(std::string_view group);
// Every group in code order.
std::vector<CalendarGroup> all_groups();
// CZYTAJKALEN: the group's name, "?" when there is no such group.
std::string CZYTAJKALEN(std::string_view group);
// The daily norm of a group in decimal hours (CZAS of its DOBRBG), 0 when the group is missing. Leave kept in
// hours is converted with it.
double group_daily_norm(std::string_view group);

}  // namespace hr
