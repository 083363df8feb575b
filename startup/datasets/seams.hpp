// What the data-set choice and the parameter stores need from subsystems that register their functions by name
// (module identity, login, threaded registers, printer configuration, change register). Each
// calls the function of that name when one is registered, otherwise it gives the default named here.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hr {

// GCFGNS(): the module's short name, the prefix of its files. Default "DEZA".
std::string module_short_name();
// USER_SYSTEM(): the current module number. Default 6 (the personnel module).
int module_number();
// USER_STR(): the logged user's number as UZYTK keeps it. Default " 0" (no login yet).
std::string logged_user_number();
// USER_IDENT(): the logged user's identifier. Default "".
std::string logged_user_ident();
// CHECKMTEWID(): whether register windows of their own threads are still open. Default: none.
bool register_windows_open();
// PRNGETCONFIG(): reloads the user's printer configuration for the chosen data set. Default: nothing.
void reload_printer_config();
// ZAPRZ(changes, table, symbol, mag, pozycja, info, record): one change-register row per change. Default: nothing.
void record_change(const std::vector<std::vector<std::string>>& changes, std::string_view table,
                   std::string_view symbol);

// A question with push buttons on the installed console: the chosen button (1-based), 0 for Esc. Without a
// console nobody can answer: the message goes to the alert seam and the result is 0.
int ask_buttons(std::string_view message, const std::vector<std::string>& buttons, int deflt = 1);

}  // namespace hr
