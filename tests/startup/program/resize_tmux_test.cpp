// The terminal changing size under the real program: every screen is drawn again for the new size from the
// bottom (the title rows, the menus and the module's box, the register, the form with what was typed), and
// nothing of the old size is left.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/demo_program.hpp"

namespace {

using rt::Value;
using testsupport::Tmux;

class ResizeInProgram : public testsupport::DemoProgramTest {
protected:
    bool bare() const override { return false; }
    void SetUp() override {
        DemoProgramTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        append("PERSONEL.DBF", {{{"NREWID", Value("     7")},
                                 {"ZWOLN", Value(" ")},
                                 {"NAZWISKO", Value("NOWAK")},
                                 {"IMIE", Value("ANNA")},
                                 {"DZIAL", Value("DEMO")}}});
    }
    static std::vector<std::string> lines(const std::string& pane) {
        std::vector<std::string> out;
        std::istringstream in(pane);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // Screen columns a line's text takes, trailing blanks left out.
    static int width(std::string line) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        int cols = 0;
        for (unsigned char ch : line) cols += (ch & 0xC0) != 0x80;
        return cols;
    }
    static std::string row(const std::string& pane, std::size_t n) {
        const std::vector<std::string> l = lines(pane);
        return n < l.size() ? l[n] : std::string();
    }
    static int count(const std::string& pane, const std::string& text) {
        int n = 0;
        for (const std::string& l : lines(pane)) n += l.find(text) != std::string::npos;
        return n;
    }
    // The pane once its first row is as wide as the terminal (the program draws after the resize reaches it).
    static std::string pane_at(Tmux& t, int cols) {
        std::string p = t.pane();
        for (int i = 0; i < 40 && width(row(p, 0)) != cols; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            p = t.pane();
        }
        return p;
    }
    // The title rows fill the width: the maker's name ends the first, the department the second.
    static void title_rows_fill(const std::string& pane, int cols) {
        EXPECT_EQ(width(row(pane, 0)), cols) << pane;
        EXPECT_EQ(width(row(pane, 1)), cols) << pane;
        EXPECT_NE(row(pane, 1).find("Oddział:DEMO"), std::string::npos) << pane;
    }
};

TEST_F(ResizeInProgram, TheCardFormTheMenusAndTheCalendarAreDrawnForTheNewSize) {
    Tmux t("dovur_resize");
    ASSERT_TRUE(start(t, {}, 100, 30));
    // The title row follows a resize also while the login dialog is open.
    ASSERT_TRUE(t.wait_for("Podaj identyfikator")) << t.pane();
    t.resize(90, 28);
    EXPECT_EQ(width(row(pane_at(t, 90), 0)), 90) << t.pane();
    EXPECT_NE(row(t.pane(), 1).find("sp.z o.o."), std::string::npos) << t.pane();  // the maker's name under it
    t.resize(100, 30);
    EXPECT_EQ(width(row(pane_at(t, 100), 0)), 100) << t.pane();
    login(t);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    ASSERT_TRUE(t.wait_for("Moduł: DEZA")) << t.pane();

    // At 100 x 30 the card covers the menus and the module's box under it.
    t.keys("1", 800);
    ASSERT_TRUE(t.wait_for("KARTOTEKA PRACOWNIKÓW - EKRAN 1")) << t.pane();
    EXPECT_EQ(count(t.pane(), "Moduł:"), 0) << t.pane();

    // The form, with a surname typed, shrunk to 80 x 25.
    t.keys("A", 800);
    ASSERT_TRUE(t.wait_for("rezygnacja z aktualizacji")) << t.pane();
    t.keys("ZIELONA", 400);
    ASSERT_TRUE(t.wait_for("ZIELONA")) << t.pane();
    t.resize(80, 25);
    std::string p = pane_at(t, 80);
    title_rows_fill(p, 80);
    EXPECT_EQ(count(p, "Moduł:"), 0) << p;
    EXPECT_EQ(count(p, "ZIELONA"), 1) << p;
    EXPECT_EQ(count(p, "rezygnacja z aktualizacji"), 1) << p;
    EXPECT_NE(p.find("└─kolejność"), std::string::npos) << p;
    // Typing goes on in the same field.
    t.keys("K", 400);
    EXPECT_NE(t.pane().find("ZIELONAK"), std::string::npos) << t.pane();

    // Back in the main menu: the module's box once, in the bottom right corner of 80 x 25.
    t.keys("Escape", 800);
    if (t.pane().find("Czy") != std::string::npos) t.keys("Right Enter", 600);  // leave without saving
    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    p = t.pane();
    title_rows_fill(p, 80);
    EXPECT_EQ(count(p, "Firma Demonstracyjna"), 1) << p;
    for (const std::string& l : lines(p))
        if (l.find("Moduł: DEZA") != std::string::npos) {
            EXPECT_EQ(width(l), 76) << p;
        }

    // The calendar register, grown to 100 x 30 and shrunk again: its box follows, no menu shows through.
    t.keys("A", 600);
    t.keys("7", 600);
    t.keys("1", 1000);
    ASSERT_TRUE(t.wait_for("KALENDARZ DNI WOLNYCH")) << t.pane();
    for (const auto& [cols, rows] : {std::pair{100, 30}, std::pair{80, 25}}) {
        SCOPED_TRACE(std::to_string(cols) + " x " + std::to_string(rows));
        t.resize(cols, rows);
        p = pane_at(t, cols);
        title_rows_fill(p, cols);
        // The box from row 3 to the row above the last, its right side in the last column on every row.
        for (int r = 3; r <= rows - 2; ++r)
            EXPECT_EQ(width(row(p, static_cast<std::size_t>(r))), cols) << r << "\n" << p;
        EXPECT_EQ(row(p, 3).find("┐"), row(p, 3).rfind("┐")) << p;
        for (const char* menu : {"Zakończenie", "Kody stanowisk", "Parametry systemu", "Moduł:"})
            EXPECT_EQ(count(p, menu), 0) << menu << "\n" << p;
        EXPECT_EQ(count(p, "KALENDARZ DNI WOLNYCH"), 1) << p;
    }
    quit(t);
}

}  // namespace
