// The register engine's list: its rows (the scope's records over ScopeSource), drawing the page with its "more"
// marks and the highlight, and the moves, which the list cursor of every other list makes.
#include <algorithm>
#include <cmath>

#include "runtime/format/strings.hpp"
#include "runtime/get/list_cursor.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "screen/registers/engine_internal.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

rt::dbf::WorkArea& cur_area() { return rt::dbf::Workspace::instance().current(); }

bool empty_scope(const Value& scope) {
    return scope.is_nil() || (scope.is_text() && rt::fmt::alltrim(scope.text()).empty());
}

// The value a scope stands for: a block's result, or the result of the block a text compiles to.
Value scope_value(const Value& scope) {
    if (scope.is_block()) return rt::eval_block(scope);
    return rt::eval_block(Value(rt::compile_block(scope.text())));
}

bool filter_text_holds(const Value& filter) {
    if (!filter.is_text() || rt::fmt::alltrim(filter.text()).empty()) return true;
    Value v = rt::compile(filter.text())->eval();
    return !v.is_logical() || v.logical();
}

bool always_true(const Value& filter) {
    if (!filter.is_text()) return true;
    std::string t = rt::upper(rt::fmt::alltrim(filter.text()));
    return t.empty() || t == ".T.";
}

// The records of a scope: key bytes beginning with the scope's value, not deleted (even while SET DELETED shows
// deleted records), and the extra condition. A scope over a table without an order holds nothing but for an empty
// value.
rt::ScopeSource scope_rows(rt::dbf::WorkArea& wa, const Value& want, std::function<bool()> also) {
    const bool none = wa.controlling() == nullptr && !(want.is_nil() || (want.is_text() && want.text().empty()));
    return rt::ScopeSource(wa, want,
                           [&wa, none, also = std::move(also)] { return !none && !wa.deleted() && (!also || also()); });
}

void warn(std::string_view text) {
    if (rt::has_console()) UWAGA(rt::console(), text);
}

// The current record left the register while the list was shown (another station deleted it or changed its
// key): the nearest record of the register in direction dir stands in for it. False when there is none that way.
bool stand_in(rt::ScopeSource& rows, int dir) {
    auto& wa = rows.area();
    if (wa.eof() || rows.in_scope()) return true;
    const std::uint32_t from = wa.recno();
    auto within = [&] {
        return !wa.eof() && !(dir < 0 && wa.bof()) && (!rows.has_prefix() || rows.key_begins(rows.prefix_bytes()));
    };
    for (wa.skip(dir); within(); wa.skip(dir))
        if (rows.in_scope()) return true;
    wa.go_to(from);
    return false;
}

// The list cursor over the register's rows, standing where the engine's cursor row says. `reshaped` tells that the
// page had to change to be as full as the rows allow, or the current record had left the register: the screen no
// longer shows that page.
struct Cursor {
    rt::ScopeSource rows;
    rt::ListCursor cursor;
    bool reshaped = false;

    Cursor(const Engine& e, int dir) : rows(e.rows()), cursor(rows, std::max(e.page_records(), 1)) {
        const std::uint32_t at = rows.area().recno();
        const bool eof = rows.area().eof();
        rows.area().skip(0);  // as it is on the disk now: another station may have deleted it
        if (!eof && !rows.in_scope() && !stand_in(rows, -dir)) stand_in(rows, dir);
        cursor.place(e.cursor_row());
        cursor.settle();
        reshaped = eof || rows.area().recno() != at || cursor.page_row() != e.cursor_row();
    }
    void move(long n) {
        cursor.move(n);
        cursor.settle();
    }
};

}  // namespace

// ------------------------------------------------------------------------------------------------ rows

bool Engine::scoped() const { return var(Var::Scope).is_block(); }

bool Engine::filter_holds() const { return filter_text_holds(var(Var::Filter)); }

rt::ScopeSource Engine::rows() const {
    auto& wa = area();
    if (scoped()) {
        std::function<bool()> also;
        if (engine_module().conj) also = [this] { return filter_holds(); };
        return scope_rows(wa, scope_value(var(Var::Scope)), std::move(also));
    }
    if (always_true(var(Var::Filter))) return rt::ScopeSource(wa, Value());
    return rt::ScopeSource(wa, Value(), [this] { return filter_holds(); });
}

bool Engine::in_register() const { return rows().in_scope(); }

bool ISINSCOPE(const Value& scope) {
    if (empty_scope(scope)) return true;
    auto& wa = cur_area();
    if (!wa.used() || wa.eof()) return false;
    std::function<bool()> also;
    if (engine_module().conj) {
        if (Engine* e = current_engine()) also = [e] { return e->filter_holds(); };
    }
    return scope_rows(wa, scope_value(scope), std::move(also)).in_scope();
}

bool SCOPEHOME(const Value& scope) {
    auto& wa = cur_area();
    if (!wa.used()) return false;
    if (empty_scope(scope)) {
        wa.go_top();
    } else if (scope.is_block()) {
        wa.seek(scope_value(scope), false);
    } else {
        Value v;
        bool ok = true;
        try {
            rt::ProtectedSection guard;
            v = scope_value(scope);
        } catch (const rt::Error&) {
            ok = false;
        }
        if (ok)
            wa.seek(v, false);
        else
            wa.go_top();
    }
    return !wa.eof();
}

bool ISE_F() {
    Engine* e = current_engine();
    if (e == nullptr) return true;
    if (e->scoped()) return e->in_register();
    return e->filter_holds();
}

// ------------------------------------------------------------------------------------------------ drawing

void Engine::mark_above(bool more) {
    if (!rt::has_console() || top() == bottom()) return;
    auto& c = rt::console();
    const int r = top(), col = right() + 1;
    if (more)
        c.write_at(r, col, "«"_cp, color_slot(color_var("C_I")));
    else if (var(Var::CellAbove).is_text())
        c.restore_screen(r, col, r, col, var(Var::CellAbove).text());
}

void Engine::mark_below(bool more) {
    if (!rt::has_console()) return;
    auto& c = rt::console();
    const int r = bottom(), col = right() + 1;
    if (more && page_records() > 1)
        c.write_at(r, col, "»"_cp, color_slot(color_var("C_I")));
    else if (var(Var::CellBelow).is_text())
        c.restore_screen(r, col, r, col, var(Var::CellBelow).text());
}

void Engine::clear_window() {
    if (rt::has_console()) rt::console().scroll(top(), left(), bottom(), right(), 0);
}

void Engine::draw_page(int skip, int row, int count) {
    auto& wa = area();
    rt::ScopeSource list = rows();
    const std::uint32_t rec = wa.recno();
    if (skip != 0 ? list.skip(skip) != skip : !list.in_scope()) {
        wa.go_to(rec);
        set_cursor_row(0);
    }
    const std::uint32_t start = wa.recno();
    if (row == top()) {
        const bool above = list.skip(-1) != 0;
        wa.go_to(start);
        mark_above(above);
    }
    int n = 0;
    bool more = false;
    if (list.in_scope()) {
        while (n < count) {
            cb_row(row + n * lines(), 'S', false);
            ++n;
            if (list.skip(1) == 0) break;
            more = n == count;
        }
    }
    if (row + count * lines() - 1 >= page_bottom()) {
        set_num(Var::RowsFilled, (row - top()) / lines() + n);
        mark_below(more);
    }
    wa.go_to(rec);
}

void Engine::highlight() {
    auto& wa = area();
    if (wa.bof()) wa.go_top();
    if (in_register()) {
        set_has_record(true);
        register_services().kolor1();
        var(Var::Highlighting) = Value(true);
        const int row = screen_row(cursor_row());
        if (page_records() > 1 && rt::has_console())
            rt::console().write_at(row, left(), ">", rt::console().color_attr());
        cb_row(row, 'Z', true);
        register_services().kolors();
        var(Var::Highlighting) = Value(false);
    } else {
        cb_header();
        set_has_record(false);
    }
}

void Engine::release() {
    if (page_records() <= 1 || !in_register()) return;
    const int row = screen_row(cursor_row());
    if (rt::has_console()) rt::console().write_at(row, left(), " ", rt::console().color_attr());
    cb_row(row, 'Z', false);
}

void Engine::first_draw() {
    set_num(Var::RowsFilled, 0);
    cb_header();
    const int col = right() + 1;
    if (rt::has_console()) {
        var(Var::CellAbove) = Value(rt::console().save_screen(top(), col, top(), col));
        var(Var::CellBelow) = Value(rt::console().save_screen(bottom(), col, bottom(), col));
    }
    const int per_page = std::max((bottom() - top() + 1) / lines(), 1);
    set_num(Var::PageRecords, per_page);
    set_num(Var::PageBottom, top() + per_page * lines() - 1);
    const Value& listed = var(Var::Area);
    auto& ws = rt::dbf::Workspace::instance();
    if (listed.is_number())
        ws.select(static_cast<int>(listed.number()));
    else if (listed.is_text() && !rt::fmt::alltrim(listed.text()).empty())
        ws.select(rt::upper(rt::fmt::alltrim(listed.text())));
    Value* go_top = rt::memvars().find("GO_TOP");
    if (go_top == nullptr || !go_top->is_logical() || go_top->logical() || area().eof()) {
        home();
    } else {
        set_has_record(true);
        clear_window();
        draw_page(-cursor_row(), top(), per_page);
    }
}

void Engine::redraw_page() {
    clear_window();
    draw_page(-cursor_row(), top(), page_records());
}

// ------------------------------------------------------------------------------------------------ moves

// One record up or down. The page scrolls by one record when the cursor was on its edge.
void Engine::step(int dir) {
    Cursor c(*this, dir);
    if (c.cursor.empty()) {
        warn(dir < 0 ? "Początek zbioru."_cp : "Koniec zbioru."_cp);
        return;
    }
    const int before = c.cursor.page_row();
    c.move(dir);
    if (dir < 0 ? c.cursor.hit_top() : c.cursor.hit_bottom()) {
        warn(dir < 0 ? "Początek zbioru."_cp : "Koniec zbioru."_cp);
        if (c.reshaped) {
            set_cursor_row(c.cursor.page_row());
            redraw_page();
        }
        return;
    }
    const int row = c.cursor.page_row(), last = page_records() - 1;
    const bool edge = dir < 0 ? before == 0 : before == last;
    set_cursor_row(row);
    if (c.reshaped || row != (edge ? before : before + dir)) {
        redraw_page();
        return;
    }
    if (edge) {  // the page moved under the cursor
        if (rt::has_console())
            rt::console().scroll(top(), left(), page_bottom(), right(), dir < 0 ? -lines() : lines());
        if (dir < 0) {
            cb_row(top(), 'S', false);
            set_num(Var::RowsFilled, std::min(num(Var::RowsFilled) + 1, page_records()));
        } else {
            cb_row(screen_row(last), 'S', false);
        }
    }
    mark_above(c.cursor.more_above());
    mark_below(c.cursor.more_below());
}

void Engine::up() { step(-1); }

void Engine::down() { step(1); }

void Engine::home() {
    set_cursor_row(0);
    set_has_record(true);
    rt::ScopeSource list = rows();
    rt::ListCursor cursor(list, std::max(page_records(), 1));
    cursor.go_top();
    cursor.settle();
    if (cursor.empty()) {
        // Nothing of the register: at the end of the table, as a seek that found nothing leaves it.
        area().go_bottom();
        area().skip(1);
        set_has_record(false);
    }
    clear_window();
    draw_page(0, top(), page_records());
}

// The page ending on the last record, the cursor on page row `row`.
void Engine::show_end(int row) {
    set_cursor_row(row);
    set_has_record(true);
    redraw_page();
}

void Engine::end() {
    rt::ScopeSource list = rows();
    rt::ListCursor cursor(list, std::max(page_records(), 1));
    cursor.go_bottom();
    cursor.settle();
    if (cursor.empty()) {
        home();
        return;
    }
    show_end(cursor.page_row());
}

// A page down: from above the last row, to the last row; from the last row, the old last record becomes the
// first row. A one-record window jumps 15 records. Past the end: the last record.
void Engine::page_down() {
    const int per_page = page_records();
    Cursor c(*this, 1);
    if (c.cursor.empty()) {
        home();
        return;
    }
    if (per_page == 1) {
        c.move(15);
        if (c.cursor.hit_bottom()) warn("Koniec zbioru."_cp);
        show_end(0);
        return;
    }
    const int from = c.cursor.page_row();
    const bool on_last_row = from >= per_page - 1;
    c.move(on_last_row ? per_page - 1 : per_page - 1 - from);
    if (c.cursor.hit_bottom()) {
        warn("Koniec zbioru."_cp);
        show_end(c.cursor.page_row());
        return;
    }
    set_cursor_row(c.cursor.page_row());
    if (on_last_row || c.reshaped || c.cursor.page_row() != per_page - 1) redraw_page();
}

// A page up: from below the first row, to the first row; from the first row, the old first record becomes the
// last row. A one-record window jumps 15 records. Past the start: the first record.
void Engine::page_up() {
    const int per_page = page_records();
    Cursor c(*this, -1);
    if (c.cursor.empty()) {
        home();
        return;
    }
    if (per_page == 1) {
        c.move(-15);
        if (c.cursor.hit_top()) {
            warn("Początek zbioru."_cp);
            home();
            return;
        }
        set_cursor_row(0);
        redraw_page();
        return;
    }
    const bool on_first_row = c.cursor.page_row() == 0;
    c.move(on_first_row ? -(per_page - 1) : -c.cursor.page_row());
    if (c.cursor.hit_top()) {
        warn("Początek zbioru."_cp);
        home();
        return;
    }
    set_cursor_row(c.cursor.page_row());
    if (on_first_row || c.reshaped) redraw_page();
}

void Engine::move_by(int n) {
    release();
    for (int i = 0; i < std::abs(n); ++i) {
        std::uint32_t before = area().recno();
        n > 0 ? down() : up();
        if (area().recno() == before) break;
    }
    highlight();
}

void Engine::show_record_at_cursor(std::uint32_t recno) {
    if (recno > 0) area().go_to(recno);
    if (recno == 0 || !in_register()) {
        home();
        return;
    }
    // On the last row, or as low as the records above allow.
    rt::ScopeSource list = rows();
    rt::ListCursor cursor(list, std::max(page_records(), 1));
    cursor.place(page_records() - 1);
    cursor.settle();
    set_cursor_row(cursor.page_row());
    redraw_page();
}

void Engine::after_delete(std::uint32_t next) {
    auto& wa = area();
    int row = cursor_row();
    if (rt::has_console()) rt::console().scroll(screen_row(row), left(), page_bottom(), right(), 0);
    rt::ScopeSource list = rows();
    if (next == 0) {
        wa.go_bottom();
        wa.skip(1);
    } else {
        wa.go_to(next);
    }
    if (!list.in_scope()) {
        // The deleted record was the last of the register: the one before it takes the cursor. (The deleted
        // record's key is blank now, so the way back starts from where it stood.)
        wa.skip(-1);
        if (wa.bof() || wa.eof() || !stand_in(list, -1) || !list.in_scope()) {
            set_cursor_row(0);
            set_has_record(false);
            return;
        }
        if (row > 0) set_cursor_row(--row);
    }
    draw_page(0, screen_row(row), page_records() - row);
}

// ------------------------------------------------------------------------------------------------ the routines by
// their system names: the running engine's, nothing while none runs

void CZPOL() {
    if (Engine* e = current_engine()) e->clear_window();
}
void WYSCAL(int skip, int row, int count) {
    if (Engine* e = current_engine()) e->draw_page(skip, row, count);
}
void ZAPL_REK() {
    if (Engine* e = current_engine()) e->highlight();
}
void ZGAS_REK() {
    if (Engine* e = current_engine()) e->release();
}
void USTZERO() {
    if (Engine* e = current_engine()) e->first_draw();
}
void LUP() {
    if (Engine* e = current_engine()) e->up();
}
void LDOWN() {
    if (Engine* e = current_engine()) e->down();
}
void LPGUP() {
    if (Engine* e = current_engine()) e->page_up();
}
void LPGDN() {
    if (Engine* e = current_engine()) e->page_down();
}
void LHOME() {
    if (Engine* e = current_engine()) e->home();
}
void LEND() {
    if (Engine* e = current_engine()) e->end();
}

// ------------------------------------------------------------------------------------------------ mouse tests

int MOUSEINLIST(int top, int left, int bottom, int right, int row, int col) {
    if (row < top || row > bottom || col < left || col > right) return 0;
    return row - top + 1;
}

int HITTEST(int top, int left, int bottom, int right, int row, int col, int cursor_row, int lines) {
    int r = MOUSEINLIST(top, left, bottom, right, row, col);
    if (r == 0) return 0;
    lines = std::max(lines, 1);
    return static_cast<int>(std::floor(static_cast<double>(r - lines * cursor_row - 1) / lines));
}

namespace {
bool mouse_cell(int row, int col, std::optional<int> r, std::optional<int> c, bool bottom_mark) {
    Engine* e = current_engine();
    if (!r && e == nullptr) return false;
    int tr = r ? *r : (bottom_mark ? e->bottom() : e->top());
    int tc = c ? *c : (e ? e->right() + 1 : -1);
    return row == tr && col == tc;
}
}  // namespace

bool MOUSEINDOWN(int row, int col, std::optional<int> r, std::optional<int> c) {
    return mouse_cell(row, col, r, c, true);
}
bool MOUSEINUP(int row, int col, std::optional<int> r, std::optional<int> c) {
    return mouse_cell(row, col, r, c, false);
}
bool MOUSEINESC(int row, int col) { return row == engine_module().menu_row && col >= 1 && col <= 29; }

}  // namespace hr
