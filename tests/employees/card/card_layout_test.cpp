// The card's one layout table: the cells the pages draw and the form edits.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "employees/card/card_layout.hpp"
#include "runtime/format/date.hpp"

namespace {

using hr::card_cell;
using hr::card_cell_text;
using hr::card_cell_width;
using rt::Value;

// Each value of a page and of the header above it in a place of its own: two cells starting at one place would
// draw one value over the other.
TEST(CardLayout, NoTwoValuesOfAPageStartAtOnePlace) {
    // The header's cells hold on every page, beside the page's own.
    const int header[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 71};
    for (int page = 1; page <= 5; ++page) {
        std::map<std::pair<int, int>, int> taken;
        for (int n : header) {
            const hr::CardCell& c = card_cell(0, n);
            EXPECT_TRUE(taken.emplace(std::make_pair(c.row, c.col), n).second) << "header slot " << n;
            EXPECT_GE(c.row, 4);
            EXPECT_LE(c.row, 6);
        }
        for (int n = 1; n <= 104; ++n) {
            try {
                const hr::CardCell& c = card_cell(page, n);
                EXPECT_GE(c.row, 8) << "slot " << n << " of page " << page << " over the header";
                EXPECT_LE(c.row, 22) << "slot " << n << " of page " << page << " under the frame";
                const auto [at, fresh] = taken.emplace(std::make_pair(c.row, c.col), n);
                EXPECT_TRUE(fresh) << "slots " << at->second << " and " << n << " of page " << page;
            } catch (const std::out_of_range&) {}
        }
    }
}

TEST(CardLayout, ASlotAPageDoesNotShowIsAFault) {
    EXPECT_THROW(card_cell(1, 73), std::out_of_range);  // the tax office stands on page 4
    EXPECT_EQ(card_cell(4, 73).row, 8);
}

TEST(CardLayout, ValuesShowAsThePicturesOfTheirCells) {
    struct Case {
        int page, slot;
        Value value;
        std::string shown;
    };
    const Case cases[] = {
        {1, 23, Value("GDANSK-OLIWA POCZTA GLOWNA"), "GDANSK-OLIWA POCZ"},  // "@!KS17": cut to 17
        {1, 23, Value("GDYNIA"), "GDYNIA           "},                      // and padded
        {1, 24, Value("DLUGA"), "DLUGA"},                                   // no width: as it is
        {1, 22, Value("80123"), "80-123"},                                  // "@R 99-999"
        {1, 39, Value(rt::Date::from_ymd(1980, 5, 10)), "1980.05.10"},
        {1, 39, Value(), "    .  .  "},  // a missing date shows blank in the date's shape
        {3, 50, Value::integer(1999), "1999"},
        {4, 77, Value::number(1234.5, 2), "    1.234,50"},
        {0, 2, Value("KOWALSKA-NOWAKOWSKA-WIS"), "KOWALSKA-NOWAKOWSKA-"},  // "@!K@S20"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        EXPECT_EQ(card_cell_text(card_cell(c.page, c.slot), c.value), c.shown);
    }
    EXPECT_EQ(card_cell_width(card_cell(4, 75)), 33);
    EXPECT_EQ(card_cell_width(card_cell(4, 77)), 0);
}

}  // namespace
