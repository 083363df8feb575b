// The key dispatcher's functions by name, and the register engine's fixed-name hooks installed.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_dispatch_functions(rt::FunctionRegistry& r);

}  // namespace hr
