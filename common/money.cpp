#include "common/money.hpp"

#include <cmath>
#include <string>

#include "runtime/format/number.hpp"

namespace hr {

// The runtime's rounding is the one rule of the system (STR, ROUND, TRANSFORM use it too): half away from zero
// on the shortest decimal text of the double.
double XROUND(double value, int decimals) {
    if (decimals > 16) decimals = 16;
    double r = rt::fmt::round_half_away(value, decimals);
    return r == 0.0 ? 0.0 : r;  // no -0
}

double N(double value, int decimals) { return XROUND(value, decimals < 0 ? 0 : decimals); }

bool EQ(double a, double b, int decimals) { return N(a, decimals) == N(b, decimals); }
bool GT(double a, double b, int decimals) { return N(a, decimals) > N(b, decimals); }
bool GE(double a, double b, int decimals) { return N(a, decimals) >= N(b, decimals); }

std::optional<std::int64_t> to_hundredths(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    bool negative = false;
    std::string digits = rt::fmt::round_digits(value, 2, &negative);  // "1234.57"
    std::int64_t n = 0;
    int count = 0;
    for (char c : digits) {
        if (c == '.') continue;
        if (c < '0' || c > '9' || ++count > 18) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return negative ? -n : n;
}

}  // namespace hr
