// The employment-history registers of one employee: the history in the firm (EWIPOPS, register code POPS, table
// 157) and the previous employment (EWIPOPZ, code POPZ, table 158), both in the per-employee frame, with their
// callbacks found by name (DS_POPS ... KAS_POPS, DS_POPZ ... KAS_POPZ, GRUPPOPZ), the capital-plan count shown on
// Ctrl+F3 (PPKSTAZ) and the history's list print (PRINTPOPS, through the per-employee list print).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "employees/history/history_rows.hpp"
#include "employees/list_print.hpp"
#include "runtime/console/console.hpp"
#include "runtime/xbase/value.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

bool EWIPOPS();
bool EWIPOPZ();

// The callbacks' work.
void NAGPOPS();
void NAGPOPZ();
void DS_POPS(int row);
void DS_POPZ(int row);
// GT_POPS: the form "... historii zatrudnienia w firmie" over the value array ('D' adding, 'A' updating); Esc
// leaves the last key 27.
void GT_POPS(rt::Console& c, char mode, rt::Value& values);
// GT_POPZ: the form in the list row `row`, with the final check pass.
void GT_POPZ(rt::Console& c, int row, char mode, rt::Value& values);
// RP_POPS: writes the current (locked) row; the contract end of the employee follows the validity date of the row
// valid today only; the leave entitlement of the open HR year is computed again when the change asks for it.
void RP_POPS(char mode, const rt::Value& values);
void RP_POPZ(char mode, const rt::Value& values);
// KAS_POPS: the question; true for "TAK".
bool KAS_POPS(rt::Console& c);

// PPKSTAZ: the capital-plan count of the employee up to `ref` in a message; the history keeps its record.
void PPKSTAZ(rt::Console& c, std::string_view employee, rt::Date ref);

// The print of the current employee's history rows, newest first, as the list print receives it.
ListPrintJob history_print_job();
// PRINTPOPS: the lines printed.
int PRINTPOPS(rt::Console& c, bool preview);

void register_history_functions(rt::FunctionRegistry& r);

}  // namespace hr
