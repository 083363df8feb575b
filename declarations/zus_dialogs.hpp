// The pages on which the insurance forms are corrected before they are written, laid out like the paper forms.
// Each returns true when the last page was left (the values then hold the acceptance's conversions); Esc leaves
// the values as they were and gives false.
#pragma once

#include <vector>

#include "declarations/zus_forms.hpp"
#include "runtime/console/console.hpp"

namespace hr {

// Single employee: three pages; the group: the one dialog "Dane do formularza ZUA" (registration, choice,
// identifier box, date of filling). `identifier` is the box's value before and after.
bool DANEZUA(rt::Console& c, ZuaForm& f, bool single, bool& identifier);
bool DANEZZA(rt::Console& c, ZzaForm& f);
bool DANEZWUA(rt::Console& c, ZwuaForm& f);
// Two members a page; the list is edited in place.
bool DANEZCNA(rt::Console& c, ZcnaForm& f, std::vector<ZcnaMember>& members);

}  // namespace hr
