// The functions catalogue rows call by name: TOUE and the fills of the personnel tables.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_table_row_functions(rt::FunctionRegistry& r);

}  // namespace hr
