/*
 * Shows labels side by side on one row and waits until one is chosen, returning its 1-based number
 * in the caller's list, or 0 when the bar is cancelled or has nothing to show. key_bar_layout
 * first decides which labels fit and where; HACHOICE then keeps its current position as an index
 * into the shown labels only, so drawing, help, keys and mouse all translate it back through
 * `items`. The help line borrows the last screen row, which is saved before the loop and restored
 * after it together with the cursor.
 */
#include "screen/registers/key_bar.hpp"

#include <cmath>

#include "runtime/console/modal_loop.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_hooks.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/engine_hooks.hpp"

namespace hr {

namespace {

// Other values take no room on the bar and keep their place in the numbering.
bool shown(const rt::Value& v) { return v.is_text() && !v.text().empty(); }

}  // namespace

// Gives each label its offset from start_col, or -1 when it is not shown. A label that does not
// fit is skipped, but a shorter one after it may still get in. With 80 columns, start 0, spacing 2
// and lengths 40, 50 and 30, the first gets 0, the second fails as 42 + 52 > 81, and the third
// gets 42.
std::vector<int> key_bar_layout(const std::vector<rt::Value>& labels, int start_col, int spacing, int screen_cols) {
    std::vector<int> at(labels.size(), -1);
    int running = 0;
    const int end = screen_cols + 1;  // 81 on an 80-column screen
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!shown(labels[i])) continue;
        int len = static_cast<int>(labels[i].text().size());
        if (running + len + spacing <= end - start_col) {
            at[i] = running;
            running += len + spacing;
        }
    }
    return at;
}

int HACHOICE(rt::Console& c, const KeyBarArgs& a) {
    const auto& labels = a.labels;
    // maxcol() is the last column number, hence the + 1 for the column count.
    std::vector<int> at = key_bar_layout(labels, a.col, a.spacing, c.maxcol() + 1);
    std::vector<int> items;  // item indexes shown, in order
    for (std::size_t i = 0; i < at.size(); ++i)
        if (at[i] >= 0) items.push_back(static_cast<int>(i));
    // Returns before anything is saved or drawn, so the screen, cursor and last key stay as they
    // were.
    if (items.empty()) return 0;

    auto pos_of = [&](int item) {
        for (std::size_t k = 0; k < items.size(); ++k)
            if (items[k] == item) return static_cast<int>(k);
        return -1;
    };
    // deflt is 1-based over all labels. If that label is not shown, the bar starts on the first
    // one that is.
    int cur = pos_of(a.deflt - 1);
    if (cur < 0) cur = 0;

    const int last_row = c.maxrow();
    // The help line of the current item is drawn over this row.
    std::string bottom = c.save_screen(last_row, 0, last_row, c.maxcol());
    int cur_row = c.row(), cur_col = c.col();
    rt::CursorShape shape = c.set_cursor_shape(rt::CursorShape::None);

    auto draw = [&](const char* normal, const char* current) {
        rt::Attr n = color_slot(color_var(normal)), h = color_slot(color_var(current));
        int last_start = a.col + at[static_cast<std::size_t>(items.back())];
        // The row is cleared before the labels are written, which removes whatever stood in the
        // gaps between them.
        c.fill(a.row, a.col, a.row, std::max(last_start, c.maxcol()), ' ', n);
        for (std::size_t k = 0; k < items.size(); ++k) {
            int i = items[k];
            c.write_at(a.row, a.col + at[static_cast<std::size_t>(i)], labels[static_cast<std::size_t>(i)].text(),
                       static_cast<int>(k) == cur ? h : n);
        }
    };
    // The help list may be shorter than the labels; an item beyond its end has an empty name.
    auto help_of = [&](int item) -> std::string {
        return static_cast<std::size_t>(item) < a.help.size() ? a.help[static_cast<std::size_t>(item)] : "";
    };
    // Gives a position in `items`, not a label number. Both end columns of a label count as hits,
    // while the spacing between labels gives -1.
    auto item_at_col = [&](int col) {
        for (std::size_t k = 0; k < items.size(); ++k) {
            int i = items[k];
            int from = a.col + at[static_cast<std::size_t>(i)];
            int to = from + static_cast<int>(labels[static_cast<std::size_t>(i)].text().size()) - 1;
            if (col >= from && col <= to) return static_cast<int>(k);
        }
        return -1;
    };

    rt::ModalLoop loop(c);
    // Keys with a block come back from the loop instead of being run by it. They are run below
    // with the current item number, after Esc, Enter, F1 and Shift+F1 have had precedence.
    loop.run_key_blocks = false;
    // Negative while the bar is open; 0 is already a valid result.
    int result = -1;
    // The start value differs from the empty name too, so even an item without help sets the line
    // on the first idle pass.
    std::string shown_help = "\x01";  // the help name whose line is on the bottom row
    // The bar and the current item's help line (on the last row, wherever that is now).
    const rt::ScreenLayer layer(c, [&] {
        draw("C_R1", "C_I1");
        if (shown_help != "\x01")
            form_hooks().show_help_line(shown_help.empty() ? rt::Value() : form_hooks().help_item(shown_help));
    });
    while (result < 0) {
        draw("C_R1", "C_I1");
        // Help and memo are refreshed only when no key is waiting, so a run of arrow keys is not
        // slowed by redrawing them for every item passed.
        if (c.next_key(rt::MaskAll) == 0) {
            std::string name = help_of(items[static_cast<std::size_t>(cur)]);
            if (name != shown_help) {
                shown_help = name;
                form_hooks().show_help_line(name.empty() ? rt::Value() : form_hooks().help_item(name));
            }
            register_services().dispmemo();
        }
        rt::ModalEvent ev = loop.next();
        int key = ev.key;
        int item = items[static_cast<std::size_t>(cur)];
        if (key == rt::key::Esc) {
            result = 0;
        } else if (key == rt::key::Enter) {
            result = item + 1;
        } else if (key == rt::key::F1) {
            std::string name = help_of(item);
            form_hooks().show_help_text(name.empty() ? rt::Value() : form_hooks().help_item(name));
        } else if (key == rt::key::ShiftF1) {
            if (std::string name = help_of(item); !name.empty()) form_hooks().edit_help(name);
        } else if (c.key_block(key) != nullptr) {
            // The block gets the 1-based label number, and the bar stays open afterwards.
            c.run_key(key, rt::KeyCallContext{"HACHOICE", item + 1, ""});
        } else if (key == rt::key::Left || key == rt::key::Up || key == rt::key::WheelForward) {
            // Moving wraps at both ends, here from the first item to the last.
            cur = cur == 0 ? static_cast<int>(items.size()) - 1 : cur - 1;
        } else if (key == rt::key::Right || key == rt::key::Down || key == rt::key::WheelBackward) {
            cur = cur + 1 == static_cast<int>(items.size()) ? 0 : cur + 1;
        } else if (key == rt::key::Home || key == rt::key::PgUp) {
            cur = 0;
        } else if (key == rt::key::End || key == rt::key::PgDn) {
            cur = static_cast<int>(items.size()) - 1;
        } else if (key == rt::key::Resize) {
            // the wait redraws; nothing is chosen
        } else if (ev.is_mouse()) {
            int mr = c.mrow(), mc = c.mcol();
            // The meaning of each mouse event comes from an option, so these are compared at run
            // time and the first match wins.
            if (key == mouse_option("DODMOUSEDBLREV")) {
                c.clear_typeahead();
                result = 0;
            } else if (key == mouse_option("DODMOUSEBTNREV")) {
                context_menu_click(c, mr + c.origin_row(), mc + c.origin_col());
            } else if (key == mouse_option("DODMOUSEDBL")) {
                // A double click on a label chooses it; one in the gap between labels does
                // nothing.
                if (mr == a.row) {
                    if (int k = item_at_col(mc); k >= 0) {
                        cur = k;
                        result = items[static_cast<std::size_t>(k)] + 1;
                    }
                }
            } else if (key == mouse_option("DODMOUSEBTN")) {
                // Clicks on the attached list scroll it without closing the bar. The column just
                // right of the list moves by one line at its bottom and top cells; inside the
                // list, HITTEST gives the distance to move, and 0 means no move.
                const KeyBarList* l = a.list ? &*a.list : nullptr;
                if (l && l->move && mr == l->bottom && mc == l->right + 1) {
                    l->move(1);
                } else if (l && l->move && mr == l->top && mc == l->right + 1) {
                    l->move(-1);
                } else if (l && l->move && MOUSEINLIST(l->top, l->left, l->bottom, l->right, mr, mc) > 0) {
                    int n = HITTEST(l->top, l->left, l->bottom, l->right, mr, mc, l->cursor_row ? l->cursor_row() : 0,
                                    l->lines);
                    if (n != 0) l->move(n);
                } else if (mr == a.row) {
                    // A single click only makes the label current.
                    if (int k = item_at_col(mc); k >= 0) cur = k;
                }
            }
        } else if (key > 0 && key < 256) {
            // A typed character chooses at once the first shown label starting with it, ignoring
            // case. The search always begins at the first label, so of two labels with the same
            // initial only the earlier can be reached this way.
            std::string typed = rt::upper(std::string(1, static_cast<char>(key)));
            for (std::size_t k = 0; k < items.size(); ++k) {
                const std::string& label = labels[static_cast<std::size_t>(items[k])].text();
                if (!label.empty() && rt::upper(label.substr(0, 1)) == typed) {
                    cur = static_cast<int>(k);
                    result = items[k] + 1;
                    break;
                }
            }
        }
    }
    // The bar remains on the screen in its other pair of colours, with the last item still marked.
    draw("C_R", "C_I");
    c.restore_screen(last_row, 0, last_row, c.maxcol(), bottom);
    c.set_cursor_shape(shape);
    c.set_cursor(cur_row, cur_col);
    // A bar cancelled by the mouse also leaves Esc as the last key, so callers that test the last
    // key see the same thing as after a real Esc.
    c.set_last_key(result == 0 ? rt::key::Esc : c.last_key());
    return result;
}

}  // namespace hr
