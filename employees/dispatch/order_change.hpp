// The employee order chosen by the user (Ctrl+F8 in every register of the employee group), with the department
// restriction's index built again under the new order.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runtime/console/console.hpp"

namespace hr {

// The department restriction's temporary index built again over PRACOW with the key of `order` and the condition
// of department `code`, made the controlling order; true when built. By default the restriction's owner
// (restrict_departments) does it; with an empty builder the order change under a restriction is not available.
using RestrictionRebuild = std::function<bool(const std::string& code, int order)>;
RestrictionRebuild set_restriction_rebuild(RestrictionRebuild rebuild);
void reset_order_change();

// The names of the employee orders 1 to 3 as the registers show them.
std::string employee_order_name(int order);

// The order dialog and the change; the order taken, nullopt when none was (Esc, the same order, no employee table).
std::optional<int> change_employee_order(rt::Console& c);

}  // namespace hr
