#include "screen/registers/form_state.hpp"

#include "common/alert_hook.hpp"
#include "runtime/console/console.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "screen/registers/engine_internal.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

struct FormState {
    Value running;  // NIL until a register or a form sets it
    int exit = 0;
    Value parent_area, slave_area;
    bool slave_selected = false;
    int position = 0;
    Value top, bottom, visible;
    Value scope;  // the header's scope block while a form runs
    Value cargo = Value::array();
};

FormState& st() {
    static FormState s;
    return s;
}

bool form_running() { return st().running.is_logical() && st().running.logical(); }

}  // namespace

Value SETNFORM(bool running) {
    Value old = st().running;
    st().running = Value(running);
    return old;
}
Value GETNFORM() { return st().running; }

bool SETEXIT(const Value& n) {
    if (!n.is_number() || n.number() < 0 || n.number() > 3 || n.number() != static_cast<int>(n.number())) {
        show_alert("Błędny parametr"_cp);
        return false;
    }
    st().exit = static_cast<int>(n.number());
    return true;
}
int GETEXIT() { return st().exit; }

Value SETS_F(const Value& block) {
    Value old = GETS_F();
    if (!block.is_block()) return old;
    if (form_running())
        st().scope = block;
    else if (current_engine() != nullptr)
        current_engine()->var(Var::Scope) = block;
    return old;
}

Value GETS_F() {
    if (form_running()) return st().scope;
    if (Engine* e = current_engine()) return e->var(Var::Scope);
    return Value();
}

Value GETPAREA() { return st().parent_area; }
Value GETNAREA() { return st().slave_area; }
bool GETSLAVEAREA() { return st().slave_selected; }
int SETPOSITION(int row) {
    int old = st().position;
    st().position = row;
    return old;
}
int GETPOSITION() { return st().position; }
Value GETXWP() { return st().top; }
Value GETXWK() { return st().bottom; }
Value GETXIL() { return st().visible; }
Value SETCARGO(const Value& fields) {
    Value old = st().cargo;
    st().cargo = fields.is_array() ? rt::clone_value(fields) : Value::array();
    return old;
}
Value F_TOEWID() { return Value(); }

void F_SETT() {
    register_services().macros_off();
    rt::call_if_registered("SET_T");
}

void F_UNSETT() {
    if (rt::has_console()) rt::console().set_key(rt::key::F10, {});
    rt::call_if_registered("UNSET_T");
    register_services().macros_on();
}

void reset_form_state() { st() = FormState{}; }

void register_form_state_functions(rt::FunctionRegistry& r) {
    using Args = std::span<Value>;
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
        return Value::integer(v.is_number() ? SETPOSITION(static_cast<int>(v.number())) : GETPOSITION());
    });
    r.add("GETPOSITION", [](Args) { return Value::integer(GETPOSITION()); });
    r.add("GETXWP", [](Args) { return GETXWP(); });
    r.add("GETXWK", [](Args) { return GETXWK(); });
    r.add("GETXIL", [](Args) { return GETXIL(); });
    r.add("SETCARGO", [arg](Args a) { return SETCARGO(arg(a, 0)); });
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
