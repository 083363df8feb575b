// The print-call wrapper, the print-file manager and the page printer by name.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_print_file_functions(rt::FunctionRegistry& r);

}  // namespace hr
