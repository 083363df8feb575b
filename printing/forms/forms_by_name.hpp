// The form printer's functions by name.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

// Registers W_FORM, WYDRFOR, WNAGFR, WLINFR, WSTOPAFR, EXCODENUM, OTWZB, NAMEFOR, GRAPHINIT, FRMWININITPRN, the
// dormant GETDEFHEADER, READFORM and GRAPHPRINT, and the hooks W_FORM1 (the emission mode) and LSPEC (the value of
// an "SPE" field: "" here; a report module may replace it).
void register_form_print_functions(rt::FunctionRegistry& r);

}  // namespace hr
