// What staffing/ installs at start-up into the parts below it: the card register's hot keys that move an employee
// between the views (employees/dispatch/staffing_moves.hpp).
#pragma once

namespace hr {

void install_staffing();

}  // namespace hr
