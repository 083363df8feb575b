// Working days and hours over real calendar tables: ranges that start before the calendar, months without rows,
// time off in lieu, the warnings of the check flag, and the state the functions leave behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar_fixture.hpp"
#include "catalog/areas.hpp"
#include "common/date_periods.hpp"

namespace {

// Checks the counts of working days and hours against a calendar generated for group S and the
// year 2024 alone, so a date outside that year meets no rows. Such a date counts as a day but
// brings no hours, and many of the expected figures rest on that rule. The functions are called
// directly and, through call(), by name with dynamic values; the named calls must also leave the
// work areas as they found them. Warnings arrive in a hook passed by the test or in the fixture's
// alerts.
class Counts : public CalendarFixture {
protected:
    void SetUp() override {
        CalendarFixture::SetUp();
        group("S");
        // A fatal assertion in SetUp keeps the test body from running, so no count is made on a
        // half-built calendar.
        ASSERT_EQ(hr::generate_year("S", 2024, {}), 366);
    }
};

TEST_F(Counts, RangesThatStartWhereTheCalendarHasNoRowsCountEveryRowInThem) {
    // 12 December days without rows, then the January working days of 2024 (1 January and 6 January holidays).
    EXPECT_EQ(hr::DAYPR("S", "", D(2023, 12, 20), D(2024, 1, 10)), 19);
    // The hours come only from the rows that exist: 2 to 5 and 8 to 10 January are 7 working days,
    // and 7 * 8 = 56. The 12 December days add to the day count and nothing here.
    EXPECT_EQ(hr::RBGPR("S", "", D(2023, 12, 20), D(2024, 1, 10)), 56);
    // A month of a year without rows: its calendar days, no hours.
    EXPECT_EQ(hr::DAYPR("S", "", D(2023, 2, 1), D(2023, 2, 28)), 28);
    EXPECT_EQ(hr::RBGPR("S", "", D(2023, 2, 1), D(2023, 2, 28)), 0);
    // An unknown group likewise.
    EXPECT_EQ(hr::DAYPR("X", "", D(2024, 4, 1), D(2024, 4, 30)), 30);
    EXPECT_EQ(hr::RBGPR("X", "", D(2024, 4, 1), D(2024, 4, 30)), 0);
    // An empty or reversed range counts nothing.
    EXPECT_EQ(hr::DAYPR("S", "", D(2024, 4, 30), D(2024, 4, 1)), 0);
    EXPECT_EQ(hr::DAYPR("S", "", {}, D(2024, 4, 1)), 0);
}

TEST_F(Counts, MonthsByYymmInTheEpochWindow) {
    struct Case {
        const char* yymm;
        int days;
        double hours;
    } cases[] = {{"2404", 21, 168}, {"2405", 20, 160}, {"2412", 20, 160}, {"2402", 21, 168},
                 {"4004", 30, 0},   {"2413", 0, 0},    {"24x4", 0, 0}};
    // April 1940, read from "4004", has no rows, so its 30 calendar days count without hours.
    // Month 13 and a letter among the digits give 0 rather than an error.
    for (auto c : cases) {
        EXPECT_EQ(hr::F_DNIMIES("S", "", c.yymm), c.days) << c.yymm;
        EXPECT_EQ(hr::F_RBGMIES("S", "", c.yymm), c.hours) << c.yymm;
    }
    // The window turns between 39 and 40: the first is read as 2039, the second as 1940.
    EXPECT_EQ(hr::yymm_first_day("3912"), D(2039, 12, 1));
    EXPECT_EQ(hr::yymm_first_day("4001"), D(1940, 1, 1));
}

TEST_F(Counts, TimeOffInLieuIsLeftOutOfTheEmployeesCounts) {
    absence("   101", D(2024, 4, 8), D(2024, 4, 9), "WS");  // Monday and Tuesday
    absence("   101", D(2024, 4, 15), D(2024, 4, 15), "UW");
    absence("   102", D(2024, 4, 10), D(2024, 4, 10), "WS");
    // April 2024 has 21 working days. The two WS days leave 19 days and 19 * 8 = 152 hours; the UW
    // day is not subtracted, and the WS day of 102 does not touch 101.
    EXPECT_EQ(hr::DAYPR("S", "   101", D(2024, 4, 1), D(2024, 4, 30)), 19);
    EXPECT_EQ(hr::RBGPR("S", "   101", D(2024, 4, 1), D(2024, 4, 30)), 152);
    EXPECT_EQ(hr::F_DNIMIES("S", "   101", "2404"), 19);
    EXPECT_EQ(hr::F_RBGMIES("S", "   101", "2404"), 152);
    EXPECT_EQ(hr::DAYPR("S", "   102", D(2024, 4, 1), D(2024, 4, 30)), 20);
    EXPECT_EQ(hr::DAYPR("S", "", D(2024, 4, 1), D(2024, 4, 30)), 21);

    // The wanted kinds are separated by semicolons. An absence of several days stays one entry
    // with its two end dates, so three days off make two entries here.
    auto list = hr::ABSENC2TAB("   101", "WS;UW");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].from, D(2024, 4, 8));
    EXPECT_EQ(list[0].to, D(2024, 4, 9));
    EXPECT_EQ(list[0].kind, "WS");
    EXPECT_EQ(list[1].kind, "UW");
    EXPECT_EQ(hr::ABSENC2TAB("   101", "WS").size(), 1u);
    EXPECT_TRUE(hr::ABSENC2TAB("", "WS").empty());
    EXPECT_TRUE(hr::ABSENC2TAB("   103", "WS").empty());
}

TEST_F(Counts, TheCheckWarnsItsCallerOfAMissingGroupOrYearAndCountsOn) {
    alerts.clear();
    std::vector<std::string> said;
    const hr::AlertHook check = [&said](std::string_view t) { said.emplace_back(t); };
    EXPECT_EQ(hr::DAYPR("X", "", D(2024, 4, 1), D(2024, 4, 30), check), 30);
    EXPECT_EQ(hr::DAYPR("S", "", D(2023, 12, 20), D(2024, 1, 10), check), 19);
    EXPECT_EQ(hr::DAYPR("S", "", D(2024, 4, 1), D(2024, 4, 30), check), 21);
    EXPECT_EQ(hr::DAYPR("S", "", D(2024, 4, 1), D(2024, 4, 30)), 21);
    EXPECT_EQ(hr::DAYPR("X", "", D(2024, 4, 1), D(2024, 4, 30)), 30);
    // Five counts give two messages, one for the unknown group and one for the year 2023. The
    // range inside 2024 is silent, and the last two calls pass no hook.
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "Brak grupy X w kalendarzu!!!");
    EXPECT_EQ(said[1], "Brak pełnego kalendarza dla grupy S na rok 2023!!!"_cp);
    EXPECT_TRUE(alerts.empty()) << "the count never reaches the screen itself";
}

TEST_F(Counts, ByNameTheCheckFlagWarnsThroughTheAlertHook) {
    struct Case {
        const char* group;
        rt::Value check;
        const char* alert;  // nullptr: none
    } cases[] = {
        {"X", rt::Value(true), "Brak grupy X w kalendarzu!!!"},
        {"X", rt::Value(false), nullptr},
        {"X", rt::Value(), nullptr},
        {"S", rt::Value(true), nullptr},
    };
    // A nil flag acts like false, and a known group with a full year stays silent even with the
    // flag on.
    for (const Case& c : cases) {
        alerts.clear();
        call("DAYPR", {c.group, rt::Value(), D(2024, 4, 1), D(2024, 4, 30), c.check});
        if (c.alert) {
            ASSERT_EQ(alerts.size(), 1u) << c.group;
            EXPECT_EQ(alerts[0], c.alert);
        } else {
            EXPECT_TRUE(alerts.empty()) << c.group << " " << c.check.is_nil();
        }
    }
}

TEST_F(Counts, ByNameTheyOpenWhatIsClosedAndRestoreWhatIsOpen) {
    EXPECT_EQ(call("DAYPR", {"S", rt::Value(), D(2024, 4, 1), D(2024, 4, 30)}).number(), 21);
    EXPECT_EQ(call("RBGPR", {"S", rt::Value(), D(2024, 4, 1), D(2024, 4, 30)}).number(), 168);
    EXPECT_EQ(call("F_DNIMIES", {"S", "", "2405"}).number(), 20);
    EXPECT_EQ(call("F_RBGMIES", {"S", "", "2405"}).number(), 160);
    EXPECT_EQ(call("CZYTAJKALEN", {"S"}).text(), "Grupa S             ");
    EXPECT_EQ(call("CZYTAJKALEN", {"Q"}).text(), "?");
    EXPECT_EQ(call("CZAS", {N(7.20)}).number(), 7.33);
    EXPECT_EQ(call("RBGTOCZAS", {N(7.33)}).number(), 7.20);
    EXPECT_EQ(call("LICZRBGDZIEN", {N(22), N(6), N(0), N(0), N(0), N(0), N(0), N(0)}).number(), 8);
    EXPECT_EQ(call("ABSENC2TAB", {"", "WS"}).array_items().size(), 0u);
    // Nothing was left open.
    EXPECT_EQ(ws().area_of("KALEN"), 0);
    EXPECT_EQ(ws().area_of("KALENGR"), 0);
    EXPECT_EQ(ws().area_of("ABSENC"), 0);

    // Open in the caller's hands, on a record and under natural order, with another area selected.
    ASSERT_TRUE(hr::KELPOPEN(hr::kKalenId));
    int area = ws().current_number();
    // Order 0 and record 40 make a state that a count over the whole year would disturb if it did
    // not put it back.
    ws().area(area).set_order(0);
    ws().area(area).go_to(40);
    ASSERT_TRUE(hr::KELPOPEN(hr::kKalengrId));
    int selected = ws().current_number();
    // KOLDNIROB counts the working days from 1 January up to the given date, so 31 December covers
    // the whole year.
    EXPECT_EQ(call("RBGPR", {"S", "", D(2024, 1, 1), D(2024, 12, 31)}).number(), 8 * hr::KOLDNIROB(D(2024, 12, 31)));
    EXPECT_EQ(ws().current_number(), selected);
    EXPECT_EQ(ws().area(area).recno(), 40u);
    EXPECT_EQ(ws().area(area).order(), 0);
    EXPECT_TRUE(ws().area(area).used());
    // Missing arguments come from the current calendar row: 9 February 2024 (record 40) is a working day.
    EXPECT_EQ(call("LICZRBGDZIEN", {}).number(), 8);
    // Only the nil start is taken from the row, whose work begins at 8; the given end replaces the
    // row's own, so 12 - 8 = 4.
    EXPECT_EQ(call("LICZRBGDZIEN", {rt::Value(), N(12)}).number(), 4);
}

TEST_F(Counts, DailyNormOfAGroupInDecimalHours) {
    group("P", 7.30);
    // The norm is given as hours.minutes, so 7.30 is 7 hours 30 minutes and comes back as 7.5. An
    // unknown group has a norm of 0.
    EXPECT_EQ(hr::group_daily_norm("P"), 7.5);
    EXPECT_EQ(hr::group_daily_norm("S"), 8);
    EXPECT_EQ(hr::group_daily_norm("Q"), 0);
}

}  // namespace
