// Twelve process-wide slots the menus and the employee registers pass state through (current page, view,
// restriction ...).
#pragma once

#include "runtime/xbase/value.hpp"

namespace hr {

inline constexpr int kContainerSlots = 12;

// The slot's value after the call; a value other than NIL is stored first, so a slot never goes back to NIL
// through it. A slot outside 1..12 is a run-time error.
rt::Value CONTAINER(int slot, const rt::Value& value = rt::Value());
void reset_container();

}  // namespace hr
