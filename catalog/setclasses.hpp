// The data-set classes: which kinds of data folders exist, the files each holds and which of them the archive
// takes (KELPSETFILES), and which classes belong to which suite module (KELPSETSYSTEMS).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace hr {

struct SetMember {
    std::variant<int, std::string> what;  // a table id (its DBF, memo and indexes) or a file name or mask
    int number = 0;                       // kept for the other modules; unused here
    int archive = 0;                      // 0 not archived, 1 archived (missing reported), 2 archived when present
};

struct SetClass {
    std::string code;                      // six characters
    std::string description;               // code page 852
    std::optional<std::string> subfolder;  // under the suite root, e.g. "KADPLA\"
    int kind = 0;                          // 0 data folder, 1 forms folder
    std::vector<SetMember> members;
};

// nullopt for an unknown code.
std::optional<SetClass> KELPSETFILES(std::string_view code);
// The class codes of a suite module, ending with "05_WAL"; nullopt for a number without classes.
std::optional<std::vector<std::string>> KELPSETSYSTEMS(int module);

// The five-item array form {code, description, subfolder or NIL, kind, {{member, number, archive}...}}.
rt::Value to_value(const SetClass& c);

}  // namespace hr
