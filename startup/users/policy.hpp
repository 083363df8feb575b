// The password policy (kept in the parameter registry: group "PASSWORDS" for users, "ADM_PASSWRD" for the
// identifier "ADMIN") and the password history (table id 9, UZPSSWD.DBF in the install directory).
//
// History rows keep the Argon2id hash in PASSWD_A2 and, in PASSWD, the legacy checksum while the installation keeps
// the legacy field (LEGACYPSWD), else a value no password gives. A row without PASSWD_A2 is matched by its legacy
// value. Expiry and the reuse check look at a user's rows newest first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "startup/users/user.hpp"

namespace hr {

// The installation setting "keep the legacy password field for the suite's other modules" (group LEGACYPSWD,
// section [SYSTEM] of WPARVAL.INI; off unless set to .t.). Read afresh on every call.
bool legacy_password_kept();
// The value a legacy password field gets for a password under the current setting.
long legacy_value_for(std::string_view password, std::string_view user_number);

void INITPASSWDPARAMS(bool admin = false);
bool WRITEPASSWDPARAMS(bool admin = false);
int GETPASSWDTIME();
int GETPASSWDMINLEN();
bool GETPASSWDDIGIT();
bool GETPASSWDUPPER();
int GETPASSWDDUPL();

// The policy group of an identifier: "ADM_PASSWRD" for "ADMIN", else "PASSWORDS".
std::string_view policy_group(bool admin);

// CHECKOUTDATE: whether the password (nullopt: none was asked) is still valid; warns when it runs out within a
// week. The user number defaults to the logged user's.
bool CHECKOUTDATE(const std::optional<std::string>& password, std::optional<std::string_view> user_number = {});
// CHECKPASSWD: whether a new password meets the policy; the first failure is shown.
bool CHECKPASSWD(const std::string& password, std::optional<std::string_view> user_number = {});
// WRITEPASSWD: adds a history row for the password (dated today).
bool WRITEPASSWD(const std::string& password, std::optional<std::string_view> user_number = {});
// The same with the Argon2id hash already made.
bool write_history(std::string_view user_number, const std::string& password, const std::string& argon);

// After a legacy user's first login with the new hash: his rows holding the verified legacy value get the hash;
// with the legacy field not kept every legacy value of his rows becomes the value no password gives.
void migrate_history(std::string_view user_number, long verified_legacy, const std::string& argon);

}  // namespace hr
