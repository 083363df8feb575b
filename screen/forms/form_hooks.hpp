// What the forms need from services that live elsewhere: the context help (help items, the help line on the bottom
// row, the F1 help window, help editing on Shift+F1, the help store that the key lists go into) and the clipboard.
// Each hook has a default that shows nothing, so a form works before those services exist; the help module installs
// its own with set_form_hooks().
#pragma once

#include <functional>
#include <string>

#include "runtime/xbase/value.hpp"

namespace hr {

struct FormHooks {
    // GETHELPITEM(name): the help item of a help name, NIL when there is none. Default: NIL.
    std::function<rt::Value(const std::string& help_name)> help_item;
    // DISPHELPLINE(item): the item's help line on the bottom row; NIL clears the row. Default: nothing.
    std::function<void(const rt::Value& item)> show_help_line;
    // DISPHELPTEXT(item): the help window of F1; true when a text was shown. Default: nothing, false.
    std::function<bool(const rt::Value& item)> show_help_text;
    // EDITHELP(name): help editing on Shift+F1. Default: nothing.
    std::function<void(const std::string& help_name)> edit_help;
    // HLPPUT(name, text): a text of the help store (the key lists of the forms). Default: nothing.
    std::function<void(const std::string& name, const std::string& text)> put_help_text;
    // The system clipboard (code page 852 text). Default: a text kept in the process.
    std::function<std::string()> clipboard_get;
    std::function<void(const std::string& text)> clipboard_set;
};

// The installed hooks (with the defaults filled in for any left empty).
const FormHooks& form_hooks();
// Installs hooks (empty members take the defaults) and returns the previous set. The key lists of the forms are
// handed to put_help_text again by the next form that is read.
FormHooks set_form_hooks(FormHooks hooks);
// The default hooks and an empty clipboard (a fresh process's state).
void reset_form_hooks();

}  // namespace hr
