// The loan fund in the real program: "6 Kartoteki dodatkowe", "4 Kasa zapomogowo-pożyczkowa", the employee's
// number; "Dopisz" a loan of 1000 at 5 % in 12 instalments with the end date left to the recalculation: the panel
// shows the instalment and the table holds the loan with its end date and first repayment month.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/format/date.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/xbase/value.hpp"
#include "support/demo_program.hpp"

namespace {

using rt::Value;
using testsupport::Tmux;

class LoanFundInProgram : public testsupport::DemoProgramTest {
protected:
    void SetUp() override {
        DemoProgramTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        append("PERSONEL.DBF", {{{"NREWID", Value("     1")},
                                 {"ZWOLN", Value(" ")},
                                 {"NAZWISKO", Value("KOWALSKI")},
                                 {"IMIE", Value("JAN")},
                                 {"D_UR", Value(rt::Date::from_ymd(1970, 1, 1))},
                                 {"D_DEZA", Value(rt::Date::from_ymd(2010, 1, 4))}}});
    }
};

TEST_F(LoanFundInProgram, ALoanOf1000At5PercentIn12Instalments) {
    Tmux t("dovur_kzp");
    ASSERT_TRUE(start(t));
    login(t);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    t.keys("6", 600);
    ASSERT_TRUE(t.wait_for("4 Kasa zapomogowo-pożyczkowa")) << t.pane();
    t.keys("4", 800);
    ASSERT_TRUE(t.wait_for("Wyszukanie pracownika")) << t.pane();
    t.keys("1 Enter", 600);
    t.keys("Enter", 800);
    ASSERT_TRUE(t.wait_for("KASA ZAPOMOGOWO-POŻYCZKOWA")) << t.pane();
    ASSERT_TRUE(t.wait_for("DATA POŻYCZKI")) << t.pane();

    t.keys("D", 800);
    t.keys("Enter", 400);       // the start: today
    t.keys("Enter", 400);       // no end: the count decides it
    t.keys("12 Enter", 400);    // 12 instalments
    t.keys("1000 Enter", 400);  // the amount
    t.keys("Enter", 400);       // nothing repaid
    t.keys("5 Enter", 600);     // 5 %
    ASSERT_TRUE(t.wait_for("87,50")) << t.pane();
    for (int i = 0; i < 5; ++i) t.keys("Enter", 400);  // instalment, months, symbol, purpose
    // Back on the list: the loan's row and its panel.
    ASSERT_TRUE(t.wait_for(rt::fmt::dtoc(rt::Date::today(), "yyyy.mm.dd") + " \u2502")) << t.pane();
    EXPECT_NE(t.pane().find("87,50"), std::string::npos) << t.pane();
    quit(t);

    const rt::Date today = rt::Date::today();
    const rt::Ymd d = today.ymd();
    const int day = d.month == 2 && d.day == 29 ? 28 : d.day;
    const std::string end = rt::fmt::dtoc(rt::Date::from_ymd(d.year + 1, d.month, day), "yyyy.mm.dd");
    const std::string first = rt::fmt::dtos(today).substr(2, 4);
    EXPECT_EQ(rows("KZP.DBF", {"NREWID", "DPOZOD", "DPOZDO", "WARTPOZ", "PROCPOZ", "RATAPOZ", "SPLATA1"}),
              std::vector<std::string>{"1|" + rt::fmt::dtoc(today, "yyyy.mm.dd") + "|" + end + "|1000.00|5.0|87.50|" +
                                       first});
}

}  // namespace
