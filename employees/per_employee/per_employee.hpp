// The frame every per-employee register runs in (employment history, previous employment, family, disability,
// absences, leave, loan fund, employee parameters, user registers): the rows of the employee current in the employee
// register, under the employee header, with "Następny"/"Poprzedni" stepping to the next or previous employee of the
// same view (PGDN_UP). docs/registers.md shows how a register uses it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/registers/groups.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

class RegisterCallbacks;

struct PerEmployeeRegister {
    std::string code;  // the register code: NZ, NT, ZB, ZBS and the callbacks' suffix
    // The register's callbacks; none: the functions registered by name under the callback names.
    std::shared_ptr<RegisterCallbacks> callbacks;
    int table_id = 0;   // the register's table, opened here only when the group has not opened it
    std::string alias;  // its alias
    // The key before the employee number in the table's order (a user register's number); "" for none.
    std::string key_prefix;
    // "Dopisz" adds one row and goes back to the list (the engine's PRIVATE Dopi declared).
    bool add_one = false;
    int top = 10, left = 1, bottom = 17, right = 78;  // the list window
    int lines_per_record = 1;
    // The help names of the ten keys outside hiring ("" gives a key no help).
    std::vector<std::string> help_names;
    // While hiring (CONTAINER slot 1 "PRZYJ") only adding, updating, deleting and leaving are offered.
    bool hiring_keys = false;
    // The register's own hot keys (Ctrl+F8, the employee order, is added by the frame).
    std::vector<std::pair<int, EntrySpec>> hot_keys;
    // Redraws what the register shows besides the list after PGDN_UP stepped to another employee (the header is
    // redrawn already); none: nothing more.
    std::function<void()> after_step;
};

// Runs the register for the current employee of PRACOW until the user leaves it; the work area, the employee
// table's position (through the group's prolog and epilog) and the hot keys come back. A department restriction
// whose index is not the employee table's order once the group has put back the register's position is dropped.
// False when the register's table cannot be opened.
bool run_per_employee_register(const PerEmployeeRegister& r);

// Whether the employee is being hired (CONTAINER slot 1 "PRZYJ").
bool hiring_mode();
// The key-bar set-up every per-employee register's Str_ callback makes: "Grupa" (key 7) goes; with `hiring_keys`
// while hiring also "Szukaj", "Następny", "Poprzedni", "Wydrukuj" and "F-spec"; then the key help of `help_code`
// (PODPKFUN, by name).
void per_employee_bar(bool hiring_keys, std::string_view help_code);
// The common screen of a per-employee register: the title rows, the employee header frame and values and a double
// frame over rows 7-23.
void draw_per_employee_frame(std::string_view title);
// The header values again (after a save or a search); the selected table keeps its row, or goes to the employee's
// first row when it stood past its end (drawing the header may add the employee's first history row).
void redraw_employee_header();
// The Szuk callback of a per-employee register: the employee search of the employee register, then the register's
// table on the found employee's rows and the header redrawn.
void per_employee_search();
// Row 23 from column 2: "kolejność:-" and the employee order's name padded with "═" to `width`.
void draw_employee_order(int width);

// Moves PRACOW to the next ("N") or previous employee of the current one's view (its ZWOLN letter); at the table's
// end or the view's end the employee stays and the notice "Koniec zbioru." / "Początek zbioru." is returned ("" when
// it moved).
std::string step_employee(std::string_view direction);
// PGDN_UP: "N" the next employee of the view, anything else the previous one; at an end (or the view's end) the
// notice "Koniec zbioru." / "Początek zbioru." and the employee stays. The register's list then shows the new
// employee's rows.
void PGDN_UP(std::string_view direction);

// PGDN_UP by name and as the register engine's hook.
void register_per_employee_functions(rt::FunctionRegistry& r);

}  // namespace hr
