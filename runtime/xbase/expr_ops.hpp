// Operators of the expression language beyond those expr.hpp publishes (internal to the piece).
#pragma once

#include "runtime/xbase/value.hpp"

namespace rt {

// The longest text the runtime builds (SPACE, REPLICATE, PAD*, +): far beyond any real use, refused before memory
// runs out.
constexpr std::size_t kMaxTextLength = 16u * 1024 * 1024;
// Raises BASE/1234 "String overflow" when n is beyond it.
void check_text_length(std::size_t n, const char* op);

Value xb_mult(const Value& a, const Value& b);
Value xb_div(const Value& a, const Value& b);
Value xb_mod(const Value& a, const Value& b);
Value xb_power(const Value& a, const Value& b);
Value xb_negate(const Value& a);
bool xb_not_equal(const Value& a, const Value& b);
bool xb_contains(const Value& a, const Value& b);

}  // namespace rt
