// The screen frame by name (RAMA, RAMA0, RAMA1, S, DISPMEMO, SUKS, SHADOW).
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

void register_frame_functions(rt::FunctionRegistry& r);
// The register engine's DISPMEMO.
void install_frame_services();

}  // namespace hr
