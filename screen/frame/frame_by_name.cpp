/*
 * Makes the frame functions callable by name and plugs DISPMEMO into the register engine.
 */
#include "screen/frame/frame_by_name.hpp"

#include "runtime/xbase/args.hpp"
#include "screen/frame/frame.hpp"
#include "screen/registers/engine_hooks.hpp"

namespace hr {

namespace {
using rt::Value;
using namespace rt::args;

// nullopt for a non-text keeps an omitted title apart from an empty one.
std::optional<std::string> opt_text(Args a, std::size_t i) {
    return arg(a, i).is_text() ? std::optional<std::string>(arg(a, i).text()) : std::nullopt;
}
}  // namespace

void register_frame_functions(rt::FunctionRegistry& r) {
    // The painters return nothing, so the comma expression supplies an empty Value as the result.
    r.add("RAMA", [](Args a) { return RAMA(opt_text(a, 0), opt_text(a, 1)), Value(); });
    r.add("RAMA0", [](Args a) { return RAMA0(opt_text(a, 0), opt_text(a, 1)), Value(); });
    r.add("RAMA1", [](Args a) { return RAMA1(opt_text(a, 0)), Value(); });
    r.add("S", [](Args) { return Value(S()); });
    r.add("DISPMEMO", [](Args) { return DISPMEMO(), Value(); });
    r.add("SUKS", [](Args) { return SUKS(), Value(); });
    // Accepted by name, but draws nothing.
    r.add("SHADOW", [](Args) { return Value(); });
}

void install_frame_services() {
    // Starts from the current services and changes one entry, so the others stay installed.
    auto s = register_services();
    s.dispmemo = [] { DISPMEMO(); };
    set_register_services(std::move(s));
}

}  // namespace hr
