// The list cursor every list and the browse use: moves, full pages at the ends, rows that cannot be current,
// clicks and the scroll thumb.
#include "runtime/get/list_cursor.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/console/keys.hpp"

namespace {

using namespace rt;

struct Step {
    int key;
    long expect_index;
    int expect_row;
};

TEST(ListCursor, MovesKeepThePageAsFullAsTheRowsAllow) {
    struct Case {
        const char* what;
        std::size_t count;
        int rows;
        std::vector<Step> steps;
    } cases[] = {
        {"PgDn from the top of 200 rows reaches a full last page",
         200,
         20,
         {{key::PgDn, 20, 0}, {key::PgDn, 40, 0}, {key::CtrlPgDn, 199, 19}, {key::Up, 198, 18}, {key::CtrlPgUp, 0, 0}}},
        {"paging to the end in a 9-row window",
         30,
         9,
         {{key::PgDn, 9, 0},
          {key::PgDn, 18, 0},
          {key::PgDn, 27, 6},
          {key::PgDn, 29, 8},
          {key::Up, 28, 7},
          {key::PgUp, 19, 7},
          {key::PgUp, 10, 7},
          {key::PgUp, 1, 1},
          {key::PgUp, 0, 0}}},
        {"arrows scroll at the edges only",
         12,
         5,
         {{key::Down, 1, 1},
          {key::Down, 2, 2},
          {key::Down, 3, 3},
          {key::Down, 4, 4},
          {key::Down, 5, 4},
          {key::WheelForward, 4, 3},
          {key::Up, 3, 2}}},
        {"fewer rows than the page",
         3,
         10,
         {{key::PgDn, 2, 2}, {key::PgDn, 2, 2}, {key::PgUp, 0, 0}, {key::CtrlPgDn, 2, 2}}},
    };
    for (const auto& cs : cases) {
        ArraySource src(cs.count);
        ListCursor cur(src, cs.rows);
        cur.settle();
        for (const auto& st : cs.steps) {
            EXPECT_TRUE(cur.apply_key(st.key));
            cur.settle();
            EXPECT_EQ(static_cast<long>(src.pos()), st.expect_index) << cs.what << ", key " << st.key;
            EXPECT_EQ(cur.page_row(), st.expect_row) << cs.what << ", key " << st.key;
        }
    }
}

TEST(ListCursor, RowsThatCannotBeCurrentArePassedOver) {
    std::vector<bool> enabled{false, true, false, false, true, true, false};
    ArraySource src(enabled.size());
    ListCursor cur(src, 4);
    cur.selectable = [&] { return enabled[src.pos()]; };
    cur.go_top();
    cur.settle();
    EXPECT_EQ(src.pos(), 1u);  // the first row cannot be current
    struct Case {
        int key;
        std::size_t expect;
    } cases[] = {{key::Down, 4}, {key::Down, 5}, {key::Down, 5}, {key::Up, 4}, {key::Up, 1}, {key::Up, 1}};
    for (const auto& cs : cases) {
        cur.apply_key(cs.key);
        cur.settle();
        EXPECT_EQ(src.pos(), cs.expect) << "key " << cs.key;
    }
    EXPECT_FALSE(cur.to_page_row(cur.page_row() + 1));  // a disabled row is not taken by a click
    EXPECT_EQ(src.pos(), 1u);
}

TEST(ListCursor, ClicksWrapPlacementAndTheThumb) {
    ArraySource src(40);
    ListCursor cur(src, 10);
    src.set_pos(25);
    cur.place(5);
    cur.settle();
    EXPECT_EQ(cur.page_row(), 5);
    EXPECT_TRUE(cur.more_above());
    EXPECT_TRUE(cur.more_below());
    EXPECT_TRUE(cur.to_page_row(9));
    EXPECT_EQ(src.pos(), 29u);

    cur.go_top();
    cur.settle();
    EXPECT_EQ(cur.thumb(10), 1);
    // The current row on the page's first row: more below, none above.
    EXPECT_FALSE(cur.more_above());
    EXPECT_TRUE(cur.more_below());
    cur.move(-1, true);  // past the top: the last row
    cur.settle();
    EXPECT_EQ(src.pos(), 39u);
    EXPECT_EQ(cur.page_row(), 9);
    EXPECT_EQ(cur.thumb(10), 8);  // the thumb reaches the row above the lower arrow
    EXPECT_FALSE(cur.more_below());
    EXPECT_TRUE(cur.more_above());

    ArraySource few(3);
    ListCursor short_list(few, 10);
    short_list.settle();
    EXPECT_FALSE(short_list.to_page_row(5));  // no row there
}

}  // namespace
