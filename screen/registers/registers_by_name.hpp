// The register engine, its key bar and the forms-engine state, callable by name.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

// EWIDENGR, HACHOICE/EWCHOICE, the actions PF..., the list routines, the scope tests, the key bindings, the mouse
// tests and the forms-engine state accessors.
void register_register_functions(rt::FunctionRegistry& r);

// Registers, engine module state, hooks and forms-engine state back to a fresh process's.
void reset_register_state();

}  // namespace hr
