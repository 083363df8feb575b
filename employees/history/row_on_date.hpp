// The register-row test the report conditions call: whether the current row of the history, the disability
// history or the loan fund is the current employee's row valid on a date.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/format/date.hpp"

namespace hr {

// STANWDNIU: true when the current row of the register named by its date field ("D_WYNZAS" history, "DINVOD"
// disability, "DPOZOD" loan fund) is the current employee's row valid on the date; for the history, a row found
// without a contract type gets the employee's contract type and date (UMOWAWPOPS). A register whose look-up is
// not registered, or another field, gives false. Called from a report text it writes nothing.
bool STANWDNIU(std::string_view key_field, rt::Date date, std::string_view contract_type, rt::Date contract_date);
// The history rows STANWDNIU found without a contract type while called from a report text (it writes nothing
// then), taken by the report's run, which fills them under their record locks.
std::vector<std::uint32_t> take_rows_without_contract();

}  // namespace hr
