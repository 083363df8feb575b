/*
 * Registers POKAZZMIA for callers by name; it runs on the current console, ignores arguments and
 * returns NIL.
 */
#include <span>

#include "runtime/xbase/functions.hpp"
#include "screen/changes/change_viewer.hpp"

namespace hr {

void register_change_viewer_functions(rt::FunctionRegistry& r) {
    r.add("POKAZZMIA", [](std::span<rt::Value>) {
        POKAZZMIA(rt::console());
        return rt::Value();
    });
}

}  // namespace hr
