/*
 * Saves and restores the position of a work area, and seeks in the current area under an order
 * chosen for that one call. Both seeks go through one helper that puts the previous order back
 * afterwards. The registry entries at the end wrap the same functions for callers by name,
 * carrying a saved state as an array of area, record and order.
 */
#include "catalog/areas.hpp"

#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"

#include "runtime/dbf/workarea.hpp"

namespace hr {

AreaState SAREA() { return SS_AREA(); }

void RAREA(const AreaState& saved) {
    // The area number is checked before the lookup, and an area with no table in use is left
    // alone.
    if (saved.area < 1 || saved.area > rt::dbf::kMaxAreas) return;
    rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().area(saved.area);
    if (!wa.used()) return;
    if (saved.record > 0) wa.go_to(saved.record);
    // An order is set again only if it still exists with a key: state 3, 120, 2 on an area now
    // holding one order moves to record 120 and keeps the current order.
    if (saved.order > 0 && static_cast<std::size_t>(saved.order) <= wa.order_count() &&
        !wa.order_key(saved.order).empty())
        wa.set_order(saved.order);
}

namespace {

// Seeks under `order`; the previous order comes back on every path.
bool seek_under(int order, std::string_view key, bool soft, bool last) {
    rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().current();
    if (!wa.used() || order < 0 || static_cast<std::size_t>(order) > wa.order_count()) return false;
    int before = wa.order();
    wa.set_order(order);
    bool found = false;
    try {
        found = wa.seek(rt::Value(key), soft, last);
    } catch (...) {
        wa.set_order(before);
        throw;
    }
    wa.set_order(before);
    // A soft seek counts as successful when it stops on a record, even without a match; end of
    // file means failure.
    return soft ? !wa.eof() : found;
}

}  // namespace

bool SOFTSEEK(int order, std::string_view key, bool last) { return seek_under(order, key, true, last); }

bool HARDSEEK(int order, std::string_view key, bool last) { return seek_under(order, key, false, last); }

namespace {

using namespace rt::args;

rt::Value state_value(const AreaState& s) {
    return rt::Value::array(
        rt::Array{rt::Value::integer(s.area), rt::Value::integer(s.record), rt::Value::integer(s.order)});
}
std::optional<AreaState> state_of(const rt::Value& v) {
    if (!v.is_array() || v.array_items().size() < 3) return std::nullopt;
    const auto& a = v.array_items();
    // Every element must be a number, including any beyond the third.
    for (const auto& x : a)
        if (!x.is_number()) return std::nullopt;
    return AreaState{static_cast<int>(a[0].number()), static_cast<std::uint32_t>(a[1].number()),
                     static_cast<int>(a[2].number())};
}
rt::Value seek_fn(Args a, bool soft) {
    // Wrong argument types give false, the same answer as a failed seek.
    if (!arg(a, 0).is_number() || !arg(a, 1).is_text()) return rt::Value(false);
    int order = static_cast<int>(arg(a, 0).number());
    return rt::Value(soft ? SOFTSEEK(order, arg(a, 1).text(), logical_or(a, 2, false))
                          : HARDSEEK(order, arg(a, 1).text(), logical_or(a, 2, false)));
}

}  // namespace

void register_area_functions(rt::FunctionRegistry& r) {
    r.add("SAREA", [](Args) { return state_value(SAREA()); });
    r.add("RAREA", [](Args a) {
        if (auto s = state_of(arg(a, 0))) RAREA(*s);
        return rt::Value();
    });
    r.add("SOFTSEEK", [](Args a) { return seek_fn(a, true); });
    r.add("HARDSEEK", [](Args a) { return seek_fn(a, false); });
}

}  // namespace hr
