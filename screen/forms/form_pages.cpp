/*
 * Draws and reads full-screen form pages; the last key of a page, handed back through the `show`
 * callback, decides which page comes next or whether the run ends.
 */
#include "screen/forms/form_pages.hpp"

#include <algorithm>

#include "runtime/console/keys.hpp"
#include "screen/forms/form_reader.hpp"

namespace hr {

int read_form_page(rt::Console& c, const std::string& title, const std::vector<FormLabel>& labels, FormFields& fields,
                   const std::function<void()>& draw) {
    c.fill(0, 0, c.maxrow(), c.maxcol(), ' ', c.color_attr());
    // With 80 columns a 20-character title starts at column 30; one wider than the screen starts
    // at 0.
    c.write_at(0, std::max(0, (c.maxcol() + 1 - static_cast<int>(title.size())) / 2), title);
    for (const FormLabel& l : labels) c.write_at(l.row, l.col, l.text);
    if (draw) draw();
    ReadModalOptions o;
    o.check_all = true;
    // Without this, a page with no fields would return the key left from before, perhaps an Esc
    // that ends the run.
    c.set_last_key(0);
    READMODAL(fields, o);
    return c.last_key();
}

bool run_form_pages(rt::Console& c, int pages, const std::function<int(int page)>& show) {
    const std::string screen = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    const int row = c.row(), col = c.col();
    int page = 1;
    bool accepted = false;
    while (true) {
        const int key = show(page);
        if (key == rt::key::Esc) break;
        if (key == rt::key::PgUp) {
            page = page == 1 ? pages : page - 1;
            continue;
        }
        if (page == pages) {
            accepted = true;
            break;
        }
        ++page;
    }
    c.restore_screen(0, 0, c.maxrow(), c.maxcol(), screen);
    c.set_cursor(row, col);
    return accepted;
}

}  // namespace hr
