// The two prints of the leave register: the current employee's rows (PRINTURLOP) and the yearly statement of chosen
// employees (PRINTURWROK). Their lines are made here as cells; the registers' list print (employees/list_print.hpp)
// puts them out under the destination the user chose.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "employees/list_print.hpp"

namespace hr {

// The register print of an employee, and the yearly statement of the employees at these record numbers of the
// employee table.
ListPrintJob register_print_job(std::string_view employee);
ListPrintJob yearly_statement_job(const std::vector<std::uint32_t>& records, int year);

// PRINTURLOP: the register print of the current employee; PRINTURWROK: the yearly statement. Both return the rows
// printed; "Brak danych do wydruku" when there is nothing to print. The employee table's record comes back.
int PRINTURLOP(bool preview);
int PRINTURWROK(const std::vector<std::uint32_t>& records, int year, bool preview);

}  // namespace hr
