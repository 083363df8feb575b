// The start-up subsystem's state for the whole run: the session (who is logged in, which data set is chosen),
// the navigation and form traces, and the parameter registry's dictionary.
#pragma once

#include <string>

#include "startup/program/identity.hpp"
#include "startup/settings/params.hpp"
#include "startup/trace.hpp"
#include "startup/users/user.hpp"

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
    ParamRegistry params;
    UsersState users;
    ModuleIdentity identity;
    StarterState starter;
};

StartupState& startup_state();
// Nobody logged in, no data set, empty traces and parameter dictionary (a fresh process's state).
void reset_startup_state();
inline Session& session() { return startup_state().session; }

// Registers the functions of this subsystem that the system calls by name (expressions, callbacks, INIT/EXIT
// procedures) in the runtime's function registry. Idempotent.
void register_startup_functions();

}  // namespace hr
