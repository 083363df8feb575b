#include "employees/today.hpp"

#include <utility>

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

}  // namespace hr
