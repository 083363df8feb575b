// Every function the system calls by name (expressions, register callbacks, hooks with fixed names) is
// registered here, explicitly, once at start-up, before any expression that names one is compiled.
#pragma once

namespace hr {

// Installs the work areas as the expressions' table access and registers the functions of every subsystem in
// the runtime's function registry. Runs once; later calls do nothing.
void register_system_functions();
// The screen's services that other pieces reach through hooks: the dialogs' alert and choice, the help line and F1
// of the forms and the key bar, the register engine's colours, key macros and DISPMEMO. register_system_functions()
// installs them too; a program that starts a screen installs them itself, so that it never depends on that.
void install_screen_services();
// After the registry was put back to the standard functions (rt::reset_functions): the next
// register_system_functions() registers everything again.
void reset_system_functions();

}  // namespace hr
