// Whether the current employee may be deleted, and the deletion of the rows that go with the employee.
#pragma once

#include <string_view>

namespace hr {

// No income in `year`: the employee's yearly-data row of that year (of that year only) has no income, costs, tax
// relief, advance, untaxed income or income from contracts.
bool SPRDANEROKU(int year);
bool SPRDANEROKU(std::string_view employee, int year);

// The delete guard of the employee register ("Kasuj"). Every refusal is checked first (age of employment, income
// in the open HR year and the year before, rows in the other registers); then every row that goes with the
// employee (leave, employment history, payroll sums, yearly data) is locked, and only when all are held are they
// deleted. A refusal or a lock that fails deletes nothing and says why. True: the engine may delete the record.
bool KAS_PRACOW();

}  // namespace hr
