// The absence functions the system calls by name.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_absence_functions(rt::FunctionRegistry& r);

}  // namespace hr
