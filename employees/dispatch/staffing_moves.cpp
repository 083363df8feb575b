/*
 * Holds the one installed set of staffing moves and runs a move taken from it. Installing swaps
 * the whole set and returns the former one, so a caller can put it back; the reset leaves the set
 * empty.
 */
#include "employees/dispatch/staffing_moves.hpp"

#include <utility>

#include "runtime/state/state_reset.hpp"
#include "startup/program/program.hpp"

namespace hr {

namespace {
StaffingMoves& installed_moves() {
    static StaffingMoves moves;
    return moves;
}
void reset_staffing_moves() { installed_moves() = {}; }
const rt::StateReset staffing_moves_reset("employees: staffing moves", reset_staffing_moves);
}  // namespace

StaffingMoves set_staffing_moves(StaffingMoves moves) { return std::exchange(installed_moves(), std::move(moves)); }
const StaffingMoves& staffing_moves() { return installed_moves(); }

void run_staffing_move(rt::Console& c, const std::function<void(rt::Console&)>& move) {
    if (move)
        move(c);
    else
        say_unavailable();
}

}  // namespace hr
