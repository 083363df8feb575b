/*
 * Checks the text console without a terminal: colours, drawing, windows, keys, mouse, timing and
 * key bindings. A test that needs a console builds its own HeadlessConsole, which joins a Console
 * to scripted input and a test clock, so no screen state passes from one test to the next. Input
 * is queued first through h.input() and then taken with inkey, which moves the clock instead of
 * really waiting. Drawing is read back as UTF-8 with screen_text and as colour pairs with
 * screen_color, while the console itself takes code page text, hence the _cp literals.
 */
#include "runtime/console/console.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/text/codepage.hpp"

#include <gtest/gtest.h>

using namespace rt;

namespace {

// The letters add up as bits: B is 1, G is 2, R is 4, so BG is 3 and W is 7. A plus adds 8 to the
// foreground and a star adds 8 to the background, which makes GR+ 6 + 8 = 14 and b* 1 + 8 = 9.
// Letter case and the place of the plus do not matter, and a missing background is black.
TEST(Colors, PairsAndStrings) {
    struct Case {
        const char* text;
        int fg, bg;
    } cases[] = {
        {"W/N", 7, 0},  {"W+/B", 15, 1},  {"N/W", 0, 7},   {"GR+/N", 14, 0}, {"BG/R", 3, 4},
        {"RB/G", 5, 2}, {"w+/b*", 15, 9}, {"+W/B", 15, 1}, {"N/GR*", 0, 14}, {"R", 4, 0},
    };
    for (const auto& c : cases) {
        auto a = parse_color_pair(c.text);
        ASSERT_TRUE(a) << c.text;
        EXPECT_EQ(attr_fg(*a), c.fg) << c.text;
        EXPECT_EQ(attr_bg(*a), c.bg) << c.text;
    }
    // Empty text gives no attribute at all, not black on black, so callers must test the result
    // before they dereference it.
    EXPECT_FALSE(parse_color_pair(""));
    EXPECT_EQ(color_pair_text(make_attr(15, 1)), "W+/B");
    EXPECT_EQ(color_pair_text(make_attr(0, 14)), "N/GR*");
}

// set_color returns the setting it replaces, with all five pairs written out. The first call shows
// that pairs left empty in the middle stay N/N. In ",R/W" the empty first pair and the pairs not
// reached keep their values, so just the second one changes. An empty string is different: it
// resets all five to the defaults.
TEST(Colors, SetColorKeepsEmptyPairsAndReturnsOld) {
    HeadlessConsole h;
    Console& c = h.console();
    EXPECT_EQ(c.set_color("W+/B,N/W,,,GR+/B"), "W/N,N/W,N/N,N/N,N/W");
    EXPECT_EQ(c.set_color(",R/W"), "W+/B,N/W,N/N,N/N,GR+/B");
    EXPECT_EQ(c.color(), "W+/B,R/W,N/N,N/N,GR+/B");
    c.set_color("");
    EXPECT_EQ(c.color(), "W/N,N/W,N/N,N/N,N/W");
}

// devout moves the cursor by the characters written: six letters from column 10 end at 16, and the
// exclamation mark makes it 17. A colour passed with the call applies to that text alone.
TEST(Drawing, WriteWithColoursAndCursor) {
    HeadlessConsole h;
    Console& c = h.console();
    c.set_color("W+/B");
    c.devpos(3, 10);
    c.devout("Zażółć"_cp);
    EXPECT_EQ(c.row(), 3);
    EXPECT_EQ(c.col(), 16);
    c.devout("!", "R/W");
    c.write_at(5, 0, "abc", "GR+/N");
    EXPECT_EQ(c.col(), 17);  // write_at leaves the cursor
    EXPECT_EQ(c.screen_text(3, 10, 7), "Zażółć!");
    EXPECT_EQ(c.screen_color(3, 10), "W+/B");
    EXPECT_EQ(c.screen_color(3, 16), "R/W");
    EXPECT_EQ(c.screen_color(5, 1), "GR+/N");
    EXPECT_EQ(c.cell(5, 2).ch, 'c');
    // Clipped at the right edge, nothing wraps.
    c.write_at(0, 78, "xyz");
    // Columns 78 and 79 are the last two of the row, so x and y fit and z is lost. Row 1 staying
    // blank proves that z was not carried over.
    EXPECT_EQ(c.screen_text(0, 78), "xy");
    EXPECT_EQ(c.screen_text(1, 0, 1), " ");
}

// Both corners are inclusive: rows 1 to 4 and columns 1 to 6 give a box four high and six wide.
TEST(Drawing, BoxesSingleDoubleAndFrameStrings) {
    HeadlessConsole h;
    Console& c = h.console();
    c.dispbox(1, 1, 4, 6, 1);
    EXPECT_EQ(c.screen_text(1, 1, 6), "┌────┐");
    EXPECT_EQ(c.screen_text(2, 1, 6), "│    │");
    EXPECT_EQ(c.screen_text(4, 1, 6), "└────┘");
    c.dispbox(6, 0, 8, 3, 2, "W+/R");
    EXPECT_EQ(c.screen_text(6, 0, 4), "╔══╗");
    EXPECT_EQ(c.screen_text(7, 0, 4), "║  ║");
    EXPECT_EQ(c.screen_text(8, 0, 4), "╚══╝");
    EXPECT_EQ(c.screen_color(7, 0), "W+/R");
    // A nine-character frame fills the inside too.
    c.dispbox(10, 10, 12, 13, "12345678.");
    // The frame string runs clockwise from the top left corner: 1 corner, 2 top, 3 corner, 4
    // right, 5 corner, 6 bottom, 7 corner, 8 left. The ninth character fills the inside.
    EXPECT_EQ(c.screen_text(10, 10, 4), "1223");
    EXPECT_EQ(c.screen_text(11, 10, 4), "8..4");
    EXPECT_EQ(c.screen_text(12, 10, 4), "7665");
}

// A positive row count moves text up and a negative one moves it down. Rows a b c d e scrolled by
// 2 become c d e and two blanks; scrolled by -1 after that, they become a blank, c, d, e and a
// blank. The last argument shifts columns in the same way, so abcdef moved by 2 leaves cdef and
// two blanks.
TEST(Drawing, ScrollUpDownAndClear) {
    HeadlessConsole h;
    Console& c = h.console();
    for (int r = 0; r < 5; ++r) c.write_at(r, 0, std::string(1, static_cast<char>('a' + r)));
    c.scroll(0, 0, 4, 0, 2);
    EXPECT_EQ(c.screen_text(0, 0, 1), "c");
    EXPECT_EQ(c.screen_text(2, 0, 1), "e");
    EXPECT_EQ(c.screen_text(3, 0, 1), " ");
    c.scroll(0, 0, 4, 0, -1);
    EXPECT_EQ(c.screen_text(0, 0, 1), " ");
    EXPECT_EQ(c.screen_text(1, 0, 1), "c");
    c.write_at(10, 0, "abcdef");
    c.scroll(10, 0, 10, 5, 0, 2);
    EXPECT_EQ(c.screen_text(10, 0, 6), "cdef  ");
    c.set_color("N/W");
    c.clear();
    EXPECT_EQ(c.screen_text(10, 0, 6), "      ");
    EXPECT_EQ(c.screen_color(24, 79), "N/W");
    EXPECT_EQ(c.row(), 0);
}

TEST(Drawing, SaveAndRestoreARectangle) {
    HeadlessConsole h;
    Console& c = h.console();
    c.write_at(2, 2, "hello", "W+/B");
    std::string saved = c.save_screen(2, 2, 3, 6);
    // Two bytes for each cell, over two rows of five columns: 20 bytes. Four bytes therefore hold
    // exactly two cells, which is what the shortened restore below relies on.
    EXPECT_EQ(saved.size(), 2u * 2 * 5);
    c.clear();
    c.restore_screen(10, 20, 11, 24, saved);
    EXPECT_EQ(c.screen_text(10, 20, 5), "hello");
    EXPECT_EQ(c.screen_color(10, 20), "W+/B");
    // A short text restores what it holds and no more.
    c.restore_screen(0, 0, 1, 4, saved.substr(0, 4));
    EXPECT_EQ(c.screen_text(0, 0, 3), "he ");
}

// Window calls must nest: each close_window puts back what the window covered, along with the
// colour and cursor in force before it opened. The rows are filled with different letters so that
// a wrongly restored cell shows up.
TEST(Windows, NestedWindowsRestoreWhatTheyCovered) {
    HeadlessConsole h;
    Console& c = h.console();
    c.set_color("W/B");
    c.clear();
    for (int r = 0; r < 25; ++r) c.write_at(r, 0, std::string(80, static_cast<char>('A' + r % 26)));
    std::string before = c.save_screen(0, 0, 24, 79);
    c.set_cursor(20, 7);

    c.open_window(5, 10, 15, 50, {"Okno"_cp, true, "N/W", "ID_W_DLG"});
    EXPECT_EQ(c.window_depth(), 1);
    // The frame takes one cell on each side. Screen rows 5 to 15 leave 6 to 14 inside, numbered 0
    // to 8, and columns 10 to 50 leave 11 to 49, numbered 0 to 38.
    EXPECT_EQ(c.maxrow(), 8);
    EXPECT_EQ(c.maxcol(), 38);
    EXPECT_EQ(c.window_tag(), "ID_W_DLG");
    EXPECT_EQ(c.screen_text(5, 10, 41), "┌──────────────── Okno ─────────────────┐");
    c.write_at(0, 0, "inside");
    EXPECT_EQ(c.screen_text(6, 11, 6), "inside");
    EXPECT_EQ(c.screen_color(6, 11), "N/W");
    // Drawing is clipped to the window's client area.
    c.write_at(0, 35, "overflow");
    // Window column 35 is screen column 11 + 35 = 46, so four letters fit before the frame at 50.
    // The G beyond it belongs to the background, whose row 6 is filled with that letter.
    EXPECT_EQ(c.screen_text(6, 46, 6), "over│G");
    c.open_window(8, 30, 20, 70, {"", false, "W+/R", ""});
    c.clear();
    EXPECT_EQ(c.screen_color(20, 70), "W+/R");
    c.close_window();
    EXPECT_EQ(c.color(), "N/W,N/W,N/N,N/N,N/W");
    EXPECT_EQ(c.screen_text(6, 11, 6), "inside");
    c.close_window();
    EXPECT_EQ(c.window_depth(), 0);
    // Compares the whole 25 x 80 screen, characters and colours together.
    EXPECT_EQ(c.save_screen(0, 0, 24, 79), before);
    EXPECT_EQ(c.color().substr(0, 3), "W/B");
    EXPECT_EQ(c.row(), 20);
    EXPECT_EQ(c.col(), 7);
}

// The shape setter returns the shape it replaces. The title is given in the code page and reaches
// the terminal side as UTF-8.
TEST(Console, CursorShapeAndTitle) {
    HeadlessConsole h;
    Console& c = h.console();
    EXPECT_EQ(c.set_cursor_shape(CursorShape::Insert), CursorShape::Normal);
    c.set_title("Kadry: łąka"_cp);
    EXPECT_EQ(h.input().title(), "Kadry: łąka");
    c.set_cursor(4, 5);
    // The cursor's place and shape are checked on the input side after a refresh, which hands them
    // over.
    c.refresh();
    EXPECT_EQ(h.input().cursor().row, 4);
    EXPECT_EQ(h.input().cursor().shape, CursorShape::Insert);
}

// disp_begin calls are counted, so the first disp_end closes just the inner level and nothing is
// presented yet, even after a refresh and a second on the clock. The outer disp_end then presents
// once.
TEST(Console, DispBeginDefersPresenting) {
    HeadlessConsole h;
    Console& c = h.console();
    c.refresh();
    int n = h.input().presents();
    c.disp_begin();
    c.disp_begin();
    h.clock().advance(1000);
    c.write_at(0, 0, "x");
    c.refresh();
    c.disp_end();
    EXPECT_EQ(h.input().presents(), n);
    c.disp_end();
    EXPECT_EQ(h.input().presents(), n + 1);
}

// The length is in timer ticks: 5.1 / 18.2 is about 0.280 s, and the call sleeps that long on the
// test clock.
TEST(Console, ToneRingsAndPauses) {
    HeadlessConsole h;
    h->tone(200, 5.1);
    ASSERT_EQ(h.input().tones().size(), 1u);
    EXPECT_EQ(h.input().tones()[0].first, 200);
    EXPECT_EQ(h.clock().slept_ms(), 280);  // 5.1 ticks of 1/18.2 s
}

// Without an argument inkey polls and returns 0 at once; with a positive number it waits up to
// that many seconds. The key comes 1000 ms into the script, so a wait of 0.5 s misses it and a
// further 0.6 s reaches it.
TEST(Keyboard, InkeyWaitsOnTheClock) {
    HeadlessConsole h;
    Console& c = h.console();
    auto t0 = h.clock().now_ms();
    EXPECT_EQ(c.inkey(), 0);
    EXPECT_EQ(c.inkey(2.5), 0);
    EXPECT_EQ(h.clock().now_ms() - t0, 2500);
    h.input().push_pause(1000);
    h.input().push_key(key::Enter);
    EXPECT_EQ(c.inkey(0.5), 0);  // not yet
    EXPECT_EQ(c.inkey(0.6), key::Enter);
    EXPECT_EQ(c.last_key(), key::Enter);
    // An argument of 0 waits without limit. With the script used up no key can come, so the call
    // throws instead of hanging the test.
    EXPECT_THROW(c.inkey(0), InputExhausted);
}

// next_key looks at the waiting key without taking it, so inkey still returns a. put_key adds
// behind the waiting keys, unlike keyboard, which starts the buffer afresh.
TEST(Keyboard, KeyboardNextKeyLastKeyAndTypeahead) {
    HeadlessConsole h;
    Console& c = h.console();
    c.keyboard("ab");
    c.put_key(key::F2);
    EXPECT_EQ(c.next_key(), 'a');
    EXPECT_EQ(c.inkey(), 'a');
    EXPECT_EQ(c.inkey(0), 'b');
    EXPECT_EQ(c.inkey(0), key::F2);
    c.set_last_key(27);
    EXPECT_EQ(c.last_key(), 27);
    c.keyboard("xyz");
    c.clear_typeahead();
    EXPECT_EQ(c.inkey(), 0);
    c.keyboard("q");
    c.keyboard("r");  // KEYBOARD replaces what was waiting
    EXPECT_EQ(c.inkey(), 'r');
}

// Byte 3 and the PgDn sequence both give code 3. Code that must tell them apart has to look at
// last_mods, which belongs to the key just read.
TEST(Keyboard, ModifierStateTellsCtrlCFromPgDn) {
    HeadlessConsole h;
    Console& c = h.console();
    h.input().push_bytes("\x03\x1b[6~");
    EXPECT_EQ(c.inkey(0), 3);
    EXPECT_EQ(c.last_mods(), ModCtrl | ModLetter);
    EXPECT_EQ(c.inkey(0), 3);
    EXPECT_EQ(c.last_mods(), 0);
}

TEST(Keyboard, TypedUtf8BecomesCp852AndLackingCharsAreRefused) {
    HeadlessConsole h;
    Console& c = h.console();
    h.input().push_text("ł€x☺");
    EXPECT_EQ(c.inkey(0), 0x88);              // ł
    EXPECT_EQ(c.inkey(0), 'x');               // € is not in the code page: refused with a short tone
    // Both tones have sounded by the time x is returned, so the typed text is converted ahead of
    // the key being asked for.
    ASSERT_EQ(h.input().tones().size(), 2u);  // and ☺ only pictures a control byte: refused too
    EXPECT_EQ(h.input().tones()[0].second, 1);
    EXPECT_EQ(c.inkey(0.1), 0);
}

// A paste is announced by one key code and its text is fetched separately. The line break stays in
// the text, while the euro sign is left out with a single tone.
TEST(Keyboard, PasteArrivesAsText) {
    HeadlessConsole h;
    Console& c = h.console();
    h.input().push_paste("Łódź\r\n€");
    EXPECT_EQ(c.inkey(0), key::Paste);
    EXPECT_EQ(c.paste_text(), "Łódź\r\n"_cp);
    EXPECT_EQ(h.input().tones().size(), 1u);
}

TEST(Mouse, EventMaskAndDoubleClickFromTiming) {
    HeadlessConsole h;
    Console& c = h.console();
    auto& in = h.input();
    in.push_mouse(key::LeftDown, 3, 4);
    in.push_key('k');
    EXPECT_EQ(c.inkey(0), 'k');  // the default mask takes keys only

    // Longer than the 800 ms that is too late for a double click below, so the click dropped by
    // the mask cannot pair with the next one.
    in.push_pause(1000);
    in.push_mouse(key::LeftDown, 3, 4);
    in.push_pause(200);
    in.push_mouse(key::LeftDown, 3, 4);
    in.push_pause(200);
    in.push_mouse(key::LeftDown, 3, 4);
    in.push_pause(800);
    in.push_mouse(key::LeftDown, 3, 4);
    in.push_mouse(key::RightDown, 3, 4);
    in.push_mouse(key::RightDown, 3, 5);
    in.push_mouse(key::WheelBackward, 0, 0);
    in.push_mouse(key::LeftDrag, 9, 9);
    EXPECT_EQ(c.inkey(0, MaskAll), key::LeftDown);
    EXPECT_EQ(c.mrow(), 3);
    EXPECT_EQ(c.mcol(), 4);
    // Second press in the same cell after 200 ms. The third follows just as quickly but counts as
    // a new first press, because a double click uses up both of its presses.
    EXPECT_EQ(c.inkey(0, MaskAll), key::LeftDouble);
    EXPECT_EQ(c.inkey(0, MaskAll), key::LeftDown);  // a third click starts afresh
    EXPECT_EQ(c.inkey(0, MaskAll), key::LeftDown);  // too late for a double click
    EXPECT_EQ(c.inkey(0, MaskAll), key::RightDown);
    EXPECT_EQ(c.inkey(0, MaskAll), key::RightDown);  // another cell
    EXPECT_EQ(c.inkey(0, MaskAll), key::WheelBackward);
    EXPECT_EQ(c.inkey(0, MaskAll), key::LeftDrag);
    EXPECT_EQ(c.mrow(), 9);
}

// The client area starts at 6,11 inside the frame, so a click at screen position 7,15 reads as
// 1,4.
TEST(Mouse, PositionIsRelativeToTheWindow) {
    HeadlessConsole h;
    Console& c = h.console();
    c.open_window(5, 10, 10, 30);
    h.input().push_mouse(key::LeftDown, 7, 15);
    EXPECT_EQ(c.inkey(0, MaskAll), key::LeftDown);
    EXPECT_EQ(c.mrow(), 1);
    EXPECT_EQ(c.mcol(), 4);
}

// The event arrives as a key even under the default mask, and by then the grid has its new size
// with the old text kept. Sizes are counts and maxrow is an index, so 40 rows give 39.
TEST(Console, ResizeGrowsTheGridAndDeliversTheEvent) {
    HeadlessConsole h;
    Console& c = h.console();
    c.write_at(0, 0, "keep");
    h.input().push_resize(40, 120);
    EXPECT_EQ(c.inkey(0), key::Resize);
    EXPECT_EQ(c.maxrow(), 39);
    EXPECT_EQ(c.maxcol(), 119);
    EXPECT_EQ(c.screen_text(0, 0, 4), "keep");
    h.input().push_resize(20, 60);  // never smaller than 25 x 80
    EXPECT_EQ(c.inkey(0), key::Resize);
    EXPECT_EQ(c.maxrow(), 24);
    EXPECT_EQ(c.maxcol(), 79);
}

// The scope saves the bindings in a range of key codes and puts them back when it ends, whatever
// was changed inside. The range goes from the lower code to the higher, hence F10 before F2.
TEST(SetKey, BindingsAndScopedRestore) {
    HeadlessConsole h;
    Console& c = h.console();
    int hits = 0;
    c.set_key(key::F2, [&](const KeyCallContext& ctx) {
        ++hits;
        EXPECT_EQ(ctx.var, "NAZWISKO");
    });
    c.set_key(key::F5, [&](const KeyCallContext&) { hits += 10; });
    {
        KeyBindingsScope guard(c, key::F10, key::F2);  // -9 .. -1: F2..F10
        // An empty handler removes the binding, so run_key reports false for F2 until the scope
        // ends.
        c.set_key(key::F2, {});
        c.set_key(key::F3, [&](const KeyCallContext&) { hits += 100; });
        EXPECT_FALSE(c.run_key(key::F2, {}));
        EXPECT_TRUE(c.run_key(key::F3, {}));
    }
    EXPECT_TRUE(c.run_key(key::F2, {"PROC", 1, "NAZWISKO"}));
    EXPECT_EQ(c.key_block(key::F3), nullptr);
    EXPECT_TRUE(c.run_key(key::F5, {}));
    // F3 inside the scope adds 100, the restored F2 adds 1 and the restored F5 adds 10.
    EXPECT_EQ(hits, 111);
}

// Building a console does not make it the current one; ConsoleInstall does so for its own
// lifetime.
TEST(Console, InstalledConsoleIsReachable) {
    HeadlessConsole h;
    EXPECT_FALSE(has_console());
    {
        ConsoleInstall in(h.console());
        EXPECT_EQ(&console(), &h.console());
    }
    EXPECT_FALSE(has_console());
}

}  // namespace

namespace {

// The title needs a blank on each side within the frame. Width 14 leaves 12 cells and the full
// title takes 10. Width 11 leaves 9, so the last word goes and 5 are used. Width 6 leaves 4, too
// few even for the first word, so the frame is drawn plain.
TEST(Windows, ATitleWiderThanItsFrameLosesWholeWords) {
    struct Case {
        int width;          // outer
        const char* shown;  // the top frame line
    } cases[] = {{14, "┌─ Win KELP ─┐"}, {11, "┌── Win ──┐"}, {6, "┌────┐"}};
    for (const auto& cs : cases) {
        rt::HeadlessConsole h;
        h->open_window(2, 0, 5, cs.width - 1, {"Win KELP", true, "W/N", ""});
        EXPECT_EQ(h->screen_text(2, 0, cs.width), cs.shown) << cs.width;
    }
}

}  // namespace
