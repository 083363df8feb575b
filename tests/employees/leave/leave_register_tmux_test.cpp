// The leave register in the real program: Shift+F5 from the employee register, adding a row of additional leave
// (the hours follow the days at the calendar's norm), a second entitlement row on one date refused, F9's choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text/codepage.hpp"
#include "runtime/xbase/value.hpp"
#include "support/demo_program.hpp"
#include "worktime/calendar_tables.hpp"

namespace {

using rt::operator""_cp;
using rt::Value;
using testsupport::Tmux;

class LeaveRegisterInProgram : public testsupport::DemoProgramTest {
protected:
    void SetUp() override {
        DemoProgramTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // Two employees of calendar group 1 (norm 8 hours) and an entitlement row of the first.
        append("PERSONEL.DBF", {{{"NREWID", Value("     1")},
                                 {"ZWOLN", Value(" ")},
                                 {"NAZWISKO", Value("KOWALSKI")},
                                 {"IMIE", Value("JAN")},
                                 {"KALEN", Value("1")},
                                 {"D_DEZA", Value(rt::Date::from_ymd(2010, 1, 4))}},
                                {{"NREWID", Value("     2")},
                                 {"ZWOLN", Value(" ")},
                                 {"NAZWISKO", Value("NOWAK")},
                                 {"IMIE", Value("ANNA")},
                                 {"KALEN", Value("1")},
                                 {"D_DEZA", Value(rt::Date::from_ymd(2015, 3, 2))}}});
        append("KALENGR.DBF",
               {{{"GRUPA", Value(hr::group_key("1"))}, {"NAZWA", Value("Etatowi")}, {"DOBRBG", Value::number(8, 2)}}});
        append("URLOP.DBF", {{{"NREWID", Value("     1")},
                              {"DURLOD", Value(rt::Date::from_ymd(2024, 1, 1))},
                              {"KODU", Value("UN ")},
                              {"DNIU", Value::integer(26)},
                              {"RBGU", Value::number(208, 2)},
                              {"OPISU", Value("Urlop należny"_cp)}}});
    }
    // From the main menu to the leave register of the first employee.
    void open_leave(Tmux& t) {
        to_employees(t);
        if (HasFatalFailure()) return;
        t.keys("S-F5", 800);
        ASSERT_TRUE(t.wait_for("EWIDENCJA URLOPÓW NALEŻNYCH (LIMIT NIEOBECNOŚCI)")) << t.pane();
    }
};

TEST_F(LeaveRegisterInProgram, AddARowAndRefuseASecondEntitlementOnItsDate) {
    Tmux t("dovur_urlop");
    ASSERT_TRUE(start(t));
    open_leave(t);
    if (HasFatalFailure()) return;
    std::string p = t.pane();
    EXPECT_NE(p.find(" Kod Data od    Dni      Rbg Sp.rozl ZmR Opis"), std::string::npos) << p;
    EXPECT_NE(p.find("UN  2024.01.01   26  208.00  dni    [ ] Urlop należny"), std::string::npos) << p;
    EXPECT_NE(p.find("KOWALSKI"), std::string::npos) << p;

    // A row of additional leave: 2 days give 16 hours at the norm; PgDn saves, Esc ends adding. The program
    // confirms full fields with Enter.
    t.keys("D", 600);
    t.keys("KRW Enter", 300);
    t.keys("20240506 Enter", 300);
    t.keys("2 Enter", 400);
    ASSERT_TRUE(t.wait_for("16.00")) << t.pane();
    t.keys("Down Down Down", 300);
    t.keys("Krwiodawstwo", 300);
    t.keys("PgDn", 800);
    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("KRW 2024.05.06    2   16.00  dni    [X] Krwiodawstwo")) << t.pane();

    // A second UN row on 1 January: the notice, then the refusal on the message line.
    t.keys("D", 600);
    t.keys("UN Enter", 600);
    ASSERT_TRUE(t.wait_for("Kodem UN określa się urlop należny")) << t.pane();
    t.keys("Enter", 600);
    t.keys("20240101 Enter", 600);
    ASSERT_TRUE(t.wait_for("Powtórzenie wartości pola!")) << t.pane();
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("Szukaj Następny Poprzedni Dopisz")) << t.pane();

    // F9: the employees to choose from; Esc chooses nobody.
    t.keys("F9", 800);
    ASSERT_TRUE(t.wait_for("WYBÓR PRACOWNIKÓW DO ZESTAWIENIA URLOPÓW")) << t.pane();
    EXPECT_NE(t.pane().find("NOWAK"), std::string::npos) << t.pane();
    t.keys("Escape", 600);

    // Esc back to the employee register, and the program ends as usual.
    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("KARTOTEKA PRACOWNIKÓW")) << t.pane();
    quit(t);
}

}  // namespace
