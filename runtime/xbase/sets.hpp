// The live SET values of the runtime (SET DATE, CENTURY, EPOCH, EXACT, DECIMALS, FIXED), read by the evaluator and
// by the standard functions. One instance, as the runtime has one.
#pragma once

#include <string_view>

#include "runtime/format/settings.hpp"

namespace rt {

fmt::Settings& settings();

// SET <name> TO <value> by name, as `xbtool eval --set NAME=VALUE` and the system's start-up need it: EXACT,
// CENTURY, FIXED (ON/OFF, .T./.F.), DATE (a name such as ANSI or a pattern), EPOCH and DECIMALS (numbers).
// False when the name is unknown or the value does not fit it (nothing changed).
bool apply_set(std::string_view name, std::string_view value);

}  // namespace rt
