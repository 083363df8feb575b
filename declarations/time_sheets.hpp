// The two monthly prints of the employee register: the working-time sheet (one page per employee, the actual
// working time of each day and the absence hours by reason) and the attendance list (four employees side by side,
// one cell a day). Both read the employee's working-time calendar and the absence register.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

// CZPRMCAB: the lines of the current employee's sheet for the month "YYMM" (width 120 inside the borders).
std::vector<std::string> CZPRMCAB(std::string_view yymm, int width = 120);
// The sheets of the PRACOW records given (those whose calendar has the month's first day), each followed by a page
// break, through the print-call wrapper; the number printed.
int print_time_sheets(bool preview, const std::vector<std::uint32_t>& records, std::string_view yymm);
// CZPRDRUK: the dialog, the employees of the status letter and the sheets; the number printed (0: Esc, none).
int CZPRDRUK(bool preview, std::string_view status);

// WYPOBPR: appends the current employee's column {name, cells} to `columns`, one cell a day of the month
// "YYYYMM": a text, or with in and out hours an array of times (hours.minutes). An employee whose calendar group
// does not exist is left out.
void WYPOBPR(rt::Value& columns, std::string_view yyyymm, bool with_hours);
// LINEOBPR: the lines of one block of columns.
std::vector<std::string> LINEOBPR(const rt::Value& columns, std::string_view yyyymm);
// The attendance list of the PRACOW records given, four a block, each block kept whole on a page; the number of
// employees printed.
int print_attendance(bool preview, const std::vector<std::uint32_t>& records, std::string_view yyyymm, bool with_hours);
// OBPRDRUK: the dialog and the attendance list in blocks of four; the number of employees printed.
int OBPRDRUK(bool preview);

void register_time_sheet_functions(rt::FunctionRegistry& r);

}  // namespace hr
