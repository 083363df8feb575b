// The document dialogs of the employee card's F9 menus: each fills its PRIVATE document variables, which the form
// printer reads by name, and emits its document with DRUK_DOK.
#pragma once

#include <string>

#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"

namespace hr {

// ANGAZYK: the employment contract ("WYDRUK ANGAŻU", document "AN") of the current employee.
bool ANGAZYK(rt::Console& c);
// WNIOSEKURL: the leave application ("WNIOSEK URLOPOWY", document "WU").
bool WNIOSEKURL(rt::Console& c);
// FORM_WLASNE: the own forms ("FORMULARZE WŁASNE", document "$").
bool FORM_WLASNE(rt::Console& c);
// ZLECUMFORM: "Wybierz rodzaj umowy": the mandate contract (ZLECFORM) or the contract for specific work
// (UMOWAFORM), both from the payroll forms.
bool ZLECUMFORM(rt::Console& c);
bool ZLECFORM(rt::Console& c);
bool UMOWAFORM(rt::Console& c);

// ED_OK: "na " + the contract type's text (code type 6, 20 characters, trimmed; without "na " for "ZADANIOWO") +
// " od dnia " + the start, and " do dnia " + the end when the type's DODAT begins with "T".
std::string contract_type_text(const std::string& type, rt::Date start, rt::Date end);
// UZL_NRZLEC: "1/" + the two-digit year, right-aligned in 25.
std::string mandate_number(rt::Date today);
// The first and the last day of the date's month.
rt::Date month_first(rt::Date d);
rt::Date month_last(rt::Date d);

// What the leave application computes on OK for the employee record selected: the working hours of the
// employee's calendar over the leave, the overdue leave hours and the current leave hours less the overdue ones.
struct LeaveApplicationHours {
    double working = 0;
    double overdue = 0;
    double current = 0;
};
LeaveApplicationHours leave_application_hours(rt::Date from, rt::Date to);

}  // namespace hr
