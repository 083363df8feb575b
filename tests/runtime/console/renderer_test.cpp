/*
 * Drives the screen renderer directly with grids of code page cells and compares the bytes it
 * appends to a string, then repeats the check through a console on a terminal backend. The
 * renderer remembers the last frame, so each case first renders once to set that baseline and
 * clears the string before looking at the difference. The remaining cases check the terminfo
 * strings that such output is built from, including the removal of delay padding.
 */
#include "runtime/console/console.hpp"
#include "runtime/console/terminal.hpp"
#include "runtime/text/codepage.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace rt;

namespace {

Grid blank(int rows = 25, int cols = 80) { return Grid(rows, cols); }

TEST(ScreenRenderer, FirstFrameDrawsEverythingThenOnlyChanges) {
    ScreenRenderer r(ansi_caps());
    Grid g = blank();
    CursorState cur{0, 0, CursorShape::None};
    std::string out;
    r.render(g, cur, 25, 80, out);
    // 25 x 80 is 2000 cells of at least one byte each, and the escape sequences come on top.
    EXPECT_GT(out.size(), 2000u);

    out.clear();
    r.render(g, cur, 25, 80, out);
    EXPECT_EQ(out, "");  // nothing changed, nothing sent

    // Cells count from 0 and the terminal from 1, so (10, 20) becomes 11;21; colours 15 on 1
    // become 97;44, and the single code page byte leaves as UTF-8.
    g.at(10, 20) = Cell{static_cast<unsigned char>("ł"_cp[0]), make_attr(15, 1)};
    out.clear();
    r.render(g, cur, 25, 80, out);
    // Hide cursor, move, colours, the glyph, and the cursor stays hidden.
    EXPECT_EQ(out, "\x1b[?25l\x1b[11;21H\x1b[0;97;44mł\x1b[?25l");
}

TEST(ScreenRenderer, RunsOfChangedCellsShareOneMoveAndColour) {
    ScreenRenderer r(ansi_caps());
    Grid g = blank();
    CursorState cur{0, 0, CursorShape::None};
    std::string out;
    r.render(g, cur, 25, 80, out);
    // The expected bytes hold no colour sequence: 7 on 0 is still in force from the first frame.
    for (int c = 0; c < 5; ++c) g.at(3, c) = Cell{static_cast<unsigned char>('a' + c), make_attr(7, 0)};
    out.clear();
    r.render(g, cur, 25, 80, out);
    EXPECT_EQ(out, "\x1b[?25l\x1b[4;1Habcde\x1b[?25l");
}

TEST(ScreenRenderer, ControlBytesAndBoxesGoOutAsTheirPictures) {
    ScreenRenderer r(ansi_caps());
    Grid g = blank(25, 80);
    CursorState cur{0, 0, CursorShape::None};
    std::string out;
    r.render(g, cur, 25, 80, out);
    std::string row = "\x01\x1a" + "╔█░"_cp;
    for (std::size_t i = 0; i < row.size(); ++i)
        g.at(0, static_cast<int>(i)) = Cell{static_cast<unsigned char>(row[i]), make_attr(7, 0)};
    out.clear();
    r.render(g, cur, 25, 80, out);
    EXPECT_NE(out.find("☺→╔█░"), std::string::npos);
}

TEST(ScreenRenderer, CursorAndSmallTerminal) {
    ScreenRenderer r(ansi_caps());
    Grid g = blank();
    std::string out;
    r.render(g, {2, 3, CursorShape::Normal}, 10, 40, out);
    // Only the visible part of a 25 x 80 console is drawn on a 10 x 40 terminal.
    EXPECT_EQ(out.find("\x1b[11;1H"), std::string::npos);
    EXPECT_NE(out.find("\x1b[3;4H"), std::string::npos);
    out.clear();
    r.render(g, {2, 3, CursorShape::Normal}, 10, 40, out);
    EXPECT_EQ(out, "");
    // Only the cursor's shape differs, so no cell is redrawn and the cursor is not hidden first.
    r.render(g, {2, 3, CursorShape::Insert}, 10, 40, out);
    EXPECT_EQ(out, "\x1b[3;4H\x1b[2 q\x1b[?25h");
    out.clear();
    // Forgets the last frame, so an unchanged grid is sent whole again: 10 x 40 is 400 visible
    // cells plus sequences.
    r.invalidate();
    r.render(g, {2, 3, CursorShape::Insert}, 10, 40, out);
    EXPECT_GT(out.size(), 400u);
}

TEST(TerminalBackend, SendsOnlyChangedCellsThroughAConsole) {
    // A console on the terminal backend writing to a pipe end that nobody reads is not needed: /dev/null.
    int fd = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    TerminalOptions o;
    o.interactive = false;
    o.out_fd = fd;
    o.term = "xterm-256color";
    auto b = std::make_unique<TerminalBackend>(o);
    // Taken before the move below; the console then owns the backend, so this pointer is good only
    // while the console lives.
    TerminalBackend* tb = b.get();
    Console c(std::move(b), std::make_shared<ManualClock>());
    c.refresh();
    auto first = tb->bytes_written();
    c.write_at(0, 0, "x");
    c.refresh();
    auto second = tb->bytes_written() - first;
    EXPECT_LT(second, 40u);
    c.refresh();
    EXPECT_EQ(tb->bytes_written() - first, second);
    ::close(fd);
}

TEST(Terminfo, KnownAndUnknownTerminals) {
    auto caps = terminfo_caps("xterm-256color");
    EXPECT_EQ(caps.cup(0, 0), "\x1b[1;1H");
    EXPECT_NE(caps.colors(15, 1).find("97"), std::string::npos);  // bright white: colour 15 on a 256-colour term
    auto lin = terminfo_caps("linux");
    EXPECT_FALSE(lin.colors(7, 0).empty());
    EXPECT_THROW(terminfo_caps("no-such-terminal-xyz"), std::runtime_error);
}

TEST(Terminfo, DelayPaddingNeverReachesTheTerminal) {
    // Padding is $<number>, with an optional fraction and the flags * and /; "$<x>" holds no
    // number and must stay as text.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"}, {"a$<5>b$<2.5*/>c", "abc"}, {"$<x>$5<>$", "$<x>$5<>$"}};
    for (const auto& cs : cases) EXPECT_EQ(strip_padding(cs.in), cs.out) << cs.in;
    for (const char* term : {"vt100", "vt102", "vt220"}) {
        auto caps = terminfo_caps(term);
        for (const std::string& s : {caps.cup(3, 7), caps.clear, caps.sgr0, caps.bel, caps.civis, caps.cnorm})
            EXPECT_EQ(s.find("$<"), std::string::npos) << term << ": " << s;
    }
}

}  // namespace
