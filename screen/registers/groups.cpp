// The two tables, the key bindings, the return stack and the group runner.
#include "screen/registers/groups.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "screen/registers/form_state.hpp"
#include "screen/registers/groups_internal.hpp"

namespace hr {

using rt::Value;

// ---------------------------------------------------------------- entries and slots

namespace {

// One shared block serves all entries. An entry without a condition that goes through the array
// form and back holds this block afterwards and is still allowed.
Value true_block() {
    static const rt::BlockRef b = rt::make_native_block([](std::span<Value>) { return Value(true); });
    return Value(b);
}

// Gives 0 for a non-number and for a number outside the int range.
long as_long(const Value& v) { return groups_detail::int_of(v).value_or(0); }

}  // namespace

Value GroupEntry::to_array() const {
    rt::Array a;
    a.push_back(action ? Value(action) : Value());
    a.push_back(label ? Value(*label) : Value());
    a.push_back(Value::integer(level));
    a.push_back(condition ? Value(condition) : true_block());
    a.emplace_back(help);
    return Value::array(std::move(a));
}

GroupEntry GroupEntry::from_array(const Value& a) {
    GroupEntry e;
    if (!a.is_array()) return e;
    const auto& it = a.array_items();
    auto item = [&](std::size_t i) -> const Value& {
        // Static, because the lambda returns a reference that must stay valid when the item is
        // missing.
        static const Value nil;
        return i < it.size() ? it[i] : nil;
    };
    if (item(0).is_block()) e.action = item(0).block();
    if (item(1).is_text()) e.label = item(1).text();
    // A missing or unusable level becomes 6, which means no rights check.
    e.level = groups_detail::int_of(item(2)).value_or(6);
    if (item(3).is_block()) e.condition = item(3).block();
    if (item(4).is_text()) e.help = item(4).text();
    return e;
}

StackSlot StackSlot::fresh(int key) {
    StackSlot s;
    s.key = key;
    // The number 0, not NIL, marks a scope that has not been saved yet.
    s.scope = Value::integer(0);
    return s;
}

Value StackSlot::to_array() const {
    // A given-up slot has four items instead of eleven, so a reader by name must not expect the
    // later ones.
    if (cleared) return Value::array({Value::integer(0), Value::integer(0), Value::integer(0), Value::integer(0)});
    return Value::array({Value::integer(key), Value::integer(order), Value::integer(recno), Value::integer(row), scope,
                         Value::integer(area), Value::integer(caller_order), Value::integer(caller_recno),
                         Value::integer(0), Value::integer(caller_area), Value::integer(focus)});
}

StackSlot StackSlot::from_array(const Value& a) {
    // Starts from a fresh slot, so missing items keep its defaults. `cleared` is not restored:
    // four zeros come back as an ordinary slot with key 0.
    StackSlot s = fresh(0);
    if (!a.is_array()) return s;
    const auto& it = a.array_items();
    auto num = [&](std::size_t i) { return i < it.size() ? as_long(it[i]) : 0L; };
    s.key = static_cast<int>(num(0));
    s.order = static_cast<int>(num(1));
    s.recno = num(2);
    s.row = static_cast<int>(num(3));
    if (it.size() > 4) s.scope = it[4];
    s.area = static_cast<int>(num(5));
    s.caller_order = static_cast<int>(num(6));
    s.caller_recno = num(7);
    // Index 8 is the filler that `to_array` writes as 0, so the caller's area is at index 9.
    s.caller_area = static_cast<int>(num(9));
    s.focus = static_cast<int>(num(10));
    return s;
}

// The pointer leads into the vector and holds only until entries are added or removed.
GroupEntry* EntryTable::find(int key) {
    for (auto& p : pairs_)
        if (p.first == key) return &p.second;
    return nullptr;
}
const GroupEntry* EntryTable::find(int key) const { return const_cast<EntryTable*>(this)->find(key); }

void EntryTable::put(int key, GroupEntry e) {
    if (GroupEntry* old = find(key))
        *old = std::move(e);
    else
        pairs_.emplace_back(key, std::move(e));
}

std::optional<GroupEntry> EntryTable::remove(int key) {
    for (auto it = pairs_.begin(); it != pairs_.end(); ++it)
        if (it->first == key) {
            // The entry is moved out first because the erase shifts the later pairs down over it.
            // Returning at once also avoids using the iterator after the erase.
            GroupEntry e = std::move(it->second);
            pairs_.erase(it);
            return e;
        }
    return std::nullopt;
}

std::optional<GroupEntry> EntryTable::change(int old_key, int new_key, GroupEntry e) {
    if (!find(old_key)) return std::nullopt;
    // Removing the other pair first keeps each key unique, and it must precede the loop because it
    // can shift positions. With keys 1, 2, 3, changing 1 to 3 leaves 3, 2. When both keys are
    // equal this is skipped, or the pair to be replaced would vanish.
    if (new_key != old_key) remove(new_key);
    for (auto& p : pairs_)
        if (p.first == old_key) {
            p.first = new_key;
            return std::exchange(p.second, std::move(e));
        }
    return std::nullopt;
}

RegisterGroups& register_groups() {
    static RegisterGroups g;
    return g;
}

void reset_register_groups() { register_groups() = RegisterGroups{}; }

// ---------------------------------------------------------------- what lives elsewhere, by name

namespace groups_detail {

std::optional<int> int_of(const Value& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.number();
    // The bounds are one wider than int because the cast cuts towards zero: 2147483647.9 still
    // fits, 2147483648 does not. The negated form also rejects NaN, for which both comparisons are
    // false.
    if (!(d > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
          d < static_cast<double>(std::numeric_limits<int>::max()) + 1.0))
        return std::nullopt;
    return static_cast<int>(d);
}

bool condition_holds(const GroupEntry& e) {
    if (!e.condition) return true;
    Value r = rt::eval_block(Value(e.condition));
    // A block that returns anything but a logical value refuses the entry.
    return r.is_logical() && r.logical();
}

Value run_entry_action(const GroupEntry& e) {
    // A missing action is the runtime's EVAL error, never a silent no-op.
    return rt::eval_block(e.action ? Value(e.action) : Value());
}

// Gives null when no table is open in the current area, so callers test one pointer for both
// cases.
rt::dbf::WorkArea* current_area() {
    auto& wa = rt::dbf::Workspace::instance().current();
    return wa.used() ? &wa : nullptr;
}

long memvar_number(std::string_view name, long deflt) {
    Value* v = rt::memvars().find(name);
    return v ? int_of(*v).value_or(deflt) : deflt;
}

}  // namespace groups_detail

using namespace groups_detail;

// ---------------------------------------------------------------- the tables

namespace {

using Table = EntryTable;

// Pads every label of both tables to the common width, growing it first when `label` is longer.
void apply_width(std::optional<std::string>& label, bool is_register) {
    RegisterGroups& g = register_groups();
    if (!label) {
        // A register without a label gets one made of dots, so it still has an entry text; a hot
        // key stays unlabelled. While the width is 0 this is an empty string, which later growth
        // pads.
        if (is_register) label = std::string(static_cast<std::size_t>(g.label_width), '.');
        return;
    }
    // With width 4 and "Demo" stored, a new label of 6 characters sets the width to 6 and turns
    // the stored one into "Demo..". The new label is not in a table yet, so it is handled
    // separately below.
    if (static_cast<int>(label->size()) > g.label_width) {
        g.label_width = static_cast<int>(label->size());
        for (Table* t : {&g.hot_keys, &g.registers})
            for (auto& [k, e] : t->entries())
                if (e.label && static_cast<int>(e.label->size()) < g.label_width)
                    e.label->resize(static_cast<std::size_t>(g.label_width), '.');
    }
    if (static_cast<int>(label->size()) < g.label_width) label->resize(static_cast<std::size_t>(g.label_width), '.');
}

// Building an entry has a side effect: a long label widens the labels already in both tables.
GroupEntry build_entry(EntrySpec spec, bool is_register) {
    GroupEntry e;
    e.action = std::move(spec.action);
    e.label = std::move(spec.label);
    e.level = spec.level.value_or(6);
    e.condition = std::move(spec.condition);
    e.help = spec.help.value_or(std::string());
    apply_width(e.label, is_register);
    return e;
}

std::optional<GroupEntry> change(Table& t, int old_key, int new_key, EntrySpec spec, bool is_register) {
    // Tested before the entry is built, because building could widen every label although nothing
    // gets replaced.
    if (!t.find(old_key)) return std::nullopt;
    return t.change(old_key, new_key, build_entry(std::move(spec), is_register));
}

Value table_array(const Table& t) {
    rt::Array out;
    for (const auto& [k, e] : t.entries()) out.push_back(Value::array({Value::integer(k), e.to_array()}));
    return Value::array(std::move(out));
}

Table table_of(const Value& v, const char* fn) {
    // The pairs are collected in a separate table, so an error halfway leaves the live one
    // untouched.
    Table t;
    if (v.is_nil()) return t;
    auto bad = [&] { rt::throw_arg_error(3012, fn, {v}); };
    if (!v.is_array()) bad();
    for (const auto& p : v.array_items()) {
        if (!p.is_array() || p.array_items().size() < 2 || !int_of(p.array_items()[0])) bad();
        // A repeated key keeps its first position but takes the last entry. Labels are stored as
        // they come, without padding to the common width.
        t.put(*int_of(p.array_items()[0]), GroupEntry::from_array(p.array_items()[1]));
    }
    return t;
}

}  // namespace

void EWGRADD(int key, EntrySpec spec) { register_groups().registers.put(key, build_entry(std::move(spec), true)); }
void HKEYADD(int key, EntrySpec spec) { register_groups().hot_keys.put(key, build_entry(std::move(spec), false)); }
void EWGRCLEAR() {
    AHKEYDEL();
    AEWGRDEL();
}
void AHKEYDEL() { register_groups().hot_keys.clear(); }
void AEWGRDEL() { register_groups().registers.clear(); }
std::optional<GroupEntry> HKEYDEL(int key) { return register_groups().hot_keys.remove(key); }
std::optional<GroupEntry> EWGRDEL(int key) { return register_groups().registers.remove(key); }
Value GETHOTKEYS() { return table_array(register_groups().hot_keys); }
Value GETACTIONS() { return table_array(register_groups().registers); }

void HKEYSET(const Value& table) {
    // Parsing comes before the release because it can throw; by then no key may have been unbound
    // yet.
    Table t = table_of(table, "HKEYSET");
    HKKEYUNSET();
    register_groups().hot_keys = std::move(t);
    HKKEYSET();
}

void EWGRSET(const Value& table) {
    Table t = table_of(table, "EWGRSET");
    EGKEYUNSET();
    register_groups().registers = std::move(t);
    // With an empty stack there is no group to switch within, so the register keys stay unbound
    // until `SET_T` runs inside one.
    if (register_groups().depth > 0) EGKEYSET();
}

std::optional<GroupEntry> HKEYCHANGE(int old_key, int new_key, EntrySpec spec) {
    return change(register_groups().hot_keys, old_key, new_key, std::move(spec), false);
}
std::optional<GroupEntry> EWGRCHANGE(int old_key, int new_key, EntrySpec spec) {
    return change(register_groups().registers, old_key, new_key, std::move(spec), true);
}

// The pointer is good only until the register table changes, which is why `EWGRDO` copies the
// entry before running it.
const GroupEntry* GETEWID(int key) { return register_groups().registers.find(key); }
const GroupEntry* GETFUNC(int key) { return register_groups().hot_keys.find(key); }
bool EVALCONDEWID(int key) {
    const GroupEntry* e = GETEWID(key);
    return e && condition_holds(*e);
}
bool EVALCONDFUNC(int key) {
    const GroupEntry* e = GETFUNC(key);
    return e && condition_holds(*e);
}

// ---------------------------------------------------------------- key binding

namespace {

// The handler holds just the code and its kind, not the entry, so it keeps no pointer into a table
// that may change. Without a console nothing is bound or recorded.
void bind(int code, bool hot) {
    if (!rt::has_console()) return;
    rt::console().set_key(code, [code, hot](const rt::KeyCallContext&) {
        if (hot)
            CONDHOTKEY(code);
        else
            CONDRUNACT(code);
    });
    // Binding the same code again overwrites the flag, so a register code taken by a hot key is
    // then released with the hot keys.
    register_groups().bound[code] = hot;
}

// Releases what this module bound for the hot keys / the register keys.
void release(bool hot) {
    // Goes by the record of bindings and not by the tables, so keys are released even when their
    // entries have already been deleted.
    auto& bound = register_groups().bound;
    for (auto it = bound.begin(); it != bound.end();) {
        if (it->second != hot) {
            ++it;
            continue;
        }
        if (rt::has_console()) rt::console().set_key(it->first, {});
        // Erasing gives the next position; stepping the erased iterator would be invalid.
        it = bound.erase(it);
    }
}

}  // namespace

void HKKEYSET() {
    for (const auto& [code, e] : register_groups().hot_keys.entries()) bind(code, true);
}
void EGKEYSET() {
    for (const auto& [code, e] : register_groups().registers.entries()) bind(code, false);
}
void HKKEYUNSET() { release(true); }
// A register's code bound to a hot key is released with the hot keys.
void EGKEYUNSET() { release(false); }

void SET_T() {
    if (register_groups().depth > 0) {
        // The order matters: a hot key on the same code must be bound last to replace the
        // register's handler.
        EGKEYSET();
        HKKEYSET();
    } else {
        register_hooks().local_set();
    }
}

// The branch depends on the depth at the time of this call, so a `SET_T` made inside a group has
// to be undone while the group still runs.
void UNSET_T() {
    if (register_groups().depth > 0) {
        HKKEYUNSET();
        EGKEYUNSET();
    } else {
        register_hooks().local_unset();
    }
}

// ---------------------------------------------------------------- the stack

namespace {

StackSlot given_up() {
    StackSlot s;
    s.cleared = true;
    return s;
}

// Points into the fixed stack array. After a slot is added or removed the same pointer may
// describe another register, so fetch it again.
StackSlot* top_slot() {
    RegisterGroups& g = register_groups();
    return g.depth > 0 ? &g.stack[static_cast<std::size_t>(g.depth - 1)] : nullptr;
}

// 0-based position of the key among the slots in use, -1 when absent.
int stack_find(int key) {
    RegisterGroups& g = register_groups();
    for (int i = 0; i < g.depth; ++i)
        if (g.stack[static_cast<std::size_t>(i)].key == key) return i;
    return -1;
}

// Removes slot i; the slots above move down one.
void stack_remove(int i) {
    RegisterGroups& g = register_groups();
    // The index must lie below the depth. Removing index 1 from A, B, C leaves A, C and a given-up
    // slot, with depth 2.
    for (int j = i; j < g.depth - 1; ++j)
        g.stack[static_cast<std::size_t>(j)] = g.stack[static_cast<std::size_t>(j + 1)];
    g.stack[static_cast<std::size_t>(g.depth - 1)] = given_up();
    --g.depth;
}

// Puts the key on top: a new slot (the oldest dropped when all eight are in use), or its own slot moved up.
void stack_bring(int key) {
    RegisterGroups& g = register_groups();
    int i = stack_find(key);
    if (i < 0) {
        // Dropping the oldest brings the depth from 8 to 7, so the new slot lands on the last
        // valid index.
        if (g.depth == kStackSlots) stack_remove(0);
        g.stack[static_cast<std::size_t>(g.depth++)] = StackSlot::fresh(key);
    } else if (i < g.depth - 1) {
        // Taken out first because the removal overwrites this place. The saved order, record and
        // scope travel with the slot, which lets the register resume where it was left.
        StackSlot s = std::move(g.stack[static_cast<std::size_t>(i)]);
        stack_remove(i);
        g.stack[static_cast<std::size_t>(g.depth++)] = std::move(s);
    }
}

void clear_stack() {
    RegisterGroups& g = register_groups();
    for (auto& s : g.stack) s = given_up();
    g.depth = 0;
}

// An area number of the form engine's state: NIL (no form) gives none.
rt::dbf::WorkArea* area_of(const Value& v) {
    if (!int_of(v)) return nullptr;
    int n = *int_of(v);
    // The number comes from a stored value, so its range is checked before the workspace is asked
    // for the area.
    if (n < 1 || n > rt::dbf::kMaxAreas) return nullptr;
    auto& wa = rt::dbf::Workspace::instance().area(n);
    return wa.used() ? &wa : nullptr;
}

}  // namespace

bool ISACTIV(int key) { return stack_find(key) >= 0; }
bool ISONTOP(int key) {
    const StackSlot* t = top_slot();
    return t && t->key == key;
}

std::optional<StackSlot> SETIMAGE(const StackSlot& slot) {
    StackSlot* t = top_slot();
    if (!t) return std::nullopt;
    return std::exchange(*t, slot);
}

bool EWGRPROLOG() {
    StackSlot* t = top_slot();
    rt::dbf::WorkArea* wa = current_area();
    // A saved order of 0 counts as nothing saved, so then neither order nor record is put back.
    if (!t || !wa || t->caller_order <= 0) return false;
    wa->set_order(t->caller_order);
    wa->go_to(static_cast<std::uint32_t>(t->caller_recno));
    rt::memvars().assign("GO_TOP", Value(false));
    return true;
}

void EWGREPILOG() {
    StackSlot* t = top_slot();
    if (!t) return;
    auto& ws = rt::dbf::Workspace::instance();
    rt::dbf::WorkArea* wa = current_area();
    // Without an open table zeros are stored, which makes the next `EWGRPROLOG` return false.
    t->caller_order = wa ? wa->order() : 0;
    t->caller_recno = wa ? static_cast<long>(wa->recno()) : 0;
    t->caller_area = ws.current_number();
}

bool ENDEWID(int item, std::optional<bool> leaving_by_switch) {
    StackSlot* t = top_slot();
    // Other items, a flag that is off and an empty stack save nothing, and the result is still
    // true.
    if (item != 9 || !leaving_by_switch.value_or(true) || !t) return true;
    auto& ws = rt::dbf::Workspace::instance();
    rt::dbf::WorkArea* parent = area_of(GETPAREA());
    // Without a header area the order stays 0, and `STARTGREWID` then places the current record
    // instead of resuming.
    t->order = parent ? parent->order() : 0;
    t->recno = parent ? static_cast<long>(parent->recno()) : 0;
    // The register's cursor row and scope: the form's, or the PRIVATE PR and S_F of the register on the screen.
    const Value form = GETNFORM();
    if (form.is_logical() && form.logical()) {
        t->row = GETPOSITION();
        t->scope = GETS_F();
    } else {
        t->row = static_cast<int>(memvar_number("PR", 0));
        const Value* sf = rt::memvars().find("S_F");
        t->scope = sf ? *sf : Value();
    }
    t->area = ws.current_number();
    t->focus = 1;
    // When the form has a detail area, its order and record go into the caller fields of the slot.
    // Focus becomes 2 only if that area is the current one.
    if (rt::dbf::WorkArea* other = area_of(GETNAREA())) {
        t->caller_order = other->order();
        t->caller_recno = static_cast<long>(other->recno());
        if (other->number() == ws.current_number()) t->focus = 2;
    }
    return true;
}

namespace {

// Records a page of the running register's window holds (1 without one).
int page_of(const RegisterState* r) {
    if (r == nullptr) return 1;
    // Rows 5 to 20 with 3 lines per record give 16 / 3 = 5 records. Both limits keep the result at
    // 1 or more and avoid a division by zero.
    return std::max(1, (r->bottom() - r->top() + 1) / std::max(r->lines_per_record(), 1));
}

}  // namespace

void POZYCJA() { POZYCJA(page_of(running_register()), ISE_F); }

// Counts the records from the current one on, then steps back only as far as needed to fill the
// page; the steps back become the cursor row. With a page of 5 and two records following,
// `forward` is 3, `after` is 2 and up to two records above are counted, so PR is at most 2. With
// four or more following, PR is 0.
void POZYCJA(int page_records, const std::function<bool()>& in_register) {
    rt::dbf::WorkArea* wa = current_area();
    // At the end of the table there is no current record to place, so the cursor row is simply 0.
    if (!wa || wa->eof()) {
        rt::memvars().assign("PR", Value::integer(0));
        return;
    }
    const long page = std::max(1, page_records);
    const std::uint32_t here = wa->recno();
    long forward = 0;
    while (forward < page && !wa->eof() && in_register()) {
        ++forward;
        wa->skip(1);
    }
    // `forward` includes the current record. The lower limit covers a current record outside the
    // register, where `forward` is 0.
    long after = std::max(0L, forward - 1);
    // The forward scan has moved the table, so the backward scan must start from the saved record
    // again.
    wa->go_to(here);
    long back = 0;
    while (back < page - 1 - after) {
        wa->skip(-1);
        // Tested after the step and before counting, so the start of the table or a record outside
        // the register does not raise the row.
        if (wa->bof() || !in_register()) break;
        ++back;
    }
    wa->go_to(here);
    rt::memvars().assign("PR", Value::integer(back));
}

void STARTGREWID() {
    StackSlot* t = top_slot();
    rt::dbf::WorkArea* wa = current_area();
    // An order of 0 means nothing was saved on leaving, so the row is worked out from the current
    // record.
    if (!t || t->order <= 0 || !wa) {
        POZYCJA();
        return;
    }
    rt::memvars().assign("PR", Value::integer(t->row));
    rt::memvars().assign("S_F", t->scope);
    // The order is set before the move, so the scope test and any later skip work in the saved
    // order from the saved record.
    wa->set_order(t->order);
    wa->go_to(static_cast<std::uint32_t>(t->recno));
    // The saved record may no longer lie in the scope, for example after an edit in another
    // register; then the start of the scope is taken.
    if (!ISINSCOPE(t->scope)) SCOPEHOME(t->scope);
    rt::memvars().assign("GO_TOP", Value(false));
    // Makes the saved position good for one start; the next one places the current record unless
    // `ENDEWID` has saved again.
    t->order = 0;
}

// ---------------------------------------------------------------- the runner

namespace {

int last_key() { return rt::has_console() ? rt::console().last_key() : 0; }

// The end of a group, whichever way it ends.
void end_group_state() {
    RegisterGroups& g = register_groups();
    HKKEYUNSET();
    EGKEYUNSET();
    clear_stack();
    g.next_key = 0;
    g.drop_switch = true;
    g.label_width = 0;
    AHKEYDEL();
}

}  // namespace

void EWGRDO(const Value& key) {
    RT_PROC("EWGRDO");
    RegisterGroups& g = register_groups();
    // No switch is pending while the two service calls run; the requested key is set only after
    // them.
    g.next_key = 0;
    register_services().samba();
    register_services().dispmemo();
    g.next_key = int_of(key).value_or(0);
    SETEXIT(Value::integer(3));
    // Remembered so that only dialogs opened during the group are closed at the end.
    const int dialogs = dialog_depth();
    try {
        for (;;) {
            const GroupEntry* entry = g.next_key != 0 ? g.registers.find(g.next_key) : nullptr;
            // No requested key, or a key without an entry, ends the group.
            if (!entry) break;
            g.drop_switch = true;
            // Done before the action, so the routines that save and restore state find this
            // register in the top slot.
            stack_bring(g.next_key);
            GroupEntry run = *entry;  // the action may change the table
            // Cleared so that a value found after the action is a switch requested during it.
            g.next_key = 0;
            run_entry_action(run);
            AHKEYDEL();
            // Esc without a requested switch goes back one register. With A, B on the stack, B is
            // removed and A runs again from its kept slot; Esc in A then empties the stack and
            // ends the loop.
            if (g.next_key == 0 && last_key() == 27) {
                if (g.depth > 0) stack_remove(g.depth - 1);
                if (g.depth > 0) g.next_key = g.stack[static_cast<std::size_t>(g.depth - 1)].key;
            } else if (g.drop_switch && g.next_key != 0) {
                int i = stack_find(g.next_key);
                if (i >= 0) stack_remove(i);
            }
        }
    } catch (...) {
        // An error must not leave keys bound or slots in use, or later calls would act as if a
        // group still ran. The closing steps after the loop are skipped in this case.
        end_group_state();
        throw;
    }
    end_group_state();
    register_services().traces_init();
    // Dialogs opened before the group belong to the caller, so closing stops at the remembered
    // depth.
    if (rt::has_console())
        while (dialog_depth() > dialogs) DLGALERTEPILOG(rt::console());
    rt::dbf::Workspace::instance().commit_all();
}

namespace {

const rt::StateReset register_groups_reset("screen: register groups", reset_register_groups);

}  // namespace

}  // namespace hr
