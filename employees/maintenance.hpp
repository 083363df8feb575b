// The table maintenance worker of the menu, the save and restore of the register group's tables, and the key-text
// converter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

inline constexpr int kMappedFromId = 502;

// OBSINDIREO: each table opened with the letters ("IC" reindex, "RC" reorganise; ids from 502 in the mapped
// work-area mode for that open); the DBF file names of those that could not be opened are listed at the end in a
// choice list titled "Nie zostały przetworzone następujące zbiory:". The names listed (empty: all processed).
std::vector<std::string> OBSINDIREO(rt::Console& c, const std::vector<int>& ids, std::string_view letters);

// GETFSPEC / SETFSPEC: the register group table and the hot-key table in their array form, and back.
struct KeyTables {
    rt::Value groups;
    rt::Value keys;
};
KeyTables GETFSPEC();
void SETFSPEC(const KeyTables& tables);

// S2C: pieces between blanks that begin with a digit become the character of that code; the rest stay; all joined.
std::string S2C(std::string_view text);

}  // namespace hr
