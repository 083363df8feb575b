// Context help by name (GETHELPITEM, FINDHELPRECORD, GETHELPLINE, DISPHELPLINE, DISPHELPTEXT, EDITHELP, HLPPUT,
// HLPGET, HLPDEL, HLPINIT, SETHELPING, CHKFORHELP); registering also installs the help into the form hooks.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_help_functions(rt::FunctionRegistry& r);

}  // namespace hr
