#pragma once

namespace rt {
class FunctionRegistry;
}

namespace hr {

// Registers the users, login, password-policy and logged-users functions by name.
void register_users_functions(rt::FunctionRegistry& r);

}  // namespace hr
