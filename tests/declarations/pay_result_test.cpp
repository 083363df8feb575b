// The average pay of the certificate of employment over a payroll-sums fixture: the months it covers by list month
// and by payment month, the hiring-month cut, the reuse of a result, the kinds of income turned on and off, the
// corrections, and the month codes.
#include <gtest/gtest.h>

#include "declarations/benefits/pay_result.hpp"
#include "payroll_sums_fixture.hpp"
#include "runtime/xbase/functions.hpp"

namespace {

using payrolltest::month_row;
using payrolltest::N;
using rt::Value;

class PayResultTest : public CardFormFixture {
protected:
    // Employee 1 hired in 2019 unless told; pay 1000 x the month number in each list month of 2020, paid a month
    // later.
    void SetUp() override {
        CardFormFixture::SetUp();
        std::vector<payrolltest::Row> rows;
        for (int m = 1; m <= 7; ++m) {
            const std::string yymm = "20" + std::string(m < 10 ? "0" : "") + std::to_string(m);
            const std::string paid = "20" + std::string(m + 1 < 10 ? "0" : "") + std::to_string(m + 1);
            rows.push_back(month_row("1", yymm, {{"WYNZAS", N(1000.0 * m)}}, paid));
        }
        payrolltest::write_payroll_sums(rows);
    }
    // Employee 1 (added once) hired on the date.
    void hire(rt::Date hired) {
        if (!go_employee("1")) {
            employee("1", " ", "KOWALSKI", "JAN", {{"D_DEZA", Value(hired)}});
            go_employee("1");
            return;
        }
        auto& pr = area("PRACOW");
        ASSERT_TRUE(pr.lock_record(0));
        pr.put("D_DEZA", Value(hired));
        pr.commit();
        pr.unlock_all();
    }
    static hr::PayResult compute(rt::Date date, int months, char basis = 'L',
                                 const std::optional<hr::PayResult>& previous = {}) {
        hr::PayRequest q;
        q.months = months;
        q.basis = basis;
        return hr::F_PRZECWYN("1", date, q, previous, false);
    }
};

TEST_F(PayResultTest, MonthsCoveredByListMonthAndHiringMonthCut) {
    const struct {
        rt::Date hired;
        int months;
        std::int64_t gross;  // hundredths
        int divisor;
        std::int64_t average;
    } cases[] = {
        {D(2019, 1, 1), 3, (3000 + 4000 + 5000) * 100, 3, 4000 * 100},  // March to May
        {D(2020, 5, 10), 3, 5000 * 100, 1, 5000 * 100},                 // only May, divided by 1
        {D(2020, 6, 3), 3, 0, 0, 0},                                    // hired in the certificate's month
        {D(2020, 4, 30), 12, (4000 + 5000) * 100, 2, 4500 * 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hired.ymd().month << "/" << c.months);
        hire(c.hired);
        const hr::PayResult r = compute(D(2020, 6, 15), c.months);
        EXPECT_EQ(r.pay.gross, c.gross);
        EXPECT_EQ(r.total_gross, c.gross);
        EXPECT_EQ(r.months, c.divisor);
        EXPECT_EQ(r.average_gross, c.average);
        EXPECT_EQ(r.average_net, c.average);
    }
}

TEST_F(PayResultTest, PaymentMonthBasisReadsRowsPaidInTheMonths) {
    hire(D(2019, 1, 1));
    // Paid in March, April and May: the lists of February, March and April.
    const hr::PayResult r = compute(D(2020, 6, 15), 3, 'W');
    EXPECT_EQ(r.pay.gross, (2000 + 3000 + 4000) * 100);
    EXPECT_EQ(r.basis, 'W');
    // Hired in April: from April's payments on (the March list), two months.
    hire(D(2020, 4, 2));
    const hr::PayResult cut = compute(D(2020, 6, 15), 3, 'W');
    EXPECT_EQ(cut.pay.gross, (3000 + 4000) * 100);
    EXPECT_EQ(cut.months, 2);
}

TEST_F(PayResultTest, ResultReusedOnlyForTheSameMonthsBasisAndDate) {
    hire(D(2019, 1, 1));
    hr::PayResult first = compute(D(2020, 6, 15), 3);
    hr::F_KWOZAS(first, 11, Value::number(100, 2));
    EXPECT_EQ(first.stated_gross, 4000 * 100 - 100 * 100);
    // The table changes: the same request keeps the result (and its correction); another basis computes again and
    // carries the corrections over; another date with the same months computes again.
    payrolltest::write_payroll_sums({month_row("1", "2005", {{"WYNZAS", N(9000)}}, "2006")});
    const hr::PayResult again = compute(D(2020, 6, 15), 3, 'L', first);
    EXPECT_EQ(again.total_gross, first.total_gross);
    const hr::PayResult switched = compute(D(2020, 6, 15), 3, 'W', first);
    EXPECT_EQ(switched.total_gross, 0) << "paid in June, outside March to May";
    EXPECT_EQ(switched.correction_gross, 100 * 100);
    EXPECT_EQ(switched.stated_gross, -100 * 100);
    const hr::PayResult later = compute(D(2020, 7, 15), 3, 'L', first);
    EXPECT_EQ(later.total_gross, 9000 * 100);
    EXPECT_EQ(later.average_gross, 3000 * 100);
}

// One month with every kind: pay with contributions and tax, an untaxed benefit, a contract and a bill contract.
TEST_F(PayResultTest, KindsOfIncomeTurnedOverEqualAFreshComputation) {
    hire(D(2019, 1, 1));
    payrolltest::write_payroll_sums({
        month_row("1", "2005",
                  {{"WYNZAS", N(4000)},
                   {"UEMERYTUB", N(390.40)},
                   {"URENTAUB", N(60)},
                   {"UCHORKW", N(98)},
                   {"PDWYN", N(250.40)},
                   {"UZDROPKW", N(310.50)},
                   {"RODZ", N(95.50)},
                   {"ZLEC", N(1000)},
                   {"ZEMERYTUB", N(97.60)},
                   {"PDZLEC", N(72)}}),
        month_row("1", "2005", {{"SLP", Value("2")}, {"RN", Value("R/1")}, {"ZLEC", N(500)}, {"PDZLEC", N(40)}}),
    });
    const hr::PayResult r = compute(D(2020, 6, 15), 1);
    EXPECT_EQ(r.pay.gross, 345160);                // 4000 - 548.40
    EXPECT_EQ(r.pay.net, 345160 - 25000 - 31050);  // tax rounded to whole zloty, health
    EXPECT_EQ(r.contributions[0], 54840);
    EXPECT_EQ(r.untaxed.gross, 9550);
    EXPECT_EQ(r.contracts.gross, 90240);  // 1000 - 97.60
    EXPECT_EQ(r.contracts.net, 90240 - 7200);
    EXPECT_EQ(r.contributions[1], 9760);
    EXPECT_EQ(r.bills.gross, 50000);
    EXPECT_EQ(r.bills.net, 46000);
    EXPECT_EQ(r.total_gross, 400000 + 9550 + 100000 + 50000);
    EXPECT_EQ(r.total_net, 345160 - 56050 + 54840 + 9550 + 90240 - 7200 + 9760 + 46000);

    // Every box turned off and on in turn, and twice the same way: the totals are always those of a computation
    // with the same kinds.
    const struct {
        int item;
        bool hr::IncomeKinds::*flag;
    } boxes[] = {{3, &hr::IncomeKinds::pay},   {6, &hr::IncomeKinds::untaxed},   {7, &hr::IncomeKinds::contracts},
                 {8, &hr::IncomeKinds::bills}, {9, &hr::IncomeKinds::zus_gross}, {10, &hr::IncomeKinds::zus_net}};
    hr::PayResult toggled = r;
    hr::PayRequest q;
    q.months = 1;
    for (const auto& b : boxes) {
        for (bool value : {false, false, true, false}) {
            SCOPED_TRACE(testing::Message() << b.item << " " << value);
            hr::F_KWOZAS(toggled, b.item, Value(value));
            q.kinds.*b.flag = value;
            const hr::PayResult fresh = hr::F_PRZECWYN("1", D(2020, 6, 15), q, std::nullopt, false);
            EXPECT_EQ(toggled.total_gross, fresh.total_gross);
            EXPECT_EQ(toggled.total_net, fresh.total_net);
            EXPECT_EQ(toggled.average_net, fresh.average_net);
        }
    }
    EXPECT_EQ(toggled.total_gross, 0);
}

// The net pay of one month: the tax rounded to the row's decimals, the health part of the other income.
TEST_F(PayResultTest, NetPayOfAMonth) {
    hire(D(2019, 1, 1));
    const struct {
        double tax_decimals, tax, other_income, health_rate;
        std::int64_t gross, net, contributions;
    } cases[] = {
        {0, 250.40, 0, 0, 345160, 345160 - 25000, 54840},
        {2, 250.40, 0, 0, 345160, 345160 - 25040, 54840},
        {1, 250.45, 0, 0, 345160, 345160 - 25050, 54840},
        // other income 1000 of a base of 5000 bears 109.68 of the contributions; 9 % of the rest is 80.13
        {0, 0, 1000, 9, 356128, 356128 + 8013, 43872},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tax_decimals << " " << c.tax << " " << c.other_income);
        payrolltest::write_payroll_sums({month_row("1", "2005",
                                                   {{"WYNZAS", N(4000)},
                                                    {"UEMERYTUB", N(390.40)},
                                                    {"URENTAUB", N(60)},
                                                    {"UCHORKW", N(98)},
                                                    {"PODZAO", N(c.tax_decimals)},
                                                    {"PDWYN", N(c.tax)},
                                                    {"E_INNEPRZY", N(c.other_income)},
                                                    {"UZDROPPR", N(c.health_rate)}})});
        const hr::PayResult r = compute(D(2020, 6, 15), 1);
        EXPECT_EQ(r.pay.gross, c.gross);
        EXPECT_EQ(r.pay.net, c.net);
        EXPECT_EQ(r.contributions[0], c.contributions);
    }
}

TEST_F(PayResultTest, WithoutPayrollSumsTheAveragesAreZero) {
    hire(D(2019, 1, 1));
    std::filesystem::remove(native("C:\\WORK\\PLASUM.DBF"));
    const hr::PayResult r = compute(D(2020, 6, 15), 3);
    EXPECT_EQ(r.total_gross, 0);
    EXPECT_EQ(r.average_gross, 0);
    EXPECT_EQ(r.months, 3);
}

TEST_F(PayResultTest, MonthCodes) {
    EXPECT_EQ(hr::ODMIES(D(2020, 6, 15), 3), "2003");
    EXPECT_EQ(hr::ODMIES(D(2020, 6, 15), 1), "2005");
    EXPECT_EQ(hr::ODMIES(D(2000, 1, 31), 1), "9912");
    EXPECT_EQ(hr::ODMIES(D(2020, 2, 1), 14), "1812");
    const struct {
        const char *from, *to;
        int months;
    } cases[] = {{"2003", "2005", 3}, {"9911", "0002", 4}, {"2006", "2005", 0}, {"2101", "2005", -7}};
    for (const auto& c : cases) EXPECT_EQ(hr::ILOSCMIES(c.from, c.to), c.months) << c.from << " " << c.to;
}

TEST_F(PayResultTest, ByNameAnEmptyArrayIsFilledAndTheBoxesChangeIt) {
    hire(D(2019, 1, 1));
    Value result = Value::array(0);
    std::vector<Value> args{Value("1"), Value(D(2020, 6, 15)), Value(), result};
    rt::functions().call("F_PRZECWYN", args);
    ASSERT_EQ(result.array_items().size(), 18u);
    EXPECT_EQ(result.array_items()[0].number(), 3);
    EXPECT_EQ(result.array_items()[1].text(), "L");
    EXPECT_DOUBLE_EQ(result.array_items()[16].number(), 12000);
    EXPECT_DOUBLE_EQ(result.array_items()[12].number(), 4000);
    rt::functions().call("F_KWOZAS", {result, Value::integer(3), Value(false)});
    EXPECT_DOUBLE_EQ(result.array_items()[16].number(), 0);
    EXPECT_EQ(rt::functions().call("ODMIES", {Value(D(2020, 6, 15)), Value::integer(3)}).text(), "2003");
    EXPECT_EQ(rt::functions().call("ILOSCMIES", {Value("2003"), Value("2005")}).number(), 3);
}

}  // namespace
