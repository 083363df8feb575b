// The absence register's callbacks (found by name by the register engine under the code ABSENC) and the payroll
// settlement keys. The save's checks run in SP_ABSENC, before the engine appends: RP_ABSENC only writes.
#pragma once

#include <string>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/forms/form_controls.hpp"

namespace hr {

// The kind codes of the dictionary (KODY type 9, active ones in their order): code and the first 20 characters
// of the description.
struct AbsenceKind {
    std::string code, description;
};
std::vector<AbsenceKind> absence_kinds();

// EWIABSENC: the absences of the current employee (F5 of the employee register group); true.
bool EWIABSENC(rt::Console& c);

// AKTROZLICZ: the settled days of the highlighted absence edited in its row.
bool AKTROZLICZ();
// The look-up of an employee-number field of the range dialog: every employee in number order; the field takes the
// number chosen.
ValueFn employee_number_lookup();
// UZNAJROZLICZ: the range dialog, then the absences counted as settled; says how many could not be locked.
bool UZNAJROZLICZ();

// The callbacks, AKTROZLICZ and UZNAJROZLICZ by name; the register "ABSENC" is added when it runs.
void register_absence_register_functions(rt::FunctionRegistry& r);

// Drops a save checked but not written (its employee lock goes).
void reset_absence_register();

}  // namespace hr
