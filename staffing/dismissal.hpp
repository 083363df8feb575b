// Moving an employee between the views of the employee register: dismissal, cancelling it, re-hiring, hiring a
// contractor as an employee, the transfer to the contractors, the end of a contractor's cooperation and its
// cancellation. Each works on the current PRACOW record: it asks every question and runs every check first, then
// takes every record it changes, and only then writes them all (nothing is written when a record cannot be had).
#pragma once

#include <string_view>

#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"

namespace hr {

void ZWOLNP(rt::Console& c);
void ANULZWOL(rt::Console& c);
void PONOPRZYJ(rt::Console& c);
void PRZENZLEC(rt::Console& c);
void ZWOLNZLEC(rt::Console& c);
void ANULZLEC(rt::Console& c);

// The untaken-leave warning of the dismissal dialog (final check pass only): true to go on, false when the user
// answered "Nie" to "UWAGA!!! Na dzień ... niewykorzystany ...".
bool NIEWURL(rt::Console& c, bool final_pass, std::string_view employee, rt::Date date);

// The untaken leave NIEWURL weighs, in hours ((d - POZOSTAJE) x h + b); above 0 asks.
double untaken_leave_hours(std::string_view employee, rt::Date date);

}  // namespace hr
