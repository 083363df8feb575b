// The system's dialogs: MYALERT (push buttons, a vertical choice list, a multi-select list, a small form, a timed
// message), the dialog window stack (DLGALERTPROLOG / DLGALERTEPILOG), the vertical menu VACHOICE with its
// type-ahead store (SETKBUFFER), the multi-select helpers and the context menus. Each dialog is a modal child window
// of the console, tagged "ID_W_DLG", sized to its content and centred unless a position is given.
//
// A dialog never gets wider or taller than the terminal (a terminal has no narrower font): message lines wrap at
// word boundaries and a word longer than the line is cut; buttons that do not fit on one row continue on the next;
// list labels are cut to the width left; form fields that do not fit are left out.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/get/get.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// Tag of every dialog and drop-down window (the help line is not drawn in them).
inline constexpr const char* kDialogTag = "ID_W_DLG";

// The colour variables (C_S, C_1, C_I, C_I1, C_R, C_R1, C_K, C_H), read when drawing: the PUBLIC or PRIVATE
// variable when it holds a text, else the start-up default.
std::string color_var(std::string_view name);
// One slot (0 standard, 1 enhanced...) of a colour string as an attribute.
rt::Attr color_slot(std::string_view color, int slot = 0);

// ---------------------------------------------------------------- dialog window stack

// DLGALERTPROLOG: opens a dialog window whose client area is height x width at row, col (negative: centred), in
// the given colour (default C_K), with a title bar ("Win KELP" unless another title is given) or a plain frame.
// A window larger than the screen is made to fit.
void DLGALERTPROLOG(rt::Console& c, int row, int col, int height, int width, std::optional<std::string> color = {},
                    bool title_bar = true, std::optional<std::string> title = {});
// DLGALERTEPILOG: closes the topmost dialog window; what it covered, the colour and the cursor come back, and the
// last key stays the one that closed the dialog.
void DLGALERTEPILOG(rt::Console& c);
int dialog_depth();

// ---------------------------------------------------------------- MYALERT

// One option of a button row or a choice list.
struct AlertOption {
    std::string text;             // empty: not shown, but its number is kept
    std::optional<bool> enabled;  // {text, enabled}: a choice list offers only the enabled ones
};
// One line of a multi-select list.
struct MultiItem {
    std::string label;
    std::optional<std::string> value;  // the value as the selection text holds it; none: cannot be chosen
};
// Help names of a dialog: one for all of it, or one per option.
struct HelpNames {
    std::string all;
    std::vector<std::string> per_option;
    bool given_per_option = false;
    // The help name of an option (1-based).
    std::string at(int option) const;
};

// An xBase help argument: a text for all, an array for one per option.
HelpNames help_names(const rt::Value& help);

// What MYALERT shows, typed. The kind follows from what is set: fields a form, `wait` a timed message,
// `selection` a multi-select list, `start` a choice list, else a row of buttons.
struct AlertArgs {
    std::string message;  // ";" breaks lines; empty: no message
    // Buttons or choice list; none: the one button "Naciśnij ENTER lub ESC".
    std::optional<std::vector<AlertOption>> options;
    std::vector<MultiItem> items;          // multi-select lines
    rt::GetList fields;                    // form fields
    std::optional<double> wait;            // timed message: seconds (0 until a key, negative: closes at once)
    bool key_stays = false;                // timed message: the key that closes it is left for what follows
    std::optional<std::string> footer;     // above a list or form
    int deflt = 0;                         // buttons: the button first highlighted (1-based)
    std::optional<int> start;              // choice list from that option
    std::optional<std::string> selection;  // multi-select: chosen values on entry, written on Enter
    std::string everything;                // multi-select: label of the "everything" line (empty: none)
    HelpNames help;
    int row = -1, col = -1;
    int max_height = 0;  // the inside's greatest height, frame excluded (0: what the screen allows)
    bool trim = true;
    int align = 0;  // 0 centred, 1 right, 2 left
    bool title_bar = true;
    bool on_top = false;
    // Buttons: asked about every half second while the box waits; true closes it with the result -1 (what the
    // question was about came about by itself: a lock another station held is free).
    std::function<bool()> resolved;
};

// Result: the chosen option's number in the option array (hidden options counted), 0 for Esc; multi-select: the
// line the list was closed on (0 for Esc); form: 1, or 0 when it ended with Esc; timed message: 0.
int MYALERT(rt::Console& c, AlertArgs& a);
// MYALERT with the xBase argument list (the shapes of the arguments choose the kind; argument 5 is written back
// when it is a selection text).
rt::Value MYALERT(rt::Console& c, std::span<rt::Value> args);
// The typed arguments of an xBase argument list (option blocks are asked for their text here).
AlertArgs alert_args(std::span<const rt::Value> args);

// Shorthands.
int alert(rt::Console& c, std::string_view message);
int alert(rt::Console& c, std::string_view message, const std::vector<std::string>& buttons, int deflt = 1);
int alert_list(rt::Console& c, std::string_view message, const std::vector<std::string>& items, int start = 1);
void alert_timed(rt::Console& c, std::string_view message, double seconds);

// The message wrapped as a dialog lays it out: ";" breaks lines, then each line is wrapped at `width` on word
// boundaries (a longer word is cut). Exposed for the dialog tests and the warning band.
std::vector<std::string> wrap_message(std::string_view message, int width, bool trim = true);

// ---------------------------------------------------------------- multi-select

// MYALCHADD: an item {label, value, extra} (the extra data copied).
rt::Value MYALCHADD(const rt::Value& label, const rt::Value& value, const rt::Value& extra = {});
// The lines of a multi-select list from its xBase items ({label, value[, extra]} or texts).
std::vector<MultiItem> multi_items(const rt::Value& items, bool trim = true);
// The "everything" marker at the start of a selection.
std::string everything_marker();
// A value as the selection holds it: texts trimmed, numbers in their shortest text, dates yyyymmdd.
std::string selection_text(const rt::Value& v);
// A selection text holding `chosen` with room for every line's value and the everything marker, so that no choice
// of the lines is refused as too many ("Zbyt dużo wybranych!" keeps to the length it is given).
std::string selection_room(const std::vector<MultiItem>& items, std::string_view chosen = {});
// MYALCHSED / CHOOSED: whether the value is chosen (or everything is); false for NIL.
bool MYALCHSED(std::string_view selection, const rt::Value& value);
// CHOOSER: the multi-select list of `items` under `message`, with an everything line labelled "░WSZYSTKIE" when
// `everything` is set; the new selection, or the old one on Esc.
std::string CHOOSER(rt::Console& c, const std::string& selection, const std::vector<MultiItem>& items,
                    std::string_view message, bool everything);

// ---------------------------------------------------------------- VACHOICE and type-ahead

// SETKBUFFER: keys typed ahead into the following VACHOICE menus, one character per menu.
void SETKBUFFER(std::string_view keys);
const std::string& kbuffer();
// VACHOICE: a framed vertical menu at row, col of the items that are not empty; the chosen item's position in
// `items`, 0 for Esc. Without `by_letter` a letter chooses nothing (a confirmation answered only by its own keys:
// the arrows, Enter, Esc and the mouse).
int VACHOICE(rt::Console& c, int row, int col, const std::vector<std::string>& items, int deflt = 1,
             std::string_view title = {}, const HelpNames& help = {}, bool by_letter = true);
// The box of a VACHOICE menu as it stands with item `current` highlighted: active while it waits, inactive once an
// item was chosen (how a menu under a submenu is drawn again after a resize).
void draw_vachoice(rt::Console& c, int row, int col, const std::vector<std::string>& items, int current,
                   std::string_view title, bool active);

// ---------------------------------------------------------------- context menus

// ADDCONTEXTMENU(rectangle, {labels, blocks}): adds to the pending set (appending to a rectangle already there);
// SETCONTEXT() makes the pending set the active one; CLEARCONTEXT() forgets the active set, CLEARCONTEXT(.T.) the
// pending one. Bad arguments are reported with a dialog and give false.
bool ADDCONTEXTMENU(rt::Console& c, const rt::Value& rect, const rt::Value& menu);
void CLEARCONTEXT(bool pending = false);
void SETCONTEXT();
int context_menu_count();
// A right click at a screen position: when it is inside an active context menu, its labels are offered in a
// choice list at the mouse position and the chosen block is run. True when a menu was there.
bool context_menu_click(rt::Console& c, int row, int col);

// ---------------------------------------------------------------- seams

// F1 on a dialog item shows the help text of its help name and Shift+F1 edits it, through the help hooks of the
// forms (form_hooks.hpp), which the context help fills.

// Prompt and description of a form field (its record's items 4 and 5: the form controls' field, or a plain field
// whose first cargo item is the eleven-item record; "" when absent). A form dialog reads its fields with the form
// reader (read_dialog_form).
std::string field_prompt(const rt::Get& g);
std::string field_description(const rt::Get& g);

// Connects the message and pick-list seams of common/alert_hook.hpp to these dialogs (while a console is
// installed; without one the message still goes to stderr).
void install_dialog_hooks();

// No dialog open, no type-ahead stored, the spinner at its first step (a fresh process's state).
void reset_dialog_state();

}  // namespace hr
