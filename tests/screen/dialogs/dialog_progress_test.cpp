// Progress boxes and bottom-line messages on the headless console.
#include <gtest/gtest.h>

#include <string>

#include "common/alert_hook.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/dialogs_by_name.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/dialogs/odometer.hpp"

namespace {

using rt::Value;
using rt::operator""_cp;
namespace key = rt::key;

class ProgressTest : public ::testing::Test {
protected:
    ProgressTest() : install_(hc_.console()) {}
    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }
    std::string row(int r) { return c().screen_text(r); }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_;
};

TEST(ProgressBar, TextAndDonePart) {
    struct Case {
        double total, done;
        std::string pct;
        int cells;
    } cases[] = {
        {200, 100, "50%", 26}, {3, 1, "33%", 17},    {0, 5, "0%", 0},
        {-4, 5, "0%", 0},      {10, 25, "100%", 53}, {1000, 999, "100%", 52},  // rounded in the text, not in the bar
    };
    for (const auto& cs : cases) {
        std::string bar = hr::progress_bar_text(cs.total, cs.done);
        ASSERT_EQ(bar.size(), 53u);
        EXPECT_EQ(bar.substr(26, cs.pct.size()), cs.pct) << cs.done;
        EXPECT_EQ(bar.substr(0, 26), std::string(26, static_cast<char>(0xB0)));  // "░"
        EXPECT_EQ(hr::progress_bar_done(cs.total, cs.done), cs.cells) << cs.done;
    }
}

TEST_F(ProgressTest, Odometer1DrawsTheBoxInOneUpdate) {
    int presents = in().presents();
    hr::ODOMETER1(c(), "Indeksowanie"_cp, "PRACOW.DBF", 200, 100, true);
    EXPECT_EQ(in().presents(), presents + 1);
    // 25 x 80: the box from row INT(24/2 - 3.5) = 8, column INT(79/2 - 30) = 9, eight rows and 61 columns; the
    // double frame two columns in.
    EXPECT_EQ(c().screen_text(8, 9, 3), "  ╔");
    EXPECT_EQ(c().screen_text(15, 9 + 58, 3), "╝  ");
    EXPECT_EQ(c().screen_text(9, 13, 53), rt::cp852_to_utf8_glyphs(rt::fmt::padc("Indeksowanie |", 53)));
    EXPECT_NE(row(11).find("PRACOW.DBF"), std::string::npos);
    EXPECT_EQ(c().screen_text(12, 13 + 26, 3), "50%");
    // Done cells in C_I1, the rest in C_S.
    EXPECT_EQ(c().screen_color(12, 13), "N/W");
    EXPECT_EQ(c().screen_color(12, 13 + 25), "N/W");
    EXPECT_EQ(c().screen_color(12, 13 + 26), "W/N");
    // The spinner moves one step per call; the same box is drawn again in place.
    std::string spins;
    for (int i = 0; i < 4; ++i) {
        hr::ODOMETER1(c(), "Indeksowanie"_cp, "PRACOW.DBF", 200, 150 + i, true);
        std::string t = row(9);
        spins += t[t.find("Indeksowanie") + 13];
    }
    EXPECT_EQ(spins, "/-\\|");
    // 153 of 200: "77%" (rounded), 40 cells done (cut).
    EXPECT_EQ(c().screen_text(12, 13 + 26, 3), "77%");
    EXPECT_EQ(c().screen_color(12, 13 + 39), "N/W");
    EXPECT_EQ(c().screen_color(12, 13 + 40), "W/N");
}

TEST_F(ProgressTest, OtherProgressBoxes) {
    hr::ODOMETER0(c(), "Czekaj"_cp);
    int top0 = static_cast<int>(24 / 2.0 - 2);
    EXPECT_NE(row(top0 + 2).find("Czekaj"), std::string::npos);

    hr::ODOMETER2(c(), "Archiwum", "Tabele", 10, 5, "Rekordy", 4, 1);
    int top2 = static_cast<int>(24 / 2.0 - 4.5);
    EXPECT_NE(row(top2 + 3).find("Tabele"), std::string::npos);
    EXPECT_NE(row(top2 + 4).find("50%"), std::string::npos);
    EXPECT_NE(row(top2 + 6).find("Rekordy"), std::string::npos);
    EXPECT_NE(row(top2 + 7).find("25%"), std::string::npos);

    hr::ODOMETERYY(c(), 20, 4, 3);
    EXPECT_NE(row(20).find("Przetwarzanie ░"), std::string::npos);
    EXPECT_NE(row(20).find("75%"), std::string::npos);

    std::string steps;
    for (int i = 0; i < 5; ++i) {
        hr::SMIGLO(c(), 0, 0);
        steps += c().screen_text(0, 0, 1);
    }
    EXPECT_EQ(steps, "\\|/─\\");
}

// ---------------------------------------------------------------- bottom line

TEST_F(ProgressTest, CmtAndKoment) {
    c().set_cursor(3, 4);
    hr::CMT(c(), "Zapisano");
    EXPECT_EQ(c().screen_text(24, 36, 8), "Zapisano");
    EXPECT_EQ(c().row(), 3);
    EXPECT_EQ(c().col(), 4);

    hr::KOMENT(c(), "Uwaga", std::nullopt, true, 10, 2);
    EXPECT_EQ(c().screen_text(10, 2, 5), "Uwaga");
    EXPECT_EQ(in().tones().size(), 1u);

    // With a wait: the type-ahead is emptied (what was typed before), a key awaited, the row cleared.
    c().keyboard("q");
    in().push_key('y');
    in().push_pause(100);
    in().push_key('x');
    EXPECT_EQ(hr::KOMENT(c(), "Czekam", 0.0), 'x');
    EXPECT_EQ(std::string(rt::fmt::alltrim(row(24))), "");
    auto t0 = hc_.clock().now_ms();
    EXPECT_EQ(hr::KOMENT(c(), "Czekam", 3.0), 0);
    EXPECT_EQ(hc_.clock().now_ms() - t0, 3000);

    in().push_pause(100);
    in().push_key('k');
    EXPECT_EQ(hr::CZEKAJ(c(), "Koniec"), 'k');
    EXPECT_EQ(std::string(rt::fmt::alltrim(row(24))), "");
}

TEST_F(ProgressTest, AResizeIsNeverTheKeyANoticeWaitsFor) {
    // CZEKAJ waits for a key: a resize repaints and the notice stays until the key.
    in().push_pause(500);
    in().push_resize(30, 100);
    in().push_pause(500);
    in().push_key('k');
    EXPECT_EQ(hr::CZEKAJ(c(), "Koniec"), 'k');
    // KOMENT with a limit waits it out in full.
    in().push_pause(1000);
    in().push_resize(25, 80);
    auto t0 = hc_.clock().now_ms();
    EXPECT_EQ(hr::KOMENT(c(), "Czekam", 3.0), 0);
    EXPECT_EQ(hc_.clock().now_ms() - t0, 3000);
}

TEST_F(ProgressTest, UwagaAsksOrPauses) {
    c().write_at(24, 0, "stary wiersz");
    struct Case {
        std::vector<int> keys;
        char deflt;
        bool yes;
    } cases[] = {
        {{'x', 't'}, 0, true},
        {{'N'}, 'T', false},
        {{key::Enter}, 'T', true},
        {{key::Enter, key::Esc}, 0, false},
    };
    for (const auto& cs : cases) {
        for (int k : cs.keys) in().push_key(k);
        EXPECT_EQ(hr::UWAGA(c(), "Zapisać?"_cp, false, cs.deflt), cs.yes);
        EXPECT_EQ(row(24).substr(0, 12), "stary wiersz");
        EXPECT_EQ(in().pending(), 0u);
    }
    // With a pause: a ring and PRZERWA's wait of PRNPRZER seconds (2 until set), the key kept in ZN.
    rt::PrivateScope scope;
    scope.declare("ZN", Value::integer(-1));
    in().clear_tones();
    auto t0 = hc_.clock().now_ms();
    hr::UWAGA(c(), "Drukarka nie odpowiada");
    // The ring's own pause comes first.
    EXPECT_EQ(hc_.clock().now_ms() - t0, 2000 + 55);
    EXPECT_EQ(in().tones().size(), 1u);
    EXPECT_EQ(rt::memvars().find("ZN")->number(), 0);
    scope.declare("PRNPRZER", Value::integer(5));
    in().push_pause(1000);
    in().push_key('z');
    EXPECT_EQ(hr::PRZERWA(c()), 'z');
    EXPECT_EQ(rt::memvars().find("ZN")->number(), 'z');
}

TEST_F(ProgressTest, KomuwagaRestoresTheScreen) {
    for (int r = 0; r < 25; ++r) c().write_at(r, 0, std::string(80, static_cast<char>('a' + r)));
    std::string before = c().save_screen(0, 0, 24, 79);
    auto t0 = hc_.clock().now_ms();
    hr::KOMUWAGA(c(), std::nullopt, {}, 1.5);
    EXPECT_EQ(hc_.clock().now_ms() - t0, 55 + 1500);
    EXPECT_EQ(c().save_screen(0, 0, 24, 79), before);
    EXPECT_EQ(in().tones().size(), 1u);
    // By name, with the row first.
    auto& reg = rt::functions();
    hr::register_dialog_functions(reg);
    in().push_pause(100);
    in().push_key('x');
    reg.call("KOMUWAGA", {Value::integer(3), Value("Tekst"), Value::integer(0)});
    EXPECT_EQ(c().save_screen(0, 0, 24, 79), before);
}

}  // namespace
