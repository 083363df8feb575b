// The leave settlement check of an annual-leave absence (UW, UZ): whether the employee's leave balance of the
// reference year covers it; days before 2004, hours from 2004.
#pragma once

#include <optional>

#include "employees/absences/absence_data.hpp"
#include "employees/absences/absence_ui.hpp"

namespace hr {

bool is_annual_leave(std::string_view kind);  // UW or UZ

struct SettlementResult {
    bool accepted = false;
    double hours = 0;  // the absence's hours, cut to what is available when the user accepted more
};

// ROZLICZURLOP: mode 'D' add, 'A' change, 'K' the old leave given up by a change to another kind. `days` and
// `hours` are the new absence's; `old` the row being changed. Asks and refuses through `ui`.
// An entry that asks for no more leave than the old row held (a shorter leave, or 'K') is never refused: it only
// gives leave back.
SettlementResult ROZLICZURLOP(char mode, const AbsenceEmployee& e, int year, int days, double hours,
                              const std::optional<AbsenceRow>& old, AbsenceUi& ui);

}  // namespace hr
