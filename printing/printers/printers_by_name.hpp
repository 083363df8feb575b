// The user's printer list, the raw printer and the report options, callable by name.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_printers_functions(rt::FunctionRegistry& r);

}  // namespace hr
