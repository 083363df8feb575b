// MYALERT's form: the fields read by the form reader inside the dialog.
#include <algorithm>

#include "runtime/console/modal_loop.hpp"
#include "screen/dialogs/dialog_internal.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"

namespace hr {

using rt::Console;
using rt::Value;
namespace key = rt::key;

namespace {

// Index 3 is the prompt and 4 the description, the positions used in the eleven-item record; a
// BGet keeps both in its ext instead. Any other cargo gives an empty text, so such a field shows
// neither.
std::string cargo_text(const rt::Get& g, std::size_t i) {
    if (auto* b = dynamic_cast<const BGet*>(&g)) return i == 3 ? b->ext.prompt : b->ext.description;
    // A plain field with the eleven-item record of name-based callers as its first cargo item.
    if (!g.cargo.is_array() || g.cargo.array_items().empty()) return {};
    const Value& rec = g.cargo.array_items()[0];
    if (!rec.is_array() || rec.array_items().size() != 11) return {};
    const Value& v = rec.array_items()[i];
    return v.is_text() ? v.text() : std::string();
}

int field_width(const rt::Get& g) {
    if (auto* b = dynamic_cast<const BGet*>(&g)) return b->display_width();
    return g.width();
}

}  // namespace

int run_form(Console& c, const AlertArgs& a, std::vector<std::string> lines) {
    Geometry g = geometry(c, true);
    rt::GetList all = a.fields;
    // One field with a positive row or column is enough to keep the caller's positions. If there
    // is none, the fields are stacked one per row at column 0. The list holds pointers, so the new
    // positions are written into the caller's fields.
    bool placed = std::any_of(all.begin(), all.end(), [](const auto& f) { return f->row > 0 || f->col > 0; });
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!placed) {
            all[i]->row = static_cast<int>(i);
            all[i]->col = 0;
        }
        all[i]->row = std::max(all[i]->row, 0);
        all[i]->col = std::max(all[i]->col, 0);
    }
    // The column just past the field's right end: col 2, a prompt of 10, a width of 8 and a
    // description of 5 need 25 columns.
    auto need = [](const rt::Get& f) {
        return f.col + len(field_prompt(f)) + field_width(f) + len(field_description(f));
    };
    int rows = 0, cols = 0;
    for (const auto& f : all) {
        rows = std::max(rows, f->row + 1);
        cols = std::max(cols, need(*f));
    }
    Layout l = layout(g, std::move(lines), !all.empty(), a.footer.has_value(), rows, cols, false, a.align);
    // Fields outside the content area are left out.
    rt::GetList shown;
    // The layout may have cut the area to the screen, and a field that no longer fits is not read
    // either, so its value stays as it was.
    for (const auto& f : all)
        if (f->row < l.content_rows && need(*f) <= l.content_width) shown.push_back(f);

    DialogWindow win(c, a.row, a.col, l.height, l.width, a.title_bar);
    draw_message(c, l, a.align);
    draw_footer(c, l, a.footer);
    // With no field to read, the dialog waits for one key and answers like the reader: 0 for Esc,
    // 1 for anything else.
    if (shown.empty()) return rt::wait_key(c, 0) == key::Esc ? 0 : 1;
    c.set_cursor_shape(rt::CursorShape::Normal);
    return read_dialog_form(c, shown, l.content_top, l.content_left) ? 1 : 0;
}

std::string field_prompt(const rt::Get& g) { return cargo_text(g, 3); }
std::string field_description(const rt::Get& g) { return cargo_text(g, 4); }

}  // namespace hr
