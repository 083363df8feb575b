/*
 * Runs three recounts in a fixed order; the later calls stand left of `&& ok`, so an earlier
 * failure does not skip them.
 */
#include "employees/year/leave_counters.hpp"

#include "employees/leave/leave_balances.hpp"

namespace hr {

bool recount_leave_counters(std::string_view employee, int year) {
    bool ok = LICZPOZOSTRBG(employee, year);
    ok = LICZURLDOD(employee, year) && ok;
    return LICZUDRBG(employee, year) && ok;
}

double last_balance(std::string_view employee, rt::Date from, int year, std::optional<double> norm) {
    return OSTATNIBZ(employee, from, year, norm);
}

}  // namespace hr
