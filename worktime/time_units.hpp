// Working-time units. Clock times and daily norms are kept as hours.minutes (7.30 is 7 h 30 min), sums of working
// hours as decimal hours. Both are handled as whole hundredths, so results compare exactly with two-decimal values.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace hr {

// The value in whole hundredths, halves away from zero (7.3 -> 730).
std::int64_t hundredths(double value);

// CZAS: decimal hours of an hours.minutes value (7.30 -> 7.5, 7.20 -> 7.33).
double CZAS(double hours_minutes);
// RBGTOCZAS: hours.minutes of decimal hours (7.5 -> 7.30, 7.33 -> 7.20).
double RBGTOCZAS(double hours);
// The same on hundredths.
std::int64_t czas_hundredths(double hours_minutes);

// A clock time: 0..24 with the hundredths (the minutes) below 60.
bool is_clock_time(double hours_minutes);
// The refusal of an invalid clock time.
std::string clock_time_refusal();
// A clock time as it is shown: "08:00", "24:00".
std::string clock_text(double hours_minutes);

// Start and end of the four work periods of a day, hours.minutes: {from 1, to 1, ..., from 4, to 4}.
using DayHours = std::array<double, 8>;

// LICZRBGDZIEN: decimal working hours of a day, the sum over its periods of CZAS(end) - CZAS(start), a period whose
// end is before its start running past midnight.
double day_hours(const DayHours& h);
// The same in hundredths.
std::int64_t day_hundredths(const DayHours& h);
// Every hour 0: a day off whatever its type.
bool is_day_off(const DayHours& h);

}  // namespace hr
