// A user-defined register in the real program: Alt+F8 of the employee register opens the only defined register;
// "Dopisz" an entry from today with a code of its list: the list shows it, the card's document slot holds the code
// and description and the slot's date the entry's end.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "runtime/format/date.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/xbase/value.hpp"
#include "support/demo_program.hpp"

namespace {

using rt::Value;
using testsupport::Tmux;

class UserRegistersInProgram : public testsupport::DemoProgramTest {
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
        append("DEFES.DBF", {{{"NRES", Value("01")},
                              {"NAZWAES", Value("BADANIA LEKARSKIE")},
                              {"DATA2DE", Value(true)},
                              {"OBD2DE", Value(true)},
                              {"KODDE", Value(true)},
                              {"DLKODDE", Value::integer(2)},
                              {"NRPDOD", Value::integer(2)}}});
        std::ofstream(data() + "KODYEDEF.TXT", std::ios::binary) << "A1 A2 C4 01ABC8 OKRESOWE";
    }
};

TEST_F(UserRegistersInProgram, AnEntryFromTodayReachesTheCardsSlot) {
    Tmux t("dovur_edef");
    ASSERT_TRUE(start(t));
    to_employees(t);
    if (HasFatalFailure()) return;
    t.keys("M-F8", 800);
    ASSERT_TRUE(t.wait_for("KODY - BADANIA LEKARSKIE")) << t.pane();
    ASSERT_TRUE(t.wait_for("Od daty")) << t.pane();
    t.keys("D", 800);
    const std::string today = rt::fmt::dtos(rt::Date::today());
    t.keys(today + " Enter", 400);
    t.keys("20991231 Enter", 400);
    t.keys("AB Enter", 600);
    t.keys("BADANIE Space OKRESOWE Enter", 800);
    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("2099.12.31 AB  BADANIE OKRESOWE")) << t.pane();
    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("KARTOTEKA PRACOWNIKÓW")) << t.pane();
    quit(t);

    EXPECT_EQ(rows("EWIDEF.DBF", {"NRES", "NREWID", "DATA1ES", "DATA2ES", "KODES", "OPISES"}),
              std::vector<std::string>{"01|1|" + rt::fmt::dtoc(rt::Date::today(), "yyyy.mm.dd") +
                                       "|2099.12.31|AB|BADANIE OKRESOWE"});
    EXPECT_EQ(rows("PERSONEL.DBF", {"NREWID", "NRDOK2", "D_DOK2"}),
              std::vector<std::string>{"1|AB BADANIE OKRE|2099.12.31"});
}

// "A Administracja", "7", "E Ewidencje definiowane": a definition added in its list row, then a code added to its
// list in the editor of the second register that uses codes.
TEST_F(UserRegistersInProgram, ADefinitionAndACodeOfItsList) {
    Tmux t("dovur_defes");
    ASSERT_TRUE(start(t));
    login(t);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    t.keys("A", 600);
    t.keys("7", 600);
    t.keys("E", 600);
    ASSERT_TRUE(t.wait_for("1 Definicja ewidencji")) << t.pane();
    t.keys("1", 800);
    ASSERT_TRUE(t.wait_for("DEFINICJA EWIDENCJI SŁOWNIKOWYCH")) << t.pane();
    ASSERT_TRUE(t.wait_for("01  BADANIA LEKARSKIE")) << t.pane();
    t.keys("D", 800);
    t.keys("02 Enter", 300);
    t.keys("SZKOLENIA Enter", 300);
    t.keys("Space Down", 300);  // end dates
    t.keys("Down", 300);        // not required
    t.keys("Down", 300);        // codes stay on
    t.keys("3 Enter", 300);     // the code length
    t.keys("0 Enter", 300);     // no card slot
    t.keys("Enter", 800);
    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("02  SZKOLENIA")) << t.pane();
    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("2 Kody ewidencji definiowanych")) << t.pane();
    t.keys("2", 800);
    ASSERT_TRUE(t.wait_for("0  Powrót")) << t.pane();
    t.keys("Down Enter", 800);  // the menu starts on the first register
    ASSERT_TRUE(t.wait_for("KODY - SZKOLENIA")) << t.pane();
    t.keys("Insert", 800);
    ASSERT_TRUE(t.wait_for("Dopisanie kodu do ewidencji definiowanej")) << t.pane();
    t.keys("K1 Enter", 300);
    t.keys("KURS Space BHP Enter", 800);
    ASSERT_TRUE(t.wait_for("KURS BHP")) << t.pane();
    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("0  Powrót")) << t.pane();
    quit(t);

    EXPECT_EQ(rows("DEFES.DBF", {"NRES", "NAZWAES", "DATA2DE", "OBD2DE", "KODDE", "DLKODDE", "NRPDOD"}),
              (std::vector<std::string>{"01|BADANIA LEKARSKIE|.T.|.T.|.T.|2|2", "02|SZKOLENIA|.T.|.F.|.T.|3|0"}));
    EXPECT_EQ(testsupport::read_bytes(data() + "KODYEDEF.TXT"), "A2 A2 C4 01ABC8 OKRESOWEA2 C4 02K1C8 KURS BHP");
}

}  // namespace
