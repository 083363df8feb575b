/*
 * Converts working time between hours.minutes and decimal hours and adds up a day's periods.
 * Conversions and comparisons first pass through hundredths, so they run on integers instead of
 * binary fractions. The day sum converts both ends of a period before subtracting, because
 * hours.minutes values cannot be subtracted directly.
 */
#include "worktime/time_units.hpp"

#include <cmath>
#include <cstdio>

#include "common/money.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

using rt::operator""_cp;

std::int64_t hundredths(double value) {
    if (!std::isfinite(value)) return 0;
    // The product can fall just short of an integer (0.29 * 100.0 is 28.999...), so a bare cast
    // would lose a hundredth.
    return static_cast<std::int64_t>(std::llround(XROUND(value, 2) * 100.0));
}

std::int64_t czas_hundredths(double hours_minutes) {
    std::int64_t v = hundredths(hours_minutes);
    bool negative = v < 0;
    if (negative) v = -v;
    std::int64_t whole = v / 100, minutes = v % 100;
    // minutes * 100 / 60, halves up
    std::int64_t out = whole * 100 + (minutes * 100 + 30) / 60;
    return negative ? -out : out;
}

double CZAS(double hours_minutes) { return static_cast<double>(czas_hundredths(hours_minutes)) / 100.0; }

double RBGTOCZAS(double hours) {
    std::int64_t v = hundredths(hours);
    bool negative = v < 0;
    if (negative) v = -v;
    std::int64_t whole = v / 100, part = v % 100;
    // Adding 50 rounds to the nearest minute: for 7.33, (33 * 60 + 50) / 100 is 20, giving 7.20.
    std::int64_t out = whole * 100 + (part * 60 + 50) / 100;
    return static_cast<double>(negative ? -out : out) / 100.0;
}

bool is_clock_time(double hours_minutes) {
    // hundredths turns NaN and infinity into 0, which would pass below as midnight.
    if (!std::isfinite(hours_minutes)) return false;
    std::int64_t v = hundredths(hours_minutes);
    return v >= 0 && v <= 2400 && v % 100 < 60;
}

std::string clock_time_refusal() { return "Czas należy podać w systemie godzinowym"_cp; }

std::string clock_text(double hours_minutes) {
    std::int64_t v = hundredths(hours_minutes);
    // The sign is printed separately because v / 100 is 0 for -0.30 and would drop it.
    bool negative = v < 0;
    if (negative) v = -v;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%02lld:%02lld", negative ? "-" : "", static_cast<long long>(v / 100),
                  static_cast<long long>(v % 100));
    return buf;
}

std::int64_t day_hundredths(const DayHours& h) {
    std::int64_t sum = 0;
    for (std::size_t p = 0; p < 8; p += 2) {
        double from = h[p], to = h[p + 1];
        // 22.00 to 6.00 gives 3000 - 2200 = 800. Equal ends add 0, so an unused 0, 0 pair is
        // harmless.
        if (hundredths(from) <= hundredths(to))
            sum += czas_hundredths(to) - czas_hundredths(from);
        else
            sum += czas_hundredths(24 + to) - czas_hundredths(from);
    }
    return sum;
}

double day_hours(const DayHours& h) { return static_cast<double>(day_hundredths(h)) / 100.0; }

bool is_day_off(const DayHours& h) {
    for (double v : h)
        if (hundredths(v) != 0) return false;
    return true;
}

}  // namespace hr
