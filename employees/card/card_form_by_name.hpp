// The card form and save made callable by name: the register callbacks US_PRACOW, GT_PRACOW, RP_PRACOW (the
// register registers SP_PRACOW) and the card's own functions.
#pragma once

namespace rt {
class FunctionRegistry;
}

namespace hr {

void register_card_form_functions(rt::FunctionRegistry& r);

}  // namespace hr
