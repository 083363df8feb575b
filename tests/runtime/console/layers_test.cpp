// What a size change repaints: the painters from the bottom at the new size, windows with their contents moved to
// fit, fixed-place cells kept, and nothing left where the old size put it.
#include "runtime/console/console.hpp"
#include "runtime/console/headless.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace rt;

namespace {

// A title row centred for the width with a text at its right end, and a box anchored to the bottom right corner,
// drawn as the program's frame and the module's box are.
void paint_frame(Console& c) {
    const std::string title = "TYTUL";
    const int w = c.maxcol() + 1;
    std::string row(static_cast<std::size_t>(w), ' ');
    row.replace(static_cast<std::size_t>((w - 5) / 2), 5, title);
    row.replace(static_cast<std::size_t>(w - 12), 12, "Oddzial:DEMO");
    c.write_at(0, 0, row);
}
void paint_box(Console& c) {
    c.dispbox(c.maxrow() - 4, c.maxcol() - 20, c.maxrow() - 1, c.maxcol() - 2, 1);
    c.write_at(c.maxrow() - 3, c.maxcol() - 18, "Modul: DEZA");
}

// Where a text starts on a row, -1 when it is not there.
int col_of(Console& c, int row, const std::string& text) {
    const auto at = c.screen_bytes(row).find(text);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}
bool anywhere(Console& c, const std::string& text) {
    for (int r = 0; r < c.screen_rows(); ++r)
        if (c.screen_bytes(r).find(text) != std::string::npos) return true;
    return false;
}

TEST(Layers, EveryPainterRunsAgainFromTheBottomAtTheNewSize) {
    struct Case {
        const char* name;
        int rows, cols, to_rows, to_cols;
    } cases[] = {{"smaller", 30, 100, 25, 80}, {"larger", 25, 80, 30, 100}, {"wider only", 25, 80, 25, 132}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        HeadlessConsole h(k.rows, k.cols);
        Console& c = h.console();
        std::string order;
        ScreenLayer frame(c, [&] {
            order += "F";
            paint_frame(c);
        });
        ScreenLayer box(c, [&] {
            order += "B";
            paint_box(c);
        });
        paint_frame(c);
        paint_box(c);
        c.write_at(5, 5, "left over");  // drawn by no painter: the new screen starts clean
        h.input().push_resize(k.to_rows, k.to_cols);
        EXPECT_EQ(c.inkey(0), key::Resize);
        EXPECT_EQ(order, "FB");
        EXPECT_EQ(c.screen_rows(), k.to_rows);
        EXPECT_EQ(col_of(c, 0, "TYTUL"), (k.to_cols - 5) / 2);
        EXPECT_EQ(col_of(c, 0, "Oddzial:DEMO"), k.to_cols - 12);
        EXPECT_EQ(col_of(c, k.to_rows - 4, "Modul: DEZA"), k.to_cols - 19);
        // One title, one box: nothing where the old size put them.
        int titles = 0, boxes = 0;
        for (int r = 0; r < c.screen_rows(); ++r) {
            titles += col_of(c, r, "Oddzial") >= 0;
            boxes += col_of(c, r, "Modul") >= 0;
        }
        EXPECT_EQ(titles, 1);
        EXPECT_EQ(boxes, 1);
        EXPECT_FALSE(anywhere(c, "left over"));
    }
}

TEST(Layers, APoppedPainterIsNotRunAndWithoutPaintersTheScreenKeepsWhatFits) {
    HeadlessConsole h(30, 100);
    Console& c = h.console();
    int runs = 0;
    {
        ScreenLayer gone(c, [&] { ++runs; });
    }
    EXPECT_EQ(c.layer_count(), 0);
    c.write_at(2, 3, "stays");
    h.input().push_resize(25, 80);
    EXPECT_EQ(c.inkey(0), key::Resize);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(col_of(c, 2, "stays"), 3);
    EXPECT_EQ(c.size_changes(), 1);
}

TEST(Layers, WindowsKeepTheirContentsMoveToFitAndTheirPaintersDrawInside) {
    HeadlessConsole h(30, 100);
    Console& c = h.console();
    ScreenLayer frame(c, [&] { paint_frame(c); });
    paint_frame(c);
    c.open_window(20, 70, 28, 95, {.title = "Okno", .frame = true, .color = {}, .tag = {}});
    c.write_at(0, 0, "wpisane");  // what the window holds, drawn by no painter
    std::string depths;           // once, inside its window
    ScreenLayer inside(c, [&] {
        depths += std::to_string(c.window_depth());
        c.write_at(2, 1, "z malarza");
    });
    c.set_cursor(1, 4);
    h.input().push_resize(25, 80);
    EXPECT_EQ(c.inkey(0), key::Resize);
    EXPECT_EQ(depths, "1");
    // 9 rows and 26 columns moved up by 4 and left by 16: rows 16..24, columns 54..79.
    EXPECT_EQ(c.origin_row(), 17);
    EXPECT_EQ(c.origin_col(), 55);
    EXPECT_EQ(col_of(c, 17, "wpisane"), 55);
    EXPECT_EQ(col_of(c, 19, "z malarza"), 56);
    EXPECT_EQ(col_of(c, 16, "Okno"), 54 + (26 - 6) / 2 + 1);
    EXPECT_EQ(c.row(), 1);  // the cursor moved with the window
    EXPECT_EQ(c.col(), 4);
    // Closed, it gives back the screen as the painters under it drew it at the new size.
    c.close_window();
    EXPECT_FALSE(anywhere(c, "wpisane"));
    EXPECT_EQ(col_of(c, 0, "Oddzial:DEMO"), 68);
}

TEST(Layers, APainterAtAFixedPlaceKeepsItsCellsAsTheyWere) {
    HeadlessConsole h(30, 100);
    Console& c = h.console();
    ScreenLayer frame(c, [&] { paint_frame(c); });
    ScreenLayer form(c, [&] {
        EXPECT_TRUE(c.repainting());
        c.keep_previous(3, 0, 5, 79);
    });
    paint_frame(c);
    c.write_at(4, 10, "Nazwisko: KOWALSKI");  // typed into a form
    c.write_at(6, 10, "below the kept rows");
    h.input().push_resize(25, 80);
    EXPECT_EQ(c.inkey(0), key::Resize);
    EXPECT_FALSE(c.repainting());
    EXPECT_EQ(col_of(c, 4, "Nazwisko: KOWALSKI"), 10);
    EXPECT_FALSE(anywhere(c, "below the kept rows"));
    // Outside a repaint there is nothing to keep.
    c.write_at(4, 10, "                  ");
    c.keep_previous(3, 0, 5, 79);
    EXPECT_FALSE(anywhere(c, "KOWALSKI"));
}

TEST(Layers, RepaintBelowPutsBackARectangleAsTheFirstPaintersDrawIt) {
    HeadlessConsole h(25, 80);
    Console& c = h.console();
    ScreenLayer frame(c, [&] { paint_frame(c); });
    ScreenLayer upper(c, [&] { c.write_at(10, 0, "upper painter"); });
    paint_frame(c);
    c.write_at(0, 0, "junk");
    c.write_at(10, 0, "junk too");
    c.write_at(20, 0, "outside");
    c.repaint_below(1, 0, 0, 12, 79);
    EXPECT_EQ(col_of(c, 0, "TYTUL"), 37);
    EXPECT_FALSE(anywhere(c, "junk"));
    EXPECT_FALSE(anywhere(c, "upper painter"));  // not one of the first
    EXPECT_EQ(col_of(c, 20, "outside"), 0);
}

TEST(Layers, APainterThatThrowsLeavesTheWindowsWhole) {
    HeadlessConsole h(30, 100);
    Console& c = h.console();
    ScreenLayer bad(c, [] { throw std::runtime_error("painter"); });
    c.open_window(5, 5, 10, 30);
    c.open_window(6, 6, 9, 20);
    h.input().push_resize(25, 80);
    EXPECT_THROW(c.inkey(0), std::runtime_error);
    EXPECT_EQ(c.window_depth(), 2);
    EXPECT_FALSE(c.repainting());
    EXPECT_EQ(c.disp_count(), 0);
    c.close_window();
    c.close_window();
    EXPECT_EQ(c.window_depth(), 0);
}

}  // namespace
