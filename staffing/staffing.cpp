/*
 * Fills a StaffingMoves with five staffing functions and hands it to set_staffing_moves, through
 * which the part below reaches them.
 */
#include "staffing/staffing.hpp"

#include <utility>

#include "employees/dispatch/staffing_moves.hpp"
#include "staffing/dismissal.hpp"

namespace hr {

void install_staffing() {
    StaffingMoves m;
    m.cancel_dismissal = ANULZWOL;
    m.end_cooperation = ZWOLNZLEC;
    m.cancel_end_of_cooperation = ANULZLEC;
    m.rehire = PONOPRZYJ;
    m.to_contractors = PRZENZLEC;
    set_staffing_moves(std::move(m));
}

}  // namespace hr
