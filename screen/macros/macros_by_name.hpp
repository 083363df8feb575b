// The function-key macros by name (READTKLAW, SAVETKLAW, CMPTKLAW, CZYT_DEF_KLAW, ZER_DEF_KLAW, DEFF);
// registering also gives the register engine its macro switch.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_macro_functions(rt::FunctionRegistry& r);

}  // namespace hr
