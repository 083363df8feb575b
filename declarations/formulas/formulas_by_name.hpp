#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

// The formula functions by name (they are the report look-ups of report and form texts).
void register_formula_functions(rt::FunctionRegistry& r);

}  // namespace hr
