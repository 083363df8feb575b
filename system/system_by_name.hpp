// Every function the system calls by name (expressions, register callbacks, hooks with fixed names) is
// registered here, explicitly, once at start-up, before any expression that names one is compiled.
#pragma once

namespace hr {

// Installs the work areas as the expressions' table access and registers the functions of every subsystem in
// the runtime's function registry. Runs once; later calls do nothing.
void register_system_functions();
// After the registry was put back to the standard functions (rt::reset_functions): the next
// register_system_functions() registers everything again.
void reset_system_functions();

}  // namespace hr
