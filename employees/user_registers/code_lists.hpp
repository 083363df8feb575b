// The code lists of the user-defined registers: one file, KODYEDEF.TXT in the personnel data folder, holding in
// typed array text the pairs {register number + code, description} of every register, sorted by plain byte
// comparison of the keys. The list is held in memory from its last load; a write applies this process's puts and
// removals since then, in order, to the file as it is at that moment (under the settings files' lock), so codes
// another station wrote meanwhile stay. A file that could not be read is never written over.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

inline constexpr const char* kCodeListFile = "KODYEDEF.TXT";

// {key, description}: the key is the register number (2 characters) followed by the code.
using CodePair = std::pair<std::string, std::string>;

// KODYEDEF.TXT in the folder of data class "00_ZA2", or in the current folder when that class has none.
std::string code_list_file();

// ADESLOWINIT: loads the list from the file and returns it as an array of pairs. A missing or empty file gives an
// empty list; one that cannot be read or does not hold a list of pairs of texts gives an empty list marked
// unreadable ("Błąd odczytu zbioru kodów ewidencji definiowanych: " + file is shown).
rt::Value ADESLOWINIT(std::string_view file);
// The pairs held in memory.
const std::vector<CodePair>& code_list();
// Whether the last load found the file unreadable.
bool code_list_unreadable();
// ASLOWSCAN: the description of a key, nullopt when absent.
std::optional<std::string> ASLOWSCAN(std::string_view key);
// ASLOWPUT: sets the key's description (upper case, at most 50) and keeps the list sorted.
void ASLOWPUT(std::string_view key, std::string_view description);
// ASLOWREMOVE: removes the key.
void ASLOWREMOVE(std::string_view key);
// ASLOWWRITE: under the file's lock, reads it again, applies the puts and removals made since the load and writes
// it back; the list in memory becomes what was written. False (nothing written) when the file was or is
// unreadable or cannot be written.
bool ASLOWWRITE(std::string_view file);
// LNOTEXIST: the key is absent. LEXIST: the same, with "Istnieje już kod ..." shown when it is present.
bool LNOTEXIST(std::string_view key);
bool LEXIST(std::string_view key, std::string_view register_number = {});
// AECLONE: the pairs of one register (keys beginning with its number), in order.
std::vector<CodePair> AECLONE(const std::vector<CodePair>& list, std::string_view number);

// The key of a code of a register: the number followed by the code without trailing blanks.
std::string code_key(std::string_view number, std::string_view code);

// The list as an array of pairs, and back (nullopt when the value is not a list of pairs of texts).
rt::Value code_pairs_value(const std::vector<CodePair>& pairs);
std::optional<std::vector<CodePair>> code_pairs_of(const rt::Value& v);

void register_code_list_functions(rt::FunctionRegistry& r);

}  // namespace hr
