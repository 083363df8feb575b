// The way small helpers show a message box before the dialogs exist: MYALERT with a text whose ";" separates
// lines. The dialogs install the real box with set_alert_hook(); until then the message goes to stderr (in
// UTF-8, one line per ";"), so nothing is lost. Tests capture messages by installing their own hook.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hr {

using AlertHook = std::function<void(std::string_view cp852_message)>;

// Removes the three hooks below (a fresh process's state).
void reset_alert_hooks();

// Installs a hook and returns the previous one (an empty hook restores the stderr default).
AlertHook set_alert_hook(AlertHook hook);
// Shows a message through the installed hook.
void show_alert(std::string_view cp852_message);

// A pick list as MYALERT shows it (a title and a list of choices): the chosen 1-based position, 0 when the user
// left without choosing; `initial` is the position highlighted first. Installed by the dialogs; while missing,
// choose_from_list throws std::logic_error (there is no way to ask the user).
using ChoiceHook = std::function<int(std::string_view title, const std::vector<std::string>& items, int initial)>;
ChoiceHook set_choice_hook(ChoiceHook hook);
int choose_from_list(std::string_view title, const std::vector<std::string>& items, int initial);

// The Polish description of an operating-system error code (ERRDOSDESC of the error handler), installed by the
// error handler. Until then the text names the code: "kod błędu 5".
using DosErrorTextHook = std::function<std::string(int code)>;
DosErrorTextHook set_dos_error_text_hook(DosErrorTextHook hook);
std::string dos_error_text(int code);

}  // namespace hr
