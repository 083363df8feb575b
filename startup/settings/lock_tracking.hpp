// The option dialog of lock tracking: FLAGLOCKS, the saved parameter LOGLOCKS and the lock registry kept in step.
#pragma once

#include "runtime/console/console.hpp"

namespace hr {

// KELPPARSFL: true when the choice was confirmed (and saved).
bool KELPPARSFL(rt::Console& c);

}  // namespace hr
