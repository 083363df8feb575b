/*
 * Checks date arithmetic on periods and on working days. The first group covers the first and last
 * day of a month, quarter, week and ten-day period, and the formatting of dates, including what
 * happens to an empty date. The second covers Easter, the public holidays that depend on it, and
 * the count of working days, which needs both weekends and holidays to be right. Expected dates
 * are written out by hand, with leap years and year ends among them, and DATALL labels the failing
 * case in several loops.
 */
#include "common/date_periods.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using rt::Date;

Date D(int y, int m, int d) { return Date::from_ymd(y, m, d); }

TEST(DateHelpers, MonthAndQuarter) {
    struct Case {
        Date in, bm, em, bq, eq;
    };
    // Columns are the input, then first and last day of its month, then first and last day of its
    // quarter. Inputs on the edges, such as 1 April and 30 June, must stay within their own
    // quarter.
    const Case cases[] = {
        {D(2024, 2, 15), D(2024, 2, 1), D(2024, 2, 29), D(2024, 1, 1), D(2024, 3, 31)},  // leap year
        {D(2023, 2, 15), D(2023, 2, 1), D(2023, 2, 28), D(2023, 1, 1), D(2023, 3, 31)},
        {D(1900, 2, 1), D(1900, 2, 1), D(1900, 2, 28), D(1900, 1, 1), D(1900, 3, 31)},   // not leap
        {D(2000, 2, 29), D(2000, 2, 1), D(2000, 2, 29), D(2000, 1, 1), D(2000, 3, 31)},  // leap
        {D(2024, 4, 1), D(2024, 4, 1), D(2024, 4, 30), D(2024, 4, 1), D(2024, 6, 30)},
        {D(2024, 6, 30), D(2024, 6, 1), D(2024, 6, 30), D(2024, 4, 1), D(2024, 6, 30)},
        {D(2024, 7, 1), D(2024, 7, 1), D(2024, 7, 31), D(2024, 7, 1), D(2024, 9, 30)},
        {D(2024, 9, 30), D(2024, 9, 1), D(2024, 9, 30), D(2024, 7, 1), D(2024, 9, 30)},
        {D(2024, 10, 1), D(2024, 10, 1), D(2024, 10, 31), D(2024, 10, 1), D(2024, 12, 31)},
        {D(2024, 12, 31), D(2024, 12, 1), D(2024, 12, 31), D(2024, 10, 1), D(2024, 12, 31)},
        {D(2025, 1, 1), D(2025, 1, 1), D(2025, 1, 31), D(2025, 1, 1), D(2025, 3, 31)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hr::BEGINMONTH(c.in), c.bm) << hr::DATALL(c.in);
        EXPECT_EQ(hr::ENDMONTH(c.in), c.em) << hr::DATALL(c.in);
        EXPECT_EQ(hr::BEGINKWART(c.in), c.bq) << hr::DATALL(c.in);
        EXPECT_EQ(hr::ENDKWART(c.in), c.eq) << hr::DATALL(c.in);
    }
}

TEST(DateHelpers, EmptyDateStaysEmpty) {
    Date e;
    // These functions share one signature, so a single loop can require that an empty date passes
    // through each of them unchanged.
    for (auto f :
         {hr::BEGINMONTH, hr::ENDMONTH, hr::BEGINKWART, hr::ENDKWART, hr::BEGINWEEK, hr::ENDWEEK, hr::BOD, hr::EOD})
        EXPECT_TRUE(f(e).empty());
    EXPECT_EQ(hr::KOLDNIROB(e), 0);
    EXPECT_EQ(hr::DATALL(e), "    .  .  ");
}

TEST(DateHelpers, Weeks) {
    // 2024-06-09 is a Sunday, 2024-06-15 a Saturday.
    EXPECT_EQ(hr::BEGINWEEK(D(2024, 6, 9)), D(2024, 6, 9));
    EXPECT_EQ(hr::BEGINWEEK(D(2024, 6, 12)), D(2024, 6, 9));
    EXPECT_EQ(hr::BEGINWEEK(D(2024, 6, 15)), D(2024, 6, 9));
    // A week begins on Sunday, but its end is Friday: Sunday 9 June gives Friday the 14th.
    // Saturday is the exception and is its own end, although BEGINWEEK places it in the week of
    // the 9th.
    EXPECT_EQ(hr::ENDWEEK(D(2024, 6, 15)), D(2024, 6, 15));
    EXPECT_EQ(hr::ENDWEEK(D(2024, 6, 9)), D(2024, 6, 14));
    EXPECT_EQ(hr::ENDWEEK(D(2024, 6, 14)), D(2024, 6, 14));
    EXPECT_EQ(hr::ENDWEEK(D(2024, 12, 30)), D(2025, 1, 3));  // across the year
    EXPECT_EQ(hr::BEGINWEEK(D(2025, 1, 2)), D(2024, 12, 29));
}

TEST(DateHelpers, TenDayPeriods) {
    struct Case {
        Date in, b, e;
    };
    // The first two periods have ten days, while the third runs from the 21st to the end of the
    // month: 8 days in February 2023, 9 in February 2024 and 11 in January.
    const Case cases[] = {
        {D(2024, 2, 1), D(2024, 2, 1), D(2024, 2, 10)},   {D(2024, 2, 10), D(2024, 2, 1), D(2024, 2, 10)},
        {D(2024, 2, 11), D(2024, 2, 11), D(2024, 2, 20)}, {D(2024, 2, 20), D(2024, 2, 11), D(2024, 2, 20)},
        {D(2024, 2, 21), D(2024, 2, 21), D(2024, 2, 29)}, {D(2023, 2, 28), D(2023, 2, 21), D(2023, 2, 28)},
        {D(2024, 1, 31), D(2024, 1, 21), D(2024, 1, 31)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hr::BOD(c.in), c.b) << hr::DATALL(c.in);
        EXPECT_EQ(hr::EOD(c.in), c.e) << hr::DATALL(c.in);
    }
}

TEST(DateHelpers, Datall) {
    EXPECT_EQ(hr::DATALL(D(2024, 3, 5)), "2024.03.05");
    EXPECT_EQ(hr::DATALL(D(2024, 3, 5), "dd-mm-yyyy"), "05-03-2024");
    // The mask sets order, separators and year width, and its letters may be of either case. For
    // an empty date the separators stay and the digits become blanks.
    EXPECT_EQ(hr::DATALL(D(2024, 3, 5), "yy/mm/dd"), "24/03/05");
    EXPECT_EQ(hr::DATALL(D(2024, 3, 5), "DD.MM.YYYY"), "05.03.2024");
    EXPECT_EQ(hr::DATALL(Date(), "dd-mm-yyyy"), "  -  -    ");
}

TEST(WorkingDays, Easter) {
    EXPECT_EQ(hr::easter_sunday(2018), D(2018, 4, 1));
    EXPECT_EQ(hr::easter_sunday(2019), D(2019, 4, 21));
    EXPECT_EQ(hr::easter_sunday(2020), D(2020, 4, 12));
    EXPECT_EQ(hr::easter_sunday(2024), D(2024, 3, 31));
    EXPECT_EQ(hr::easter_sunday(2025), D(2025, 4, 20));
    EXPECT_EQ(hr::easter_sunday(2038), D(2038, 4, 25));  // the latest possible
    EXPECT_EQ(hr::easter_sunday(2285), D(2285, 3, 22));  // the earliest possible
}

TEST(WorkingDays, MovableHolidaysComputed) {
    // Searches linearly, so the checks do not depend on the order of the holiday list.
    auto has = [](int y, Date d) {
        auto h = hr::public_holidays(y);
        return std::find(h.begin(), h.end(), d) != h.end();
    };
    // The dates the old fixed list carried.
    EXPECT_TRUE(has(2018, D(2018, 4, 2)));
    // Corpus Christi falls 60 days after Easter Sunday: 1 April 2018 plus 60 days is 31 May.
    // Easter Monday is the day after Easter.
    EXPECT_TRUE(has(2018, D(2018, 5, 31)));
    EXPECT_TRUE(has(2019, D(2019, 4, 22)));
    EXPECT_TRUE(has(2019, D(2019, 6, 20)));
    EXPECT_TRUE(has(2020, D(2020, 4, 13)));
    EXPECT_TRUE(has(2020, D(2020, 6, 11)));
    // Years it did not know.
    EXPECT_TRUE(has(2024, D(2024, 4, 1)));
    EXPECT_TRUE(has(2024, D(2024, 5, 30)));
    EXPECT_TRUE(has(2026, D(2026, 4, 6)));
    EXPECT_TRUE(has(2026, D(2026, 6, 4)));
    // Fixed holidays depend on the year too: 6 January counts from 2011 and 24 December from 2025,
    // so the years on both sides are tested.
    EXPECT_FALSE(has(2010, D(2010, 1, 6)));
    EXPECT_TRUE(has(2011, D(2011, 1, 6)));
    EXPECT_FALSE(has(2024, D(2024, 12, 24)));
    EXPECT_TRUE(has(2025, D(2025, 12, 24)));
}

TEST(WorkingDays, Koldnirob) {
    struct Case {
        Date d;
        int want;
    };
    // The count runs from 1 January up to and including the given date. For 7 January 2019 the
    // working days are the 2nd, 3rd, 4th and 7th, which makes 4. In 2024 January gives 22,
    // February 21 and March 21, so 1 April stays at 64 as a holiday and 2 April makes 65.
    const Case cases[] = {
        {D(2019, 1, 7), 4},  // 1 and 6 January holidays, 5 and 6 a weekend
        {D(2019, 1, 1), 0},     {D(2019, 1, 2), 1},     {D(2019, 12, 31), 251}, {D(2020, 12, 31), 255},  // leap year
        {D(2018, 12, 31), 251},                          // with the one-off 12 November
        {D(2024, 12, 31), 252}, {D(2025, 12, 31), 251},  // 24 December from 2025
        {D(2010, 1, 8), 5},                              // 6 January a working day before 2011
        {D(2011, 1, 7), 4},     {D(2024, 4, 1), 64},     // Easter Monday itself does not count
        {D(2024, 4, 2), 65},
    };
    for (const auto& c : cases) EXPECT_EQ(hr::KOLDNIROB(c.d), c.want) << hr::DATALL(c.d);
}

}  // namespace
