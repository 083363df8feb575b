/*
 * Keeps the slots in a function-local static array and ties reset_container to the general state
 * reset, the way a slot gets back to NIL.
 */
#include "startup/container.hpp"

#include <array>

#include "runtime/state/state_reset.hpp"
#include "runtime/xbase/error.hpp"

namespace hr {

namespace {
std::array<rt::Value, kContainerSlots>& slots() {
    static std::array<rt::Value, kContainerSlots> s;
    return s;
}
}  // namespace

rt::Value CONTAINER(int slot, const rt::Value& value) {
    if (slot < 1 || slot > kContainerSlots)
        rt::throw_error(rt::EG_BOUND, rt::base_sub::kBound, "Bound error", "CONTAINER", {rt::Value::integer(slot)});
    // Slots count from 1, so slot 12 is element 11.
    rt::Value& v = slots()[static_cast<std::size_t>(slot - 1)];
    if (!value.is_nil()) v = value;
    return v;
}

void reset_container() { slots().fill(rt::Value()); }

namespace {

const rt::StateReset container_reset("startup: container", reset_container);

}  // namespace

}  // namespace hr
