// Date texts and date functions as the xBase runtime gives them, under the SET DATE / CENTURY / EPOCH settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/format/date.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/settings.hpp"

namespace rt::fmt {

// DTOS: "yyyymmdd", eight blanks for the empty date.
std::string dtos(Date d);
// STOD: the first eight characters as "yyyymmdd" (the rest is ignored); an empty, blank, short or invalid text
// (month 13, 30 February) gives the empty date. Call it qualified (fmt::stod): with a std::string argument an
// unqualified call finds std::stod by argument-dependent look-up.
Date stod(std::string_view text);

// DTOC: the date in the effective SET DATE pattern ("2024.03.15"); the empty date keeps the separators and blanks
// the digits ("    .  .  ").
std::string dtoc(Date d, const Settings& s);
// DTOC in a given pattern (y m d letters; four y give the century).
std::string dtoc(Date d, std::string_view pattern);
// CTOD: reads day, month and year in the order of the SET DATE pattern; the fields are runs of digits split by any
// non-digit. A year of one or two digits goes through SET EPOCH (with epoch 1940, "39" is 2039 and "40" 1940),
// also under SET CENTURY ON. A blank text or an invalid date gives the empty date.
Date ctod(std::string_view text, const Settings& s);
Date ctod(std::string_view text, std::string_view pattern, int epoch);

// The year of a two-digit year under an epoch (two-digit years fall in epoch .. epoch+99).
int epoch_year(int yy, int epoch);

// DAY, MONTH, YEAR, DOW (1 Sunday .. 7 Saturday): 0 for the empty date.
int day(Date d);
int month(Date d);
int year(Date d);
int dow(Date d);
// The same as the numbers the runtime gives, with their display widths (DAY 3, MONTH 3, YEAR 5, DOW 3).
inline Num day_num(Date d) { return {static_cast<double>(day(d)), {3, 0}}; }
inline Num month_num(Date d) { return {static_cast<double>(month(d)), {3, 0}}; }
inline Num year_num(Date d) { return {static_cast<double>(year(d)), {5, 0}}; }
inline Num dow_num(Date d) { return {static_cast<double>(dow(d)), {3, 0}}; }
// CDOW and CMONTH: the English names ("Friday", "March") the runtime gives; "" for the empty date or a month
// outside 1..12.
std::string cdow(Date d);
std::string cmonth(Date d);
std::string cmonth(int month);

// DESCEND of a date: 5231808 - Julian day number (5231808 for the empty date), so later dates sort first in a
// STR(DESCEND(date)) key. A whole number of automatic width.
inline Num descend(Date d) { return integer(5231808.0 - d.jdn()); }

// TIME(): "hh:mm:ss" of the given seconds since midnight; SECONDS(): seconds since midnight with hundredths.
std::string time_text(double seconds_since_midnight);
double seconds_now();  // local time
std::string time_now();

// Seconds since midnight of "hh:mm:ss" (missing parts 0); negative when the text is not a time.
long seconds_of(std::string_view hhmmss);

}  // namespace rt::fmt
