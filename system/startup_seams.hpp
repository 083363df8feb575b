// The start-up's seams upward (startup/menus/menu_actions.hpp, startup/program_services.hpp) bound to the
// subsystems that own the operations, and the screen's session facts bound to the start-up's state.
#pragma once

namespace hr {

// Installs the session facts, the menus' actions, the program's services and the documents an employee's keys
// open; register_system_functions() runs it.
void install_startup_seams();

}  // namespace hr
