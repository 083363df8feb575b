// The employee register's department restriction: the one owner of its temporary index. Everything that builds
// or drops the restriction (the register's "Dział" key, the order change, the end of the register group, the
// per-employee registers) goes through these functions, which know the index's current file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hr {

struct DepartmentRestriction {
    std::string code;    // as typed (trimmed when matched)
    int base_order = 1;  // the employee order the index follows
};

// The active restriction as CONTAINER slot 10 holds it; nullopt when none.
std::optional<DepartmentRestriction> department_restriction();

// Whether an employee row stays under a restriction of `code`: employed (ZWOLN blank) and DZIAL beginning with the
// trimmed code. An empty code keeps every employed row.
bool restriction_keeps(std::string_view zwoln, std::string_view dzial, std::string_view code);

// The index condition of a restriction, over the current PRACOW record. The code enters only as the numbers of
// its bytes (CHR(n)), so a code with a quote or an operator is just a code; the text stays compilable with pure
// functions when the index file is opened again.
std::string restriction_condition(std::string_view code);

// Builds the restriction index of `code` on the PRACOW work area with the key of `base_order` (an active
// restriction's index is dropped first). On success the new index controls and slot 10 holds {code, base order}.
// On failure no restriction is claimed: no index and no file left, slot 10 {NIL, NIL}, the table in `base_order`
// on the record that was current. The caller says why.
bool restrict_departments(std::string_view code, int base_order);

// Drops an active restriction: closes its index, erases its file, sets `order` (the base order when not given) and
// clears slot 10. Nothing happens when no restriction is active and no index is held.
void drop_department_restriction(std::optional<int> order = std::nullopt);

// Drops the restriction when the employee table is not in the restriction's order (a per-employee register's
// entry, after the group put back the register's position): the table keeps its order. True when one was dropped.
bool drop_restriction_unless_current();

// The full path of the restriction index while one is held, else "".
std::string department_restriction_file();

// Forgets the restriction (its file removed): a fresh process's state.
void reset_department_restriction();

}  // namespace hr
