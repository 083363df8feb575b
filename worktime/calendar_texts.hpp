// The texts the calendar screens and prints are made of, apart from the screens themselves so they can be
// checked on their own: month names, the register's header and day lines, the month grid's geometry, the day
// form's order checks, the generation's closing text and the print's month block.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format/date.hpp"
#include "worktime/calendar_tables.hpp"

namespace hr {

// "STYCZEŃ" .. "GRUDZIEŃ" (month 1..12).
std::string month_name(int month);
// "Roboczy", "Wolny", "Święto" of " ", "O", "W".
std::string day_type_label(char type);

// Row 4 of the register: month name + "'" + year and the month counts.
std::string month_header(int year, int month, int days, double hours);
// Row 5: group, name and the norm as hh:mm.
std::string group_header(std::string_view group, std::string_view name, double norm);
// Rows 7 and 8 for the current day.
std::string day_line(rt::Date d, const CalendarDay& day);
std::string periods_line(const CalendarDay& day);

// The month grid: a day's column (0..6, Monday first) and week row (0..5).
struct GridCell {
    int week = 0, column = 0;
};
GridCell grid_cell(rt::Date d);

// The order checks of the day form's field `field` (0..7: from 1, to 1, ... to 4): a start of periods 2-4 after an
// empty period or not later than the previous end; an end of periods 1-3 not earlier than the next start.
std::optional<std::string> period_field_refusal(const DayHours& h, int field);
// The first refusal over the fields in order; nullopt when the periods follow each other.
std::optional<std::string> periods_refusal(const DayHours& h);

// Refuses a form value with its reason: a reason of several lines (";") is shown in a message box first, and its
// first line goes to the message line.
bool refuse_with(std::string reason);

// The closing text of a year generation: the groups written and, on a line of their own, those left out because
// the table lock could not be had; empty when there is nothing to say.
std::string generation_closing(int year, const std::vector<std::string>& written,
                               const std::vector<std::string>& lock_failed);

// One month of the calendar print for a group: header, grid box and six week rows (blank period lines left out).
// bold_on / bold_off are the printer's codes around the dates.
std::vector<std::string> month_block(std::string_view group, int year, int month, std::string_view bold_on = {},
                                     std::string_view bold_off = {});

}  // namespace hr
