/*
 * Saves parts of the console's state and puts them back (screen rectangles, key bindings, the
 * cursor shape), and draws a scroll bar. SSCREEN with RSCREEN and SAVESETKEY with RESTSETKEY pass
 * the old state through a value the caller keeps, so nothing is held here between calls.
 * KeysSetAside ties the key pair to an object's life.
 */
#include "screen/screen_helpers.hpp"

#include <algorithm>

#include "runtime/text/codepage.hpp"

namespace hr {

using rt::operator""_cp;

ScreenArea SSCREEN() {
    rt::Console& c = rt::console();
    ScreenArea a = SSCREEN(0, 0, c.maxrow(), c.maxcol());
    // Makes RSCREEN repaint out to the new edges; a plain rectangle keeps its old corners, cut to
    // the new screen.
    a.whole = true;
    return a;
}

ScreenArea SSCREEN(int top, int left, int bottom, int right) {
    rt::Console& c = rt::console();
    return ScreenArea{
        top, left, bottom, right, c.save_screen(top, left, bottom, right), c.size_changes(), c.layer_count()};
}

void RSCREEN(const ScreenArea& a) {
    rt::Console& c = rt::console();
    if (a.size_changes < 0 || a.size_changes == c.size_changes()) {
        c.restore_screen(a.top, a.left, a.bottom, a.right, a.saved);
        return;
    }
    // Saved at another size: the bytes would put things where they no longer belong.
    if (a.whole)
        c.repaint_below(a.layers, 0, 0, c.maxrow(), c.maxcol());
    else
        c.repaint_below(a.layers, a.top, a.left, std::min(a.bottom, c.maxrow()), std::min(a.right, c.maxcol()));
}

SavedKeys SAVESETKEY(const std::vector<int>& keys, rt::KeyBlock block) {
    SavedKeys saved;
    rt::Console& c = rt::console();
    for (int k : keys) saved.emplace_back(k, c.set_key(k, block));
    return saved;
}

void RESTSETKEY(const SavedKeys& saved) {
    rt::Console& c = rt::console();
    // Backwards, so that a key listed twice ends with the binding it had first.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) c.set_key(it->first, it->second);
}

KeysSetAside::KeysSetAside(const std::vector<int>& keys) {
    if (rt::has_console()) saved_ = SAVESETKEY(keys);
}

KeysSetAside::~KeysSetAside() {
    // An empty list means there was no console or no key, so there is nothing to bind back.
    if (!saved_.empty() && rt::has_console()) RESTSETKEY(saved_);
}

rt::CursorShape CURSOR(rt::CursorShape shape) { return rt::console().set_cursor_shape(shape); }

void VSCROLLBAR(int top, int column, int bottom, long total, long position, int offset) {
    rt::Console& c = rt::console();
    int row = c.row(), col = c.col();
    const long height = bottom - top + 1;
    if (total <= height) {
        for (int r = top; r <= bottom; ++r) c.write_at(r, column, " ");
    } else {
        c.write_at(top, column, position > offset + 1 ? "«"_cp : "*");
        // With offset 0, rows 0 to 9 and 100 items, the star replaces the arrow from position 91,
        // where 9 + 91 reaches the total.
        c.write_at(bottom, column, total > (bottom - top - offset) + position ? "»"_cp : "*");
        for (int r = top + 1; r < bottom; ++r) c.write_at(r, column, "░"_cp);
        // The thumb: position / total of the way down the cells between the arrows.
        long thumb = top + 1 +
                     static_cast<long>(static_cast<double>(position) / static_cast<double>(total) *
                                       static_cast<double>(height - 3));
        // Rows 0 to 9, position 50 of 100: 0 + 1 + 3 (0.5 * 7 cut to a whole) is row 4; position
        // 100 gives row 8. The check protects the end marks on very short bars.
        if (thumb > top && thumb < bottom) c.write_at(static_cast<int>(thumb), column, "█"_cp);
    }
    c.set_cursor(row, col);
}

}  // namespace hr
