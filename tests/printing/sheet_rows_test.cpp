// A report's text lines as spreadsheet rows: cut at the bars the table lines share, a heading that spans
// columns in its first one, rules and blank lines left out.
#include <gtest/gtest.h>

#include "printing/lists/sheet_rows.hpp"
#include "runtime/text/codepage.hpp"

namespace {

using rt::operator""_cp;
using Rows = std::vector<hr::SheetRow>;

// Columns come from the bars that the table lines have in common. "BEZ W" lies over "Et|Os", so it
// fills the first of the two columns and leaves the second empty. The double bar adds no column of
// its own, which makes seven cells in each row.
TEST(SheetRows, TextTablesBecomeTheirColumns) {
    struct Case {
        const char* what;
        // Lines are given in code page 852, as reports hold them: B3 is the upright bar, C4 the
        // horizontal line, and the other box bytes are corners and crossings.
        std::vector<std::string> lines;
        Rows rows;
    } cases[] = {
        {"headings spanning two columns, a double bar between groups",
         {"| KOD  |BEZ W|PODST||BEZP |", "|DZIAŁU|Et|Os|Et|Os||Et|Os|"_cp, "|------|--|--|--|--||--|--|",
          "|01    | 1| 2| 3| 4|| 5| 6|", "|------|--|--|--|--||--|--|"},
         {{"KOD", "BEZ W", "", "PODST", "", "BEZP", ""},
          {"DZIAŁU"_cp, "Et", "Os", "Et", "Os", "Et", "Os"},
          {"01", "1", "2", "3", "4", "5", "6"}}},
        {"the box characters of a calendar",
         {"\xDA\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xBF", "\xB3Pn  \xB3Wt  \xB3",
          "\xC3\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xB4", "\xB3 1  \xB3 2  \xB3",
          "\xC0\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xD9"},
         {{"Pn", "Wt"}, {"1", "2"}}},
        {"text before the first bar and after the last one get columns of their own",
         {"Razem: |  5 | zł"_cp, "       |  3 |"},
         {{"Razem:", "5", "zł"_cp}, {"", "3", ""}}},
        {"titles are one cell; blank lines, rules and dotted lines are left out",
         {"  Tytuł raportu  "_cp, "", "=====", "   .........   ", "-- + --"},
         {{"Tytuł raportu"_cp}}},
        {"the only table line is cut at its own bars; printer codes are dropped", {"\x0f| a | b |"}, {{"a", "b"}}},
    };
    // Whole row lists are compared, so a rule kept as a row or a missing empty cell fails too.
    for (const Case& k : cases) EXPECT_EQ(hr::text_table_rows(k.lines), k.rows) << k.what;
}

}  // namespace
