#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

// The certificate of employment and the benefits report by name: ZASPRA, F_PRZECWYN, F_KWOZAS, ODMIES, ILOSCMIES,
// ZASZAS, WYPAZAS, TWORZEBAZE, TWORZRAZEM.
void register_benefit_functions(rt::FunctionRegistry& r);

}  // namespace hr
