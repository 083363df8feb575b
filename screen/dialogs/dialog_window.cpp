// The dialog window stack, what is saved around each dialog, the dialogs' colours and text helpers.
#include "screen/dialogs/dialog.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog_internal.hpp"
#include "screen/forms/form_hooks.hpp"

namespace hr {

using rt::Console;
using rt::Value;
using rt::operator""_cp;
namespace key = rt::key;

// ---------------------------------------------------------------- module state

DialogState& dialog_state() {
    // Built on the first call, so it is ready whichever function or static initialiser asks first.
    // The reference stays valid for the rest of the run.
    static DialogState s;
    return s;
}

int dialog_depth() { return static_cast<int>(dialog_state().stack.size()); }

// Assigns over the existing object, so references already taken from dialog_state() stay good. It
// drops the stack entries without closing a window on the console.
void reset_dialog_state() { dialog_state() = DialogState{}; }

// ---------------------------------------------------------------- colours

namespace {

// "7+/0" -> "W+/N": the colour variables may be built from colour numbers; the console reads letters.
std::string side_letters(std::string_view side) {
    // Indexed by the low three bits of a colour number: 0 gives N, 4 gives R, 7 gives W.
    static constexpr const char* kNames[8] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};
    std::string digits, marks, letters;
    for (char ch : side) {
        if (ch >= '0' && ch <= '9')
            digits += ch;
        else if (ch == '+' || ch == '*')
            marks += ch;
        else if (ch != ' ')
            letters += ch;
    }
    // A side without digits is already in letters and goes back unchanged, blanks included.
    if (digits.empty()) return std::string(side);
    int n = std::atoi(digits.c_str());
    std::string out = kNames[n & 7];
    // Bit 3 is the bright half of the sixteen colours: 12 has low bits 4 and bit 3 set, so it
    // becomes "R+".
    if (n & 8) out += '+';
    return out + marks + letters;
}

}  // namespace

// Works pair by pair and keeps the comma of an empty pair, so later pairs stay in their slots:
// "7/0,,0/7" becomes "W/N,,N/W".
std::string normalize_color(std::string_view spec) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        auto comma = spec.find(',', pos);
        std::string_view pair =
            spec.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        auto slash = pair.find('/');
        if (slash == std::string_view::npos)
            out += side_letters(pair);
        else
            out += side_letters(pair.substr(0, slash)) + "/" + side_letters(pair.substr(slash + 1));
        if (comma == std::string_view::npos) break;
        out += ',';
        pos = comma + 1;
    }
    return out;
}

std::string color_var(std::string_view name) {
    // A variable that is missing, not text or empty falls through to the built-in colours below,
    // so the caller gets a usable specification either way.
    if (Value* v = rt::memvars().find(name); v && v->is_text() && !rt::fmt::empty_text(v->text()))
        return normalize_color(v->text());
    std::string n = rt::upper(name);
    if (n == "C_S" || n == "C_R") return "W/N,N/W,N";
    if (n == "C_I" || n == "C_I1" || n == "C_B") return "N/W,W/N,N";
    return "W+/N,N/W,N";  // C_1, C_R1, C_K, C_H
}

// A slot outside 0 to 4 takes the nearest one, so the index stays inside the set.
rt::Attr color_slot(std::string_view color, int slot) {
    rt::ColorSet cs;
    cs.apply(normalize_color(color));
    return cs[std::clamp(slot, 0, 4)];
}

// ---------------------------------------------------------------- text helpers

std::vector<std::string> wrap_message(std::string_view message, int width, bool trim) {
    std::vector<std::string> out;
    // With a width of 0 the cut below would remove nothing and the inner loop would not end.
    width = std::max(width, 1);
    std::size_t pos = 0;
    while (true) {
        auto semi = message.find(';', pos);
        std::string line(message.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos));
        if (trim) line = trimmed(line);
        // An empty part still makes a row: "a;;b" gives three rows with the middle one blank.
        if (line.empty()) out.emplace_back();
        while (!line.empty()) {
            if (static_cast<int>(line.size()) <= width) {
                out.push_back(line);
                break;
            }
            // Break at the last blank that keeps the line within the width; a word longer than the line is cut.
            std::size_t cut = line.rfind(' ', static_cast<std::size_t>(width));
            std::size_t next;
            // The search begins at index width, so a blank just past the last column counts: "abc
            // def" at width 3 breaks into "abc" and "def". A blank at index 0 is no use, as it
            // would give an empty row.
            if (cut == std::string::npos || cut == 0) {
                cut = static_cast<std::size_t>(width);
                next = cut;
            } else {
                next = cut + 1;
            }
            out.push_back(std::string(rt::fmt::rtrim(line.substr(0, cut))));
            // Dropping the leading blanks keeps continuation rows flush left. If nothing else
            // remains, the line becomes empty and no extra row is added.
            line = std::string(rt::fmt::ltrim(line.substr(next)));
        }
        // Tested after the part is handled, so a message ending in ";" gets a blank last row and
        // an empty message gives one blank row.
        if (semi == std::string_view::npos) break;
        pos = semi + 1;
    }
    return out;
}

namespace {

// The help of the forms' hooks: the help window on F1, help editing on Shift+F1.
void show_help(const std::string& name, bool edit) {
    if (name.empty()) return;
    const FormHooks& h = form_hooks();
    if (edit)
        h.edit_help(name);
    else
        h.show_help_text(h.help_item(name));
}

}  // namespace

// True means the key was a help key, even when the name is empty and nothing was shown, so the
// caller need not handle it further.
bool help_key(int k, const std::string& name) {
    if (k != key::F1 && k != key::ShiftF1) return false;
    show_help(name, k == key::ShiftF1);
    return true;
}

std::string HelpNames::at(int option) const {
    // Options count from 1. One outside the list gives an empty name, which show_help ignores.
    if (!given_per_option) return all;
    if (option >= 1 && option <= static_cast<int>(per_option.size()))
        return per_option[static_cast<std::size_t>(option - 1)];
    return {};
}

// ---------------------------------------------------------------- window stack

void DLGALERTPROLOG(Console& c, int row, int col, int height, int width, std::optional<std::string> color,
                    bool title_bar, std::optional<std::string> title) {
    int srows = c.screen_rows(), scols = c.screen_cols();
    // The frame takes a cell on each side; a terminal has no narrower font, so a larger window is made to fit.
    height = std::clamp(height, 1, srows - 2);
    width = std::clamp(width, 1, scols - 2);
    int oh = height + 2, ow = width + 2;
    // A negative row or column centres the frame; otherwise it is moved up or left until it fits.
    // On 25 rows a height of 10 makes a 12-row frame: centred it starts at row 6, and asked for at
    // row 20 it starts at 13.
    int top = row < 0 ? (srows - oh) / 2 : std::min(row, srows - oh);
    int left = col < 0 ? (scols - ow) / 2 : std::min(col, scols - ow);
    rt::WindowOptions o;
    o.frame = true;
    o.title = title_bar ? title.value_or("Win KELP") : std::string();
    o.color = color ? normalize_color(*color) : color_var("C_K");
    o.tag = kDialogTag;
    DialogState& st = dialog_state();
    // Recorded before the window opens, so the depth does not count this window and the colour is
    // the caller's. DLGALERTEPILOG closes back down to that depth.
    st.stack.push_back({c.color(), c.window_depth()});
    c.open_window(top, left, top + oh - 1, left + ow - 1, o);
    c.clear();
}

void DLGALERTEPILOG(Console& c) {
    DialogState& st = dialog_state();
    // An epilog without a matching prolog does nothing.
    if (st.stack.empty()) return;
    DialogState::Entry e = st.stack.back();
    st.stack.pop_back();
    // Read before any window closes, so that it can be put back below. Closing goes by depth,
    // which also removes windows opened above this dialog and left open.
    int last = c.last_key();
    while (c.window_depth() > e.console_depth) c.close_window();
    c.set_color(e.color);
    // Callers look at LASTKEY() after a dialog: it stays the key that closed it.
    if (c.last_key() != last) c.set_last_key(last);
}

// ---------------------------------------------------------------- around each dialog

DialogScope::DialogScope(Console& c) : c_(c) {
    // The setter hands back the previous mask, which the destructor restores. The rest of the
    // caller's state is read before anything here changes it.
    mask_ = c.set_event_mask(rt::MaskAll);
    row_ = c.row();
    col_ = c.col();
    shape_ = c.cursor_shape();
    color_ = c.color();
    // The bottom line belongs to the main screen: a nested dialog finds it cleared already.
    if (c.window_depth() == 0) {
        int r = c.maxrow();
        bottom_ = c.save_screen(r, 0, r, c.maxcol());
        // Cleared in the caller's colour, because the switch to the dialog colour comes last.
        c.fill(r, 0, r, c.maxcol(), ' ', c.color_attr());
        saved_bottom_ = true;
    }
    c.set_color(color_var("C_K"));
}

DialogScope::~DialogScope() {
    if (saved_bottom_) {
        int r = c_.maxrow();
        c_.restore_screen(r, 0, r, c_.maxcol(), bottom_);
    }
    c_.set_color(color_);
    c_.set_cursor_shape(shape_);
    c_.set_cursor(row_, col_);
    c_.set_event_mask(mask_);
}

// Opens a centred or placed window with the C_K colours for the lifetime of the object. The
// destructor does not bring the cursor shape back; a DialogScope around it does.
DialogWindow::DialogWindow(Console& c, int row, int col, int height, int width, bool title_bar) : c_(c) {
    DLGALERTPROLOG(c, row, col, height, width, std::nullopt, title_bar);
    c.set_cursor_shape(rt::CursorShape::None);
}

// The epilog takes the newest stack entry, so these objects must go in the reverse order of their
// creation, as nested scopes do.
DialogWindow::~DialogWindow() { DLGALERTEPILOG(c_); }

namespace {

// Nothing here reads this object; it exists to hand reset_dialog_state to the runtime's state
// reset under a name.
const rt::StateReset dialogs_reset("screen: dialogs", reset_dialog_state);

}  // namespace

}  // namespace hr
