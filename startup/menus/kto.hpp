// The employee look-up's pieces: the employed as pick-list lines and the two field checks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/dbf/workarea.hpp"

namespace hr {

struct EmployeeLine {
    std::uint32_t recno = 0;
    std::string text;  // number, 20 characters of the surname, the first name, the position's name
};
// The employed (ZWOLN " ") in the table's current order.
std::vector<EmployeeLine> employed_lines(rt::dbf::WorkArea& wa);

// SPRNREWID: the number right-aligned to 6 and sought (" " + number, order 1); found: the surname filled; not
// found: the pick list; false when nothing was chosen (the surname blank).
bool SPRNREWID(std::string& number, std::string& surname);
// SPRNAZW: the surname sought (" " + surname, order 2); found: the number filled; not found: the pick list.
bool SPRNAZW(std::string& number, std::string& surname);

}  // namespace hr
