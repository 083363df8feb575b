// The history look-up alone: its header and the card's name the history table's id each.
#include "employees/history.hpp"
#include "staffing/hiring_internal.hpp"

namespace hr::hiring {

bool history_row_on(std::string_view employee, rt::Date date) { return POPSSZUK(employee, date); }

}  // namespace hr::hiring
