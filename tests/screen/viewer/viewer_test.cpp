// The text file viewer on the headless console: its frame and bottom line, the keys, the search form and the
// messages, and the screen it gives back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/viewer/viewer.hpp"
#include "support/test_support.hpp"
#include "system/system_by_name.hpp"

namespace {

using rt::operator""_cp;
namespace key = rt::key;

// Drives the viewer with queued keys and checks pictures of a headless screen that starts with 25
// rows and 80 columns. A test prepares its file, queues its keys and calls the viewer, which takes
// them until Esc; the queue therefore has to be complete before the call. F10 is bound to snap(),
// which adds the screen of that moment to shots, and the expectations read those shots after the
// viewer has returned.
constexpr int kTop = 3;  // the first line's row under the title rows and the box

class ViewerTest : public ::testing::Test {
protected:
    // install_ is built from hc_, so hc_ has to stay declared before it; members are initialized
    // in declaration order.
    ViewerTest() : install_(hc_.console()) {
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(tmp_.path());
        hr::register_system_functions();
        hr::install_dialog_hooks();
        // F10 also works while a form or a message is open, so the tests can picture those too.
        c().set_key(key::F10, [this](const rt::KeyCallContext&) { snap(); });
    }
    // Runs before tmp_ is destroyed, so the temporary folder is no longer the current one by then.
    ~ViewerTest() override { std::filesystem::current_path(old_cwd_); }

    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }

    struct Shot {
        std::vector<std::string> rows;   // the screen's rows (UTF-8)
        // Leaves out the box sides in columns 0 and 79. On a wider screen it still ends at column
        // 78, so the resize test reads rows instead.
        std::vector<std::string> inner;  // columns 1-78 of each row
        int current = -1;                // the highlighted row
        std::string text(int r) const { return rows[static_cast<std::size_t>(r)]; }
        bool shows(std::string_view t) const {
            for (const auto& r : rows)
                if (r.find(t) != std::string::npos) return true;
            return false;
        }
    };
    void snap() {
        Shot s;
        for (int r = 0; r < c().screen_rows(); ++r) {
            s.rows.emplace_back(rt::fmt::rtrim(c().screen_text(r)));
            s.inner.emplace_back(rt::fmt::rtrim(c().screen_text(r, 1, 78)));
            // Column 1 is the first inside the box. With 25 rows maxrow() is 24, so rows 3 to 22
            // are tried, without the lower border and the bottom line; the first highlighted one
            // counts.
            if (r >= kTop && r < c().maxrow() - 1 && c().screen_cell(r, 1).attr == c().color_attr(rt::ClrEnhanced) &&
                s.current < 0)
                s.current = r;
        }
        shots.push_back(s);
    }
    // The line text of a viewer row (inside the box).
    static std::string line(const Shot& s, int r) { return s.inner[static_cast<std::size_t>(r)]; }

    void write(const std::string& name, const std::string& bytes) {
        testsupport::write_bytes(tmp_.path() / name, bytes);
    }
    void write_positions(int n) {
        std::string bytes;
        for (int i = 1; i <= n; ++i) bytes += "Pozycja " + std::to_string(i) + "\r\n";
        write("LISTA.PRN", bytes);
    }

    std::vector<Shot> shots;

private:
    rt::HeadlessConsole hc_{25, 80};
    rt::ConsoleInstall install_;
    testsupport::TempDir tmp_;
    std::filesystem::path old_cwd_;
};

TEST_F(ViewerTest, FrameBottomLineAndMoves) {
    write_positions(30);
    c().write_at(10, 10, "pod spodem");
    c().write_at(24, 0, std::string(80, 'x'));  // a longer message left on the bottom line
    // With 30 lines and 20 rows the last page is 11 to 30. PgDn takes the highlight from 1 to 21;
    // Down, Up and Up then lead over 22 and 21 to 20.
    in().push_keys({key::F10, key::End, key::F10, key::Home, key::F10, key::PgDn, key::F10, key::Down, key::Up, key::Up,
                    key::F10, key::Esc});
    hr::VIEWFILE("LISTA.PRN");
    ASSERT_EQ(shots.size(), 5u);
    const Shot& first = shots[0];
    EXPECT_NE(first.text(0).find("Przeglądanie zbioru: LISTA.PRN"), std::string::npos);
    EXPECT_EQ(first.text(2).rfind("┌", 0), 0u);
    EXPECT_EQ(first.text(23).rfind("└", 0), 0u);
    // An x left over from the text written before would make this comparison fail.
    EXPECT_EQ(std::string(rt::fmt::alltrim(first.text(24))),
              "Strzałki,PgUp,PgDn,Home,End, F2-szukaj, F3-ponów, Esc-wyjście");
    EXPECT_EQ(line(first, kTop), "Pozycja 1");
    EXPECT_EQ(line(first, 22), "Pozycja 20");
    EXPECT_EQ(first.current, kTop);

    EXPECT_EQ(line(shots[1], 22), "Pozycja 30") << "End";
    EXPECT_EQ(line(shots[1], kTop), "Pozycja 11");
    EXPECT_EQ(shots[1].current, 22);
    EXPECT_EQ(line(shots[2], kTop), "Pozycja 1") << "Home";
    EXPECT_EQ(shots[2].current, kTop);
    EXPECT_EQ(line(shots[3], 22), "Pozycja 30") << "PgDn";
    EXPECT_EQ(line(shots[4], kTop), "Pozycja 11") << "the page stays while the highlight moves";
    EXPECT_EQ(line(shots[4], shots[4].current), "Pozycja 20");

    EXPECT_EQ(c().screen_text(10, 10, 10), "pod spodem") << "the screen comes back";
    EXPECT_EQ(std::string(rt::fmt::rtrim(c().screen_text(0))), "");
}

TEST_F(ViewerTest, SidewaysByTenOnlyWhereTheLineGoesOn) {
    write("W.PRN", "krótki\r\n0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n"_cp);
    // The first Right is refused on the short line. The second line has 36 characters, so Right
    // works while the first shown column is at most 26: it goes from 1 to 11, then to 21 and 31,
    // and the next one is refused. Of the four Lefts three lead back to 1 and the last has no
    // effect.
    in().push_keys({key::Right, key::F10, key::Down, key::Right, key::F10, key::Right, key::Right, key::Right, key::F10,
                    key::Left, key::Left, key::Left, key::Left, key::F10, key::Esc});
    hr::VIEWFILE("W.PRN");
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(line(shots[0], kTop), "krótki") << "a line shorter than 11 does not scroll";
    EXPECT_EQ(line(shots[1], kTop + 1), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(line(shots[1], kTop), "") << "every line shows from the first shown column";
    EXPECT_EQ(line(shots[2], kTop + 1), "UVWXYZ") << "while the first shown column is at most the length - 10";
    EXPECT_EQ(line(shots[3], kTop), "krótki") << "Left stops at the first column";
}

TEST_F(ViewerTest, SearchForwardPutsTheLineOnTop) {
    write_positions(30);
    in().push_key(key::F2);
    in().push_text("pozycja 17");
    // PgDn confirms the form. Its case switch is off at first, so pozycja 17 finds Pozycja 17.
    in().push_keys({key::PgDn, key::F10, key::Down, key::F10, key::Esc});
    hr::VIEWFILE("LISTA.PRN");
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(line(shots[0], kTop), "Pozycja 17");
    EXPECT_EQ(shots[0].current, kTop);
    // 17 + 13 = 30: the found line goes on top even though rows stay empty below, while End fills
    // the page with 11 to 30.
    EXPECT_EQ(line(shots[0], kTop + 13), "Pozycja 30");
    EXPECT_EQ(line(shots[0], kTop + 14), "") << "the rows after the last line stay empty";
    EXPECT_EQ(line(shots[1], kTop), "Pozycja 17") << "Down moves the highlight, not the page";
    EXPECT_EQ(shots[1].current, kTop + 1);
    EXPECT_FALSE(shots[0].shows("Przeszukano")) << "the bottom line is cleared after the search";
}

TEST_F(ViewerTest, F2AndF3AreTheViewersEvenWithKeyMacrosBound) {
    write_positions(30);
    int macro_calls = 0;
    // The macros count into a local variable, so they must not run after the test body ends.
    for (int k : {key::F2, key::F3}) c().set_key(k, [&](const rt::KeyCallContext&) { ++macro_calls; });
    in().push_key(key::F2);
    in().push_text("pozycja 17");
    in().push_keys({key::PgDn, key::Home, key::F3, key::F10, key::Esc});
    hr::VIEWFILE("LISTA.PRN");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(line(shots[0], kTop), "Pozycja 17");
    EXPECT_EQ(macro_calls, 0);
    // The macros are bound again afterwards.
    for (int k : {key::F2, key::F3}) {
        const rt::KeyBlock* b = c().key_block(k);
        ASSERT_TRUE(b && *b);
        (*b)(rt::KeyCallContext{});
    }
    EXPECT_EQ(macro_calls, 2);
}

TEST_F(ViewerTest, ATerminalOfAnotherSizeGetsTheTitleFrameAndPageAgain) {
    write_positions(50);
    in().push_keys({key::Down, key::Down});
    in().push_pause(10);
    // 30 rows leave 3 to 27 for the lines, 25 of them, with the border on 28 and the key hints on
    // 29.
    in().push_resize(30, 100);
    in().push_keys({key::F10, key::Down, key::F10});
    in().push_pause(10);
    in().push_resize(27, 90);
    in().push_keys({key::F10, key::Esc});
    hr::VIEWFILE("LISTA.PRN");
    ASSERT_EQ(shots.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        const Shot& s = shots[i];
        ASSERT_EQ(s.rows.size(), 30u);
        EXPECT_NE(s.text(0).find("Przeglądanie zbioru: LISTA.PRN"), std::string::npos) << s.text(0);
        EXPECT_EQ(s.text(2), "┌" + rt::fmt::replicate("─", 98) + "┐");
        EXPECT_EQ(s.text(28).rfind("└", 0), 0u);
        EXPECT_EQ(std::string(rt::fmt::alltrim(s.text(29))),
                  "Strzałki,PgUp,PgDn,Home,End, F2-szukaj, F3-ponów, Esc-wyjście");
        // The page grew to 25 lines and the current line stayed the current one.
        EXPECT_EQ(rt::fmt::rtrim(s.text(27)), "│Pozycja 25" + std::string(88, ' ') + "│") << s.text(27);
    }
    EXPECT_EQ(shots[0].text(kTop + 2).rfind("│Pozycja 3", 0), 0u);
    // Down after the change moves within the new page.
    EXPECT_EQ(shots[1].text(kTop + 3).rfind("│Pozycja 4", 0), 0u);
    // Smaller again: the page keeps its first line and the current one.
    const Shot& small = shots[2];
    ASSERT_EQ(small.rows.size(), 27u);
    EXPECT_EQ(small.text(2), "┌" + rt::fmt::replicate("─", 88) + "┐");
    EXPECT_EQ(small.text(25).rfind("└", 0), 0u);
    EXPECT_EQ(small.text(24).rfind("│Pozycja 22", 0), 0u) << small.text(24);
    EXPECT_EQ(small.text(kTop + 3).rfind("│Pozycja 4", 0), 0u) << small.text(kTop + 3);
}

TEST_F(ViewerTest, NotFoundKeepsTheView) {
    write_positions(30);
    in().push_key(key::F2);
    in().push_text("nic takiego");
    // The first F10 pictures the message; Enter closes it, and the second F10 pictures the list
    // again.
    in().push_keys({key::PgDn, key::F10, key::Enter, key::F10, key::Esc});
    hr::VIEWFILE("LISTA.PRN");
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_TRUE(shots[0].shows("Brak: nic takiego"));
    EXPECT_EQ(line(shots[1], kTop), "Pozycja 1");
    EXPECT_EQ(shots[1].current, kTop);
}

TEST_F(ViewerTest, SearchBackwardMovesTheHighlightUp) {
    write_positions(30);
    in().push_keys({key::End, key::F2});
    in().push_text("POZYCJA 25");
    in().push_keys({key::Down, key::Space, key::PgDn, key::F10});
    // F3 searches again with the same settings: nothing above 25 holds it.
    in().push_keys({key::F3, key::F10, key::Enter, key::Esc});
    hr::VIEWFILE("LISTA.PRN");
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(line(shots[0], kTop), "Pozycja 11") << "the page stays";
    ASSERT_GE(shots[0].current, kTop);
    EXPECT_EQ(line(shots[0], shots[0].current), "Pozycja 25");
    EXPECT_TRUE(shots[1].shows("Brak: POZYCJA 25")) << "nothing above 25 holds it";
}

TEST_F(ViewerTest, F3BeforeAnySearchOpensTheForm) {
    write_positions(3);
    // The first Esc closes the form alone, the second ends the viewer.
    in().push_keys({key::F3, key::F10, key::Esc, key::F10, key::Esc});
    hr::VIEWFILE("LISTA.PRN");
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_TRUE(shots[0].shows("Szukanie"));
    EXPECT_TRUE(shots[0].shows("Łańcuch "));
    // The form starts with forward on and case off; the tests that type just a text and confirm
    // depend on it.
    EXPECT_TRUE(shots[0].shows("        [X] w przód"));
    EXPECT_TRUE(shots[0].shows("        [ ] rozróżniaj małe/duże"));
    EXPECT_FALSE(shots[1].shows("Szukanie")) << "Esc in the form returns to browsing";
    EXPECT_EQ(line(shots[1], kTop), "Pozycja 1");
}

TEST_F(ViewerTest, AFileThatCannotBeOpenedIsSaid) {
    // No Esc is queued: the call returns once Enter has closed the message.
    in().push_keys({key::F10, key::Enter});
    hr::VIEWTXT("BRAK.PRN", 3, 1, 22, 78);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shots[0].shows("Brak dostępu do zbioru: BRAK.PRN"));
}

TEST_F(ViewerTest, EmptyFileShowsNothing) {
    write("PUSTY.PRN", "");
    // Without lines the moves have nothing to act on, yet the viewer goes on taking keys until
    // Esc.
    in().push_keys({key::End, key::Down, key::Right, key::F10, key::Esc});
    hr::VIEWFILE("PUSTY.PRN");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(line(shots[0], kTop), "");
    EXPECT_EQ(shots[0].current, -1);
}

}  // namespace
