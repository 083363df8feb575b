/*
 * Runs modal text dialogs on the console: messages, button rows, choice lists, multiple selection,
 * small forms and context menus, plus a framed menu that is drawn straight on the screen. Most
 * callers fill an AlertArgs and enter MYALERT, which picks the kind of dialog from the types of
 * its options and start values. The chosen runner measures its content, has the layout fit it to
 * the screen, opens a window and loops on keys until it can return an option number, or 0 for
 * backing out. Scope and window objects restore the console on every return, the window closing
 * before the outer scope ends. The window stack, type-ahead and context menus live in one shared
 * state, and context menus must be published from the pending list before clicks find them.
 */
#include "screen/dialogs/dialog.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <array>
#include <utility>

#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "common/alert_hook.hpp"
#include "screen/dialogs/dialog_internal.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_hooks.hpp"
#include "screen/forms/form_reader.hpp"

namespace hr {

using rt::Console;
using rt::Value;
using rt::operator""_cp;
namespace key = rt::key;

// ---------------------------------------------------------------- module state

DialogState& dialog_state() {
    // Built on first use and shared by all callers. reset_dialog_state assigns over this same
    // object, so a reference to it stays valid, while references to elements inside its lists do
    // not.
    static DialogState s;
    return s;
}

int dialog_depth() { return static_cast<int>(dialog_state().stack.size()); }

// Forgets the window stack without closing console windows. A DLGALERTEPILOG that follows finds
// the stack empty and does nothing, so reset only when no dialog is open.
void reset_dialog_state() { dialog_state() = DialogState{}; }

// ---------------------------------------------------------------- colours

namespace {

// "7+/0" -> "W+/N": the colour variables may be built from colour numbers; the console reads letters.
std::string side_letters(std::string_view side) {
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
    // A side already written in letters goes back untouched, blanks included; only sides with
    // digits are rebuilt.
    if (digits.empty()) return std::string(side);
    int n = std::atoi(digits.c_str());
    // The low three bits choose the name and bit 3 adds the bright mark: 12 gives 12 & 7 = 4, "R",
    // and since 12 & 8 is set the result is "R+". The mask also keeps larger numbers inside the
    // table.
    std::string out = kNames[n & 7];
    if (n & 8) out += '+';
    return out + marks + letters;
}

}  // namespace

// Converts each side of each pair separately and keeps every comma, so a colour stays in its slot
// even when a pair is empty: "7/0,,0/7" becomes "W/N,,N/W".
std::string normalize_color(std::string_view spec) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        auto comma = spec.find(',', pos);
        std::string_view pair = spec.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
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

// A text variable that is not blank wins; otherwise a built-in default is chosen by name, ignoring
// case. Names outside the two tests get the last default, so the result is never empty.
std::string color_var(std::string_view name) {
    if (Value* v = rt::memvars().find(name); v && v->is_text() && !rt::fmt::empty_text(v->text()))
        return normalize_color(v->text());
    std::string n = rt::upper(name);
    if (n == "C_S" || n == "C_R") return "W/N,N/W,N";
    if (n == "C_I" || n == "C_I1" || n == "C_B") return "N/W,W/N,N";
    return "W+/N,N/W,N";  // C_1, C_R1, C_K, C_H
}

rt::Attr color_slot(std::string_view color, int slot) {
    rt::ColorSet cs;
    cs.apply(normalize_color(color));
    // Slots outside 0 to 4 use the nearest end instead of reading past the set.
    return cs[std::clamp(slot, 0, 4)];
}

// ---------------------------------------------------------------- text helpers

std::string trimmed(std::string_view s) { return std::string(rt::fmt::alltrim(s)); }

// Splits at semicolons first, then wraps each piece to the width. The result has at least one
// entry: an empty message gives one blank line, and a trailing semicolon adds one at the end.
std::vector<std::string> wrap_message(std::string_view message, int width, bool trim) {
    std::vector<std::string> out;
    // At width 0 the cut below would remove nothing and the loop would not end.
    width = std::max(width, 1);
    std::size_t pos = 0;
    while (true) {
        auto semi = message.find(';', pos);
        std::string line(message.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos));
        if (trim) line = trimmed(line);
        // An empty piece becomes a blank line, so ";;" in a message makes vertical space.
        if (line.empty()) out.emplace_back();
        while (!line.empty()) {
            if (static_cast<int>(line.size()) <= width) {
                out.push_back(line);
                break;
            }
            // Break at the last blank that keeps the line within the width; a word longer than the line is cut.
            std::size_t cut = line.rfind(' ', static_cast<std::size_t>(width));
            std::size_t next;
            // The search starts at index width, so a blank just after a full line counts. With
            // width 10, "hello big world" has its last usable blank at 9 and splits into "hello
            // big" and "world". A blank at 0 is refused because it would produce an empty line.
            if (cut == std::string::npos || cut == 0) {
                cut = static_cast<std::size_t>(width);
                // Nothing is skipped when a word is cut: at width 4 "abcdefg" gives "abcd" and
                // "efg". In the other branch the blank itself is dropped.
                next = cut;
            } else {
                next = cut + 1;
            }
            out.push_back(std::string(rt::fmt::rtrim(line.substr(0, cut))));
            // Further blanks at the break are removed so that the next line starts with its word.
            // If only blanks remained, the line is now empty and the loop ends.
            line = std::string(rt::fmt::ltrim(line.substr(next)));
        }
        if (semi == std::string_view::npos) break;
        pos = semi + 1;
    }
    return out;
}

namespace {

int len(const std::string& s) { return static_cast<int>(s.size()); }

// ---------------------------------------------------------------- seams

// The help of the forms' hooks: the help window on F1, help editing on Shift+F1.
void show_help(Console&, const std::string& name, bool edit) {
    // Without a topic nothing opens, yet help_key still reports the key as used, so F1 does not
    // fall through to the dialog's other keys.
    if (name.empty()) return;
    const FormHooks& h = form_hooks();
    if (edit)
        h.edit_help(name);
    else
        h.show_help_text(h.help_item(name));
}

// F1 and Shift+F1; true when the key was one of them.
bool help_key(Console& c, int k, const std::string& name) {
    if (k == key::F1) {
        show_help(c, name, false);
        return true;
    }
    if (k == key::fkey(1, rt::ModShift)) {
        show_help(c, name, true);
        return true;
    }
    return false;
}

// One text serves all options; an array gives a topic for each option by its 1-based number. A
// position out of range or an entry that is not text means no help.
std::string help_at(const Value& help, int option) {
    if (help.is_text()) return help.text();
    if (help.is_array()) {
        const auto& items = help.array_items();
        if (option >= 1 && option <= static_cast<int>(items.size()) && items[option - 1].is_text())
            return items[option - 1].text();
    }
    return {};
}

}  // namespace

// ---------------------------------------------------------------- window stack

void DLGALERTPROLOG(Console& c, int row, int col, int height, int width, std::optional<std::string> color,
                    bool title_bar, std::optional<std::string> title) {
    int srows = c.screen_rows(), scols = c.screen_cols();
    // The frame takes a cell on each side; a terminal has no narrower font, so a larger window is made to fit.
    height = std::clamp(height, 1, srows - 2);
    // The clamp needs a low bound no greater than the high one, so the screen must have at least
    // three rows and three columns.
    width = std::clamp(width, 1, scols - 2);
    int oh = height + 2, ow = width + 2;
    // A negative position centres the window, any other is pulled back until the frame fits. On 25
    // rows a height of 7 takes 9 rows with its frame: centred it starts at row 8, and a requested
    // row 20 becomes 16.
    int top = row < 0 ? (srows - oh) / 2 : std::min(row, srows - oh);
    int left = col < 0 ? (scols - ow) / 2 : std::min(col, scols - ow);
    rt::WindowOptions o;
    o.frame = true;
    o.title = title_bar ? title.value_or("Win KELP") : std::string();
    // Without a colour of its own the window uses C_K, the same colour DialogScope sets.
    o.color = color ? normalize_color(*color) : color_var("C_K");
    o.tag = kDialogTag;
    DialogState& st = dialog_state();
    // Must come before open_window: the recorded depth is the one the epilog closes back to, and
    // the recorded colour is the one from outside the window.
    st.stack.push_back({c.color(), c.window_depth()});
    // The corners are inclusive, hence the -1: nine rows from row 8 end at row 16.
    c.open_window(top, left, top + oh - 1, left + ow - 1, o);
    c.clear();
}

void DLGALERTEPILOG(Console& c) {
    DialogState& st = dialog_state();
    // An epilog without a matching prolog changes nothing.
    if (st.stack.empty()) return;
    // A copy, because pop_back destroys the entry. The loop below closes down to the recorded
    // depth, so windows opened above this one and left open go with it.
    DialogState::Entry e = st.stack.back();
    st.stack.pop_back();
    int last = c.last_key();
    while (c.window_depth() > e.console_depth) c.close_window();
    c.set_color(e.color);
    // Callers look at LASTKEY() after a dialog: it stays the key that closed it.
    if (c.last_key() != last) c.set_last_key(last);
}

// ---------------------------------------------------------------- around each dialog

DialogScope::DialogScope(Console& c) : c_(c) {
    // The setter returns the mask that was in force, which the destructor puts back together with
    // the cursor and colour saved here.
    mask_ = c.set_event_mask(rt::MaskAll);
    row_ = c.row();
    col_ = c.col();
    shape_ = c.cursor_shape();
    color_ = c.color();
    // The bottom line belongs to the main screen: a nested dialog finds it cleared already.
    if (c.window_depth() == 0) {
        int r = c.maxrow();
        bottom_ = c.save_screen(r, 0, r, c.maxcol());
        // Filled before the colour changes below, so the cleared line keeps the caller's colour.
        c.fill(r, 0, r, c.maxcol(), ' ', c.color_attr());
        saved_bottom_ = true;
    }
    // Set before any dialog window opens, so the window stack records C_K as the colour to return
    // to; the caller's own colour comes back only in the destructor.
    c.set_color(color_var("C_K"));
}

DialogScope::~DialogScope() {
    if (saved_bottom_) {
        // These coordinates belong to the current window, so each dialog window must be closed by
        // now. That holds as long as a DialogWindow is declared after the scope or in a function
        // called within it.
        int r = c_.maxrow();
        c_.restore_screen(r, 0, r, c_.maxcol(), bottom_);
    }
    c_.set_color(color_);
    c_.set_cursor_shape(shape_);
    c_.set_cursor(row_, col_);
    c_.set_event_mask(mask_);
}

// Ties the window's life to a block: the destructor runs the epilog on each early return of the
// key loops and also when a block called from them throws. Because the epilog pops the newest
// entry, these objects must be destroyed in reverse order of creation.
DialogWindow::DialogWindow(Console& c, int row, int col, int height, int width, bool title_bar) : c_(c) {
    DLGALERTPROLOG(c, row, col, height, width, std::nullopt, title_bar);
    c.set_cursor_shape(rt::CursorShape::None);
}

DialogWindow::~DialogWindow() { DLGALERTEPILOG(c_); }

// ---------------------------------------------------------------- MYALERT

namespace {

// Carries the original number because blank entries are dropped, which makes the index in the
// shown list differ from the position the caller knows.
struct Option {
    int number = 0;  // position in the option array, 1-based
    std::string text;
    bool has_flag = false;
    bool enabled = true;
};

// The shown options: texts, {text, enabled} and {block} (the block, given the item, returns the text).
std::vector<Option> shown_options(const Value& options, bool trim) {
    std::vector<Option> out;
    if (!options.is_array()) return out;
    auto items = options.array_items();  // a copy: a block may change the array
    for (std::size_t i = 0; i < items.size(); ++i) {
        Option o;
        // Counted before anything is skipped: {"A", "", "C"} yields options 1 and 3, and picking
        // "C" returns 3.
        o.number = static_cast<int>(i) + 1;
        const Value& it = items[i];
        Value text;
        if (it.is_text()) {
            text = it;
        } else if (it.is_array() && !it.array_items().empty()) {
            const auto& sub = it.array_items();
            if (sub[0].is_block()) {
                // The call takes a span of modifiable values and the item is const, so it needs a
                // variable of its own.
                Value arg = it;
                text = sub[0].block()->call(std::span<Value>(&arg, 1));
            } else {
                text = sub[0];
            }
            // Only a logical second entry counts as a flag; otherwise the option stays enabled and
            // has_flag stays false, which run_choice_list checks.
            if (sub.size() > 1 && sub[1].is_logical()) {
                o.has_flag = true;
                o.enabled = sub[1].logical();
            }
        }
        // Drops entries of other types, and also an option whose block returned something that is
        // not text.
        if (!text.is_text()) continue;
        o.text = trim ? trimmed(text.text()) : text.text();
        if (rt::fmt::empty_text(o.text)) continue;
        out.push_back(std::move(o));
    }
    return out;
}

// Sizes and positions inside the frame. The width holds two blank columns on each side of the
// content, and the height one blank row above the message and one below the content.
struct Layout {
    std::vector<std::string> lines;  // message lines kept
    int sep = 0;                     // separating rows (message / footer)
    int content_rows = 0, content_width = 0;
    int width = 0, height = 0;
    int content_top = 0, content_left = 0;
    int inner = 0;                   // width - 4
};

struct Geometry {
    int wrap;        // message wrap width
    int max_width;   // widest content that fits (client width - 4)
    int greatest;    // greatest client height
};

// On an 80 by 25 screen the wrap width is 71 and the widest content 74, so wrapped message lines
// always fit; the greatest height is 20 for a form and 23 for the other dialogs. The final clamp
// needs a screen of at least five rows.
Geometry geometry(const Console& c, bool form) {
    int rows = c.screen_rows(), cols = c.screen_cols();
    Geometry g;
    g.wrap = std::max(cols - 9, 1);
    g.max_width = std::max(cols - 2 - 4, 1);
    g.greatest = form ? rows - 5 : std::max((rows - 5) / 2 - 5, rows - 1);
    g.greatest = std::clamp(g.greatest, 3, rows - 2);  // the frame must fit on the screen too
    return g;
}

// Message lines, content size and dialog size; `list` keeps the message to greatest - 4 lines first.
Layout layout(const Geometry& g, std::vector<std::string> lines, bool has_content, bool has_footer, int content_rows,
              int content_width, bool list, int align) {
    Layout l;
    // One row parts message and content when both exist, and a footer takes one more. It is a
    // function because the count changes when the message is cut down to no lines.
    auto sep_for = [&](int msg) { return (msg > 0 && has_content ? 1 : 0) + (has_footer ? 1 : 0); };
    const int total = g.greatest - 2;  // rows for the message, the separating rows and the content
    int lines_n = static_cast<int>(lines.size());
    int keep;
    if (list) {
        // The message keeps at most greatest - 4 lines and leaves the list at least one row.
        keep = std::clamp(g.greatest - 4, 0, lines_n);
        while (keep > 0 && keep + sep_for(keep) + 1 > total) --keep;
        // With 25 screen rows greatest is 23 and total 21. A three-line message over 30 options
        // keeps all its lines and one separating row, which leaves 17 list rows; the height is
        // then 23 and the list starts at row 5.
        content_rows = std::clamp(content_rows, 0, std::max(total - keep - sep_for(keep), 1));
    } else {
        // The content keeps what it needs up to greatest - 2 rows; the message what remains.
        content_rows = std::clamp(content_rows, 0, std::max(total - (has_footer ? 1 : 0), 0));
        // Here the content goes first and the message gives way. In a form with total 18, ten
        // field rows and a footer, twelve message lines shrink to six, since 6 + 2 + 10 = 18.
        keep = lines_n;
        while (keep > 0 && keep + sep_for(keep) + content_rows > total) --keep;
    }
    // Lines are dropped from the end, so the start of a long message is what remains.
    lines.resize(static_cast<std::size_t>(keep));
    l.sep = sep_for(keep);
    l.content_rows = content_rows;
    l.content_width = std::min(content_width, g.max_width);
    int longest = 0;
    for (const auto& s : lines) longest = std::max(longest, len(s));
    l.width = std::max(longest, l.content_width) + 4;
    l.inner = l.width - 4;
    l.height = static_cast<int>(lines.size()) + content_rows + l.sep + 2;
    l.content_top = 1 + static_cast<int>(lines.size()) + l.sep;
    // Alignment 0 centres the content when the message is wider than it; any other value puts it
    // at the left margin, even when the message text is aligned right.
    l.content_left = align == 0 ? 2 + (l.inner - l.content_width) / 2 : 2;
    l.lines = std::move(lines);
    return l;
}

void draw_message(Console& c, const Layout& l, int align) {
    rt::Attr a = c.color_attr();
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        const std::string& s = l.lines[i];
        // The left margin holds for any alignment other than 0 and 1. For a 7-character line in an
        // inner width of 20, centring gives column 8 and right alignment column 15.
        int col = 2;
        if (align == 0)
            col = 2 + (l.inner - len(s)) / 2;
        else if (align == 1)
            col = 2 + l.inner - len(s);
        c.write_at(1 + static_cast<int>(i), col, s, a);
    }
}

void draw_footer(Console& c, const Layout& l, const Value& footer) {
    if (!footer.is_text()) return;
    // The footer takes the last separating row, directly above the content. The layout must have
    // been made with has_footer set, or that row belongs to something else.
    c.write_at(l.content_top - 1, l.content_left, rt::fmt::padr(footer.text(), l.content_width), c.color_attr());
}

// ---------------------------------------------------------------- buttons

struct Button {
    Option opt;
    std::string label;
    int row = 0, col = 0;  // within the content area
};

int run_buttons(Console& c, AlertArgs& a, const Geometry& g, std::vector<std::string> lines,
                const std::vector<Option>& opts) {
    // Buttons on one row, two blanks apart; when they do not fit, they continue on the next row.
    std::vector<Button> buttons;
    std::vector<int> row_width;
    int r = 0, x = 0;
    for (const auto& o : opts) {
        Button b;
        b.opt = o;
        b.label = rt::fmt::left(o.text, g.max_width);
        int need = (x > 0 ? 2 : 0) + len(b.label);
        // Only a row that already has a button can overflow. With 74 columns, labels of 40, 20 and
        // 20 put two on the first row (40 + 2 + 20 = 62), and the third would reach 84, so it
        // starts a new row without the two blanks.
        if (x > 0 && x + need > g.max_width) {
            row_width.push_back(x);
            ++r;
            x = 0;
            need = len(b.label);
        }
        b.row = r;
        b.col = x + (x > 0 ? 2 : 0);
        x += need;
        buttons.push_back(std::move(b));
    }
    // The last row is still open after the loop; with it row_width has r + 1 entries, one for each
    // row number used below.
    row_width.push_back(x);
    int content_width = *std::max_element(row_width.begin(), row_width.end());
    Layout l = layout(g, std::move(lines), true, false, r + 1, content_width, false, a.align);
    // Each row of buttons is centred (alignment 0) or starts at the content's left.
    for (auto& b : buttons) {
        int off = a.align == 0 ? (l.content_width - row_width[static_cast<std::size_t>(b.row)]) / 2 : 0;
        // From here on row and col are positions in the window, as drawing and mouse hits need
        // them.
        b.row += l.content_top;
        b.col += l.content_left + off;
    }

    DialogWindow win(c, a.row, a.col, l.height, l.width, a.title_bar);
    draw_message(c, l, a.align);
    int n = static_cast<int>(buttons.size());
    int cur = 0;
    // The default counts the shown buttons, while the result is the option's original number: for
    // {"A", "", "C"} a default of 2 marks "C", and Enter returns 3. The clamp relies on at least
    // one button, which MYALERT ensures.
    if (a.deflt.is_number()) cur = std::clamp(static_cast<int>(a.deflt.number()) - 1, 0, n - 1);
    // All buttons share one topic, the first when help is an array.
    std::string help = help_at(a.help, 1);
    rt::Attr normal = c.color_attr(rt::ClrStandard), hilite = c.color_attr(rt::ClrEnhanced);
    auto hit = [&](int row, int col) {
        for (int i = 0; i < n; ++i)
            if (row == buttons[i].row && col >= buttons[i].col && col < buttons[i].col + len(buttons[i].label))
                return i;
        return -1;
    };
    for (;;) {
        for (int i = 0; i < n; ++i)
            c.write_at(buttons[i].row, buttons[i].col, buttons[i].label, i == cur ? hilite : normal);
        c.set_cursor(buttons[cur].row, buttons[cur].col);
        int k = c.inkey(0);
        if (help_key(c, k, help)) continue;
        switch (k) {
            case key::Left:
            case key::Up: cur = std::max(cur - 1, 0); break;
            case key::Right:
            case key::Down: cur = std::min(cur + 1, n - 1); break;
            case key::Home: cur = 0; break;
            case key::End: cur = n - 1; break;
            case key::Enter: return buttons[cur].opt.number;
            case key::Esc:
            case key::RightDouble: return 0;
            case key::LeftDown:
            case key::LeftDouble:
                // One click on a button chooses it, while in the lists a single click only moves
                // the bar.
                if (int i = hit(c.mrow(), c.mcol()); i >= 0) return buttons[i].opt.number;
                break;
            default:
                // Registered key handlers come before the letter search, so a letter bound to a
                // handler does not pick a button.
                if (c.run_key(k, rt::KeyCallContext{"MYALERT", 0, {}})) break;
                if (k > 32 && k < 256) {
                    unsigned char want = rt::to_upper(static_cast<unsigned char>(k));
                    // The first button whose label starts with the character is chosen at once,
                    // without Enter. Among equal initials only the first can be reached this way.
                    for (int i = 0; i < n; ++i)
                        if (rt::to_upper(static_cast<unsigned char>(buttons[i].label[0])) == want)
                            return buttons[i].opt.number;
                }
                break;
        }
    }
}

// ---------------------------------------------------------------- list box (choice list and multi-select)

struct ListBox {
    // The state of a scrolling list: rows visible lines starting at item first, with the bar on
    // item cur. The labels and enabled vectors run in parallel and must have equal length. Changes
    // to cur must be followed by keep_visible, or the bar may lie outside the drawn lines.
    int top = 0, left = 0, rows = 1, width = 1;
    std::vector<std::string> labels;
    std::vector<bool> enabled;
    int cur = 0, first = 0;

    int count() const { return static_cast<int>(labels.size()); }
    bool bar() const { return count() > rows; }

    // Scrolls no further than needed: with 5 rows and first at 0, moving to item 7 sets first to
    // 3. The clamp avoids blank lines below the last item while the list is long enough to fill
    // the box.
    void keep_visible() {
        if (cur < first) first = cur;
        if (cur >= first + rows) first = cur - rows + 1;
        first = std::clamp(first, 0, std::max(count() - rows, 0));
    }
    // The nearest enabled item from i in the direction step (then the other way); -1 when none.
    int enabled_from(int i, int step) const {
        // Turning back at the end keeps the bar in place when nothing further is enabled: with
        // items 0 to 3 and 3 disabled, Down from 2 tries 3, then returns to 2. The step must be 1
        // or -1 and the list must not be empty, which both list runners check first.
        for (int j = std::clamp(i, 0, count() - 1); j >= 0 && j < count(); j += step)
            if (enabled[static_cast<std::size_t>(j)]) return j;
        for (int j = std::clamp(i, 0, count() - 1); j >= 0 && j < count(); j -= step)
            if (enabled[static_cast<std::size_t>(j)]) return j;
        return -1;
    }
    void go(int i, int step) {
        int j = enabled_from(i, step);
        // When no item is enabled cur does not move, so it may stand on a disabled item; Enter has
        // to check for that.
        if (j >= 0) cur = j;
        keep_visible();
    }
    void start_at(int i) {
        go(i, 1);
        // The starting item at most half a list height from the top.
        first = std::clamp(cur - rows / 2, 0, std::max(count() - rows, 0));
    }
    void draw(Console& c) const {
        rt::Attr normal = c.color_attr(rt::ClrStandard), hilite = c.color_attr(rt::ClrEnhanced);
        rt::Attr off = rt::make_attr(8, rt::attr_bg(normal));
        for (int r = 0; r < rows; ++r) {
            int i = first + r;
            std::string text = i < count() ? labels[static_cast<std::size_t>(i)] : std::string();
            // The bar's colour takes precedence over the disabled look, and lines past the last
            // item are drawn blank.
            rt::Attr a = i == cur ? hilite : (i < count() && !enabled[static_cast<std::size_t>(i)] ? off : normal);
            c.write_at(top + r, left, rt::fmt::padr(text, width), a);
        }
        if (bar()) {
            // The scroll bar stands one column right of the labels, which is why the runners take
            // one column off width when the list scrolls.
            int col = left + width;
            for (int r = 0; r < rows; ++r) c.write_at(top + r, col, "░"_cp, normal);
            c.write_at(top, col, "«"_cp, normal);
            c.write_at(top + rows - 1, col, "»"_cp, normal);
            if (rows >= 3) {
                // The mark stays between the two arrows because cur is less than count. With 10
                // rows and 50 items, item 25 gives 25 / 50 * 7 = 3.5, truncated to 3, so the mark
                // is at top + 4; the last item puts it at top + 7.
                int pos = top + 1 + static_cast<int>(static_cast<double>(cur) / count() * (rows - 3));
                c.write_at(pos, col, "█"_cp, normal);
            }
        }
        c.set_cursor(top + cur - first, left);
    }
    // Index of the item at a client position, -1 when none.
    int item_at(int row, int col) const {
        if (col < left || col >= left + width || row < top || row >= top + rows) return -1;
        int i = first + row - top;
        // A short list leaves blank lines in the box, and a click there hits no item.
        return i < count() ? i : -1;
    }
    bool on_up_arrow(int row, int col) const { return bar() && col == left + width && row == top; }
    bool on_down_arrow(int row, int col) const { return bar() && col == left + width && row == top + rows - 1; }

    // None stands both for a key that was handled and for one that was not, so the callers go on
    // to the letter search after it.
    enum class Act { None, Choose, Escape };
    // Movement, mouse and search keys common to both lists.
    Act apply(Console& c, int k) {
        switch (k) {
            case key::Up: go(cur - 1, -1); return Act::None;
            case key::Down: go(cur + 1, 1); return Act::None;
            // A step past either end is clamped in enabled_from: from item 3 with 10 rows the
            // target is -7, which becomes 0.
            case key::PgUp: go(cur - rows, -1); return Act::None;
            case key::PgDn: go(cur + rows, 1); return Act::None;
            case key::Home: go(0, 1); return Act::None;
            case key::End: go(count() - 1, -1); return Act::None;
            // The wheel moves the bar, not the view, so the list scrolls only when the bar reaches
            // its edge.
            case key::WheelForward: go(cur - 1, -1); return Act::None;
            case key::WheelBackward: go(cur + 1, 1); return Act::None;
            case key::Esc:
            case key::RightDouble: return Act::Escape;
            case key::LeftDown: {
                int r = c.mrow(), col = c.mcol();
                if (on_up_arrow(r, col)) {
                    go(cur - 1, -1);
                } else if (on_down_arrow(r, col)) {
                    go(cur + 1, 1);
                } else if (int i = item_at(r, col); i >= 0 && enabled[static_cast<std::size_t>(i)]) {
                    cur = i;
                    keep_visible();
                }
                return Act::None;
            }
            case key::LeftDouble: {
                int i = item_at(c.mrow(), c.mcol());
                // Choose is returned for an enabled item only, so callers may use cur without
                // checking it again.
                if (i >= 0 && enabled[static_cast<std::size_t>(i)]) {
                    cur = i;
                    return Act::Choose;
                }
                return Act::None;
            }
            default: break;
        }
        return Act::None;
    }
};

// The next item after the current one whose label (trimmed, from `skip` characters on) starts with the character.
int find_by_letter(const ListBox& lb, int k, std::size_t skip) {
    // Leaves only codes above the blank and within one byte, so the cast below loses nothing.
    if (k <= 32 || k >= 256) return -1;
    unsigned char want = rt::to_upper(static_cast<unsigned char>(k));
    int n = lb.count();
    // Starts after the bar and tries the current item last, so repeating a letter walks through
    // all its matches: with 4 items and cur 2 the order is 3, 0, 1, 2.
    for (int step = 1; step <= n; ++step) {
        int i = (lb.cur + step) % n;
        std::string_view s = lb.labels[static_cast<std::size_t>(i)];
        // The skip is limited to the label's length because substr throws when it starts past the
        // end.
        s = rt::fmt::ltrim(s.substr(std::min(skip, s.size())));
        if (!s.empty() && rt::to_upper(static_cast<unsigned char>(s[0])) == want && lb.enabled[static_cast<std::size_t>(i)])
            return i;
    }
    return -1;
}

int run_choice_list(Console& c, AlertArgs& a, const Geometry& g, std::vector<std::string> lines,
                    const std::vector<Option>& opts) {
    if (opts.empty()) return 0;
    // The flags count only if each shown option has one; a single option without a flag makes the
    // whole list selectable.
    bool flags = std::all_of(opts.begin(), opts.end(), [](const Option& o) { return o.has_flag; });
    int longest = 0;
    for (const auto& o : opts) longest = std::max(longest, len(o.text));
    int n = static_cast<int>(opts.size());
    // The scroll bar's column is part of the content when the list scrolls; recomputed once the rows are known.
    Layout l = layout(g, lines, true, a.footer.is_text(), n, longest, true, a.align);
    // The rows do not depend on the content width, so the second pass gets the same number of rows
    // and only adds the column. The message lines are copied in both calls because both need them.
    if (l.content_rows < n) l = layout(g, lines, true, a.footer.is_text(), n, longest + 1, true, a.align);
    ListBox lb;
    lb.rows = l.content_rows;
    lb.top = l.content_top;
    lb.left = l.content_left;
    lb.width = l.content_width - (l.content_rows < n ? 1 : 0);
    for (const auto& o : opts) {
        lb.labels.push_back(rt::fmt::left(o.text, lb.width));
        lb.enabled.push_back(!flags || o.enabled);
    }
    int start = 0;
    if (a.start.is_number()) {
        // The start is an option number, not a shown position. If that option was dropped the next
        // shown one is taken: start 2 in {"A", "", "C"} lands on "C". A number past the last
        // leaves the bar at the top.
        int want = static_cast<int>(a.start.number());
        for (int i = 0; i < n; ++i)
            if (opts[static_cast<std::size_t>(i)].number >= want) {
                start = i;
                break;
            }
    }
    lb.start_at(start);

    DialogWindow win(c, a.row, a.col, l.height, l.width, a.title_bar);
    draw_message(c, l, a.align);
    draw_footer(c, l, a.footer);
    for (;;) {
        lb.draw(c);
        int k = c.inkey(0);
        // Asked for on each key, since the topic follows the option under the bar by its original
        // number.
        if (help_key(c, k, help_at(a.help, opts[static_cast<std::size_t>(lb.cur)].number))) continue;
        if (k == key::Enter) {
            // The bar can rest on a disabled item when none is enabled; Enter then does nothing.
            if (lb.enabled[static_cast<std::size_t>(lb.cur)]) return opts[static_cast<std::size_t>(lb.cur)].number;
            continue;
        }
        if (c.run_key(k, rt::KeyCallContext{"MYALERT", 0, {}})) continue;
        auto act = lb.apply(c, k);
        if (act == ListBox::Act::Escape) return 0;
        if (act == ListBox::Act::Choose) return opts[static_cast<std::size_t>(lb.cur)].number;
        // A letter only moves the bar here and Enter confirms, unlike the buttons, where it
        // chooses.
        if (int i = find_by_letter(lb, k, 0); i >= 0) {
            lb.cur = i;
            lb.keep_visible();
        }
    }
}

// ---------------------------------------------------------------- multi-select

struct MultiLine {
    std::string label;
    Value value;  // NIL: cannot be chosen
    bool chosen = false;
};

// Texts are joined in list order, whatever order they were ticked in, with one blank between them.
// MYALCHSED_exact looks for values in this form.
std::string join_selection(const std::vector<MultiLine>& ml) {
    std::string s;
    for (const auto& m : ml) {
        if (!m.chosen || m.value.is_nil()) continue;
        if (!s.empty()) s += ' ';
        s += selection_text(m.value);
    }
    return s;
}

int run_multi(Console& c, AlertArgs& a, const Geometry& g, std::vector<std::string> lines) {
    std::vector<MultiLine> ml;
    if (a.options.is_array()) {
        for (const auto& it : a.options.array_items()) {
            MultiLine m;
            if (it.is_array() && !it.array_items().empty()) {
                const auto& sub = it.array_items();
                m.label = sub[0].is_text() ? sub[0].text() : rt::display_text(sub[0]);
                // An item without a second entry, or a plain text, keeps a NIL value: it shows as
                // a heading, and Space on it only sounds a tone.
                if (sub.size() > 1) m.value = sub[1];
            } else if (it.is_text()) {
                m.label = it.text();
            } else {
                continue;
            }
            if (a.trim) m.label = trimmed(m.label);
            ml.push_back(std::move(m));
        }
    }
    // The line standing for everything is added only if a text default names it and no item is a
    // heading.
    if (a.deflt.is_text() && !rt::fmt::empty_text(a.deflt.text()) &&
        std::all_of(ml.begin(), ml.end(), [](const MultiLine& m) { return !m.value.is_nil(); })) {
        MultiLine all;
        all.label = rt::utf8_to_cp852("»") + a.deflt.text();
        all.value = Value(everything_marker());
        ml.insert(ml.begin(), std::move(all));
    }
    if (ml.empty()) return 0;
    const std::string original = a.start.text();
    // The length of the text passed in is the room for the result, so callers pad it to the size
    // they want to allow; an unpadded text of 5 characters leaves room for 5.
    const std::size_t capacity = original.size();
    // The exact test is needed here: with MYALCHSED the marker for everything would tick each
    // line, not just its own.
    for (auto& m : ml) m.chosen = !m.value.is_nil() && MYALCHSED_exact(original, m.value);

    int longest = 0;
    for (const auto& m : ml) longest = std::max(longest, len(m.label));
    int n = static_cast<int>(ml.size());
    // Two columns are for the mark and the blank after it; the second pass adds a third for the
    // scroll bar.
    Layout l = layout(g, lines, true, a.footer.is_text(), n, longest + 2, true, a.align);
    if (l.content_rows < n) l = layout(g, lines, true, a.footer.is_text(), n, longest + 3, true, a.align);
    ListBox lb;
    lb.rows = l.content_rows;
    lb.top = l.content_top;
    lb.left = l.content_left;
    lb.width = l.content_width - (l.content_rows < n ? 1 : 0);
    // Headings can be reached by the bar too; it is their NIL value that stops them from being
    // ticked.
    lb.enabled.assign(ml.size(), true);
    // The mark is part of the label text, so the labels are rebuilt after each change of a tick.
    auto relabel = [&] {
        lb.labels.clear();
        for (const auto& m : ml) {
            std::string mark = m.value.is_nil() ? "■"_cp : (m.chosen ? std::string(">") : std::string(" "));
            lb.labels.push_back(rt::fmt::padr(mark + " " + m.label, lb.width));
        }
    };
    relabel();
    lb.start_at(0);
    std::string help = help_at(a.help, 1);
    if (help.empty()) help = "___CHOOSER";

    DialogWindow win(c, a.row, a.col, l.height, l.width, a.title_bar);
    draw_message(c, l, a.align);
    draw_footer(c, l, a.footer);
    for (;;) {
        lb.draw(c);
        int k = c.inkey(0);
        if (help_key(c, k, help)) continue;
        if (k == key::Space) {
            MultiLine& m = ml[static_cast<std::size_t>(lb.cur)];
            if (m.value.is_nil()) {
                c.tone(100, 1);
                continue;
            }
            m.chosen = !m.chosen;
            if (m.chosen) {
                // The tick is set first so that the joined text shows its real length, then taken
                // back if it is too long. With a capacity of 8, "AAA BBB" uses 7 characters and a
                // third value of 3 would need 11.
                std::string sel = join_selection(ml);
                if (sel.size() > capacity) {
                    m.chosen = false;
                    alert(c, "Zbyt dużo wybranych!"_cp);
                }
            }
            relabel();
            continue;
        }
        if (k == key::Enter) {
            // The selection is written back only on Enter; Esc leaves a.start as it came. Padding
            // returns a text as long as the original.
            a.start = Value(rt::fmt::padr(join_selection(ml), static_cast<std::int64_t>(capacity)));
            // The line of the bar, always at least 1, so that the result differs from the 0 of
            // Esc. It does not say what was ticked.
            return lb.cur + 1;
        }
        if (c.run_key(k, rt::KeyCallContext{"MYALERT", 0, {}})) continue;
        // Only Escape is acted on: a double click moves the bar to a line but does not close the
        // dialog, which takes Enter.
        auto act = lb.apply(c, k);
        if (act == ListBox::Act::Escape) return 0;
        // Skips the mark and its blank, so the search compares the first letter of the label
        // itself.
        if (int i = find_by_letter(lb, k, 2); i >= 0) {
            lb.cur = i;
            lb.keep_visible();
        }
    }
}

// ---------------------------------------------------------------- form

std::string cargo_text(const rt::Get& g, std::size_t i) {
    // Index 3 is the prompt and 4 the description, the only two that field_prompt and
    // field_description ask for.
    if (auto* b = dynamic_cast<const BGet*>(&g)) return i == 3 ? b->ext.prompt : b->ext.description;
    // A plain field with the eleven-item record of name-based callers as its first cargo item.
    if (!g.cargo.is_array() || g.cargo.array_items().empty()) return {};
    const Value& rec = g.cargo.array_items()[0];
    // The exact length tells such a record from other cargo and also keeps the index below within
    // the array.
    if (!rec.is_array() || rec.array_items().size() != 11) return {};
    const Value& v = rec.array_items()[i];
    return v.is_text() ? v.text() : std::string();
}

int field_width(const rt::Get& g) {
    if (auto* b = dynamic_cast<const BGet*>(&g)) return b->display_width();
    return g.width();
}

int run_form(Console& c, AlertArgs& a, std::vector<std::string> lines) {
    Geometry g = geometry(c, true);
    rt::GetList all;
    for (const auto& it : a.options.array_items())
        if (it.is_object())
            if (auto gp = std::dynamic_pointer_cast<rt::Get>(it.object())) all.push_back(gp);
    // Positions count as given if any field has a row or column above zero. Otherwise the fields
    // are stacked one to a row from the top; the values go into the field objects themselves, so
    // they remain after the dialog.
    bool placed = std::any_of(all.begin(), all.end(), [](const auto& f) { return f->row > 0 || f->col > 0; });
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!placed) {
            all[i]->row = static_cast<int>(i);
            all[i]->col = 0;
        }
        all[i]->row = std::max(all[i]->row, 0);
        all[i]->col = std::max(all[i]->col, 0);
    }
    auto need = [](const rt::Get& f) {
        // The column just past the field's right end: column 2, a prompt of 8, a width of 10 and a
        // description of 5 need 25 columns.
        return f.col + len(field_prompt(f)) + field_width(f) + len(field_description(f));
    };
    int rows = 0, cols = 0;
    for (const auto& f : all) {
        rows = std::max(rows, f->row + 1);
        cols = std::max(cols, need(*f));
    }
    Layout l = layout(g, std::move(lines), !all.empty(), a.footer.is_text(), rows, cols, false, a.align);
    // Fields outside the content area are left out.
    rt::GetList shown;
    for (const auto& f : all)
        if (f->row < l.content_rows && need(*f) <= l.content_width) shown.push_back(f);

    DialogWindow win(c, a.row, a.col, l.height, l.width, a.title_bar);
    draw_message(c, l, a.align);
    draw_footer(c, l, a.footer);
    // With no field to edit the form becomes a message that any key closes, and only Esc counts as
    // refusal.
    if (shown.empty()) return c.inkey(0) == key::Esc ? 0 : 1;
    c.set_cursor_shape(rt::CursorShape::Normal);
    // The fields' positions are still relative to the content area, so its origin is passed along.
    return read_dialog_form(c, shown, l.content_top, l.content_left) ? 1 : 0;
}

}  // namespace

std::string field_prompt(const rt::Get& g) { return cargo_text(g, 3); }
std::string field_description(const rt::Get& g) { return cargo_text(g, 4); }

// The kind of dialog is tested in a fixed order: an object as the first option means a form,
// numeric options a timed message, a text start multiple selection, a numeric start a choice list,
// and what remains is buttons. Reordering these tests changes which dialog opens, because several
// can hold for the same arguments.
int MYALERT(Console& c, AlertArgs& a) {
    RT_PROC("MYALERT");
    DialogScope scope(c);
    bool form = a.options.is_array() && !a.options.array_items().empty() && a.options.array_items()[0].is_object();
    Geometry g = geometry(c, form);
    std::vector<std::string> lines;
    if (a.message.is_text() && !rt::fmt::empty_text(a.message.text())) lines = wrap_message(a.message.text(), g.wrap, a.trim);

    if (form) return run_form(c, a, std::move(lines));
    if (a.options.is_number()) {
        Layout l = layout(g, std::move(lines), false, false, 0, 0, false, a.align);
        DialogWindow win(c, a.row, a.col, l.height, l.width, a.title_bar);
        draw_message(c, l, a.align);
        double wait = a.options.number();
        // A negative time does not wait at all, so the window closes right after it is drawn.
        if (wait >= 0) {
            c.refresh();
            c.inkey(wait);
        }
        return 0;
    }
    if (a.start.is_text()) return run_multi(c, a, g, std::move(lines));
    std::vector<Option> opts;
    // Only absent options bring the standard button. An array whose entries are all blank gives no
    // options and ends in the message below, which waits for a key and returns 0.
    if (a.options.is_nil()) {
        opts.push_back(Option{1, "Naciśnij ENTER lub ESC"_cp});
    } else {
        opts = shown_options(a.options, a.trim);
    }
    if (a.start.is_number()) return run_choice_list(c, a, g, std::move(lines), opts);
    if (opts.empty()) {
        // Nothing to press: the message stays until a key.
        Layout l = layout(g, std::move(lines), false, false, 0, 0, false, a.align);
        DialogWindow win(c, a.row, a.col, l.height, l.width, a.title_bar);
        draw_message(c, l, a.align);
        c.inkey(0);
        return 0;
    }
    return run_buttons(c, a, g, std::move(lines), opts);
}

Value MYALERT(Console& c, std::span<Value> args) {
    auto arg = [&](std::size_t i) -> const Value& {
        // Static because a reference to it is returned for arguments that were not passed.
        static const Value nil;
        return i < args.size() ? args[i] : nil;
    };
    AlertArgs a;
    a.message = arg(0);
    a.options = arg(1);
    a.footer = arg(2);
    a.deflt = arg(3);
    a.start = arg(4);
    a.help = arg(5);
    // Arguments of another type are ignored, so the field keeps the default from AlertArgs.
    if (arg(6).is_number()) a.row = static_cast<int>(arg(6).number());
    if (arg(7).is_number()) a.col = static_cast<int>(arg(7).number());
    if (arg(9).is_logical()) a.trim = arg(9).logical();
    if (arg(10).is_number()) a.align = static_cast<int>(arg(10).number());
    if (arg(11).is_logical()) a.title_bar = arg(11).logical();
    if (arg(12).is_logical()) a.on_top = arg(12).logical();
    int r = MYALERT(c, a);
    // Passes the multiple selection back through the caller's fifth argument. After Esc the same
    // text is written, since a.start was not changed.
    if (a.start.is_text() && args.size() > 4) args[4] = a.start;
    return Value::integer(r);
}

namespace {
Value texts_value(const std::vector<std::string>& texts) {
    rt::Array arr;
    for (const auto& t : texts) arr.emplace_back(t);
    return Value::array(std::move(arr));
}
}  // namespace

// Without options MYALERT shows its one standard button, so the result is 1 for Enter and 0 for
// Esc.
int alert(Console& c, std::string_view message) {
    AlertArgs a;
    a.message = Value(message);
    return MYALERT(c, a);
}

// The result is the 1-based position in buttons, with blank texts counted though they are not
// shown.
int alert(Console& c, std::string_view message, const std::vector<std::string>& buttons, int deflt) {
    AlertArgs a;
    a.message = Value(message);
    a.options = texts_value(buttons);
    a.deflt = Value::integer(deflt);
    return MYALERT(c, a);
}

int alert_list(Console& c, std::string_view message, const std::vector<std::string>& items, int start) {
    AlertArgs a;
    a.message = Value(message);
    a.options = texts_value(items);
    // The numeric start is what makes MYALERT show a list instead of buttons.
    a.start = Value::integer(start);
    return MYALERT(c, a);
}

void alert_timed(Console& c, std::string_view message, double seconds) {
    AlertArgs a;
    a.message = Value(message);
    // A number in place of the options selects the timed message, and its value is the waiting
    // time.
    a.options = Value::number(seconds, 2);
    MYALERT(c, a);
}

// ---------------------------------------------------------------- multi-select helpers

Value MYALCHADD(const Value& label, const Value& value, const Value& extra) {
    // Builds an item in the shape run_multi reads: the label first, then the value that goes into
    // the selection text.
    Value copy = extra;
    if (extra.is_array()) copy = Value::array(extra.array_items());  // the caller's array may change later
    return Value::array(rt::Array{label, value, copy});
}

std::string everything_marker() { return std::string("\x01") + "÷"_cp + "\x02"; }

// The same value must always give the same text, because stored selections are searched for it
// later. Numbers take the shortest form that reads back exactly: 12.0 gives "12" and 1.5 gives
// "1.5". Types without a case give an empty text.
std::string selection_text(const Value& v) {
    switch (v.type()) {
        case rt::Type::Text: return trimmed(v.text());
        case rt::Type::Number: {
            char buf[64];
            auto r = std::to_chars(buf, buf + sizeof buf, v.number());
            return std::string(buf, r.ptr);
        }
        case rt::Type::Date: return rt::fmt::dtos(v.date());
        case rt::Type::Logical: return v.logical() ? "T" : "F";
        default: return {};
    }
}

bool MYALCHSED_exact(std::string_view selection, const Value& value) {
    if (value.is_nil()) return false;
    // The added blanks make only whole entries match, also at both ends: looking for "1" in "10
    // 21" finds nothing.
    std::string hay = " " + trimmed(selection) + " ";
    return hay.find(" " + selection_text(value) + " ") != std::string::npos;
}

bool MYALCHSED(std::string_view selection, const Value& value) {
    if (value.is_nil()) return false;
    // The marker counts only at the very start of the selection, and then any value except NIL is
    // taken as selected.
    if (selection.substr(0, 3) == everything_marker()) return true;
    return MYALCHSED_exact(selection, value);
}

std::string CHOOSER(Console& c, const std::string& selection, const Value& items, std::string_view message,
                    bool everything) {
    AlertArgs a;
    a.message = Value(message);
    a.options = items;
    if (everything) a.deflt = Value("░WSZYSTKIE"_cp);
    a.start = Value(selection);
    // Esc and an empty item list both give back the selection unchanged. After Enter the text has
    // been padded to the length of the one passed in.
    if (MYALERT(c, a) == 0) return selection;
    return a.start.text();
}

// ---------------------------------------------------------------- VACHOICE

void SETKBUFFER(std::string_view keys) { dialog_state().kbuffer = std::string(keys); }
const std::string& kbuffer() { return dialog_state().kbuffer; }

// Draws its box straight on the current window and leaves it there on return. The result is the
// chosen text's 1-based position in items, or 0 after Esc or when there is nothing to show.
int VACHOICE(Console& c, int row, int col, const std::vector<Value>& items, int deflt, std::string_view title,
             const Value& help) {
    struct Item {
        int number;
        std::string text;
    };
    std::vector<Item> shown;
    int width = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].is_text() && !rt::fmt::empty_text(items[i].text())) {
            shown.push_back({static_cast<int>(i) + 1, items[i].text()});
            width = std::max(width, len(items[i].text()));
        }
    if (shown.empty()) return 0;
    // Equal lengths make the bar as wide as the box for each item.
    for (auto& it : shown) it.text = rt::fmt::padr(it.text, width);
    int n = static_cast<int>(shown.size());
    int cur = 0;
    // An item that was dropped or does not exist as the default leaves the bar on the first one.
    for (int i = 0; i < n; ++i)
        if (shown[static_cast<std::size_t>(i)].number == deflt) cur = i;

    // Two columns less than the items, since the title is drawn with a blank on each side.
    std::string t = rt::fmt::left(trimmed(title), std::max(width - 2, 0));
    auto draw = [&](bool active) {
        std::string box = active ? color_var("C_R1") : color_var("C_R");
        std::string bar = active ? color_var("C_I1") : color_var("C_I");
        rt::Attr a_box = color_slot(box), a_cur = color_slot(bar);
        // Drawing is held until disp_end, so the box and items appear together rather than piece
        // by piece.
        c.disp_begin();
        c.dispbox(row, col, row + n + 1, col + width + 3, active ? "╔═╗║╝═╚║ "_cp : "┌─┐│┘─└│ "_cp, rt::color_pair_text(a_box));
        if (!t.empty())
            c.write_at(row, col + 1 + static_cast<int>(width / 2.0 - len(t) / 2.0), " " + t + " ", a_box);
        for (int i = 0; i < n; ++i)
            c.write_at(row + 1 + i, col + 2, shown[static_cast<std::size_t>(i)].text, i == cur ? a_cur : a_box);
        c.set_cursor(row + 1 + cur, col + 2);
        c.disp_end();
    };

    // One character of the type-ahead per menu.
    DialogState& st = dialog_state();
    // The character is put back as a key press before the loop reads one, so it acts as if typed.
    // With "AB" in the buffer this menu gets "A" and the next call gets "B", which can open a
    // chain of menus.
    if (!st.kbuffer.empty()) {
        c.put_key(static_cast<unsigned char>(st.kbuffer[0]));
        st.kbuffer.erase(0, 1);
    }
    int mask = c.set_event_mask(rt::MaskAll);
    // Its destructor restores the event mask however the function is left, also when a key handler
    // throws.
    struct MaskBack {
        Console& c;
        int m;
        ~MaskBack() { c.set_event_mask(m); }
    } back{c, mask};
    auto item_at = [&](int r, int cc) {
        int i = r - row - 1;
        // The blank column on each side of the text counts as part of the item, the frame does
        // not.
        return (i >= 0 && i < n && cc >= col + 1 && cc <= col + width + 2) ? i : -1;
    };
    int result = 0;
    for (bool done = false; !done;) {
        draw(true);
        int k = c.inkey(0);
        std::string hname = help_at(help, shown[static_cast<std::size_t>(cur)].number);
        if (help_key(c, k, hname)) continue;
        switch (k) {
            case key::Up:
            // Adding n before the remainder keeps it from going negative: from 0 of 5 items, (0 +
            // 5 - 1) % 5 = 4, the last one.
            case key::Left: cur = (cur + n - 1) % n; break;
            case key::Down:
            case key::Right: cur = (cur + 1) % n; break;
            case key::Home:
            case key::PgUp: cur = 0; break;
            case key::End:
            case key::PgDn: cur = n - 1; break;
            case key::Enter:
                result = shown[static_cast<std::size_t>(cur)].number;
                done = true;
                break;
            case key::Esc:
                done = true;
                break;
            case key::LeftDown:
                if (int i = item_at(c.mrow(), c.mcol()); i >= 0) cur = i;
                break;
            case key::LeftDouble:
                if (int i = item_at(c.mrow(), c.mcol()); i >= 0) {
                    cur = i;
                    result = shown[static_cast<std::size_t>(cur)].number;
                    done = true;
                }
                break;
            default:
                if (c.run_key(k, rt::KeyCallContext{"VACHOICE", 0, {}})) break;
                if (k > 32 && k < 256) {
                    unsigned char want = rt::to_upper(static_cast<unsigned char>(k));
                    // A letter chooses the first match at once, so a character from the type-ahead
                    // is enough to finish the menu.
                    for (int i = 0; i < n; ++i) {
                        std::string_view s = rt::fmt::ltrim(shown[static_cast<std::size_t>(i)].text);
                        if (!s.empty() && rt::to_upper(static_cast<unsigned char>(s[0])) == want) {
                            cur = i;
                            result = shown[static_cast<std::size_t>(i)].number;
                            done = true;
                            break;
                        }
                    }
                }
                break;
        }
    }
    // Drawn once more in the inactive frame and colours, so the box stays visible with the last
    // item marked.
    draw(false);
    return result;
}

// ---------------------------------------------------------------- context menus

namespace {

// The order of the four numbers is the one context_menu_click compares: top, left, bottom, right,
// cut to whole cells. On false r may be partly filled and must not be used.
bool rect_of(const Value& v, std::array<int, 4>& r) {
    if (!v.is_array() || v.array_items().size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!v.array_items()[i].is_number()) return false;
        r[i] = static_cast<int>(v.array_items()[i].number());
    }
    return true;
}

}  // namespace

bool ADDCONTEXTMENU(Console& c, const Value& rect, const Value& menu) {
    std::array<int, 4> r{};
    if (!menu.is_array()) {
        alert(c, "Błędny drugi parametr."_cp);
        return false;
    }
    if (!rect_of(rect, r)) {
        alert(c, "Błędny pierwszy parametr."_cp);
        return false;
    }
    const auto& m = menu.array_items();
    DialogState::ContextMenu add;
    add.rect = r;
    if (m.size() > 0 && m[0].is_array())
        for (const auto& l : m[0].array_items()) add.labels.push_back(l.is_text() ? l.text() : rt::display_text(l));
    if (m.size() > 1 && m[1].is_array())
        for (const auto& b : m[1].array_items()) add.blocks.push_back(b);
    auto& pending = dialog_state().pending;
    // Only an identical rectangle is extended; one that merely overlaps becomes a separate menu,
    // and the one added first then takes the click.
    for (auto& cm : pending)
        if (cm.rect == r) {
            cm.labels.insert(cm.labels.end(), add.labels.begin(), add.labels.end());
            cm.blocks.insert(cm.blocks.end(), add.blocks.begin(), add.blocks.end());
            return true;
        }
    pending.push_back(std::move(add));
    return true;
}

void CLEARCONTEXT(bool pending) {
    if (pending)
        dialog_state().pending.clear();
    else
        dialog_state().menus.clear();
}

void SETCONTEXT() {
    DialogState& st = dialog_state();
    // Without pending menus the current ones stay active, so this call cannot be used to remove
    // them.
    if (st.pending.empty()) return;
    st.menus = std::move(st.pending);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before new menus
    // are collected.
    st.pending.clear();
}

int context_menu_count() { return static_cast<int>(dialog_state().menus.size()); }

bool context_menu_click(Console& c, int row, int col) {
    for (const auto& cm : dialog_state().menus) {
        if (row < cm.rect[0] || row > cm.rect[2] || col < cm.rect[1] || col > cm.rect[3]) continue;
        auto menu = cm;  // a block may change the menus
        AlertArgs a;
        rt::Array labels;
        for (const auto& l : menu.labels) labels.emplace_back(l);
        // Blank labels are not shown but keep their place in the count, so the number returned
        // still finds the block at the same position.
        a.options = Value::array(std::move(labels));
        a.start = Value::integer(1);
        a.row = row;
        a.col = col;
        int k = MYALERT(c, a);
        // Backing out gives 0 and runs nothing. A label may also have no block or a value that is
        // not one; the click is reported as handled in each of these cases.
        if (k > 0 && k <= static_cast<int>(menu.blocks.size()) && menu.blocks[static_cast<std::size_t>(k - 1)].is_block())
            menu.blocks[static_cast<std::size_t>(k - 1)].block()->call({});
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- hooks of the helpers

void install_dialog_hooks() {
    set_alert_hook([](std::string_view message) {
        // Checked at each message rather than at installation, so the hook may be set before a
        // console exists.
        if (rt::has_console()) {
            alert(rt::console(), message);
            return;
        }
        std::string text(message);
        // In a dialog the semicolons break the lines; on the error stream newlines do that job.
        std::replace(text.begin(), text.end(), ';', '\n');
        std::fprintf(stderr, "%s\n", rt::cp852_to_utf8(text).c_str());
    });
    set_choice_hook([](std::string_view title, const std::vector<std::string>& items, int initial) {
        // There is no neutral answer to give: 0 would look as if the user had pressed Esc.
        if (!rt::has_console()) throw std::logic_error("choose_from_list: no console to ask on");
        return alert_list(rt::console(), title, items, initial);
    });
}

}  // namespace hr
