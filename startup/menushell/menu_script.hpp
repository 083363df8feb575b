// The menu script of the menu shell: "wmenu.scr" read into a tree of submenus, programs and built-in functions,
// pruned by the user's rights, and the user's own script (ACTION and SHELL items only) that the menu editor writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace hr {

enum class ScriptKind { Submenu = 1, Action = 2, Shell = 3, Function = 4 };

// Codes of the built-in functions.
namespace menu_fn {
inline constexpr int kEnd = 0, kDosShell = 1, kColours = 2, kUser = 3, kPassword = 4, kClock = 5, kStandard = 6,
                     kEditor = 7, kReturn = 8, kRegistry = 9, kModules = 10, kMail = 11, kMessages = 12, kVersions = 13,
                     kUserMenu = 99;
}

struct ScriptItem {
    ScriptKind kind = ScriptKind::Action;
    int module = 0;
    std::string label;
    char key = ' ';
    std::string help;
    std::vector<ScriptItem> items;  // a submenu's
    // ACTION and SHELL
    std::string folder, command;
    bool polish = false, clear = false, pause = false;
    std::string line;  // the script line number, as text
    // FUNCTION
    int code = 0;
    std::string script;        // the user's script of a USERMENU / DEFUSER item
    bool with_editor = false;  // DEFUSER: the editor as the user menu's last item
};

struct MenuScript {
    std::vector<ScriptItem> items;
    int row = 3, col = 2;                   // the main menu
    int offset_rows = 1, offset_cols = 10;  // each submenu from its parent
};

// What the reading needs to know besides the text.
struct ScriptContext {
    std::string user_script;   // the user's own script (for USERMENU and DEFUSER)
    bool under_shell = false;  // CLOCK and STANDARD give items only then
};

// DODAJ_POZ over the whole text: the items up to the end of the text or the first unknown keyword.
MenuScript parse_menu_script(std::string_view text, const ScriptContext& ctx);
// PRZESZUKAJ: removes the items of a module the rights text denies (digit 6) and the submenus left empty.
void PRZESZUKAJ(std::vector<ScriptItem>& items, std::string_view rights);
// The built-in function of a name: its code and default label; nullopt for an unknown name (no item).
std::optional<std::pair<int, std::string>> menu_function(std::string_view name, bool under_shell);

// The script of the menu shell: "wmenu.scr" of the install folder, else of the current folder.
std::string menu_script_file();
// The user's script: install folder + "wmenu.scr" + the user number in three digits + ".scr".
std::string user_script_file(std::string_view user_number);
// The text of a file (code page 852 bytes); nullopt when it cannot be read.
std::optional<std::string> read_script(std::string_view win_path);

// MAKE_MENU: reads, builds and prunes the script for the logged user; without the script says so and gives
// nullopt.
std::optional<MenuScript> MAKE_MENU(std::string_view file);

// The user's items as the editor writes them (ACTION / SHELL, two lines each, CR LF).
std::string user_script_text(const std::vector<ScriptItem>& items);
// ZAPISZ: writes them; false (said) when the file cannot be written.
bool ZAPISZ(const std::vector<ScriptItem>& items, std::string_view file);

// STRUCTMENU: the script's lines up to the first unknown keyword (comments left out) as flat records of nine
// texts: the line's fields, missing ones empty.
rt::Value STRUCTMENU(std::string_view file);
// ACOMP: two arrays of equal length whose items are equal.
bool ACOMP(const rt::Value& a, const rt::Value& b);

}  // namespace hr
