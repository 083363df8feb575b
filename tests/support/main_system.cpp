// main() of the system's test programs: the state objects of the system and of the runtime register their resets
// where they are made, and the same reset runs after each test.
#include "support/state_reset.hpp"

int main(int argc, char** argv) { return testsupport::run_tests(argc, argv, testsupport::reset_process_state); }
