// Registration of the data-set and parameter-store functions the system calls by name.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_dataset_functions(rt::FunctionRegistry& r);
void register_store_functions(rt::FunctionRegistry& r);

}  // namespace hr
