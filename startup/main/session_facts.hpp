// The session's facts the screen shows (screen/session_facts.hpp), from the start-up's own state.
#pragma once

namespace hr {

// Installs the module identity, the chosen data set, the logged user and the macro file as the screen's session
// facts.
void install_session_facts();

}  // namespace hr
