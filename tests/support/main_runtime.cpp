/*
 * Runs this program's tests, resetting the process state after each one.
 */
#include "support/state_reset.hpp"

int main(int argc, char** argv) { return testsupport::run_tests(argc, argv, testsupport::reset_process_state); }
