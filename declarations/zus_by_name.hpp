// The insurance forms' functions that the system calls by name; also installs their KEDU block writers.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_zus_functions(rt::FunctionRegistry& r);

}  // namespace hr
