// The list of logged users under the shell's instance key of the per-user registry, and the few shell functions a
// module started on its own calls. There is no shell program on this system: the instance flag stays empty, no
// greeting is read and a user record found in the registry never replaces a login.
//
// Layout: HKCU\Software\WINKELP\SHELL<flag>\USERS\<identifier>\ holds one value per module a user is logged into,
// named "<module>-<login time>" with the login time as its text.
#pragma once

#include <string>
#include <string_view>

namespace hr {

// The instance key: "HKCU\Software\WINKELP\SHELL" + instance flag + "\".
std::string KEYWINKELP();
const std::string& GETINSTANCEFLAG();
// Whether the shell's window is present: never.
bool IS_SHELL();
// Reads the shell's greeting: -4, the parent is not the shell (there is none); the standard input is not read.
int READMSGFROMPRNT();

void SETLOGGEDTIME();
const std::string& GETLOGGEDTIME();
void SETRUNTIME();
const std::string& GETRUNTIME();

// Adds the value of this module's login under the user's key; false (reported) when the registry cannot be written.
bool REGADDLOGGEDUSER(std::string_view ident, int module);
// Whether the user's key exists.
bool ISUSERLOGGED(std::string_view ident);
// Removes this module's value (and the keys left empty); then this station's lock-registry rows go and the lock
// registry is closed. True when the value was removed. Nothing is done for an empty identifier.
bool REGCLEARLOGGEDUSER(std::string_view ident, int module);

}  // namespace hr
