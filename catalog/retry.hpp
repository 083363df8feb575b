// The timed retry loop under every wait for another station: a table held exclusively elsewhere, a record or table
// lock, an append. The budget is in seconds; each failed attempt takes 0.5 from it and shows a text on the last
// screen row; Esc gives up at once.
#pragma once

#include <functional>
#include <string>

namespace hr {

struct RetryLoop {
    // One attempt: true when the loop may stop (done, or a failure that waiting cannot cure).
    std::function<bool()> attempt;
    // The status-line text after a failed attempt, given the seconds left.
    std::function<std::string(double seconds_left)> message;
    double budget = 5.0;
    // Between attempts: false waits up to half a second for a key (the opener); true sounds the 200 Hz tone of
    // 5.1 clock ticks instead and takes a waiting key (the lock loops). The lock loops also stop before the text
    // once nothing is left, so a budget of 5 makes eleven attempts with ten texts and a budget of 0 one silent
    // attempt; the question comes as soon as the seconds reach 0, with the status row cleared.
    bool tone_pause = false;
    // When the budget is spent: asked whether to start it again (the lock loops' question); empty gives up. In the
    // lock loops one more attempt follows a refusal.
    std::function<bool()> ask_again;
};

// Runs the loop; true when an attempt said stop, false when the budget ran out or the user pressed Esc. The last
// screen row is put back afterwards.
bool run_retry(const RetryLoop& loop);

// The wait budget in a PUBLIC variable (PRNTF, PRNTR): its value when it is a number, else 5 seconds.
double wait_budget(const char* variable);

}  // namespace hr
