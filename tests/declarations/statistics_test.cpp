// The employment statistics on small tables: the lines kd_st<n>.dbf gets, the history repairs made before the
// computation, the working table's creation and erasure, and xbtool statyst in real processes.
#include <gtest/gtest.h>

#include <filesystem>

#include "../employees/card/card_form_fixture.hpp"
#include "declarations/statistics/statistics.hpp"
#include "employees/utilities.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/osfile.hpp"
#include "runtime/dbf/table.hpp"
#include "runtime/get/get.hpp"
#include "support/small_disk.hpp"
#include "support/test_support.hpp"
#include "worktime/calendar_tables.hpp"

namespace {

using cardtest::D;
using rt::Value;
using namespace hr::stats;

// Fixture for the statistics tests: opens the extra tables, names the firm and sets the two
// switches, then offers helpers that add rows and run one statistic. A test usually builds people
// with hire(), adds absences, disabilities or former employments, calls run() and inspects the
// returned text lines with line_starting() and cells(). The switches and table rows are shared by
// everything in one test, so a test that loops over cases resets what it changes.
class Statistics : public CardFormFixture {
protected:
    void SetUp() override {
        CardFormFixture::SetUp();
        // absence() and clear() work on ABSENC by its alias, so the table has to be open before a
        // test adds any rows.
        ASSERT_TRUE(hr::KELPOPEN(hr::kAbsencId, std::nullopt, "AE"));
        ASSERT_TRUE(hr::KELPOPEN(hr::kKodyId, std::nullopt, "AE"));
        auto pla = hr::INICKADPLA();
        // The firm's own name. Tests of former employment give the employer as "FIRMA TESTOWA SP.
        // Z", a leading part of this text, and expect it to be taken as the same firm, while "INNA
        // FIRMA" is another one.
        pla[5] = Value("FIRMA TESTOWA SP. Z O.O. ODDZIAŁ"_cp);
        ASSERT_TRUE(hr::ZAPKADPLA(pla));
        // KADPLA counts items from 1, so item 6 is the pla[5] just saved. The call has to follow
        // the save.
        hr::KADPLA(6, true);
        // Starting state of the switches: with item 20 on, a leave takes away only its own days;
        // with item 27 off, the working table stays on disk after finish(). Tests that need the
        // opposite call set_up() again.
        set_up(20, true);
        set_up(27, false);
    }
    // Reads the whole switch array, changes one element and writes everything back, so the other
    // switches keep their values. Items count from 1: item 20 is up[19].
    static void set_up(int item, bool on) {
        auto up = hr::INICKADUP();
        up[static_cast<std::size_t>(item - 1)] = Value(on);
        ASSERT_TRUE(hr::ZAPKADRYUP(up));
    }
    // Adds an employee together with a history row starting on the hire date, because the FTE and
    // the position are given through POPS. Tests of a missing history call employee() directly
    // instead.
    static void hire(const std::string& nr, rt::Date hired, double fte = 1, const cardtest::Row& more = {},
                     const char* status = " ", const std::string& position = "") {
        cardtest::Row r{{"D_DEZA", Value(hired)}, {"DZIAL", Value("10")}, {"PLEC", Value("K")}};
        // The extra fields go after the defaults, so a test can pass DZIAL, PLEC or NAZWISKO again
        // and have its own value stand: {"DZIAL", "05"} puts the person in department 05, not 10.
        r.insert(r.end(), more.begin(), more.end());
        employee(nr, status, "NAZW" + nr, "IMIE" + nr, r);
        history(nr, hired, fte, position);
    }
    // One POPS row, valid from the given date. The number is padded on the left to six characters
    // ("1" becomes five spaces and 1), the form in which the other helpers store it too, so the
    // rows of one person match.
    static void history(const std::string& nr, rt::Date from, double fte, const std::string& position = "") {
        add("POPS", {{"NREWID", Value(rt::fmt::padl(nr, 6))},
                     {"D_WYNZAS", Value(from)},
                     {"ETAT", Value::number(fte, 5, 3)},
                     {"STANO", Value(position)}});
    }
    // One leave with both end days included: 10 to 12 January is three days. An empty end date
    // makes an open leave that runs on past the period.
    static void absence(const std::string& nr, rt::Date from, rt::Date to, const char* kind) {
        add("ABSENC", {{"NREWID", Value(rt::fmt::padl(nr, 6))},
                       {"DATA1", Value(from)},
                       {"DATA2", Value(to)},
                       {"TYP_ABSEN", Value(kind)}});
    }
    // One disability period with both end days included; an empty end date leaves it open, as in
    // the case that starts on 21 January.
    static void disability(const std::string& nr, rt::Date from, rt::Date to, int group) {
        add("POPI", {{"NREWID", Value(rt::fmt::padl(nr, 6))},
                     {"DINVOD", Value(from)},
                     {"DINVDO", Value(to)},
                     {"GINV", Value::integer(group)}});
    }
    // A former employment. It adds no history row, so a test that expects the period to count also
    // calls history() with the same start date.
    static void former(const std::string& nr, rt::Date from, rt::Date to, const std::string& employer) {
        add("POPZ", {{"NREWID", Value(rt::fmt::padl(nr, 6))},
                     {"DATAP", Value(from)},
                     {"DATAZ", Value(to)},
                     {"NAZWA", Value(employer)}});
    }
    // Deletes every record of an open table so that the next case starts with no rows. An ASSERT
    // in here leaves only this function, not the test that called it.
    static void clear(std::string_view alias) {
        auto& wa = area(alias);
        // Order 0 walks the table in record order, so the loop does not depend on an index while
        // its records are being deleted.
        wa.set_order(0);
        for (wa.go_top(); !wa.eof(); wa.skip()) {
            ASSERT_TRUE(wa.lock_record(0, true));
            wa.delete_record();
        }
        // The deletions are committed while the locks are still held, and only then are the locks
        // released.
        wa.commit();
        wa.unlock_all();
    }
    // The lines of a run's table (records 1 to 3 included); empty when it did not finish.
    std::vector<std::string> run(const Options& o) {
        StatisticRun r(o);
        std::vector<std::string> lines;
        // A refused, failed or interrupted computation gives an empty vector, which tests use as
        // the sign that no report was made. The function returns a value, so it cannot use ASSERT
        // macros.
        if (r.compute() != Outcome::Done) return lines;
        auto& wa = ws().area(kStatArea);
        EXPECT_EQ(wa.alias(), "TMP");
        // LINIA is a fixed-width field, so its trailing blanks are cut here. Expected lines that
        // end in blanks must be trimmed before they are compared.
        for (wa.go_top(); !wa.eof(); wa.skip()) lines.push_back(std::string(rt::fmt::rtrim(wa.get("LINIA").text())));
        // The lines are copied out first because finish() gives up the work area. With false the
        // table file stays on disk whatever switch 27 says.
        r.finish(false);
        return lines;
    }
    static Options period(int kind, rt::Date from, rt::Date to) {
        Options o;
        o.kind = kind;
        o.from = from;
        o.to = to;
        return o;
    }
    // Returns the first line with the given start, or an empty string when there is none. Tests
    // for a missing row rely on that empty string.
    static std::string line_starting(const std::vector<std::string>& lines, const std::string& start) {
        for (const std::string& l : lines)
            if (l.rfind(start, 0) == 0) return l;
        return "";
    }
    // The cells of a report line between its bars, trimmed.
    static std::vector<std::string> cells(const std::string& line) {
        std::vector<std::string> out;
        // Starts after the opening bar, so cell 0 is the row's label: "|RAZEM |    0,516|" gives
        // "RAZEM" and "0,516". Text after the last bar is dropped, and an empty line gives no
        // cells.
        std::size_t from = 1;
        for (std::size_t bar = line.find('|', from); bar != std::string::npos; bar = line.find('|', from)) {
            out.emplace_back(rt::fmt::alltrim(line.substr(from, bar - from)));
            from = bar + 1;
        }
        return out;
    }
};

// ---------------------------------------------------------------- statistic 1

TEST_F(Statistics, AverageEmploymentOverJanuary) {
    // One run over the 31 days of January 2020. The expected values are text as printed, with a
    // decimal comma, three decimals for FTE and two for persons; by_day goes into switch 20.
    struct Case {
        const char* what;
        std::function<void()> data;
        std::function<void(Options&)> options;
        bool by_day;
        // RAZEM: FTE total, FTE St.Np total, FTE St.Np. 2, persons total, persons St.Np. 2
        const char *fte, *fte_degree, *fte_2, *persons, *persons_2;
    };
    // Each total is the sum of counted days, weighted by FTE in the FTE columns, divided by 31.
    // Hired on the 16th means 16 days: 16/31 = 0,516 FTE and 0,52 persons.
    const Case cases[] = {
        {"hired on the 16th", [] { hire("1", D(2020, 1, 16)); }, {}, true, "0,516", "0,000", "0,000", "0,52", "0,00"},
        {"one day of childcare leave, left out",
         [] {
             hire("1", D(2019, 1, 1));
             absence("1", D(2020, 1, 10), D(2020, 1, 10), "UY");
         },
         [](Options& o) { o.skip_childcare = true; }, false, "0,000", "0,000", "0,000", "0,00", "0,00"},
        {"one day of childcare leave, that day only",
         [] {
             hire("1", D(2019, 1, 1));
             absence("1", D(2020, 1, 10), D(2020, 1, 10), "UY");
         },
         [](Options& o) { o.skip_childcare = true; }, true, "0,968", "0,000", "0,000", "0,97", "0,00"},
        {"overlapping leaves take a day once",
         [] {
             hire("1", D(2019, 1, 1));
             absence("1", D(2020, 1, 10), D(2020, 1, 12), "UB");
             absence("1", D(2020, 1, 11), D(2020, 1, 13), "UC");
         },
         [](Options& o) { o.skip_unpaid = true; }, true, "0,871", "0,000", "0,000", "0,87", "0,00"},
        {"a leave inside another and an open one running past the period",
         [] {
             hire("1", D(2019, 1, 1));
             absence("1", D(2020, 1, 10), D(2020, 1, 20), "UB");
             absence("1", D(2020, 1, 12), D(2020, 1, 15), "UB");
             absence("1", D(2020, 1, 30), {}, "UB");
         },
         [](Options& o) { o.skip_unpaid = true; }, true, "0,581", "0,000", "0,000", "0,58", "0,00"},
        {"a disability from mid-segment",
         [] {
             hire("1", D(2019, 1, 1), 0.5);
             disability("1", D(2020, 1, 21), {}, 2);
         },
         {},
         true,
         "0,500",
         "0,177",
         "0,177",
         "1,00",
         "0,35"},
        {"an apprentice skipped", [] { hire("1", D(2019, 1, 1), 1, {}, " ", "UCZEŃ"_cp); },
         [](Options& o) {
             o.skip_apprentices = true;
             o.always_disabled_apprentices = false;
         },
         true, "0,000", "0,000", "0,000", "0,00", "0,00"},
        {"an apprentice counted while disabled",
         [] {
             hire("1", D(2019, 1, 1), 1, {}, " ", "UCZEN");
             disability("1", D(2019, 6, 1), D(2020, 1, 15), 5);
         },
         [](Options& o) { o.skip_apprentices = true; }, true, "0,484", "0,484", "0,484", "0,48", "0,48"},
        {"a contractor",
         [] { hire("1", D(2020, 1, 1), 1, {}, "Z"); },
         {},
         true,
         "1,000",
         "0,000",
         "0,000",
         "1,00",
         "0,00"},
    };
    // All cases run in one fixture, so rows left by one case would count in the next. The four
    // tables cleared are the ones the cases write to.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* alias : {"PRACOW", "POPS", "POPI", "ABSENC"}) clear(alias);
        c.data();
        // Has to be set for each case, since the previous one may have left it the other way. The
        // two childcare cases have the same data and differ only in this: off drops the person
        // entirely (0,000), on takes away one day, 30/31 = 0,968.
        set_up(20, c.by_day);
        Options o = period(1, D(2020, 1, 1), D(2020, 1, 31));
        // Cases that keep the default options pass {}, an empty std::function, and calling that
        // would throw.
        if (c.options) c.options(o);
        const auto lines = run(o);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "Średnie zatrudnienie za okres"_cp);
        EXPECT_EQ(lines[1], "od 2020.01.01 (Środa)"_cp);
        EXPECT_EQ(lines[2], "do 2020.01.31 (Piątek)"_cp);
        const auto total = cells(line_starting(lines, "|RAZEM |"));
        // Thirteen cells are the label, six FTE columns and six person columns. The same column
        // therefore lies six cells further on for persons: St.Np. 2 is cell 5 in FTE and cell 11
        // in persons.
        ASSERT_EQ(total.size(), 13u);
        EXPECT_EQ(total[1], c.fte);
        EXPECT_EQ(total[2], c.fte_degree);
        EXPECT_EQ(total[5], c.fte_2);
        EXPECT_EQ(total[7], c.persons);
        EXPECT_EQ(total[11], c.persons_2);
        for (const std::string& l : lines) EXPECT_LE(l.size(), 124u);
    }
}

// Employee 1 was hired again in February, after the period, but worked in the firm until 10
// January. The former employment has to close the 2019 history row on that day, or the row would
// seem to run on through January.
TEST_F(Statistics, AFormerPeriodInTheFirmCountsAndItsEndIsWrittenOnce) {
    hire("1", D(2020, 2, 1));
    history("1", D(2019, 6, 1), 1);
    former("1", D(2019, 6, 1), D(2020, 1, 10), "FIRMA TESTOWA SP. Z");
    former("1", D(2018, 1, 1), D(2019, 1, 31), "INNA FIRMA");
    hire("2", D(2020, 1, 1));
    area("PRACOW").go_top();
    const Options o = period(1, D(2020, 1, 1), D(2020, 1, 31));
    // The second pass finds the end date already written and must give the same total without
    // adding or changing a row.
    for (int pass = 0; pass < 2; ++pass) {
        const auto lines = run(o);
        const auto total = cells(line_starting(lines, "|RAZEM |"));
        ASSERT_EQ(total.size(), 13u);
        // Employee 2 gives 31 days and employee 1 gives 10: 41/31 = 1,323.
        EXPECT_EQ(total[1], "1,323");  // 31 + 10 days
        EXPECT_EQ(cells(line_starting(lines, "|10    |"))[1], "1,323");
        EXPECT_EQ(area("POPS").reccount(), 3u) << "no row added";
        const auto rows = rows_of("POPS", "1");
        // The rows are in the order they were added: rows[0] is the hire of February 2020, which
        // stays open, and rows[1] is the 2019 row, which gets the end date.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(field("POPS", rows[1], "D_ZW").date(), D(2020, 1, 10));
        EXPECT_TRUE(field("POPS", rows[0], "D_ZW").date().empty());
    }
}

// The employee is added without history(), so the computation itself has to create the POPS row,
// taking its start from D_DEZA and its end from D_ZW. Department 20 appearing in the report shows
// that the new row was there before the counting began.
TEST_F(Statistics, TheRepairsComeFirstAndAnEmployeeWithoutHistoryGetsItsRow) {
    employee("7", "T", "BEZ", "HISTORII",
             {{"D_DEZA", Value(D(2019, 3, 1))}, {"D_ZW", Value(D(2020, 1, 20))}, {"DZIAL", Value("20")}});
    const auto lines = run(period(1, D(2020, 1, 1), D(2020, 1, 31)));
    const auto rows = rows_of("POPS", "7");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(field("POPS", rows[0], "D_WYNZAS").date(), D(2019, 3, 1));
    EXPECT_EQ(field("POPS", rows[0], "D_ZW").date(), D(2020, 1, 20));
    EXPECT_FALSE(line_starting(lines, "|20    |").empty());
}

// Employee 2 has left, but the history row has no end date, so the run wants to write one. The row
// is locked elsewhere: the run must raise an alert, return no lines and leave the statistics' work
// area closed.
TEST_F(Statistics, ARepairThatCannotBeLockedStopsWithoutAReport) {
    hire("1", D(2019, 1, 1));
    employee("2", "T", "ZWOLNIONY", "X", {{"D_DEZA", Value(D(2019, 1, 1))}, {"D_ZW", Value(D(2020, 1, 5))}});
    history("2", D(2019, 1, 1), 1);
    // The rows must reach the file before a second handle opens it.
    ws().commit_all();
    // Another station holds the history row.
    auto other = rt::dbf::Table::open(native("C:\\WORK\\POPS.DBF").string(), {});
    // Record 2 is employee 2's history row: hire() wrote record 1 and the explicit history() call
    // wrote this one.
    ASSERT_TRUE(other->lock_record(2));
    EXPECT_TRUE(run(period(1, D(2020, 1, 1), D(2020, 1, 31))).empty());
    EXPECT_FALSE(alerts.empty());
    EXPECT_FALSE(ws().area(kStatArea).used());
}

// ---------------------------------------------------------------- statistic 2

TEST_F(Statistics, PointsOfAPeriod) {
    // Gone on 5 January, so the weekly points of 1, 8 and 15 January find this person only at the
    // first.
    hire("1", D(2019, 1, 1), 1, {{"D_ZW", Value(D(2020, 1, 5))}}, "T");
    Options o = period(2, D(2020, 1, 1), D(2020, 1, 15));
    o.every = Every::Week;
    auto lines = run(o);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Zatrudnienie w okresie");
    EXPECT_EQ(lines[1], "od 2020.01.01  do 2020.01.15");
    EXPECT_EQ(lines[2], "co tydzień (każda Środa)"_cp);
    const auto first = cells(line_starting(lines, "|  1|"));
    const auto second = cells(line_starting(lines, "|  2|"));
    const auto third = cells(line_starting(lines, "|  3|"));
    // Fourteen cells: the point's number, its date, six person columns and six FTE columns. Hence
    // cell 2 holds the persons and cell 8 the FTE for the same date.
    ASSERT_EQ(first.size(), 14u);
    ASSERT_EQ(second.size(), 14u);
    ASSERT_EQ(third.size(), 14u);
    EXPECT_EQ(first[1], "2020.01.01");
    EXPECT_EQ(first[2], "1,00");
    EXPECT_EQ(first[8], "1,000");
    EXPECT_EQ(second[1], "2020.01.08");
    EXPECT_EQ(second[2], "0,00") << "nobody present: listed with zeros";
    EXPECT_EQ(second[8], "0,000");
    for (const std::string& l : lines) EXPECT_LE(l.size(), 133u);

    // The weekday comes from the first day, and the Polish word before it follows the weekday's
    // gender: "każda Środa" but "każdy Czwartek".
    o.from = D(2020, 1, 2);  // a Thursday
    EXPECT_EQ(run(o)[2], "co tydzień (każdy Czwartek)"_cp);
    o.every = Every::Month;
    // The step keeps the day of the first date, 31, and falls back to the month's last day where
    // there is no 31st. 2020 is a leap year, so the second point is 29 February.
    o.from = D(2020, 1, 31);
    o.to = D(2020, 4, 30);
    lines = run(o);
    EXPECT_EQ(lines[2], "co miesiąc (każdego 31-ego)"_cp);
    EXPECT_EQ(cells(line_starting(lines, "|  2|"))[1], "2020.02.29") << "a month without the day: its last day";
}

TEST_F(Statistics, AtMost120Points) {
    hire("1", D(2019, 1, 1));
    // Both ends count, so adding 119 days gives exactly 120 daily points, the largest number
    // accepted. One day more gives 121, which must be refused with an alert and no open table.
    Options o = period(2, D(2020, 1, 1), D(2020, 1, 1) + 119);
    auto lines = run(o);
    EXPECT_FALSE(line_starting(lines, "|120|").empty());
    EXPECT_TRUE(line_starting(lines, "|121|").empty());
    o.to = o.to + 1;
    EXPECT_TRUE(run(o).empty());
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back(), "Zbyt dużo dni obliczeń;Może byc maksymalnie 120"_cp);
    EXPECT_FALSE(ws().area(kStatArea).used());
    // For weeks and months the count is an estimate on the high side: weekly steps from the first
    // date reach only 120 dates within these 839 days, yet 122 is expected. A change to an exact
    // count would change which periods are accepted.
    EXPECT_EQ(point_count(D(2020, 1, 1), D(2020, 1, 1) + 839, Every::Week), 122);
    EXPECT_EQ(point_count(D(2020, 1, 1), D(2020, 1, 1) + 3539, Every::Month), 120);
}

// A point with nobody present is still listed with zeros as long as there are employee records.
// Without any record there are no point rows, just the three title lines and five lines of table
// frame.
TEST_F(Statistics, NoEmployeeRecordNoRows) {
    const auto lines = run(period(2, D(2020, 1, 1), D(2020, 1, 3)));
    EXPECT_TRUE(line_starting(lines, "|  1|").empty());
    EXPECT_EQ(lines.size(), 3u + 5u);
}

// ---------------------------------------------------------------- statistics 3 and 4

TEST_F(Statistics, HiredInEachOrder) {
    // Number, surname, department and hire date each put these three in a chosen sequence, so the
    // order can be read from the result. Employee 4, hired in 2019, must not be listed at all.
    hire("3", D(2020, 1, 20), 1, {{"NAZWISKO", Value("ADAMSKA")}, {"DZIAL", Value("30")}});
    hire("1", D(2020, 1, 10), 0.5, {{"NAZWISKO", Value("ZIELIŃSKA"_cp)}, {"DZIAL", Value("10")}});
    hire("2", D(2020, 1, 5), 1, {{"NAZWISKO", Value("ŁUKASZ"_cp)}, {"DZIAL", Value("20")}});
    hire("4", D(2019, 1, 5), 1, {{"NAZWISKO", Value("POZA OKRESEM")}});
    // Orders 1 to 4 sort by number, surname, department and hire date. The hire dates are 5
    // January for 2, 10 January for 1 and 20 January for 3, hence "213". In the surname order Ł
    // has to come between A and Z.
    const struct {
        int order;
        const char* numbers;
    } cases[] = {{1, "123"},
                 {2,
                  "3"
                  "2"
                  "1"},
                 {3, "123"},
                 {4, "213"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        Options o = period(3, D(2020, 1, 1), D(2020, 1, 31));
        o.order = c.order;
        const auto lines = run(o);
        std::string numbers;
        for (const std::string& l : lines)
            if (l.rfind("|     ", 0) == 0) numbers += l[7];
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(lines[0], "Pracownicy przyjęci w okresie"_cp);
        EXPECT_EQ(line_starting(lines, "|      1|"), "|      1|" + rt::fmt::padr("ZIELIŃSKA IMIE1"_cp, 35) +
                                                         "|0.500|2020.01.10|  10      |?                   |")
            << "no code for the position";
        // The footer is centred in 94 columns, the width of a row, and loses its trailing blanks
        // in run(), so the expected text is trimmed the same way. The FTE is 1 + 0.5 + 1 = 2.500.
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            rt::fmt::rtrim(rt::fmt::padc("Razem:      3 pracowników,    2.500 części etatu"_cp, 94))),
                  lines.end());
    }
}

TEST_F(Statistics, DismissedInEachOrderWithAFormerPeriodInTheFirm) {
    const cardtest::Row gone{{"D_ZW", Value(D(2020, 1, 15))}};
    // Adds the common leaving date to each person's own fields. The row is taken by value, so the
    // caller's list is not changed.
    auto with = [&gone](cardtest::Row r) {
        r.insert(r.end(), gone.begin(), gone.end());
        return r;
    };
    hire("3", D(2018, 3, 1), 1, with({{"NAZWISKO", Value("ADAMSKA")}, {"DZIAL", Value("30")}}), "T");
    hire("1", D(2017, 1, 1), 1, with({{"NAZWISKO", Value("ZIELIŃSKA"_cp)}, {"DZIAL", Value("10")}}), "T");
    hire("2", D(2019, 1, 1), 1, with({{"NAZWISKO", Value("ŁUKASZ"_cp)}, {"DZIAL", Value("20")}}), "T");
    // Employed again after a former period in the firm that ended within the period.
    hire("4", D(2020, 3, 1), 1, {{"NAZWISKO", Value("WRÓCIŁA"_cp)}, {"DZIAL", Value("40")}});
    // The listed FTE and start date must come from this older row, 0.250 from 2019.02.01, and not
    // from the new employment of March 2020.
    history("4", D(2019, 2, 1), 0.25);
    former("4", D(2019, 2, 1), D(2020, 1, 20), "FIRMA TESTOWA SP. Z");
    const struct {
        int order;
        const char* numbers;
    } cases[] = {{1, "1234"}, {2, "3241"}, {3, "1234"}, {4, "1324"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        Options o = period(4, D(2020, 1, 1), D(2020, 1, 31));
        o.order = c.order;
        const auto lines = run(o);
        std::string numbers;
        for (const std::string& l : lines)
            if (l.rfind("|     ", 0) == 0) numbers += l[7];
        EXPECT_EQ(numbers, c.numbers);
        // The number cell takes 9 characters and the name 35, so the FTE begins at 44. The 29
        // characters from there hold the FTE and both dates with their bars.
        EXPECT_EQ(line_starting(lines, "|      4|").substr(44, 29), "|0.250|2019.02.01|2020.01.20|");
    }
}

TEST_F(Statistics, DismissedAndTheFooterForNobody) {
    hire("1", D(2019, 1, 1));
    Options o = period(4, D(2020, 1, 1), D(2020, 1, 31));
    auto lines = run(o);
    EXPECT_EQ(lines[0], "Pracownicy zwolnieni w okresie");
    // Three title lines, three lines of column heading and two closing lines: the footer is
    // printed even when nobody is listed.
    EXPECT_EQ(lines.size(), 3u + 3u + 2u);
    EXPECT_NE(lines.back().find("Razem:      0 pracowników,    0.000 części etatu"_cp), std::string::npos);

    // Only the employee record goes; the history row of employee 1 stays behind and must not bring
    // that person back into the list.
    clear("PRACOW");
    hire("2", D(2019, 1, 1), 1, {{"D_ZW", Value(D(2020, 1, 15))}, {"KODZWOLN", Value("01")}}, "T");
    lines = run(o);
    EXPECT_EQ(line_starting(lines, "|      2|").substr(0, 73),
              "|      2|NAZW2 IMIE2                        |1.000|2019.01.01|2020.01.15|");
    // One person takes the singular "pracownik"; the zero case above takes "pracowników".
    EXPECT_NE(lines.back().find("Razem:      1 pracownik,    1.000 części etatu"_cp), std::string::npos);
}

// An empty PESEL identifies nobody, so employees 1 and 2 stay separate although their dates are
// equal. Employees 3 and 4 share a PESEL and dates, count as one person and are listed once, under
// number 3.
TEST_F(Statistics, TwoHiresWithoutPeselOnOneDayAreTwoPeople) {
    hire("1", D(2020, 1, 10), 1, {{"PESEL", Value("")}});
    hire("2", D(2020, 1, 10), 1, {{"PESEL", Value("")}});
    hire("3", D(2020, 1, 10), 1, {{"PESEL", Value("85010112345")}});
    // The same person (PESEL) with the same dates once: a second record of one person.
    hire("4", D(2020, 1, 10), 1, {{"PESEL", Value("85010112345")}});
    Options o = period(3, D(2020, 1, 1), D(2020, 1, 31));
    o.order = 1;
    const auto lines = run(o);
    EXPECT_FALSE(line_starting(lines, "|      1|").empty());
    EXPECT_FALSE(line_starting(lines, "|      2|").empty());
    EXPECT_FALSE(line_starting(lines, "|      3|").empty());
    EXPECT_TRUE(line_starting(lines, "|      4|").empty());
}

// This list leaves apprentices out unless the option is set. The position text in the history row
// is what marks the person as one.
TEST_F(Statistics, ApprenticesOnlyAfterTak) {
    hire("1", D(2020, 1, 10), 1, {}, " ", "UCZEŃ"_cp);
    Options o = period(3, D(2020, 1, 1), D(2020, 1, 31));
    EXPECT_TRUE(line_starting(run(o), "|      1|").empty());
    o.apprentices = true;
    EXPECT_FALSE(line_starting(run(o), "|      1|").empty());
}

// ---------------------------------------------------------------- statistic 5

TEST_F(Statistics, EmploymentOnADayByEducationAndKindOfWork) {
    // Employees 1 and 2 share department 10 but differ in sex, education and FTE, so each cell
    // checked below can come from only one of them. Employee 3 is alone in department 05.
    hire("1", D(2019, 1, 1), 1, {{"WYKSZT", Value("W ")}, {"TYPPRACY", Value("F ")}, {"PLEC", Value("K")}});
    hire("2", D(2019, 1, 1), 0.5, {{"WYKSZT", Value("S ")}, {"PLEC", Value("M")}});
    hire("3", D(2019, 1, 1), 1, {{"WYKSZT", Value("B ")}, {"PLEC", Value("M")}, {"DZIAL", Value("05")}});
    hire("4", D(2021, 1, 1), 1, {{"WYKSZT", Value("W ")}});  // not yet employed
    // The leave covers 31 December. Employee 2 still counts in the totals and is also named in the
    // line of people on leave.
    absence("2", D(2020, 12, 1), D(2021, 1, 31), "UB");
    Options o;
    o.kind = 5;
    o.from = o.to = D(2020, 12, 31);
    const auto lines = run(o);
    EXPECT_EQ(lines[0], "Pracownicy zatrudnieni - stan na dzień"_cp);
    EXPECT_EQ(lines[1], "2020.12.31 (Czwartek) - działami"_cp);
    // Departments in code order: 05 first.
    const auto d05 = cells(line_starting(lines, "|05    |"));
    const auto d10 = cells(line_starting(lines, "|10    |"));
    // Fourteen cells with the department code first. After it FTE and persons alternate, so cell 1
    // is an FTE and cell 2 the number of people behind it.
    ASSERT_EQ(d05.size(), 14u);
    ASSERT_EQ(d10.size(), 14u);
    EXPECT_LT(line_starting(lines, "|05    |"), line_starting(lines, "|10    |"));
    EXPECT_EQ(d05[1], "1.0");  // none
    EXPECT_EQ(d05[2], "1");
    // 10: secondary 0.5 (a man), higher 1 (a woman), production 1, others 0.5
    EXPECT_EQ(d10[5], "0.5");
    EXPECT_EQ(d10[7], "1.0");
    EXPECT_EQ(d10[8], "1");
    EXPECT_EQ(d10[10], "1.0");
    EXPECT_EQ(d10[12], "0.5");
    // The women's line comes directly after the department's line and is labelled "kob.", not with
    // the code, so it is found by position. Employee 1 is the only woman here: higher education
    // shows 1.0 and secondary 0.0, since the 0.5 belongs to a man.
    const auto women = cells(lines[static_cast<std::size_t>(
        std::find(lines.begin(), lines.end(), line_starting(lines, "|10    |")) - lines.begin() + 1)]);
    EXPECT_EQ(women[0], "kob.");
    EXPECT_EQ(women[7], "1.0");
    EXPECT_EQ(women[5], "0.0");
    // Employee 4, hired on 1 January 2021, is not in yet: three people with 1 + 0.5 + 1 = 2.500
    // FTE.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "          Razem:      3 pracowników,    2.500 etatu,"_cp),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "          Urlopy Bezpłatne - 1, Urlopy Wychowawcze - 0, Służba Wojskowa - 0"_cp),
              lines.end());
    for (const std::string& l : lines) EXPECT_LE(l.size(), 81u);
}

TEST_F(Statistics, NobodyEmployedOnTheDay) {
    hire("1", D(2021, 1, 1));
    Options o;
    o.kind = 5;
    o.from = o.to = D(2020, 12, 31);
    // The only employee starts the next day; the closing line has to be printed all the same, with
    // zeros.
    const auto lines = run(o);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "          Razem:      0 pracownik,    0.000 etatu,"), lines.end());
}

// ---------------------------------------------------------------- the helpers by name

TEST_F(Statistics, TheHelpersByName) {
    // Calls go through the function table by name, with the arguments in a list of Values, so
    // these checks also cover the registration of the names.
    auto call = [](const char* name, std::vector<Value> args) { return rt::functions().call(name, args); };
    hire("1", D(2019, 1, 1));
    disability("1", D(2020, 1, 11), D(2020, 1, 20), 3);
    absence("1", D(2020, 1, 5), D(2020, 1, 14), "UY");
    former("1", D(2016, 1, 1), D(2018, 6, 30), "FIRMA TESTOWA SP. Z");
    history("1", D(2016, 1, 1), 1);
    const Value nr(rt::fmt::padl("1", 6));
    const Value kinds = Value::array({Value("UY"), Value("YZ")});
    const Value jan1(D(2020, 1, 1)), jan31(D(2020, 1, 31));
    // Disability days 11-20; leave 5-14, of which 11-14 disabled.
    EXPECT_EQ(call("ILOSCNPSPR", {nr, Value(true), jan1, jan31}).number(), 10);
    EXPECT_EQ(call("ILOSCNPSPR", {nr, Value(false), jan1, jan31}).number(), 0);
    // The 31 days of January less the 10 disabled days.
    EXPECT_EQ(call("KROTKIINW", {Value(true), jan1, jan31, nr}).number(), 21);
    // With the last argument true only leave days outside the disability count: 5 to 10 January is
    // 6. With false the whole leave counts, 5 to 14 January, 10 days.
    EXPECT_EQ(call("KROTKIURLOP", {nr, jan1, jan31, kinds, Value(true)}).number(), 6);
    EXPECT_EQ(call("KROTKIURLOP", {nr, jan1, jan31, kinds, Value(false)}).number(), 10);
    set_up(20, false);
    // With switch 20 off, a leave in the period drops the person entirely. The result -1 says so
    // and must not be used as a number of days.
    EXPECT_EQ(call("KROTKIURLOP", {nr, jan1, jan31, kinds, Value(true)}).number(), -1) << "left out altogether";

    Value fte = Value::array({Value::integer(0), Value::integer(0), Value::integer(0)});
    Value persons = Value::array({Value::integer(0), Value::integer(0), Value::integer(0)});
    // The arrays are filled in place and go on adding up over calls. Element 0 is the total, 1 the
    // women, 2 the men: 0.5 and then 1 give a total of 1.5, with 0.5 for the women.
    call("WYPELTAB", {fte, persons, Value::number(0.5, 5, 3), Value("K")});
    call("WYPELTAB", {fte, persons, Value::number(1, 5, 3), Value("M")});
    EXPECT_DOUBLE_EQ(fte.array_items()[0].number(), 1.5);
    EXPECT_DOUBLE_EQ(fte.array_items()[1].number(), 0.5);
    EXPECT_DOUBLE_EQ(persons.array_items()[2].number(), 1);

    Value depts = Value::array(0);
    call("DODDZ", {depts, Value("10"), Value::integer(31), Value::integer(31), Value::integer(0)});
    call("DODDZ", {depts, Value("20"), Value::integer(5), Value::integer(5), Value::integer(2)});
    // Department 10 is already in the list, so its entry grows, 31 + 10 = 41, and no third entry
    // is added. The call for department 20 passed 2 as its last argument, which puts its 5 into
    // the second element of the inner array.
    call("DODDZ", {depts, Value("10"), Value::integer(10), Value::integer(10), Value::integer(0)});
    ASSERT_EQ(depts.array_items().size(), 2u);
    EXPECT_EQ(depts.array_items()[0].array_items()[1].number(), 41);
    EXPECT_EQ(depts.array_items()[1].array_items()[3].array_items()[1].number(), 5);

    // The former period covers the day: its end goes into the history row valid on it.
    EXPECT_TRUE(call("POPZSZUK", {nr, Value(rt::Date{}), Value(D(2017, 5, 5))}).logical());
    const auto rows = rows_of("POPS", "1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(field("POPS", rows[1], "D_ZW").date(), D(2018, 6, 30));
    EXPECT_FALSE(call("POPZSZUK", {nr, Value(rt::Date{}), Value(D(2018, 7, 1))}).logical());
}

// ---------------------------------------------------------------- the working table

TEST_F(Statistics, TheTableIsMadeAfreshAndErasedOnlyWhenAsked) {
    hire("1", D(2019, 1, 1));
    // A leftover file with the table's name that is no table at all: the run must replace it, not
    // try to open it.
    put_bytes("C:\\WORK\\kd_st1.dbf", "not a table");
    const Options o = period(1, D(2020, 1, 1), D(2020, 1, 31));
    {
        StatisticRun r(o);
        ASSERT_EQ(r.compute(), Outcome::Done);
        const rt::dbf::FieldDef& f = ws().area(kStatArea).field(0);
        EXPECT_EQ(f.name, "LINIA");
        // The width is that of the widest report: the rows of statistic 2 may take up to 133
        // characters, and a longer line would not fit the field.
        EXPECT_EQ(f.len, 133);
        // Erasing needs both switch 27 on and true passed to finish(). The three runs go through
        // off with true, on with false and on with true, and only the last removes the file.
        r.finish(true);  // KADRYUP(27) off
    }
    EXPECT_TRUE(std::filesystem::exists(native("C:\\WORK\\kd_st1.dbf")));
    set_up(27, true);
    {
        StatisticRun r(o);
        ASSERT_EQ(r.compute(), Outcome::Done);
        r.finish(false);
    }
    EXPECT_TRUE(std::filesystem::exists(native("C:\\WORK\\kd_st1.dbf"))) << "the tool without a print keeps it";
    {
        StatisticRun r(o);
        ASSERT_EQ(r.compute(), Outcome::Done);
        r.finish(true);
    }
    EXPECT_FALSE(std::filesystem::exists(native("C:\\WORK\\kd_st1.dbf")));
}

// ---------------------------------------------------------------- xbtool statyst

class StatystTool : public Statistics {
protected:
    void SetUp() override {
        // Checked before the tables are set up, as nothing here can run without the built program.
        HR_REQUIRE_PROGRAM(testsupport::program_built("xbtool"), "xbtool in " + testsupport::program_dir());
        Statistics::SetUp();
    }
    testsupport::CommandResult statyst(const std::string& args) {
        // The child process reads the tables from disk, so rows still held in this process have to
        // be written first.
        ws().commit_all();
        // The tool runs inside the work folder, where kd_st<n>.dbf and relative print names end
        // up, and finds the installation through DOVUR_ROOT. Error output is merged into r.out so
        // that the messages can be checked.
        return testsupport::run_command("cd '" + native("C:\\WORK").string() + "' && DOVUR_ROOT='" +
                                        tmp_.path().string() + "' " + testsupport::program_dir() + "/xbtool statyst " +
                                        args + " 2>&1");
    }
    static bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
};

TEST_F(StatystTool, LeavesTheTableOrPrintsIt) {
    hire("1", D(2020, 1, 16));
    auto r = statyst("1 --from 2020-01-01 --to 2020-01-31");
    EXPECT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(std::filesystem::exists(native("C:\\WORK\\kd_st1.dbf")));
    EXPECT_TRUE(has(bytes_of("C:\\WORK\\kd_st1.dbf"), "|RAZEM |    0,516|"));
    // With switch 27 on the table goes after a print, so the second run must leave only the print
    // file. The first run had no --print and kept its table.
    set_up(27, true);
    r = statyst("1 --from 2020-01-01 --to 2020-01-31 --print wynik.prn");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(std::filesystem::exists(native("C:\\WORK\\kd_st1.dbf")));
    // A relative print name is stored in upper case in the work folder, and the text is written in
    // code page 852. The path outside the installation further down keeps its case and its Polish
    // letter.
    const std::string printed = bytes_of("C:\\WORK\\WYNIK.PRN");
    EXPECT_TRUE(has(printed, "|RAZEM |    0,516|")) << printed;
    EXPECT_TRUE(has(printed, rt::utf8_to_cp852("Średnie zatrudnienie za okres"))) << printed;

    // Into a folder outside the installation, under the name given.
    testsupport::TempDir outside;
    const std::filesystem::path target = outside.path() / "średnie.txt";
    r = statyst("1 --from 2020-01-01 --to 2020-01-31 --print '" + target.string() + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(testsupport::read_bytes(target), "|RAZEM |    0,516|"));
}

// A print file on a full disk: the run fails naming the full disk, and no file is left looking like the print.
TEST_F(StatystTool, APrintFileOnAFullDiskIsNamedAndNotLeftBehind) {
    testsupport::SmallDisk disk(64 * 1024);
    if (!disk.ready()) GTEST_SKIP() << "mounting a small disk needs the right to mount";
    // Thirty rows of 94 characters make 2820 bytes, and the titles, heading and footer carry the
    // print past the 3000 bytes freed in the second round. The expression i % 28 + 1 keeps every
    // day between 1 and 28.
    for (int i = 1; i <= 30; ++i) hire(std::to_string(i), D(2020, 1, i % 28 + 1));
    // The link makes the small disk look like a folder of the work directory, so the tool reaches
    // it by an ordinary relative path.
    std::filesystem::create_directory_symlink(disk.path(), native("C:\\WORK\\OUT"));
    // Two ways to fail: with no room at all the print cannot even begin, with a little room it
    // breaks off part way. In the second round an unfinished file could be left behind, and the
    // loop at the end checks that it is not.
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "almost full");
        disk.empty();
        if (full) {
            disk.fill();
        } else {
            // room for the file's first lines only
            disk.fill();
            std::filesystem::resize_file(disk.path() / "FILLER",
                                         std::filesystem::file_size(disk.path() / "FILLER") - 3000);
        }
        const auto r = statyst("3 --from 2020-01-01 --to 2020-01-31 --print 'OUT\\wynik.prn'");
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_TRUE(has(r.out, "Brak miejsca na dysku")) << r.out;
        for (const auto& e : std::filesystem::directory_iterator(disk.path()))
            EXPECT_EQ(e.path().filename(), "FILLER") << "left on the full disk";
    }
}

TEST_F(StatystTool, RefusalsAndBadArguments) {
    // 1 January to 1 May 2020 is 122 daily points, over the limit of 120. A refused computation
    // exits with 1, while arguments that cannot be understood exit with 2.
    auto r = statyst("2 --from 2020-01-01 --to 2020-05-01");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, "Zbyt dużo dni obliczeń\nMoże byc maksymalnie 120")) << r.out;
    // In turn: no statistic, an unknown number, a missing end date, month 13, an order beyond 4,
    // an unknown --skip word, and statistic 5 with --from and no day.
    for (const char* bad : {"", "6 --day 2020-01-01", "1 --from 2020-01-01", "1 --from 2020-13-01 --to 2020-12-31",
                            "3 --from 2020-01-01 --to 2020-01-31 --order 5",
                            "1 --skip holidays --from 2020-01-01 "
                            "--to 2020-01-31",
                            "5 --from 2020-01-01"})
        EXPECT_EQ(statyst(bad).status, 2) << bad;
}

TEST_F(StatystTool, ATableAnotherStationHasOpenIsNeverReplaced) {
    hire("1", D(2020, 1, 1));
    ASSERT_EQ(statyst("1 --from 2020-01-01 --to 2020-01-31").status, 0);
    // The later runs end on 10 January instead of 31, so a table written over this one would
    // differ in its bytes.
    const std::string before = bytes_of("C:\\WORK\\kd_st1.dbf");
    {
        // The first station's run holds its table open.
        rt::dbf::OsFile held = rt::dbf::hold_exclusive(native("C:\\WORK\\kd_st1.dbf").string());
        const auto r = statyst("1 --from 2020-01-01 --to 2020-01-10");
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.out, "Nie udało się utworzyć zbioru tymczasowego\nSpróbuj jeszcze raz")) << r.out;
        EXPECT_EQ(bytes_of("C:\\WORK\\kd_st1.dbf"), before);
    }
    EXPECT_EQ(statyst("1 --from 2020-01-01 --to 2020-01-10").status, 0);
}

TEST_F(StatystTool, TwoStatisticsThreeAtOnceLeaveNoScratchFilesBehind) {
    for (int i = 1; i <= 30; ++i) hire(std::to_string(i), D(2020, 1, i % 28 + 1));
    ws().commit_all();
    const std::string cmd = "cd '" + native("C:\\WORK").string() + "' && DOVUR_ROOT='" + tmp_.path().string() + "' " +
                            testsupport::program_dir() + "/xbtool statyst 3 --from 2020-01-01 --to 2020-01-31 --print ";
    // Both runs start in the background of one subshell, and wait keeps the command from returning
    // before they end. Their output is mixed in r.out, so it does not tell which run was refused.
    const auto r = testsupport::run_command("(" + cmd + "a.prn & " + cmd + "b.prn & wait) 2>&1");
    // kd_st3.dbf keeps its name: while one run holds it the other is refused; their index files are their own.
    for (const char* f : {"C:\\WORK\\A.PRN", "C:\\WORK\\B.PRN"})
        if (!std::filesystem::exists(native(f))) {
            EXPECT_TRUE(has(r.out, "Nie udało się utworzyć zbioru tymczasowego")) << f << r.out;
        }
    // Either run may lose the race for the table, but at least one has to finish its print.
    EXPECT_TRUE(std::filesystem::exists(native("C:\\WORK\\A.PRN")) ||
                std::filesystem::exists(native("C:\\WORK\\B.PRN")));
    for (const auto& e : std::filesystem::directory_iterator(native("C:\\WORK"))) {
        const std::string name = e.path().filename().string();
        EXPECT_FALSE(name.ends_with(".ntx") && name.find("tmp") != std::string::npos) << name;
        EXPECT_NE(name.rfind('$', 0), 0u) << name;
    }
}

}  // namespace

// ---------------------------------------------------------------- STATYST on the headless console

namespace {

namespace key = rt::key;
constexpr int kSnap = key::AltF1 - 9;  // Alt+F10: a key the statistics' dialogs leave bound

// Drives STATYST in this process on a console without a screen. Keys are queued in advance and
// STATYST reads them as its dialogs open; kSnap among them stores the screen as it is at that
// moment. The sequence must therefore fit the dialogs exactly, and each one has to end in a key
// that closes the last dialog.
class StatystScreens : public Statistics {
protected:
    StatystScreens() : install_console_(hc_.console()) {}
    void SetUp() override {
        Statistics::SetUp();
        // With confirm on, a field that is full still waits for Enter. The key sequences count on
        // this: without it the Enter after each date would act on the next field.
        rt::read_settings().confirm = true;  // as the program reads fields
        hc_.console().set_key(kSnap, [this](const rt::KeyCallContext&) {
            std::string s;
            for (int r = 0; r < hc_.console().screen_rows(); ++r) s += hc_.console().screen_text(r) + "\n";
            shots.push_back(s);
        });
        // Every test here starts with employee 1 present, so tests that add more begin at number
        // 2.
        hire("1", D(2020, 1, 16));
    }
    rt::HeadlessBackend& in() { return hc_.input(); }
    // False when fewer pictures were taken than the index asks for, so a dialog that never opened
    // fails the check without reading past the end.
    bool shown(std::size_t shot, const char* utf8) const {
        return shot < shots.size() && shots[shot].find(utf8) != std::string::npos;  // the screen reads as UTF-8
    }
    // The two dates typed and the dialog accepted.
    void dates(const char* from, const char* to) {
        in().push_text(from);
        in().push_keys({key::Enter});
        in().push_text(to);
        // The first Enter leaves the second date, the next one presses OK.
        in().push_keys({key::Enter, key::Enter});
    }
    bool table_left() const { return std::filesystem::exists(native("C:\\WORK\\kd_st1.dbf")); }

    // Declared before install_console_, which is built from hc_.console(): members are constructed
    // in the order of declaration and destroyed in reverse, so the console outlives its
    // installation.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
    std::vector<std::string> shots;
};

TEST_F(StatystScreens, EscInTheFirstDialogLeavesWithoutOutput) {
    in().push_keys({kSnap, key::Esc});
    STATYST(1);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shown(0, "Okres do obliczania średniego zatrudnienia:"));
    EXPECT_TRUE(shown(0, "Od dnia:"));
    EXPECT_FALSE(table_left());
    EXPECT_FALSE(ws().area(kStatArea).used());
}

TEST_F(StatystScreens, TheOptionsThenTheDestinationMenuThenTheTableErasedWhenAsked) {
    for (bool erase : {false, true}) {
        SCOPED_TRACE(erase);
        set_up(27, erase);
        shots.clear();
        dates("20200101", "20200131");
        // The options: the disabled boxes are passed over, so six fields lead to OK.
        in().push_keys({kSnap, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
        // Taken in the destination menu, which Esc then leaves without printing. Reaching that
        // menu is enough for the erasure, so the table is gone when switch 27 is on.
        in().push_keys({kSnap, key::Esc});
        STATYST(1);
        ASSERT_EQ(shots.size(), 2u);
        EXPECT_TRUE(shown(0, "Określ zakres przy naliczaniu statystyki:"));
        EXPECT_TRUE(shown(0, "[X] pracowników niepełnosprawnych"));
        EXPECT_TRUE(shown(1, "Ekran"));
        EXPECT_EQ(table_left(), !erase);
        EXPECT_FALSE(ws().area(kStatArea).used());
    }
}

TEST_F(StatystScreens, TooManyPointsAreAskedAgain) {
    dates("20200101", "20201231");
    // The first Enter accepts the daily step, the picture catches the alert and the second Enter
    // closes it. The next picture must show the period dialog again, and Esc ends the call there.
    in().push_keys({key::Enter, kSnap, key::Enter});  // "Dzień": 366 points
    in().push_keys({kSnap, key::Esc});
    STATYST(2);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_TRUE(shown(0, "Zbyt dużo dni obliczeń"));
    EXPECT_TRUE(shown(1, "Okres badania zatrudnienia:"));
    EXPECT_FALSE(table_left());
}

}  // namespace

namespace {

TEST_F(StatystScreens, EscStopsTheComputationWithoutAPrint) {
    for (int i = 2; i <= 60; ++i) hire(std::to_string(i), D(2019, 1, 1));
    dates("20200101", "20200131");
    // Six option fields and OK, which starts the computation. The Esc queued after them is thus
    // read while it is running.
    in().push_keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
    // kSnap is a probe: if the destination menu opened after the stop, it would read this key and
    // a picture would be stored. An empty shots shows that it did not.
    in().push_keys({key::Esc, kSnap});
    STATYST(1);
    EXPECT_TRUE(alerted("Obliczenia zostały przerwane"_cp));
    EXPECT_TRUE(shots.empty()) << "no destination menu";
    EXPECT_FALSE(ws().area(kStatArea).used());
}

}  // namespace
