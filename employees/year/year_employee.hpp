// What closing a year reads of one employee, found by number in the employee table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "employees/table_ids.hpp"
#include "runtime/format/date.hpp"

namespace hr {

struct YearEmployee {
    std::string number, surname, first_name, group;
    rt::Date hire, dismissal, seniority_start, birth, contract_end;
    int school_years = 0, used_before = 0;
    bool female = false;
};

// The employee's row; the employee table keeps its order and record. Nullopt when there is none.
std::optional<YearEmployee> find_year_employee(std::string_view number);

}  // namespace hr
