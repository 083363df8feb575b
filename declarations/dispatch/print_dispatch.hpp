// The print dispatcher of the personnel module: "Wydrukuj" in a register points the register's print and preview
// hooks at GOPRINT with the register's code (STARTFUN), and GOPRINT chooses the print by the code: a register's own
// print, a menu of prints, a dialog of conditions, or a form (print_for_hook reports a print of nothing).
#pragma once

#include <string>

#include "runtime/xbase/value.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

// STARTFUN(letter): for "W", unless the register code ZBS is "CZYN", "BA" or "KR", the register's CZYM_DRUK and
// CZYM_PRZEG call GOPRINT(ZBS, .F./.T.) and CONTAINER slots 1 and 2 get the current alias and record. Always true.
bool STARTFUN(const rt::Value& letter);

// GOPRINT(code, preview[, document]): the print of the code; "Brak danych do wydruku!" when it printed nothing.
// With preview, configuration items 5 and 8 are set for the screen and put back on every way out.
void GOPRINT(const std::string& code, bool preview, const rt::Value& document = {});

// The standard prints, GOPRINT and STARTFUN by name, and the register engine's start hook at STARTFUN.
void register_hr_print_functions(rt::FunctionRegistry& r);

}  // namespace hr
