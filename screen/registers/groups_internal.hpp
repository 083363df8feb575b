// Helpers shared by the files of the register groups.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"
#include "screen/registers/groups.hpp"

namespace rt::dbf {
class WorkArea;
}

namespace hr::groups_detail {

// A number as an int (truncated): nullopt for anything but a finite number within the int range.
std::optional<int> int_of(const rt::Value& v);

// The entry's condition gives .T. (an entry without one: true).
bool condition_holds(const GroupEntry& e);
// Evaluates the action (a missing one is the runtime's EVAL argument error).
rt::Value run_entry_action(const GroupEntry& e);
// The selected work area when it holds a table.
rt::dbf::WorkArea* current_area();
// A numeric variable by name, `deflt` when it is missing or not a number.
long memvar_number(std::string_view name, long deflt);

}  // namespace hr::groups_detail
