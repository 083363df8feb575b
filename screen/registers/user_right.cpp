#include "screen/registers/user_right.hpp"

#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

bool user_right(int level) {
    if (level == 6) return true;
    auto r = rt::call_if_registered("USER_RIGHT", {rt::Value::integer(level)});
    return r && r->is_logical() && r->logical();
}

}  // namespace hr
