// The editor of the bank assignments of STDBANK.CFG.
#pragma once

#include <string_view>

#include "runtime/console/console.hpp"

namespace hr {

// ABANKEWID: the list "Standardy konwersji"; true when it was left with Enter and the file was written.
bool ABANKEWID(rt::Console& c);
// Ins: a new assignment in the dialog "Przypisanie standardu".
void SAPPEND(rt::Console& c);
// Del: the bank's assignment removed.
void SDELETE(std::string_view bank);
// Alt+P: the bank's assignment changed (its number fixed).
void SEDIT(rt::Console& c, std::string_view bank);

}  // namespace hr
