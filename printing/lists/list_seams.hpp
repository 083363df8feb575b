// The list prints of the registers (employees/list_print.hpp) and of the calendar (worktime/calendar_print.hpp)
// put out by MYPRINT. A preview goes through the print-call wrapper CALLPRINT, which sends the output into a
// temporary print file and shows it.
#pragma once

#include "employees/list_print.hpp"
#include "worktime/calendar_print.hpp"

namespace hr {

// MYPRINT over a register's job on the destination set up now; the lines printed.
int print_list_job(const ListPrintJob& job);
// The calendar's job the same way; the lines printed.
int print_calendar_job(const CalendarPrintJob& job);
// Installs both, and the calendar's bold codes (entries 11 and 12 of the printer code table).
void install_list_prints();

}  // namespace hr
