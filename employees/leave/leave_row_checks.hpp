// The checks of a leave row that the leave register makes: the notices and rights of the entitlement codes (UN,
// BZ, EU), the one-row-per-date rule for them, and the hours a number of days makes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/format/date.hpp"

namespace hr {

// What entering a code brings: the notice shown, whether the code is accepted, and the settlement it imposes
// (true hours, false days). nullopt for an additional-leave code (no notice, the settlement stays the user's).
struct CodeNotice {
    std::string text;
    bool accepted = true;
    bool in_hours = false;
};
std::optional<CodeNotice> code_notice(std::string_view code, bool right);

// The refusal to delete a row of the code without the right; nullopt when it may be deleted.
std::optional<std::string> delete_refusal(std::string_view code, bool right);

// Another row of the employee (not record `except`) with the same entitlement code on the date, the code compared
// left- or right-aligned. Additional-leave codes may repeat.
bool entitlement_repeated(std::string_view employee, rt::Date date, std::string_view code, std::uint32_t except = 0);

// The hours of a number of days at the daily norm, to two decimals.
double hours_of_days(int days, double norm);

}  // namespace hr
