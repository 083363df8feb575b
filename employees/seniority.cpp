#include "employees/seniority.hpp"

#include <cctype>
#include <cstdio>

#include "employees/today.hpp"
#include "runtime/text/codepage.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

int days_in_month(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// `d` moved on by `months`, keeping its day, or the month's last day when the month is shorter.
rt::Date add_months(rt::Ymd d, int months) {
    int index = d.year * 12 + (d.month - 1) + months;
    int y = index / 12, m = index % 12 + 1;
    int day = d.day < days_in_month(y, m) ? d.day : days_in_month(y, m);
    return rt::Date::from_ymd(y, m, day);
}

// A number right-aligned in `width` characters, stars when it does not fit (as STR() shows it).
std::string str(long n, int width) {
    std::string s = std::to_string(n);
    if (static_cast<int>(s.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

std::string two_digits(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", ((n % 100) + 100) % 100);
    return b;
}

int number_at(std::string_view s, std::size_t at) {
    int n = 0;
    for (std::size_t i = at; i < at + 2 && i < s.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(s[i]))) n = n * 10 + (s[i] - '0');
    return n;
}

}  // namespace

std::string PODAJSTAZ(rt::Date start, rt::Date end) {
    if (end.empty()) end = today();
    if (start.empty() || end.empty() || start > end) return " ?        ?         ?     "_cp;
    // Whole months from the start to the day after the end; the rest are days. Borrowing the end month's length
    // instead gives nonsense (negative days) when the start day is later than the end month has.
    rt::Date after = end + 1;
    rt::Ymd s = start.ymd(), a = after.ymd();
    int months = (a.year - s.year) * 12 + (a.month - s.month);
    if (add_months(s, months) > after) --months;
    int days = after - add_months(s, months);
    int years = months / 12;
    months %= 12;
    std::string word = years == 1 ? "rok,  "_cp : years >= 2 && years <= 4 ? "lata, "_cp : "lat,  "_cp;
    return str(years, 2) + " " + word + str(months, 2) + " mies., "_cp + str(days, 2) + " dni "_cp;
}

std::string F_PESEL(rt::Date d) {
    if (d.empty()) return std::string(6, ' ');
    rt::Ymd v = d.ymd();
    int offset;
    if (v.year >= 1800 && v.year <= 1899)
        offset = 80;
    else if (v.year >= 1900 && v.year <= 1999)
        offset = 0;
    else if (v.year >= 2000 && v.year <= 2099)
        offset = 20;
    else if (v.year >= 2100 && v.year <= 2199)
        offset = 40;
    else if (v.year >= 2200 && v.year <= 2299)
        offset = 60;
    else
        return std::string(6, ' ');
    return two_digits(v.year) + two_digits(v.month + offset) + two_digits(v.day);
}

bool F_CZYPESEL(std::string_view pesel, rt::Date d) {
    std::string code = F_PESEL(d);
    return code != std::string(6, ' ') && pesel.substr(0, 6) == code;
}

std::string NEXTRM(std::string_view period) {
    int y = number_at(period, 0), m = number_at(period, 2);
    if (m == 12) return two_digits(y + 1) + "01";
    return two_digits(y) + two_digits(m + 1);
}

std::string PREVRM(std::string_view period) {
    int y = number_at(period, 0), m = number_at(period, 2);
    if (m == 1) return two_digits(y - 1) + "12";
    return two_digits(y) + two_digits(m - 1);
}

}  // namespace hr
