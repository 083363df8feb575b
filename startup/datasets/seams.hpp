// What the data-set choice and the parameter stores ask of the rest of the start-up (module identity, login,
// threaded registers), of the change register and of the printing (through the program services).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hr {

// GCFGNS(): the module's short name, the prefix of its files.
std::string module_short_name();
// USER_SYSTEM(): the current module number.
int module_number();
// USER_STR(): the logged user's number as UZYTK keeps it.
std::string logged_user_number();
// USER_IDENT(): the logged user's identifier.
std::string logged_user_ident();
// CHECKMTEWID(): whether register windows of their own threads are still open.
bool register_windows_open();
// The user's printer configuration read again for the chosen data set (a program service); none: nothing.
void reload_printer_config();
// ZAPRZ(changes, table, symbol): one change-register row per change {field, before, after}.
void record_change(const std::vector<std::vector<std::string>>& changes, std::string_view table,
                   std::string_view symbol);

// A question with push buttons on the installed console: the chosen button (1-based), 0 for Esc. Without a
// console nobody can answer: the message goes to the alert seam and the result is 0.
int ask_buttons(std::string_view message, const std::vector<std::string>& buttons, int deflt = 1);

}  // namespace hr
