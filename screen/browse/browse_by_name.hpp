// The browsers and pickers by name (KELPBROWSE, MYDBDEFAULT, EWIDTAB, SZUKLIT, MYLISTCHOOSE, SZPERACZ ...).
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_browse_functions(rt::FunctionRegistry& r);

}  // namespace hr
