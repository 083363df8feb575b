// The register engine: start, main loop, the actions and the key bindings. Navigation and drawing are in
// engine_list.cpp; both work on the Engine of engine_internal.hpp.
#include "screen/registers/engine.hpp"

#include <algorithm>

#include "catalog/changes/changes.hpp"
#include "catalog/locks.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "screen/registers/engine_internal.hpp"
#include "screen/registers/form_state.hpp"
#include "screen/registers/groups.hpp"
#include "screen/registers/key_bar.hpp"
#include "screen/registers/user_right.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// Position carries the meaning in this table and the next: entry i belongs to bar item i + 1, the
// number run_register dispatches on, so both must keep the same order. The texts are UTF-8 here;
// declare() converts them to code page 852.
const std::array<const char*, 10> kDefaultHelp = {"_L_SZUKAJ", "_L_NASTĘPN", "_L_POPRZED", "_L_DOPISZ", "_L_AKTUALI",
                                                  "_L_KASUJ",  "_L_GRUPA",   "_L_WYDRUKU", "_L_F-SPEC", "_L_ZAKOŃCZ"};
const std::array<const char*, 10> kLabels = {"Szukaj", "Następny", "Poprzedni", "Dopisz", "Aktualizuj",
                                             "Kasuj",  "Grupa",    "Wydrukuj",  "F-spec", "Zakończ"};

Value text_value(std::string s) { return Value(std::move(s)); }

// Cuts a fraction toward zero; any value that is not a number gives d.
int number_or(const Value& v, int d) { return v.is_number() ? static_cast<int>(v.number()) : d; }

}  // namespace

// ------------------------------------------------------------------------------------------------ module state

EngineModule& engine_module() {
    static EngineModule m;
    return m;
}

// This also empties the engine stack, so it must not run while a register is open: the guard in
// run_register would then pop an empty vector.
void reset_register_engine() { engine_module() = EngineModule{}; }

// The stack holds nested registers. When a callback opens a second register, that one is current
// until it returns, and then the outer one is again.
Engine* current_engine() {
    auto& s = engine_module().stack;
    return s.empty() ? nullptr : s.back();
}

// The result points into an Engine that is a local of run_register, so it must not be kept after
// that register has ended.
RegisterState* running_register() {
    Engine* e = current_engine();
    return e == nullptr ? nullptr : &e->state;
}

// ------------------------------------------------------------------------------------------------ arguments

RegisterArgs register_args(std::span<const Value> a) {
    // Absent arguments read as NIL, and a value of the wrong type falls back to the same default
    // as an absent one. No argument error is raised in this function.
    auto arg = [&](std::size_t i) -> const Value& {
        static const Value nil;
        return i < a.size() ? a[i] : nil;
    };
    RegisterArgs r;
    r.top = number_or(arg(0), 0);
    r.left = number_or(arg(1), 0);
    r.bottom = number_or(arg(2), 0);
    r.right = number_or(arg(3), 0);
    r.area = arg(4);
    r.scope = arg(5);
    r.filter = arg(6).is_text() ? arg(6).text() : ".T.";
    r.code = arg(7).is_text() ? arg(7).text() : "";
    r.reuse = arg(8).is_logical() ? arg(8).logical() : true;
    if (arg(9).is_text()) r.func_text = arg(9).text();
    r.lines_per_record = std::max(number_or(arg(10), 1), 1);
    // An item that is not text becomes "" instead of being left out, so the names after it keep
    // their positions.
    if (arg(11).is_array())
        for (const Value& v : arg(11).array_items()) r.help_names.push_back(v.is_text() ? v.text() : "");
    return r;
}

// ------------------------------------------------------------------------------------------------ Engine

Engine::Engine(const RegisterArgs& a) : args(a) {}

// All engine state is reached through these pointers, which declare() aims either at a PRIVATE
// variable or at the engine's own storage. Nothing may call this before declare() has run.
Value& Engine::var(Var v) const { return *vars[static_cast<std::size_t>(v)]; }

int Engine::num(Var v) const { return number_or(var(v), 0); }

void Engine::set_num(Var v, int n) const { var(v) = Value::integer(n); }

// Reads the variable NT on each call and not the original argument, so a changed NT also changes
// the callback names derived from the code.
std::string Engine::code() const {
    const Value& nt = var(Var::Code);
    return nt.is_text() ? std::string(rt::fmt::alltrim(nt.text())) : std::string();
}

// Items count from 1. An item is hidden when its entry is not text or is empty text; declare()
// hides one by storing the number 0.
bool Engine::item_shown(int n) const {
    const Value& am_k = var(Var::Items);
    if (!am_k.is_array() || n < 1 || static_cast<std::size_t>(n) > am_k.array_items().size()) return false;
    const Value& v = am_k.array_items()[static_cast<std::size_t>(n - 1)];
    return v.is_text() && !v.text().empty();
}

// The letter comes from the label as it stands now: "Aktualizuj" gives "A", and a renamed item
// gives the first byte of its new label. A hidden or out-of-range item gives NIL.
Value Engine::item_letter(int n) const {
    if (!item_shown(n)) return Value();
    return text_value(var(Var::Items).array_items()[static_cast<std::size_t>(n - 1)].text().substr(0, 1));
}

// The slot's enum value is its index in AM_P. A damaged AM_P, too short or holding something other
// than text, falls back to the standard name, which means the register's own callback.
std::string Engine::slot_name(Slot s) const {
    const Value& am_p = var(Var::CallbackNames);
    std::size_t i = static_cast<std::size_t>(s);
    if (am_p.is_array() && i < am_p.array_items().size() && am_p.array_items()[i].is_text())
        return std::string(rt::fmt::alltrim(am_p.array_items()[i].text()));
    return callback_name(s, code());
}

// A slot is served by the register's own callback while AM_P keeps its name; a name a callback put into AM_P is
// called by name.
bool Engine::redirected(Slot s) const { return rt::upper(slot_name(s)) != rt::upper(callback_name(s, code())); }

// The test follows the route callback() would take: a redirected slot needs a registered function
// with a body, any other slot must be supplied by the register's callbacks.
void Engine::require(Slot s) const {
    if (redirected(s)) {
        const auto* e = rt::functions().find(slot_name(s));
        if (e == nullptr || !e->fn) missing_callback(slot_name(s), code());
        return;
    }
    if (!callbacks->supplies(s)) missing_callback(slot_name(s), code());
}

// Each cb_ wrapper describes its call twice, as the argument list `a` for a function called by
// name and as `typed` for the C++ member, so a change to one must be made in the other. Both
// routes share `values`. The slot is checked again on every call because AM_P may change while the
// register runs.
Value Engine::callback(Slot s, std::vector<Value> a, const std::function<Value()>& typed) {
    require(s);
    if (redirected(s)) return call_callback(slot_name(s), std::move(a), values);
    return typed();
}

void Engine::cb_row(int row, char mode, bool highlight) {
    callback(Slot::Row, {Value::integer(row), text_value(std::string(1, mode)), Value(highlight)}, [&] {
        callbacks->row(row, mode, highlight, values);
        return Value();
    });
}
void Engine::cb_search(int row) {
    callback(Slot::Search, {Value::integer(row), text_value("S")}, [&] {
        callbacks->search(row, values);
        return Value();
    });
}
void Engine::cb_group() {
    callback(Slot::Group, {}, [&] {
        callbacks->group(values);
        return Value();
    });
}
void Engine::cb_header() {
    callback(Slot::Header, {}, [&] {
        callbacks->header(values);
        return Value();
    });
}
void Engine::cb_bar_setup(char mode) {
    callback(Slot::BarSetup, {text_value(std::string(1, mode))}, [&] {
        callbacks->bar_setup(mode, values);
        return Value();
    });
}
void Engine::cb_write(char mode) {
    callback(Slot::Write, {text_value(std::string(1, mode))}, [&] {
        callbacks->write(mode, values);
        return Value();
    });
}
void Engine::cb_fill(char mode) {
    callback(Slot::Fill, {text_value(std::string(1, mode))}, [&] {
        callbacks->fill(mode, values);
        return Value();
    });
}
void Engine::cb_form(int row, char mode) {
    callback(Slot::Form, {Value::integer(row), text_value(std::string(1, mode))}, [&] {
        callbacks->form(row, mode, values);
        return Value();
    });
}
bool Engine::cb_check(char mode) {
    Value r = callback(Slot::Check, {text_value(std::string(1, mode))},
                       [&] { return Value(callbacks->check(mode, values)); });
    // A function called by name that returns anything but a logical true counts as a refusal, NIL
    // included. The deletion check below follows the same rule.
    return r.is_logical() && r.logical();
}
bool Engine::cb_may_delete(int row) {
    Value r = callback(Slot::Delete, {Value::integer(row), text_value("K")},
                       [&] { return Value(callbacks->may_delete(row, values)); });
    return r.is_logical() && r.logical();
}

// The slots that the shown items reach must be there before anything is drawn with them.
void Engine::check_reachable() const {
    require(Slot::Row);
    require(Slot::Header);
    require(Slot::BarSetup);
    bool func_c = var(Var::FuncText).is_text();
    // Search needs no callback when a FUNC_C text takes the item or when SZUK sends it to the
    // szuk_ew hook. Items 4 to 6 have no such exception, since run_register handles them before it
    // looks at FUNC_C.
    if (item_shown(1) && !func_c && !rt::memvars().exists("SZUK")) require(Slot::Search);
    if (item_shown(7) && !func_c) require(Slot::Group);
    if (item_shown(4) || item_shown(5)) {
        require(Slot::Fill);
        require(Slot::Form);
        require(Slot::Check);
        require(Slot::Write);
    }
    if (item_shown(6)) require(Slot::Delete);
}

// This is whichever table is selected at the moment of the call. A callback that selects another
// table must select the register's own again before it returns, or the engine goes on with the
// wrong one.
rt::dbf::WorkArea& Engine::area() const { return rt::dbf::Workspace::instance().current(); }

int Engine::menu_row() const { return engine_module().menu_row; }

void Engine::set_action(char letter) const { var(Var::Action) = text_value(std::string(1, letter)); }

// ------------------------------------------------------------------------------------------------ RegisterState

namespace {
// There is no check for an empty stack, so the RegisterState members below may be called only
// while a register runs. They answer for the topmost engine: during a nested register, the outer
// register's state object reports the inner one's values.
Engine& eng() { return *current_engine(); }
}  // namespace

int RegisterState::top() const { return eng().top(); }
int RegisterState::left() const { return eng().left(); }
int RegisterState::bottom() const { return eng().bottom(); }
int RegisterState::right() const { return eng().right(); }
int RegisterState::lines_per_record() const { return eng().lines(); }
int RegisterState::page_records() const { return eng().page_records(); }
int RegisterState::page_bottom() const { return eng().page_bottom(); }
int RegisterState::cursor_row() const { return eng().cursor_row(); }
void RegisterState::set_cursor_row(int row) { eng().set_cursor_row(row); }
bool RegisterState::has_record() const { return eng().has_record(); }
int RegisterState::rows_filled() const { return eng().num(Var::RowsFilled); }
int RegisterState::chosen_item() const { return eng().num(Var::Chosen); }
// A blank means that no action is running and the bar has control.
char RegisterState::action() const {
    const Value& f = eng().var(Var::Action);
    return f.is_text() && !f.text().empty() ? f.text()[0] : ' ';
}
Value RegisterState::scope() const { return eng().var(Var::Scope); }
std::string RegisterState::code() const { return eng().code(); }
bool RegisterState::wrote() const {
    const Value& v = eng().var(Var::Wrote);
    return v.is_logical() && v.logical();
}
Value& RegisterState::values() { return eng().values; }
Value RegisterState::item(int n) const {
    const Value& am_k = eng().var(Var::Items);
    if (!am_k.is_array() || n < 1 || static_cast<std::size_t>(n) > am_k.array_items().size()) return Value();
    return am_k.array_items()[static_cast<std::size_t>(n - 1)];
}

// Works on the running engine's items, or without one on any AM_K variable in reach. A bad index
// or an AM_K that is no array is ignored. The main loop copies the items for each pass, so a
// change shows when the bar is next opened.
void set_bar_item(int n, Value v) {
    Value* am_k = nullptr;
    if (Engine* e = current_engine())
        am_k = &e->var(Var::Items);
    else
        am_k = rt::memvars().find("AM_K");
    if (!am_k || !am_k->is_array() || n < 1 || static_cast<std::size_t>(n) > am_k->array_items().size()) return;
    am_k->array_items()[static_cast<std::size_t>(n - 1)] = std::move(v);
}

// ------------------------------------------------------------------------------------------------ key bindings

namespace {

// Binding, unbinding and saving all walk this one list. A key added here also needs a case in
// nav_block, or it gets the default there, which is the redraw meant for F10.
const std::array<int, 9> kNavKeys = {rt::key::Up,   rt::key::WheelForward, rt::key::Down, rt::key::WheelBackward,
                                     rt::key::PgUp, rt::key::PgDn,         rt::key::Home, rt::key::End,
                                     rt::key::F10};

// Release, move, highlight: what every navigation key does.
void nav_move(void (Engine::*move)()) {
    // The engine is looked up when the key is pressed, not when it is bound, so a block serves the
    // register that is topmost then and does nothing when none runs.
    Engine* e = current_engine();
    if (e == nullptr) return;
    e->release();
    (e->*move)();
    e->highlight();
}

void redraw_key() {
    Engine* e = current_engine();
    if (e == nullptr) return;
    e->cb_bar_setup('S');
    e->redraw_page();
    e->highlight();
}

rt::KeyBlock nav_block(int key) {
    switch (key) {
        case rt::key::Up:
        case rt::key::WheelForward: return [](const rt::KeyCallContext&) { nav_move(&Engine::up); };
        case rt::key::Down:
        case rt::key::WheelBackward: return [](const rt::KeyCallContext&) { nav_move(&Engine::down); };
        case rt::key::PgUp: return [](const rt::KeyCallContext&) { nav_move(&Engine::page_up); };
        case rt::key::PgDn: return [](const rt::KeyCallContext&) { nav_move(&Engine::page_down); };
        case rt::key::Home: return [](const rt::KeyCallContext&) { nav_move(&Engine::home); };
        case rt::key::End: return [](const rt::KeyCallContext&) { nav_move(&Engine::end); };
        default: return [](const rt::KeyCallContext&) { redraw_key(); };
    }
}

}  // namespace

// The main loop calls this right before the bar waits and UNSETT right after it, so these keys
// move the list only while the user is at the bar, not during forms and other actions.
void SETT() {
    if (!rt::has_console()) return;
    auto& c = rt::console();
    for (int k : kNavKeys) c.set_key(k, nav_block(k));
    register_services().macros_off();
    SET_T();
}

// Clears the keys instead of restoring what was bound before. An outer register gets its keys back
// when its own loop reaches SETT again.
void UNSETT() {
    if (!rt::has_console()) return;
    auto& c = rt::console();
    for (int k : kNavKeys) c.set_key(k, {});
    register_services().macros_on();
    UNSET_T();
}

void SECUNSETT() {
    if (!rt::has_console()) return;
    auto& saved = engine_module().saved_nav;
    // There is room for one saved set only, so a second call before SECSETT replaces the first. A
    // key without a block is not recorded, and SECSETT then leaves that key as it finds it.
    saved.clear();
    for (int k : kNavKeys)
        if (const rt::KeyBlock* b = rt::console().key_block(k)) saved.emplace_back(k, *b);
    UNSETT();
}

void SECSETT() {
    if (!rt::has_console()) return;
    for (auto& [k, b] : engine_module().saved_nav) rt::console().set_key(k, b);
    register_services().macros_off();
    SET_T();
}

// Without an argument it binds the three keys to the tabklaw hook; with one it binds the given
// blocks. Either way the previous blocks are returned, so passing the result back undoes the call.
// A key that had no block comes back as an empty one, which unbinds it again.
TabKeys SETTABKLAW(std::optional<TabKeys> keys) {
    TabKeys old;
    if (!rt::has_console()) return old;
    auto& c = rt::console();
    auto take = [&](int code, rt::KeyBlock b) {
        const rt::KeyBlock* cur = c.key_block(code);
        // The old block is copied out first, because set_key may replace what the pointer refers
        // to.
        rt::KeyBlock prev = cur ? *cur : rt::KeyBlock{};
        c.set_key(code, std::move(b));
        return prev;
    };
    if (keys) {
        old.tab = take(rt::key::Tab, keys->tab);
        old.ctrl_f1 = take(rt::key::CtrlF1, keys->ctrl_f1);
        old.alt_f1 = take(rt::key::AltF1, keys->alt_f1);
    } else {
        auto tab = [](const rt::KeyCallContext&) { register_hooks().tabklaw(); };
        old.tab = take(rt::key::Tab, tab);
        old.ctrl_f1 = take(rt::key::CtrlF1, tab);
        old.alt_f1 = take(rt::key::AltF1, tab);
    }
    return old;
}

// Called without a value it only reads, as do the two functions below; with a value it sets the
// new one and still returns the old. The main loop clears this flag at the start of each pass and
// hands it to ENDEWID after the action.
bool SETMWEWID(std::optional<bool> flag) {
    bool old = engine_module().leaving_by_switch;
    if (flag) engine_module().leaving_by_switch = *flag;
    return old;
}

// One row number serves every register, nested ones included.
int MW_LINIA(std::optional<int> row) {
    int old = engine_module().menu_row;
    if (row) engine_module().menu_row = *row;
    return old;
}

bool SETCONJ(std::optional<bool> flag) {
    bool old = engine_module().conj;
    if (flag) engine_module().conj = *flag;
    return old;
}

// ------------------------------------------------------------------------------------------------ actions

namespace {

// Keeps the menu row and the bottom row for the length of an action and puts them back on every
// way out, exceptions included. The row is copied, so a change of the menu row meanwhile does not
// send the saved text to another place.
struct SavedLines {
    rt::Console& c;
    int menu;
    std::string menu_text, bottom_text;
    SavedLines(rt::Console& con, int menu_row) : c(con), menu(menu_row) {
        menu_text = c.save_screen(menu, 0, menu, c.maxcol());
        bottom_text = c.save_screen(c.maxrow(), 0, c.maxrow(), c.maxcol());
    }
    ~SavedLines() {
        c.restore_screen(menu, 0, menu, c.maxcol(), menu_text);
        c.restore_screen(c.maxrow(), 0, c.maxrow(), c.maxcol(), bottom_text);
    }
};

void clear_bottom(rt::Console& c) { c.fill(c.maxrow(), 0, c.maxrow(), c.maxcol(), ' ', c.color_attr()); }

void esc_legend(rt::Console& c, int row, std::string_view text) {
    c.fill(row, 0, row, c.maxcol(), ' ', c.color_attr());
    c.write_at(row, 1, "Esc", color_slot(color_var("C_I")));
    c.write_at(row, 4, text, c.color_attr());
}

bool declared(std::string_view name) { return rt::memvars().exists(name); }

// Restores the keys SETTABKLAW took, also when an action ends by an error.
struct TabKeysTaken {
    TabKeys saved = SETTABKLAW();
    ~TabKeysTaken() { SETTABKLAW(saved); }
};

// No table has a record of this number: a lock on it is held only while the whole table is locked.
constexpr std::uint32_t kNoRecord = 0xFFFFFFFFu;

// The record, its index entries and whatever the write callback changed elsewhere reach the files before the
// record lock goes, so that the next holder of the lock reads the new values.
void commit_then_unlock(rt::dbf::WorkArea& wa) {
    rt::dbf::Workspace::instance().commit_all();
    wa.unlock_all();
}

}  // namespace

void Engine::search() {
    auto& c = rt::console();
    set_action('S');
    std::string bottom = c.save_screen(c.maxrow(), 0, c.maxrow(), c.maxcol());
    // With SZUK declared the hook does the search and the engine touches neither the cursor row
    // nor the page here. Otherwise the callback searches, the cursor goes to the first row and the
    // page is drawn again.
    if (!declared("SZUK")) {
        clear_bottom(c);
        cb_search(screen_row(cursor_row()));
        set_cursor_row(0);
        redraw_page();
    } else {
        register_hooks().szuk_ew();
    }
    c.restore_screen(c.maxrow(), 0, c.maxrow(), c.maxcol(), bottom);
}

// Repeats fill, form, check, append and write until Esc, so several records can be entered in one
// go. Esc in the form skips the check and the append, so nothing typed in that pass is stored.
// Afterwards the cursor steps back to the last row in use and the list is shown at the record kept
// in NUREK.
void Engine::add() {
    auto& c = rt::console();
    SavedLines saved_lines(c, menu_row());
    rt::PrivateScope frame;
    // Starts as the record the user came from and takes the number of each record added. Leaving
    // without having saved anything therefore returns to the starting record.
    Value& nurek = frame.declare("NUREK", Value::integer(area().recno()));
    set_action('D');
    clear_bottom(c);
    esc_legend(c, menu_row(), "- rezygnacja z dopisywania "_cp);
    const int per_page = page_records(), lin = lines();
    // The new record goes below the last row shown.
    if (has_record()) set_cursor_row(std::min(num(Var::RowsFilled), per_page));
    {
        TabKeysTaken keys;
        bool keep = false;  // the values typed in the last pass are offered again
        // The loop tests the last key, so an Esc left over from earlier would end it before the
        // first form appears.
        c.set_last_key(0);
        while (c.last_key() != rt::key::Esc) {
            // With 10 records of 2 lines on a full page the cursor row starts at 10, one past the
            // last valid row 9. The list then moves up by 2 lines, the cursor becomes 9 and the
            // mark for records above is switched on.
            if (cursor_row() > per_page - 1) {
                c.scroll(top(), left(), page_bottom(), right(), lin);
                set_cursor_row(per_page - 1);
                mark_above(true);
            }
            var(Var::Refused) = Value::integer(0);
            const int row = screen_row(cursor_row());
            if (!keep) cb_fill('D');
            cb_form(row, 'D');
            var(Var::Wrote) = Value(false);
            keep = false;
            bool saved = false;
            if (c.last_key() != rt::key::Esc) {
                // A refused check and a failed append end alike: the typed values stay, and the
                // next pass opens the form without calling cb_fill, which would overwrite them.
                if (!cb_check('D')) {
                    keep = true;
                } else if (!(args.reuse ? ADDRECALL(true) : ADDREC(true))) {
                    keep = true;
                } else {
                    auto& wa = area();
                    // The first record added to an empty register makes it a register with
                    // records, which the main loop asks before it allows an update or a deletion.
                    set_has_record(true);
                    cb_write('D');
                    Value snapshot;
                    REJZMIA_START(snapshot, "D");
                    commit_then_unlock(wa);
                    REJZMIA_ZAP({}, "D");
                    var(Var::Wrote) = Value(true);
                    cb_row(row, 'D', false);
                    // Moves on to the free row for the next record. If rows 0 to 4 were filled,
                    // the new one is drawn in row 5 and the cursor becomes 6; the step back after
                    // the loop returns it to 5.
                    set_cursor_row(cursor_row() + 1);
                    nurek = Value::integer(wa.recno());
                    saved = true;
                }
                // The check or the append may have shown a message that was closed with Esc. That
                // key must not end the loop and lose the typed values.
                if (keep) c.set_last_key(0);
            }
            // With DOPI declared a single record is taken: the loop ends after the first one
            // saved, while a refused pass still gets another try.
            if (declared("DOPI") && (saved || c.last_key() == rt::key::Esc)) break;
        }
    }
    clear_bottom(c);
    // Undoes the step past the last record. The lower limit matters for an empty register left
    // with Esc, where the cursor is still at 0.
    set_cursor_row(std::max(cursor_row() - 1, 0));
    show_record_at_cursor(static_cast<std::uint32_t>(number_or(nurek, 0)));
}

// Edits the current record under a lock, returning to the form until the check accepts the values
// or the user presses Esc. Without the lock it returns at once, and only the two saved lines are
// put back.
void Engine::update() {
    auto& c = rt::console();
    SavedLines saved_lines(c, menu_row());
    set_action('A');
    esc_legend(c, menu_row(), "- rezygnacja z aktualizacji"_cp);
    clear_bottom(c);
    var(Var::Refused) = Value::integer(0);
    auto& wa = area();
    // A register whose owner holds its whole table locked edits under that lock: a record lock would drop it, and
    // the unlock after the write would free the table for the other stations.
    const bool table_locked = wa.used() && wa.is_locked(kNoRecord);
    if (!table_locked && !LOCKREC(true, true)) return;
    // Tells whether this method still owes an unlock. It is false from the start under the owner's
    // table lock and becomes false once commit_then_unlock has run, so neither the catch nor the
    // last line unlocks something that is not its own.
    bool locked = !table_locked;
    try {
        // Stands outside the loop on purpose: after a refused check the form must show what the
        // user typed, not the values of the record again.
        cb_fill('A');
        TabKeysTaken keys;
        while (true) {
            cb_form(screen_row(cursor_row()), 'A');
            if (c.last_key() == rt::key::Esc) break;
            if (!cb_check('A')) continue;
            Value snapshot;
            // The snapshot has to be taken before cb_write changes the record, since REJZMIA_END
            // works out the changes against it. They are collected before the commit and the
            // unlock, and passed to REJZMIA_ZAP only afterwards.
            REJZMIA_START(snapshot, "A");
            cb_write('A');
            std::vector<Change> changes;
            REJZMIA_END(snapshot, changes);
            if (table_locked)
                rt::dbf::Workspace::instance().commit_all();
            else
                commit_then_unlock(wa);
            locked = false;
            REJZMIA_ZAP(std::move(changes), "A");
            var(Var::Wrote) = Value(true);
            redraw_page();
            break;
        }
    } catch (...) {
        if (locked) wa.unlock_all();
        throw;
    }
    if (locked) wa.unlock_all();
}

void Engine::erase() {
    auto& c = rt::console();
    set_action('K');
    auto& wa = area();
    std::uint32_t rec = wa.recno();
    // This block must cover all that the two-item menu draws at row 3, column 65. Longer labels or
    // a third item would need a larger one.
    std::string block = c.save_screen(3, 65, 6, 78);
    if (!LOCKREC(true, true)) return;
    // From here on every return and every exception releases the lock, including a refused
    // deletion.
    struct Unlock {
        rt::dbf::WorkArea& wa;
        ~Unlock() { wa.unlock_all(); }
    } unlock{wa};
    // The letter that asked for the deletion, pressed again, must not answer it.
    int choice = VACHOICE(c, 3, 65, {"Kasowanie", "Rezygnacja"}, 2, {}, {}, false);
    c.restore_screen(3, 65, 6, 78, block);
    if (choice != 1) return;
    // The neighbour is looked up while the record is still in its place. With records 5, 7 and 9
    // in order, deleting 7 gives 9, and deleting 9 gives 0, meaning that nothing follows.
    wa.skip(1);
    std::uint32_t next = wa.eof() ? 0 : wa.recno();
    wa.go_to(rec);
    if (!cb_may_delete(screen_row(cursor_row()))) return;
    // The callback may have moved the table to look something up. The steps below act on the
    // current record, so the position is set again first.
    wa.go_to(rec);
    REJZMIA_ZAP({}, "K");
    CZYSCREK();
    wa.delete_record();
    wa.commit();
    var(Var::Wrote) = Value(true);
    after_delete(next);
}

void Engine::regroup() {
    set_action('G');
    cb_group();
    auto& wa = area();
    // The group callback can leave the table on a record that the filter shuts out; then one step
    // back is tried. A filter that does not give a logical value moves nothing.
    if (!wa.filter().empty() && !wa.eof()) {
        Value ok = rt::eval_text(wa.filter());
        if (ok.is_logical() && !ok.logical()) wa.skip(-1);
    }
    // When the position is outside the register after regrouping, the list starts again from its
    // beginning; otherwise the page is redrawn around the current record.
    if (!in_register())
        home();
    else
        redraw_page();
}

void Engine::print() {
    auto& c = rt::console();
    rt::PrivateScope frame;
    std::string whole = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    // The printing code can reach the whole saved screen by this name until the action ends.
    frame.declare("EKR_PW", Value(whole));
    set_action('W');
    register_services().wydruk();
    c.restore_screen(0, 0, c.maxrow(), c.maxcol(), whole);
}

// The screen layer set up in run_register calls this to draw the register again. What may be
// redrawn depends on the action in progress, so that a form or a prompt still in use is not lost.
void Engine::repaint() {
    auto& c = rt::console();
    const Value& f = var(Var::Action);
    const char a = f.is_text() && !f.text().empty() ? f.text()[0] : ' ';
    cb_header();
    // The cells the "more" marks cover, as the frame now has them.
    const int col = right() + 1;
    var(Var::CellAbove) = Value(c.save_screen(top(), col, top(), col));
    var(Var::CellBelow) = Value(c.save_screen(bottom(), col, bottom(), col));
    if (a == 'A' || a == 'D') {
        // The form stands at fixed places of the 25 x 80 layout below the title rows and holds what was typed
        // (and the descriptions drawn from it), which the record would not give back.
        c.keep_previous(menu_row(), 0, std::min(23, c.maxrow() - 1), 79);
        return;
    }
    // During any other action the menu row may hold that action's own text, so its previous
    // content is kept.
    if (a != ' ') c.keep_previous(menu_row(), 0, menu_row(), 79);
    if (has_record()) {
        redraw_page();
        // The main loop takes the highlight off before an action and puts it back only for a
        // deletion, so only that case and the waiting bar show it.
        if (a == ' ' || a == 'K') highlight();
    }
}

// The actions by their system names: the running engine's, nothing while none runs.
void PFSZUKAJ() {
    if (Engine* e = current_engine()) e->search();
}
void PFDOPISZ() {
    if (Engine* e = current_engine()) e->add();
}
void PFAKTUAL() {
    // Unlike the main loop, this does not ask whether there is a record, and neither does PFKASUJ.
    // The caller has to make sure of it.
    if (Engine* e = current_engine()) e->update();
}
void PFKASUJ() {
    if (Engine* e = current_engine()) e->erase();
}
void PFGRUPA() {
    if (Engine* e = current_engine()) e->regroup();
}
void PFWYDRUK() {
    if (Engine* e = current_engine()) e->print();
}

namespace {

// "F-spec" with FUNSPECX an array of {label, block[, level]}: the entries the user's rights allow.
void special_functions(Engine& e, const Value& entries) {
    auto& c = rt::console();
    std::vector<std::string> labels;
    std::vector<Value> blocks;
    for (const Value& entry : entries.array_items()) {
        // Entries that are no array or lack a block position are passed over without a message.
        if (!entry.is_array() || entry.array_items().size() < 2) continue;
        const auto& it = entry.array_items();
        // An entry without a level, or with one that is not a number, is open to every user.
        bool allowed = it.size() == 2 || !it[2].is_number() || user_right(static_cast<int>(it[2].number()));
        if (!allowed) continue;
        labels.push_back(it[0].is_text() ? it[0].text() : display_text(it[0]));
        blocks.push_back(it[1]);
    }
    if (labels.empty()) {
        alert(c, "Nie posiadasz uprawnień do funkcji specjalnych!"_cp);
        return;
    }
    // The choice counts the allowed entries only. Labels and blocks are filled together, so one
    // index fits both. The last choice is kept in the engine and offered first next time, while
    // leaving the list does not change it.
    int chosen = alert_list(c, "Funkcje specjalne", labels, std::max(e.last_special, 1));
    if (chosen < 1) return;
    e.last_special = chosen;
    if (blocks[static_cast<std::size_t>(chosen - 1)].is_block())
        rt::eval_block(blocks[static_cast<std::size_t>(chosen - 1)]);
}

}  // namespace

// ------------------------------------------------------------------------------------------------ the engine run

void Engine::declare(rt::PrivateScope& frame) {
    // The engine's state by its names. Those marked are PRIVATE variables, since code outside the engine reaches
    // them by name: AM_P (a callback redirects a slot by putting a function's name into it), AM_K (the bar set-up
    // callbacks and OFF_MODI hide and rename items), MW_K (a FUNC_C text learns the chosen item from it), PR and
    // S_F (the register groups keep and put back the cursor row and the scope of the register on the screen), NT
    // (the print finds the register's reports by its code), WSK_KON (the memo switch, a hot key of menus and
    // registers alike, skips the next choice of whichever runs), BLAD (the opener and BLAD() flag a refused check
    // in the caller's variable). The rest are the engine's own.
    struct Name {
        Var var;
        const char* name;
        bool by_name;
    };
    // Every Var needs an entry, because the loop below sets its pointer from it and var() follows
    // that pointer without a check. The order is free, since the index comes from the Var itself.
    static constexpr std::array<Name, kVarCount> kNames = {{
        {Var::Top, "X_WP", false},
        {Var::Left, "X_KP", false},
        {Var::Bottom, "X_WK", false},
        {Var::Right, "X_KK", false},
        {Var::Area, "SELS", false},
        {Var::Scope, "S_F", true},
        {Var::Filter, "E_F", false},
        {Var::Code, "NT", true},
        {Var::Reuse, "RECAL", false},
        {Var::FuncText, "FUNC_C", false},
        {Var::LinesPerRecord, "X_LIN", false},
        {Var::HelpNames, "EWGRHELP", false},
        {Var::CallbackNames, "AM_P", true},
        {Var::Items, "AM_K", true},
        {Var::Chosen, "MW_K", true},
        {Var::CursorRow, "PR", true},
        {Var::PageRecords, "X_IL", false},
        {Var::PageBottom, "X_WKL", false},
        {Var::HasRecord, "IL_REK", false},
        {Var::RowsFilled, "PEL_STR", false},
        {Var::CellAbove, "POD_S1", false},
        {Var::CellBelow, "POD_S2", false},
        {Var::Highlighting, "WS_WYS", false},
        {Var::Action, "F", false},
        {Var::BarColumn, "MW_POCZ", false},
        {Var::BarSpacing, "MW_ODST", false},
        {Var::Wrote, "WSK_REPL", false},
        {Var::ActOnChoice, "WSK_KON", true},
        {Var::Refused, "BLAD", true},
    }};
    for (const auto& [v, name, by_name] : kNames) {
        const auto i = static_cast<std::size_t>(v);
        // The address of a PRIVATE holds only as long as `frame` does, so the scope must stay open
        // for the whole run.
        vars[i] = by_name ? &frame.declare(name) : &own[i];
    }

    set_num(Var::Top, args.top);
    set_num(Var::Left, args.left);
    set_num(Var::Bottom, args.bottom);
    set_num(Var::Right, args.right);
    var(Var::Area) = args.area;
    // A scope given as text is compiled once; the variable then holds the block.
    if (args.scope.is_text() && !rt::fmt::alltrim(args.scope.text()).empty())
        var(Var::Scope) = Value(rt::compile_block(args.scope.text()));
    else if (args.scope.is_block())
        var(Var::Scope) = args.scope;
    else
        var(Var::Scope) = Value();
    var(Var::Filter) = Value(args.filter);
    var(Var::Code) = Value(args.code);
    var(Var::Reuse) = Value(args.reuse);
    var(Var::FuncText) = args.func_text ? Value(*args.func_text) : Value();
    set_num(Var::LinesPerRecord, std::max(args.lines_per_record, 1));
    Value help = Value::array();
    // An empty list takes the default names. A shorter one leaves "" for the remaining items, and
    // names after the tenth are ignored.
    for (std::size_t i = 0; i < 10; ++i) {
        std::string h;
        if (args.help_names.empty())
            h = rt::utf8_to_cp852(kDefaultHelp[i]);
        else if (i < args.help_names.size())
            h = args.help_names[i];
        help.array_items().push_back(Value(h));
    }
    var(Var::HelpNames) = help;
    Value am_p = Value::array(), am_k = Value::array();
    bool edit = user_right(4);
    for (std::size_t i = 0; i < 10; ++i) {
        // callback_name needs the register's code, and code() reads it from the variable, so
        // Var::Code has to be set before this loop. Filling in the standard names means that no
        // slot is redirected at the start.
        am_p.array_items().push_back(Value(callback_name(static_cast<Slot>(i), code())));
        // Without the right asked for above, adding, updating and deleting (items 4 to 6) are
        // hidden. Their places stay in the array, so the later items keep their numbers.
        bool hidden = !edit && (i == 3 || i == 4 || i == 5);
        am_k.array_items().push_back(hidden ? Value::integer(0) : Value(rt::utf8_to_cp852(kLabels[i])));
    }
    var(Var::CallbackNames) = am_p;
    var(Var::Items) = am_k;
    set_num(Var::Chosen, 1);
    set_num(Var::CursorRow, 0);
    set_num(Var::HasRecord, 0);
    set_num(Var::RowsFilled, 0);
    var(Var::Highlighting) = Value(false);
    var(Var::Action) = Value(std::string(" "));
    set_num(Var::BarColumn, 0);
    set_num(Var::BarSpacing, 1);
    var(Var::Wrote) = Value(false);
    var(Var::ActOnChoice) = Value(true);
    set_num(Var::Refused, 0);
}

// Each pass of the loop shows the cursor record, waits at the bar, runs the chosen item and
// reports its end. The register closes on item 10, on a choice of 0, or when the chosen number is
// 0 or less after an action. An unknown code raises an error before anything is drawn or put on
// the stack.
void run_register(const RegisterArgs& a) {
    RT_PROC("EWIDENGR");
    auto cb = find_register(a.code);
    if (!cb) {
        rt::ErrorInfo err;
        err.gen_code = rt::EG_NOFUNC;
        err.sub_code = rt::base_sub::kNoFunction;
        err.description = "Undefined register";
        err.operation = "EWIDENGR";
        err.args = {Value(a.code)};
        throw rt::Error(std::move(err));
    }
    auto& c = rt::console();
    Engine e(a);
    e.callbacks = std::move(cb);
    rt::PrivateScope frame;
    e.declare(frame);
    auto& stack = engine_module().stack;
    stack.push_back(&e);
    // The stack holds the address of a local variable, so the entry must go on every way out. This
    // guard is declared after `e` and `frame` and is therefore destroyed before them.
    struct Pop {
        ~Pop() { engine_module().stack.pop_back(); }
    } pop;
    SETNFORM(false);
    // What every register needs; the rest once the bar set-up has said which items show.
    e.require(Slot::Row);
    e.require(Slot::Header);
    e.require(Slot::BarSetup);

    register_hooks().start_ewid(e.values);
    STARTGREWID();
    e.first_draw();
    // The layer refers to `e` and is declared after it, so it ends first and cannot call a
    // destroyed engine.
    const rt::ScreenLayer layer(c, [&e] { e.repaint(); });
    e.cb_bar_setup('M');
    e.check_reachable();
    // A false left behind by the start hooks or the bar set-up would swallow the user's first
    // choice.
    e.var(Var::ActOnChoice) = Value(true);
    SETEXIT(Value::integer(1));

    while (true) {
        // The blank tells repaint() that the bar has control, so the menu row need not be kept and
        // the highlight may be drawn.
        e.var(Var::Action) = Value(std::string(" "));
        engine_module().leaving_by_switch = false;
        c.set_cursor_shape(rt::CursorShape::None);
        e.highlight();
        c.fill(e.menu_row(), 0, e.menu_row(), c.maxcol(), ' ', c.color_attr());

        SETT();
        KeyBarArgs bar;
        bar.row = e.menu_row();
        bar.col = e.num(Var::BarColumn);
        bar.spacing = e.num(Var::BarSpacing);
        // Copied anew for each pass, so items that a callback hid or renamed show the next time
        // the bar opens.
        if (e.var(Var::Items).is_array()) bar.labels = e.var(Var::Items).array_items();
        bar.deflt = e.num(Var::Chosen);
        if (e.var(Var::HelpNames).is_array())
            for (const Value& h : e.var(Var::HelpNames).array_items()) bar.help.push_back(h.is_text() ? h.text() : "");
        KeyBarList list;
        list.top = e.top();
        list.left = e.left();
        list.bottom = e.bottom();
        list.right = e.right();
        list.lines = e.lines();
        // Passed as a function and not as a number, because the navigation keys move the cursor
        // while the bar is waiting.
        list.cursor_row = [&e] { return e.cursor_row(); };
        list.move = [&e](int n) { e.move_by(n); };
        bar.list = list;
        int chosen;
        try {
            chosen = HACHOICE(c, bar);
        } catch (...) {
            // An error from the bar must not leave the navigation keys bound to this register.
            UNSETT();
            throw;
        }
        UNSETT();
        e.set_num(Var::Chosen, chosen);

        const Value& kon = e.var(Var::ActOnChoice);
        // A false WSK_KON skips one choice and is set back at once. The test for leaving is
        // skipped with it, so item 10 does not close the register this time, though a choice of 0
        // still ends the loop further down.
        if (kon.is_logical() && !kon.logical()) {
            e.var(Var::ActOnChoice) = Value(true);
        } else {
            e.var(Var::Wrote) = Value(false);
            e.release();
            int k = e.num(Var::Chosen);
            // The start hook hears of item 10 too, but leaving breaks out of the loop, so no end
            // hook follows it.
            if (k > 0) register_hooks().start_fun(e.item_letter(k));
            if (k == 10 || k == 0) break;
            bool func_c = e.var(Var::FuncText).is_text();
            // Items 4 to 6 are tested before FUNC_C and so stay with the engine. A FUNC_C text
            // gets items 1 to 3 and 7 to 9.
            if (k == 4) {
                e.add();
            } else if (k == 5) {
                if (e.has_record()) e.update();
            } else if (k == 6) {
                // The highlight was just released; it is put back so that the user sees which
                // record the question is about.
                e.highlight();
                if (e.has_record()) e.erase();
            } else if (func_c) {
                const std::string& text = e.var(Var::FuncText).text();
                // The text is compiled on first use and again only when it has changed since.
                if (!e.func_block || e.func_text != text) {
                    e.func_block = rt::compile_block(text);
                    e.func_text = text;
                }
                // The values go in as the block's one parameter and are read back afterwards, so
                // an assignment to that parameter inside the block reaches the register.
                std::vector<Value> fa{e.values};
                Value r = rt::eval_block(Value(e.func_block), std::span<Value>(fa));
                e.values = fa[0];
                // The result replaces the chosen item. A text that returns no number gives 0,
                // which closes the register, so it must return a positive number to stay open.
                e.set_num(Var::Chosen, number_or(r, 0));
            } else if (k == 2 || k == 3) {
                bool next = k == 2;
                e.set_action(next ? 'N' : 'P');
                // A PGDNUP block comes first and gets "N" or "P". Without one, an absent or NIL
                // PGDN (or PGUP for the previous item) means the engine's own paging, and any
                // other value goes to the pgdn_up hook.
                Value* pgdnup = rt::memvars().find("PGDNUP");
                Value* step = rt::memvars().find(next ? "PGDN" : "PGUP");
                if (pgdnup && pgdnup->is_block()) {
                    rt::eval_block(*pgdnup, {Value(std::string(next ? "N" : "P"))});
                } else if (step == nullptr || step->is_nil()) {
                    // With one record to a page, "next" and "previous" move by a single record
                    // instead of a page.
                    if (e.page_records() == 1)
                        next ? e.down() : e.up();
                    else
                        next ? e.page_down() : e.page_up();
                } else {
                    register_hooks().pgdn_up(next ? "N" : "P");
                }
            } else if (k == 1) {
                e.search();
            } else if (k == 7) {
                e.regroup();
            } else if (k == 8) {
                e.print();
            } else if (k == 9) {
                e.set_action('F');
                // An array is offered as a menu and leaves the chosen item at 9. A block runs
                // directly and its result becomes the chosen item, so one that returns no number
                // closes the register. Anything else goes to the funspec hook.
                Value* fx = rt::memvars().find("FUNSPECX");
                if (fx && fx->is_array()) {
                    special_functions(e, *fx);
                } else if (fx && fx->is_block()) {
                    // The copy keeps the block alive even if running it gives FUNSPECX another
                    // value.
                    Value fxv = *fx;
                    e.set_num(Var::Chosen, number_or(rt::eval_block(fxv), 0));
                } else {
                    register_hooks().funspec();
                }
            }
        }
        ENDEWID(e.num(Var::Chosen), engine_module().leaving_by_switch);
        // Read again from the variable, since the action may have replaced the number that the bar
        // returned.
        int k = e.num(Var::Chosen);
        if (k <= 0) break;
        register_hooks().end_fun(e.item_letter(k));
    }
    CLEARCONTEXT();
}

// The form for calls by name: it takes the arguments by position and returns NIL once the user has
// left the register.
Value EWIDENGR(std::span<Value> args) {
    run_register(register_args(args));
    return Value();
}

namespace {

const rt::StateReset register_engine_reset("screen: register engine", reset_register_engine);

}  // namespace

}  // namespace hr
