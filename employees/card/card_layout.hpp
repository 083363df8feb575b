// Where the employee card shows each of its values: one table for the pages that draw the values from the tables
// (header.cpp, pages.cpp) and the form that edits them (card_register/card_form.cpp), so the two cannot drift apart.
#pragma once

#include <string>

#include "runtime/xbase/value.hpp"

namespace hr {

struct CardCell {
    int page = 0;  // 0: the header above every page; 1 to 5 the pages
    int slot = 0;  // the card value's slot (card_value.hpp)
    int row = 0, col = 0;
    // The form's picture of a field ("" for a choice or a check box); a scroll width in it ("@S20", "S17") is the
    // width the page shows the value in.
    const char* picture = "";
    // A code's description beside the code: where it stands and how wide it is (width 0: none).
    int description_row = 0, description_col = 0, description_width = 0;
};

// The cell of `slot` on `page`; a slot the page does not show is a fault of the caller (std::out_of_range).
const CardCell& card_cell(int page, int slot);
// The width a cell's value takes on the page: the picture's scroll width, 0 when it has none.
int card_cell_width(const CardCell& cell);
// A table field's value as the page shows it in the cell: a date as "@D", a number in the cell's picture, a text in
// an "@R" picture as the form shows it, any other text padded or cut to the cell's width (as it is without one).
std::string card_cell_text(const CardCell& cell, const rt::Value& value);

}  // namespace hr
