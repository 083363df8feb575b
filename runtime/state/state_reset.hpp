// The resets of the process-wide state objects. Each state object registers, where it is made, the reset that puts
// it back as a fresh process has it:
//
//     namespace {
//     Pending& pending() { static Pending p; return p; }
//     const rt::StateReset pending_reset("absence register: a save checked and not written", [] { pending() = {}; });
//     }
//
// reset_process_state() runs them all: the test programs after every test, so tests pass in any order.
#pragma once

#include <string>
#include <vector>

namespace rt {

// The order of the resets: open tables are closed before the rest of the runtime is put back, and the runtime
// before the system above it. Within a stage the names give the order.
enum class ResetStage { Tables, Runtime, System };

class StateReset {
public:
    StateReset(const char* name, void (*reset)(), ResetStage stage = ResetStage::System);
};

void reset_process_state();

// The names of the registered resets, in their order.
std::vector<std::string> state_reset_names();

}  // namespace rt
