// What the absence functions read: the employee's row as the absence rules need it and the employee's absences
// (table ABSENC, 155) with their record numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "employees/leave/leave_balances.hpp"
#include "runtime/format/date.hpp"

namespace hr {

// An absence row as stored.
struct AbsenceRow {
    std::uint32_t recno = 0;  // 0: not written yet
    rt::Date start, end;
    std::string kind;   // TYP_ABSEN, two characters
    std::string kodch;  // KODCH, two characters
    int days = 0;       // DNI
    double hours = 0;   // ARBG
    int unsettled = 0;  // ROZLICZ
};

// The employee as the absence rules see him.
struct AbsenceEmployee {
    EmployeeLeave leave;    // number, hire and dismissal, used-leave counters, calendar group
    rt::Date contract_end;  // D_UM of the history row valid today (empty: none)
    double fte = 0;         // ETAT of that row
};

// The employee by number (PRACOW, and POPS when it can be opened); nullopt when there is no such employee.
std::optional<AbsenceEmployee> find_absence_employee(std::string_view number);

// The employee's absences in start order (ABSENC opened and closed when it is not open).
std::vector<AbsenceRow> employee_absences(std::string_view number);
// The current row of an open ABSENC area.
AbsenceRow absence_row(rt::dbf::WorkArea& wa);

// The reference year of the used-leave counters: the dismissal year of a dismissed employee, else the open HR year.
int absence_reference_year(const AbsenceEmployee& e);

// The DANEROKU row of the year says child care is kept in hours (ROPIEKADZ "G").
bool child_care_in_hours(std::string_view number, int year);

// The employee number as a key (six characters).
std::string employee_key(std::string_view number);

}  // namespace hr
