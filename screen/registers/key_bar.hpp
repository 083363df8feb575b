// The key bar (HACHOICE, also known as EWCHOICE): a one-row menu of labels on a screen row, reached by arrows, first
// letters, Enter and the mouse. The register engine shows its ten actions with it; other menu lines (the screen
// preview, the report options) use it too. Keys with a SET KEY block run that block while the bar waits (the block
// is given the current item number as the line of its call context, proc "HACHOICE").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// The list under the bar, for the mouse: clicks in it move the list's cursor.
struct KeyBarList {
    int top = 0, left = 0, bottom = -1, right = -1;  // the list window
    int lines = 1;                                   // screen lines per record
    std::function<int()> cursor_row;                 // the cursor's record row within the page (0-based)
    std::function<void(int)> move;                   // moves the cursor by n records (release, move, highlight)
};

struct KeyBarArgs {
    int row = 0, col = 0, spacing = 1;
    std::vector<rt::Value> labels;  // texts; anything else (0, NIL, "") is a hidden item that keeps its number
    int deflt = 1;
    std::vector<std::string> help;  // help names per item; "" or missing: no help
    std::optional<KeyBarList> list;
};

// The chosen item's number, 0 when the bar ended with Esc (or nothing could be shown).
int HACHOICE(rt::Console& c, const KeyBarArgs& a);

// The columns (relative to the start column) of the items that are shown, by item number; -1 for an item that is
// hidden or does not fit. The bar's right end is the screen width + 1.
std::vector<int> key_bar_layout(const std::vector<rt::Value>& labels, int start_col, int spacing, int screen_cols);

}  // namespace hr
