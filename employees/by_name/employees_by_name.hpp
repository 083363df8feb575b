// The employee functions that the system calls by name.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_employee_functions(rt::FunctionRegistry& r);

}  // namespace hr
