// The menu shell (mode "M" of STARTER): the menu tree of the script, programs started from its items in the
// foreground (the terminal handed over and taken back), the built-in functions and the user's own menu with its
// editor. The suite's title here is "TQ-KELP".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"
#include "startup/menushell/menu_script.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

struct MenuShellState {
    MenuScript menu;
    bool loaded = false;
    bool ending = false;          // the end question was answered "Tak"
    std::vector<int> rows, cols;  // the position of each menu level while the menus run
};
MenuShellState& menu_shell_state();
void reset_menu_shell_state();

inline constexpr std::string_view kSuiteTitle = "TQ-KELP";

// The start-up's step of mode "M": the script read for the logged user; false (said) when it is missing.
bool load_menu_script();

// START_MENU: the menus until the end question is answered "Tak".
void START_MENU();
void INFOMENU();
// WYSW_POZIOM: one menu; false once the work is to end.
bool WYSW_POZIOM(int row, int col, std::vector<ScriptItem>& items, std::string_view title, int level = 0);
// WYK_AKCJI: the item's program run in the foreground.
void WYK_AKCJI(const ScriptItem& item, bool wait = false);
// SHELL: runs an item (ACTION: the program itself; SHELL: through /bin/sh -c) in its folder, with the message
// shown before it and the pauses it asks for. The exit status, or -1 when it could not run.
int SHELL(const ScriptItem& item, std::string_view message = {}, bool wait = false);
// PYT_KONIEC: "Zakończyć pracę?"; true after "Tak" (the user's marks removed, the screen cleared).
bool PYT_KONIEC();
void ZMIANA_UZYTK();
void UST_ZEGARA();
void UST_KL_DIS();
// DEF_MENU: the user menu editor over the user's items; they are written to the file when the user says so.
void DEF_MENU(std::vector<ScriptItem>& items, std::string_view file);
// ED_MENU: the form of one item; false after Esc.
bool ED_MENU(ScriptItem& item, int number);
void SHOWINFOVERS(const std::vector<ScriptItem>& items);
// The "..." shortening of SHOWINFOVERS: texts of `width` or more keep their last width - 3 characters.
std::string shorten_front(std::string_view text, std::size_t width);

// The programs named by the action items (the first word of each command), each once.
std::vector<std::string> GETEXEFROMMENU(const std::vector<ScriptItem>& items);
int MENU_Y(int level, int row);
int MENU_X(int level, int col);
void CLEAR_LEVEL();
// The user menu's item in the tree (nullptr when the script has none).
ScriptItem* SCAN_USER_M(std::vector<ScriptItem>& items);
void SET_USER_M(std::vector<ScriptItem>& items, const std::vector<ScriptItem>& user_items);
std::string KOMUNIKAT(std::string_view program, std::string_view arguments);
void SETUSERH(const rt::Value& record);
std::string GETSTARTERMODE();
int KELPNOTIFIER(int event, int module);
bool VERIFYCLOSE();
void TESTNOTIF(int event);

void register_menu_shell_functions(rt::FunctionRegistry& r);

}  // namespace hr
