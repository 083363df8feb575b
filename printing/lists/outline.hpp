// The column layout of list prints: a module-wide list of columns {width, alignment} set once per report, and the
// laying out of a record's values in it, as one fixed-width line or, while a spreadsheet driver takes the output,
// as a row of cells.
#pragma once

#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace hr {

struct OutlineColumn {
    int width = 0;
    int align = 0;  // 0 left, 1 right
};
using OutlineLayout = std::vector<OutlineColumn>;

// The layout of a width list: a number n is {n, 0} when positive, {-n, 1} when negative; {width, align} pairs stay.
OutlineLayout outline_layout(const rt::Value& widths);
// The layout's line width: the widths plus one separator between consecutive columns (also next to width 0).
int outline_width(const OutlineLayout& layout);
rt::Value outline_value(const OutlineLayout& layout);

// The spreadsheet driver that takes the output of a run (set, and not writing a line of its own), whatever the
// device is at the moment; nullptr when none.
class SpreadsheetOutput;
SpreadsheetOutput* active_spreadsheet();

// How the cells come out.
enum class CellForm { Line, Padded, Trimmed };
// The form the output routing asks for now: a line, or cells (trimmed for a driver that trims them).
CellForm current_cell_form();

// YOUTLINE: each column of width > 0 gets its value (text) or the separator repeated (anything else), cut and
// padded to the width on its alignment's side; a line joins the cells with the separator after every column but
// the layout's last.
rt::Value YOUTLINE(const OutlineLayout& layout, const rt::Value& values, std::string_view separator, CellForm form);
rt::Value YOUTLINE(const rt::Value& layout, const rt::Value& values, const rt::Value& separator);
// XOUTLINE: each value through its picture, joined by the separator (a blank by default).
std::string XOUTLINE(const rt::Value& pictures, const rt::Value& values, const rt::Value& separator);

// OUTLINE(widths, .T.): stores the layout (the width list converted in place) and returns the line width.
int OUTLINE_SET(rt::Value& widths);
// OUTLINE(values[, , separator]): the values in the stored layout.
rt::Value OUTLINE(const rt::Value& values, const rt::Value& separator = {});
// OUTLINE(, , , .T.): the stored layout.
const OutlineLayout& stored_outline();

void reset_outline();

}  // namespace hr
