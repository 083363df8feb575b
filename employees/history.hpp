// The employment-history row valid on a date.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "employees/table_ids.hpp"
#include "runtime/format/date.hpp"

namespace hr {

// POPSSZUK: positions the open history table (POPS, newest first) on the employee's row valid on the date (the
// newest dated on or before it) and gives true; otherwise the table goes back to its row and the result is false.
// False when the table is not open.
bool POPSSZUK(std::string_view employee, rt::Date date);

}  // namespace hr
