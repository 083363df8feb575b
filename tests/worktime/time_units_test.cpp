// Hours.minutes against decimal hours, the clock-time check and the hours of one day.
#include <gtest/gtest.h>

#include "runtime/text/codepage.hpp"
#include "worktime/time_units.hpp"

using rt::operator""_cp;

namespace {

// Checks the two ways of writing a time against each other: hours.minutes, where 7.30 is half past
// seven, and decimal hours, where it is 7.5. Conversions round to hundredths, so 20 minutes become
// 0.33 and still turn back into 20. Clock times and the start and end pairs of a day are given as
// hours.minutes, while the sum of a day comes out in decimal hours.
TEST(TimeUnits, ConvertsBetweenHoursMinutesAndDecimalHoursOnHundredths) {
    struct Case {
        double hm, decimal;
    } cases[] = {{7.30, 7.5}, {7.20, 7.33}, {8, 8}, {0.01, 0.02}, {0.59, 0.98}, {23.59, 23.98}, {0.10, 0.17}};
    for (auto c : cases) {
        EXPECT_EQ(hr::CZAS(c.hm), c.decimal) << c.hm;
        EXPECT_EQ(hr::RBGTOCZAS(c.decimal), c.hm) << c.decimal;
    }
    EXPECT_EQ(hr::CZAS(-7.30), -7.5);
    EXPECT_EQ(hr::RBGTOCZAS(0.5), 0.30);
}

TEST(TimeUnits, ClockTimesLieInTheDayWithMinutesBelowSixty) {
    struct Case {
        double t;
        bool ok;
    } cases[] = {{0, true},      {24.00, true}, {23.59, true}, {8.3, true},    {7.60, false},
                 {24.01, false}, {-1, false},   {25, false},   {12.596, false}};
    // 24.00 closes the day and is allowed, 24.01 is not, and 12.596 fails because it holds a part
    // of a minute.
    for (auto c : cases) EXPECT_EQ(hr::is_clock_time(c.t), c.ok) << c.t;
    EXPECT_EQ(hr::clock_time_refusal(), "Czas należy podać w systemie godzinowym"_cp);
    EXPECT_EQ(hr::clock_text(8), "08:00");
    EXPECT_EQ(hr::clock_text(7.3), "07:30");
    EXPECT_EQ(hr::clock_text(24), "24:00");
}

TEST(TimeUnits, HoursOfADaySumItsPeriodsAcrossMidnightToo) {
    struct Case {
        hr::DayHours h;
        double hours;
    } cases[] = {
        {{22, 6, 0, 0, 0, 0, 0, 0}, 8.0},    {{0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{8, 16, 0, 0, 0, 0, 0, 0}, 8},      {{6, 10, 10.30, 12, 13, 15.45, 20, 2}, 4 + 1.5 + 2.75 + 6},
        {{7.20, 8, 0, 0, 0, 0, 0, 0}, 0.67}, {{20, 8, 0, 0, 0, 0, 0, 0}, 12},
    };
    // An end before its start lies on the next day: 20 to 2 is 6 hours.
    for (const auto& c : cases) EXPECT_EQ(hr::day_hours(c.h), c.hours) << c.h[0] << "-" << c.h[1];
    EXPECT_TRUE(hr::is_day_off({}));
    // One minute in the last of the eight places is enough for the day not to count as off.
    EXPECT_FALSE(hr::is_day_off({0, 0, 0, 0, 0, 0, 0, 0.01}));
}

}  // namespace
