/*
 * Converts between calendar days and day numbers in integer arithmetic. Building a date checks the
 * day first, so an impossible one becomes the empty date; reading it back turns the empty date
 * into zeros.
 */
#include "runtime/format/date.hpp"

#include <ctime>

namespace rt {

namespace {
// Proleptic Gregorian calendar <-> Julian day number (Fliegel and Van Flandern).
std::int32_t to_jdn(int y, int m, int d) {
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // last: 2000-01-01 gives a = 1, yy = 6799, mm = 10 and day number 2451545.
    long a = (14 - m) / 12;
    long yy = y + 4800 - a;
    long mm = m + 12 * a - 3;
    return static_cast<std::int32_t>(d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045);
}
}  // namespace

bool is_valid_ymd(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int dim = days[m - 1] + (m == 2 && leap ? 1 : 0);
    return d <= dim;
}

Date Date::from_ymd(int y, int m, int d) { return is_valid_ymd(y, m, d) ? Date(to_jdn(y, m, d)) : Date(); }

Date Date::today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

Ymd Date::ymd() const {
    if (empty()) return {};
    long a = jdn_ + 32044;
    long b = (4 * a + 3) / 146097;
    // The product comes before the division: a century averages 36524.25 days, and dividing 146097
    // by 4 first would drop the quarter.
    long c = a - 146097 * b / 4;
    long d = (4 * c + 3) / 1461;
    long e = c - 1461 * d / 4;
    long m = (5 * e + 2) / 153;
    Ymd r;
    r.day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
    r.month = static_cast<int>(m + 3 - 12 * (m / 10));
    r.year = static_cast<int>(100 * b + d - 4800 + m / 10);
    return r;
}

int Date::dow() const { return empty() ? 0 : static_cast<int>((jdn_ + 1) % 7) + 1; }

}  // namespace rt
