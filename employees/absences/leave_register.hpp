// The leave register of one employee (table URLOP, register code URLOP, reached from the employee register): its
// rows as the list and the form show them, the typed row and its callbacks, the yearly statement of chosen
// employees (ZESTURLOP) and the register itself (EWIURLOP). The employee is the current record of the open PRACOW.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/registers/typed_register.hpp"

namespace hr {

// One row of the register.
struct LeaveRegisterRow {
    rt::Date date;             // DURLOD
    std::string code = "   ";  // KODU as stored
    int days = 0;              // DNIU
    double hours = 0;          // RBGU
    std::string description;   // OPISU
    bool in_hours = false;     // SPROZL "G"
    bool manual = true;        // RECZNIE "T"

    void slots(auto&& slot) {
        slot(15, date);
        slot(16, code, 3);
        slot(17, days);
        slot(18, hours, 2);
        slot(19, description, 40);
        std::string settlement = in_hours ? "G" : " ";  // the slot holds the letter
        slot(20, settlement, 1);
        in_hours = settlement == "G";
        slot(21, manual);
    }
};
LeaveRegisterRow read_leave_register_row(rt::dbf::WorkArea& urlop);

// The form's value array (30 items; 15 date, 16 code, 17 days, 18 hours, 19 description, 20 settlement " "/"G",
// 21 manual flag) of a row, or of a new row (nullptr), and the row it holds (the code as stored).
rt::Value leave_register_values(const LeaveRegisterRow* row);
LeaveRegisterRow leave_register_row_of(const rt::Value& values);

// The column line of the list, and a row as the list shows it; both start at column 1.
std::string leave_register_heading();
std::string leave_register_line(const LeaveRegisterRow& row);

// The register's callbacks (code URLOP). The form edits the row on the list row. The check takes the employee's
// row locked when the row changes the additional-leave counters (refused, with the reason, when it cannot), and the
// lock is held until the write.
const RowCallbacks<LeaveRegisterRow>& leave_callbacks();
std::shared_ptr<RegisterCallbacks> leave_register();

// Writes the current URLOP record (locked by the engine) and changes the counters under the lock the check took
// (or, called on its own, under a lock of its own: false and the message when that fails, the row written).
bool write_leave_row(char mode, const LeaveRegisterRow& row);
// Drops a lock the check holds (a fresh process's state).
void reset_leave_register();
// Whether the current row may be deleted: UN, BZ and EU rows need the level-0 right; a row of additional leave of
// the reference year takes its share off the employee's counters first, and stays when they cannot be changed.
bool may_delete_leave_row(rt::Console& c);

// F9: the chosen employees' statement for the open HR year, through the destination menu.
void ZESTURLOP(rt::Console& c);

// Shift+F5 of the employee register: the register of the current employee.
bool EWIURLOP(rt::Console& c);

}  // namespace hr
