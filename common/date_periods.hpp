// Date helpers: month, quarter, week and ten-day boundaries, a date in a chosen format, working days of a year.
// An empty date gives an empty date (0 for counts).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/format/date.hpp"

namespace hr {

rt::Date BEGINMONTH(rt::Date d);
rt::Date ENDMONTH(rt::Date d);
rt::Date BEGINKWART(rt::Date d);
rt::Date ENDKWART(rt::Date d);
// The Sunday on or before the date.
rt::Date BEGINWEEK(rt::Date d);
// The Friday on or after the date; a Saturday comes back unchanged.
rt::Date ENDWEEK(rt::Date d);
// Ten-day periods: 1-10, 11-20, 21-end of month.
rt::Date BOD(rt::Date d);
rt::Date EOD(rt::Date d);

// The date written in a date format of the SET DATE kind ("yyyy.mm.dd", "dd-mm-yy"); an empty date gives the
// format's shape with blanks in place of the digits.
std::string DATALL(rt::Date d, std::string_view format = "yyyy.mm.dd");

// Easter Sunday of a Gregorian year.
rt::Date easter_sunday(int year);
// The statutory public holidays of a year (those falling on a weekend included), in date order.
std::vector<rt::Date> public_holidays(int year);
// Working days from 1 January of the date's year up to and including the date: neither Saturday, Sunday nor a
// public holiday of that year. 0 for the empty date.
int KOLDNIROB(rt::Date d);

}  // namespace hr
