// The login, the screen lock, the password change and the list of working users.
//
// Passwords: a row whose HASLO_A2 holds an Argon2id hash is checked with it alone. A row without it (a user not yet
// migrated) is checked once against the legacy checksum HASLO; that login then stores the hash of the whole typed
// text in the same locked write and sets HASLO as the LEGACYPSWD setting says. Typed passwords are never written
// anywhere, shown or logged.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"
#include "startup/users/user.hpp"

namespace hr {

// "His password is empty": the Argon2id hash verifies the empty text or, for a legacy row, HASLO is the empty
// password's checksum.
bool password_is_empty(const StoredPassword& stored);
// Whether a typed password (nullopt: none) opens a row.
bool password_matches(const StoredPassword& stored, const std::optional<std::string>& typed);

// H_GETBOXED: the password box; the text typed (blanks trimmed), or nullopt after Esc.
std::optional<std::string> H_GETBOXED(std::string_view prompt, std::string_view help_name, int width = 11);

// H_CHECK: the login dialog. Ends the program (status 2) when the users table cannot be opened and on the sixth
// pass.
bool H_CHECK(bool skip_rights = false, const rt::Value& open_arg = {}, std::optional<int> module = {},
             const std::optional<std::string>& ident = {}, const std::optional<std::string>& password = {});
// UZYTKOWNIK: the login step of start-up.
bool UZYTKOWNIK(bool greeting_failed, const rt::Value& module, const rt::Value& mode = {});
// HASLO: a new login inside the run; a failed one ends the program (status 2).
bool HASLO(std::optional<int> module = {});
// HASLO0: the screen lock.
void HASLO0();
// USTHASLO: the password change.
bool USTHASLO();
// AKTUZ: the working users as {user number, identifier, name}; unless silent, shown as a list.
std::vector<std::array<std::string, 3>> AKTUZ(bool silent = false);
// CHKPASSWD / SPRHASLO: the given (asked) password opens the logged user's row, or his password is empty.
bool CHKPASSWD(const std::optional<std::string>& password);
bool SPRHASLO();
// H_SETPASSWD: stores a new password for the logged user (his row locked, and kept locked).
bool H_SETPASSWD(const std::string& password);
// ADMIPASS: true when the administrator has a password; otherwise he becomes the logged user and the result is
// false.
bool ADMIPASS();
// KELPPARSPW: the password policy dialog.
void KELPPARSPW();

// The identifier of the last successful login (LAST_ID.CFG in the current folder), and storing it.
std::string read_last_ident();
void write_last_ident(std::string_view ident);

}  // namespace hr
