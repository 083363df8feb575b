// The logged user, rights by module, and look-ups in the users table (id 3, UZYTK.DBF in the install directory).
//
// A working user is marked by a record lock on his own row of the users table, held by his process for the whole
// run (an open-file-description lock, so no other descriptor of the process drops it); another station tests it
// with a lock attempt that does not wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace rt::dbf {
class WorkArea;
}

namespace hr {

// The logged user's record (items 1-10 of the array form).
struct LoggedUser {
    std::string number = " 0";                       // 1 NR_UZYTK; " 0" is the administrator
    std::string ident;                               // 2 IDENT, trimmed
    std::string name;                                // 3 NAZWISKO, trimmed
    long hash = 0;                                   // 4 HASLO, the legacy checksum
    std::string rights = std::string(25, '6');       // 5 UPR: one digit per module
    std::string folder;                              // 6 KATALOG
    int source = 5;                                  // 7 6 when loaded from the users table
    std::uint32_t recno = 0;                         // 8 record number in the users table
    std::string print_flags = std::string(26, '1');  // 9 WYDRUK
    bool active = true;                              // 10 AKTYWNY

    rt::Value to_array() const;
    // From an array of ten items; items of another type keep their defaults. nullopt for anything else.
    static std::optional<LoggedUser> from_array(const rt::Value& a);
    // The current row of a users table.
    static LoggedUser from_row(rt::dbf::WorkArea& wa);
};

// The password policy (items 1-5 of its array form); zero or false switches a check off.
struct PasswordPolicy {
    int validity_days = 0;  // 1 a password's validity in days
    int min_length = 0;     // 2
    bool digits = false;    // 3 digits required
    bool upper = false;     // 4 upper-case letters required
    int reuse_days = 0;     // 5 days before a password may be used again
};

// The users table's state of this run.
struct UsersState {
    LoggedUser user;
    int module = 0;  // USER_SYSTEM
    PasswordPolicy policy;
    std::uint32_t own_row = 0;  // the row of the users table this process holds locked as its working user
    // The shell's instance flag (always empty: no shell runs here), the login time and the start time (hh:mm:ss).
    std::string instance_flag;
    std::string logged_time;
    std::string run_time;
};
UsersState& users_state();

// H_SETGET.
const LoggedUser& H_SETGET();
void H_SETGET(LoggedUser user);
// USER_SYSTEM: the current module number (0 until set).
int USER_SYSTEM();
int USER_SYSTEM(int module);
const std::string& USER_STR();
const std::string& USER_IDENT();
const std::string& USER_NAME();

// H_MODLEVEL: the user's level in module n, "0" highest to "5"; 6 (no access) beyond the rights text, for a blank
// or any other character than a digit 0-6, and for an n that is not a positive number.
int H_MODLEVEL(double n);
int H_MODLEVEL(std::string_view rights, double n);
int USER_LEVEL();
// An operation of level n in the current module / in another module.
bool USER_RIGHT(double n);
bool USER_RMOD(double n, double module);
// H_WYDLEVEL: flag "1" at position p of the print and e-mail flags; USER_WYDR printing, USER_EMI e-mail in the
// current module.
bool H_WYDLEVEL(double p);
bool USER_WYDR();
bool USER_EMI();

// ---- the users table ------------------------------------------------------------------------------------------

// The work area of the open users table, or nullptr.
rt::dbf::WorkArea* users_area();
// Opens the users table unless it is open (the area it was in stays current). The structure check adds the newer
// fields when the table can be had exclusively at once; otherwise (another process has it open, or the upgrade
// fails) the table is opened as it is and the newer fields are simply absent. False when it cannot be opened;
// unless quiet, the opener then shows why.
bool open_users_table(bool quiet = false);

// What a user's row holds about his password.
struct StoredPassword {
    long legacy = 0;     // HASLO
    std::string argon;   // HASLO_A2, trimmed; empty for a user not yet migrated or a table without the field
    std::string number;  // NR_UZYTK
};
StoredPassword stored_password(rt::dbf::WorkArea& wa);
// The identifier comparison: exact on the trimmed texts; an empty identifier matches nothing.
bool same_ident(std::string_view a, std::string_view b);

// H_LOCATE: the active user whose trimmed identifier equals the trimmed argument; the table is left on his row.
std::optional<LoggedUser> H_LOCATE(std::string_view ident);
// H_LOAD: every user, by user number.
std::vector<LoggedUser> H_LOAD();
// WEZ_UZYT / WEZ_UZYTN: identifier / name of a user by number (trimmed); empty when unknown.
std::string WEZ_UZYT(std::string_view number);
std::string WEZ_UZYTN(std::string_view number);

// Moves the users table to the row of a user number among all users; false when there is none.
bool seek_user_number(rt::dbf::WorkArea& wa, std::string_view number);

}  // namespace hr
