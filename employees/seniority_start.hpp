// The fictitious seniority start dates of an employee (total and in this firm) from the previous employment
// (POPZ) and the unpaid-leave absences "UC" (ABSENC), as far as those tables are open.
#pragma once

#include <string_view>

#include "runtime/format/date.hpp"

namespace hr {

struct SeniorityStart {
    rt::Date total, in_firm;
};

// LICZSTAZ: both tables keep their order and record.
SeniorityStart LICZSTAZ(std::string_view employee, rt::Date hire);

}  // namespace hr
