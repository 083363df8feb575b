// The search dialog's functions by name: MYLIKE, MAXWORKAREA, CRTTMPIND, DOCRTINDEX, SZUKAJ_OG.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_search_functions(rt::FunctionRegistry& r);

}  // namespace hr
