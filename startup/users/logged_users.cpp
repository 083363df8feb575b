/*
 * Records in the registry which users are logged in, one value for each module login, and takes
 * the record away at logout. The value's name contains the login time held in the users state, so
 * that time must stay the same between REGADDLOGGEDUSER and REGCLEARLOGGEDUSER, or the value will
 * not be found again. Logout also releases this station's locks.
 */
#include "startup/users/logged_users.hpp"

#include <ctime>
#include <vector>

#include "catalog/locks_registry/locks_registry.hpp"
#include "common/alert_hook.hpp"
#include "common/winutil.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/platform/registry.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

std::string time_now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    return buf;
}

// Trimming makes a padded identifier from a table field lead to the same key as the bare one.
std::string users_key(std::string_view ident) {
    return KEYWINKELP() + "USERS\\" + std::string(rt::fmt::alltrim(ident));
}

// Module 3 logged in at 08:15:00 gives "3-08:15:00".
std::string value_name(int module) { return std::to_string(module) + "-" + GETLOGGEDTIME(); }

}  // namespace

std::string KEYWINKELP() { return "HKCU\\Software\\WINKELP\\SHELL" + GETINSTANCEFLAG() + "\\"; }
const std::string& GETINSTANCEFLAG() { return users_state().instance_flag; }
bool IS_SHELL() { return false; }
int READMSGFROMPRNT() { return -4; }

void SETLOGGEDTIME() { users_state().logged_time = time_now(); }
const std::string& GETLOGGEDTIME() { return users_state().logged_time; }
void SETRUNTIME() { users_state().run_time = time_now(); }
const std::string& GETRUNTIME() { return users_state().run_time; }

bool REGADDLOGGEDUSER(std::string_view ident, int module) {
    // A login time already set is kept, since it is part of the value's name.
    if (GETLOGGEDTIME().empty()) SETLOGGEDTIME();
    // Starts as a failure, so a write that throws is reported just like one that returns an error
    // code.
    long rc = rt::platform::kRegIoFailed;
    try {
        rc = rt::platform::registry().write(users_key(ident), value_name(module),
                                            rt::platform::RegValue::string(GETLOGGEDTIME()));
    } catch (const rt::platform::RegistryError&) {}
    return CHKREGRESULT(rc == rt::platform::kRegOk);
}

// Answers for the user in whatever module, because only the key is tested and not this module's
// value.
bool ISUSERLOGGED(std::string_view ident) {
    if (rt::fmt::alltrim(ident).empty()) return false;
    return WIN_REGKEYEXIST(users_key(ident));
}

bool REGCLEARLOGGEDUSER(std::string_view ident, int module) {
    // An empty identifier would make the path point at the USERS key itself instead of one user's
    // key.
    if (rt::fmt::alltrim(ident).empty()) return false;
    const std::string key = users_key(ident);
    const bool removed = WIN_REGDELVALUE(key + "\\" + value_name(module));
    if (!removed) {
        show_alert(
            "Wystąpił błąd podczas usuwania informacji o zalogowanym użytkowniku;"
            "Nie udało się usunąć zapisu o użytkowniku."_cp);
    } else if (WIN_REGKEYEMPTY(key)) {
        // Cleanup climbs from the user's key to USERS to the instance key and stops at the first
        // one still in use, so a login from another module keeps its key.
        if (!WIN_REGDELETEKEY(key)) {
            show_alert(
                "Wystąpił błąd podczas usuwania informacji o zalogowanym użytkowniku;"
                "Nie udało się usunąć klucza użytkownika."_cp);
        } else {
            const std::string users = KEYWINKELP() + "USERS";
            if (WIN_REGKEYEMPTY(users) && WIN_REGDELETEKEY(users)) {
                const std::string instance = KEYWINKELP();
                if (WIN_REGKEYEMPTY(instance)) WIN_REGDELETEKEY(instance);
            }
        }
    }
    // Runs even when the value could not be removed, and the rows must go before CLOSELOCKS closes
    // the registry.
    BUNSETLOCKS(rt::dbf::Workspace::instance().current_number(), {}, 0, true);
    CLOSELOCKS();
    return removed;
}

}  // namespace hr
