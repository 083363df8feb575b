// The module's menus: one pass engine over menus given as data (label, help name, right, action), the main menu and
// its submenus, the employee look-up and the table groups the menu items open.
//
// The start-up's and the screen's own operations are called directly; those of the subsystems above (registers,
// hiring, dismissal, statistics, reports, the new HR year, archive, mail and Excel settings, the code look-ups) are
// the installed menu actions (menu_actions.hpp); while one is not installed the item says "Ta funkcja nie jest
// jeszcze dostępna" and returns with the tables it opened closed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

struct MenuItem {
    std::string label;         // key letter + " " + text
    std::string help;          // help topic name
    std::optional<int> right;  // rights level needed; nullopt: everybody
    // (exit flag, label, choice): the label written back replaces the item's label for the next pass.
    std::function<void(bool& exit, std::string& label, int choice)> action;
};

struct MenuDef {
    std::string title;  // drawn into the screen frame; empty: none
    std::vector<MenuItem> items;
};

// Whether an item of a rights level is shown: USER_RIGHT(n) or the administrator (" 0").
bool menu_item_allowed(const std::optional<int>& right);
// The labels of one pass: an item the user may not use keeps its place with an empty label.
std::vector<std::string> visible_labels(const std::vector<MenuItem>& items);

// MENUDATA: level -1 gives row 3, column 2; level 0 moves one row down and ten columns right.
void MENUDATA(int& row, int& col, int level);
// CHECKMENUPOS: pulls the position back so that the box of the labels fits the screen.
void CHECKMENUPOS(int& row, int& col, const std::vector<std::string>& labels);

// The pass engine: the menu rebuilt by `build` on every pass; the result is the last chosen item. The position
// (MENUDATA from the parent's) is written back, so the items' submenus open from it.
int run_menu(bool top, int& row, int& col, const std::function<MenuDef()>& build);

int M_MAIN(bool top, int parent_choice, int row, int col);
int M_KARTDODATK(bool top, int parent_choice, int row, int col);
int M_STATZATRUD(bool top, int parent_choice, int row, int col);
int M_WYDRDEF(bool top, int parent_choice, int row, int col);
int M_ADMINISTR(bool top, int parent_choice, int row, int col);
int M_WERYFUN(bool top, int parent_choice, int row, int col);
int M_PARSYS(bool top, int parent_choice, int row, int col);
int M_KODY(bool top, int parent_choice, int row, int col);
int M_KODYZUS(bool top, int parent_choice, int row, int col);
int M_EWIDEF(bool top, int parent_choice, int row, int col);
int M_ZBIORY(bool top, int parent_choice, int row, int col);
int M_AZB(bool top, int parent_choice, int row, int col);

// The employee tables group, opened together; false (and whatever was opened closed) when one fails.
const std::vector<int>& employee_group_close_list();
bool open_employee_group();
void close_employee_group();
// KELPDOPEN: opens a table in the dynamic open mode and puts the mode back.
bool KELPDOPEN(int id, std::string_view mode = "");

bool UST_EWIPRAC(const std::string& view = {});
// How the end of the employee group drops the department restriction: the employee records install the one
// function that owns the restriction's index. Without it the group end clears slot 10 and sets the base order.
void set_restriction_drop(std::function<void()> drop);
bool UST_EWIKODY();
bool UST_EWIZUS();
void WYBOR(int view);
// The employee look-up; true with the employee table on the chosen employee.
bool KTO();
// The table list of the indexing menu's item n.
std::vector<int> AZB(int n);
void NIC();
void DEZASTART();

void register_menu_functions(rt::FunctionRegistry& r);

}  // namespace hr
