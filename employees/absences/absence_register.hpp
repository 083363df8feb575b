// The absence register of an employee (table ABSENC, register code ABSENC): a typed row and its callbacks, and the
// payroll settlement keys. The save's checks run in the check, before the engine appends: the write only writes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/registers/typed_register.hpp"

namespace rt::dbf {
class WorkArea;
}

namespace hr {

// The work area of an open alias standing on a record; nullptr when none has it open or it is past its last record.
rt::dbf::WorkArea* current_row(std::string_view alias);

// One absence as the register edits it.
struct AbsenceEntry {
    rt::Date start, end;
    int days = 0;
    std::string kind = "  ";
    std::string kodch = "  ";  // the sickness code, blank for other kinds
    int settled = 0;           // entered only while hiring
    double hours = 0;          // child care kept in hours

    void slots(auto&& slot) {
        slot(15, start);
        slot(16, end);
        slot(17, days);
        slot(18, kind, 2);
        slot(19, kodch, 2);
        slot(20, settled);
        slot(21, hours, 2);
    }
};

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
// The look-up of an employee-number field of a range dialog: the employees in `order` (by default every employee in
// number order), under `prefix` when one is given; the field takes the number chosen.
ValueFn employee_number_lookup(int order = 8, std::string prefix = {});
// UZNAJROZLICZ: the range dialog, then the absences counted as settled; says how many could not be locked.
bool UZNAJROZLICZ();

// The register's callbacks (code ABSENC). "Grupa" always hidden; while hiring also "Szukaj", "Następny",
// "Poprzedni", "Wydrukuj" and "F-spec". The form is a dialog; the check takes the employee locked until the write.
const RowCallbacks<AbsenceEntry>& absence_callbacks();
std::shared_ptr<RegisterCallbacks> absence_register();

// EWIABSENC, AKTROZLICZ, UZNAJROZLICZ and the callbacks by name.
void register_absence_register_functions(rt::FunctionRegistry& r);

// Drops a save checked but not written (its employee lock goes).
void reset_absence_register();

}  // namespace hr
