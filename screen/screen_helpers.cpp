#include "screen/screen_helpers.hpp"

#include "runtime/text/codepage.hpp"

namespace hr {

using rt::operator""_cp;

ScreenArea SSCREEN() {
    rt::Console& c = rt::console();
    return SSCREEN(0, 0, c.maxrow(), c.maxcol());
}

ScreenArea SSCREEN(int top, int left, int bottom, int right) {
    return ScreenArea{top, left, bottom, right, rt::console().save_screen(top, left, bottom, right)};
}

void RSCREEN(const ScreenArea& a) { rt::console().restore_screen(a.top, a.left, a.bottom, a.right, a.saved); }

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

rt::CursorShape CURSOR(rt::CursorShape shape) { return rt::console().set_cursor_shape(shape); }

void VSCROLLBAR(int top, int column, int bottom, long total, long position, int offset) {
    rt::Console& c = rt::console();
    int row = c.row(), col = c.col();
    const long height = bottom - top + 1;
    if (total <= height) {
        for (int r = top; r <= bottom; ++r) c.write_at(r, column, " ");
    } else {
        c.write_at(top, column, position > offset + 1 ? "«"_cp : "*");
        c.write_at(bottom, column, total > (bottom - top - offset) + position ? "»"_cp : "*");
        for (int r = top + 1; r < bottom; ++r) c.write_at(r, column, "░"_cp);
        // The thumb: position / total of the way down the cells between the arrows.
        long thumb = top + 1 +
                     static_cast<long>(static_cast<double>(position) / static_cast<double>(total) *
                                       static_cast<double>(height - 3));
        if (thumb > top && thumb < bottom) c.write_at(static_cast<int>(thumb), column, "█"_cp);
    }
    c.set_cursor(row, col);
}

}  // namespace hr
