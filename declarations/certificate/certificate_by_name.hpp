// The work certificate's and the certificate parameters' functions made callable by name.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_certificate_functions(rt::FunctionRegistry& r);

}  // namespace hr
