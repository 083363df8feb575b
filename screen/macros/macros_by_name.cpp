/*
 * Registers the macro functions by name and gives the register engine the two calls that unbind
 * and bind the macro keys. The wrappers turn missing arguments into the defaults of the C++
 * functions.
 */
#include "screen/macros/macros_by_name.hpp"

#include "runtime/xbase/args.hpp"
#include "screen/macros/macros.hpp"
#include "screen/registers/engine_hooks.hpp"

namespace hr {

namespace {
using rt::Value;
using namespace rt::args;

// An empty name counts as none, so the functions fall back to macro_file().
std::optional<std::string> file_arg(Args a) {
    return arg(a, 0).is_text() && !arg(a, 0).text().empty() ? std::optional<std::string>(arg(a, 0).text())
                                                            : std::nullopt;
}
}  // namespace

void register_macro_functions(rt::FunctionRegistry& r) {
    r.add("READTKLAW", [](Args a) { return READTKLAW(file_arg(a)), Value(); });
    r.add("SAVETKLAW", [](Args a) { return Value(SAVETKLAW(file_arg(a))); });
    // Without a number 0 is passed, which is outside 2 to 12 and gives NIL.
    r.add("CMPTKLAW", [](Args a) { return CMPTKLAW(int_or(a, 0, 0)); });
    r.add("CZYT_DEF_KLAW", [](Args) { return CZYT_DEF_KLAW(), Value(); });
    r.add("ZER_DEF_KLAW", [](Args) { return ZER_DEF_KLAW(), Value(); });
    r.add("DEFF", [](Args) { return DEFF(), Value(); });
}

void install_macro_services() {
    // Changes a copy of the services set now, so the others stay as they are.
    auto s = register_services();
    s.macros_off = [] { ZER_DEF_KLAW(); };
    s.macros_on = [] { CZYT_DEF_KLAW(); };
    set_register_services(std::move(s));
}

}  // namespace hr
