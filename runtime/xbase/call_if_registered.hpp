// "Call it if it is registered": a function of a part that may not be built yet, an optional hook, a seam filled
// from above. The one way the system calls such a function by name.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace rt {

// Calls the function registered under `name` in the process-wide registry, in the same procedure frame that
// FunctionRegistry::call gives it (so an error under it names it in the call stack); nullopt when nobody
// registered it.
std::optional<Value> call_if_registered(std::string_view name, std::span<Value> args);
std::optional<Value> call_if_registered(std::string_view name, std::vector<Value> args = {});

}  // namespace rt
