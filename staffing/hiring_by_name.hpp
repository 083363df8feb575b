#pragma once

namespace rt {
class FunctionRegistry;
}

namespace hr {

// Hiring, dismissal, re-hiring and transfer by name: PRZYJP, NAGLNOWY, ZWOLNP, NIEWURL, ANULZWOL, PONOPRZYJ,
// PRZENZLEC, ZWOLNZLEC, ANULZLEC.
void register_hiring_functions(rt::FunctionRegistry& r);

}  // namespace hr
