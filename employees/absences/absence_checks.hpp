// The date checks of an absence (KONDAB) and the overlap test the save repeats under the employee's lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "employees/absences/absence_data.hpp"

namespace hr {

// What a date check found: a refusal, or a warning that accepts the date.
struct DateCheck {
    std::optional<std::string> refusal;
    std::optional<std::string> warning;
};

// KONDAB's checks of one date, in order: empty; an end before the start; before the hire date; a start after the
// end of the current contract (a warning, not in the final pass); inside or around another absence of the
// employee (the row `own` is not another one). which: 1 the start, 2 the end (`start` is then the start entered).
DateCheck check_absence_date(int which, rt::Date date, rt::Date start, const AbsenceEmployee& e,
                             const std::vector<AbsenceRow>& absences, std::uint32_t own, bool final_pass);

// The overlap of start..end with another absence (not `own`): its refusal text, or nullopt.
std::optional<std::string> overlap_refusal(rt::Date start, rt::Date end, const std::vector<AbsenceRow>& absences,
                                           std::uint32_t own);

// KONDAB(which, date, start, mode, final): the checks for the current employee (PRACOW) and, in mode "A", the
// current ABSENC row as the row being changed; a refusal is said (message, bell, message line), a warning shown.
bool KONDAB(int which, rt::Date date, rt::Date start, char mode, bool final_pass);

}  // namespace hr
