// "Today" for the employee calculations: the system date unless a test or a tool fixes it.
#pragma once

#include <functional>

#include "runtime/format/date.hpp"

namespace hr {

using TodaySource = std::function<rt::Date()>;

rt::Date today();
// Installs the source of today's date and returns the previous one; an empty source is the system date.
TodaySource set_today_source(TodaySource source);
void reset_today_source();

}  // namespace hr
