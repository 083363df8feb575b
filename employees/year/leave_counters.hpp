// The leave balances closing a year reads and the counters it recomputes, kept apart from the leave driver's
// header (both name the leave table's id).
#pragma once

#include <optional>
#include <string_view>

#include "runtime/format/date.hpp"

namespace hr {

// LICZPOZOSTRBG, LICZURLDOD and LICZUDRBG for the year: false when any of them could not write.
bool recount_leave_counters(std::string_view employee, int year);
// OSTATNIBZ.
double last_balance(std::string_view employee, rt::Date from, int year, std::optional<double> norm);

}  // namespace hr
