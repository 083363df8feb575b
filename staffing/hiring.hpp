// Hiring: the five-page wizard over the card form that enters a new employee with its first rows, then offers the
// supplementary registers, the contract and the registration form.
#pragma once

#include "employees/card/card_value.hpp"
#include "runtime/console/console.hpp"

namespace hr {

void PRZYJP(rt::Console& c);

// The hire once its number is read: the five pages, the number checked again, then every record of the new
// employee taken and written (`v` holds the number and what the pages edit). A record that cannot be had writes
// nothing and brings the pages back from page 1 with every value. False when the person gave up.
bool hire_employee(rt::Console& c, CardValue& v);
// After a hire: the supplementary registers, the contract and the registration form, as the HR parameters say.
void after_hire(rt::Console& c);

// The employee header's values from a card value, in the highlight colour.
void NAGLNOWY(rt::Console& c, const CardValue& v);

}  // namespace hr
