// Opening the new HR year: which year opens, the list texts of the messages, a year closed for every employed
// person with the leave carried over, a run that another station's lock leaves unopened and a second run after.
#include <gtest/gtest.h>

#include "employees/today.hpp"
#include "employees/year/new_year.hpp"
#include "startup/stores/stores.hpp"
#include "worktime/generation.hpp"
#include "year_fixture.hpp"

namespace {

class NewYear : public YearFixture {
protected:
    // Reads the whole set of settings and changes one item before storing it, so that the other
    // settings keep their values.
    void open_year(int y) {
        hr::Items items = hr::INICKADUP();
        items[3] = rt::Value::integer(y);
        ASSERT_TRUE(hr::ZAPKADRYUP(items));
    }
    // Reads back what open_year() stores: item 4 counted from one is items[3] counted from zero.
    int stored_year() { return static_cast<int>(hr::KADRYUP(4, true).number()); }
    // A question callback for runs that should have nothing to ask. It marks the test as failed
    // but lets the run go on with the answer 0.
    static int never_asked(const std::string&, int) {
        ADD_FAILURE() << "asked";
        return 0;
    }
};

TEST(NewYearRule, TheYearAfterTheOpenOneOnceItHasBegun) {
    struct Case {
        int open, today, opens;
    };
    // Years open one at a time: 2023 in 2025 gives 2024, not 2025. Zero means there is nothing to
    // open, which also holds when the open year is ahead of today's.
    for (const Case& k : {Case{2024, 2025, 2025}, Case{2023, 2025, 2024}, Case{2025, 2025, 0}, Case{2026, 2025, 0}})
        EXPECT_EQ(hr::year_to_open(k.open, k.today), k.opens) << k.open << " in " << k.today;
}

// The codes joined by ", ", a ";" before the first and before every code that would make its line longer than 48.
TEST(NewYearRule, ListsOfCodesBrokenIntoLinesOf48) {
    // The codes grow from two to three characters at G10, which changes how many fit on a line.
    auto codes = [](int n) {
        std::vector<std::string> out;
        for (int i = 1; i <= n; ++i) out.push_back("G" + std::to_string(i));
        return out;
    };
    // The text stops inside a word on purpose: a single group completes it with "y:", several with
    // ":" alone. No groups give no message at all.
    const std::string head = "Proszę wygenerować kalendarz na nowy rok dla grup"_cp;
    EXPECT_EQ(hr::missing_calendar_message({}), "");
    EXPECT_EQ(hr::missing_calendar_message({"S"}), head + "y:;\"S\"");
    // "G1", ... is 4 characters, with ", " 6: eight fit a line of 48.
    EXPECT_EQ(hr::missing_calendar_message(codes(7)),
              head + ":;\"G1\", \"G2\", \"G3\", \"G4\", \"G5\", \"G6\", \"G7\"");
    std::string twenty = head + ":;";
    // The comma and space at the end count towards the 48. The first line is 8 x 6 = 48, the
    // second 6 + 6 x 7 = 48, so both are exactly full.
    const std::string lines[] = {"\"G1\", \"G2\", \"G3\", \"G4\", \"G5\", \"G6\", \"G7\", \"G8\", ",
                                 "\"G9\", \"G10\", \"G11\", \"G12\", \"G13\", \"G14\", \"G15\", ",
                                 "\"G16\", \"G17\", \"G18\", \"G19\", \"G20\""};
    twenty += lines[0] + ";" + lines[1] + ";" + lines[2];
    for (const std::string& l : lines) EXPECT_LE(l.size(), 48u);
    EXPECT_EQ(hr::missing_calendar_message(codes(20)), twenty);
    // A code longer than a line still gets its own.
    EXPECT_EQ(hr::message_list({std::string(50, 'X'), "A"}, ""), ";" + std::string(50, 'X') + ", ;A");
}

TEST_F(NewYear, TheYearToOpenIsReadAgainFromTheStore) {
    // A date late in the year: with 2025 already open the answer is 0, however near the next year
    // is.
    hr::set_today_source([] { return D(2025, 12, 10); });
    open_year(2024);
    EXPECT_EQ(hr::next_hr_year(), 2025);
    open_year(2025);  // as another station would
    EXPECT_EQ(hr::next_hr_year(), 0);
    hr::set_today_source([] { return D(2025, 1, 2); });
    open_year(2023);
    EXPECT_EQ(hr::next_hr_year(), 2024);
}

TEST_F(NewYear, ClosesTheYearForTheEmployedAndOpensTheNext) {
    hr::set_today_source([] { return D(2025, 1, 5); });
    open_year(2024);
    ASSERT_GT(hr::generate_year("S", 2025, {}), 0);
    // This group gets no calendar for 2025, so it is the one reported in done.groups; "S" has its
    // calendar from the line above.
    ASSERT_TRUE(hr::add_group("B", "Bez kalendarza", 8));
    person("   001", D(2020, 1, 1), D(2010, 1, 1));
    row("   001", D(2023, 12, 31), "BZ", 2, 16);
    row("   001", D(2024, 1, 1), "UN", 26, 208);
    row("   001", D(2024, 4, 1), "UD", 3, 24);
    absence("   001", D(2024, 7, 1), D(2024, 7, 5), "UW", 5, 40);
    person("   002", D(2020, 1, 1), D(2010, 1, 1), "M", D(2024, 6, 30));  // dismissed: not touched
    row("   002", D(2024, 1, 1), "UN", 26, 208);

    std::vector<std::string> asked;
    // The answer 1 agrees to carry the additional days over, which gives the "UD" row dated 1
    // January 2025 checked below.
    const hr::YearClosing done = hr::close_hr_year(2025, [&](const std::string& text, int) {
        asked.push_back(text);
        return 1;
    });
    EXPECT_TRUE(done.ran);
    EXPECT_TRUE(done.stored);
    EXPECT_TRUE(done.failed.empty());
    EXPECT_EQ(done.groups, std::vector<std::string>{"B"});
    // Only one question, since only the employed person has a "UD" row.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(stored_year(), 2025);
    // 16 + 208 + 24 (the additional days in hours) - 40.
    EXPECT_EQ(rows_of("   001", "BZ "),
              (std::vector<Short>{{D(2023, 12, 31), 2, 16, false}, {D(2024, 12, 31), 26, 208, false}}));
    EXPECT_EQ(rows_of("   001", "UD "),
              (std::vector<Short>{{D(2024, 4, 1), 3, 24, false}, {D(2025, 1, 1), 3, 24, false}}));
    EXPECT_EQ(rows_of("   001", "UN "),
              (std::vector<Short>{{D(2024, 1, 1), 26, 208, false}, {D(2025, 1, 1), 26, 208, false}}));
    // The person dismissed during the year gets neither a closing balance nor a row for the new
    // year.
    EXPECT_EQ(rows_of("   002", "BZ "), std::vector<Short>{});
    EXPECT_EQ(rows_of("   002", "UN "), (std::vector<Short>{{D(2024, 1, 1), 26, 208, false}}));
    // The counters of the new year: the additional days carried.
    go_to("   001");
    auto& wa = area("PRACOW");
    EXPECT_EQ(wa.get_number(wa.field_index("URLDOD")), 3);
}

TEST_F(NewYear, ARowAnotherStationHoldsLeavesTheYearUnopenedUntilASecondRun) {
    hr::set_today_source([] { return D(2025, 1, 5); });
    open_year(2024);
    ASSERT_GT(hr::generate_year("S", 2025, {}), 0);
    // Both people have the same rows, so the lock is the only difference between them.
    for (const char* number : {"   011", "   012"}) {
        person(number, D(2020, 1, 1), D(2010, 1, 1));
        row(number, D(2024, 1, 1), "UN", 26, 208);
        row(number, D(2024, 12, 31), "BZ", 1, 8);  // an automatic balance of an earlier run
    }
    {
        // Holds the balance row the run has to rewrite for 012. The block ends the hold, so the
        // second run finds the row free.
        auto other = hold("URLOP", record_of("   012", D(2024, 12, 31), "BZ "));
        ASSERT_TRUE(other->taken());
        const hr::YearClosing done = hr::close_hr_year(2025, never_asked);
        EXPECT_TRUE(done.ran);
        EXPECT_FALSE(done.stored);
        // One person who could not be closed is enough to keep 2024 open. The number is reported
        // without its leading spaces.
        EXPECT_EQ(done.failed, std::vector<std::string>{"012"});
        EXPECT_EQ(stored_year(), 2024);
        EXPECT_EQ(rows_of("   012", "BZ "), (std::vector<Short>{{D(2024, 12, 31), 1, 8, false}}));
    }
    const hr::YearClosing again = hr::close_hr_year(2025, never_asked);
    EXPECT_TRUE(again.stored);
    EXPECT_TRUE(again.failed.empty());
    EXPECT_EQ(stored_year(), 2025);
    for (const char* number : {"   011", "   012"}) {
        SCOPED_TRACE(number);
        // The balance of the earlier run is replaced, not added to: 26 days, not 27, and still a
        // single row per person.
        EXPECT_EQ(rows_of(number, "BZ "), (std::vector<Short>{{D(2024, 12, 31), 26, 208, false}}));
        // One row for 2025 each, so repeating the run does not give anyone the new year's leave
        // twice.
        EXPECT_EQ(rows_of(number, "UN "),
                  (std::vector<Short>{{D(2024, 1, 1), 26, 208, false}, {D(2025, 1, 1), 26, 208, false}}));
    }
}

// A data set two years behind is brought forward one year per run.
TEST_F(NewYear, TwoYearsBehindTakeTwoRuns) {
    hr::set_today_source([] { return D(2025, 3, 1); });
    open_year(2023);
    person("   021", D(2020, 1, 1), D(2010, 1, 1));
    // The only leave entered by hand; the row for 2024 that the second run counts has to come from
    // the first.
    row("   021", D(2023, 1, 1), "UN", 26, 208);
    ASSERT_EQ(hr::next_hr_year(), 2024);
    EXPECT_TRUE(hr::close_hr_year(2024, never_asked).stored);
    ASSERT_EQ(hr::next_hr_year(), 2025);
    EXPECT_TRUE(hr::close_hr_year(2025, never_asked).stored);
    EXPECT_EQ(hr::next_hr_year(), 0);
    // The second balance builds on the first: 26 + 26 = 52 days and 208 + 208 = 416 hours.
    EXPECT_EQ(rows_of("   021", "BZ "),
              (std::vector<Short>{{D(2023, 12, 31), 26, 208, false}, {D(2024, 12, 31), 52, 416, false}}));
}

}  // namespace
