// The calendar register in the real program: the codes menu's "Kalendarz" on a fresh demo installation makes the
// first group, generates its year and shows the month on a clean frame.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "support/demo_program.hpp"

namespace {

using testsupport::Tmux;

class CalendarInProgram : public testsupport::DemoProgramTest {};

std::string current_year() {
    char y[8];
    const std::time_t now = std::time(nullptr);
    std::strftime(y, sizeof y, "%Y", std::localtime(&now));
    return y;
}

TEST_F(CalendarInProgram, FirstGroupGenerationAndTheMonthRegister) {
    Tmux t("dovur_kalen");
    ASSERT_TRUE(start(t));
    login(t);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    t.keys("A", 400);
    t.keys("7", 400);
    t.keys("1", 400);
    ASSERT_TRUE(t.wait_for("Brak grup kalendarza.")) << t.pane();
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("Dopisz nową grupę do tabeli grup kalendarza")) << t.pane();
    t.keys("1 Enter");
    t.keys("Etatowi Enter");
    t.keys("PgDn", 400);
    ASSERT_TRUE(t.wait_for("Czy wygenerować?")) << t.pane();
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("Generowanie kalendarza na rok dla wybranych grup:")) << t.pane();
    t.keys("PgDn", 600);
    ASSERT_TRUE(t.wait_for("Wygenerowano rok " + current_year() + " dla grupy kalendarzy: 1")) << t.pane();
    t.keys("Enter", 600);
    ASSERT_TRUE(t.wait_for("KALENDARZ    GRUPA: 1")) << t.pane();

    std::string p = t.pane();
    EXPECT_NE(p.find("KALENDARZ DNI WOLNYCH"), std::string::npos) << p;
    EXPECT_NE(p.find("Ilość dni roboczych:"), std::string::npos) << p;
    // Days are never added or deleted one by one; nothing of the menus shows through the register.
    EXPECT_NE(p.find("Szukaj Następny Poprzedni Aktualizuj Grupa"), std::string::npos) << p;
    EXPECT_EQ(p.find("Dopisz"), std::string::npos) << p;
    EXPECT_EQ(p.find("Kartoteka"), std::string::npos) << p;
    EXPECT_EQ(p.find("Powrót"), std::string::npos) << p;

    // The weekday heads stay inside the frame.
    const auto heads = p.find("Poniedz.");
    ASSERT_NE(heads, std::string::npos) << p;
    EXPECT_EQ(p.substr(p.rfind('\n', heads) + 1, 4), "│ ") << p;

    // "F-spec": the group's special-function menu lists the register's own keys.
    t.keys("F", 600);
    ASSERT_TRUE(t.wait_for("Wybierz akcję do wykonania")) << t.pane();
    EXPECT_NE(t.pane().find("Funkcje wypełniające kalendarz"), std::string::npos) << t.pane();
    t.keys("Escape", 600);

    // Home: the first day of the year.
    t.keys("Home", 600);
    ASSERT_TRUE(t.wait_for("STYCZEŃ'" + current_year())) << t.pane();
    ASSERT_TRUE(t.wait_for("DZIEŃ: " + current_year() + ".01.01")) << t.pane();

    // Esc leaves the register for the codes menu; the program ends as usual.
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("Kody stanowisk")) << t.pane();
    quit(t);
}

}  // namespace
