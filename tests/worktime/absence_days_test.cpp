// Days of an absence on a generated calendar: working-day kinds against calendar kinds, days without a calendar
// row, the warning given to the caller (or, by name, to the alert hook), and DATASI as the inverse of DAYSI.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "calendar_fixture.hpp"
#include "runtime/format/date_functions.hpp"
#include "worktime/absence_days.hpp"

namespace {

// The calendar of 2024 for group "S" (norm 8).
class AbsenceDays : public CalendarFixture {
protected:
    void SetUp() override {
        CalendarFixture::SetUp();
        group("S", 8);
        ASSERT_GT(hr::generate_year("S", 2024, {}), 0);
    }
};

TEST_F(AbsenceDays, WorkingDayKindsLeaveOutTheCalendarsDaysOff) {
    struct Case {
        rt::Date from, to;
        const char* kind;
        int days;
    } cases[] = {
        // Mon 29 April .. Sun 5 May 2024: 1 and 3 May are holidays, 4-5 May a weekend.
        {D(2024, 4, 29), D(2024, 5, 5), "UW", 3},
        {D(2024, 4, 29), D(2024, 5, 5), "OZ", 3},
        {D(2024, 4, 29), D(2024, 5, 5), "UZ", 3},
        {D(2024, 4, 29), D(2024, 5, 5), "CD", 7},
        {D(2024, 4, 29), D(2024, 5, 5), "OP", 7},
        {D(2024, 6, 8), D(2024, 6, 9), "UW", 0},  // a weekend only
        {D(2024, 6, 8), D(2024, 6, 9), "CD", 2},
        {D(2024, 6, 10), D(2024, 6, 10), "NN", 1},
        {D(2024, 6, 10), D(2024, 6, 9), "UW", 0},  // end before start
        // 30-31 December are working days; January 2025 has no calendar: every day of it counts.
        {D(2024, 12, 30), D(2025, 1, 5), "UW", 7},
        {D(2025, 1, 6), D(2025, 1, 12), "SK", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hr::DAYSI("S", c.from, c.to, c.kind), c.days) << rt::fmt::dtos(c.from) << " " << c.kind;
    EXPECT_EQ(hr::DAYSI("X", D(2024, 6, 8), D(2024, 6, 9), "UW"), 2) << "a group without a calendar";
}

TEST_F(AbsenceDays, AMissingDayIsReportedOnceToTheCallerWhenAsked) {
    alerts.clear();
    std::vector<std::string> said;
    const hr::AlertHook warn = [&said](std::string_view t) { said.emplace_back(t); };
    EXPECT_EQ(hr::DAYSI("S", D(2024, 12, 27), D(2025, 1, 10), "UW", warn), 13);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Brak pełnego kalendarza dla grupy S!!!"_cp);
    said.clear();
    EXPECT_EQ(hr::DAYSI("S", D(2024, 6, 3), D(2024, 6, 9), "UW", warn), 5);
    EXPECT_TRUE(said.empty());
    // Not asked: nothing is said, the days are the same.
    EXPECT_EQ(hr::DAYSI("S", D(2024, 12, 27), D(2025, 1, 10), "UW"), 13);
    EXPECT_TRUE(alerts.empty()) << "the rule never reaches the screen itself";
}

TEST_F(AbsenceDays, DatasiGivesTheDayAfterTheLastDay) {
    struct Case {
        rt::Date from;
        int days;
        const char* kind;
        rt::Date after;
    } cases[] = {
        {D(2024, 6, 7), 1, "UW", D(2024, 6, 8)},    // Friday: the weekend after it is not taken
        {D(2024, 6, 7), 2, "UW", D(2024, 6, 11)},   // Friday and Monday
        {D(2024, 6, 7), 2, "CD", D(2024, 6, 9)},    // calendar days
        {D(2024, 6, 8), 1, "UW", D(2024, 6, 11)},   // starts on a Saturday: Monday is its day
        {D(2024, 4, 30), 2, "OZ", D(2024, 5, 3)},   // over the 1 May holiday
        {D(2024, 12, 31), 3, "UW", D(2025, 1, 3)},  // no calendar after the year: every day counts
        {D(2024, 6, 7), 0, "UW", D(2024, 6, 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hr::DATASI("S", c.from, c.days, c.kind), c.after)
            << rt::fmt::dtos(c.from) << " " << c.days << " " << c.kind;
}

TEST_F(AbsenceDays, DaysiOverDatasiGivesTheDaysBack) {
    std::mt19937 rng(20240614);
    std::uniform_int_distribution<int> start(0, 400), length(0, 60), kind(0, 4);
    const char* kinds[] = {"UW", "CD", "OZ", "OP", "NU"};
    for (int i = 0; i < 300; ++i) {
        const rt::Date from = D(2024, 1, 1) + start(rng);
        const int n = length(rng);
        const char* k = kinds[kind(rng)];
        const rt::Date after = hr::DATASI("S", from, n, k);
        EXPECT_EQ(hr::DAYSI("S", from, after - 1, k), n) << rt::fmt::dtos(from) << " " << n << " " << k;
    }
}

TEST_F(AbsenceDays, ByName) {
    EXPECT_EQ(
        call("DAYSI", {rt::Value("S"), rt::Value(D(2024, 4, 29)), rt::Value(D(2024, 5, 5)), rt::Value("UW")}).number(),
        3);
    EXPECT_EQ(call("DATASI", {rt::Value("S"), rt::Value(D(2024, 6, 7)), rt::Value::integer(2), rt::Value("UW")}).date(),
              D(2024, 6, 11));
    // The fifth argument asks for the warning; by name it goes to the alert hook.
    struct Case {
        rt::Value warn;
        std::size_t alerts;
    } cases[] = {{rt::Value(true), 1}, {rt::Value(false), 0}, {rt::Value(), 0}};
    for (const Case& c : cases) {
        alerts.clear();
        EXPECT_EQ(call("DAYSI",
                       {rt::Value("S"), rt::Value(D(2024, 12, 27)), rt::Value(D(2025, 1, 10)), rt::Value("UW"), c.warn})
                      .number(),
                  13);
        ASSERT_EQ(alerts.size(), c.alerts) << c.warn.is_nil();
        if (c.alerts) {
            EXPECT_EQ(alerts[0], "Brak pełnego kalendarza dla grupy S!!!"_cp);
        }
    }
}

}  // namespace
