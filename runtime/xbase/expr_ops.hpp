// Operators of the expression language beyond those expr.hpp publishes (internal to the piece).
#pragma once

#include "runtime/xbase/value.hpp"

namespace rt {

Value xb_mult(const Value& a, const Value& b);
Value xb_div(const Value& a, const Value& b);
Value xb_mod(const Value& a, const Value& b);
Value xb_power(const Value& a, const Value& b);
Value xb_negate(const Value& a);
bool xb_not_equal(const Value& a, const Value& b);
bool xb_contains(const Value& a, const Value& b);

}  // namespace rt
