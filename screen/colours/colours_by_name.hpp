// The colour scheme by name (UST_KOLORC, KOLOR, MYCOLOR, GET_COLORS, ASSIGN_COLORS, COLORGET, RUNCOLORS and the
// setters KOLORS/COLSTANDARD ... KOLORPODP/COLHELP); registering also gives the register engine its setters.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_colour_functions(rt::FunctionRegistry& r);

}  // namespace hr
