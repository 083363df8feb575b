// The start-up subsystem's state for the whole run: the session (who is logged in, which data set is chosen) and
// the navigation and form traces. The parts of the start-up keep their own state beside it (the module identity,
// the parameter registry, the users'); reset_startup_state (program/program.hpp) puts them all back.
#pragma once

#include <string>

#include "startup/trace.hpp"

namespace hr {

// Filled by the login and the data-set choice; until then both are empty. The parameter registry reads the data
// set for its per-data-set suffix and the user where a caller gives none.
struct Session {
    std::string user;     // the logged user's identifier
    std::string dataset;  // the current data-set number (as SETDRVRPAR(1) gives it)
};

struct StartupState {
    Session session;
    NavigationTrace trace;
    FormTrace form_trace;
};

StartupState& startup_state();
inline Session& session() { return startup_state().session; }

}  // namespace hr
