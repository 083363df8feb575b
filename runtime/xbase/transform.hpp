// TRANSFORM for C++ callers: the standard function's own conversion, without the registry.
#pragma once

#include <string>
#include <string_view>

#include "runtime/xbase/value.hpp"

namespace rt {

// TRANSFORM(value, picture): the value as the picture shows it; a value of another type than text, number, date
// or logical is the argument error TRANSFORM raises.
std::string transform_value(const Value& v, std::string_view picture);

}  // namespace rt
