// The colour scheme by name (UST_KOLORC, KOLOR, MYCOLOR, GET_COLORS, ASSIGN_COLORS, COLORGET, RUNCOLORS and the
// setters KOLORS/COLSTANDARD ... KOLORPODP/COLHELP).
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_colour_functions(rt::FunctionRegistry& r);
// The register engine's colour setters (KOLOR1, KOLORS).
void install_colour_services();

}  // namespace hr
