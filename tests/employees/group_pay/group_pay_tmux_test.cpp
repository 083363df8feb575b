// The group pay change in the real program: reached from the main menu, the date accepted, a basic rate changed in
// the cell editor; the history holds one new row on the change date, and another process cannot lock an employee
// until the list is left.
#include <gtest/gtest.h>

#include <string>

#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/xbase/value.hpp"
#include "support/demo_program.hpp"

namespace {

using rt::Value;
using testsupport::Tmux;

class GroupPayInProgram : public testsupport::DemoProgramTest {
protected:
    void SetUp() override {
        DemoProgramTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        auto person = [](const char* nr, const char* surname) {
            return Row{{"NREWID", Value(nr)},
                       {"ZWOLN", Value(" ")},
                       {"NAZWISKO", Value(surname)},
                       {"IMIE", Value("JAN")},
                       {"DZIAL", Value("100")},
                       {"D_UR", Value(rt::Date::from_ymd(1980, 5, 5))},
                       {"D_DEZA", Value(rt::Date::from_ymd(2010, 1, 4))}};
        };
        append("PERSONEL.DBF", {person("     1", "ADAMSKI"), person("     2", "BOREK")});
        auto history = [](const char* nr) {
            return Row{{"NREWID", Value(nr)},     {"D_WYNZAS", Value(rt::Date::from_ymd(2010, 1, 4))},
                       {"STANO", Value("KSIEG")}, {"ETAT", Value::number(1, 3)},
                       {"SGM", Value("M")},       {"WYNZAS", Value::number(4000, 2)}};
        };
        append("POPS.DBF", {history("     1"), history("     2")});
    }
    // Whether this process can lock the first employee (the program holds its table or not).
    bool employee_lockable() {
        auto& ws = rt::dbf::Workspace::instance();
        ws.use(kArea, data() + "PERSONEL.DBF", "P_LOCK", {rt::dbf::OpenMode::Shared, false});
        auto& wa = ws.area(kArea);
        wa.go_top();
        const bool locked = wa.lock_record(wa.recno());
        ws.close(kArea);
        return locked;
    }
};

TEST_F(GroupPayInProgram, ABasicRateChangedFromTheMainMenu) {
    Tmux t("dovur_group_pay");
    ASSERT_TRUE(start(t));
    login(t);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(t.wait_for("7 Grupowa zmiana płacy")) << t.pane();
    t.keys("7", 800);
    ASSERT_TRUE(t.wait_for("Podaj datę zmiany")) << t.pane();
    t.keys("PgDn", 1000);
    ASSERT_TRUE(t.wait_for("ZASADNICZA")) << t.pane();
    ASSERT_TRUE(t.wait_for("ADAMSKI")) << t.pane();
    EXPECT_FALSE(employee_lockable());

    // "Aktualizuj", the basic rate (the second cell), Enter, then Esc ends the cell editor.
    t.keys("A", 600);
    t.keys("Right", 400);
    t.keys("5000 Enter", 800);
    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("5000,00")) << t.pane();
    EXPECT_FALSE(employee_lockable());

    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("7 Grupowa zmiana płacy")) << t.pane();
    EXPECT_TRUE(employee_lockable());
    quit(t);
    EXPECT_EQ(status(), 0);

    const rt::Ymd today = rt::Date::today().ymd();
    const std::string first = rt::fmt::dtoc(rt::Date::from_ymd(today.year, today.month, 1), "yyyy.mm.dd");
    const auto rows = records("POPS.DBF", "NREWID", "1");
    ASSERT_EQ(rows.size(), 2u) << dump("POPS.DBF");
    std::size_t on_date = 0;
    for (const auto& r : rows)
        if (r.at("D_WYNZAS") == first) {
            ++on_date;
            EXPECT_EQ(r.at("WYNZAS"), "5000.00");
            EXPECT_EQ(r.at("STANO"), "KSIEG");
        }
    EXPECT_EQ(on_date, 1u) << dump("POPS.DBF");
    EXPECT_EQ(records("POPS.DBF", "NREWID", "2").size(), 1u);
}

}  // namespace
