/*
 * Shows notices on the last row or in a band above it, and waits for keys. CZEKAJ builds its text
 * and leaves the rest to KOMENT; UWAGA uses PRZERWA for its pause, and PRZERWA and KOMUWAGA take
 * their default time from pause_seconds. UWAGA and KOMUWAGA save the rows they cover and put them
 * back, while KOMENT and PRZERWA leave a blank row after a wait.
 */
#include "screen/dialogs/messages.hpp"

#include <algorithm>
#include <string>

#include "runtime/console/modal_loop.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"

namespace hr {

using rt::Console;
using rt::operator""_cp;

// A missing or non-numeric PRNPRZER gives 2; a number is returned as it is, so callers handle zero
// and negative values.
double pause_seconds() {
    if (rt::Value* v = rt::memvars().find("PRNPRZER"); v && v->is_number()) return v->number();
    return 2;
}

void ring(Console& c) { c.tone(800, 1); }

namespace {

// Each byte counts as one cell. With 80 columns a text of 20 starts at column 30; one longer than
// the row starts at 0.
int centre_col(Console& c, std::string_view text) {
    return std::max(0, (c.maxcol() + 1 - static_cast<int>(text.size())) / 2);
}

void clear_row(Console& c, int row) { c.fill(row, 0, row, c.maxcol(), ' ', c.color_attr()); }

}  // namespace

void CMT(Console& c, std::string_view text) {
    int r = c.maxrow();
    c.write_at(r, centre_col(c, text), text, color_slot(color_var("C_K")));
}

int KOMENT(Console& c, std::string_view text, std::optional<double> seconds, bool bell, std::optional<int> row,
           std::optional<int> col) {
    // Kept outside the lambda because the resize handler and the final clearing need the row last
    // drawn on.
    int r = 0, x = 0;
    auto show = [&] {
        r = row.value_or(c.maxrow());
        x = col.value_or(centre_col(c, text));
        clear_row(c, r);
        c.write_at(r, x, text, color_slot(color_var("C_K")));
        c.set_cursor(r, std::min(x + static_cast<int>(text.size()), c.maxcol()));
    };
    show();
    if (bell) ring(c);
    // Without a wait the text stays on the row and the cursor behind it.
    if (!seconds) return 0;
    // Keys typed earlier must not dismiss the notice at once.
    c.clear_typeahead();
    rt::CursorShape shape = c.set_cursor_shape(rt::CursorShape::Normal);
    rt::ModalLoop loop(c);
    loop.run_key_blocks = false;
    // The last row moves with the size of the terminal: the notice goes with it.
    loop.on_resize = [&] {
        // Here r still holds the old last row; show() then works out the new one. A row given by
        // the caller does not move.
        if (!row) clear_row(c, r);
        show();
    };
    // Zero or a negative time waits for a key without limit.
    int k = *seconds > 0 ? loop.next_within(*seconds).key : loop.next().key;
    c.set_cursor_shape(shape);
    clear_row(c, r);
    return k;
}

int CZEKAJ(Console& c, std::string_view text, bool bell) {
    std::string t(text);
    if (!t.empty()) t += " - ";
    t += "Naciśnij dowolny klawisz..."_cp;
    return KOMENT(c, t, 0.0, bell);
}

int PRZERWA(Console& c) {
    c.clear_typeahead();
    double wait = pause_seconds();
    // Unlike in KOMENT, a pause of zero or less means no wait at all, and the result is 0.
    int k = wait > 0 ? rt::wait_key(c, wait) : 0;
    if (rt::memvars().exists("ZN")) rt::memvars().assign("ZN", rt::Value::integer(k));
    clear_row(c, c.maxrow());
    return k;
}

bool UWAGA(Console& c, std::string_view text, bool pause, char deflt) {
    int r = c.maxrow();
    // Saved before the row is cleared, since both the pause and the question overwrite it.
    std::string saved = c.save_screen(r, 0, r, c.maxcol());
    int x = centre_col(c, text);
    clear_row(c, r);
    c.write_at(r, x, text, color_slot(color_var("C_K")));
    bool yes = false;
    if (pause) {
        ring(c);
        PRZERWA(c);
    } else {
        // With a default other than T or N in either case, Enter is ignored and the question
        // stays.
        char d = static_cast<char>(rt::to_upper(static_cast<unsigned char>(deflt)));
        int at = std::min(x + static_cast<int>(text.size()), c.maxcol());
        char answer = 0;
        rt::ModalLoop loop(c);
        loop.run_key_blocks = false;
        // Other keys are ignored. The check for codes below 256 comes before the cast, which would
        // otherwise fold a larger key code into a letter.
        while (!answer) {
            c.set_cursor(r, at);
            int k = loop.next().key;
            if (k == rt::key::Esc)
                answer = 'N';
            else if (k == rt::key::Enter && (d == 'T' || d == 'N'))
                answer = d;
            else if (k > 0 && k < 256 &&
                     (rt::to_upper(static_cast<unsigned char>(k)) == 'T' ||
                      rt::to_upper(static_cast<unsigned char>(k)) == 'N'))
                answer = static_cast<char>(rt::to_upper(static_cast<unsigned char>(k)));
        }
        c.write_at(r, at, std::string(1, answer), color_slot(color_var("C_I")));
        yes = answer == 'T';
    }
    c.restore_screen(r, 0, r, c.maxcol(), saved);
    return yes;
}

void KOMUWAGA(Console& c, std::optional<int> row, std::string_view text, std::optional<double> seconds) {
    std::string t = text.empty() ? std::string("U W A G A  !!!") : std::string(text);
    // Wrapped so that a line starting at column 2 still fits on the row.
    std::vector<std::string> lines = wrap_message(t, std::max(c.maxcol() - 2, 1));
    // Two rows are kept for the rules, and lines beyond the limit are dropped. If maxrow is 24, at
    // most 22 lines remain.
    int most = std::max(c.maxrow() - 2, 1);
    if (static_cast<int>(lines.size()) > most) lines.resize(static_cast<std::size_t>(most));
    int n = static_cast<int>(lines.size());
    // With maxrow 24 and three lines the band covers rows 19 to 23, leaving the last row free. A
    // row from the caller is limited to 20, so the lower rule can reach row 24 but not pass it.
    int top = row.value_or(c.maxrow() - n - 2);
    top = std::clamp(top, 0, std::max(c.maxrow() - n - 1, 0));
    int bottom = top + n + 1;
    std::string saved = c.save_screen(top, 0, bottom, c.maxcol());
    rt::Attr a = color_slot("W+/R");
    c.disp_begin();
    c.fill(top, 0, bottom, c.maxcol(), ' ', a);
    std::string rule = rt::fmt::replicate("─"_cp, c.maxcol() + 1);
    c.write_at(top, 0, rule, a);
    c.write_at(bottom, 0, rule, a);
    for (int i = 0; i < n; ++i) {
        const std::string& s = lines[static_cast<std::size_t>(i)];
        c.write_at(top + 1 + i, std::max(2, centre_col(c, s)), s, a);
    }
    c.disp_end();
    ring(c);
    double wait = seconds.value_or(pause_seconds());
    c.clear_typeahead();
    // A negative time becomes 0, which waits until a key.
    rt::wait_key(c, std::max(wait, 0.0));
    c.restore_screen(top, 0, bottom, c.maxcol(), saved);
}

}  // namespace hr
