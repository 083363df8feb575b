// The entitlement rules era by era, the month count they use and the months of long absence.
#include <gtest/gtest.h>

#include "employees/leave/leave_rules.hpp"
#include "employees/today.hpp"
#include "worktime/calendar_fixture.hpp"

namespace {

using hr::FteList;
using hr::LeaveInputs;

// Checks the yearly leave entitlement under the rules of three periods: before 1997, 1997 to 2003,
// and from 2004. The date helpers come first, since the entitlement is built on them: whole
// months, years of seniority and the first working day of a month. LICZURLNAL is then run over a
// table of inputs made by base() and altered by with(), while KODURLNAL gives the full-year figure
// for the card. ILEMABS at the end turns recorded absences into the month count that LICZURLNAL
// takes off. In fte() an omitted end date leaves the period open.
hr::FtePeriod fte(rt::Date start, double f, rt::Date end = {}) { return {start, hr::fte_thousandths(f), end}; }

// The count is the difference of calendar months, less 1 when the end day comes before the start
// day, unless both are month-ends. From 15 March 2024 to 1 January 2025 that is 10 less 1, so 9.
// The 1 is taken off a positive difference alone, which keeps 10 May to 9 May at 0.
TEST(LeaveMonths, WholeMonthsWithMonthEnds) {
    struct Case {
        rt::Date a, b;
        int months;
    } cases[] = {
        {D(2024, 1, 31), D(2024, 2, 29), 1},  // both month-ends
        {D(2025, 1, 31), D(2025, 2, 28), 1},  // both month-ends
        {D(2025, 1, 30), D(2025, 2, 28), 0},  // the start is not a month-end
        {D(2024, 1, 31), D(2024, 2, 28), 0},  // 28 February 2024 is not a month-end
        {D(2024, 3, 31), D(2024, 4, 30), 1},
        {D(2024, 3, 15), D(2024, 4, 14), 0},
        {D(2024, 3, 15), D(2024, 4, 15), 1},
        {D(2024, 1, 1), D(2025, 1, 1), 12},
        {D(2024, 3, 15), D(2025, 1, 1), 9},
        {D(2024, 3, 1), D(2024, 1, 1), -2},    // backward: the formula's negative count
        {D(2024, 3, 15), D(2024, 1, 10), -2},  // no "less 1" below zero
        {D(2024, 5, 10), D(2024, 5, 9), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(hr::ILEMIES(c.a, c.b), c.months) << c.a.jdn() << " " << c.b.jdn();
}

TEST(LeaveMonths, YearsBetweenDates) {
    hr::set_today_source([] { return D(2026, 3, 1); });
    // Only the year numbers are subtracted: 24, although 23 full years have passed between these
    // dates.
    EXPECT_EQ(hr::ILELAT(D(2000, 12, 31), D(2024, 1, 1)), 24);
    // With the second date left out, today is used, here fixed in 2026.
    EXPECT_EQ(hr::ILELAT(D(2000, 12, 31)), 26);
    // The date source is shared by the whole test program, so a fixed date left in place would
    // reach later tests.
    hr::reset_today_source();
}

TEST(LeaveSeniority, YearsCountFromTheAnniversaryPlusSchoolYears) {
    EXPECT_EQ(hr::seniority_years(D(2014, 6, 15), 0, D(2024, 6, 14)), 9);
    EXPECT_EQ(hr::seniority_years(D(2014, 6, 15), 0, D(2024, 6, 15)), 10);
    EXPECT_EQ(hr::seniority_years(D(2014, 6, 15), 3, D(2024, 6, 14)), 12);
    // An empty start date adds no years, so the school years stand alone.
    EXPECT_EQ(hr::seniority_years({}, 4, D(2024, 6, 14)), 4);
    // A start after the reference date gives 0 and not a negative count.
    EXPECT_EQ(hr::seniority_years(D(2025, 1, 1), 0, D(2024, 6, 14)), 0);
}

// Gives calendar group S four days of March 2025. The tests of the first working day, and the FTE
// cases whose period changes on 3 or 4 March, depend on these rows.
class LeaveRules : public CalendarFixture {
protected:
    void SetUp() override {
        CalendarFixture::SetUp();
        group("S", 8);
        // March 2025 begins with a free weekend; the 3rd and 4th are working days.
        put_day("S", D(2025, 3, 1), {});
        put_day("S", D(2025, 3, 2), {});
        put_day("S", D(2025, 3, 3), work_day());
        put_day("S", D(2025, 3, 4), work_day());
    }
    // A day with hours in it counts as working, while the empty CalendarDay put for 1 and 2 March
    // counts as free.
    static hr::CalendarDay work_day() {
        hr::CalendarDay d;
        d.hours = {8, 16, 0, 0, 0, 0, 0, 0};
        return d;
    }
};

// True for the 1st of a month, or when the days before the date in that month are all marked free.
// So 3 March passes after a free weekend, and 4 March fails because the 3rd is worked.
TEST_F(LeaveRules, FirstWorkingDayOfTheMonth) {
    EXPECT_TRUE(hr::PIERWSZYROBOCZY("S", D(2025, 3, 1)));
    EXPECT_TRUE(hr::PIERWSZYROBOCZY("S", D(2025, 3, 3)));
    EXPECT_FALSE(hr::PIERWSZYROBOCZY("S", D(2025, 3, 4)));
    EXPECT_TRUE(hr::PIERWSZYROBOCZY("S", D(2025, 4, 1)));   // the first needs no row
    // A missing row is not taken for a free day, so the answer is false where the calendar has not
    // been filled in.
    EXPECT_FALSE(hr::PIERWSZYROBOCZY("S", D(2025, 4, 2)));  // 1 April has no row
    EXPECT_FALSE(hr::PIERWSZYROBOCZY("X", D(2025, 3, 3)));  // another group's days are not these
    EXPECT_TRUE(call("PIERWSZYROBOCZY", {rt::Value("S"), rt::Value(D(2025, 3, 3))}).logical());
}

struct EntitlementCase {
    const char* what;
    LeaveInputs in;
    double days;
};

// The simplest employee: seniority and a reference date, with the other inputs left at their
// defaults. Group S is set because the fixture has its calendar, which the FTE cases need.
LeaveInputs base(rt::Date seniority_start, rt::Date reference) {
    LeaveInputs in;
    in.seniority_start = seniority_start;
    in.reference = reference;
    in.group = "S";
    return in;
}
template <class F>
LeaveInputs with(LeaveInputs in, F change) {
    // Works on the by-value copy, so a case can alter any input without touching another case.
    change(in);
    return in;
}

// The reference date chooses the period's rules, and seniority then chooses the base: under 6
// years gives 18 days in 2002 but 20 in 2024. FTE, the hire year, days used before and long
// absence then reduce the base, and a fraction left over is rounded up.
TEST_F(LeaveRules, EntitlementEraByEra) {
    const rt::Date long_ago = D(2010, 1, 1);  // over 10 years by 2024
    const rt::Date end24 = D(2024, 12, 31);
    const EntitlementCase cases[] = {
        // from 2004: the base by seniority
        {"9 years 11 months", base(D(2015, 1, 31), end24), 20},
        {"10 years", base(D(2014, 12, 31), end24), 26},
        {"school years count", with(base(D(2017, 1, 1), end24), [](auto& i) { i.school_years = 3; }), 26},
        {"day before the 10th anniversary", base(D(2014, 6, 15), D(2024, 6, 14)), 20},
        {"on the 10th anniversary", base(D(2014, 6, 15), D(2024, 6, 15)), 26},
        {"addend", with(base(long_ago, end24), [](auto& i) { i.addend = 2; }), 28},
        // FTE weighting
        {"FTE 1/2 whole year", with(base(long_ago, end24), [](auto& i) { i.fte = {fte(D(2015, 1, 1), 0.5)}; }), 13},
        {"FTE 3/4 whole year", with(base(long_ago, end24), [](auto& i) { i.fte = {fte(D(2015, 1, 1), 0.75)}; }), 20},
        {"FTE 3/4 on base 20", with(base(D(2020, 1, 1), end24), [](auto& i) { i.fte = {fte(D(2020, 1, 1), 0.75)}; }),
         15},
        {"FTE 1/2 then full from July",
         with(base(long_ago, end24),
              [](auto& i) {
                  // The newest period stands first, an order the dismissal case below relies on.
                  // Six months at one half and six at full time give 26 x (6 x 0.5 + 6) / 12 =
                  // 19.5, rounded up to 20.
                  i.fte = {fte(D(2024, 7, 1), 1), fte(D(2015, 1, 1), 0.5, D(2024, 6, 30))};
              }),
         20},
        {"FTE 0.6 then 0.2 from October: exact sum",
         with(base(long_ago, end24),
              [](auto& i) {
                  // Nine months at 0.6 and three at 0.2 make exactly 6 full months, so 26 x 6 / 12
                  // = 13. Since results are rounded up, a tiny binary remainder in the sum would
                  // give 14; fte() passes the fraction through fte_thousandths.
                  i.fte = {fte(D(2024, 10, 1), 0.2), fte(D(2015, 1, 1), 0.6, D(2024, 9, 30))};
              }),
         13},
        {"later period after a free weekend counts from its month",
         with(base(long_ago, D(2025, 12, 31)),
              [](auto& i) {
                  // The 1st and 2nd of March 2025 are free in group S, so the 3rd is the first
                  // working day and the whole of March goes to the new period.
                  i.fte = {fte(D(2025, 3, 3), 1), fte(D(2015, 1, 1), 0.5, D(2025, 3, 2))};
              }),
         24},  // 26 x (2 x 0.5 + 10) / 12 = 23.83
        {"later period after a working day counts from the next month",
         with(base(long_ago, D(2025, 12, 31)),
              [](auto& i) {
                  // The 3rd was worked at the old rate, so March stays with the earlier period and
                  // the new one counts from April.
                  i.fte = {fte(D(2025, 3, 4), 1), fte(D(2015, 1, 1), 0.5, D(2025, 3, 3))};
              }),
         23},  // 26 x (3 x 0.5 + 9) / 12 = 22.75
        {"period after the reference date left out",
         with(base(long_ago, D(2024, 6, 30)),
              [](auto& i) {
                  // The period that remains weights the whole year although it ends on 30 June: 26
                  // x 0.5 = 13, where six months alone would give 6.5.
                  i.fte = {fte(D(2024, 7, 1), 1), fte(D(2015, 1, 1), 0.5, D(2024, 6, 30))};
              }),
         13},
        {"contract ending in the year ends the weighting",
         with(base(long_ago, end24),
              [](auto& i) {
                  i.fte = {fte(D(2015, 1, 1), 1)};
                  // The month in which the contract ends counts whole: January to June are 6
                  // months, and 26 x 6 / 12 = 13.
                  i.contract_end = D(2024, 6, 15);
              }),
         13},
        {"dismissal: the latest period is left out, the one before it runs to the year's end",
         with(base(long_ago, end24),
              [](auto& i) {
                  i.fte = {fte(D(2024, 7, 1), 1), fte(D(2015, 1, 1), 0.5, D(2024, 6, 30))};
                  // The full-time period from July is ignored once a dismissal date is set, so one
                  // half applies to all twelve months: 26 x 0.5 = 13. The same list without a
                  // dismissal gives 20.
                  i.dismissal = D(2024, 12, 31);
              }),
         13},
        // the first year of working life
        {"first job from 15 March, at the year's end",
         with(base(D(2024, 3, 15), end24), [](auto& i) { i.hire = D(2024, 3, 15); }), 15},
        {"first job from 15 March, at 30 June",
         with(base(D(2024, 3, 15), D(2024, 6, 30)), [](auto& i) { i.hire = D(2024, 3, 15); }), 5},
        {"first job, apprentice under 6 months",
         with(base(D(2024, 3, 1), D(2024, 6, 30)), [](auto& i) { i.position = "uczeń"_cp; }), 0},
        {"first job, apprentice over 6 months",
         with(base(D(2024, 3, 1), end24), [](auto& i) { i.position = "uczeń"_cp; }), 12},
        // the hire year
        {"hired 1 July with earlier seniority", with(base(long_ago, end24), [](auto& i) { i.hire = D(2024, 7, 1); }),
         13},
        {"hired 1 July, 5 days used before",
         with(base(long_ago, end24),
              [](auto& i) {
                  i.hire = D(2024, 7, 1);
                  // Days used before matter only when they leave less than the share for the
                  // months worked. Here 26 - 5 = 21 is above 26 x 6 / 12 = 13, so 13 stands.
                  i.used_before = 5;
              }),
         13},
        {"hired 1 July, 15 days used before",
         with(base(long_ago, end24),
              [](auto& i) {
                  i.hire = D(2024, 7, 1);
                  // What is left of the full year, 26 - 15 = 11, is now below the share of 13 and
                  // becomes the result.
                  i.used_before = 15;
              }),
         11},
        {"hired 1 July, 30 days used before: not below 0",
         with(base(long_ago, end24),
              [](auto& i) {
                  i.hire = D(2024, 7, 1);
                  // 26 - 30 would be -4, which is held at 0.
                  i.used_before = 30;
              }),
         0},
        {"FTE 1/2 hired 1 July",
         with(base(long_ago, end24),
              [](auto& i) {
                  i.hire = D(2024, 7, 1);
                  // Both reductions apply, the half year and the half post: 26 x 0.5 x 6 / 12 =
                  // 6.5, rounded up to 7.
                  i.fte = {fte(D(2024, 7, 1), 0.5)};
              }),
         7},
        {"hired the year before: a whole year", with(base(long_ago, end24), [](auto& i) { i.hire = D(2023, 7, 1); }),
         26},
        // apprentices by age
        {"apprentice aged 17",
         with(base(D(2022, 9, 1), end24),
              [](auto& i) {
                  // An apprentice is recognised by the position text in either case, with or
                  // without the Polish letter, and with more words after it.
                  i.position = "Uczeń ślusarz"_cp;
                  // Aged 17 at the reference date, so 26 days although two years of seniority
                  // would give 20.
                  i.birth = D(2007, 5, 1);
              }),
         26},
        {"apprentice aged 18",
         with(base(D(2022, 9, 1), end24),
              [](auto& i) {
                  i.position = "UCZEN";
                  // Already 18 on 31 December 2024, so the apprentice's rule no longer applies and
                  // seniority gives 20.
                  i.birth = D(2006, 5, 1);
              }),
         20},
        {"apprentice without a birth date: by seniority",
         with(base(long_ago, end24), [](auto& i) { i.position = "UCZEN"; }), 26},
        // months of long absence
        {"3 months of long absence", with(base(long_ago, end24), [](auto& i) { i.absence_months = 3; }), 20},
        {"a whole year of absence", with(base(long_ago, end24), [](auto& i) { i.absence_months = -1; }), 0},
        {"13 months cannot go below 0", with(base(long_ago, end24), [](auto& i) { i.absence_months = 13; }), 0},
        // 1997 to 2003
        {"1997-2003, 8 months of seniority", base(D(2002, 4, 15), D(2002, 12, 31)), 9},
        {"1997-2003, 5 months of seniority", base(D(2002, 7, 15), D(2002, 12, 31)), 0},
        {"1997-2003, under 6 years", base(D(1998, 1, 1), D(2002, 12, 31)), 18},
        {"1997-2003, 6 to 10 years", base(D(1995, 1, 1), D(2002, 12, 31)), 20},
        {"1997-2003, 10 years", base(D(1992, 1, 1), D(2002, 12, 31)), 26},
        {"1997-2003, seasonal work",
         with(base(D(1992, 1, 1), D(2002, 9, 30)),
              [](auto& i) {
                  i.position = "Pracownik sezonowy";
                  // From 1 April to 30 September the month count is 5, not 6, because the sixth
                  // month would be complete only on 1 October.
                  i.hire = D(2002, 4, 1);
              }),
         8},  // 5 months x 1.5 = 7.5
        {"1997-2003, hired 1 July",
         with(base(D(1992, 1, 1), D(2002, 12, 31)),
              [](auto& i) {
                  i.hire = D(2002, 7, 1);
                  // 26 - 4 = 22 days are left of the year, more than the half-year share, so the
                  // result is 26 x 6 / 12 = 13.
                  i.used_before = 4;
              }),
         13},
        {"1997-2003, hired 1 July, most used before",
         with(base(D(1992, 1, 1), D(2002, 12, 31)),
              [](auto& i) {
                  i.hire = D(2002, 7, 1);
                  // Here 26 - 20 = 6 is less than the share of 13 and limits the result.
                  i.used_before = 20;
              }),
         6},
        // before 1997
        {"before 1997, under a year", base(D(1995, 1, 1), D(1995, 6, 30)), 0},
        {"before 1997, 1 year", base(D(1994, 1, 1), D(1995, 6, 30)), 14},
        {"before 1997, 5 years", base(D(1990, 1, 1), D(1995, 6, 30)), 17},
        {"before 1997, 6 years", base(D(1989, 1, 1), D(1995, 6, 30)), 20},
        {"before 1997, 10 years", base(D(1985, 1, 1), D(1995, 6, 30)), 26},
    };
    for (const EntitlementCase& c : cases) EXPECT_EQ(hr::LICZURLNAL(c.in), c.days) << c.what;
}

TEST_F(LeaveRules, ByNameTakesTheCallersPositionsAndKeepsTheFteList) {
    using rt::Value;
    // One list for two successive years: the first call must not move its start for the second.
    Value list = Value::array(rt::Array{Value::array(rt::Array{Value(D(2024, 7, 1)), Value::number(0.5, 1), Value()})});
    // Passes the same list object on each call. An xBase array is handed over by reference, so a
    // change made inside the function would be seen by the next call.
    auto entitlement = [&](rt::Date reference) {
        return call("LICZURLNAL", {Value::integer(0), Value(D(2010, 1, 1)), Value(reference), Value::integer(0),
                                   Value(), Value(rt::Date{}), Value(D(2024, 7, 1)), Value("Monter"), Value(rt::Date{}),
                                   Value::integer(0), list, Value(rt::Date{}), Value("S"), Value::integer(0)})
            .number();
    };
    // Hired on 1 July at one half: 26 x 0.5 x 6 / 12 = 6.5, rounded up to 7. The following year is
    // a whole one, so 26 x 0.5 = 13.
    EXPECT_EQ(entitlement(D(2024, 12, 31)), 7);
    EXPECT_EQ(entitlement(D(2025, 12, 31)), 13);
    // Asking for 2024 again after 2025 must still give 7, which it would not if a call had moved
    // the period's start.
    EXPECT_EQ(entitlement(D(2024, 12, 31)), 7);
    EXPECT_EQ(list.array_items()[0].array_items()[0].date(), D(2024, 7, 1));

    // The catalogue's fill passes four arguments; a dismissed employee without a dismissal date is counted today.
    hr::set_today_source([] { return D(2024, 5, 1); });
    // The first argument is school years and the fourth the addend: 8 years from 2016 to May 2024
    // and 1 of school make 9, below 10, so 20 + 3 = 23.
    EXPECT_EQ(
        call("LICZURLNAL", {Value::integer(1), Value(D(2016, 1, 1)), Value(rt::Date{}), Value::integer(3)}).number(),
        23);
    hr::reset_today_source();
    // The same date given outright yields the same figure with the date source back to normal, so
    // the empty date above did stand for today.
    EXPECT_EQ(
        call("LICZURLNAL", {Value::integer(1), Value(D(2016, 1, 1)), Value(D(2024, 5, 1)), Value::integer(3)}).number(),
        23);
}

TEST_F(LeaveRules, CardFigureIsTheFullYear) {
    // No first-year, hire-year or absence rule.
    EXPECT_EQ(hr::KODURLNAL(0, D(2024, 3, 15), D(2024, 6, 30), D(2024, 3, 15), "", {}, {}, "S"), 20);
    // Seven years of work and three of school reach 10, which gives 26.
    EXPECT_EQ(hr::KODURLNAL(3, D(2017, 1, 1), D(2024, 6, 30), D(2024, 3, 15), "", {}, {}, "S"), 26);
    EXPECT_EQ(hr::KODURLNAL(0, D(2000, 1, 1), D(2002, 6, 30), {}, "", {}, {}, "S"), 18);
    // The seasonal rule does apply to the card, unlike the hire-year one: 5 months x 1.5 = 7.5,
    // rounded up to 8.
    EXPECT_EQ(hr::KODURLNAL(0, D(1990, 1, 1), D(2002, 9, 30), D(2002, 4, 1), "sezonowy", {}, {}, "S"), 8);
    EXPECT_EQ(hr::KODURLNAL(0, D(2022, 1, 1), D(2024, 6, 30), {}, "UCZEŃ"_cp, D(2007, 5, 1), {}, "S"), 26);
    // With a reference date the latest period is left out and the one before it runs to the year's end.
    FteList list = {fte(D(2024, 7, 1), 1), fte(D(2015, 1, 1), 0.5, D(2024, 6, 30))};
    // The half-time period alone remains and covers the year: 26 x 0.5 = 13.
    EXPECT_EQ(hr::KODURLNAL(0, D(2010, 1, 1), D(2024, 12, 31), {}, "", {}, list, "S"), 13);
    // Without one: the earlier of the open HR year's end and today, every period.
    hr::set_today_source([] { return D(2024, 12, 31); });
    // With both periods counted, the same list gives 26 x (6 x 0.5 + 6) / 12 = 19.5, rounded up to
    // 20.
    EXPECT_EQ(hr::KODURLNAL(0, D(2010, 1, 1), {}, {}, "", {}, list, "S"), 20);
    hr::reset_today_source();
}

class LongAbsence : public CalendarFixture {};

// The kind of absence decides whether it counts, and for YZ so does its start: one begun in the
// year is dropped, while one carried over from the year before counts for its months in the year,
// January to April for employee 000004.
TEST_F(LongAbsence, MonthsThatReduceLeave) {
    struct Absence {
        const char* employee;
        rt::Date from, to;
        const char* kind;
    };
    const Absence rows[] = {
        {"000001", D(2024, 3, 1), D(2024, 5, 31), "UB"},   // 1 month by the formula, 91 days
        {"000002", D(2023, 11, 1), D(2025, 2, 28), "YZ"},  // the whole of 2024
        {"000003", D(2024, 2, 1), D(2024, 8, 31), "YZ"},   // began in the year: dropped
        {"000004", D(2023, 10, 1), D(2024, 4, 30), "YZ"},  // began before, ends in the year
        {"000005", D(2024, 3, 1), D(2024, 5, 31), "UW"},   // leave does not reduce leave
        {"000006", D(2022, 3, 1), D(2022, 5, 31), "UB"},   // nothing in 2023 or 2024
        {"000007", D(2023, 12, 1), D(2024, 2, 15), "UB"},  // reaching into the year before one in it
        {"000007", D(2024, 6, 3), D(2024, 9, 2), "NN"},
        {"000008", D(2023, 3, 1), D(2023, 4, 30), "UC"},  // only in the year before
    };
    for (const Absence& a : rows) absence(a.employee, a.from, a.to, a.kind);

    struct Case {
        const char* employee;
        // A result of -1 marks a year wholly covered by absence and is not a number of months.
        // Employee 000009 has no absence at all and gets 0.
        int year, months;
    } cases[] = {
        {"000001", 2024, 3}, {"000002", 2024, -1}, {"000003", 2024, 0}, {"000004", 2024, 4}, {"000005", 2024, 0},
        {"000006", 2024, 0}, {"000007", 2024, 4},  {"000008", 2024, 0}, {"000009", 2024, 0}, {"000001", 2025, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(hr::ILEMABS(c.employee, c.year), c.months) << c.employee << " " << c.year;
    EXPECT_EQ(call("ILEMABS", {rt::Value("000002"), rt::Value::integer(2024)}).number(), -1);

    // The months feed the entitlement: 26 less 26/12 x 3 is 19.5, rounded up.
    LeaveInputs in = base(D(2010, 1, 1), D(2024, 12, 31));
    in.absence_months = hr::ILEMABS("000001", 2024);
    EXPECT_EQ(hr::LICZURLNAL(in), 20);
    // The -1 is handed on as it is, and LICZURLNAL reads it as the whole year lost, so the
    // entitlement is 0.
    in.absence_months = hr::ILEMABS("000002", 2024);
    EXPECT_EQ(hr::LICZURLNAL(in), 0);
}

}  // namespace
