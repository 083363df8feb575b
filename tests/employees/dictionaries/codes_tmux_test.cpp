// The insurance register in the real program in a real terminal on a demo installation: reached from the menus,
// the insurance titles filled with Ctrl+F3 (a second time adding nothing), and what the table holds afterwards.
#include <gtest/gtest.h>

#include <string>

#include "runtime/dbf/workarea.hpp"
#include "support/demo_program.hpp"

namespace {

using testsupport::Tmux;

class CodesProgram : public testsupport::DemoProgramTest {
protected:
    int type_rows(int type) {
        auto& ws = rt::dbf::Workspace::instance();
        ws.use(kArea, data() + "KODY.DBF", "K_READ", {});
        auto& wa = ws.area(kArea);
        int n = 0;
        for (wa.go_top(); !wa.eof(); wa.skip())
            if (!wa.deleted() && static_cast<int>(wa.get("TYPKO").number()) == type) ++n;
        ws.close(kArea);
        return n;
    }
};

TEST_F(CodesProgram, InsuranceTitlesFilledFromTheMenus) {
    Tmux t("codes_e2e");
    ASSERT_TRUE(start(t));
    login(t);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(t.wait_for("A Administracja")) << t.pane();
    t.keys("A", 400);
    ASSERT_TRUE(t.wait_for("7 Obsługa kodów systemu")) << t.pane();
    t.keys("7", 400);
    ASSERT_TRUE(t.wait_for("Z Kody ZUS")) << t.pane();
    t.keys("Z", 400);
    ASSERT_TRUE(t.wait_for("1 Kody tytułu ubezpieczenia")) << t.pane();
    t.keys("1", 400);
    ASSERT_TRUE(t.wait_for("KODY TYTUŁÓW UBEZPIECZEŃ")) << t.pane();

    t.keys("C-F3", 400);
    ASSERT_TRUE(t.wait_for("Czy uzupełnić kody Tytułów Ubezpieczeń")) << t.pane();
    t.keys("T", 1500);
    ASSERT_TRUE(t.wait_for("0110          UMOWA O PRACĘ", 10000)) << t.pane();
    EXPECT_EQ(type_rows(21), 93);

    t.keys("C-F3", 400);
    ASSERT_TRUE(t.wait_for("Czy uzupełnić kody Tytułów Ubezpieczeń")) << t.pane();
    t.keys("T", 1500);
    ASSERT_TRUE(t.wait_for("0110          UMOWA O PRACĘ", 10000)) << t.pane();
    EXPECT_EQ(type_rows(21), 93);

    // Out of the register and the menus, then the end of work.
    for (int i = 0; i < 6 && !t.wait_for("Koniec pracy modułu", 300); ++i) t.keys("Escape", 400);
    ASSERT_TRUE(t.wait_for("Koniec pracy modułu")) << t.pane();
    t.keys("T");
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(type_rows(21), 93);
}

}  // namespace
