// The screen frame by name (RAMA, RAMA0, RAMA1, S, DISPMEMO, SUKS, SHADOW); registering also gives the register
// engine DISPMEMO.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_frame_functions(rt::FunctionRegistry& r);

}  // namespace hr
