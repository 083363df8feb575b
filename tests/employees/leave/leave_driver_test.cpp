// The due-leave driver on real tables with a small leave rule of the test's own: the rows of a year, hand-entered
// rows, hours before 2004, the candidate dates, the history changes, a row held by another process, and no rules.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "catalog/opener.hpp"
#include "leave_fixture.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "support/child_process.hpp"

namespace {

using rt::Value;

// 20 days under 10 years of seniority, 26 from 10 years, 10 for seasonal work (the leave rules are another
// part's; this one only has to give different numbers on different dates).
double small_rule(const hr::LeaveInputs& in) {
    rt::Date start = in.seniority_start, d = in.reference;
    // The seasonal test comes first, so it overrides seniority however long that is. The position
    // is upper-cased before the search, so "sezon" counts as well.
    if (rt::upper(in.position).find("SEZON") != std::string::npos) return 10;
    int years = rt::fmt::year(d) - rt::fmt::year(start);
    // Completed years: the month and day are compared as one number. With a start of 30 June 2014,
    // 1 January 2024 gives 10, then 101 < 630 takes one off: 9 years, 20 days. On 30 June 2024,
    // 630 is not below 630, so it stays 10 and gives 26 days.
    if (rt::fmt::month(d) * 100 + rt::fmt::day(d) < rt::fmt::month(start) * 100 + rt::fmt::day(start)) --years;
    return years >= 10 ? 26 : 20;
}

// Every test starts with small_rule installed. A test that needs other numbers calls install_rules
// again, which replaces the whole set of rules, and recompute then runs the driver as the employee
// register would, with the employee table standing on the person.
class LeaveDriver : public LeaveFixture {
protected:
    void SetUp() override {
        LeaveFixture::SetUp();
        install_rules(small_rule);
    }
    // Wraps the rule so that each call also notes how many FTE periods the driver passed in. The
    // wrapper keeps a pointer to this fixture, so it may be called only while the test is alive;
    // SetUp installs a fresh one for the next test of this class.
    void install_rules(std::function<double(const hr::LeaveInputs&)> rule) {
        hr::LeaveRules r;
        r.entitlement = [this, rule](const hr::LeaveInputs& in) {
            fte_seen.push_back(in.fte.size());
            return rule(in);
        };
        r.absence_months = [](std::string_view, int) { return 0; };
        // One period for whoever is asked about, starting at the date the driver gives. The inputs
        // of each entitlement call should therefore carry a list of length 1, whatever the history
        // table holds.
        r.fte_periods = [](std::string_view, rt::Date since) { return hr::FteList{{since, 1000, rt::Date()}}; };
        hr::set_leave_rules(std::move(r));
    }
    // Runs the driver for the employee the employee table is on.
    void recompute(const std::string& number, int year) {
        auto& pracow = area("PRACOW");
        // Order 0 is the plain record order, so the walk meets every employee whichever index was
        // active before.
        pracow.set_order(0);
        for (pracow.go_top(); !pracow.eof(); pracow.skip())
            if (pracow.get_text(pracow.field_index("NREWID")) == number) break;
        // Stops the helper when the number is unknown, before the driver can run at the end of the
        // table. An ASSERT in a helper returns from the helper only; the test itself goes on and
        // fails.
        ASSERT_FALSE(pracow.eof());
        hr::LICZURLOP(number, year);
    }
    // An expected row as the driver writes it: the code padded to three characters, as the field
    // gives it back, no hand mark and the driver's own text. Hours are a separate argument because
    // they are not days times 8 in the years before 2004.
    static Row automatic(const char* n, rt::Date d, int days, double hours) {
        return {n, "UN ", d, days, hours, false, "Urlop należny"_cp};
    }
    // The number of FTE periods seen by each entitlement call, over all runs of the driver in the
    // test.
    std::vector<std::size_t> fte_seen;
};

// Seniority from 30 June 2014 reaches ten years within 2024, so the year needs two rows: 20 days
// from 1 January and 26 from 30 June. The 99-day row lies in the same year with the same code and
// must go; the rows around it differ in year, code or employee and must stay.
TEST_F(LeaveDriver, AYearIsWrittenAgainTheSameWayAndOtherRowsStay) {
    employee("   101", D(2020, 1, 1), D(2014, 6, 30));
    history("   101", D(2020, 1, 1), 1, "KIER");
    leave_row("   101", D(2024, 3, 1), 99, false);  // an automatic row of the year: replaced
    leave_row("   101", D(2023, 1, 1), 20, false);  // another year
    leave_row("   101", D(2024, 1, 1), 5, false, "BZ");
    leave_row("   102", D(2024, 1, 1), 20, false);  // another employee
    // In the order rows() sorts by: employee, code, date. That puts BZ before UN although its
    // record was added later. The text "stary" marks a row the driver has not touched.
    const std::vector<Row> expected = {
        {"   101", "BZ ", D(2024, 1, 1), 5, 40, false, "stary"},
        {"   101", "UN ", D(2023, 1, 1), 20, 160, false, "stary"},
        automatic("   101", D(2024, 1, 1), 20, 160),
        automatic("   101", D(2024, 6, 30), 26, 208),  // ten years of seniority
        {"   102", "UN ", D(2024, 1, 1), 20, 160, false, "stary"},
    };
    recompute("   101", 2024);
    EXPECT_EQ(rows(), expected);
    // The count includes deleted records, so a second run that appended its rows instead of
    // reusing the deleted ones would raise it.
    std::uint32_t records = area("URLOP").reccount();
    recompute("   101", 2024);
    EXPECT_EQ(rows(), expected);
    // The rows deleted by the second run were used again.
    EXPECT_EQ(area("URLOP").reccount(), records);
    for (std::size_t n : fte_seen) EXPECT_EQ(n, 1u);
    EXPECT_TRUE(alerts.empty());
}

// The seniority day is the 30th, so the candidate dates of 2024 are 1 January and then the 30th of
// each month, 29 in February. A change on 15 March falls between two of them, and the hand-entered
// rows are placed on the candidates 30 March and 30 June.
TEST_F(LeaveDriver, HandEnteredRowsAreNeitherReplacedNorMoved) {
    struct Case {
        const char* what;
        const char* number;
        rt::Date hand;  // a row entered by hand (empty: none)
        int hand_days;
        bool seasonal_from_march;
        std::vector<Row> expected;
    } cases[] = {
        {"a change of position moves the next automatic row to its date",
         "   201",
         {},
         0,
         true,
         {automatic("   201", D(2024, 1, 1), 20, 160), automatic("   201", D(2024, 3, 15), 10, 80)}},
        {"a hand-entered row after the change stays where it is",
         "   202",
         D(2024, 3, 30),
         10,
         true,
         {automatic("   202", D(2024, 1, 1), 20, 160),
          automatic("   202", D(2024, 3, 15), 10, 80),
          {"   202", "UN ", D(2024, 3, 30), 10, 80, true, "wpisany"}}},
        {"a hand-entered row on a candidate date takes its place",
         "   203",
         D(2024, 6, 30),
         25,
         false,
         {automatic("   203", D(2024, 1, 1), 20, 160), {"   203", "UN ", D(2024, 6, 30), 25, 200, true, "wpisany"}}},
    };
    for (const auto& c : cases) {
        // The cases share one set of tables and nothing is emptied between them, so each has an
        // employee number of its own and its rows are filtered out of the whole table below.
        employee(c.number, D(2020, 1, 1), D(2014, 6, 30));
        history(c.number, D(2020, 1, 1), 1, "KIER");
        // From this date small_rule gives 10 days, and 10 * 8 = 80 hours. It still gives 10 on 30
        // June, when ten years are reached, so no further row is expected there.
        if (c.seasonal_from_march) history(c.number, D(2024, 3, 15), 1, "SEZON");
        if (!c.hand.empty()) leave_row(c.number, c.hand, c.hand_days, true);
        // The second run meets the automatic rows of the first beside the hand-entered one and has
        // to end with the same result.
        for (int run = 1; run <= 2; ++run) {
            recompute(c.number, 2024);
            std::vector<Row> mine;
            for (const auto& r : rows())
                if (std::get<0>(r) == c.number) mine.push_back(r);
            EXPECT_EQ(mine, c.expected) << c.what << ", run " << run;
        }
    }
}

// Ten years are reached on 30 June 2003, so 2003 has a row of 20 and a row of 26 days, both with 0
// hours. In 2004 the rule gives 26 all year, hence one row, now with 26 * 8 = 208 hours. The
// employee has no history rows, which does not stop the driver.
TEST_F(LeaveDriver, RowsBefore2004CountDaysOnly) {
    employee("   301", D(1995, 1, 1), D(1993, 6, 30));
    recompute("   301", 2003);
    recompute("   301", 2004);
    EXPECT_EQ(rows(),
              (std::vector<Row>{automatic("   301", D(2003, 1, 1), 20, 0), automatic("   301", D(2003, 6, 30), 26, 0),
                                automatic("   301", D(2004, 1, 1), 26, 208)}));
}

// The dismissal on 15 May 2024 comes before the tenth anniversary on 30 June, so the row of 26
// days is not written. The run for 2025 lies wholly after the dismissal and adds nothing.
TEST_F(LeaveDriver, DismissalEndsTheRows) {
    employee("   401", D(2020, 1, 1), D(2014, 6, 30), D(2024, 5, 15));
    recompute("   401", 2024);
    recompute("   401", 2025);
    EXPECT_EQ(rows(), (std::vector<Row>{automatic("   401", D(2024, 1, 1), 20, 160)}));
}

// The same day in each month up to December, or the month's last day where it does not exist. Day
// 31 in February 2024 steps down over 30 to 29; the day is taken afresh for each month, so March
// is back at 31.
std::vector<rt::Date> monthly(int year, int from_month, int day) {
    std::vector<rt::Date> out;
    for (int m = from_month; m <= 12; ++m) {
        int d = day;
        while (!rt::is_valid_ymd(year, m, d)) --d;
        out.push_back(D(year, m, d));
    }
    return out;
}
// The sorted union of two date lists. std::unique drops only neighbouring duplicates, so the sort
// has to come before it.
std::vector<rt::Date> merged(std::vector<rt::Date> a, const std::vector<rt::Date>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

// In the year of hire the dates follow both the hire day and the seniority day; in a later year
// the hire day no longer counts. A monthly date before the hire is left out: with seniority from
// the 5th and a hire on 10 February, the first one is 5 March.
TEST_F(LeaveDriver, CandidateDatesAreTheAnniversariesInTheYear) {
    struct Case {
        const char* what;
        int year;
        // The start is the first date of every expected list: the hire date in the year of hire, 1
        // January in the other cases. It stays as the single date when the hire comes after the
        // year.
        rt::Date start, hire, seniority;
        std::vector<rt::Date> expected;
    } cases[] = {
        {"hired 10 February, seniority from the 30th", 2023, D(2023, 2, 10), D(2023, 2, 10), D(2000, 1, 30),
         merged(merged({D(2023, 2, 10), D(2023, 2, 28)}, monthly(2023, 3, 30)), monthly(2023, 3, 10))},
        {"the same in a leap year", 2024, D(2024, 2, 10), D(2024, 2, 10), D(2000, 1, 30),
         merged(merged({D(2024, 2, 10), D(2024, 2, 29)}, monthly(2024, 3, 30)), monthly(2024, 3, 10))},
        {"a seniority day before the hire day", 2023, D(2023, 2, 10), D(2023, 2, 10), D(2000, 1, 5),
         merged(merged({D(2023, 2, 10)}, monthly(2023, 3, 5)), monthly(2023, 3, 10))},
        {"a later year: only the seniority anniversaries", 2024, D(2024, 1, 1), D(2023, 2, 10), D(2000, 1, 31),
         merged({D(2024, 1, 1)}, monthly(2024, 1, 31))},
        {"hired after the year", 2022, D(2022, 1, 1), D(2023, 2, 10), D(2000, 1, 30), {D(2022, 1, 1)}},
        {"no seniority start, hire year",
         2023,
         D(2023, 11, 20),
         D(2023, 11, 20),
         {},
         {D(2023, 11, 20), D(2023, 12, 20)}},
        {"no seniority start, later year", 2024, D(2024, 1, 1), D(2023, 11, 20), {}, {D(2024, 1, 1)}},
        {"hired on 31 December", 2023, D(2023, 12, 31), D(2023, 12, 31), D(2000, 1, 15), {D(2023, 12, 31)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hr::WYPELDURL(c.year, c.start, c.hire, c.seniority), c.expected) << c.what;
        // The same function through its registered name. The dates were compared above, so the
        // number of items is enough to show that the arguments arrive in the right places.
        Value byname = rt::functions().call(
            "WYPELDURL", {Value::number(c.year, 0), Value(c.start), Value(c.hire), Value(c.seniority)});
        ASSERT_EQ(byname.array_items().size(), c.expected.size()) << c.what;
    }
}

// Rows that change nothing for leave are folded into the entry before them. That entry keeps its
// first date but takes the later position, as the case of KIER followed by SPRZED shows: dated
// 2020, named SPRZED.
TEST_F(LeaveDriver, HistoryChangesThatMatterForLeave) {
    struct Change {
        rt::Date date;
        double fte;
        std::string position;
    };
    struct Case {
        const char* what;
        std::vector<Change> rows;
        // Positions come back as the field stores them, padded to six characters, and in the case
        // they were typed in.
        std::vector<hr::HistoryChange> expected;
    } cases[] = {
        {"FTE 1 to 0 and back is one entry",
         {{D(2020, 1, 1), 1, "KIER"}, {D(2021, 1, 1), 0, "KIER"}, {D(2022, 1, 1), 1, "KIER"}},
         {{D(2020, 1, 1), 1, "KIER  "}}},
        {"FTE 1 to 0.5 is a new one",
         {{D(2020, 1, 1), 1, "KIER"}, {D(2021, 1, 1), 0.5, "KIER"}},
         {{D(2020, 1, 1), 1, "KIER  "}, {D(2021, 1, 1), 0.5, "KIER  "}}},
        {"another position is not",
         {{D(2020, 1, 1), 1, "KIER"}, {D(2021, 1, 1), 1, "SPRZED"}},
         {{D(2020, 1, 1), 1, "SPRZED"}}},
        {"to an apprentice",
         {{D(2020, 1, 1), 1, "KIER"}, {D(2021, 1, 1), 1, "UCZEŃ"_cp}},
         {{D(2020, 1, 1), 1, "KIER  "}, {D(2021, 1, 1), 1, "UCZEŃ "_cp}}},
        {"from an apprentice",
         {{D(2020, 1, 1), 1, "uczen"}, {D(2021, 1, 1), 1, "KIER"}},
         {{D(2020, 1, 1), 1, "uczen "}, {D(2021, 1, 1), 1, "KIER  "}}},
        {"to seasonal work",
         {{D(2020, 1, 1), 1, "KIER"}, {D(2021, 1, 1), 1, "sezon"}},
         {{D(2020, 1, 1), 1, "KIER  "}, {D(2021, 1, 1), 1, "sezon "}}},
        {"no history", {}, {}},
    };
    int n = 500;
    for (const auto& c : cases) {
        // Three blanks and three digits, from "   501" on, so each case reads a history that no
        // other case has written to.
        std::string number = "   " + std::to_string(++n);
        for (const auto& r : c.rows) history(number, r.date, r.fte, r.position);
        // A row of somebody else after the employee's own: reading past the last own row would add
        // an entry of 0.25 FTE, and in the case without history it would be the only one.
        history("   999", D(2021, 6, 1), 0.25, "INNY");
        auto& pops = area("POPS");
        // POPSZMIANY reads the table through the shared work area, so it has to leave the record
        // position as it found it for whoever is using the table.
        std::uint32_t at = pops.recno();
        EXPECT_EQ(hr::POPSZMIANY(number), c.expected) << c.what;
        EXPECT_EQ(pops.recno(), at) << c.what;
    }
}

// The recomputation is all or nothing: when one row of the year cannot be locked, the rows are as
// before, one alert is raised and the call returns. After the lock is gone the same call succeeds.
TEST_F(LeaveDriver, ARowHeldByAnotherProcessLeavesTheYearAsItWas) {
    employee("   601", D(2020, 1, 1), D(2014, 6, 30));
    recompute("   601", 2024);
    const std::vector<Row> before = rows();
    ASSERT_EQ(before.size(), 2u);
    // The rule changes: the recomputation would write other rows.
    install_rules([](const hr::LeaveInputs&) { return 22.0; });
    rt::memvars().declare_public("PRNTR") = Value::number(1, 0);

    auto& urlop = area("URLOP");
    std::uint32_t held = 0;
    urlop.set_order(0);
    // Picks the row of 30 June, the later of the two. If the January row were replaced before the
    // held one is met, the comparison with the earlier rows would show it.
    for (urlop.go_top(); !urlop.eof(); urlop.skip())
        if (urlop.get_date(urlop.field_index("DURLOD")) == D(2024, 6, 30)) held = urlop.recno();
    ASSERT_NE(held, 0u);
    const std::string path = urlop.table().path();
    // Two pipes keep the processes in step: the child writes to the first once it holds the lock,
    // and waits on the second before it ends.
    int locked[2], release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    // Each step of the child that can fail has its own exit code: 2 for the lock, 3 for the
    // message to the parent, 4 for the wait. The check for 0 below therefore also tells which one
    // went wrong.
    pid_t child = testsupport::spawn([&] {
        auto& w = ws();
        w.use(400, path, "HOLDER", {rt::dbf::OpenMode::Shared, false});
        if (!w.area(400).lock_record(held)) return 2;
        char b = 1;
        if (write(locked[1], &b, 1) != 1) return 3;
        if (read(release[0], &b, 1) != 1) return 4;
        return 0;
    });
    char b = 0;
    // Blocks until the child has the lock. Without this the driver could run first and find the
    // row free.
    ASSERT_EQ(read(locked[0], &b, 1), 1);

    auto t0 = std::chrono::steady_clock::now();
    recompute("   601", 2024);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The driver may retry the lock for a while but has to give up; the bound turns endless
    // waiting into a failure.
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(alerts,
              std::vector<std::string>{"Nie udało się przeliczyć urlopów należnych;proszę spróbować jeszcze raz"_cp});

    ASSERT_EQ(write(release[1], &b, 1), 1);
    // The child has to be gone, and its lock with it, before the driver is run again.
    EXPECT_EQ(testsupport::wait_for(child), 0);
    for (int fd : {locked[0], locked[1], release[0], release[1]}) close(fd);

    alerts.clear();
    recompute("   601", 2024);
    // The new rule gives 22 on every date, so there is no change within the year and one row is
    // left: 22 * 8 = 176 hours.
    EXPECT_EQ(rows(), (std::vector<Row>{automatic("   601", D(2024, 1, 1), 22, 176)}));
    EXPECT_TRUE(alerts.empty());
}

// A rule left out is the system's own: here the entitlement rules and the FTE periods of the employment history
// (this fixture has no absence table, so the long absences stay installed).
TEST_F(LeaveDriver, RulesLeftOutAreTheSystemsOwn) {
    employee("   701", D(2020, 1, 1), D(2014, 6, 30));
    hr::LeaveRules only_absences;
    only_absences.absence_months = [](std::string_view, int) { return 0; };
    // This replaces the whole set that SetUp installed, so nothing of small_rule is left. For this
    // employee the system's rules give the same two rows: 20 days, then 26 from the tenth
    // anniversary.
    hr::set_leave_rules(std::move(only_absences));
    recompute("   701", 2024);
    EXPECT_EQ(rows(), (std::vector<Row>{automatic("   701", D(2024, 1, 1), 20, 160),
                                        automatic("   701", D(2024, 6, 30), 26, 208)}));
    EXPECT_TRUE(alerts.empty());
}

}  // namespace

namespace {

// The deletion covers the years 2019 to 2021 and takes just the automatic UN rows dated from the
// hire on: 1 March 2020 and 1 January 2021. Each of the other four rows fails one of the
// conditions.
TEST_F(LeaveDriver, DeletingAndAddingSingleRowsByName) {
    employee("   801", D(2020, 3, 1), D(2014, 6, 30));
    leave_row("   801", D(2020, 1, 1), 20, false);  // before the hire: not this employment's
    leave_row("   801", D(2020, 3, 1), 20, false);
    leave_row("   801", D(2021, 1, 1), 20, false);
    leave_row("   801", D(2022, 1, 1), 20, false);       // after the years
    leave_row("   801", D(2021, 6, 1), 20, true);        // by hand
    leave_row("   801", D(2021, 2, 1), 3, false, "BZ");  // another code
    auto call = [](const char* name, std::vector<Value> a) { return rt::functions().call(name, std::move(a)); };
    EXPECT_TRUE(
        call("USUNURLOP", {Value("   801"), Value("UN "), Value::number(2019, 0), Value::number(2021, 0)}).logical());
    std::vector<rt::Date> left;
    for (const auto& r : rows()) left.push_back(std::get<2>(r));
    // Sorted by code before date, so the BZ row of 2021 stands ahead of the UN row of 2020.
    EXPECT_EQ(left, (std::vector<rt::Date>{D(2021, 2, 1), D(2020, 1, 1), D(2021, 6, 1), D(2022, 1, 1)}));

    // A hand-entered row of the same code and date keeps the automatic one out; another code gets its own text.
    EXPECT_FALSE(call("DOPISZURLOP",
                      {Value("   801"), Value(D(2021, 6, 1)), Value::number(26, 0), Value::number(208, 2), Value("UN")})
                     .logical());
    EXPECT_TRUE(call("DOPISZURLOP",
                     {Value("   801"), Value(D(2021, 6, 1)), Value::number(4, 0), Value::number(32, 2), Value("BZ")})
                    .logical());
    const std::vector<Row> now = rows();
    // The four rows left by the deletion and the one BZ row just added; the refused UN row has
    // left no record behind.
    EXPECT_EQ(now.size(), 5u);
    EXPECT_EQ(std::count(now.begin(), now.end(),
                         Row{"   801", "BZ ", D(2021, 6, 1), 4, 32, false, "Pozostało do wykorzystania"_cp}),
              1);
}

TEST_F(LeaveDriver, TheCommentLineShowsTheWorkAndIsClearedAfterIt) {
    rt::HeadlessConsole h;
    rt::ConsoleInstall install{h.console()};
    employee("   901", D(2020, 1, 1), D(2014, 6, 30));
    std::string shown;
    // The rule is called in the middle of the driver's work, which makes it the place to read the
    // bottom line of the screen while the message is up. It refers to local variables of this
    // test, so it must not be called after the test ends.
    install_rules([&](const hr::LeaveInputs& in) {
        shown = h->screen_text(h->screen_rows() - 1);
        return small_rule(in);
    });
    // employee() has left the employee table on the new person, so the driver can be called at
    // once, here by its registered name.
    rt::functions().call("LICZURLOP", {Value("   901"), Value::number(2024, 0)});
    EXPECT_NE(shown.find("Proszę czekać. Trwa przeliczanie urlopów należnych."), std::string::npos) << shown;
    // Nothing but blanks on the bottom line: the message was wiped and not merely overwritten in
    // part.
    EXPECT_EQ(h->screen_text(h->screen_rows() - 1).find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(rows().size(), 2u);
}

}  // namespace
