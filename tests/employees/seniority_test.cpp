// Seniority text, PESEL date codes and payroll periods, directly and by name.
#include <gtest/gtest.h>

#include "employees/seniority.hpp"
#include "employees/today.hpp"
#include "runtime/xbase/functions.hpp"
#include "system/system_by_name.hpp"

namespace {

rt::Date ymd(int y, int m, int d) { return rt::Date::from_ymd(y, m, d); }

// Builds the expected text from numbers. The year word is padded to six characters in all three
// forms, which keeps the text at 26 characters while the numbers have at most two digits. Only 2
// to 4 take "lata", so 22 takes "lat".
std::string seniority(int years, int months, int days) {
    char b[64];
    const char* word = years == 1 ? "rok,  " : years >= 2 && years <= 4 ? "lata, " : "lat,  ";
    std::snprintf(b, sizeof b, "%2d %s%2d mies., %2d dni ", years, word, months, days);
    return b;
}

// The question marks stand where the units digits of the years, months and days would be, so the
// text lines up with a real one.
const std::string kUnknown = " ?        ?         ?     ";

// Expected values agree with dateutil's relativedelta(end + 1 day, start).
TEST(Seniority, CountsWholeYearsMonthsAndDaysToTheDayAfterTheEnd) {
    // The end day itself counts, so the difference runs to the day after it. From 2010-01-31 to
    // 2010-03-01 the target is 2 March: one month on is clamped to 28 February, and two days
    // remain. From 2008-02-29 to 2012-02-28 the target is 29 February, exactly four years.
    struct Case {
        rt::Date start, end;
        int years, months, days;
    } cases[] = {
        {ymd(2010, 1, 31), ymd(2010, 3, 1), 0, 1, 2},
        // start day later than the end day: no borrowed month length, so never negative or short days
        {ymd(2010, 1, 31), ymd(2010, 2, 1), 0, 0, 2},
        {ymd(2010, 1, 30), ymd(2010, 2, 1), 0, 0, 3},
        {ymd(2010, 2, 28), ymd(2010, 3, 1), 0, 0, 2},
        {ymd(2010, 1, 15), ymd(2010, 3, 10), 0, 1, 24},
        {ymd(2015, 12, 31), ymd(2016, 2, 29), 0, 2, 1},
        // start day not after the end day
        {ymd(2000, 1, 1), ymd(2000, 12, 31), 1, 0, 0},
        {ymd(2000, 3, 5), ymd(2003, 7, 4), 3, 4, 0},
        {ymd(2001, 6, 15), ymd(2003, 6, 20), 2, 0, 6},
        {ymd(1990, 5, 10), ymd(2012, 5, 9), 22, 0, 0},
        {ymd(2008, 2, 29), ymd(2012, 2, 28), 4, 0, 0},
        {ymd(2008, 2, 29), ymd(2012, 2, 29), 4, 0, 1},
        {ymd(2020, 6, 15), ymd(2020, 6, 15), 0, 0, 1},
    };
    for (const auto& c : cases) {
        std::string text = hr::PODAJSTAZ(c.start, c.end);
        EXPECT_EQ(text, seniority(c.years, c.months, c.days)) << c.start.jdn() << " " << c.end.jdn();
        EXPECT_EQ(text.size(), hr::kSeniorityTextWidth);
    }
    // Literal texts pin the layout independently of the helper above. A span of 126 years does not
    // fit the two-digit field and shows as "**", which the helper could not produce, as its %2d
    // would widen.
    EXPECT_EQ(hr::PODAJSTAZ(ymd(2010, 1, 31), ymd(2010, 3, 1)), " 0 lat,   1 mies.,  2 dni ");
    EXPECT_EQ(hr::PODAJSTAZ(ymd(1900, 1, 1), ymd(2026, 12, 14)), "** lat,  11 mies., 14 dni ");
}

TEST(Seniority, MissingOrReversedDatesGiveTheQuestionMarkTextOfTheSameWidth) {
    EXPECT_EQ(kUnknown.size(), hr::kSeniorityTextWidth);
    EXPECT_EQ(hr::PODAJSTAZ(ymd(2010, 3, 2), ymd(2010, 3, 1)), kUnknown);
    EXPECT_EQ(hr::PODAJSTAZ(rt::Date(), ymd(2010, 3, 1)), kUnknown);
    // With the end left out, today is the end, so a start one day after the installed today counts
    // as reversed.
    hr::set_today_source([] { return ymd(2011, 3, 1); });
    EXPECT_EQ(hr::PODAJSTAZ(ymd(2011, 3, 2)), kUnknown);
}

TEST(Seniority, AnEmptyEndIsTodayFromTheInstalledClock) {
    hr::set_today_source([] { return ymd(2012, 5, 9); });
    EXPECT_EQ(hr::PODAJSTAZ(ymd(1990, 5, 10)), seniority(22, 0, 0));
    hr::register_system_functions();
    EXPECT_EQ(rt::functions().call("PODAJSTAZ", {rt::Value(ymd(2010, 5, 10))}).text(), seniority(2, 0, 0));
    // By name, an omitted end and an empty date both mean today, while a missing start gives the
    // question marks.
    EXPECT_EQ(rt::functions().call("PODAJSTAZ", {rt::Value(ymd(2010, 5, 10)), rt::Value(rt::Date())}).text(),
              seniority(2, 0, 0));
    EXPECT_EQ(rt::functions().call("PODAJSTAZ", {rt::Value(), rt::Value(ymd(2010, 5, 10))}).text(), kUnknown);
}

// The public PESEL rule: month + 80 (1800s), + 0 (1900s), + 20 (2000s), + 40 (2100s), + 60 (2200s).
TEST(Pesel, DateCodeFollowsTheCenturyOffsets) {
    // The code is the two-digit year, the month with its offset and the day: 2005-11-03 gives 05,
    // 11 + 20 = 31 and 03. Dates outside 1800 to 2299, and the empty date, give six spaces.
    struct Case {
        rt::Date d;
        const char* code;
    } cases[] = {
        {ymd(2005, 11, 3), "053103"},  {ymd(1999, 11, 3), "991103"},  {ymd(1999, 12, 31), "991231"},
        {ymd(2000, 1, 1), "002101"},   {ymd(2000, 2, 29), "002229"},  {ymd(2009, 9, 9), "092909"},
        {ymd(2010, 10, 10), "103010"}, {ymd(1900, 1, 1), "000101"},   {ymd(1899, 12, 31), "999231"},
        {ymd(1800, 1, 5), "008105"},   {ymd(2099, 12, 31), "993231"}, {ymd(2100, 1, 1), "004101"},
        {ymd(2250, 7, 4), "506704"},   {ymd(1799, 12, 31), "      "}, {ymd(2300, 1, 1), "      "},
        {rt::Date(), "      "},
    };
    for (const auto& c : cases) EXPECT_EQ(hr::F_PESEL(c.d), c.code) << c.code;
}

TEST(Pesel, NumberMatchesTheDateOnlyWithItsOwnCenturyCode) {
    // The date is compared with the leading six digits. Two accepted numbers differ in the month
    // digits alone and share the tail 12345, so this test does not cover the check digit. Blank or
    // empty numbers must fail even with an empty date, although F_PESEL returns blanks for that
    // date.
    struct Case {
        const char* pesel;
        rt::Date d;
        bool ok;
    } cases[] = {
        {"00210112345", ymd(2000, 1, 1), true},
        {"00010112345", ymd(2000, 1, 1), false},
        {"00010112345", ymd(1900, 1, 1), true},
        {"99123112345", ymd(1999, 12, 31), true},
        {"99323112345", ymd(1999, 12, 31), false},
        {"99323112345", ymd(2099, 12, 31), true},
        {"05310312345", ymd(2005, 11, 3), true},
        {"05310412345", ymd(2005, 11, 3), false},
        {"0531", ymd(2005, 11, 3), false},
        {"           ", rt::Date(), false},
        {"", rt::Date(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(hr::F_CZYPESEL(c.pesel, c.d), c.ok) << c.pesel;
    hr::register_system_functions();
    EXPECT_EQ(rt::functions().call("F_PESEL", {rt::Value(ymd(2005, 11, 3))}).text(), "053103");
    EXPECT_TRUE(rt::functions().call("F_CZYPESEL", {rt::Value("05310312345"), rt::Value(ymd(2005, 11, 3))}).logical());
}

TEST(Periods, StepAcrossYearEndsAndWrapTheTwoDigitYear) {
    // Periods are a two-digit year and a month, so 9912 is followed by 0001. Each row is checked
    // in both directions, which holds PREVRM to being the inverse of NEXTRM.
    struct Case {
        const char *period, *next;
    } cases[] = {{"0412", "0501"}, {"0501", "0502"}, {"0509", "0510"}, {"9912", "0001"},
                 {"9911", "9912"}, {"0001", "0002"}, {"0912", "1001"}};
    hr::register_system_functions();
    for (const auto& c : cases) {
        EXPECT_EQ(hr::NEXTRM(c.period), c.next) << c.period;
        EXPECT_EQ(hr::PREVRM(c.next), c.period) << c.next;
        EXPECT_EQ(rt::functions().call("NEXTRM", {rt::Value(c.period)}).text(), c.next);
        EXPECT_EQ(rt::functions().call("PREVRM", {rt::Value(c.next)}).text(), c.period);
    }
}

}  // namespace
