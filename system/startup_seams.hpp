// The start-up's seams upward (startup/menus/menu_actions.hpp, startup/program/program_services.hpp) bound to the
// subsystems that own the operations.
#pragma once

namespace hr {

// Installs the menus' actions and the program's services; register_system_functions() runs it.
void install_startup_seams();

}  // namespace hr
