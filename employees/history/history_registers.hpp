// The employment-history registers of one employee: the history in the firm (EWIPOPS, register code POPS, table
// 157) and the previous employment (EWIPOPZ, code POPZ, table 158), both in the per-employee frame, each a typed
// row and its callbacks; the capital-plan count shown on Ctrl+F3 (PPKSTAZ) and the history's list print
// (PRINTPOPS, through the per-employee list print).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "employees/leave/history_rows.hpp"
#include "employees/list_print.hpp"
#include "runtime/console/console.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/registers/typed_register.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

bool EWIPOPS();
bool EWIPOPZ();

// The registers' callbacks (codes POPS and POPZ). POPS: the form "... historii zatrudnienia w firmie" ('D' adding,
// 'A' updating); writing the current (locked) row, the contract end of the employee follows the validity date of the
// row valid today only, and the leave entitlement of the open HR year is computed again when the change asks for
// it; deleting asks first. POPZ: the form in the list row, with the final check pass.
const RowCallbacks<PopsValue>& history_callbacks();
const RowCallbacks<PopzValue>& previous_employment_callbacks();
std::shared_ptr<RegisterCallbacks> history_register();
std::shared_ptr<RegisterCallbacks> previous_employment_register();

// PPKSTAZ: the capital-plan count of the employee up to `ref` in a message; the history keeps its record.
void PPKSTAZ(rt::Console& c, std::string_view employee, rt::Date ref);

// The print of the current employee's history rows, newest first, as the list print receives it.
ListPrintJob history_print_job();
// PRINTPOPS: the lines printed.
int PRINTPOPS(rt::Console& c, bool preview);

void register_history_functions(rt::FunctionRegistry& r);

}  // namespace hr
