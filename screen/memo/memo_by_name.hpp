// The memo editor by name: MEMOEDIT.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_memo_functions(rt::FunctionRegistry& r);

}  // namespace hr
