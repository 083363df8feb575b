/*
 * Supplies the employee calculations with the current date through one replaceable source kept for
 * the whole process, and drops a replacement when program state is reset.
 */
#include "employees/today.hpp"

#include <utility>

#include "runtime/state/state_reset.hpp"

namespace hr {

namespace {
TodaySource& source() {
    static TodaySource s;
    return s;
}
}  // namespace

rt::Date today() { return source() ? source()() : rt::Date::today(); }

TodaySource set_today_source(TodaySource s) { return std::exchange(source(), std::move(s)); }

void reset_today_source() { source() = {}; }

namespace {

const rt::StateReset today_reset("employees: today", reset_today_source);

}  // namespace

}  // namespace hr
