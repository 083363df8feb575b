// The leave rules and balances that the system calls by name.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_leave_functions(rt::FunctionRegistry& r);

}  // namespace hr
