/*
 * Wraps the dispatcher's typed functions in entries that the function registry finds by name: each
 * takes its values from the argument list, calls the C++ function and returns NIL, except S2C,
 * which returns its text. The same call puts the register hooks in place, so both routes to ENDFUN
 * are set up here.
 */
#include "employees/dispatch/dispatch_by_name.hpp"

#include "employees/dispatch/dispatch.hpp"
#include "employees/dispatch/register_hooks.hpp"
#include "employees/key_help.hpp"
#include "employees/maintenance.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

namespace {
using rt::Value;
using namespace rt::args;
}  // namespace

void register_dispatch_functions(rt::FunctionRegistry& r) {
    r.add("POMOC", [](Args a) {
        POMOC(rt::console(), int_opt(a, 0));
        return Value();
    });
    r.add("ZMIENEKR", [](Args) {
        ZMIENEKR(rt::console());
        return Value();
    });
    r.add("STARTEWID", [](Args) { return Value(); });
    r.add("LOCALSET", [](Args) { return Value(); });
    r.add("LOCALUNSET", [](Args) { return Value(); });
    r.add("ENDFUN", [](Args a) {
        ENDFUN(rt::console(), arg(a, 0));
        return Value();
    });
    r.add("PODPKFUN", [](Args a) {
        PODPKFUN(text_or(a, 0));
        return Value();
    });
    // Elements that are not numbers are dropped and fractions cut off: {3, "x", 4.7} gives the ids
    // 3 and 4. A first argument that is no array gives an empty list.
    r.add("OBSINDIREO", [](Args a) {
        std::vector<int> ids;
        if (arg(a, 0).is_array())
            for (const Value& v : arg(a, 0).array_items())
                if (v.is_number()) ids.push_back(static_cast<int>(v.number()));
        OBSINDIREO(rt::console(), ids, text_or(a, 1));
        return Value();
    });
    // Both tables go back by writing into the argument slots; the size tests keep a call with
    // fewer arguments from writing past the list.
    r.add("GETFSPEC", [](Args a) {
        KeyTables t = GETFSPEC();
        if (a.size() > 0) a[0] = t.groups;
        if (a.size() > 1) a[1] = t.keys;
        return Value();
    });
    r.add("SETFSPEC", [](Args a) {
        SETFSPEC({arg(a, 0), arg(a, 1)});
        return Value();
    });
    r.add("S2C", [](Args a) { return Value(S2C(text_or(a, 0))); });
    install_dispatch_hooks();
}

}  // namespace hr
