/*
 * Opens the memo editor on a cleared full screen and puts the caller's screen, cursor shape and
 * cursor position back afterwards, so the outcome reaches the caller only through the returned
 * value.
 */
#include "screen/memo/notes_screen.hpp"

#include "screen/memo/memo_editor.hpp"

namespace hr {

std::optional<std::string> edit_notes_screen(rt::Console& c, const std::string& text, const NotesHeading& heading) {
    const int bottom = c.maxrow(), right = c.maxcol();
    const std::string saved = c.save_screen(0, 0, bottom, right);
    const int row = c.row(), col = c.col();
    const rt::CursorShape shape = c.set_cursor_shape(rt::CursorShape::Normal);
    c.clear();
    if (heading) heading(c);
    c.write_at(23, 1, "<CTRL+W> - koniec       <ESC> - rezygnacja z zapisu");
    c.dispbox(3, 0, 22, 79, rt::frame_double());
    MemoOptions o;
    o.top = 4;
    o.left = 1;
    o.bottom = 21;
    o.right = 78;
    TextEditor editor(c, text, o);
    const bool stored = editor.run();
    std::optional<std::string> result;
    // A stored empty text still comes back as an optional holding "", which callers must tell
    // apart from no value.
    if (stored) result = editor.text();
    c.restore_screen(0, 0, bottom, right, saved);
    c.set_cursor_shape(shape);
    c.set_cursor(row, col);
    return result;
}

}  // namespace hr
