/*
 * Holds the process's one set of installed services, which callers read by reference and owners
 * replace as a whole; a state reset empties it.
 */
#include "startup/program_services.hpp"

#include <utility>

#include "runtime/state/state_reset.hpp"

namespace hr {

namespace {
ProgramServices& installed() {
    // Created on first use, so it can be reached during static initialisation.
    static ProgramServices s;
    return s;
}
}  // namespace

const ProgramServices& program_services() { return installed(); }

ProgramServices set_program_services(ProgramServices services) {
    return std::exchange(installed(), std::move(services));
}

void reset_program_services() { installed() = {}; }

namespace {

const rt::StateReset program_services_reset("startup: program services", reset_program_services);

}  // namespace

}  // namespace hr
