// The history look-ups and decisions: FTE periods, the capital-plan count, the leave-recompute decision, the
// amount pictures, and the contract end the saving writes only from the row valid today.
#include "employees/leave/history_rows.hpp"

#include "employees/history.hpp"
#include "history_fixture.hpp"
#include "screen/registers/typed_register.hpp"

namespace {

using rt::Value;

// Checks the history calculations against rows written to the real tables, and the pure decisions
// against values in memory. The table-driven tests give each case its own employee number, since
// rows of earlier cases stay in the table and would otherwise mix in. The direct calls compare
// typed results; a few calls by registered name then check the array form of the same answers,
// reusing the rows of a numbered case, so the order of the cases matters.
class HistoryRows : public HistoryFixture {};

TEST_F(HistoryRows, FtePeriodsAsTheLeaveRulesReadThem) {
    using P = hr::FtePeriod;
    // The empty date has two meanings here: as the lower limit it takes in all rows, and as a
    // period's end it means the period is open.
    const rt::Date none;
    struct Case {
        const char* name;
        std::vector<std::pair<rt::Date, Row>> rows;  // change date and fields (ETAT, D_ZW)
        rt::Date since;
        std::vector<P> want;
    };
    auto fte = [](double f) { return Row{{"ETAT", Value::number(f, 3)}}; };
    // Periods follow the rows from newest to oldest, with the FTE in thousandths. Equal neighbours
    // merge and keep the older start: rows of 2024 and 2020 at FTE 1 give one period from
    // 2020-01-01. A dismissal on 2023-06-30 with an older row behind it adds a zero period from
    // 2023-07-01, placed right after the period it ends, so the starts are not strictly
    // descending. With no older row no zero period is added.
    const std::vector<Case> cases = {
        {"equal FTE merged", {{D(2024, 1, 1), fte(1)}, {D(2020, 1, 1), fte(1)}}, none, {{D(2020, 1, 1), 1000, none}}},
        {"new FTE, new entry",
         {{D(2024, 1, 1), fte(0.5)}, {D(2020, 1, 1), fte(1)}},
         none,
         {{D(2024, 1, 1), 500, none}, {D(2020, 1, 1), 1000, none}}},
        {"a dismissal date alone",
         {{D(2020, 1, 1), {{"ETAT", Value::number(1, 3)}, {"D_ZW", Value(D(2023, 6, 30))}}}},
         none,
         {{D(2020, 1, 1), 1000, D(2023, 6, 30)}}},
        {"dismissed, then an older row",
         {{D(2023, 1, 1), {{"ETAT", Value::number(1, 3)}, {"D_ZW", Value(D(2023, 6, 30))}}}, {D(2020, 1, 1), fte(0.5)}},
         none,
         {{D(2023, 1, 1), 1000, D(2023, 6, 30)}, {D(2023, 7, 1), 0, none}, {D(2020, 1, 1), 500, none}}},
        {"a period with an end is not merged",
         {{D(2023, 1, 1), {{"ETAT", Value::number(1, 3)}, {"D_ZW", Value(D(2023, 6, 30))}}}, {D(2020, 1, 1), fte(1)}},
         none,
         {{D(2023, 1, 1), 1000, D(2023, 6, 30)}, {D(2023, 7, 1), 0, none}, {D(2020, 1, 1), 1000, none}}},
        {"older rows left out by the date",
         {{D(2024, 1, 1), fte(0.5)}, {D(2020, 1, 1), fte(1)}},
         D(2021, 1, 1),
         {{D(2024, 1, 1), 500, none}}},
        {"no row on or after the date", {{D(2020, 1, 1), fte(1)}}, D(2021, 1, 1), {}},
    };
    int n = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string nr = std::to_string(++n);
        for (const auto& [changed, more] : c.rows) pops(changed, 0, more, nr);
        // Leaves the table on a row of employee 7, so the look-up must both skip foreign rows and
        // return to this record afterwards.
        pops(D(2024, 2, 1), 0.25, {}, "7");  // another employee's row in between
        auto& wa = area("POPS");
        const std::uint32_t before = wa.recno();
        const auto got = hr::POPSETATY(rt::fmt::padl(nr, 6), c.since);
        EXPECT_EQ(wa.recno(), before);
        // Stops the test on a wrong count, because the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].start, c.want[i].start) << i;
            EXPECT_EQ(got[i].fte_milli, c.want[i].fte_milli) << i;
            EXPECT_EQ(got[i].end, c.want[i].end) << i;
        }
    }
    // By name: {start, FTE, end} per period.
    const Value v = rt::functions().call("POPSETATY", {Value("   101"), Value(rt::Date())});
    ASSERT_TRUE(v.is_array());
    ASSERT_EQ(v.array_items().size(), 1u);
    EXPECT_EQ(v.array_items()[0].array_items()[0], Value(D(2020, 1, 1)));
}

// The window is the year that ends the day before the reference date: for 2024-06-14 it runs from
// 2023-06-14 to 2024-06-13, 366 days with the leap day.
TEST_F(HistoryRows, CapitalPlanCount) {
    struct Case {
        const char* name;
        std::vector<std::pair<rt::Date, Row>> rows;
        rt::Date ref;
        int days;
        rt::Date ninety, three;
    };
    auto fte = [](double f) { return Row{{"ETAT", Value::number(f, 3)}}; };
    // The three-month limit is a calendar one, so its length varies: from 14 June to 14 September
    // is 92 days, while from 29 February it is 90.
    const rt::Date r = D(2024, 6, 14), m = D(2024, 9, 14);
    // With too few days the dates lie ahead: 10 days worked give r + 80. With enough, the surplus
    // is walked back over worked days only. For 135 days the surplus over 90 is 45, so the date is
    // 44 days before 13 June. In the gap case 105 + 92 = 197 days leave a surplus of 107: 105 days
    // reach back to 1 March, and the other two fall on 31 and 30 December, across the gap.
    const std::vector<Case> cases = {
        // R + 90 and M + 1.
        {"no history", {}, r, 0, r + 90, m + 1},
        // 135 days: the 90-day date 45 days back from the window's end, the three-month date walked back too.
        {"135 days", {{r - 135, fte(1)}}, r, 135, D(2024, 6, 13) - 44, D(2024, 6, 13) - 42},
        // A later row after a gap: the older one ends on its dismissal date.
        {"a gap and a dismissal",
         {{D(2024, 3, 1), fte(1)}, {D(2023, 10, 1), {{"ETAT", Value::number(1, 3)}, {"D_ZW", Value(D(2023, 12, 31))}}}},
         r,
         105 + 92,
         D(2023, 12, 30),
         D(2024, 3, 1)},
        // A row older than the window counts from the window's start.
        {"older than the window", {{D(2020, 1, 1), fte(1)}}, r, 366, D(2024, 6, 13) - 275, D(2024, 6, 13) - 273},
        // An FTE-0 row ends on its validity date.
        {"FTE 0 with a validity date",
         {{D(2024, 5, 1), {{"ETAT", Value::number(0, 3)}, {"D_UM", Value(D(2024, 5, 10))}}}},
         r,
         10,
         r + 80,
         m - 10 + 1},
        // Rows on or after the reference date are not counted.
        {"a row after the date", {{D(2024, 7, 1), fte(1)}}, r, 0, r + 90, m + 1},
        // 29 February: the window starts on 28 February of the year before.
        {"29 February", {{D(2023, 1, 1), fte(1)}}, D(2024, 2, 29), 366, D(2024, 2, 28) - 275, D(2024, 2, 28) - 275},
    };
    int n = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string nr = rt::fmt::padl(std::to_string(++n), 6);
        // The FTE of 0 is only a placeholder, replaced by the ETAT in each case's fields. The
        // number goes in unpadded since pops pads it itself.
        for (const auto& [changed, more] : c.rows) pops(changed, 0, more, std::to_string(n));
        const auto got = hr::PPKSTAZDANE(nr, c.ref);
        EXPECT_EQ(got.days, c.days);
        EXPECT_EQ(got.ninety, c.ninety);
        EXPECT_EQ(got.three_months, c.three);
    }
    // Employee 207 is the 29 February case: 2023 has no such day, so the window starts on the
    // 28th.
    EXPECT_EQ(hr::PPKSTAZDANE("   207", D(2024, 2, 29)).window_start, D(2023, 2, 28));
    // The message names the window and the count.
    const std::string text = hr::ppk_text(hr::PPKSTAZDANE("   202", r), r);
    // Employee 202 is the 135-day case. The expected text is converted to the program's code page,
    // as the message is built in it.
    EXPECT_NE(text.find("pracownik przepracował 135 dni;"_cp), std::string::npos) << text;
    EXPECT_NE(text.find("90 dni kończy się dnia     "_cp), std::string::npos);
    // By name: {days, 90-day date, three-month date}.
    const Value v = rt::functions().call("PPKSTAZDANE", {Value("   201"), Value(r)});
    ASSERT_TRUE(v.is_array());
    EXPECT_EQ(v.array_items()[0], Value::integer(0));
    EXPECT_EQ(v.array_items()[1], Value(r + 90));
}

// Needs no tables: the decision compares the row before and after, and adding a row counts even
// when the two are equal.
TEST(HistoryDecisions, LeaveRecomputedOnlyForLeaveRelevantChanges) {
    hr::PopsValue base;
    base.d_wynzas = rt::Date::from_ymd(2024, 1, 1);
    base.etat = 1;
    base.stano = "KSIEG ";
    base.wynzas = 5000;
    struct Case {
        const char* name;
        std::function<void(hr::PopsValue&)> change;
        bool adding, want;
    };
    // FTE is compared to three decimals, so 1.0001 equals 1. A position matters only when it makes
    // or ends an apprentice: KSIEG to KIER changes nothing for the leave.
    const std::vector<Case> cases = {
        {"added", [](hr::PopsValue&) {}, true, true},
        {"nothing changed", [](hr::PopsValue&) {}, false, false},
        {"change date", [](hr::PopsValue& v) { v.d_wynzas = v.d_wynzas + 1; }, false, true},
        {"FTE", [](hr::PopsValue& v) { v.etat = 0.5; }, false, true},
        {"FTE in the 4th decimal", [](hr::PopsValue& v) { v.etat = 1.0001; }, false, false},
        {"validity date", [](hr::PopsValue& v) { v.d_um = rt::Date::from_ymd(2025, 1, 1); }, false, true},
        {"to an apprentice", [](hr::PopsValue& v) { v.stano = "UCZEŃ "_cp; }, false, true},
        {"from an apprentice (no accent)", [](hr::PopsValue& v) { v.stano = "KSIEG "; }, false, true},
        {"another position", [](hr::PopsValue& v) { v.stano = "KIER  "; }, false, false},
        {"pay", [](hr::PopsValue& v) { v.wynzas = 6000; }, false, false},
    };
    for (const auto& c : cases) {
        hr::PopsValue before = base, after = base;
        // The apprentice must be in the old row, which the change function cannot reach, so the
        // case is picked by its name; renaming it would drop this step. The lower-case spelling
        // without the accent must still be recognised.
        if (std::string(c.name).find("from an apprentice") != std::string::npos) before.stano = "uczen ";
        c.change(after);
        EXPECT_EQ(hr::history_change_affects_leave(before, after, c.adding), c.want) << c.name;
    }
}

TEST(HistoryDecisions, AmountsBefore1995HaveNoDecimals) {
    // An empty change date takes the older picture, without decimals.
    EXPECT_EQ(hr::history_amount_picture(rt::Date()), "99,999,999");
    EXPECT_EQ(hr::history_amount_picture(rt::Date::from_ymd(1994, 12, 31)), "99,999,999");
    // The first day with decimals; @E swaps the separators, so 1234.5 shows as 1.234,50.
    EXPECT_EQ(hr::history_amount_picture(rt::Date::from_ymd(1995, 1, 1)), "@E 999,999.99");
}

// Pins the slot numbers of the value array, counted from 0, so moving a field to another slot
// fails here even if writing and reading still agree.
TEST_F(HistoryRows, ValueArrayRoundTrip) {
    const std::uint32_t rec = pops(D(2024, 1, 1), 0.75,
                                   {{"D_UM", Value(D(2025, 1, 1))},
                                    {"SGM", Value("G")},
                                    {"KAR_PRA", Value("T")},
                                    {"GRDODFUN", Value("A1 ")},
                                    {"PRDODFUN", Value::number(12.5, 1)},
                                    {"PREREG", Value::number(300, 2)}});
    auto& wa = area("POPS");
    wa.go_to(rec);
    const Value a = hr::row_values(hr::read_pops(wa));
    ASSERT_EQ(a.array_items().size(), hr::kValueSlots);
    // Text comes back at the field's width: KSIEG was written with five characters and is read
    // with six.
    EXPECT_EQ(a.array_items()[4], Value("KSIEG "));
    EXPECT_EQ(a.array_items()[5].number(), 0.75);
    EXPECT_EQ(a.array_items()[13], Value("A1 "));
    EXPECT_EQ(a.array_items()[14].number(), 12.5);
    EXPECT_EQ(a.array_items()[18].number(), 300);
    EXPECT_EQ(a.array_items()[19], Value("UO"));
    EXPECT_EQ(a.array_items()[20], Value(D(2025, 1, 1)));
    EXPECT_EQ(a.array_items()[22], Value(D(2024, 1, 1)));
    const hr::PopsValue back = hr::row_of<hr::PopsValue>(a);
    EXPECT_EQ(back.sgm, "G");
    EXPECT_EQ(back.kar_pra, "T");
    // New rows: the HR store's pay system, card and FTE, none for a contractor.
    EXPECT_EQ(hr::new_pops_value(true).etat, 0);
    EXPECT_EQ(hr::new_pops_value(false).stano, "      ");
    const hr::PopzValue z = hr::new_popz_value();
    EXPECT_EQ(z.przyczyna, "PS");
    EXPECT_EQ(z.staz, "O");
    // A new row's name is already 20 characters long, not an empty string.
    EXPECT_EQ(z.nazwa.size(), 20u);
}

}  // namespace
