// The start-up's functions by name.
#pragma once

namespace hr {

// Registers the functions of this subsystem that the system calls by name (expressions, callbacks, INIT/EXIT
// procedures) in the runtime's function registry. Idempotent.
void register_startup_functions();

}  // namespace hr
