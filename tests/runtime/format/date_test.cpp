/*
 * Checks the conversion between calendar dates and Julian day numbers in both directions, the
 * weekday numbers, and the rule that an impossible date becomes the empty date.
 */
#include "runtime/format/date.hpp"

#include <gtest/gtest.h>

using rt::Date;

TEST(Date, JulianDayNumbersAndWeekdays) {
    // 2000-01-01 is JDN 2451545, a Saturday; DESCEND of an empty date in keys is 5231808 - 0.
    struct Case {
        int y, m, d;
        // Weekdays run from Sunday as 1 to Saturday as 7.
        int jdn, dow;
    } cases[] = {{2000, 1, 1, 2451545, 7}, {2026, 12, 14, 2461389, 2}, {1900, 3, 1, 2415080, 5}, {1, 1, 1, 1721426, 2}};
    for (const auto& c : cases) {
        Date d = Date::from_ymd(c.y, c.m, c.d);
        EXPECT_EQ(d.jdn(), c.jdn) << c.y;
        EXPECT_EQ(d.dow(), c.dow) << c.y;
        auto r = d.ymd();
        EXPECT_EQ(r.year, c.y);
        EXPECT_EQ(r.month, c.m);
        EXPECT_EQ(r.day, c.d);
    }
}

TEST(Date, InvalidDaysAndEmptyDate) {
    EXPECT_TRUE(Date::from_ymd(2026, 2, 29).empty());
    EXPECT_FALSE(Date::from_ymd(2024, 2, 29).empty());
    // 1900 is divisible by 100 but not by 400, so it has no 29 February.
    EXPECT_TRUE(Date::from_ymd(1900, 2, 29).empty());
    EXPECT_TRUE(Date::from_ymd(2026, 13, 1).empty());
    Date e;
    // Adding days keeps an empty date empty instead of making day number 5.
    EXPECT_TRUE((e + 5).empty());
    EXPECT_EQ(e.dow(), 0);
    EXPECT_EQ(Date::from_ymd(2026, 3, 1) - Date::from_ymd(2026, 2, 1), 28);
}
