// The program on a fresh demo installation with its lists: F1 shows the topic of a menu item, of the register's
// key bar and of the card's surname, and hiring takes its codes
// from the lists without a question to add one.
#include <gtest/gtest.h>

#include <string>

#include "support/demo_program.hpp"

namespace {

using testsupport::Tmux;

class FreshInstallation : public testsupport::DemoProgramTest {
protected:
    bool bare() const override { return false; }
};

TEST_F(FreshInstallation, HelpAndCodeListsAreThere) {
    Tmux t("dovur_fresh");
    ASSERT_TRUE(start(t));
    login(t);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    t.keys("Down", 300);
    t.keys("F1", 300);
    ASSERT_TRUE(t.wait_for("P O M O C")) << t.pane();
    EXPECT_TRUE(t.wait_for("Kartoteka pracowników zatrudnionych.")) << t.pane();
    t.keys("Escape", 300);
    // Every item has its topic: the last one too.
    t.keys("Up Up", 300);
    t.keys("F1", 300);
    ASSERT_TRUE(t.wait_for("P O M O C")) << t.pane();
    EXPECT_TRUE(t.wait_for("Parametry systemu i drukarki")) << t.pane();
    t.keys("Escape", 300);
    // The register's key bar.
    t.keys("1", 600);
    ASSERT_TRUE(t.wait_for("KARTOTEKA PRACOWNIKÓW")) << t.pane();
    t.keys("F1", 300);
    ASSERT_TRUE(t.wait_for("P O M O C")) << t.pane();
    EXPECT_TRUE(t.wait_for("Otwiera formularz szukania")) << t.pane();
    t.keys("Escape", 300);
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();

    // Hiring: the department and the position come from their pickers and are described at once.
    t.keys("4", 600);
    ASSERT_TRUE(t.wait_for("PRZYJĘCIE DO PRACY - EKRAN 1")) << t.pane();
    t.keys("Enter", 400);
    // The surname's own topic.
    t.keys("F1", 300);
    ASSERT_TRUE(t.wait_for("P O M O C")) << t.pane();
    EXPECT_TRUE(t.wait_for("Nazwisko pracownika, wielkimi literami.")) << t.pane();
    t.keys("Escape", 300);
    t.keys("NOWY Enter", 300);
    t.keys("JAN Enter", 300);
    t.keys("M-F1", 600);  // the department's picker: the one department is taken
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("DZIAŁ DEMONSTRACYJNY")) << t.pane();
    t.keys("M-F1", 600);
    ASSERT_TRUE(t.wait_for("Podpowiedź dla pola Kod Stanowiska:")) << t.pane();
    t.keys("Enter", 400);
    t.keys("Enter", 400);
    EXPECT_TRUE(t.wait_for("DYREKTOR")) << t.pane();
    EXPECT_EQ(t.pane().find("Czy dopisać"), std::string::npos) << t.pane();
}

}  // namespace
