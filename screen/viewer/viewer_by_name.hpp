// The text file viewer and its line routines by name.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_viewer_functions(rt::FunctionRegistry& r);

}  // namespace hr
