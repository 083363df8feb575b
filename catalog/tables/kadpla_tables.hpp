// The personnel module's tables of the KE_KADPLA catalogue, in two groups: the employee table and the tables kept
// per employee, and the absences, leave, calendars, dictionaries and the payroll tables the module reads.
#pragma once

#include <span>

#include "catalog/catalog_rows.hpp"

namespace hr::catalog {

std::span<const TableRow> kadpla_employee_rows();
std::span<const TableRow> kadpla_register_rows();
// The payroll module's tables of the personnel data-set class.
std::span<const TableRow> kadpla_payroll_rows();

}  // namespace hr::catalog
