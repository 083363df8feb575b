/*
 * Holds one process-wide set of form values and gives it out through small get and set functions,
 * to C++ callers directly and to callers by name through the registry at the end. The values live
 * in a single object behind `st()`, with one part for the header and one for the item lines.
 * Functions without a part letter work on the header or on the part `slave_selected` points to.
 * The scope pair also looks at the running flag: it uses the header's block while a form runs,
 * otherwise the current engine's variable. Resetting puts a default-built object in place, which
 * stands for "no form".
 */
#include "screen/registers/form_state.hpp"

#include <utility>

#include "common/alert_hook.hpp"
#include "common/money.hpp"
#include "runtime/console/console.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "screen/registers/engine_internal.hpp"
#include "screen/registers/groups.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// One part of a form: the header (P) or the item lines (N).
struct FormPart {
    // The group code reads this as a work area number; NIL, a number out of range or an unused
    // area counts as no area there.
    Value area;
    Value top, left, bottom, right;  // the rectangle
    Value rows_per_record, visible;
    Value scope;                   // the scope block
    Value cargo = Value::array();  // a copy of the field descriptions
};

struct FormState {
    Value running;  // NIL until a register or a form sets it
    int exit = 0;
    bool slave_selected = false;
    // Records above the current one in the active part, so 0 is the first record shown;
    // `GETGETPOS` turns it into a screen row.
    int position = 0;
    Value refresh, std_print;
    FormPart p, n;
};

// The object is built on first use, so code that runs during static initialisation can call this
// without depending on the order of the source files.
FormState& st() {
    static FormState s;
    return s;
}

// The type is tested before the value is read, so NIL counts as not running.
bool form_running() { return st().running.is_logical() && st().running.logical(); }

}  // namespace

// The first call returns NIL. As the parameter is a bool, NIL cannot be put back this way; a saved
// NIL passed by name becomes .F.
Value SETNFORM(bool running) {
    Value old = st().running;
    st().running = Value(running);
    return old;
}
Value GETNFORM() { return st().running; }

bool SETEXIT(const Value& n) {
    // The range is tested before the last cast, and the cast then catches fractions: 3 passes, 2.5
    // becomes 2, differs and is refused. A refused value leaves the stored code as it was.
    if (!n.is_number() || n.number() < 0 || n.number() > 3 || n.number() != static_cast<int>(n.number())) {
        show_alert("Błędny parametr"_cp);
        return false;
    }
    st().exit = static_cast<int>(n.number());
    return true;
}
int GETEXIT() { return st().exit; }

Value SETS_F(const Value& block) {
    // Read before the write and by the same choice of place, so the result is the block this call
    // replaces. With neither a form nor an engine the new block is dropped and NIL comes back.
    Value old = GETS_F();
    if (!block.is_block()) return old;
    if (form_running())
        st().p.scope = block;
    else if (current_engine() != nullptr)
        current_engine()->var(Var::Scope) = block;
    return old;
}

Value GETS_F() {
    if (form_running()) return st().p.scope;
    if (Engine* e = current_engine()) return e->var(Var::Scope);
    return Value();
}

Value GETPAREA() { return st().p.area; }
Value GETNAREA() { return st().n.area; }
bool GETSLAVEAREA() { return st().slave_selected; }
int SETPOSITION(int row) {
    int old = st().position;
    st().position = row;
    return old;
}
int GETPOSITION() { return st().position; }
Value GETXWP() { return st().p.top; }
Value GETXWK() { return st().p.bottom; }
Value GETXIL() { return st().p.visible; }

namespace {

// Any letter other than 'N' selects the header.
FormPart& part(char which) { return which == 'N' ? st().n : st().p; }
// The part whose table is selected.
char active_part() { return st().slave_selected ? 'N' : 'P'; }

// The clone keeps later changes to the caller's array out of the stored descriptions. Anything but
// an array is stored as an empty array, so `cargo` stays an array.
Value cargo_copy(const Value& fields) { return fields.is_array() ? rt::clone_value(fields) : Value::array(); }

}  // namespace

Value SETCARGO(const Value& fields) { return SETCARGOP(fields); }

Value SETAREA(char which, const Value& area) { return std::exchange(part(which).area, area); }
Value GETCARGO() { return part(active_part()).cargo; }
Value GETCARGOOF(char which) { return part(which).cargo; }
Value SETCARGOOF(char which, const Value& fields) { return std::exchange(part(which).cargo, cargo_copy(fields)); }
Value SETCARGOP(const Value& fields) { return SETCARGOOF('P', fields); }

Value SETCARGOITEM(char which, const Value& n, const Value& value) {
    Value& cargo = part(which).cargo;
    if (!n.is_number() || !cargo.is_array()) return Value();
    // A fraction is cut off, so 2.9 addresses item 2. With three items, 3 replaces `items[2]`,
    // while 0 and 4 change nothing and give NIL.
    auto i = static_cast<std::size_t>(n.number());
    rt::Array& items = cargo.array_items();
    if (i < 1 || i > items.size()) return Value();
    return std::exchange(items[i - 1], value);
}

Value SETREFRESH(const Value& flag) { return std::exchange(st().refresh, flag); }
Value GETSTDPRINT() { return st().std_print; }
Value SETSTDPRINT(const Value& flag) { return std::exchange(st().std_print, flag); }

// Writes the named part whether or not a form runs, unlike `SETS_F`, which may go to the engine
// instead.
Value SETSCOPEOF(char which, const Value& block) {
    Value old = part(which).scope;
    if (block.is_block()) part(which).scope = block;
    return old;
}
Value GETSCOPEOF(char which) { return part(which).scope; }

Value GETXYOF(char which) {
    const FormPart& f = part(which);
    // NIL stands only for a wholly unset rectangle; a partly set one comes back as four items with
    // NIL in the gaps.
    if (f.top.is_nil() && f.left.is_nil() && f.bottom.is_nil() && f.right.is_nil()) return Value();
    return Value::array({f.top, f.left, f.bottom, f.right});
}
Value SETXYOF(char which, const Value& rect) {
    Value old = GETXYOF(which);
    if (!rect.is_array()) return old;
    const rt::Array& r = rect.array_items();
    FormPart& f = part(which);
    Value* items[] = {&f.top, &f.left, &f.bottom, &f.right};
    // Missing items become NIL and extra ones are ignored: {5, 0} sets top and left and clears
    // bottom and right. An empty array clears the rectangle, whereas NIL as the argument leaves it
    // unchanged.
    for (std::size_t i = 0; i < 4; ++i) *items[i] = i < r.size() ? r[i] : Value();
    return old;
}
Value GETXY() { return GETXYOF(active_part()); }
Value SETXY(const Value& rect) { return SETXYOF(active_part(), rect); }
Value GETXILOF(char which) { return part(which).visible; }
Value GETXWPOF(char which) { return part(which).top; }
Value GETXWKOF(char which) { return part(which).bottom; }

// The screen row of the current record: the active part's top row, the rows of the records above it.
Value GETGETPOS() {
    const FormPart& f = part(active_part());
    if (!f.top.is_number()) return Value();
    // One row per record is assumed when none is set. With top 5, position 3 and 2 rows per record
    // the result is 5 + 3 * 2 = 11.
    int rows = f.rows_per_record.is_number() ? static_cast<int>(f.rows_per_record.number()) : 1;
    return Value::integer(static_cast<int>(f.top.number()) + st().position * rows);
}

bool ISGZNUM(const Value& v) { return v.is_number() && GT(v.number(), 0, 4); }
Value F_TOEWID() { return Value(); }

void F_SETT() {
    register_services().macros_off();
    SET_T();
}

void F_UNSETT() {
    // The group release in `UNSET_T` frees only the codes recorded in `bound`, so F10 is released
    // separately here.
    if (rt::has_console()) rt::console().set_key(rt::key::F10, {});
    UNSET_T();
    register_services().macros_on();
}

void reset_form_state() { st() = FormState{}; }

void register_form_state_functions(rt::FunctionRegistry& r) {
    using Args = std::span<Value>;
    // A missing argument reads as NIL, so a short call by name behaves like one that passes NIL.
    auto arg = [](Args a, std::size_t i) { return i < a.size() ? a[i] : Value(); };
    r.add("SETNFORM", [arg](Args a) {
        Value v = arg(a, 0);
        return SETNFORM(v.is_logical() && v.logical());
    });
    r.add("GETNFORM", [](Args) { return GETNFORM(); });
    r.add("SETEXIT", [arg](Args a) { return Value(SETEXIT(arg(a, 0))); });
    r.add("GETEXIT", [](Args) { return Value::integer(GETEXIT()); });
    r.add("SETS_F", [arg](Args a) { return SETS_F(arg(a, 0)); });
    r.add("GETS_F", [](Args) { return GETS_F(); });
    r.add("GETPAREA", [](Args) { return GETPAREA(); });
    r.add("GETNAREA", [](Args) { return GETNAREA(); });
    r.add("GETSLAVEAREA", [](Args) { return Value(GETSLAVEAREA()); });
    r.add("SETPOSITION", [arg](Args a) {
        Value v = arg(a, 0);
        // Without a number the position stays and its current value is returned, so the caller
        // gets a number either way.
        return Value::integer(v.is_number() ? SETPOSITION(static_cast<int>(v.number())) : GETPOSITION());
    });
    r.add("GETPOSITION", [](Args) { return Value::integer(GETPOSITION()); });
    r.add("GETXWP", [](Args) { return GETXWP(); });
    r.add("GETXWK", [](Args) { return GETXWK(); });
    r.add("GETXIL", [](Args) { return GETXIL(); });
    r.add("SETCARGO", [arg](Args a) { return SETCARGO(arg(a, 0)); });
    // The further accessors: P the header, N the item lines; each setter gives back the old value.
    for (char w : {'N', 'P'}) {
        const std::string s(1, w);
        // The lambdas outlive the loop, so each must hold its own copy of `w`. For 'N' this line
        // registers SETNAREA, for 'P' SETPAREA.
        r.add("SET" + s + "AREA", [arg, w](Args a) { return SETAREA(w, arg(a, 0)); });
        r.add("GETCARGO" + s, [w](Args) { return GETCARGOOF(w); });
        r.add("SETCARGO" + s, [arg, w](Args a) { return SETCARGOOF(w, arg(a, 0)); });
        r.add("SET" + s + "CARGO", [arg, w](Args a) { return SETCARGOITEM(w, arg(a, 0), arg(a, 1)); });
        r.add("SETS_F" + s, [arg, w](Args a) { return SETSCOPEOF(w, arg(a, 0)); });
        r.add("GETS_F" + s, [w](Args) { return GETSCOPEOF(w); });
        r.add("GETXY" + s, [w](Args) { return GETXYOF(w); });
        r.add("SETXY" + s, [arg, w](Args a) { return SETXYOF(w, arg(a, 0)); });
        r.add("GETXIL" + s, [w](Args) { return GETXILOF(w); });
        r.add("GETXWP" + s, [w](Args) { return GETXWPOF(w); });
        r.add("GETXWK" + s, [w](Args) { return GETXWKOF(w); });
    }
    r.add("GETCARGO", [](Args) { return GETCARGO(); });
    r.add("SETREFRESH", [arg](Args a) { return SETREFRESH(arg(a, 0)); });
    r.add("GETSTDPRINT", [](Args) { return GETSTDPRINT(); });
    r.add("SETSTDPRINT", [arg](Args a) { return SETSTDPRINT(arg(a, 0)); });
    r.add("GETXY", [](Args) { return GETXY(); });
    r.add("SETXY", [arg](Args a) { return SETXY(arg(a, 0)); });
    r.add("GETGETPOS", [](Args) { return GETGETPOS(); });
    r.add("ISGZNUM", [arg](Args a) { return Value(ISGZNUM(arg(a, 0))); });
    r.add("F_TOEWID", [](Args) { return F_TOEWID(); });
    r.add("F_SETT", [](Args) {
        F_SETT();
        return Value();
    });
    r.add("F_UNSETT", [](Args) {
        F_UNSETT();
        return Value();
    });
}

namespace {

const rt::StateReset form_state_reset("screen: register form state", reset_form_state);

}  // namespace

}  // namespace hr
