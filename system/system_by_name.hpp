// Every function the system calls by name (expressions, register callbacks, hooks with fixed names) is
// registered here, explicitly, once at start-up, before any expression that names one is compiled.
#pragma once

namespace hr {

// Installs the work areas as the expressions' table access and registers the functions of every subsystem in
// the runtime's function registry. Idempotent.
void register_system_functions();

}  // namespace hr
