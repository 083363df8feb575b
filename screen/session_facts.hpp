// What the screen shows or decides by of the session the start-up keeps: the module's name in the title row, the
// data set and department in the second row, the module whose help is shown, the user who may write help, the
// key macros' file. The start-up installs them; each member left empty gives the default named here, which is
// what a screen without a session (a tool, a test) shows.
//
// Installing: take a copy, set the members you own, put it back:
//     auto f = hr::session_facts();
//     f.module_number = [] { ... };
//     hr::set_session_facts(std::move(f));
#pragma once

#include <functional>
#include <string>

namespace hr {

struct SessionFacts {
    // The module's name (GCFGNSS). Default "DOVUR".
    std::function<std::string()> module_name;
    // The module's subtitle (GCFGNSSSS). Default "".
    std::function<std::string()> module_subtitle;
    // An item of the chosen data set's record as text (2 the set, 3 the department, 7-9 the firm). Default "".
    std::function<std::string(int item)> dataset_item;
    // The current module's number (USER_SYSTEM). Default 6.
    std::function<int()> module_number;
    // The logged user's number (USER_STR). Default "": nobody.
    std::function<std::string()> user_number;
    // The key macros' file (PATHDEF). Default "DEZADEF.MEM".
    std::function<std::string()> macro_file;
};

// The installed facts, every empty member filled with its default.
const SessionFacts& session_facts();
// Installs (empty members take the defaults) and returns the previous set.
SessionFacts set_session_facts(SessionFacts facts);
void reset_session_facts();

}  // namespace hr
