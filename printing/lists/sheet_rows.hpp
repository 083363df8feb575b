// The rows a spreadsheet gets from a list print or a report object: the rows of cells the report made, and its text
// lines turned into cells: a line drawn with column bars ("|" or the box characters) is cut at the bars into the
// columns of the whole table, a rule line is left out, and so is any other line beside a table or beside rows of
// cells (a heading or a footer such as "Razem: ..."); a report of text alone goes out a line a cell. A spreadsheet has
// no pages and no titles: the titles, the page heading, the title box and the end line never reach it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace hr {

using SheetRow = std::vector<std::string>;

// True for a line drawn only of rules and bars ("-----", "|---+---|", "====", the box characters, dots).
bool is_rule_line(std::string_view line);

// The text lines of one report as rows of cells. The columns are the spaces between the bars that stand at the
// same place in at least two table lines (a table line holds two bars or more), so a heading that spans columns
// lands in its first column and leaves the others empty; text before the first bar or after the last one gets
// a column of its own when any line has some. Rules, blank lines and, beside a table, lines without bars are left
// out; control codes are dropped; cells are trimmed.
std::vector<SheetRow> text_table_rows(const std::vector<std::string>& lines);

// A row of cells as the output routing takes it.
rt::Value sheet_row(const SheetRow& cells);

// The rows of one run, in the order they were added: rows of cells as they are, text lines kept until `send`,
// where they are turned into cells together.
class SheetRows {
public:
    // A line of the report: a row of cells, or a text line; anything else is left out.
    void add(const rt::Value& line);
    // Everything added, through the output routing with the device "PRINTER"; empties the rows.
    void send();

private:
    struct Item {
        bool text = false;
        rt::Value line;
    };
    std::vector<Item> items_;
};

}  // namespace hr
