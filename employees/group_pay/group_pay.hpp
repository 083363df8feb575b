// The group pay change: the employed of a department hired by a date, two screen lines each, with the three pay
// components of the history row valid on that date in eight cells; a changed cell stores a history row dated on the
// change date. The employee table stays locked whole while the list is open (register code ANG, which takes no
// record lock of its own under that lock).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/tempindex.hpp"
#include "employees/list_print.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/functions.hpp"

namespace hr {

// The eight cells of an employee: basic pay group and rate, allowance group, percent and amount, bonus group,
// percent and amount (POPS: GRWYNZAS, WYNZAS, GRDODFUN, PRDODFUN, DODFUN, GRPREREG, PRPREREG, PREREG).
struct PayCells {
    std::string basic_group = "   ";
    double basic = 0;
    std::string allowance_group = "   ";
    double allowance_percent = 0, allowance = 0;
    std::string bonus_group = "   ";
    double bonus_percent = 0, bonus = 0;
    bool operator==(const PayCells&) const = default;
};

// What the run keeps between the callbacks: the change date, the department, the cell being edited (1-8, 0 none),
// the highlighted employee's cells and the search values.
struct GroupPayState {
    rt::Date date;
    std::string department = std::string(6, ' ');
    int cell = 0;
    PayCells cells;
    std::string search_number = std::string(6, ' '), search_surname = std::string(20, ' '),
                search_first = std::string(15, ' '), search_department = std::string(6, ' ');
};
GroupPayState& group_pay_state();

// Whether an employee belongs to the list: employed, the department beginning with the trimmed department (an
// empty one takes every department) and hired on or before the date.
bool group_pay_member(std::string_view zwoln, std::string_view dzial, rt::Date hired, std::string_view department,
                      rt::Date date);

// The cells of the employee's history row valid on the date (POPS is positioned on it); nullopt when there is
// none (POPS back on its row).
std::optional<PayCells> group_pay_cells(std::string_view employee, rt::Date date);

// The amount picture of cells 2, 5 and 8 for a row of the year: no decimals before 1995.
std::string group_pay_amount_picture(int year);

// SPRANGGET: the check of a cell by its field name ("wynzas", "prdodfun", "dodfun", "prprereg", "prereg"; the
// groups always pass). A negative value is refused with its message; a positive percent zeroes the amount and a
// positive amount the percent. "" when accepted.
std::string SPRANGGET(std::string_view field, double value, PayCells& cells);

// What storing an employee's cells did.
enum class PayChange { Written, Unchanged, NoHistory, NotLocked };
// The save of WCZYTREK: nothing when no history row is valid on the date or nothing differs from it; otherwise the
// employee's row dated on the date (or a new one) takes the row's position, FTE, pay system, card, contract type
// and date with the eight cells, under its lock. POPS must be open.
PayChange store_pay_cells(std::string_view employee, rt::Date date, const PayCells& cells);

// The list's index over the current PRACOW work area (key department + surname): the members for the state's date
// and department; the table stands on it. The file goes with the object; nullptr when it could not be built.
std::unique_ptr<TempIndex> group_pay_index(rt::dbf::WorkArea& employees);

// PRINTANG's job for the state's date and department (the employees of the current PRACOW order from the
// department, while it matches).
ListPrintJob group_pay_print_job();
// PRINTANG: asks the department when the change has none (nothing on Esc); the list print's result.
std::optional<int> PRINTANG(bool preview);

// ANGAZ_GR: the whole change. True (nothing of use).
bool ANGAZ_GR();

void register_group_pay_functions(rt::FunctionRegistry& r);

}  // namespace hr
