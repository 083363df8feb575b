#include "screen/money.hpp"

#include <charconv>
#include <cmath>
#include <string>

namespace hr {

namespace {

// |value| rounded to `decimals` places, as the decimal digits of |value| * 10^decimals ("" for zero).
// Rounding goes through the shortest decimal text that reads back as the same double: that text is the value as
// the user typed or saw it, free of the binary representation's tail.
std::string rounded_digits(double value, int decimals) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    std::size_t e = s.find('e');  // d[.ddd]e±XX
    std::string digits;
    for (char c : s.substr(0, e))
        if (c != '.') digits.push_back(c);
    int exp10 = 0;
    std::string_view ex = s.substr(e + 1);
    if (!ex.empty() && ex[0] == '+') ex.remove_prefix(1);
    std::from_chars(ex.data(), ex.data() + ex.size(), exp10);
    int keep = exp10 + 1 + decimals;  // digits before the decimal point + decimals
    if (keep < 0) return "";
    if (keep >= static_cast<int>(digits.size())) {
        digits.append(static_cast<std::size_t>(keep) - digits.size(), '0');
    } else {
        bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                char& d = digits[static_cast<std::size_t>(i)];
                if (d == '9') {
                    d = '0';
                } else {
                    ++d;
                    break;
                }
            }
            if (i < 0) digits.insert(digits.begin(), '1');
        }
    }
    std::size_t nz = digits.find_first_not_of('0');
    return nz == std::string::npos ? std::string() : digits.substr(nz);
}

double round_decimal(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    if (value == 0.0) return 0.0;
    std::string kept = rounded_digits(value, decimals);
    if (kept.empty()) return 0.0;
    std::string text = kept + "e" + std::to_string(-decimals);
    double r = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), r, std::chars_format::scientific);
    return value < 0 ? -r : r;
}

}  // namespace

double XROUND(double value, int decimals) {
    if (decimals > 16) decimals = 16;
    return round_decimal(value, decimals);
}

double N(double value, int decimals) { return XROUND(value, decimals < 0 ? 0 : decimals); }

bool EQ(double a, double b, int decimals) { return N(a, decimals) == N(b, decimals); }
bool GT(double a, double b, int decimals) { return N(a, decimals) > N(b, decimals); }
bool GE(double a, double b, int decimals) { return N(a, decimals) >= N(b, decimals); }

std::optional<std::int64_t> to_hundredths(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    if (value == 0.0) return 0;
    std::string kept = rounded_digits(value, 2);
    if (kept.size() > 18) return std::nullopt;
    std::int64_t n = 0;
    for (char c : kept) n = n * 10 + (c - '0');
    return value < 0 ? -n : n;
}

}  // namespace hr
