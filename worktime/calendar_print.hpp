// The calendar print (PRINTKA): the range and groups asked by ZAKRESKA, then per group its months as blocks
// (month_block in calendar_texts). The lines go to the list print of the printing subsystem through a seam.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/console/console.hpp"

namespace hr {

struct CalendarPrintJob {
    std::string title, subtitle;
    std::vector<std::string> lines;
    bool preview = false;
    int width = 85;
};
// The list print that puts the job out under the destination the caller chose; returns the items printed.
using CalendarPrintSink = std::function<int(const CalendarPrintJob&)>;
// Installs the list print and returns the previous one. Until one is installed, PRINTKA says that the print is
// not available yet and prints nothing.
CalendarPrintSink set_calendar_print_sink(CalendarPrintSink sink);
// The printer's bold-on and bold-off codes (entries 11 and 12 of the printer code table); none until installed.
using CalendarBoldCodes = std::function<std::pair<std::string, std::string>()>;
CalendarBoldCodes set_calendar_bold_codes(CalendarBoldCodes codes);
void reset_calendar_print_seams();

struct CalendarPrintRange {
    int from_year = 0, from_month = 0, to_year = 0, to_month = 0;
    std::vector<std::string> groups;  // codes as stored
};
// A month written "YYYY/MM" (first digit 1 or 2, month 01-12).
std::optional<std::pair<int, int>> print_month(std::string_view text);
// ZAKRESKA: "Wydruk kalendarza" with the months, then the groups ("Wszystkie" for every one).
std::optional<CalendarPrintRange> ZAKRESKA(rt::Console& c);
// The job for a range: title, subtitle, and per group its header, a line and its months with rows.
CalendarPrintJob calendar_print_job(const CalendarPrintRange& r);
// PRINTKA: the range asked, the job made and handed to the list print; the items printed (0 when nothing).
int PRINTKA(rt::Console& c, bool preview);

}  // namespace hr
