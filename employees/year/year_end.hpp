// Closing an HR year for one employee: the year-end balance rows (BZ), the additional leave carried over into the
// new year, and the seniority and leave verifications of the current employee.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"

namespace hr {

// DOPISZBZ: writes the BZ rows (31 December) of the years from the later of `first` and the hire year up to the
// year before `last` (before the dismissal year when that is earlier). The balance runs on from the BZ row of the
// year before the first processed one; a BZ row entered by hand is never overwritten. The employee's other data
// comes from the employee table, whose order and record stay as they were.
// False when a year's row could not be written (an automatic row another station kept from being deleted).
bool DOPISZBZ(std::string_view employee, rt::Date hire, rt::Date dismissal, int first, int last, double norm);

// A leave row to copy.
struct LeaveCopy {
    std::string code;
    int days = 0;
    double hours = 0;
    std::string description;
};
// DOPISZURLDOD: appends the row unless the employee has a row with the same date, code, days and hours; a deleted
// blank record is used again. False when nothing was written (present already, or no lock).
bool DOPISZURLDOD(std::string_view employee, rt::Date date, const LeaveCopy& row);

// The answers of the carry-over question, kept from one employee to the next.
enum CarryMode { kCarryStopped = 0, kCarryYes = 1, kCarryYesAll = 2, kCarryNo = 3, kCarryNoAll = 4 };
// PRZENURLDOD: offers to carry the employee's additional leave of year - 1 (settled in days) to 1 January of
// `year`; `mode` is the previous answer and becomes this one. False when a row could not be written.
bool PRZENURLDOD(int year, std::string_view employee, int& mode);
// The same with the question asked by `ask` (text, default answer; gives the answer, 0 for Esc).
using CarryQuestion = std::function<int(const std::string& text, int deflt)>;
bool carry_additional(int year, std::string_view employee, int& mode, const CarryQuestion& ask);
// The question as PRZENURLDOD asks it on the console.
CarryQuestion carry_question(rt::Console& c);

// WERYSTAZ: the seniority start dates of the current employee from the previous employment, under a record lock.
// False (and the message) when the lock fails.
bool WERYSTAZ();
// WERYURLOP: the leave counters of `last` for the current employee, and with the flags the automatic UN and BZ rows
// of first..last written again. False when a counter, a deletion or a row could not be written.
bool WERYURLOP(bool entitlement, bool balance, int first, int last);

}  // namespace hr
