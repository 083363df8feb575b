// Context menus: rectangles of the screen with labels and blocks; a right click inside one offers its labels.
#include "screen/dialogs/dialog.hpp"

#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog_internal.hpp"

namespace hr {

using rt::Console;
using rt::Value;
using rt::operator""_cp;

namespace {

// Accepts an array of exactly four numbers, used by context_menu_click as top row, left column,
// bottom row, right column. Fractions are truncated, and a failure partway leaves the earlier
// entries of r written, so use r only after true.
bool rect_of(const Value& v, std::array<int, 4>& r) {
    if (!v.is_array() || v.array_items().size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!v.array_items()[i].is_number()) return false;
        r[i] = static_cast<int>(v.array_items()[i].number());
    }
    return true;
}

}  // namespace

// Collects into the pending list only; clicks look at the live menus, which change when SETCONTEXT
// runs.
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
    // Labels and blocks are paired by position, so an addition to the same rectangle lines up only
    // if earlier ones brought as many blocks as labels.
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
    // With nothing pending the live menus stay as they are; CLEARCONTEXT(false) is the way to
    // empty them.
    if (st.pending.empty()) return;
    st.menus = std::move(st.pending);
    st.pending.clear();
}

int context_menu_count() { return static_cast<int>(dialog_state().menus.size()); }

bool context_menu_click(Console& c, int row, int col) {
    for (const auto& cm : dialog_state().menus) {
        // All four edges belong to the rectangle, and the first match in the list wins when
        // rectangles overlap.
        if (row < cm.rect[0] || row > cm.rect[2] || col < cm.rect[1] || col > cm.rect[3]) continue;
        auto menu = cm;  // a block may change the menus
        AlertArgs a;
        a.options.emplace();
        for (const auto& l : menu.labels) a.options->push_back(AlertOption{l, {}});
        a.start = 1;
        a.row = row;
        a.col = col;
        int k = MYALERT(c, a);
        // k is 0 when the user backs out. The click still counts as handled then, as it does for a
        // label without a block.
        if (k > 0 && k <= static_cast<int>(menu.blocks.size()) &&
            menu.blocks[static_cast<std::size_t>(k - 1)].is_block())
            menu.blocks[static_cast<std::size_t>(k - 1)].block()->call({});
        return true;
    }
    return false;
}

}  // namespace hr
