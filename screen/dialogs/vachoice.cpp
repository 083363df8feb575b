// VACHOICE, the framed vertical menu, and the type-ahead store of the menus.
#include "screen/dialogs/dialog.hpp"

#include <algorithm>

#include "runtime/console/modal_loop.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog_internal.hpp"
#include "screen/forms/list_view.hpp"

namespace hr {

using rt::Console;
using rt::operator""_cp;
namespace key = rt::key;

// Replaces the waiting keys rather than adding to them; each VACHOICE with something to show then
// takes one from the front.
void SETKBUFFER(std::string_view keys) { dialog_state().kbuffer = std::string(keys); }
const std::string& kbuffer() { return dialog_state().kbuffer; }

namespace {

// The register key bar's keys: both arrows wrap, Home/PgUp the first item, End/PgDn the last.
bool menu_move(ListView& lv, int k) {
    const int n = lv.count();
    switch (k) {
        case key::Up:
        // With 4 items, Up on index 0 goes to 3, and Down on 3 goes back to 0.
        case key::Left: lv.select(lv.cur() == 0 ? n - 1 : lv.cur() - 1); return true;
        case key::Down:
        case key::Right: lv.select(lv.cur() == n - 1 ? 0 : lv.cur() + 1); return true;
        case key::Home:
        case key::PgUp: lv.select(0); return true;
        case key::End:
        case key::PgDn: lv.select(n - 1); return true;
        default: return false;
    }
}

// The first item (from the top) starting with the key's letter: it is chosen at once.
int first_with_letter(const ListView& lv, int k) {
    // Labels are compared without leading blanks, so a blank can never match; codes from 256 up do
    // not fit a byte and the cast below would turn them into some other letter.
    if (k <= 32 || k >= 256) return -1;
    unsigned char want = rt::to_upper(static_cast<unsigned char>(k));
    for (int i = 0; i < lv.count(); ++i) {
        std::string_view s = rt::fmt::ltrim(lv.labels[static_cast<std::size_t>(i)]);
        if (!s.empty() && rt::to_upper(static_cast<unsigned char>(s[0])) == want) return i;
    }
    return -1;
}

}  // namespace

namespace {

// The items that are shown, their numbers and the widest label.
struct MenuItems {
    // Positions in the caller's list, counted from 1 and parallel to labels: the items "A", "",
    // "B" give 1 and 3.
    std::vector<int> numbers;
    std::vector<std::string> labels;
    int width = 0;
    explicit MenuItems(const std::vector<std::string>& items) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (!rt::fmt::empty_text(items[i])) {
                numbers.push_back(static_cast<int>(i) + 1);
                labels.push_back(items[i]);
                width = std::max(width, len(items[i]));
            }
    }
    int index_of(int number) const {
        for (std::size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i] == number) return static_cast<int>(i);
        // An unknown number falls back to the first shown item, so a default of 0 or one that
        // points at a blank item still starts somewhere valid.
        return 0;
    }
};

void draw_box(Console& c, int row, int col, int width, ListView& lv, const std::string& t, bool active) {
    // The colours are set on the list at each drawing, so one ListView serves both the active and
    // the inactive look.
    rt::Attr a_box = color_slot(active ? color_var("C_R1") : color_var("C_R"));
    lv.normal = a_box;
    lv.current = color_slot(active ? color_var("C_I1") : color_var("C_I"));
    c.disp_begin();
    // The frame adds two rows and four columns to the labels: they start at col + 2, with one
    // blank on either side inside the border.
    c.dispbox(row, col, row + lv.count() + 1, col + width + 3, active ? "╔═╗║╝═╚║ "_cp : "┌─┐│┘─└│ "_cp,
              rt::color_pair_text(a_box));
    // Centres the title together with its two blanks. For width 10 and a 4-character title the
    // offset is 3, so the blank lands on col + 4 and the text on col + 5.
    if (!t.empty()) c.write_at(row, col + 1 + static_cast<int>(width / 2.0 - len(t) / 2.0), " " + t + " ", a_box);
    lv.draw(c);
    c.disp_end();
}

}  // namespace

void draw_vachoice(Console& c, int row, int col, const std::vector<std::string>& items, int current,
                   std::string_view title, bool active) {
    MenuItems m(items);
    if (m.labels.empty()) return;
    // Counted before the labels are moved into the list, which leaves m.labels unusable.
    const int n = static_cast<int>(m.labels.size());
    const int start = m.index_of(current);
    ListView lv(std::move(m.labels), row + 1, col + 2, n, m.width);
    lv.start_at(start, start);
    draw_box(c, row, col, m.width, lv, rt::fmt::left(trimmed(title), std::max(m.width - 2, 0)), active);
}

int VACHOICE(Console& c, int row, int col, const std::vector<std::string>& items, int deflt, std::string_view title,
             const HelpNames& help, bool by_letter) {
    MenuItems m(items);
    // Only the labels are moved out of m below; the numbers stay and turn a list index into the
    // caller's item number.
    std::vector<int>& numbers = m.numbers;
    const int width = m.width;
    if (m.labels.empty()) return 0;
    const int n = static_cast<int>(m.labels.size());
    const int start = m.index_of(deflt);
    ListView lv(std::move(m.labels), row + 1, col + 2, n, width);
    lv.start_at(start, start);

    const std::string t = rt::fmt::left(trimmed(title), std::max(width - 2, 0));
    auto draw = [&](bool active) { draw_box(c, row, col, width, lv, t, active); };

    // One character of the type-ahead per menu.
    DialogState& st = dialog_state();
    // The key is queued before the loop starts, so this menu reads it like a typed one. With "AB"
    // stored, A goes to this menu and B to the next; a menu without items has already returned and
    // uses none.
    if (!st.kbuffer.empty()) {
        c.put_key(static_cast<unsigned char>(st.kbuffer[0]));
        st.kbuffer.erase(0, 1);
    }
    // Restores the previous event mask on every way out, an exception included.
    struct MaskBack {
        Console& c;
        int m;
        ~MaskBack() { c.set_event_mask(m); }
    } back{c, c.set_event_mask(rt::MaskAll)};
    rt::ModalLoop loop(c);
    loop.context = {"VACHOICE", 0, {}};
    // The callback reaches lv and t by reference through draw, so the layer has to be declared
    // after them and be destroyed first.
    const rt::ScreenLayer layer(c, [&] { draw(true); });
    // The items and the blanks on either side of them.
    rt::ViewRect r = lv.rect();
    const int view = loop.add_view({r.top, r.left - 1, r.bottom, r.right + 1});
    int result = 0;
    for (bool done = false; !done;) {
        draw(true);
        rt::ModalEvent e = loop.next();
        // Help is looked up by the item's number in the caller's list, so left-out blank items do
        // not shift it.
        if (help_key(e.key, help.at(numbers[static_cast<std::size_t>(lv.cur())]))) continue;
        if (menu_move(lv, e.key)) continue;
        switch (e.key) {
            case key::Enter:
                result = numbers[static_cast<std::size_t>(lv.cur())];
                done = true;
                break;
            // The result stays 0, which cannot be mistaken for an item because item numbers start
            // at 1.
            case key::Esc: done = true; break;
            case key::LeftDown:
            case key::LeftDouble:
                // The view starts one column to the left of the list, hence the shift: column 3 of
                // the view is column 2 of the list.
                if (e.view == view &&
                    lv.apply(rt::ModalEvent{e.key, e.mods, 0, e.row, e.col - 1}, true) == ListView::Act::Choose) {
                    result = numbers[static_cast<std::size_t>(lv.cur())];
                    done = true;
                }
                break;
            default:
                // Letters come last, after the moving keys, Enter and Esc have had their turn.
                if (int i = by_letter ? first_with_letter(lv, e.key) : -1; i >= 0) {
                    // Selected although the loop ends here, so the final drawing highlights the
                    // chosen item.
                    lv.select(i);
                    result = numbers[static_cast<std::size_t>(i)];
                    done = true;
                }
                break;
        }
    }
    // Repaints the menu with the single frame and the inactive colours, keeping the last
    // highlighted item.
    draw(false);
    return result;
}

}  // namespace hr
