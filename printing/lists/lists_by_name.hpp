// The list prints, the column layout, the temporary reports and the report object, callable by name.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_list_functions(rt::FunctionRegistry& r);

}  // namespace hr
