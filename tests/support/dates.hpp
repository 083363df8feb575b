// The date the tests write as D(2024, 6, 14): one definition, so that fixtures may be included together.
#pragma once

#include "runtime/format/date.hpp"

inline rt::Date D(int y, int m, int d) { return rt::Date::from_ymd(y, m, d); }
