// The change register: an audit trail of data changes shared by the suite's programs. Each changed field, added or
// deleted record is a row of REJZMIA.DBF in the install folder (alias RZ); the register is on when that table exists,
// and three list files there (listaZbA.txt, listaZbD.txt, listaZbK.txt) name the tables watched for updates,
// additions and deletions (a missing or empty list: all tables).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

// One change: the field (or event word) and the values before and after.
struct Change {
    std::string field;
    rt::Value before;
    rt::Value after;
};

bool ZMIAINI();
// Kind "A" update, "D" addition, "K" deletion. snapshot gets the current record's values when the table is watched.
bool REJZMIA_START(rt::Value& snapshot, std::string_view kind);
bool REJZMIA_END(const rt::Value& snapshot, std::vector<Change>& changes);
bool REJZMIA_ZAP(std::vector<Change> changes, std::string_view kind);
void ZAPRZ(const std::vector<Change>& changes, std::string_view table, std::string_view symbol,
           std::string_view mag = {}, std::string_view pozycja = {}, std::string_view info = {},
           std::uint32_t record = 0);
// The install folder holding REJZMIA.DBF and the lists (ending in a backslash), and whether the table is there.
std::string change_register_folder();
bool change_register_exists();
// Creates the empty REJZMIA.DBF in the install folder (an installation's set-up); false when it cannot.
bool create_change_register();
void REJZMIA_NOWY();
void REJMEMO(int area, const std::string& memo);
// The texts LZBA/LZBD/LZBK show for a list.
std::string watched_list_text(char kind);

// A value as the register writes it: text as is, numbers in 15 with 4 decimals, dates in the current format,
// logicals "T"/"N", anything else "".
std::string change_value_text(const rt::Value& v);
// Whether a list text names the table as a whole word (no letter, digit or "_" next to it); an empty list names all.
bool list_names_table(std::string_view list, std::string_view table);
// Fields whose values are credentials: their changes are recorded without values.
bool is_credential_field(std::string_view field);
// The list text as read from a file: the first 1000 bytes, one final line end dropped.
std::string list_from_file_bytes(std::string bytes);

void register_change_register_functions(rt::FunctionRegistry& r);
void reset_change_register();

}  // namespace hr
