// Hiring: the five-page wizard over the card form that enters a new employee with its first rows, then offers the
// supplementary registers, the contract and the registration form.
#pragma once

#include "employees/card/card_value.hpp"
#include "runtime/console/console.hpp"

namespace hr {

void PRZYJP(rt::Console& c);

// The employee header's values from a card value, in the highlight colour.
void NAGLNOWY(rt::Console& c, const CardValue& v);

}  // namespace hr
