// What the register engine calls by fixed names in this module (STARTEWID, LOCALSET, LOCALUNSET do nothing here;
// ENDFUN refreshes what a deletion in a per-employee register changed) and the card page switch.
#pragma once

#include "runtime/console/console.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// ENDFUN(letter): after "Kasuj" ("K") by the register code NT: "POPS" the header redrawn and the leave of the
// open HR year recomputed; "POPI" the employee's disability degree of today stored and the header redrawn;
// "POPZ" and "ABSENC" the seniority verified and the leave recomputed. A step whose function is not there yet is
// left out.
void ENDFUN(rt::Console& c, const rt::Value& letter);

// ZMIENEKR: the next card page (5 goes back to 1; page 3 is not in the contractors' view) into slot 4, the rows
// 4 to 23 cleared and the register drawn again.
void ZMIENEKR(rt::Console& c);

// Installs STARTEWID, ENDFUN, LOCALSET and LOCALUNSET into the register engine's hooks.
void install_dispatch_hooks();

}  // namespace hr
