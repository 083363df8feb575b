// Rounding and comparing money amounts. Halves round away from zero on the decimal value the user sees, so 1.005
// becomes 1.01 although the nearest double lies just below it.
#pragma once

#include <cstdint>
#include <optional>

namespace hr {

// Rounds to `decimals` places (negative: tens, hundreds ...); decimals above 16 count as 16.
// NaN and infinities come back unchanged; the result is never -0.
double XROUND(double value, int decimals);

// The value rounded to `decimals` (0 or fewer: none), as a formatted and read-back number would be.
double N(double value, int decimals = 2);

// Comparisons after rounding both sides with N.
bool EQ(double a, double b, int decimals = 2);
bool GT(double a, double b, int decimals = 2);
bool GE(double a, double b, int decimals = 2);

// The amount as a whole number of hundredths after rounding (12.345 -> 1235); nullopt when it does not fit.
std::optional<std::int64_t> to_hundredths(double value);

}  // namespace hr
