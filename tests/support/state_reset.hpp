// Every test starts from a fresh process's state: a listener that the test programs' main() installs puts each
// state object back after every test, so tests pass in any order (CI runs them shuffled) and repeated.
#pragma once

namespace testsupport {

// The runtime's state objects: work areas (with SET DELETED and SOFTSEEK) and the table driver, variables, the
// function registry, the expressions' table access, the SET values, the reader's settings, the output device, the
// registry file, the drive map.
void reset_runtime_state();
// The runtime's and the system's (alert hooks, catalogue, opener, dialogs, forms, output routing, start-up ...).
// Only in the test programs that link the system.
void reset_system_state();

// Runs the tests of this program with `reset` called after each one.
int run_tests(int argc, char** argv, void (*reset)());

}  // namespace testsupport
