// The pattern fill of a range of days: the cycle of work and free time, and the three weekly lines with their
// precedence and skip switches.
#include <gtest/gtest.h>

#include "calendar_fixture.hpp"

namespace {

// Checks how fill_calendar changes the days of a range in its two modes. In the cyclic mode a
// start hour and pairs of work and free hours become a list of days, built by build_cycle, which
// is repeated from the first date on. In the weekly mode up to three lines, each with a type, one
// period and a set of weekdays, are laid over the matching days. Skip switches leave out holidays
// or free days, and the results are read back from the calendar table.
class PatternFill : public CalendarFixture {
protected:
    void SetUp() override {
        CalendarFixture::SetUp();
        group("S");
    }
    // The row is dereferenced unchecked, so this may be asked only for a day that has been
    // written.
    hr::CalendarDay at(rt::Date d) { return *day("S", d); }
};

TEST(Cycle, BuiltFromTheStartAndTheWorkAndFreePairs) {
    struct Case {
        double start;
        double work[4], free[4];
        // Each entry is one day with its start, end and type. Work from 8 for 12 hours ends at 20,
        // and 12 free hours then cross midnight, which adds a free day. Work from 20 for 12 hours
        // ends at 8 the next day; 12 free hours end at 20 on that same day and add nothing, while
        // 36 free hours cross a midnight and add one day.
        std::vector<hr::CycleEntry> cycle;
    } cases[] = {
        {8, {12, 0, 0, 0}, {12, 0, 0, 0}, {{8, 20, ' '}, {0, 0, 'O'}}},
        // Two nights then two days free: a period past midnight, free time that ends the same day adds no day.
        {20, {12, 12, 0, 0}, {12, 36, 0, 0}, {{20, 8, ' '}, {20, 8, ' '}, {0, 0, 'O'}}},
        {7.30, {8, 0, 0, 0}, {16, 0, 0, 0}, {{7.30, 15.30, ' '}, {0, 0, 'O'}}},
        {6, {8, 8, 0, 0}, {8, 32, 0, 0}, {{6, 14, ' '}, {22, 6, ' '}, {0, 0, 'O'}}},
        {8, {0, 0, 0, 0}, {0, 0, 0, 0}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(hr::build_cycle(c.start, c.work, c.free), c.cycle) << c.start;
}

TEST_F(PatternFill, CyclicTwelveHoursOnAndOffAlternatesWorkingAndFreeDays) {
    ASSERT_EQ(hr::generate_year("S", 2024, {}), 366);
    hr::FillSettings s;
    s.cyclic = true;
    s.start = 8;
    s.work[0] = 12;
    s.free[0] = 12;
    ASSERT_TRUE(hr::fill_calendar("S", D(2024, 4, 29), D(2024, 5, 6), s));
    // 29.04 works, 30.04 free, 1.05 holiday keeps "W" but gets the hours, 2.05 free ...
    struct Expect {
        rt::Date d;
        double from, to;
        char type;
    } expect[] = {{D(2024, 4, 29), 8, 20, ' '}, {D(2024, 4, 30), 0, 0, 'O'}, {D(2024, 5, 1), 8, 20, 'W'},
                  {D(2024, 5, 2), 0, 0, 'O'},   {D(2024, 5, 3), 8, 20, 'W'}, {D(2024, 5, 4), 0, 0, 'O'},
                  {D(2024, 5, 5), 8, 20, 'W'},  {D(2024, 5, 6), 0, 0, 'O'}};
    for (auto e : expect) {
        auto d = at(e.d);
        EXPECT_EQ(d.hours[0], e.from) << e.d.ymd().day;
        EXPECT_EQ(d.hours[1], e.to) << e.d.ymd().day;
        EXPECT_EQ(d.type, e.type) << e.d.ymd().day;
    }
    // Holidays skipped: they keep their day and the cycle waits.
    ASSERT_EQ(hr::generate_year("S", 2024, {}), 366);
    // The year was generated again to take the hours 8 to 20 of the first fill off 1 and 3 May,
    // which must read as days off below.
    s.skip_holidays_cyclic = true;
    ASSERT_TRUE(hr::fill_calendar("S", D(2024, 4, 30), D(2024, 5, 4), s));
    // The cycle begins with its first entry on the first day of the range, so 30 April works this
    // time. 1 May uses up no entry, 2 May takes the free one, 3 May is passed over too, and 4 May
    // works although it is a Saturday.
    EXPECT_EQ(at(D(2024, 4, 30)).hours[0], 8);
    EXPECT_TRUE(hr::is_day_off(at(D(2024, 5, 1)).hours));
    EXPECT_EQ(at(D(2024, 5, 2)).type, 'O');
    EXPECT_TRUE(hr::is_day_off(at(D(2024, 5, 3)).hours));
    EXPECT_EQ(at(D(2024, 5, 4)).hours[0], 8);
}

TEST_F(PatternFill, MissingDaysAreAppended) {
    hr::FillSettings s;
    s.work[0] = 8;
    s.free[0] = 16;
    ASSERT_TRUE(hr::fill_calendar("S", D(2030, 1, 1), D(2030, 1, 10), s));
    EXPECT_EQ(rows("S"), 10);
    // Eight hours on and sixteen off make every second day free, so 5 of the 10 days bring 5 * 8 =
    // 40 hours.
    EXPECT_EQ(hr::RBGPR("S", "", D(2030, 1, 1), D(2030, 1, 10)), 40);
    EXPECT_FALSE(hr::fill_calendar("S", D(2030, 1, 10), D(2030, 1, 1), s));
}

TEST_F(PatternFill, WeeklyLinesFillThePeriodsInTheirPrecedence) {
    const std::set<int> monday{1}, mon_tue{1, 2}, tue_wed{2, 3}, wednesday{3};
    struct Case {
        const char* what;
        hr::CalendarDay before;
        std::set<int> l1, l2, l3;
        hr::DayHours after;
        char type;
    } cases[] = {
        {"line 1 alone", {{6, 7, 8, 9, 10, 11, 12, 13}, ' '}, monday, {}, {}, {1, 2, 0, 0, 0, 0, 0, 0}, 'W'},
        {"lines 1 and 2", {{}, ' '}, monday, monday, {}, {1, 2, 3, 4, 0, 0, 0, 0}, ' '},
        {"lines 1, 2 and 3", {{}, ' '}, monday, monday, monday, {1, 2, 3, 4, 5, 6, 0, 0}, 'O'},
        {"line 2 without line 1", {{6, 7, 8, 9, 10, 11, 12, 13}, ' '}, {}, monday, {}, {3, 4, 0, 0, 0, 0, 0, 0}, ' '},
        {"line 3 after line 1 only", {{}, ' '}, monday, {}, monday, {1, 2, 5, 6, 0, 0, 0, 0}, 'O'},
        {"line 3 alone", {{6, 7, 8, 9, 10, 11, 12, 13}, ' '}, {}, {}, monday, {5, 6, 0, 0, 0, 0, 0, 0}, 'O'},
        {"other weekdays", {{6, 7, 0, 0, 0, 0, 0, 0}, ' '}, tue_wed, wednesday, tue_wed, {6, 7, 0, 0, 0, 0, 0, 0}, ' '},
    };
    for (const auto& c : cases) {
        put_day("S", D(2024, 4, 8), c.before);  // a Monday
        hr::FillSettings s;
        s.cyclic = false;
        s.skip_free = s.skip_holidays_weekly = false;
        s.lines[0] = {'W', 1, 2, c.l1};
        s.lines[1] = {' ', 3, 4, c.l2};
        s.lines[2] = {'O', 5, 6, c.l3};
        ASSERT_TRUE(hr::fill_calendar("S", D(2024, 4, 8), D(2024, 4, 8), s)) << c.what;
        auto d = at(D(2024, 4, 8));
        EXPECT_EQ(d.hours, c.after) << c.what;
        EXPECT_EQ(d.type, c.type) << c.what;
    }
    (void)mon_tue;
}

TEST_F(PatternFill, EachSkipSwitchLeavesItsDaysAlone) {
    const hr::CalendarDay free_day{{}, 'O'}, holiday{{}, 'W'}, working{{8, 16, 0, 0, 0, 0, 0, 0}, ' '};
    struct Case {
        bool skip_free, skip_holidays;
        char line_type;
        hr::CalendarDay before;
        bool changed;
    } cases[] = {
        {true, false, 'O', free_day, false}, {false, false, 'O', free_day, true}, {true, false, ' ', free_day, true},
        {false, true, ' ', holiday, false},  {false, false, ' ', holiday, true},  {true, true, ' ', working, true},
    };
    // skip_free keeps a free day from a line of type 'O', but a working line still changes it.
    // skip_holidays_weekly keeps a holiday from the working line, and a working day is changed
    // even with both switches on.
    for (const auto& c : cases) {
        put_day("S", D(2024, 4, 9), c.before);
        hr::FillSettings s;
        s.cyclic = false;
        s.skip_free = c.skip_free;
        s.skip_holidays_weekly = c.skip_holidays;
        s.lines[0] = {c.line_type, 10, 14, {2}};
        ASSERT_TRUE(hr::fill_calendar("S", D(2024, 4, 9), D(2024, 4, 9), s));
        auto d = at(D(2024, 4, 9));
        // None of the starting days begins at 10, so a first hour of 10 means that the line was
        // applied.
        EXPECT_EQ(d.hours[0] == 10, c.changed) << c.skip_free << c.skip_holidays << c.line_type << c.before.type;
    }
}

TEST(Weekdays, CodesAndBack) {
    EXPECT_EQ(hr::weekday_codes({1, 3, 5}), "PON"_cp + "ŚRO"_cp + "PIĄ"_cp);
    // The codes are three characters long and are read with or without a comma between them.
    EXPECT_EQ(hr::weekdays_of("SOB,NIE"), (std::set<int>{6, 7}));
    EXPECT_EQ(hr::weekdays_of("ŚROCZW"_cp), (std::set<int>{3, 4}));
    // Monday is 1 and Sunday 7 here, unlike dow(), where Sunday is 1.
    EXPECT_EQ(hr::iso_weekday(D(2024, 4, 8)), 1);
    EXPECT_EQ(hr::iso_weekday(D(2024, 4, 14)), 7);
}

}  // namespace
