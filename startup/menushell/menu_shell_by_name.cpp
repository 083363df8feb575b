// The menu shell's functions the system calls by name.
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "startup/menushell/menu_shell.hpp"

namespace hr {

namespace {

using namespace rt::args;
using rt::Value;

// Wraps a callable for the registry: the body runs, its result is dropped and an empty Value goes
// back to the caller. The callable is copied into the closure, so nothing refers to the temporary
// passed at registration.
template <class F>
rt::Function nil(F f) {
    return [f](Args a) {
        f(a);
        return Value();
    };
}

}  // namespace

void register_menu_shell_functions(rt::FunctionRegistry& r) {
    r.add("START_MENU", nil([](Args) { START_MENU(); }));
    r.add("INFOMENU", nil([](Args) { INFOMENU(); }));
    r.add("PYT_KONIEC", [](Args) { return Value(PYT_KONIEC()); });
    r.add("ZMIANA_UZYTK", nil([](Args) { ZMIANA_UZYTK(); }));
    r.add("UST_ZEGARA", nil([](Args) { UST_ZEGARA(); }));
    r.add("UST_KL_DIS", nil([](Args) { UST_KL_DIS(); }));
    // The items are taken from the shared shell state at the moment of the call, not at
    // registration, so the menu loaded by then is the one used. GETEXEFROMMENU below reads them
    // the same way.
    r.add("SHOWINFOVERS", nil([](Args) { SHOWINFOVERS(menu_shell_state().menu.items); }));
    // Without a path in the first argument the script's own file is taken, and menu_script_file()
    // is asked again on each call.
    r.add("STRUCTMENU", [](Args a) { return STRUCTMENU(text_or(a, 0, menu_script_file())); });
    r.add("GETEXEFROMMENU", [](Args) {
        rt::Array out;
        for (const std::string& p : GETEXEFROMMENU(menu_shell_state().menu.items)) out.push_back(Value(p));
        return Value::array(std::move(out));
    });
    // Left-out arguments count as 0, so a call without arguments asks for level 0, row 0.
    r.add("MENU_Y", [](Args a) { return Value::integer(MENU_Y(int_or(a, 0, 0), int_or(a, 1, 0))); });
    r.add("MENU_X", [](Args a) { return Value::integer(MENU_X(int_or(a, 0, 0), int_or(a, 1, 0))); });
    r.add("CLEAR_LEVEL", nil([](Args) { CLEAR_LEVEL(); }));
    r.add("ACOMP", [](Args a) { return Value(ACOMP(arg(a, 0), arg(a, 1))); });
    r.add("KOMUNIKAT", [](Args a) { return Value(KOMUNIKAT(text_or(a, 0), text_or(a, 1))); });
    r.add("SETUSERH", nil([](Args a) { SETUSERH(arg(a, 0)); }));
    r.add("GETSTARTERMODE", [](Args) { return Value(GETSTARTERMODE()); });
    r.add("KELPNOTIFIER", [](Args a) { return Value::integer(KELPNOTIFIER(int_or(a, 0, 0), int_or(a, 1, 0))); });
    r.add("VERIFYCLOSE", [](Args) { return Value(VERIFYCLOSE()); });
    r.add("TESTNOTIF", nil([](Args a) { TESTNOTIF(int_or(a, 0, 0)); }));
}

}  // namespace hr
