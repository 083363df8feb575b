// The leave register of one employee (table URLOP, reached from the employee register): its rows as the list and
// the form show them, the callbacks the register engine finds by name (NAGURLOP, DS_URLOP, STR_URLOP, SZUKURLOP,
// US_URLOP, GT_URLOP, SP_URLOP, RP_URLOP, KAS_URLOP), the yearly statement of chosen employees (ZESTURLOP) and
// the register itself (EWIURLOP). The employee is the current record of the open PRACOW.
#pragma once

#include <optional>
#include <string>

#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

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
};
LeaveRegisterRow read_leave_register_row(rt::dbf::WorkArea& urlop);

// The form's value array (30 items; 15 date, 16 code, 17 days, 18 hours, 19 description, 20 settlement " "/"G",
// 21 manual flag) of a row, or of a new row (nullptr), and the row it holds.
rt::Value leave_register_values(const LeaveRegisterRow* row);
LeaveRegisterRow leave_register_row_of(const rt::Value& values);

// The column line of the list, and a row as the list shows it; both start at column 1.
std::string leave_register_heading();
std::string leave_register_line(const LeaveRegisterRow& row);

// The callbacks. `values` is the engine's value array.
void NAGURLOP(rt::Console& c);
void DS_URLOP(rt::Console& c, int row);
void STR_URLOP(char mode);
void SZUKURLOP();
void US_URLOP(char mode, rt::Value& values);
// The form on the list row; false when left with Esc.
bool GT_URLOP(rt::Console& c, int row, char mode, rt::Value& values);
// The check before the engine writes: a row that changes the employee's additional-leave counters takes the
// employee's row locked, and is refused (with the reason) when it cannot; the lock is held until RP_URLOP.
bool SP_URLOP(rt::Console& c, char mode, const rt::Value& values);
// Writes the current URLOP record (locked by the engine) and changes the counters under the lock SP_URLOP took
// (or, called on its own, under a lock of its own: false and the message when that fails, the row written).
bool RP_URLOP(char mode, const rt::Value& values);
// Drops a lock SP_URLOP holds (a fresh process's state).
void reset_leave_register();
// Whether the current row may be deleted: UN, BZ and EU rows need the level-0 right; a row of additional leave of
// the reference year takes its share off the employee's counters first, and stays when they cannot be changed.
bool KAS_URLOP(rt::Console& c);

// F9: the chosen employees' statement for the open HR year, through the destination menu.
void ZESTURLOP(rt::Console& c);

// Shift+F5 of the employee register: the register of the current employee.
bool EWIURLOP(rt::Console& c);

}  // namespace hr
