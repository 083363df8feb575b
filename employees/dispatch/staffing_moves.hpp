// The moves of an employee between the register's views that the card register's hot keys start: built above the
// employee tables (staffing/, which also writes the declarations they need), installed at start-up.
#pragma once

#include <functional>

#include "runtime/console/console.hpp"

namespace hr {

struct StaffingMoves {
    std::function<void(rt::Console&)> cancel_dismissal;           // Ctrl+F4, dismissed view
    std::function<void(rt::Console&)> end_cooperation;            // Ctrl+F4, contractors' view, no end date yet
    std::function<void(rt::Console&)> cancel_end_of_cooperation;  // Ctrl+F4, contractors' view, an end date set
    std::function<void(rt::Console&)> rehire;                     // Ctrl+F6, dismissed and contractors' views
    std::function<void(rt::Console&)> to_contractors;             // Ctrl+F6, employed view
};

// The moves installed (none before start-up: a key whose move is missing says "Ta funkcja nie jest jeszcze
// dostępna"); gives back the ones it replaces.
StaffingMoves set_staffing_moves(StaffingMoves moves);
const StaffingMoves& staffing_moves();
// Runs the move, or says that it is not there.
void run_staffing_move(rt::Console& c, const std::function<void(rt::Console&)>& move);

}  // namespace hr
