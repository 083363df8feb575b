// Pieces the hiring, dismissal and transfer operations share: the employee's fields, the register's redraw after
// an operation, the end-of-work dialog, the history look-up and the HR flags.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "employees/utilities.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/forms/form_controls.hpp"

namespace hr::hiring {

// The current employee (PRACOW open and on a record); nullptr otherwise.
rt::dbf::WorkArea* current_employee();

using rt::fmt::trimmed;
std::string date_text(rt::Date d);

// POPSSZUK: the open history table on the employee's row valid on the date; false when none.
bool history_row_on(std::string_view employee, rt::Date date);

// A logical HR parameter (KADRYUP(n)).
bool hr_flag(int n);

// After an operation that moves the employee out of the view: the employee table on the first employee whose
// status letter is `letter`, the running register's list and card drawn again. Nothing without a register.
void show_first_of(std::string_view letter);
// The running register's card drawn again on the same employee.
void redraw_card();

// The reasons of dismissal (KODY type 8): the code and 40 characters of its description.
DropList reason_list();

// The end-of-work dialog of a dismissal and of the end of a contractor's cooperation.
struct EndOfWork {
    std::string title;     // the dialog's message (";" breaks lines)
    std::string reason;    // KODZWOLN, in and out
    rt::Date date;         // D_ZW, in and out
    rt::Date hire;         // dates before it are refused
    std::string employee;  // for the untaken-leave warning
    bool leave_warning = false;
};
// True when confirmed (and not withdrawn at the untaken-leave warning).
bool end_of_work_dialog(rt::Console& c, EndOfWork& w);

// "Czy pracownik ma pozostać aktywny w płacach ?": false only for "Nie".
bool stays_active(rt::Console& c);

// The leave recount that ends a re-hire or a cancelled dismissal: WERYURLOP for the current employee with every flag
// on, from the year of `hired` to the open HR year (KADRYUP(4); an argument error when that is not a number).
void recount_leave(rt::Date hired);
// Tests of those operations stand in for the recount: while set, recount_leave calls it (with WERYURLOP's arguments)
// instead. Returns the previous one; an empty one recounts again.
using LeaveRecountStandIn = std::function<void(bool entitlement, bool balance, int first, const rt::Value& last)>;
LeaveRecountStandIn set_leave_recount_stand_in(LeaveRecountStandIn stand_in);

}  // namespace hr::hiring
