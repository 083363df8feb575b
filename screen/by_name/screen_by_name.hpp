// The helpers of this folder registered by name, for expressions, code blocks and name-based callers.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

// Registers the rounding, amount-in-words, date, code-page, type-test, text-file, binary-file, file-name, province,
// registry and Windows-utility functions. Idempotent.
void register_screen_functions(rt::FunctionRegistry& r);

}  // namespace hr
