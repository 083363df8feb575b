/*
 * Grants level 6 outright; other levels ask the register services.
 */
#include "screen/registers/user_right.hpp"

#include "screen/registers/engine_hooks.hpp"

namespace hr {

bool user_right(int level) { return level == 6 || register_services().user_right(level); }

}  // namespace hr
