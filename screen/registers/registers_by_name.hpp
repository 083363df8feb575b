// The register engine, its key bar and the forms-engine state, callable by name.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

// EWIDENGR, HACHOICE/EWCHOICE, the actions PF..., the list routines, the scope tests, the key bindings, the mouse
// tests and the forms-engine state accessors.
void register_register_functions(rt::FunctionRegistry& r);

}  // namespace hr
