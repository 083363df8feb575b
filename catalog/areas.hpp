// Work-area state without selecting (SAREA/RAREA; SS_AREA/SR_AREA in common/area_state.hpp also select) and seeks
// under a chosen order that leave the controlling order as it was.
#pragma once

#include <string_view>

#include "common/area_state.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

// Registers SAREA, RAREA, SOFTSEEK and HARDSEEK by name.
void register_area_functions(rt::FunctionRegistry& r);

// {current work area, its record, its order}: the same state SS_AREA saves.
AreaState SAREA();
// In the saved work area: the saved record, and the saved order when it still exists. The current work area does
// not change.
void RAREA(const AreaState& saved);

// Seeks `key` under order `order` of the current work area, then sets the previous order again. SOFTSEEK: true
// unless the seek ran past the end; HARDSEEK: true when found (a shorter key matches the beginning of a longer
// one). last: position on the last match.
bool SOFTSEEK(int order, std::string_view key, bool last = false);
bool HARDSEEK(int order, std::string_view key, bool last = false);

}  // namespace hr
