// The read-only pick list EWIDTAB with its incremental search SZUKLIT, and the look-up lists on it: MYDBLIST,
// MYDBDEFAULT, MYDBCHOOSE, MYDBSEARCH.
#include <algorithm>

#include "runtime/console/keys.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/dbf/order.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/list_cursor.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/browse/browse.hpp"
#include "screen/browse/browse_internal.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_hooks.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/register.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace browse_detail;

namespace {

rt::dbf::WorkArea& cur_area() { return rt::dbf::Workspace::instance().current(); }

// The enhanced pair of a colour string as a colour string of its own (the highlighted row's colour).
std::string enhanced_of(const std::string& color) {
    // "W+/B,N/W,,,W/N" has commas at 4 and 8, so the three characters from 5, "N/W", are returned.
    // A string without a comma comes back whole, and the highlighted row then looks like the
    // others.
    auto comma = color.find(',');
    if (comma == std::string::npos) return color;
    auto end = color.find(',', comma + 1);
    return color.substr(comma + 1, end == std::string::npos ? std::string::npos : end - comma - 1);
}

// Without a comma find gives npos, and substr then returns the whole string.
std::string first_pair(const std::string& color) { return color.substr(0, color.find(',')); }

// The keys that end a typed search. search_key clears its text on them, because the highlight has
// moved away from the record the text had found.
bool is_nav_key(int k) {
    using namespace rt::key;
    switch (k) {
        case Up:
        case Down:
        case PgUp:
        case PgDn:
        case Home:
        case End:
        case CtrlPgUp:
        case CtrlPgDn:
        case WheelForward:
        case WheelBackward: return true;
        default: return false;
    }
}

}  // namespace

// One running pick list: SZUKLIT and the row callback of "SEARCH_" work on the innermost.
class PickRun {
public:
    // The list description and the source are held by reference and must outlive the run; EWIDTAB
    // keeps both as locals beside it.
    PickRun(rt::Console& c, const PickList& p, ScopeSource& src) : c_(c), p_(p), src_(src), cursor_(src) {}

    // Returns 1 when a record was chosen and 0 when the list was left or had nothing to show. The
    // choice itself is passed on as the current record of the work area.
    int run();

    // SZUKLIT's part.
    int search_key(int k);

    rt::Console& c_;
    const PickList& p_;
    ScopeSource& src_;
    rt::ListCursor cursor_;
    // The window of the rows without header, frame or search line. run() copies it from the
    // description and may pull bottom_ up for a short framed list. lines_ is the number of screen
    // lines one record takes.
    int top_ = 0, left_ = 0, bottom_ = 0, right_ = 0, lines_ = 1;
    std::string text_;
    // The screen under the search line, put back whenever the typed text becomes empty.
    std::string search_saved_;
    // -1 means that the list has no search line; the typed text is then still sought, but not
    // shown.
    int search_row_ = -1;
    std::function<std::string()> display;  // MYDBLIST's row text ("SEARCH_")

private:
    void draw_page();
    void draw_row(int row, bool highlight);
    void show_search();
    // Whole records only: 10 lines at 3 lines per record give 3 rows, and the last line stays
    // unused. Never below 1, so that a window lower than one record still shows one.
    int page_rows() const { return std::max(1, (bottom_ - top_ + 1) / lines_); }
};

namespace {

// Pointers to runs that live on the stack of EWIDTAB, innermost last. Nothing here owns them, so
// each must be popped before its run goes out of scope.
std::vector<PickRun*>& pick_stack() {
    static std::vector<PickRun*> s;
    return s;
}

}  // namespace

void PickRun::draw_row(int row, bool highlight) {
    // The row is painted in the console's current colour, so the highlight is made by switching
    // that colour around the callback and switching it back afterwards.
    const std::string old = c_.color();
    if (highlight) c_.set_color(enhanced_of(old));
    // Three sources in order of precedence: the list's own function, the register found under the
    // code, then the callback function named after the code. The last two get "Z" for the
    // highlighted row and "S" for the others.
    if (p_.row) {
        p_.row(row, highlight);
    } else if (auto reg = find_register(p_.code)) {
        Value values;
        reg->row(row, highlight ? 'Z' : 'S', highlight, values);
    } else {
        Value values;
        call_callback(callback_name(Slot::Row, p_.code),
                      {Value::integer(row), Value(highlight ? "Z" : "S"), Value(highlight)}, values);
    }
    if (highlight) c_.set_color(old);
}

void PickRun::draw_page() {
    cursor_.settle();
    const int rows = page_rows();
    const int cur = cursor_.page_row();
    // Drawing walks the work area over the page, so the record is noted here and set again at the
    // end. Without that the list would move with every redraw.
    const std::uint32_t here = src_.area().recno();
    c_.scroll(top_, left_, bottom_, right_, 0);
    // Back to the record of the page's top row; the loop then steps one record for each row.
    src_.skip(-cur);
    for (int i = 0; i < rows; ++i) {
        // Row 0 is already in place. A skip of 0 is the end of the scope, and the rest of the
        // window stays blank.
        if (i > 0 && src_.skip(1) == 0) break;
        draw_row(top_ + i * lines_, i == cur);
    }
    src_.area().go_to(here);
}

void PickRun::show_search() {
    if (search_row_ < 0) return;
    const int width = right_ - left_ + 1;
    if (text_.empty()) {
        c_.restore_screen(search_row_, left_, search_row_, right_, search_saved_);
        return;
    }
    // The fixed prefix is shown in front of the typed text only; the key sought is built
    // separately, from the scope's prefix.
    std::string fixed = p_.search_prefix ? p_.search_prefix() : std::string();
    c_.write_at(search_row_, left_, fit(fixed + text_, width), color_slot(color_var("C_I")));
}

// Returns 1 to choose the record, 0 to leave the list and 2 to stay in it, the same codes run()
// expects from any key handler.
int PickRun::search_key(int k) {
    using namespace rt::key;
    if (k == Enter) return 1;
    if (k == Esc) return 0;
    if (is_nav_key(k)) {
        // The move itself was already made by run() before it called the handler; only the search
        // is ended here.
        text_.clear();
        show_search();
        return 2;
    }
    // A length of zero or less means no limit of the list's own, and 255 characters are taken.
    const int len = p_.search_length > 0 ? p_.search_length : 255;
    if (k == Backspace) {
        if (!text_.empty()) text_.pop_back();
    } else if (typed_char(k) && static_cast<int>(text_.size()) < len) {
        // The mere existence of the variable "UPPER" keeps the letters as typed; its value isn't
        // looked at.
        const bool keep_case = rt::memvars().exists("UPPER");
        text_ += static_cast<char>(keep_case ? k : rt::to_upper(static_cast<unsigned char>(k)));
    } else {
        return 2;
    }
    show_search();
    // Nothing left to seek after the last character was deleted: the highlight stays where the
    // search had brought it.
    if (text_.empty()) return 2;

    auto& wa = src_.area();
    // With the scope prefix "01" and the typed "KO" the key sought is "01KO". A key "01KOWALSKI"
    // is cut to the same four characters by key_head and so compares equal.
    const std::string want = src_.prefix_bytes() + text_;
    // Empty when the area has no controlling order or no current key.
    auto key_head = [&]() -> std::string {
        auto* o = wa.controlling();
        if (o == nullptr) return {};
        auto key = o->current_key();
        return key ? key->substr(0, want.size()) : std::string();
    };
    // Within the page first: up while the key is greater, down while smaller.
    cursor_.settle();
    const std::uint32_t here = wa.recno();
    int row = cursor_.page_row();
    const int rows = page_rows();
    int cmp = rt::collate_compare(key_head(), want);
    // row follows the record step by step, so that the two still agree when a match is found. The
    // walk stops at the page's top row, at the scope's start or once the key is no longer greater.
    while (cmp > 0 && row > 0 && src_.skip(-1) == -1) {
        --row;
        cmp = rt::collate_compare(key_head(), want);
    }
    // Runs also when the upward walk overshot to a smaller key. It needs the records in ascending
    // key order, as does the walk above.
    while (cmp < 0 && row < rows - 1 && src_.skip(1) == 1) {
        ++row;
        cmp = rt::collate_compare(key_head(), want);
    }
    if (cmp == 0) {
        // The match is on the page already shown, so only the highlight moves and the page stays
        // still.
        cursor_.place(row);
        return 2;
    }
    wa.go_to(here);
    // An exact seek, unlike the soft one in MYDBLIST. The hit must also be in scope, since the
    // order holds records the filter leaves out. The record found becomes the top row of a new
    // page.
    if (wa.controlling() != nullptr && wa.seek(Value(want), false) && src_.in_scope()) {
        cursor_.place(0);
        return 2;
    }
    // No match: the record goes back, the tone sounds and the last character is dropped, so a
    // letter that leads nowhere isn't kept in the text.
    wa.go_to(here);
    c_.tone(100, 1);
    text_.pop_back();
    show_search();
    return 2;
}

int PickRun::run() {
    auto& wa = src_.area();
    lines_ = std::max(p_.lines_per_record, 1);
    top_ = p_.top;
    left_ = p_.left;
    bottom_ = p_.bottom;
    right_ = p_.right;
    // A caller can choose the starting record by positioning the area; one outside the scope gives
    // way to the first inside it.
    if (!src_.in_scope()) src_.go_top();
    if (src_.empty()) {
        alert(c_, "Brak pozycji."_cp);
        return 0;
    }
    // With a frame, a short list takes only the rows it needs.
    if (p_.frame) {
        const std::uint32_t here = wa.recno();
        src_.go_top();
        const long n = 1 + src_.skip(page_rows());
        wa.go_to(here);
        if (n < page_rows()) bottom_ = top_ + static_cast<int>(n) * lines_ - 1;
    }
    const int head_row = p_.header.empty() ? -1 : top_ - 1;
    const bool search = p_.search || !p_.key_handler.empty();
    // Taken after the shortening above, so the search line sits right under the last row.
    if (p_.search) search_row_ = bottom_ + 1;
    // The header and the frame each take one line above the rows: a framed list with a header and
    // its top at 5 has the header on 4 and the frame on 3.
    const int box_top = (head_row >= 0 ? head_row : top_) - (p_.frame ? 1 : 0);
    const int box_bottom = (p_.search ? bottom_ + 1 : bottom_) + (p_.frame ? 1 : 0);
    // Saved before anything is drawn, and restored at the end with these same coordinates.
    const std::string covered =
        c_.save_screen(box_top, left_ - (p_.frame ? 1 : 0), box_bottom, right_ + (p_.frame ? 1 : 0));
    if (search_row_ >= 0) search_saved_ = c_.save_screen(search_row_, left_, search_row_, right_);
    std::string menu_saved;
    const int menu_row = MW_LINIA();
    if (p_.keys_line) {
        menu_saved = c_.save_screen(menu_row, 0, menu_row, c_.maxcol());
        c_.write_at(
            menu_row, 0,
            fit("Strzałki, Home, End, PgUp ,PgDn - przeglądanie    Esc - koniec przeglądania"_cp, c_.maxcol() + 1),
            color_slot(color_var("C_1")));
    }
    c_.scroll(top_, left_, bottom_, right_, 0);
    if (p_.frame) c_.dispbox(box_top, left_ - 1, bottom_ + 1, right_ + 1, 1);
    if (head_row >= 0) c_.write_at(head_row, left_, fit(p_.header, right_ - left_ + 1));
    cursor_.set_rows(page_rows());

    std::string handler = p_.key_handler;
    if (handler.empty() && search) handler = "Szuklit";
    rt::ModalLoop loop(c_);
    loop.add_view({top_, left_, bottom_, right_});
    int result = 0;
    for (;;) {
        // The page is redrawn before every key, so handlers and blocks may change records or
        // position and the list shows it at once.
        draw_page();
        rt::draw_message_line(c_);
        rt::ModalEvent ev = loop.next();
        rt::clear_message_line(c_);
        const int k = ev.key;
        // Handlers called by name get no argument and read the key from here, as SZUKLIT does.
        c_.set_last_key(k);
        if (k == rt::key::LeftDown || k == rt::key::LeftDouble || k == rt::key::RightDouble) {
            const int r = c_.mrow(), col = c_.mcol();
            if (r >= top_ && r <= bottom_ && col >= left_ && col <= right_) {
                cursor_.settle();
                cursor_.to_page_row((r - top_) / lines_);
                if (k != rt::key::LeftDown) {
                    result = 1;
                    break;
                }
            }
            continue;
        }
        if (k == rt::key::F1) {
            const FormHooks& h = form_hooks();
            if (h.show_help_text && h.help_item) h.show_help_text(h.help_item(p_.help_name));
            continue;
        }
        if (k == rt::key::ShiftF1) {
            if (form_hooks().edit_help) form_hooks().edit_help(p_.help_name);
            continue;
        }
        if (k == rt::key::Tab || k == rt::key::AltF1) {
            // If the variable "PODTAB" exists, the function named "TAB_" and the list's code takes
            // the key, and the list's own block isn't run.
            if (rt::memvars().exists("PODTAB")) {
                rt::call_if_registered("TAB_" + p_.code);
            } else if (p_.tab_block.is_block()) {
                // A block that gives .F. closes the list as Esc does (its caller opens another in its place).
                const Value r = rt::eval_block(p_.tab_block);
                if (r.is_logical() && !r.logical()) break;
            }
            continue;
        }
        // The move comes before the handler, which therefore already sees the new record as the
        // current one.
        if (k == rt::key::Home)
            cursor_.go_top();
        else if (k == rt::key::End)
            cursor_.go_bottom();
        else
            cursor_.apply_key(k);
        // While a handler is set, Enter and Esc close the list only through its result, because
        // the continue below skips the built-in tests. A result that isn't a number counts as 2,
        // stay.
        if (!handler.empty()) {
            int r = 2;
            if (rt::upper(handler) == "SZUKLIT") {
                r = search_key(k);
            } else if (rt::functions().contains(handler)) {
                Value v = rt::functions().call(handler);
                r = v.is_number() ? static_cast<int>(v.number()) : 2;
            }
            if (r == 1 || r == 0) {
                result = r;
                break;
            }
            continue;
        }
        if (k == rt::key::Enter) {
            result = 1;
            break;
        }
        if (k == rt::key::Esc) break;
    }
    cursor_.settle();
    c_.restore_screen(box_top, left_ - (p_.frame ? 1 : 0), box_bottom, right_ + (p_.frame ? 1 : 0), covered);
    if (p_.keys_line) c_.restore_screen(menu_row, 0, menu_row, c_.maxcol(), menu_saved);
    return result;
}

int EWIDTAB(rt::Console& c, const PickList& p) {
    auto& wa = cur_area();
    if (!wa.used()) return 0;
    // The list's settings are private variables for as long as this call runs, so that callbacks
    // and handlers reached by name can read them. They disappear when it returns.
    rt::PrivateScope frame;
    frame.declare("X_WP", Value::integer(p.top));
    frame.declare("X_KP", Value::integer(p.left));
    frame.declare("X_WK", Value::integer(p.bottom));
    frame.declare("X_KK", Value::integer(p.right));
    frame.declare("S_F", p.scope);
    frame.declare("E_F", Value(p.filter.empty() ? std::string(".T.") : p.filter));
    frame.declare("NT", Value(p.code));
    frame.declare("PR", Value::integer(0));
    frame.declare("X_LIN", Value::integer(std::max(p.lines_per_record, 1)));
    frame.declare("FUN_U", Value(p.key_handler.empty() && p.search ? std::string("Szuklit") : p.key_handler));
    frame.declare("F_RAM", Value(p.frame));
    frame.declare("NAGL", Value(p.header));
    frame.declare("MEN", Value(p.keys_line));
    frame.declare("FL_SZ", Value(p.search));
    frame.declare("LEN_S", Value::integer(p.search_length));
    frame.declare("X_KI", Value::integer(p.search_column));

    std::function<bool()> cond;
    // A blank filter or ".T." leaves cond empty, which spares evaluating an expression for each
    // record.
    if (!rt::fmt::alltrim(p.filter).empty() && rt::upper(rt::fmt::alltrim(p.filter)) != ".T.") {
        rt::ExprRef e = rt::compile(p.filter);
        cond = [e] {
            Value v = e->eval();
            // Only a logical false leaves a record out; a result of another type keeps it in.
            return !v.is_logical() || v.logical();
        };
    }
    ScopeSource src(wa, scope_prefix(p.scope), cond);
    // A copy, because in a dialog the rows use the window's own coordinates from 0. The private
    // variables above keep the caller's numbers.
    PickList q = p;
    if (p.dialog) {
        DLGALERTPROLOG(c, p.top, p.left, p.bottom - p.top + 1, p.right - p.left + 1, std::nullopt, false);
        q.top = 0;
        q.left = 0;
        q.bottom = c.maxrow();
        q.right = c.maxcol();
    }
    PickRun run(c, q, src);
    pick_stack().push_back(&run);
    int r = 0;
    // A throwing callback must not leave a pointer to the dead run on the stack, where SZUKLIT
    // would use it, nor leave the dialog open. The error then goes on to the caller.
    try {
        r = run.run();
    } catch (...) {
        pick_stack().pop_back();
        if (p.dialog) DLGALERTEPILOG(c);
        throw;
    }
    pick_stack().pop_back();
    if (p.dialog) DLGALERTEPILOG(c);
    return r;
}

int SZUKLIT() {
    // With no list running there is nothing to search, and the last key alone decides: Enter gives
    // 1, anything else 0.
    if (pick_stack().empty() || !rt::has_console()) return rt::console().last_key() == rt::key::Enter ? 1 : 0;
    PickRun& r = *pick_stack().back();
    return r.search_key(r.c_.last_key());
}

// ------------------------------------------------------------------------------------------------ MYDBLIST

namespace {

// The display texts of the "SEARCH_" pick lists running, innermost last.
std::vector<std::function<std::string()>>& display_stack() {
    // Goes in step with pick_stack: MYDBLIST pushes its text here before EWIDTAB pushes the run,
    // so the two tops belong together while rows are drawn.
    static std::vector<std::function<std::string()>> s;
    return s;
}

// A function is preferred to a block, and with neither the text is empty. The result can always be
// called, so its users needn't test it.
std::function<std::string()> display_fn(const DbList& l) {
    if (l.display) return l.display;
    if (l.display_block.is_block())
        return [b = l.display_block] {
            Value v = rt::eval_block(b);
            return v.is_text() ? v.text() : cell_text(v, {});
        };
    return [] { return std::string(); };
}

}  // namespace

// The row callback of the register "SEARCH_": the display text, cut to the list width, at the row. The list's
// first column is the cursor mark's (as in a register), so the text starts one right, under the header's text
// (the header carries a blank in front); the highlight still covers the whole row.
void search_row_callback(int row) {
    if (display_stack().empty() || pick_stack().empty()) return;
    PickRun& r = *pick_stack().back();
    r.c_.write_at(row, r.left_, fit(" " + display_stack().back()(), r.right_ - r.left_ + 1), r.c_.color_attr());
}

// Returns 1 when a record was chosen, 2 when the scope holds just one and no list was shown, 3
// when the area isn't open or the scope is empty, and 0 when the list was left. After 1 and 2 the
// list's area stands on the record; after 0 it is back on the one it came with.
int MYDBLIST(rt::Console& c, const DbList& l) {
    rt::dbf::Workspace& ws = rt::dbf::Workspace::instance();
    const int old_area = ws.current_number();
    if (l.area > 0) ws.select(l.area);
    auto& wa = ws.current();
    struct Back {
        rt::dbf::Workspace& ws;
        rt::dbf::WorkArea& wa;
        int area, order;
        // Runs on every way out, errors included: first the order of the list's area, then the
        // selection of the caller's area. The record isn't touched, as it carries the result.
        ~Back() {
            if (wa.used()) wa.set_order(order);
            ws.select(area);
        }
    } back{ws, wa, old_area, wa.used() ? wa.order() : 0};
    if (!wa.used()) return 3;
    if (l.order > 0) wa.set_order(l.order);
    const std::uint32_t saved = wa.recno();
    const Value prefix = scope_prefix(l.prefix);
    ScopeSource src(wa, prefix);
    // Has to be asked before go_top moves the area; it decides below whether the list may open on
    // the caller's record.
    const bool was_in = src.in_scope();
    src.go_top();
    if (!src.in_scope()) {
        wa.go_to(saved);
        return 3;
    }
    // Count: all with a sum and a footer, else at most 19.
    std::string footer;
    long count = 0;
    const std::uint32_t first = wa.recno();
    // Only this case walks the whole scope, as the footer needs its totals. Both functions must be
    // given, or neither is called.
    if (l.sum && l.footer) {
        do {
            l.sum();
            ++count;
        } while (src.skip(1) == 1);
        footer = l.footer();
    } else {
        // The exact number doesn't matter here: only "one" and "up to 17" are told apart later.
        do ++count;
        while (count < 19 && src.skip(1) == 1);
    }
    wa.go_to(first);
    // The area stands on that single record, so callers treat 2 like a choice.
    if (count == 1 && !l.always) return 2;
    if (!l.start_key.empty()) {
        // Where the key would stand: the first record at or after it, the scope's last when none is.
        wa.seek(Value(src.prefix_bytes() + l.start_key), true);
        if (!src.in_scope()) src.go_bottom();
    } else if (was_in) {
        wa.go_to(saved);
    }

    auto disp = display_fn(l);
    // One more for the blank put in front of the header.
    int width = width_of(l.header) + 1;
    {
        const std::uint32_t here = wa.recno();
        src.go_top();
        long n = 0;
        // Only the first 17 records are measured, which keeps a long table quick. A longer text
        // further down is cut to the window when its row is drawn.
        do width = std::max(width, width_of(disp()));
        while (++n < 17 && src.skip(1) == 1);
        wa.go_to(here);
    }
    const int rows = static_cast<int>(std::min<long>(count, 17));
    const bool has_footer = !footer.empty();
    const bool search = l.search_length > 0;
    // The header always takes one line: 5 records with a footer and a search line make 5 + 1 + 1 +
    // 1 = 8.
    const int height = rows + 1 + (has_footer ? 1 : 0) + (search ? 1 : 0);
    // Wide enough for its title (a narrower frame would cut it).
    width = std::max(width, width_of(l.title));
    const std::string old_color = c.color();
    DLGALERTPROLOG(c, -1, -1, height, width + 2, std::nullopt, true, l.title);
    // Two pairs joined into one colour string: rows are painted in the first, and draw_row takes
    // the second for the highlight.
    c.set_color(first_pair(color_var("C_K")) + "," + first_pair(color_var("C_I")));
    if (has_footer) c.write_at(c.maxrow(), 0, fit(" " + footer, c.maxcol() + 1));

    PickList p;
    p.top = 1;
    p.left = 0;
    p.bottom = rows;
    p.right = c.maxcol();
    p.scope = prefix;
    p.code = "SEARCH_";
    p.row = [](int row, bool) { search_row_callback(row); };
    p.frame = false;
    p.header = " " + l.header;
    p.search = search;
    p.search_length = l.search_length;
    p.search_column = l.search_column;
    p.search_prefix = l.search_prefix;
    p.tab_block = l.tab_block;
    // Must be in place before EWIDTAB, which draws the first page right away.
    display_stack().push_back(disp);
    int r = 0;
    try {
        r = EWIDTAB(c, p);
    } catch (...) {
        display_stack().pop_back();
        DLGALERTEPILOG(c);
        c.set_color(old_color);
        throw;
    }
    display_stack().pop_back();
    DLGALERTEPILOG(c);
    c.set_color(old_color);
    // Left without a choice, so the browsing is undone for the caller.
    if (r != 1) {
        wa.go_to(saved);
        return 0;
    }
    return 1;
}

// Offers the look-up list for what has been typed in the field. True means a record was taken and
// the field refreshed; false leaves the typed value.
bool MYDBDEFAULT(rt::Console& c, BGet& field, const std::function<Value()>& value, DbList l) {
    field.assign();
    const Value base = scope_prefix(l.prefix);
    Value typed = field.var_get();
    std::string text = typed.is_text() ? std::string(rt::fmt::alltrim(typed.text())) : std::string();
    // With typed_key the whole scope is listed and the typed text only sets where it opens.
    // Otherwise the text narrows the scope: prefix "01" and typed "KO" list only the keys that
    // begin with "01KO".
    if (l.typed_key) {
        if (!text.empty()) l.start_key = l.typed_key(text);
    } else {
        l.prefix = Value((base.is_text() ? base.text() : std::string()) + text);
    }
    if (l.title.empty()) l.title = "Podpowiedź dla "_cp + field.ext.prompt + " " + text;
    const int r = MYDBLIST(c, l);
    if (r == 1 || r == 2) {
        // MYDBLIST has selected the caller's area again by now, so value() must address the list's
        // area itself when l.area names another.
        if (value) field.var_put(value());
        field.reset();
        return true;
    }
    // Only an empty result sounds; leaving the list is silent.
    if (r == 3) c.tone(100, 1);
    return false;
}

std::uint32_t MYDBCHOOSE(rt::Console& c, const DbList& l) {
    const int r = MYDBLIST(c, l);
    if (r != 1 && r != 2) return 0;
    auto& ws = rt::dbf::Workspace::instance();
    // Asked by number, since the list's area is no longer the selected one after MYDBLIST. 0 can
    // stand for "nothing chosen" because record numbers start at 1.
    return l.area > 0 ? ws.area(l.area).recno() : ws.current().recno();
}

bool MYDBSEARCH(rt::Console& c, BGet& field, DbList l) {
    // Searches only when the field was left with Enter. The result is true in every case, so it
    // doesn't tell whether something was found; the field's exit state does.
    if (c.last_key() != rt::key::Enter) return true;
    field.assign();
    const Value base = scope_prefix(l.prefix);
    Value typed = field.var_get();
    // Unlike in MYDBDEFAULT, a value that isn't text is turned into text and takes part in the
    // key.
    std::string text = typed.is_text() ? std::string(rt::fmt::alltrim(typed.text())) : cell_text(typed, {});
    l.prefix = Value((base.is_text() ? base.text() : std::string()) + text);
    if (l.title.empty()) l.title = "Rezultat wyszukiwania dla "_cp + field.ext.prompt + " " + text;
    const int r = MYDBLIST(c, l);
    if (r == 1 || r == 2)
        field.exit_state = rt::ExitState::Escape;
    else if (r == 3)
        alert(c, "Brak danych dla podanego zakresu "_cp + field.ext.prompt + " " + text);
    return true;
}

namespace {

// Only the pointers are dropped; the runs themselves belong to the calls of EWIDTAB.
const rt::StateReset pick_stack_reset("screen: pick lists running", [] { pick_stack().clear(); });

}  // namespace

}  // namespace hr
