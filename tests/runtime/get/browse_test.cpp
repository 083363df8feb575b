/*
 * Drives a Browse over thirty made-up people on a headless console and compares the cells and
 * colours it leaves on the screen. The Browse moves a row source, and the column blocks read the
 * person at that source's position, so source, data and screen are checked together. A move is
 * followed by stabilize before anything is looked at, since that call brings the rows and the
 * screen up to date. Later tests put a condition between the Browse and the array, or use columns
 * with pictures and narrow widths.
 */
#include "runtime/get/browse.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/text/codepage.hpp"

#include <gtest/gtest.h>

using namespace rt;

namespace {

struct Person {
    std::string name;
    int number;
    std::string city;
};

class BrowseTest : public ::testing::Test {
protected:
    HeadlessConsole h;
    std::vector<Person> people;
    // The source asks for the count through the block, so a test can shrink or clear people after
    // the source is built.
    ArraySource src{[this] { return people.size(); }};

    void SetUp() override {
        // Number i stands at position i - 1; odd numbers are from Kraków and even ones from Łódź.
        for (int i = 1; i <= 30; ++i)
            people.push_back({"Osoba " + std::to_string(i), i, i % 2 ? "Kraków"_cp : "Łódź"_cp});
    }
    // The index is not checked, so a column block must not run while people is empty.
    const Person& row() { return people[src.pos()]; }
    // Rows 2..11 of the screen: a heading, then 9 data rows, columns 0..39.
    std::unique_ptr<Browse> make(int right = 39) {
        auto b = std::make_unique<Browse>(h.console(), 2, 0, 11, right, src);
        // The pairs are, in order, the ordinary cells, the current cell and the rest of the
        // current row.
        b->color_spec = "W/B,N/W,W+/B";
        b->col_sep = "│"_cp;
        b->add_column({"Nazwisko", [this] { return Value(row().name); }, 10, "", ""});
        b->add_column({"Nr", [this] { return Value::number(row().number, 3, 0); }, 3, "", ""});
        b->add_column({"Miasto", [this] { return Value(row().city); }, 8, "", ""});
        return b;
    }
};

TEST_F(BrowseTest, DrawsHeadingsRowsAndTheCurrentCell) {
    auto b = make();
    EXPECT_TRUE(b->stabilize());
    // 23 columns hold the whole table: widths 10, 3 and 8 with two separators between them.
    EXPECT_EQ(h->screen_text(2, 0, 23), "Nazwisko  │Nr │Miasto  ");
    EXPECT_EQ(h->screen_text(3, 0, 23), "Osoba 1   │  1│Kraków  ");
    EXPECT_EQ(h->screen_text(11, 0, 23), "Osoba 9   │  9│Kraków  ");
    EXPECT_EQ(h->screen_color(3, 0), "N/W");    // current cell
    EXPECT_EQ(h->screen_color(3, 11), "W+/B");  // the rest of the current row
    EXPECT_EQ(h->screen_color(4, 0), "W/B");
    EXPECT_EQ(b->row_pos(), 1);
    EXPECT_EQ(src.pos(), 0u);
}

TEST_F(BrowseTest, MovingScrollsAtTheEdgesAndReportsHits) {
    auto b = make();
    b->stabilize();
    b->up();
    b->stabilize();
    // Moving up from the first row leaves the position alone and only sets the flag.
    EXPECT_TRUE(b->hit_top());
    for (int i = 0; i < 10; ++i) {
        b->down();
        b->stabilize();
    }
    EXPECT_EQ(src.pos(), 10u);
    EXPECT_EQ(b->row_pos(), 9);  // the last row on screen; the list scrolled
    // With position 10 on the ninth row, the window holds positions 2 to 10, so "Osoba 3" is at
    // the top.
    EXPECT_EQ(h->screen_text(3, 0, 8), "Osoba 3 ");
    EXPECT_EQ(h->screen_text(11, 0, 8), "Osoba 11");
    b->page_down();
    b->stabilize();
    // A page is the 9 data rows: 10 + 9 = 19.
    EXPECT_EQ(src.pos(), 19u);
    b->go_bottom();
    b->stabilize();
    EXPECT_EQ(src.pos(), 29u);
    EXPECT_EQ(h->screen_text(11, 0, 8), "Osoba 30");
    b->down();
    b->stabilize();
    EXPECT_TRUE(b->hit_bottom());
    EXPECT_EQ(src.pos(), 29u);
    b->go_top();
    b->stabilize();
    EXPECT_EQ(src.pos(), 0u);
    EXPECT_EQ(h->screen_text(3, 0, 8), "Osoba 1 ");
    b->page_up();
    b->stabilize();
    EXPECT_TRUE(b->hit_top());
}

TEST_F(BrowseTest, FewRowsLeaveTheRestBlank) {
    people.resize(3);
    auto b = make();
    b->go_bottom();
    b->stabilize();
    // A list shorter than the window stays at its top, so the last of three rows is row 3 and not
    // row 9.
    EXPECT_EQ(b->row_pos(), 3);
    EXPECT_EQ(h->screen_text(5, 0, 8), "Osoba 3 ");
    EXPECT_EQ(h->screen_text(6, 0, 8), "        ");
    people.clear();
    // The rows already drawn would stay on the screen; refresh_all has them read again from the
    // now empty list.
    b->refresh_all();
    b->stabilize();
    EXPECT_EQ(h->screen_text(3, 0, 8), "        ");
}

TEST_F(BrowseTest, FrozenColumnStaysWhilePanning) {
    auto b = make(20);  // room for the name and one more column
    b->set_freeze(1);
    b->stabilize();
    // The 21 columns take 10 + 1 + 3 = 14 for the first two; the third needs 9 more with its
    // separator and does not fit.
    EXPECT_EQ(b->visible_columns(), (std::vector<int>{1, 2}));
    b->right();
    b->right();
    b->stabilize();
    EXPECT_EQ(b->col_pos(), 3);
    // Reaching column 3 pushes out column 2, not the frozen column 1: 10 + 1 + 8 = 19 fits.
    EXPECT_EQ(b->visible_columns(), (std::vector<int>{1, 3}));
    EXPECT_EQ(h->screen_text(2, 0, 20), "Nazwisko  │Miasto   ");
    EXPECT_EQ(h->screen_color(3, 11), "N/W");
    b->pan_home();
    b->stabilize();
    EXPECT_EQ(b->visible_columns(), (std::vector<int>{1, 2}));
    b->apply_key(key::CtrlRight);
    b->stabilize();
    EXPECT_EQ(b->visible_columns(), (std::vector<int>{1, 3}));
}

TEST_F(BrowseTest, MouseClickMapsToRowAndColumn) {
    auto b = make();
    b->stabilize();
    auto hit = b->hit_test(7, 12);
    // The heading is on screen row 2 and data row 1 on row 3, so screen row 7 is data row 5.
    // Column 12 lies in "Nr", which covers 11 to 13.
    EXPECT_EQ(hit.row, 5);
    EXPECT_EQ(hit.col, 2);
    EXPECT_EQ(b->hit_test(2, 0).row, 0);
    EXPECT_EQ(b->hit_test(7, 10).col, 0);  // the separator
    EXPECT_EQ(b->hit_test(20, 0).row, -1);
    h.input().push_mouse(key::LeftDown, 7, 16);
    // The click has to be taken from the queue first: apply_key is given only the key code, not
    // the place of the click.
    ASSERT_EQ(h->inkey(0, MaskAll), key::LeftDown);
    EXPECT_TRUE(b->apply_key(key::LeftDown));
    b->stabilize();
    EXPECT_EQ(src.pos(), 4u);
    EXPECT_EQ(b->row_pos(), 5);
    EXPECT_EQ(b->col_pos(), 3);
    EXPECT_EQ(h->screen_color(7, 15), "N/W");
    EXPECT_TRUE(b->apply_key(key::WheelBackward));
    b->stabilize();
    EXPECT_EQ(src.pos(), 5u);
    // False tells the caller that the Browse has no use for the key.
    EXPECT_FALSE(b->apply_key('x'));
}

TEST_F(BrowseTest, ConditionSourceSkipsRowsOutsideTheScope) {
    // Only the even numbers, as a table scoped by a condition.
    ConditionSource even(src, [this] { return row().number % 2 == 0; });
    Browse b(h.console(), 2, 0, 11, 39, even);
    b.add_column({"Nr", [this] { return Value::number(row().number, 3, 0); }, 3, "", ""});
    b.go_top();
    b.stabilize();
    EXPECT_EQ(h->screen_text(3, 0, 3), "  2");
    EXPECT_EQ(h->screen_text(4, 0, 3), "  4");
    b.go_bottom();
    b.stabilize();
    EXPECT_EQ(row().number, 30);
    b.down();
    b.stabilize();
    EXPECT_TRUE(b.hit_bottom());
    EXPECT_EQ(row().number, 30);
    // skip returns the rows really moved, counted in matching rows: 30 to 28, 26 and 24 is -3. The
    // array source below moves with it, which is why row() follows.
    EXPECT_EQ(even.skip(-3), -3);
    EXPECT_EQ(row().number, 24);
    even.go_top();
    // With no matching row before the first, the source must come back to 2 and not stay on the 1
    // it passed over.
    EXPECT_EQ(even.skip(-1), 0);
    EXPECT_EQ(row().number, 2);

    ConditionSource none(src, [] { return false; });
    none.go_top();
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.skip(5), 0);
}

TEST_F(BrowseTest, PicturesFormatCells) {
    auto b = std::make_unique<Browse>(h.console(), 0, 0, 5, 39, src);
    b->add_column({"Kwota", [] { return Value::number(1234.5, 10, 2); }, 0, "@E 999,999.99", ""});
    b->stabilize();
    // The column was given width 0, so the width comes from what it shows: ten places of the
    // picture, with dot and comma swapped by @E.
    EXPECT_EQ(h->screen_text(1, 0, 10), "  1.234,50");
}

// A number of 10 columns (a record number) in a column of 6: its digits stay, its leading blanks go.
TEST_F(BrowseTest, NarrowColumnKeepsTheDigitsOfANumber) {
    auto b = std::make_unique<Browse>(h.console(), 0, 0, 5, 39, src);
    b->add_column({"Rekord", [] { return Value::number(40, 10, 0); }, 6, "", ""});
    b->add_column({"Tekst", [] { return Value("abcdefgh"); }, 4, "", ""});
    b->stabilize();
    // Text in a narrow column loses its end instead, so "abcdefgh" shows as "abcd".
    EXPECT_EQ(h->screen_text(1, 0, 11), "    40 abcd");
}

}  // namespace
