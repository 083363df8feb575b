// The list that drop-downs and the field's context menu open below (or above) a screen row: a framed dialog window
// tagged like the dialogs, one label per row, arrows, PgUp/PgDn, Home/End and the wheel move, Enter or a click on a
// label chooses, Esc or a click outside leaves.
#pragma once

#include <string>
#include <vector>

#include "runtime/console/console.hpp"

namespace hr {

struct PopupPlace {
    int row = 0;                // screen row of the field the list belongs to
    int col = 0;                // screen column where the list starts
    int rows = 10;              // greatest number of label rows
    int width = 0;              // width of the label column (0: the longest label)
    bool centre_start = false;  // the starting label in the middle of the window (else on its first row)
};

// The chosen label's index, or -1.
int popup_list(rt::Console& c, const PopupPlace& place, const std::vector<std::string>& labels, int start);

// The colour of the dialogs: the text of C_K when it is set, else the current colour.
std::string dialog_color(rt::Console& c);

}  // namespace hr
