// The printing functions that reports and expression texts call by name.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

// Registers the destination menu and the run (WYDRUK ... KTOREIND), the preview (EKRAN0, PRZEGLADAJ and its
// movements), the print file (PRNSETOUTFILE, VALIDDEVICE), the printer module (PRNCONFGET, PRNPARGET, WINCHNG2FILE,
// WINCHNG2PRN, GETDEFPRINTERNAME, PRNWIDTH), JAKIFILTR and the hooks with empty bodies (STARTWYDR, ENDWYDR,
// KONWYDR, WYDSZUK, STARTGR), which a report module may replace. The register engine's "Wydrukuj" service is set
// to open WYDRUK.
void register_printing_functions(rt::FunctionRegistry& r);

}  // namespace hr
