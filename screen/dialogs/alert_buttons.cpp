// MYALERT's row of buttons.
#include <algorithm>

#include "runtime/console/modal_loop.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog_internal.hpp"

namespace hr {

using rt::Console;
namespace key = rt::key;

namespace {

struct Button {
    int number = 0;  // in the option array
    std::string label;
    int row = 0, col = 0;  // within the content area, then in the window
};

// Buttons on one row, two blanks apart; when they do not fit, they continue on the next row. The width of each row.
std::vector<int> place_buttons(std::vector<Button>& buttons, int max_width) {
    std::vector<int> row_width;
    int r = 0, x = 0;
    for (auto& b : buttons) {
        // Cutting the label to the row width guarantees that any button fits on a row of its own,
        // so one wrap is always enough.
        b.label = rt::fmt::left(b.label, max_width);
        // The gap counts only after the first button. With max_width 20 and labels of 8, 9 and 5,
        // x goes to 8, then 19; the third would need 7 more, so it opens row 1 at column 0 and the
        // widths are 19 and 5.
        int need = (x > 0 ? 2 : 0) + len(b.label);
        if (x > 0 && x + need > max_width) {
            row_width.push_back(x);
            ++r;
            x = 0;
            need = len(b.label);
        }
        b.row = r;
        b.col = x + (x > 0 ? 2 : 0);
        x += need;
    }
    row_width.push_back(x);
    return row_width;
}

// The button whose first letter is the key's, -1 when none.
int button_by_letter(const std::vector<Button>& buttons, int k) {
    // Blanks, control keys and codes above one byte are not letters. For the rest case is ignored
    // and the first matching button wins.
    if (k <= 32 || k >= 256) return -1;
    unsigned char want = rt::to_upper(static_cast<unsigned char>(k));
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (rt::to_upper(static_cast<unsigned char>(buttons[i].label[0])) == want) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Returns the chosen button's option number, 0 when the dialog is left, or -1 when the resolved
// callback reports true. Expects at least one entry in shown, which MYALERT ensures by showing a
// plain notice otherwise.
int run_buttons(Console& c, const AlertArgs& a, const Geometry& g, std::vector<std::string> lines,
                const std::vector<std::pair<int, std::string>>& shown) {
    std::vector<Button> buttons;
    for (const auto& [number, text] : shown) buttons.push_back(Button{number, text});
    std::vector<int> row_width = place_buttons(buttons, g.max_width);
    int content_width = *std::max_element(row_width.begin(), row_width.end());
    Layout l =
        layout(g, std::move(lines), true, false, static_cast<int>(row_width.size()), content_width, false, a.align);
    rt::ModalLoop loop(c);
    loop.context = {"MYALERT", 0, {}};
    // Each row of buttons is centred (alignment 0) or starts at the content's left.
    for (auto& b : buttons) {
        // With a content width of 20, a row 10 wide is shifted by 5. The shift comes from the
        // row's total width, so the buttons of a row keep their spacing.
        int off = a.align == 0 ? (l.content_width - row_width[static_cast<std::size_t>(b.row)]) / 2 : 0;
        b.row += l.content_top;
        b.col += l.content_left + off;
        // Views are added in button order, because a click's e.view is used below directly as the
        // index into buttons.
        loop.add_view({b.row, b.col, b.row, b.col + len(b.label) - 1});
    }

    DialogWindow win(c, a.row, a.col, l.height, l.width, a.title_bar);
    draw_message(c, l, a.align);
    const int n = static_cast<int>(buttons.size());
    // The default counts the buttons shown, from 1, and is clamped: 0 highlights the first and a
    // number too large the last.
    int cur = std::clamp(a.deflt - 1, 0, n - 1);
    const std::string help = a.help.at(1);
    rt::Attr normal = c.color_attr(rt::ClrStandard), hilite = c.color_attr(rt::ClrEnhanced);
    for (;;) {
        for (int i = 0; i < n; ++i)
            c.write_at(buttons[i].row, buttons[i].col, buttons[i].label, i == cur ? hilite : normal);
        c.set_cursor(buttons[cur].row, buttons[cur].col);
        rt::ModalEvent e = a.resolved ? loop.next_within(0.5) : loop.next();
        if (e.key == 0) {
            if (a.resolved()) return -1;
            continue;
        }
        // A key taken by the help is not also treated as a button letter.
        if (help_key(e.key, help)) continue;
        switch (e.key) {
            case key::Left:
            case key::Up: cur = std::max(cur - 1, 0); break;
            case key::Right:
            case key::Down: cur = std::min(cur + 1, n - 1); break;
            case key::Home: cur = 0; break;
            case key::End: cur = n - 1; break;
            case key::Enter: return buttons[cur].number;
            case key::Esc:
            case key::RightDouble: return 0;
            case key::LeftDown:
            case key::LeftDouble:
                // A click outside the buttons has no view and leaves the dialog open.
                if (e.view >= 0) return buttons[static_cast<std::size_t>(e.view)].number;
                break;
            default:
                // A letter chooses its button at once, without Enter.
                if (int i = button_by_letter(buttons, e.key); i >= 0)
                    return buttons[static_cast<std::size_t>(i)].number;
                break;
        }
    }
}

}  // namespace hr
