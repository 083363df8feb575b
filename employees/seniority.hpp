// Seniority as the card shows it, the PESEL date code and the "yymm" payroll periods.
#pragma once

#include <string>
#include <string_view>

#include "runtime/format/date.hpp"

namespace hr {

// The text width of PODAJSTAZ, also compared by report conditions.
inline constexpr std::size_t kSeniorityTextWidth = 26;

// PODAJSTAZ: years, months and days from `start` to `end` inclusive (an empty end is today), or the
// question-mark text when a date is missing or the start is after the end.
std::string PODAJSTAZ(rt::Date start, rt::Date end = {});

// F_PESEL: the six-character date code of a PESEL number; six blanks for the empty date and for years no
// PESEL can hold (before 1800, after 2299).
std::string F_PESEL(rt::Date d);
// F_CZYPESEL: the PESEL begins with the date code of `d`.
bool F_CZYPESEL(std::string_view pesel, rt::Date d);

// NEXTRM / PREVRM: the next and the previous period "yymm"; the two-digit year wraps (9912 -> 0001).
std::string NEXTRM(std::string_view period);
std::string PREVRM(std::string_view period);

}  // namespace hr
