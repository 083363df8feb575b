// The leave verification of the current employee that the leave register offers (Shift+F6).
#pragma once

#include "runtime/console/console.hpp"

namespace hr {

// WE1URLGLOB: explains what the verification does, asks which leave to recompute and from which year, then runs
// WERYURLOP (found by name) for the current employee with the open HR year as the last year. WERYURLOP gives .F.
// when the employee's leave counters could not be written; that is said. True when the verification ran.
bool WE1URLGLOB(rt::Console& c);

}  // namespace hr
