// Context help: entries of the help table (KELPHELP, table id 1) found by help name for the current module or as
// general entries, the help line on the bottom row, the F1 window with its "#" includes and "$" names, the help
// store the key lists go into, and help authoring for the administrator.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// The module number of the logged user (USER_SYSTEM, called by name; 6 while nobody registered it).
int help_module();

// CHKFORHELP: the help table open or opened now (mode "EH"); the current work area stays selected. When it cannot
// be opened, help is off for the rest of the run.
bool CHKFORHELP();
// SETHELPING: sets the help switch, returns the old one.
bool SETHELPING(std::optional<bool> on = std::nullopt);

// FINDHELPRECORD: positions the help table on the entry of a name for a module, else on its general entry
// (module 0); false when neither exists. The alias prefix ("X->") is cut, CR, LF and BEL taken out.
bool FINDHELPRECORD(const std::string& name, int module);
// GETHELPITEM: {help line trimmed, record number of the entry when its text is not empty, else 0}, or NIL.
rt::Value GETHELPITEM(const rt::Value& name);
// GETHELPLINE: the bottom-row text of an item.
std::string GETHELPLINE(const rt::Value& item);
// DISPHELPLINE: the help line on the last row in C_K; nothing in the dialogs' windows.
void DISPHELPLINE(const rt::Value& item);
// DISPHELPTEXT: the F1 window; true when a text was shown.
bool DISPHELPTEXT(const rt::Value& item);
// EDITHELP: help authoring (RMAKE set and the administrator logged); always true.
bool EDITHELP(const rt::Value& name);

// The help store.
void HLPPUT(const std::string& name, const std::string& text);
void HLPDEL(const std::string& name);
std::optional<std::string> HLPGET(const std::string& name);
void HLPINIT();
const std::vector<std::pair<std::string, std::string>>& help_store();

// Expands the "#" includes of a help text (with the entries' texts, found for the module) and then the "$" names
// of the store. An include of an entry already being expanded, one deeper than 8 levels or one that would make
// the text longer than 64 KB stays as written.
std::string expand_help_text(const std::string& text, int module);
// The same for the text of the entry `self`, which counts as being expanded already.
std::string expand_help_text(const std::string& text, int module, const std::string& self);
// The number of text rows of the help window: the leading non-empty lines as the memo editor wraps them at the
// window's width, at most 18; 0 shows nothing, otherwise at least 4.
int help_window_rows(const std::string& text, int width);

// Installs the help into the form hooks (help line, F1, Shift+F1, the store).
void install_help_services();
// The help switch on and the store empty (a fresh process's state).
void reset_help_state();

}  // namespace hr
