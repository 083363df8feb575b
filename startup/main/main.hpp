// The program's entries: the personnel module's main loop (the login, the data-set choice and the main menu, again
// until the end of work) and the menu shell's (mode "M": the user's menu script).
#pragma once

#include "runtime/xbase/value.hpp"

namespace hr {

// STARTER(module, mode, last argument): true only on the first call after a successful login.
bool STARTER(int module, const rt::Value& mode, const rt::Value& last_argument);

// The main loop; the exit status it ends with (0 after the end of work or an abandoned login / data-set choice).
int run_main(const rt::Value& last_argument);
// MAIN: run_main, then every table committed and the program ended with its status.
[[noreturn]] void MAIN(const rt::Value& last_argument);

// The menu shell's loop, after the start-up of mode "M": the menus until the end question is answered "Tak"; 0.
int run_menu_shell(const rt::Value& last_argument);

}  // namespace hr
