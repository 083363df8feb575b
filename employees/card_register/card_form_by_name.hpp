// The card form's own functions made callable by name (the register's callbacks by name, US_PRACOW, GT_PRACOW,
// RP_PRACOW ..., come from its typed register).
#pragma once

namespace rt {
class FunctionRegistry;
}

namespace hr {

void register_card_form_functions(rt::FunctionRegistry& r);

}  // namespace hr
