// Generating years: the statutory holidays of each year, free Saturdays and Sundays, the pattern group, writing a
// year again, two processes at once; deleting a group and a year.
#include <gtest/gtest.h>

#include "calendar_fixture.hpp"
#include "common/date_periods.hpp"
#include "runtime/xbase/memvar.hpp"
#include "support/test_support.hpp"

namespace {

// Checks how a group's calendar year is written, written again and deleted, each test starting
// from a group S without rows. Results are judged by the returned number of rows and by reading
// single days back: in a generated year a blank type is a working day, 'O' a free Saturday and 'W'
// a Sunday or holiday. The settings decide the hours, the free days and a pattern group to copy
// from. A lock held elsewhere must stop every write, and processes running at once must still
// leave one row per day.
class Generation : public CalendarFixture {
protected:
    void SetUp() override {
        CalendarFixture::SetUp();
        group("S");
    }
};

TEST_F(Generation, EveryMonthHasTheWorkingDaysOfTheOneHolidayRule) {
    for (int year : {2010, 2011, 2018, 2024, 2025, 2026}) {
        ASSERT_EQ(hr::generate_year("S", year, {}), rt::Date::from_ymd(year, 12, 31) - D(year, 1, 1) + 1);
        const auto holidays = hr::public_holidays(year);
        for (int m = 1; m <= 12; ++m) {
            rt::Date end = hr::ENDMONTH(D(year, m, 1));
            // KOLDNIROB starts from 1 January, so a month is the count at its end less the count
            // on the day before it begins. January subtracts nothing, because the day before it
            // would bring the total of the previous year.
            int expected = hr::KOLDNIROB(end) - (m == 1 ? 0 : hr::KOLDNIROB(D(year, m, 1) - 1));
            EXPECT_EQ(hr::DAYPR("S", "", D(year, m, 1), end), expected) << year << "/" << m;
            EXPECT_EQ(hr::RBGPR("S", "", D(year, m, 1), end), 8 * expected) << year << "/" << m;
        }
        for (rt::Date d = D(year, 1, 1); d.ymd().year == year; d = d + 1) {
            auto row = day("S", d);
            ASSERT_TRUE(row);
            // The binary search relies on public_holidays returning its dates in ascending order.
            bool holiday = std::binary_search(holidays.begin(), holidays.end(), d);
            // dow() numbers Sunday 1 and Saturday 7. The holiday is tested first, so a holiday on
            // a Saturday is expected as 'W' and not 'O'.
            char expected = holiday || d.dow() == 1 ? 'W' : d.dow() == 7 ? 'O' : ' ';
            EXPECT_EQ(row->type, expected) << year << " " << d.ymd().month << "." << d.ymd().day;
            EXPECT_EQ(hr::is_day_off(row->hours), expected != ' ');
        }
    }
    EXPECT_EQ(day("S", D(2026, 8, 15))->type, 'W');  // a Saturday holiday
    EXPECT_EQ(day("S", D(2024, 3, 30))->type, 'O');
    EXPECT_EQ(day("S", D(2024, 3, 31))->type, 'W');
    EXPECT_EQ(day("S", D(2024, 4, 1))->type, 'W');  // Easter Monday
    EXPECT_EQ(day("S", D(2024, 5, 1))->type, 'W');
    // This Wednesday was still a working day in 2010; 6 January became a public holiday in Poland
    // in 2011, so the list of years covers both sides of the change.
    EXPECT_EQ(day("S", D(2010, 1, 6))->type, ' ');

    // Fixed totals do not lean on KOLDNIROB, so an error it shared with the generator would still
    // show. November 2018 has 22 weekdays, and 1 November and the one-off holiday on Monday the
    // 12th leave 20. December 2025 has 23, and the 24th, 25th and 26th leave 20.
    struct Month {
        int year, month, days;
    } months[] = {{2024, 4, 21}, {2024, 5, 20}, {2024, 12, 20}, {2025, 12, 20}, {2010, 1, 20}, {2018, 11, 20}};
    for (auto m : months)
        EXPECT_EQ(hr::DAYPR("S", "", D(m.year, m.month, 1), hr::ENDMONTH(D(m.year, m.month, 1))), m.days);
    EXPECT_EQ(hr::RBGPR("S", "", D(2024, 4, 1), D(2024, 4, 30)), 168);
}

// Easter 2021 fell on 4 April. Easter Monday is the day after it, and Corpus Christi comes 60 days
// after it, on 3 June.
TEST_F(Generation, MovableHolidaysOf2021) {
    ASSERT_EQ(hr::generate_year("S", 2021, {}), 365);
    EXPECT_EQ(day("S", D(2021, 4, 5))->type, 'W');
    EXPECT_EQ(day("S", D(2021, 6, 3))->type, 'W');
}

TEST_F(Generation, SwitchesAndHoursShapeTheDays) {
    hr::YearSettings s;
    s.hours = {7, 15.30, 0, 0, 0, 0, 0, 0};
    s.free_saturdays = false;
    s.sundays_holidays = false;
    s.holidays = false;
    ASSERT_EQ(hr::generate_year("S", 2024, s), 366);
    for (rt::Date d : {D(2024, 3, 30), D(2024, 3, 31), D(2024, 4, 1), D(2024, 12, 25)}) {
        auto row = day("S", d);
        EXPECT_EQ(row->type, ' ');
        EXPECT_EQ(hr::day_hours(row->hours), 8.5);
    }
}

TEST_F(Generation, WritingAYearAgainLeavesOneRowPerDay) {
    ASSERT_EQ(hr::generate_year("S", 2024, {}), 366);
    // A change by hand on a working Tuesday shows that the second run overwrites the rows: the day
    // gets its blank type back while the count stays at 366.
    put_day("S", D(2024, 4, 2), {{}, 'O'});
    ASSERT_EQ(hr::generate_year("S", 2024, {}), 366);
    EXPECT_EQ(rows("S"), 366);
    EXPECT_EQ(day("S", D(2024, 4, 2))->type, ' ');
    EXPECT_TRUE(hr::year_has_rows("S", 2024));
    EXPECT_FALSE(hr::year_has_rows("S", 2025));
    EXPECT_FALSE(hr::year_has_rows("T", 2024));
}

TEST_F(Generation, APatternGroupLendsItsDaysButNotItsHolidays) {
    group("P");
    ASSERT_EQ(hr::generate_year("P", 2024, {}), 366);
    put_day("P", D(2024, 4, 6), {{6, 14, 0, 0, 0, 0, 0, 0}, ' '});  // a working Saturday
    put_day("P", D(2024, 4, 1), {{8, 16, 0, 0, 0, 0, 0, 0}, ' '});  // Easter Monday worked in the pattern
    hr::YearSettings s;
    s.pattern = "P";
    ASSERT_EQ(hr::generate_year("S", 2024, s), 366);
    // The working Saturday comes from the pattern although free Saturdays are on by default.
    // Easter Monday does not: with holidays on, the holiday mark wins over the pattern's working
    // day, and with them off the pattern's day passes through.
    EXPECT_EQ(day("S", D(2024, 4, 6))->hours[0], 6);
    EXPECT_EQ(day("S", D(2024, 4, 1))->type, 'W');
    s.holidays = false;
    ASSERT_EQ(hr::generate_year("S", 2024, s), 366);
    EXPECT_EQ(day("S", D(2024, 4, 1))->type, ' ');

    // Refusals: unknown, the same group, no row on 1 January.
    EXPECT_EQ(hr::pattern_refusal("Q", {"S"}, 2024), "Brak grupy Qw kalendarzu"_cp);
    // The second argument holds the groups to be generated, and finding the pattern anywhere among
    // them is enough to refuse.
    EXPECT_EQ(
        hr::pattern_refusal("S", {"T", "S"}, 2024),
        "Generowanie nie może odbyć się na podstawie tej samej grupy,;dla której generujemy kalendarz na rok!"_cp);
    EXPECT_EQ(hr::pattern_refusal("P", {"S"}, 2025), "W kalendarzu brak danych na rok 2025 dla grupy P"_cp);
    EXPECT_FALSE(hr::pattern_refusal("P", {"S"}, 2024));
    s.pattern = "Q";
    // generate_year applies these conditions itself and reports 0 rows, so it does not depend on
    // the caller having asked pattern_refusal first.
    EXPECT_EQ(hr::generate_year("S", 2024, s), 0);
    s.pattern = "P";
    EXPECT_EQ(hr::generate_year("S", 2025, s), 0);
    EXPECT_EQ(hr::generate_year("Q", 2024, {}), 0);
}

TEST_F(Generation, ByNameWithHoursAndSwitches) {
    EXPECT_EQ(call("GENERUJROK", {"S", N(2024)}).number(), 366);
    rt::Value hours = rt::Value::array(rt::Array{N(6), N(14), N(0), N(0), N(0), N(0), N(0), N(0)});
    // The switches follow the hours, free Saturdays first: false makes Saturday 4 January a day
    // from 6 to 14, while Sunday the 5th keeps its 'W'.
    EXPECT_EQ(call("GENERUJROK", {"S", N(2025), hours, false, true, true}).number(), 365);
    EXPECT_EQ(day("S", D(2025, 1, 4))->hours[0], 6);  // a Saturday worked
    EXPECT_EQ(day("S", D(2025, 1, 5))->type, 'W');
    EXPECT_EQ(call("GENERUJROK", {"Q", N(2024)}).number(), 0);
    EXPECT_EQ(call("GENERUJROK", {"S", N(2024), rt::Value::array(rt::Array{N(7.60), N(16)})}).number(), 0);
    EXPECT_EQ(ws().area_of("KALEN"), 0);
}

TEST_F(Generation, ALockHeldElsewhereWritesNothing) {
    ASSERT_TRUE(hr::KELPOPEN(hr::kKalenId));
    int area = ws().current_number();
    // Another work area of this process stands in for another station: its file lock excludes ours.
    rt::dbf::OpenOptions o;
    // The path is taken from the area already open, so area 300 holds the same file under another
    // alias.
    ws().use(300, ws().area(area).table().path(), "OTHER", o);
    ASSERT_TRUE(ws().area(300).lock_file());
    rt::memvars().declare_public("PRNTF") = rt::Value::integer(0);
    EXPECT_EQ(hr::generate_year("S", 2024, {}), 0);
    EXPECT_FALSE(hr::fill_calendar("S", D(2024, 1, 1), D(2024, 1, 31), {}));
    EXPECT_EQ(hr::delete_group_year("S", 2024), hr::DeleteResult::LockFailed);
    ws().area(300).unlock_all();
    EXPECT_EQ(hr::generate_year("S", 2024, {}), 366);
}

TEST_F(Generation, DeletingAYearAndAGroup) {
    group("T");
    for (const char* g : {"S", "T"})
        for (int y : {2024, 2025}) ASSERT_GT(hr::generate_year(g, y, {}), 0);
    EXPECT_EQ(hr::delete_group_year("S", 2024), hr::DeleteResult::Deleted);
    EXPECT_EQ(hr::delete_group_year("S", 2024), hr::DeleteResult::Nothing);
    EXPECT_EQ(rows("S"), 365);
    EXPECT_FALSE(hr::year_has_rows("S", 2024));
    EXPECT_TRUE(hr::year_has_rows("S", 2025));
    EXPECT_EQ(rows("T"), 731);

    EXPECT_EQ(hr::delete_group("T"), hr::DeleteResult::Deleted);
    EXPECT_EQ(rows("T"), 0);
    EXPECT_FALSE(hr::find_group("T"));
    EXPECT_TRUE(hr::find_group("S"));
    EXPECT_EQ(rows("S"), 365);
    // Deleted rows are blanked, so nothing of the group is found under its key even with deleted rows shown.
    ws().set_hide_deleted(false);
    EXPECT_EQ(rows("T"), 0);
    ws().set_hide_deleted(true);

    EXPECT_TRUE(hr::update_group("S", "Nowa", 7.30));
    EXPECT_EQ(hr::group_daily_norm("S"), 7.5);
    EXPECT_EQ(hr::CZYTAJKALEN("S"), "Nowa                ");
    EXPECT_FALSE(hr::add_group("S", "Znowu", 8));
    EXPECT_FALSE(hr::update_group("Q", "Brak", 8));
}

TEST_F(Generation, TwoProcessesGeneratingTheSameYearLeaveOneRowPerDayAndSoundIndexes) {
    if (!testsupport::program_built("xbtool")) {
        if (testsupport::in_ci()) FAIL() << "xbtool not built";
        GTEST_SKIP() << "xbtool not built";
    }
    std::string work = native("C:\\WORK").string();
    // DOVUR_ROOT hands the tool this test's drive root, so the processes work on the very files
    // the fixture made.
    std::string tool = "cd '" + work + "' && DOVUR_ROOT='" + rt::fs::drive_map().root.string() + "' " +
                       testsupport::program_dir() + "/xbtool ";
    // The shell's $i gives each process its own output file, so their lines cannot mix and cat
    // joins them in a fixed order.
    std::string gen = tool + "eval 'GENERUJROK(\"S\", 2024)' >out$i.txt 2>&1";
    auto r = testsupport::run_command("cd '" + work + "' && for i in 1 2 3; do (" + gen +
                                      ") & done; wait; cat out1.txt out2.txt out3.txt");
    // Each process must report a whole year, and the row count below then proves that the days
    // were not appended three times.
    EXPECT_EQ(r.out, "N\t366\nN\t366\nN\t366\n");
    EXPECT_EQ(rows("S"), 366);
    auto v = testsupport::run_command(tool + "verify KALEN.DBF KALEN.NTX 2>&1");
    EXPECT_EQ(v.status, 0) << v.out;
}

}  // namespace
