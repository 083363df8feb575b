/*
 * Computes calendar boundaries, public holidays and working-day counts from a date's year, month,
 * day and weekday. The boundary functions take a date apart and build a new one, asking the
 * runtime which days exist, so leap years need no rule here. The working-day count joins the two
 * halves: it builds the holiday list for one year, which in turn rests on the Easter calculation,
 * and walks the days against it. No state is kept between calls.
 */
#include "common/date_periods.hpp"

#include <algorithm>

#include "runtime/format/date_functions.hpp"

namespace hr {

namespace {

int days_in_month(int y, int m) {
    // Tries 31, 30 and 29 and takes the first day the calendar accepts; 28 is what remains.
    for (int d = 31; d > 27; --d)
        if (rt::is_valid_ymd(y, m, d)) return d;
    return 28;
}

}  // namespace

rt::Date BEGINMONTH(rt::Date d) {
    if (d.empty()) return d;
    auto v = d.ymd();
    return rt::Date::from_ymd(v.year, v.month, 1);
}

rt::Date ENDMONTH(rt::Date d) {
    if (d.empty()) return d;
    auto v = d.ymd();
    return rt::Date::from_ymd(v.year, v.month, days_in_month(v.year, v.month));
}

rt::Date BEGINKWART(rt::Date d) {
    if (d.empty()) return d;
    auto v = d.ymd();
    // Integer division drops the position within the quarter: August gives (8 - 1) / 3 * 3 + 1 =
    // 7, July.
    return rt::Date::from_ymd(v.year, (v.month - 1) / 3 * 3 + 1, 1);
}

rt::Date ENDKWART(rt::Date d) {
    if (d.empty()) return d;
    auto v = d.ymd();
    int m = (v.month - 1) / 3 * 3 + 3;
    return rt::Date::from_ymd(v.year, m, days_in_month(v.year, m));
}

rt::Date BEGINWEEK(rt::Date d) {
    if (d.empty()) return d;
    // Weekdays count from 1 for Sunday to 7 for Saturday, so a Sunday moves by 0 and a Saturday
    // goes back 6 days.
    return d - (d.dow() - 1);
}

rt::Date ENDWEEK(rt::Date d) {
    if (d.empty()) return d;
    int dow = d.dow();
    // Sunday (1) moves 5 days ahead to Friday; without the separate case Saturday (7) would step
    // back a day.
    return dow == 7 ? d : d + (6 - dow);
}

rt::Date BOD(rt::Date d) {
    if (d.empty()) return d;
    auto v = d.ymd();
    return rt::Date::from_ymd(v.year, v.month, v.day <= 10 ? 1 : v.day <= 20 ? 11 : 21);
}

rt::Date EOD(rt::Date d) {
    if (d.empty()) return d;
    auto v = d.ymd();
    return rt::Date::from_ymd(v.year, v.month, v.day <= 10 ? 10 : v.day <= 20 ? 20 : days_in_month(v.year, v.month));
}

// The runtime's DTOC with the given pattern, so the text is exactly what the program shows elsewhere.
std::string DATALL(rt::Date d, std::string_view format) { return rt::fmt::dtoc(d, format); }

rt::Date easter_sunday(int y) {
    // Anonymous Gregorian algorithm (Meeus/Jones/Butcher).
    int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
    // For 2024, h is 4 and l is 5, m is 0, and 4 + 5 + 114 = 123 gives month 3 and day 31.
    int h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4;
    int l = (32 + 2 * e + 2 * i - h - k) % 7;
    int m = (a + 11 * h + 22 * l) / 451;
    int month = (h + l - 7 * m + 114) / 31;
    int day = (h + l - 7 * m + 114) % 31 + 1;
    return rt::Date::from_ymd(y, month, day);
}

std::vector<rt::Date> public_holidays(int year) {
    std::vector<rt::Date> out;
    auto add = [&](int m, int d) { out.push_back(rt::Date::from_ymd(year, m, d)); };
    add(1, 1);
    if (year >= 2011) add(1, 6);
    add(5, 1);
    add(5, 3);
    add(8, 15);
    add(11, 1);
    add(11, 11);
    if (year == 2018) add(11, 12);  // the one-off holiday of the independence centenary
    if (year >= 2025) add(12, 24);
    add(12, 25);
    add(12, 26);
    rt::Date easter = easter_sunday(year);
    out.push_back(easter);       // Sunday anyway, listed for completeness
    out.push_back(easter + 1);   // Easter Monday
    out.push_back(easter + 49);  // Pentecost, a Sunday
    out.push_back(easter + 60);  // Corpus Christi
    // The Easter dates are appended after December, and KOLDNIROB's binary search needs ascending
    // order.
    std::sort(out.begin(), out.end());
    return out;
}

int KOLDNIROB(rt::Date d) {
    if (d.empty()) return 0;
    int year = d.ymd().year;
    auto holidays = public_holidays(year);
    int count = 0;
    for (rt::Date day = rt::Date::from_ymd(year, 1, 1); day <= d; day = day + 1) {
        int dow = day.dow();
        // Weekends are skipped first, so a holiday falling on one is not taken off twice: 7
        // January 2024 gives 4, the 2nd to the 5th.
        if (dow == 1 || dow == 7) continue;
        if (std::binary_search(holidays.begin(), holidays.end(), day)) continue;
        ++count;
    }
    return count;
}

}  // namespace hr
