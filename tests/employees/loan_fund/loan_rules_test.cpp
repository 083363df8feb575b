// The loan fund's rules: end dates, payroll months, the recalculation of a loan's instalment, count and end, the
// date rules of the loan form, the look-up of a loan running on a date, the newest loan's remaining amount, the
// statements' choice, the deductions of a payroll list and the repayment plan from the payroll sums.
#include <gtest/gtest.h>

#include "../card/card_form_fixture.hpp"
#include "catalog/holder.hpp"
#include "employees/loan_fund/loan_fund.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/table.hpp"
#include "runtime/format/date_functions.hpp"

namespace {

using cardtest::D;
using rt::Value;

// Adding months keeps the day where the target month has it and otherwise falls back to that
// month's last day: 31 January plus 1 gives 29 February in 2024 but 28 February in 2023. The
// November and December starts check the year carry on both sides, and 30 months from 14 June 2024
// are two years and six months, so 14 December 2026.
TEST(LoanDates, MonthsAfterTheStart) {
    const struct {
        rt::Date start;
        int months;
        rt::Date end;
    } cases[] = {
        {D(2024, 6, 15), 6, D(2024, 12, 15)},  {D(2024, 1, 31), 1, D(2024, 2, 29)},
        {D(2023, 1, 31), 1, D(2023, 2, 28)},   {D(2024, 3, 31), 1, D(2024, 4, 30)},
        {D(2024, 12, 15), 1, D(2025, 1, 15)},  {D(2024, 11, 15), 1, D(2024, 12, 15)},
        {D(2024, 6, 14), 12, D(2025, 6, 14)},  {D(2024, 6, 14), 0, D(2024, 6, 14)},
        {D(2024, 6, 14), 30, D(2026, 12, 14)},
    };
    for (const auto& k : cases)
        EXPECT_EQ(hr::WYLICZDATE(k.start, k.months), k.end)
            << rt::fmt::dtos(k.start) << " + " << k.months << " = " << rt::fmt::dtos(hr::WYLICZDATE(k.start, k.months));
    // An empty start gives an empty end, so a form may ask for the end before the start is filled
    // in.
    EXPECT_TRUE(hr::WYLICZDATE({}, 3).empty());
}

// A month passes as six digits with 01 to 12 at the end; the lower limit lies between the refused
// 199412 and the accepted 199501. The flag decides just the blank cases, six spaces or an empty
// string. A space or a letter inside the month, or a missing digit, is refused.
TEST(LoanDates, PayrollMonthsTheFormsAccept) {
    const struct {
        const char* month;
        bool empty_allowed;
        bool ok;
    } cases[] = {
        {"202412", false, true},  {"202413", false, false}, {"202400", false, false}, {"199412", false, false},
        {"199501", false, true},  {"2024 2", false, false}, {"202410", false, true},  {"202420", false, false},
        {"      ", true, true},   {"      ", false, false}, {"", true, true},         {"20241", false, false},
        {"2024A1", false, false},
    };
    // The quotes around the value keep the blank and short cases readable in a failure message.
    for (const auto& k : cases) EXPECT_EQ(hr::SPRRRMM(k.month, k.empty_allowed), k.ok) << "'" << k.month << "'";
}

// Two-digit years are widened by century, 99 to 1999 and 04 to 2004. show_month takes both the
// four-digit form and the six-digit one.
TEST(LoanDates, PayrollMonthsAsShown) {
    EXPECT_EQ(hr::full_year("9912"), "1999");
    EXPECT_EQ(hr::full_year("0401"), "2004");
    EXPECT_EQ(hr::full_month("2406"), "202406");
    EXPECT_EQ(hr::show_month("2406"), "2024/06");
    EXPECT_EQ(hr::show_month("199812"), "1998/12");
}

// The start is fixed at 14 June 2024, so the ends in the tables below are counted from it: 11
// instalments end on 14 May 2025 and 12 on 14 June 2025. The defaults, no instalment and an empty
// end, stand for values still to be calculated.
hr::Loan loan(double amount, double interest, int count, double instalment = 0, rt::Date end = {}) {
    hr::Loan l;
    l.start = D(2024, 6, 14);
    l.end = end;
    l.amount = amount;
    l.interest = interest;
    l.count = count;
    l.instalment = instalment;
    return l;
}

// The sum divided is the amount with its interest, 1000 at 5 % being 1050. The instalment is
// rounded up to the cent so that the count is enough to repay it: 1050 / 11 = 95.4545 becomes
// 95.46, and 1000 / 3 becomes 333.34. In the other direction the count is rounded up: 1050 / 100 =
// 10.5 becomes 11.
TEST(LoanRecalculation, InstalmentCountAndEnd) {
    const struct {
        const char* what;
        hr::Loan before;
        // Which value was typed and so leads: 1 the amount or the interest, 2 the count or the
        // end, 3 the instalment. Kinds 1 and 2 keep the count and derive the instalment; kind 3
        // keeps the instalment and derives the count and the end.
        int kind;
        // When false, the loan must come back untouched: the case with an instalment of 10 keeps
        // it, although 1050 / 12 would give 87.50.
        bool changed;
        double instalment;
        int count;
        rt::Date end;
    } cases[] = {
        {"12 instalments of 1050", loan(1000, 5, 12, 0, D(2025, 6, 14)), 2, true, 87.50, 12, D(2025, 6, 14)},
        {"11 instalments: a cent up", loan(1000, 5, 11, 0, D(2025, 5, 14)), 2, true, 95.46, 11, D(2025, 5, 14)},
        {"the count typed, the end from it", loan(1000, 5, 12), 2, true, 87.50, 12, D(2025, 6, 14)},
        {"an instalment of 100 on 1050", loan(1000, 5, 0, 100), 3, true, 100, 11, D(2025, 5, 14)},
        {"an instalment of 0", loan(1000, 5, 5, 0, D(2024, 11, 14)), 3, true, 0, 0, D(2024, 6, 14)},
        {"an unchanged amount", loan(1000, 5, 12, 10, D(2025, 6, 14)), 1, false, 10, 12, D(2025, 6, 14)},
        {"no count: nothing to divide", loan(1000, 5, 0), 1, true, 0, 0, {}},
        {"exactly divisible", loan(1200, 0, 12, 0, D(2025, 6, 14)), 1, true, 100, 12, D(2025, 6, 14)},
        {"one cent over", loan(1000, 0, 3, 0, D(2024, 9, 14)), 1, true, 333.34, 3, D(2024, 9, 14)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // A copy, because the recalculation changes the loan in place and the table is const.
        hr::Loan l = k.before;
        hr::recalculate_loan(k.kind, l, k.changed);
        EXPECT_DOUBLE_EQ(l.instalment, k.instalment);
        EXPECT_EQ(l.count, k.count);
        EXPECT_EQ(l.end, k.end);
    }
}

// The clerk reaches the amount before the interest, so the instalment is calculated twice: 1000 /
// 12 rounds up to 83.34, then 1050 / 12 gives 87.50. The second pass has to start again from the
// total, not from the rounded 83.34.
TEST(LoanRecalculation, TheAmountTypedBeforeTheInterest) {
    hr::Loan l = loan(0, 0, 12, 0, D(2025, 6, 14));
    l.amount = 1000;
    hr::recalculate_loan(1, l, true);
    EXPECT_DOUBLE_EQ(l.instalment, 83.34);
    l.interest = 5;
    hr::recalculate_loan(1, l, true);
    EXPECT_DOUBLE_EQ(l.instalment, 87.50);
    EXPECT_DOUBLE_EQ(hr::loan_total(1000, 5), 1050);
    // The remaining sum includes the interest: 1050 - 962.50 = 87.50.
    EXPECT_DOUBLE_EQ(hr::loan_remaining(1000, 5, 962.50), 87.50);
}

// 'W' lists all four balances, 'S' those at exactly 0 and 'N' those above 0. An overpaid loan, at
// -0.01, is therefore found under 'W' alone.
TEST(LoanStatements, TheLoansEachChoiceLists) {
    const struct {
        double remaining;
        bool all, repaid, unpaid;
    } cases[] = {
        {0, true, true, false}, {0.01, true, false, true}, {-0.01, true, false, false}, {500, true, false, true}};
    for (const auto& k : cases) {
        EXPECT_EQ(hr::loan_in_statement('W', k.remaining), k.all) << k.remaining;
        EXPECT_EQ(hr::loan_in_statement('S', k.remaining), k.repaid) << k.remaining;
        EXPECT_EQ(hr::loan_in_statement('N', k.remaining), k.unpaid) << k.remaining;
    }
}

// The name is L, the four digits, the symbol without its trailing space, then an underscore and
// the extension. An empty result means that no name can be made; dots and a backslash are refused
// because they would act as parts of a path.
TEST(LoanComponents, OnlyFourDigitsAndAPlainSymbolMakeAName) {
    EXPECT_EQ(hr::component_table_file("2406", "AB"), "L2406AB_.DBF");
    EXPECT_EQ(hr::component_table_file("2406", "1 "), "L24061_.DBF");
    EXPECT_EQ(hr::component_table_file("24a6", "AB"), "");
    EXPECT_EQ(hr::component_table_file("240", "AB"), "");
    EXPECT_EQ(hr::component_table_file("2406", ".."), "");
    EXPECT_EQ(hr::component_table_file("2406", "\\A"), "");
    EXPECT_EQ(hr::component_table_file("2406", "  "), "");
}

class Loans : public CardFormFixture {
protected:
    // Employee 5 carries a contribution (PSKLADKA) of 30, which the deduction cases below
    // subtract. The employees are given here as "5" and "6", while the loan rows and look-ups use
    // the number right-aligned to six characters.
    void SetUp() override {
        CardFormFixture::SetUp();
        ASSERT_TRUE(hr::KELPOPEN(hr::kKzpId, std::nullopt, "AE"));
        employee("5", " ", "KOWALSKI", "JAN", {{"D_UR", Value(D(1970, 1, 1))}, {"PSKLADKA", Value::number(30, 2)}});
        employee("6", " ", "NOWAK", "ANNA");
        go_employee("5");
    }
    // Adds a loan and returns its record number, so that a test can go back to it. The number is
    // stored as passed, so callers pad it to six characters themselves. An empty end date makes
    // the loan open-ended, and an empty first month leaves the start of repayment to the loan's
    // own date.
    std::uint32_t loan_row(const char* nr, rt::Date from, rt::Date to, double amount = 1000, double interest = 0,
                           double repaid = 0, double instalment = 100, const char* first = "") {
        add("KZP", {{"NREWID", Value(nr)},
                    {"DPOZOD", Value(from)},
                    {"DPOZDO", Value(to)},
                    {"WARTPOZ", Value::number(amount, 2)},
                    {"PROCPOZ", Value::number(interest, 1)},
                    {"SPLACONO", Value::number(repaid, 2)},
                    {"RATAPOZ", Value::number(instalment, 2)},
                    {"SPLATA1", Value(first)}});
        return area("KZP").recno();
    }
    // The fund's parameters: the kinds of the entry fee, the contribution and the instalment, and the two flags.
    static void fund(const char* fee, const char* contribution, const char* instalment, bool fee_with_contribution,
                     bool instalment_with_contribution) {
        // The remaining items keep what INICKZPMEM returns; just 4 to 8 are replaced. The kinds
        // are padded to five characters, the width of RODZAJ in the component table, where the
        // instalment is stored as "RATA ".
        hr::Items items = hr::INICKZPMEM();
        items[4] = Value(rt::fmt::padr(fee, 5));
        items[5] = Value(rt::fmt::padr(contribution, 5));
        items[6] = Value(rt::fmt::padr(instalment, 5));
        items[7] = Value(fee_with_contribution);
        items[8] = Value(instalment_with_contribution);
        // A failed assertion leaves this helper but not the test that called it, so the test would
        // go on after a failed save.
        ASSERT_TRUE(hr::ZAPKZPMEM(items));
        hr::KZPMEM(1, true);
    }
    // The payroll sums of employee 5, one row per list.
    struct SumRow {
        const char* rrmm;
        const char* slp;
        double potr1, potr2;
    };
    // The table has to exist on disk before KELPOPEN can open it, so it is created first. STU is
    // "2" in the rows added, matching the "2" that rate_on puts into its search key.
    void sums(const std::vector<SumRow>& rows) {
        rt::dbf::Table::create("PLASUM.DBF", {{"NREWID", 'C', 6},
                                              {"STU", 'C', 1},
                                              {"RRMM", 'C', 4},
                                              {"SLP", 'C', 2},
                                              {"STUW", 'C', 1},
                                              {"RMWYPL", 'C', 4},
                                              {"POTR1", 'N', 13, 2},
                                              {"POTR2", 'N', 13, 2}});
        ASSERT_TRUE(hr::KELPOPEN(hr::kPlasumId, std::nullopt, "E"));
        for (const auto& r : rows)
            add("PLASUM", {{"NREWID", Value("     5")},
                           {"STU", Value("2")},
                           {"RRMM", Value(r.rrmm)},
                           {"SLP", Value(r.slp)},
                           {"POTR1", Value::number(r.potr1, 2)},
                           {"POTR2", Value::number(r.potr2, 2)}});
    }
    // The component table of list 2406 AB with one instalment component of employee 5.
    static void components(double amount) {
        // The file name is the one component_table_file gives for "2406" and "AB". List 2407 01
        // gets no such table, which one of the deduction cases relies on.
        rt::dbf::Table::create("L2406AB_.DBF", {{"NREWID", 'C', 6},
                                                {"WSK", 'C', 1},
                                                {"RODZAJ", 'C', 5},
                                                {"TYP", 'C', 2},
                                                {"DATA", 'D', 8},
                                                {"STAWKA", 'N', 13, 2}});
        auto& w = rt::dbf::Workspace::instance();
        w.use(300, "L2406AB_.DBF", "TMPMT", {rt::dbf::OpenMode::Exclusive, false});
        auto& t = w.area(300);
        ASSERT_TRUE(t.append_blank());
        t.put("NREWID", Value("     5"));
        t.put("WSK", Value("-"));
        t.put("RODZAJ", Value("RATA "));
        t.put("STAWKA", Value::number(amount, 2));
        t.commit();
        // The table was opened exclusively, so it is closed here to let the code under test open
        // it.
        w.close(300);
    }
    // POZRATA takes no arguments: it works from the current PLASUM row and the fund's parameters,
    // so the row is sought first. The key is the number in six characters, STU, the month and the
    // list symbol, for example "     522406AB".
    double rate_on(const char* rrmm, const char* slp) {
        auto& s = area("PLASUM");
        s.set_order(1);
        EXPECT_TRUE(s.seek(Value(std::string("     52") + rrmm + slp)));
        return hr::POZRATA();
    }
};

// Employee 5 has a loan open since 2022 and one covering 2018. Both ends of a loan count as inside
// it, so 31 December 2018 is refused as a start and 1 January 2022 as an end. A range from June
// 2017 to the end of 2020 touches neither date but encloses 2018, and an empty end from 2021
// reaches over the open loan. The loan of employee 6, open since 2010, would clash with the
// accepted dates of 2021 if employees were mixed up.
TEST_F(Loans, TheDateRulesOfTheLoanForm) {
    const std::uint32_t open = loan_row("     5", D(2022, 1, 1), {});
    loan_row("     5", D(2018, 1, 1), D(2018, 12, 31));
    loan_row("     6", D(2010, 1, 1), {});  // another employee's
    const char* inside_start = "Data początku zawarta wewnątrz innej pożyczki";
    const char* inside_end = "Data końca zawarta wewnątrz innej pożyczki";
    const char* covers = "Pożyczka obejmuje zakres innej pożyczki";
    const char* before_start = "Data końca nie może być mniejsza od daty początku pożyczki";
    const char* empty_end = "Data końca nie może być pusta";
    const struct {
        // 1 checks the start date, 2 the end date against the start given beside it.
        int rule;
        rt::Date date, start;
        // 'D' adds a loan and compares it with all of the employee's loans; 'A' updates the
        // current record, which is left out of the comparison. That is why 1 May 2023 is refused
        // under 'D' and accepted under 'A'.
        char mode;
        // On the final pass an empty end is refused outright; before it, an empty end is refused
        // just when the open range would cover another loan.
        bool final_pass;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {1, D(2021, 1, 1), D(2021, 1, 1), 'D', false, nullptr},
        {1, D(2023, 5, 1), D(2023, 5, 1), 'D', false, inside_start},
        {1, D(2018, 12, 31), D(2018, 12, 31), 'D', false, inside_start},
        {2, D(2021, 12, 31), D(2021, 1, 1), 'D', false, nullptr},
        {2, D(2022, 1, 1), D(2021, 1, 1), 'D', false, inside_end},
        {2, {}, D(2021, 1, 1), 'D', false, covers},
        {2, D(2020, 12, 31), D(2017, 6, 1), 'D', false, covers},
        {2, D(2017, 5, 31), D(2017, 6, 1), 'D', false, before_start},
        {2, {}, D(2019, 6, 1), 'D', true, empty_end},
        {1, D(2023, 5, 1), D(2023, 5, 1), 'A', false, nullptr},  // the open one updated
        {2, {}, D(2023, 5, 1), 'A', false, nullptr},
    };
    auto& kzp = area("KZP");
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.rule) + " " + rt::fmt::dtos(k.date) + " " + k.mode);
        // Cleared for each case, so that alerts[0] below is this case's refusal and not an earlier
        // one.
        alerts.clear();
        // The 'A' cases depend on the current record being the open loan.
        kzp.go_to(open);
        EXPECT_EQ(hr::KONDPOZ(k.rule, k.date, k.start, k.mode, k.final_pass), k.refusal == nullptr);
        if (k.refusal) {
            ASSERT_FALSE(alerts.empty());
            // Alerts arrive in the console's code page 852, so the UTF-8 text is converted before
            // comparing.
            EXPECT_EQ(alerts[0], rt::utf8_to_cp852(k.refusal));
        }
        // The check goes through the employee's other loans and has to put the record pointer
        // back, accepted or refused.
        EXPECT_EQ(kzp.recno(), open);
    }
}

// A hit leaves KZP on the loan found; a miss leaves the record where it was. The misses cover a
// date in the gap between two loans and an employee without loans.
TEST_F(Loans, TheLoanRunningOnADate) {
    const std::uint32_t closed = loan_row("     5", D(2020, 1, 1), D(2020, 12, 31));
    const std::uint32_t open = loan_row("     5", D(2022, 1, 1), {});
    auto& kzp = area("KZP");
    kzp.go_to(open);
    EXPECT_TRUE(hr::KZPSZUK("     5", D(2020, 6, 1)));
    EXPECT_EQ(kzp.recno(), closed);
    // Moved off the loan just found, so that the misses below can show that the position is kept.
    kzp.go_to(open);
    EXPECT_FALSE(hr::KZPSZUK("     5", D(2023, 6, 1)));  // an open-ended loan never runs
    EXPECT_EQ(kzp.recno(), open);
    EXPECT_FALSE(hr::KZPSZUK("     5", D(2021, 6, 1)));
    EXPECT_FALSE(hr::KZPSZUK("     6", D(2020, 6, 1)));
    EXPECT_EQ(kzp.recno(), open);
}

TEST_F(Loans, ANewLoanWaitsForTheNewestToBeRepaid) {
    const struct {
        double amount, interest, repaid;
        bool unpaid;
    } cases[] = {{1000, 0, 999.99, true},
                 {1000, 0, 1000, false},
                 {100, 10, 110.00, false},
                 {100, 10, 109.99, true},
                 {100, 10, 120, false}};
    int n = 10;
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.amount) + " " + std::to_string(k.repaid));
        // Each case gets its own employee number, starting at 10, so that loans added by earlier
        // cases cannot be taken for its newest.
        const std::string nr = rt::fmt::padl(std::to_string(n++), 6);
        // An older, unpaid loan does not count: only the newest.
        loan_row(nr.c_str(), D(2010, 1, 1), D(2010, 12, 31), 500, 0, 0);
        loan_row(nr.c_str(), D(2011, 1, 1), D(2011, 12, 31), k.amount, k.interest, k.repaid);
        EXPECT_EQ(hr::newest_loan_unpaid(nr), k.unpaid);
    }
}

// The instalment comes from a POTR column of the payroll sums or, for another kind, from the
// list's component table. When the contribution is deducted under the same kind, its 30 is taken
// off first: 120 - 30 = 90, and 20 - 30 stops at 0.
TEST_F(Loans, TheInstalmentAPayrollListDeducted) {
    sums({{"2406", "AB", 120, 80}, {"2407", "01", 20, 0}});
    components(75);
    const struct {
        const char* what;
        const char* kind;
        bool with_contribution;
        const char* rrmm;
        const char* slp;
        double rate;
    } cases[] = {
        {"POTR1", "POTR1", false, "2406", "AB", 120},
        {"POTR2", "POTR2", false, "2406", "AB", 80},
        {"a component", "RATA", false, "2406", "AB", 75},
        {"a component of a list without its table", "RATA", false, "2407", "01", 0},
        {"the contribution taken off", "POTR1", true, "2406", "AB", 90},
        {"never below 0", "POTR1", true, "2407", "01", 0},
        {"no kind", "", false, "2406", "AB", 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // With the flag set, the contribution shares the instalment's kind; otherwise it gets SKL,
        // which matches no column or component set up here.
        fund("", k.with_contribution ? k.kind : "SKL", k.kind, false, k.with_contribution);
        EXPECT_DOUBLE_EQ(rate_on(k.rrmm, k.slp), k.rate);
    }
    // The contribution and the entry fee deducted on the same list.
    go_employee("5");
    // The fee and the contribution now share POTR2, which holds 80 on list 2406 AB, and the fee
    // flag is on.
    fund("POTR2", "POTR2", "POTR1", true, false);
    // The record is locked for the change and committed before the lock is released.
    area("PRACOW").lock_record(area("PRACOW").recno());
    area("PRACOW").put("PWPISOWE", Value::number(100, 2));
    area("PRACOW").commit();
    area("PRACOW").unlock_all();
    // Called for its seek: it puts PLASUM on list 2406 AB for the two calls below, and the rate
    // itself is not used.
    rate_on("2406", "AB");
    EXPECT_DOUBLE_EQ(hr::POZSKLADKA(), 0);  // 80 less the fee of 100, never below 0
    EXPECT_DOUBLE_EQ(hr::POZWPISOWE(), 100);
}

// The balance goes 1050, 950, 450, 150, 0. May, with a zero deduction, and July, with no list,
// give no line. After the last list the plan goes on monthly with the instalment of 200, cut to
// the 150 left.
TEST_F(Loans, TheRepaymentPlanFromThePayrollSums) {
    fund("", "", "POTR1", false, false);
    // 1050 to repay from 2024/04: the payroll took 100 in April, nothing in May, 500 in June, a gap to August.
    sums({{"2404", "01", 100, 0}, {"2405", "01", 0, 0}, {"2406", "01", 500, 0}, {"2408", "01", 300, 0}});
    go_employee("5");
    const std::uint32_t rec = loan_row("     5", D(2024, 3, 20), D(2025, 3, 20), 1000, 5, 0, 200, "2404");
    // The plan is made for the loan KZP stands on; the argument names just the employee.
    area("KZP").go_to(rec);
    const std::vector<hr::PlanLine> plan = hr::repayment_plan("     5");
    const struct {
        // Year and month, a space and the two-character list symbol, which is blank for months
        // planned beyond the payroll.
        const char* month;
        double applied, paid, left;
    } expected[] = {
        {"2024/04 01", 100, 100, 950},
        {"2024/06 01", 500, 600, 450},
        {"2024/08 01", 300, 900, 150},
        {"2024/09   ", 150, 1050, 0},  // past the payroll: the instalment, the last one partial
    };
    // Fatal, because the loop below indexes expected by the plan's length.
    ASSERT_EQ(plan.size(), std::size(expected));
    for (std::size_t i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan[i].number, static_cast<int>(i) + 1);
        EXPECT_EQ(plan[i].month, expected[i].month);
        EXPECT_DOUBLE_EQ(plan[i].applied, expected[i].applied);
        EXPECT_DOUBLE_EQ(plan[i].paid, expected[i].paid);
        EXPECT_DOUBLE_EQ(plan[i].left, expected[i].left);
    }
}

// With an instalment of 0 nothing follows April's deduction, so the plan has to stop with 900
// still owed instead of adding months without end.
TEST_F(Loans, ThePlanEndsWhenNothingMoreWillBeDeducted) {
    fund("", "", "POTR1", false, false);
    sums({{"2404", "01", 100, 0}});
    go_employee("5");
    const std::uint32_t rec = loan_row("     5", D(2024, 3, 20), D(2025, 3, 20), 1000, 0, 0, 0, "2404");
    area("KZP").go_to(rec);
    const std::vector<hr::PlanLine> plan = hr::repayment_plan("     5");
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_DOUBLE_EQ(plan[0].left, 900);
}

// No PLASUM table is set up here, so the plan consists of instalments from the start: 300 splits
// into 120, 120 and 60, and the months carry over into the next year.
TEST_F(Loans, WithoutPayrollSumsThePlanTakesTheInstalment) {
    go_employee("5");
    const std::uint32_t rec = loan_row("     5", D(2024, 11, 20), D(2025, 3, 20), 300, 0, 0, 120, "");
    area("KZP").go_to(rec);
    const std::vector<hr::PlanLine> plan = hr::repayment_plan("     5");
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].month, "2024/11   ");  // the loan's month when no first repayment month is set
    EXPECT_EQ(plan[1].month, "2024/12   ");
    EXPECT_EQ(plan[2].month, "2025/01   ");
    EXPECT_DOUBLE_EQ(plan[2].applied, 60);
}

TEST_F(Loans, TheMemberDataAreRefusedWhileAnotherProcessHoldsTheEmployee) {
    go_employee("5");
    const std::string path = area("PRACOW").table().path();
    const std::uint32_t rec = area("PRACOW").recno();
    // Starts from the employee's present data, so the fields not changed below are written back as
    // they were read.
    hr::MemberData m = hr::member_data();
    m.balance = 250;
    m.last_month = "202406";
    m.last_symbol = "01";
    {
        // The path and record number are read beforehand and captured by copy, so the holder opens
        // the table in its own area without using the test's. Its lock lasts until the end of this
        // block, which is what lets the second write succeed.
        cattest::Holder other([path, rec] {
            auto& w = rt::dbf::Workspace::instance();
            w.use(400, path, "INNY", {rt::dbf::OpenMode::Shared, false});
            return w.area(400).lock_record(rec);
        });
        ASSERT_TRUE(other.taken());
        EXPECT_FALSE(hr::write_member_data(m));
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts.back(), "Nie udało się zapisać danych pracownika;proszę spróbować jeszcze raz"_cp);
        // Goes to the employee again before reading, to show that the refused write left the
        // balance at 0.
        go_employee("5");
        EXPECT_EQ(area("PRACOW").get("PWKLAD").number(), 0);
    }
    EXPECT_TRUE(hr::write_member_data(m));
    go_employee("5");
    EXPECT_EQ(area("PRACOW").get("PWKLAD").number(), 250);
    // The month loses its century and the list symbol follows: "202406" and "01" become "240601".
    EXPECT_EQ(area("PRACOW").get("PSLP").text(), "240601");
}

// The loan form on the headless console, typed as a clerk types a new loan of 1000 at 5 % (1050 to repay).
class LoanForm : public Loans {
protected:
    LoanForm() : install_console_(hc_.console()) {}
    // Declared before install_console_, which is built from its console: members are constructed
    // in this order and destroyed in reverse.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
};

// The value typed last decides the others. An end of 14 June 2025 means 12 months, but the 100
// typed afterwards gives 1050 / 100, rounded up to 11, and moves the end to 14 May 2025. An end of
// 14 May 2025 typed alone gives 11 months and 95.46.
TEST_F(LoanForm, WhatTheClerkTypedLastStaysWhenTheLoanIsAdded) {
    namespace key = rt::key;
    const struct {
        const char* what;
        const char *end, *count, *instalment;  // typed; empty: Enter
        double result;
        int months;
    } cases[] = {
        {"the instalment alone", "", "", "100", 100, 11},
        {"the end date, then the instalment", "20250614", "", "100", 100, 11},
        {"the count alone", "", "12", "", 87.50, 12},
        {"the end date alone", "20250514", "", "", 95.46, 11},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        hr::Loan l;
        l.start = D(2024, 6, 14);
        // Types a value and confirms it; with empty text the Enter alone keeps what the field
        // offers.
        auto field = [this](const char* typed) {
            hc_.input().push_text(typed);
            hc_.input().push_keys({key::Enter});
        };
        field("");  // the start
        // An Enter after a complete date would land in the count field and shift every later value
        // by one field.
        if (*k.end)
            hc_.input().push_text(k.end);  // a date typed whole leaves its field
        else
            field("");
        // The keys follow the form's field order: start, end, count, amount, repaid, interest,
        // instalment. They are all queued before loan_form runs, since the form reads them from
        // the headless input.
        field(k.count);
        field("1000");
        field("");  // nothing repaid
        field("5");
        hc_.input().push_text(k.instalment);
        hc_.input().push_keys({key::PgDn});
        hr::loan_form(hc_.console(), 'D', l);
        // Shows that the form was accepted with PgDn and not left with Esc.
        EXPECT_NE(hc_.console().last_key(), key::Esc);
        EXPECT_DOUBLE_EQ(l.instalment, k.result);
        EXPECT_EQ(l.count, k.months);
        // The end has to agree with the resulting count, even where another end was typed.
        EXPECT_EQ(l.end, hr::WYLICZDATE(l.start, k.months));
    }
}

}  // namespace
