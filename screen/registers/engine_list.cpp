// The register engine's list: the scope test, drawing the page with its "more" marks and the highlight, and the
// navigation keys.
#include <algorithm>
#include <cmath>

#include "runtime/format/strings.hpp"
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

bool begins_with(const Value& key, const Value& prefix) {
    if (key.is_text() && prefix.is_text()) return key.text().compare(0, prefix.text().size(), prefix.text()) == 0;
    if (key.type() != prefix.type()) return false;
    return rt::xb_equal(key, prefix);
}

bool filter_holds(const Value& filter) {
    if (!filter.is_text() || rt::fmt::alltrim(filter.text()).empty()) return true;
    Value v = rt::compile(filter.text())->eval();
    return !v.is_logical() || v.logical();
}

void warn(std::string_view text) {
    if (rt::has_console()) UWAGA(rt::console(), text);
}

}  // namespace

// ------------------------------------------------------------------------------------------------ scope

bool ISINSCOPE(const Value& scope) {
    if (empty_scope(scope)) return true;
    auto& wa = cur_area();
    if (!wa.used() || wa.eof()) return false;
    Value want = scope_value(scope);
    std::string key_text = wa.order_key();
    Value key = key_text.empty() ? Value(std::string()) : rt::compile(key_text)->eval();
    bool in = begins_with(key, want) && !wa.deleted();
    if (in && engine_module().conj) {
        if (Engine* e = current_engine()) in = filter_holds(e->var(Var::E_F));
    }
    return in;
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
    const Value& s_f = e->var(Var::S_F);
    if (s_f.is_block()) return ISINSCOPE(s_f);
    return filter_holds(e->var(Var::E_F));
}

bool Engine::in_register() { return !area().eof() && ISE_F(); }

// ------------------------------------------------------------------------------------------------ drawing

void Engine::mark_above(bool more) {
    if (!rt::has_console() || num(Var::X_WP) == num(Var::X_WK)) return;
    auto& c = rt::console();
    int r = num(Var::X_WP), col = num(Var::X_KK) + 1;
    if (more)
        c.write_at(r, col, "«"_cp, color_slot(color_var("C_I")));
    else if (var(Var::POD_S1).is_text())
        c.restore_screen(r, col, r, col, var(Var::POD_S1).text());
}

void Engine::mark_below(bool more) {
    if (!rt::has_console()) return;
    auto& c = rt::console();
    int r = num(Var::X_WK), col = num(Var::X_KK) + 1;
    if (more && num(Var::X_IL) > 1)
        c.write_at(r, col, "»"_cp, color_slot(color_var("C_I")));
    else if (var(Var::POD_S2).is_text())
        c.restore_screen(r, col, r, col, var(Var::POD_S2).text());
}

namespace {

// Both marks from the page around the cursor row.
void update_marks(Engine& e) {
    auto& wa = e.area();
    std::uint32_t rec = wa.recno();
    int pr = e.num(Var::PR), il = e.num(Var::X_IL);
    if (pr > 0) wa.skip(-pr);
    wa.skip(-1);
    bool above = !wa.bof() && e.in_register();
    wa.go_to(rec);
    if (pr > 0) wa.skip(-pr);
    wa.skip(il);
    bool below = !wa.eof() && e.in_register();
    wa.go_to(rec);
    e.mark_above(above);
    e.mark_below(below);
}

}  // namespace

void CZPOL() {
    Engine* e = current_engine();
    if (e == nullptr || !rt::has_console()) return;
    rt::console().scroll(e->num(Var::X_WP), e->num(Var::X_KP), e->num(Var::X_WK), e->num(Var::X_KK), 0);
}

void WYSCAL(int skip, int row, int count) {
    Engine* e = current_engine();
    if (e == nullptr) return;
    auto& wa = e->area();
    const int x_wp = e->num(Var::X_WP), lin = e->lines();
    std::uint32_t rec = wa.recno();
    if (skip != 0) wa.skip(skip);
    if (wa.bof() || !e->in_register()) {
        wa.go_to(rec);
        e->set_num(Var::PR, 0);
    }
    std::uint32_t start = wa.recno();
    if (row == x_wp) {
        wa.skip(-1);
        bool above = !wa.bof() && e->in_register();
        wa.go_to(start);
        e->mark_above(above);
    }
    int n = 0;
    while (n < count && e->in_register()) {
        e->cb_row(row + n * lin, 'S', false);
        wa.skip(1);
        ++n;
    }
    if (row + count * lin - 1 >= e->num(Var::X_WKL)) {
        e->set_num(Var::PEL_STR, (row - x_wp) / lin + n);
        e->mark_below(n == count && e->in_register());
    }
    wa.go_to(rec);
}

void ZAPL_REK() {
    Engine* e = current_engine();
    if (e == nullptr) return;
    auto& wa = e->area();
    if (wa.bof()) wa.go_top();
    if (e->in_register()) {
        e->set_num(Var::IL_REK, 1);
        register_services().kolor1();
        e->var(Var::WS_WYS) = Value(true);
        int row = e->num(Var::X_WP) + e->num(Var::PR) * e->lines();
        if (e->num(Var::X_IL) > 1 && rt::has_console())
            rt::console().write_at(row, e->num(Var::X_KP), ">", rt::console().color_attr());
        e->cb_row(row, 'Z', true);
        register_services().kolors();
        e->var(Var::WS_WYS) = Value(false);
    } else {
        e->cb_header();
        e->set_num(Var::IL_REK, 0);
    }
}

void ZGAS_REK() {
    Engine* e = current_engine();
    if (e == nullptr || e->num(Var::X_IL) <= 1 || !e->in_register()) return;
    int row = e->num(Var::X_WP) + e->num(Var::PR) * e->lines();
    if (rt::has_console()) rt::console().write_at(row, e->num(Var::X_KP), " ", rt::console().color_attr());
    e->cb_row(row, 'Z', false);
}

void USTZERO() {
    Engine* e = current_engine();
    if (e == nullptr) return;
    e->set_num(Var::PEL_STR, 0);
    e->cb_header();
    const int x_wp = e->num(Var::X_WP), x_wk = e->num(Var::X_WK), col = e->num(Var::X_KK) + 1;
    if (rt::has_console()) {
        e->var(Var::POD_S1) = Value(rt::console().save_screen(x_wp, col, x_wp, col));
        e->var(Var::POD_S2) = Value(rt::console().save_screen(x_wk, col, x_wk, col));
    }
    int il = std::max((x_wk - x_wp + 1) / e->lines(), 1);
    e->set_num(Var::X_IL, il);
    e->set_num(Var::X_WKL, x_wp + il * e->lines() - 1);
    const Value& sels = e->var(Var::SELS);
    auto& ws = rt::dbf::Workspace::instance();
    if (sels.is_number())
        ws.select(static_cast<int>(sels.number()));
    else if (sels.is_text() && !rt::fmt::alltrim(sels.text()).empty())
        ws.select(rt::upper(rt::fmt::alltrim(sels.text())));
    Value* go_top = rt::memvars().find("GO_TOP");
    if (go_top == nullptr || !go_top->is_logical() || go_top->logical() || e->area().eof()) {
        LHOME();
    } else {
        e->set_num(Var::IL_REK, 1);
        CZPOL();
        WYSCAL(-e->num(Var::PR), x_wp, il);
    }
}

// ------------------------------------------------------------------------------------------------ navigation

void LUP() {
    Engine* e = current_engine();
    if (e == nullptr) return;
    auto& wa = e->area();
    std::uint32_t rec = wa.recno();
    wa.skip(-1);
    if (wa.bof() || !e->in_register()) {
        wa.go_to(rec);
        warn("Początek zbioru."_cp);
        return;
    }
    int pr = e->num(Var::PR) - 1;
    if (pr < 0) {
        pr = 0;
        const int x_wp = e->num(Var::X_WP);
        if (rt::has_console())
            rt::console().scroll(x_wp, e->num(Var::X_KP), e->num(Var::X_WKL), e->num(Var::X_KK), -e->lines());
        e->cb_row(x_wp, 'S', false);
        e->set_num(Var::PEL_STR, std::min(e->num(Var::PEL_STR) + 1, e->num(Var::X_IL)));
    }
    e->set_num(Var::PR, pr);
    update_marks(*e);
}

void LDOWN() {
    Engine* e = current_engine();
    if (e == nullptr) return;
    auto& wa = e->area();
    std::uint32_t rec = wa.recno();
    wa.skip(1);
    if (!e->in_register()) {
        wa.go_to(rec);
        warn("Koniec zbioru."_cp);
        return;
    }
    int pr = e->num(Var::PR) + 1;
    const int il = e->num(Var::X_IL);
    if (pr > il - 1) {
        pr = il - 1;
        if (rt::has_console())
            rt::console().scroll(e->num(Var::X_WP), e->num(Var::X_KP), e->num(Var::X_WKL), e->num(Var::X_KK),
                                 e->lines());
        e->cb_row(e->num(Var::X_WP) + pr * e->lines(), 'S', false);
    }
    e->set_num(Var::PR, pr);
    update_marks(*e);
}

void LHOME() {
    Engine* e = current_engine();
    if (e == nullptr) return;
    e->set_num(Var::PR, 0);
    e->set_num(Var::IL_REK, 1);
    SCOPEHOME(e->var(Var::S_F));
    if (e->area().eof()) e->set_num(Var::IL_REK, 0);
    CZPOL();
    WYSCAL(0, e->num(Var::X_WP), e->num(Var::X_IL));
}

void LEND() {
    Engine* e = current_engine();
    if (e == nullptr) return;
    auto& wa = e->area();
    const std::uint32_t cur = wa.recno();
    const int il = e->num(Var::X_IL), pr = e->num(Var::PR);
    const Value& s_f = e->var(Var::S_F);
    // The last record of the register by seeking, then counted back at most a page to find the cursor row.
    if (s_f.is_block())
        wa.seek(scope_value(s_f), false, true);
    else
        wa.go_bottom();
    if (!e->in_register()) {
        LHOME();
        return;
    }
    const std::uint32_t last = wa.recno();
    int k = 0;
    bool reached = last == cur;
    while (k < il - 1 && !reached) {
        wa.skip(-1);
        if (wa.bof() || !e->in_register()) break;
        ++k;
        reached = wa.recno() == cur;
    }
    wa.go_to(last);
    int row = reached ? std::min(il - 1, pr + k) : k;
    e->set_num(Var::PR, row);
    e->set_num(Var::IL_REK, 1);
    CZPOL();
    WYSCAL(-row, e->num(Var::X_WP), il);
}

void LPGUP() {
    Engine* e = current_engine();
    if (e == nullptr) return;
    auto& wa = e->area();
    const int il = e->num(Var::X_IL), pr = e->num(Var::PR);
    if (il == 1) {
        wa.skip(-15);
        if (wa.bof() || !e->in_register()) {
            warn("Początek zbioru."_cp);
            LHOME();
            return;
        }
        CZPOL();
        WYSCAL(0, e->num(Var::X_WP), 1);
        return;
    }
    if (pr != 0) {
        wa.skip(-pr);
        e->set_num(Var::PR, 0);
        return;
    }
    wa.skip(-(il - 1));
    if (wa.bof() || !e->in_register()) {
        warn("Początek zbioru."_cp);
        LHOME();
        return;
    }
    e->set_num(Var::PR, 0);
    CZPOL();
    WYSCAL(0, e->num(Var::X_WP), il);
}

void LPGDN() {
    Engine* e = current_engine();
    if (e == nullptr) return;
    auto& wa = e->area();
    const int il = e->num(Var::X_IL), pr = e->num(Var::PR);
    std::uint32_t rec = wa.recno();
    if (il == 1) {
        wa.skip(15);
        if (!e->in_register()) {
            warn("Koniec zbioru."_cp);
            LEND();
            return;
        }
        CZPOL();
        WYSCAL(0, e->num(Var::X_WP), 1);
        return;
    }
    if (pr < il - 1) {
        wa.skip(il - 1 - pr);
        if (e->in_register()) {
            e->set_num(Var::PR, il - 1);
            return;
        }
        wa.go_to(rec);
        warn("Koniec zbioru."_cp);
        LEND();
        return;
    }
    wa.skip(il - 1);
    if (!e->in_register()) {
        wa.go_to(rec);
        warn("Koniec zbioru."_cp);
        LEND();
        return;
    }
    CZPOL();
    WYSCAL(-(il - 1), e->num(Var::X_WP), il);
}

void Engine::move_by(int n) {
    ZGAS_REK();
    for (int i = 0; i < std::abs(n); ++i) {
        std::uint32_t before = area().recno();
        n > 0 ? LDOWN() : LUP();
        if (area().recno() == before) break;
    }
    ZAPL_REK();
}

void Engine::show_record_at_cursor(std::uint32_t recno) {
    auto& wa = area();
    const int il = num(Var::X_IL);
    if (recno > 0) wa.go_to(recno);
    if (recno == 0 || !in_register()) {
        LHOME();
        return;
    }
    wa.skip(-(il - 1));
    if (!wa.bof() && in_register()) {
        CZPOL();
        WYSCAL(0, num(Var::X_WP), il);
        wa.go_to(recno);
        set_num(Var::PR, il - 1);
        return;
    }
    LHOME();
    std::uint32_t first = wa.recno();
    int n = 0;
    while (n < il && in_register() && wa.recno() != recno) {
        wa.skip(1);
        ++n;
    }
    if (n < il && in_register() && wa.recno() == recno) {
        set_num(Var::PR, n);
    } else {
        wa.go_to(first);
        set_num(Var::PR, 0);
    }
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
bool mouse_cell(int row, int col, std::optional<int> r, std::optional<int> c, Var rv) {
    Engine* e = current_engine();
    if (!r && e == nullptr) return false;
    int tr = r ? *r : e->num(rv);
    int tc = c ? *c : (e ? e->num(Var::X_KK) + 1 : -1);
    return row == tr && col == tc;
}
}  // namespace

bool MOUSEINDOWN(int row, int col, std::optional<int> r, std::optional<int> c) {
    return mouse_cell(row, col, r, c, Var::X_WK);
}
bool MOUSEINUP(int row, int col, std::optional<int> r, std::optional<int> c) {
    return mouse_cell(row, col, r, c, Var::X_WP);
}
bool MOUSEINESC(int row, int col) { return row == engine_module().menu_row && col >= 1 && col <= 29; }

}  // namespace hr
