// Days of an absence: calendar days, or for the kinds counted in working days the days that are not days off in
// the calendar group (a day without a calendar row counts as a day).
#pragma once

#include <string_view>

#include "common/alert_hook.hpp"
#include "runtime/format/date.hpp"

namespace hr {

// The kinds counted in working days: UW, UZ, NN, NU, UO, PP, SK, OZ.
bool counts_working_days(std::string_view kind);

// DAYSI: the days of an absence from..to of the kind; 0 when the range is empty. With `warn`, a day of the range
// missing from the group's calendar is said through it once: "Brak pełnego kalendarza dla grupy ...!!!" (the
// caller knows whose screen it is: the absence save's seam, or the alert hook by name).
int DAYSI(std::string_view group, rt::Date from, rt::Date to, std::string_view kind, const AlertHook& warn = {});
// DATASI: the day after the last day of an absence that starts on `from` and lasts `days` days counted like
// DAYSI: days off met on the way (working-day kinds only) make it longer; days off after the last day do not.
rt::Date DATASI(std::string_view group, rt::Date from, int days, std::string_view kind);

}  // namespace hr
