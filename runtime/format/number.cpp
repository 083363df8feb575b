#include "runtime/format/number.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace rt::fmt {

namespace {

constexpr int kAutoIntWidth = 10, kAutoWideWidth = 20;
// A double carries about 15 significant decimal digits; digits beyond that are binary artefacts (0.1 + 0.2). When
// the decimals asked for reach past 15 digits, the 16th is shown too: every digit the double holds
// (STR(22/7, 25, 15) gives 3.142857142857143).
constexpr int kSignificant = 15, kSignificantMax = 16;

// The decimal digits of |v| and its exponent: |v| = 0.D1D2D3... * 10^(exp), D1 != 0. Shortest representation,
// cut to `significant` digits when it is longer. False for zero.
bool decimal_digits(double v, char* digits, int& ndigits, int& exp, int significant = kSignificant) {
    v = std::fabs(v);
    if (v == 0) return false;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const char* e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<std::size_t>(r.ptr - buf)));
    int sig = static_cast<int>(e - buf) - (e - buf > 1 ? 1 : 0);
    if (sig > significant) {
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, significant - 1);
        e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<std::size_t>(r.ptr - buf)));
    }
    ndigits = 0;
    for (const char* p = buf; p < e; ++p)
        if (*p != '.') digits[ndigits++] = *p;
    while (ndigits > 1 && digits[ndigits - 1] == '0') --ndigits;
    int e10 = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), r.ptr, e10);
    exp = e10 + 1;
    return true;
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// round(|v| * 10^decimals) half away from zero, as decimal digits without leading zeros ("0" for zero).
std::string scaled_digits(double v, int decimals) {
    // Fast path: below 2^40 the binary product is within a few thousandths of the decimal one, so when its
    // fraction is not near a half the rounding cannot differ from the exact decimal rounding below.
    if (decimals >= 0 && decimals <= 22) {
        double x = std::fabs(v) * kPow10[decimals];
        if (x < 1099511627776.0) {
            double whole = std::floor(x);
            double frac = x - whole;
            if (std::fabs(frac - 0.5) > 1e-3) {
                auto r = static_cast<std::uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
                char buf[24];
                auto end = std::to_chars(buf, buf + sizeof buf, r).ptr;
                return std::string(buf, end);
            }
        }
    }
    char d[32];
    int n = 0, exp = 0;
    if (!decimal_digits(v, d, n, exp)) return "0";
    long keep = static_cast<long>(exp) + decimals;  // digits of the scaled integer before rounding
    if (keep > kSignificant) {
        decimal_digits(v, d, n, exp, kSignificantMax);
        keep = static_cast<long>(exp) + decimals;
    }
    if (keep < 0) return "0";
    if (keep == 0) return d[0] >= '5' ? "1" : "0";
    std::string out;
    if (keep >= n) {
        out.assign(d, static_cast<std::size_t>(n));
        out.append(static_cast<std::size_t>(keep - n), '0');
        return out;
    }
    out.assign(d, static_cast<std::size_t>(keep));
    if (d[keep] >= '5') {
        long i = keep - 1;
        for (; i >= 0; --i) {
            if (out[static_cast<std::size_t>(i)] == '9') {
                out[static_cast<std::size_t>(i)] = '0';
            } else {
                ++out[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0) out.insert(out.begin(), '1');
    }
    return out;
}

bool all_zero(std::string_view s) {
    for (char c : s)
        if (c != '0' && c != '.') return false;
    return true;
}

std::string asterisks(int n) { return std::string(static_cast<std::size_t>(n > 0 ? n : 0), '*'); }

// Sign and digits of v with `decimals` decimals, no padding; "" for infinity and NaN.
std::string plain(double v, int decimals) {
    if (!std::isfinite(v)) return {};
    bool neg = false;
    std::string s = round_digits(v, decimals, &neg);
    return neg ? "-" + s : s;
}

std::string pad_left(std::string s, int width) {
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

int int_digits(std::string_view plain_text) {
    int n = 0;
    for (char c : plain_text) {
        if (c == '.') break;
        if (c >= '0' && c <= '9') ++n;
    }
    return n;
}

constexpr double kExactLimit = 9007199254740992.0;  // 2^53: every whole double up to here is exact

// The number as a 64-bit whole number, when it is one.
bool whole_of(const Num& n, std::int64_t& out) {
    if (n.exact) {
        out = n.whole;
        return true;
    }
    if (!(std::fabs(n.value) <= kExactLimit) || n.value != std::floor(n.value)) return false;
    out = static_cast<std::int64_t>(n.value);
    return true;
}

// Sign and digits of an exact whole number with `decimals` zero decimals.
std::string plain_whole(std::int64_t w, int decimals) {
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, w).ptr;
    std::string s(buf, end);
    if (decimals > 0) s += "." + std::string(static_cast<std::size_t>(decimals), '0');
    return s;
}

std::string plain_num(const Num& n, int decimals) {
    return n.exact ? plain_whole(n.whole, decimals < 0 ? 0 : decimals) : plain(n.value, decimals);
}

}  // namespace

Num whole_number(std::int64_t v, NumFmt fmt) {
    Num n{static_cast<double>(v), fmt};
    constexpr std::int64_t limit = std::int64_t{1} << 53;
    if (v > limit || v < -limit) {
        n.exact = true;
        n.whole = v;
    }
    return n;
}

std::string round_digits(double v, int decimals, bool* negative) {
    if (negative) *negative = false;
    if (!std::isfinite(v)) return {};
    if (decimals < 0) decimals = 0;
    std::string s = scaled_digits(v, decimals);
    if (negative) *negative = v < 0 && !all_zero(s);
    if (decimals == 0) return s;
    if (static_cast<int>(s.size()) <= decimals) s.insert(0, static_cast<std::size_t>(decimals) + 1 - s.size(), '0');
    s.insert(s.size() - static_cast<std::size_t>(decimals), 1, '.');
    return s;
}

double round_half_away(double v, int decimals) {
    if (!std::isfinite(v) || v == 0) return v;
    std::string s = scaled_digits(v, decimals);
    if (all_zero(s)) return 0;
    // Rebuild the value from its decimal text so that it is the double nearest to the rounded decimal.
    std::string text = s;
    text += 'e';
    text += std::to_string(-decimals);
    double r = 0;
    std::from_chars(text.data(), text.data() + text.size(), r);
    return v < 0 ? -r : r;
}

std::string str(double v, int width, int decimals) {
    if (width < 1) width = 10;
    if (decimals < 0) decimals = 0;
    std::string s = plain(v, decimals);
    if (s.empty() || static_cast<int>(s.size()) > width) return asterisks(width);
    return pad_left(std::move(s), width);
}

std::string str(double v, int width) { return str(v, width, 0); }

std::string str(const Num& n, int width, int decimals) {
    if (!n.exact) return str(n.value, width, decimals);
    if (width < 1) width = 10;
    std::string s = plain_whole(n.whole, decimals < 0 ? 0 : decimals);
    if (static_cast<int>(s.size()) > width) return asterisks(width);
    return pad_left(std::move(s), width);
}

std::string str(Num n, const Settings& set) {
    int dec = n.fmt.decimals;
    int width = n.fmt.width;
    if (set.fixed && dec != set.decimals) {
        if (width > 0) {
            // The integer places stay; only the decimals change.
            int ip = width - (dec > 0 ? dec + 1 : 0);
            width = ip + (set.decimals > 0 ? set.decimals + 1 : 0);
        }
        dec = set.decimals;
    }
    if (dec < 0) dec = 0;
    std::string s = plain_num(n, dec);
    if (s.empty()) return asterisks(width > 0 ? width : kAutoIntWidth);
    if (width <= 0) {
        // Ten places, or twenty once the integer part needs more than ten (with its sign).
        int ip = int_digits(s) + 1;
        if (ip < kAutoIntWidth)
            ip = kAutoIntWidth;
        else if (ip > kAutoIntWidth + 1)
            ip = std::max(ip, kAutoWideWidth);
        width = ip + (dec > 0 ? dec + 1 : 0);
    }
    return pad_left(std::move(s), width);
}

std::string str_trimmed(Num n, const Settings& set) {
    int dec = set.fixed ? set.decimals : n.fmt.decimals;
    std::string s = plain_num(n, dec < 0 ? 0 : dec);
    return s.empty() ? "*" : s;
}

std::string strzero(double v, int width, int decimals) {
    std::string s = str(v, width, decimals);
    if (!s.empty() && s[0] == '*') return s;
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') s[i++] = '0';
    if (i < s.size() && s[i] == '-' && i > 0) {
        s[i] = '0';
        s[0] = '-';
    }
    return s;
}

NumFmt literal_fmt(std::string_view literal) {
    auto dot = literal.find('.');
    if (dot == std::string_view::npos) {
        // A whole literal past ten places keeps its own width (one place for a sign), where a computed number
        // of that size gets twenty.
        std::size_t digits = literal.find_first_not_of('0') == std::string_view::npos
                                 ? 1
                                 : literal.size() - literal.find_first_not_of('0');
        return {digits > kAutoIntWidth ? static_cast<int>(digits) + 1 : 0, 0};
    }
    int dec = 0;
    for (std::size_t i = dot + 1; i < literal.size() && literal[i] >= '0' && literal[i] <= '9'; ++i) ++dec;
    return {0, dec};
}

Num val(std::string_view text) {
    std::size_t i = 0, n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    bool neg = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
    std::string digits;
    std::size_t dot = std::string_view::npos;
    for (; i < n; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c == '.' && dot == std::string_view::npos) {
            dot = i;
            digits += c;
        } else {
            break;
        }
    }
    double v = 0;
    if (!digits.empty() && digits != ".") {
        std::string t = digits[0] == '.' ? "0" + digits : digits;
        auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        if (r.ec == std::errc::result_out_of_range) {
            // Too many digits for a double: huge when the integer part holds any, otherwise too small to matter.
            std::string_view whole = std::string_view(t).substr(0, t.find('.'));
            v = whole.find_first_not_of('0') != std::string_view::npos ? HUGE_VAL : 0.0;
        }
    }
    if (neg && v != 0) v = -v;
    Num r;
    r.value = v;
    if (dot == std::string_view::npos && std::fabs(v) >= kExactLimit) {
        std::int64_t w = 0;
        std::string t = (neg ? "-" : "") + digits;
        auto res = std::from_chars(t.data(), t.data() + t.size(), w);
        if (res.ec == std::errc() && res.ptr == t.data() + t.size()) r = whole_number(w);
    }
    if (n == 0) return r;  // automatic width, like a literal 0
    r.fmt.width = static_cast<int>(n);
    if (dot != std::string_view::npos) {
        r.fmt.decimals = static_cast<int>(n - dot - 1);
    } else if (std::fabs(v) > static_cast<double>(std::numeric_limits<std::int32_t>::max()) && n < 20) {
        r.fmt.width = 20;
    }
    return r;
}

namespace {
// Whole numbers stay exact through + - * as long as the result fits in 64 bits; otherwise the double result.
template <class Op>
Num exact_or(Num r, const Num& a, const Num& b, Op op) {
    std::int64_t x = 0, y = 0, z = 0;
    if (whole_of(a, x) && whole_of(b, y) && !op(x, y, &z)) return whole_number(z, r.fmt);
    return r;
}
}  // namespace

Num add(Num a, Num b) {
    return exact_or({a.value + b.value, {0, std::max(a.fmt.decimals, b.fmt.decimals)}}, a, b,
                    [](std::int64_t x, std::int64_t y, std::int64_t* z) { return __builtin_add_overflow(x, y, z); });
}
Num sub(Num a, Num b) {
    return exact_or({a.value - b.value, {0, std::max(a.fmt.decimals, b.fmt.decimals)}}, a, b,
                    [](std::int64_t x, std::int64_t y, std::int64_t* z) { return __builtin_sub_overflow(x, y, z); });
}
Num mul(Num a, Num b) {
    return exact_or({a.value * b.value, {0, a.fmt.decimals + b.fmt.decimals}}, a, b,
                    [](std::int64_t x, std::int64_t y, std::int64_t* z) { return __builtin_mul_overflow(x, y, z); });
}
Num div(Num a, Num b, const Settings& s) { return {a.value / b.value, {0, s.decimals}}; }

Num modulo(Num a, Num b, const Settings& s) {
    double r = std::fmod(a.value, b.value);
    bool whole =
        a.fmt.decimals == 0 && b.fmt.decimals == 0 && a.value == std::trunc(a.value) && b.value == std::trunc(b.value);
    return {r == 0 ? 0.0 : r, {0, whole ? 0 : s.decimals}};
}

Num power(Num a, Num b, const Settings& s) { return {std::pow(a.value, b.value), {0, s.decimals}}; }
Num negate(Num a) {
    if (a.exact && a.whole != INT64_MIN) return whole_number(-a.whole, a.fmt);
    return {a.value == 0 ? 0.0 : -a.value, a.fmt};
}
Num integer(double v) { return {v, {0, 0}}; }

Num int_(Num a) {
    double t = std::trunc(a.value);
    return {t == 0 ? 0.0 : t, {0, 0}};
}

Num round(Num a, int decimals) { return {round_half_away(a.value, decimals), {0, decimals > 0 ? decimals : 0}}; }

Num mod(Num a, Num b, const Settings& s) {
    double r = std::fmod(a.value, b.value);
    if (r != 0 && ((r < 0) != (b.value < 0))) r += b.value;
    return {r == 0 ? 0.0 : r, {0, s.decimals}};
}

Num abs(Num a) { return {std::fabs(a.value), a.fmt}; }

Num descend(Num a, const Settings& s) { return {a.value == 0 ? 0.0 : -a.value, {0, s.decimals}}; }

}  // namespace rt::fmt
