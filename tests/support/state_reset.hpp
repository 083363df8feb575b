// Every test starts from a fresh process's state: a listener that the test programs' main() installs puts each
// state object back after every test, so tests pass in any order (CI runs them shuffled) and repeated.
#pragma once

namespace testsupport {

// Every reset the state objects linked into this program registered where they are made (runtime/state): the
// runtime's (work areas, variables, the function registry, the SET values ...) and, in the programs that link the
// system, the system's (alert hooks, catalogue, dialogs, forms, registers, start-up ...).
void reset_process_state();

// Runs the tests of this program with `reset` called after each one.
int run_tests(int argc, char** argv, void (*reset)());

}  // namespace testsupport
