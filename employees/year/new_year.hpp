// Opening the new HR year for every employed person, and the two verifications of the verification menu.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "employees/year/year_end.hpp"
#include "runtime/console/console.hpp"

namespace hr {

// The year NROK would open: the open HR year + 1, or 0 when that year has not begun yet (it is open already).
int year_to_open(int open_year, int today_year);

// A list of codes for a message: each as `quote` + code + `quote`, joined by ", ", with a line break (";") in front of
// the first and in front of every code (with its ", ") that would make its line longer than `width`.
std::string message_list(const std::vector<std::string>& codes, const std::string& quote, std::size_t width = 48);
// The message of the calendar groups that have no calendar for the new year ("" for none).
std::string missing_calendar_message(const std::vector<std::string>& groups);

// The year NROK opens now, the store read again (0: none).
int next_hr_year();

// What closing the year did: whether the tables could be opened, the employees whose rows could not all be written
// (the year is then not stored as opened), and the calendar groups without a calendar for 31 December of the year.
struct YearClosing {
    bool ran = false, stored = false;
    std::vector<std::string> failed, groups;
};
using YearProgress = std::function<void(const std::string& who, std::size_t done, std::size_t total)>;
// Closes year - 1 for every employed person and stores `year` as the open HR year when all went well.
YearClosing close_hr_year(int year, const CarryQuestion& ask, const YearProgress& progress = {});

// NROK: closes the open HR year for every employed person and opens the next one. The year is stored as opened only
// when every employee's rows were written; otherwise the numbers are listed and the run can be repeated.
void NROK(rt::Console& c);
// WESTGLOB: the seniority and the entitlement of the open HR year of every employed person.
void WESTGLOB(rt::Console& c);
// Its work, as one journaled operation with the tables kept open: the numbers of the employees whose data could
// not be written; nullopt when the tables could not be opened.
std::optional<std::vector<std::string>> verify_seniority_of_employed(const YearProgress& progress = {});
// The leave verification of the chosen employees (records of PRACOW) from `first` to `last`, as WEURLGLOB runs it
// once asked: the same answer.
std::optional<std::vector<std::string>> verify_leave_of(const std::vector<std::uint32_t>& chosen, bool due,
                                                        bool remaining, int first, int last,
                                                        const YearProgress& progress = {});
// WEURLGLOB: the leave of the chosen employees, from a given year to the open HR year.
void WEURLGLOB(rt::Console& c);

}  // namespace hr
