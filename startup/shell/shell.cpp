/*
 * Implements the registry, message and process side of the menu shell. Registry writes and text
 * reads go through two local helpers that catch RegistryError and report it through CHKREGRESULT.
 * SETSHELL must settle the instance flag before it writes, because the instance key follows from
 * that flag; CLEARSHELL removes the key and lowers the process flag again. While the shell waits
 * for a key, SHELLINKEY runs WININTERVAL on each timeout, which is how messages from other users
 * appear. The process flag and the program identifier share one static object, which
 * reset_shell_state replaces whole.
 */
#include "startup/shell/shell.hpp"

#include <unistd.h>

#include <cctype>
#include <ctime>
#include <filesystem>

#include "common/alert_hook.hpp"
#include "common/winutil.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/platform/registry.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "startup/users/logged_users.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// Ends with a backslash because callers append the subkey directly.
const std::string kSuiteKey = "HKCU\\Software\\WINKELP\\";

std::string upper_ascii(std::string s) {
    // toupper is defined for unsigned char values and EOF, so a negative char has to be converted
    // first.
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

bool reg_write(const std::string& key, const std::string& name, const rt::platform::RegValue& v) {
    // Starts as a failure, so a write that throws reaches CHKREGRESULT the same way as one that
    // returns a bad code.
    long rc = rt::platform::kRegIoFailed;
    try {
        rc = rt::platform::registry().write(key, name, v);
    } catch (const rt::platform::RegistryError&) {}
    return CHKREGRESULT(rc == rt::platform::kRegOk);
}

// A missing value and a failed read both give an empty text, but the failure is also reported. A
// number comes back in decimal, so the SHELL value 1 would read as "1".
std::string reg_read_text(const std::string& key, const std::string& name) {
    try {
        const auto v = rt::platform::registry().read(key, name);
        if (!v) return {};
        return v->type == rt::platform::RegType::String ? v->text : std::to_string(v->dword);
    } catch (const rt::platform::RegistryError&) {
        CHKREGRESULT(false);
        return {};
    }
}

struct ShellState {
    bool shell = false;  // this process is the menu shell (SETSHELL)
    Value ident_prog;    // SETIDENTPROG
};
ShellState& shell_state() {
    static ShellState st;
    return st;
}

// Gives 16 characters, for example "2024030514:07:09". The steps are whole seconds, which is why
// SETSHELL may have to wait for a new one.
std::string now_flag() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[24];
    std::strftime(buf, sizeof buf, "%Y%m%d%H:%M:%S", &tm);
    return buf;
}

}  // namespace

// The result is false on every path and code carries the reason. The own process must be listed
// under both its id and the path /proc/self/exe points to; if that link cannot be read, the list
// is not searched and code is -2.
bool PARENTCALL(int& code) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const int own = static_cast<int>(::getpid());
    bool found = false;
    if (!ec) {
        for (const auto& p : GETPROCESSESNT()) {
            // An empty entry ends the list here and in the other look-ups below, so nothing after
            // it is examined.
            if (!p) break;
            if (p->second == self.string() && p->first == own) {
                found = true;
                break;
            }
        }
    }
    if (!found) {
        code = -2;
        return false;
    }
    code = GETPARENTPID(own) <= 0 ? -3 : -4;
    return false;
}

void SETINSTANCEFLAG(std::optional<std::string> flag) { users_state().instance_flag = flag ? *flag : now_flag(); }

bool REGADDUSER(std::string_view text) {
    return reg_write(KEYWINKELP() + "USERS", "DATA", rt::platform::RegValue::string(std::string(text)));
}

std::string REGREADUSER() { return reg_read_text(KEYWINKELP() + "USERS", "DATA"); }

bool REGADDKEY(std::string_view key, std::string_view value) {
    return reg_write(kSuiteKey + std::string(key), "", rt::platform::RegValue::string(std::string(value)));
}

std::string REGREADKEY(std::string_view key) { return reg_read_text(kSuiteKey + std::string(key), ""); }

bool REGCLEARKEY(std::string_view key) { return WIN_REGCLEARKEY(kSuiteKey + std::string(key)); }

bool CHNGUSER(std::string_view old_ident) { return REGCLEARLOGGEDUSER(old_ident, USER_SYSTEM()); }

void SETSHELL() {
    SETINSTANCEFLAG();
    // The key is asked for again on each pass because the flag under it has changed. Two tries
    // within one second give the same flag, so the loop sleeps 0.2 s until the clock has moved on.
    while (WIN_REGKEYEXIST(KEYWINKELP())) {
        ::usleep(200000);
        SETINSTANCEFLAG();
    }
    // This value brings the key into being, so another shell that starts with the same flag finds
    // it taken.
    reg_write(KEYWINKELP(), "SHELL", rt::platform::RegValue::number(1));
    shell_state().shell = true;
}

void CLEARSHELL() {
    WIN_REGCLEARKEY(KEYWINKELP());
    shell_state().shell = false;
}

bool IAMSHELL() { return shell_state().shell; }

bool WININTERVAL() {
    SCANALLMODS();
    READMSGSFROMUSERS();
    return true;
}

// Returns at once with 0 when there is no console; otherwise it leaves the loop only with an event
// that is not a timeout.
int SHELLINKEY() {
    if (!rt::has_console()) return 0;
    rt::Console& c = rt::console();
    rt::ModalLoop loop(c);
    loop.run_key_blocks = false;
    for (;;) {
        const rt::ModalEvent e = loop.next_within(0.2);
        if (!e.timed_out()) return e.key;
        WININTERVAL();
    }
}

// Nothing is appended to the given list, so ISACTIVEWINDOW is empty and DISPMOD shows its "no
// modules" text.
std::string INITLISTACTIVE(std::optional<std::string> list) {
    // Programs run in the foreground: no child outlives its menu item.
    return list.value_or(std::string());
}

std::string ISACTIVEWINDOW() { return INITLISTACTIVE(); }

void DISPMOD() {
    const std::string active = ISACTIVEWINDOW();
    show_alert(active.empty() ? "Brak otwartych modułów."_cp : "Otwarte moduły:;"_cp + active);
}

Value GETACTIVEMODS(const Value&) { return Value::array({}); }

void SCANALLMODS() {}

Value GETPROCHANDLER(const Value&) { return {}; }

void REGCLEAR() {
    if (!rt::has_console()) return;
    // The check boxes write into these three values, so they have to live until the dialog has
    // closed and the answers have been read.
    Value printers(false), sessions(false), windows(false);
    AlertArgs a;
    a.message = "Czyszczenie rejestru"_cp;
    a.fields = {
        check_box_field(printers, 0, 0, " Usunięcie informacji o zainstalowanych drukarkach"_cp, CheckBoxText::After),
        check_box_field(sessions, 1, 0, " Usunięcie informacji o niepoprawnie zakończonych sesjach Win KELP"_cp,
                        CheckBoxText::After),
        check_box_field(windows, 2, 0, " Usunięcie informacji o pozycjach i wymiarach okien modułów"_cp,
                        CheckBoxText::After)};
    // A result of 0 leaves before anything is cleared.
    if (MYALERT(rt::console(), a) == 0) return;
    // A value that is not logical counts as not ticked.
    auto ticked = [](const Value& v) { return v.is_logical() && v.logical(); };
    // The message follows only a clear that returned true.
    if (ticked(printers) && WIN_REGCLEARKEY(kSuiteKey + "PRINTERS\\"))
        show_alert("Usunięto informacje o drukarkach."_cp);
    if (ticked(sessions)) {
        // The count picks the message: 3 is shown right-aligned as "  3", while zero or a negative
        // result gives the "nothing removed" text.
        const long n = WIN_REGCLEARKELPKEY(kSuiteKey, GETINSTANCEFLAG(), "SHELL");
        if (n > 0)
            show_alert("Usunięto informacje o "_cp + rt::fmt::padl(std::to_string(n), 3) +
                       " niepoprawnie zakończonych sesjach Win KELP."_cp);
        else
            show_alert("Nie usunięto informacji o niepoprawnie zakończonych sesjach Win KELP."_cp);
    }
    if (ticked(windows) && WIN_REGCLEARKEY(kSuiteKey + "WINDOWS\\"))
        show_alert("Usunięto informacje o pozycjach i wymiarach okien modułów."_cp);
}

// Both sides are upper-cased. "menu" matches "/opt/x/MENU" by file name, whereas a program
// containing "/" must equal the whole path.
std::vector<int> GETPIDS(std::string_view program) {
    std::vector<int> out;
    const std::string wanted = upper_ascii(std::string(program));
    const bool with_folder = wanted.find('/') != std::string::npos;
    for (const auto& p : GETPROCESSESNT()) {
        if (!p) break;
        std::string exe = upper_ascii(p->second);
        if (!with_folder) exe = std::filesystem::path(exe).filename().string();
        // The test for an empty name keeps it from matching a process whose executable is unknown
        // and therefore empty.
        if (!wanted.empty() && exe == wanted) out.push_back(p->first);
    }
    return out;
}

int GETPID(std::string_view program) {
    const std::vector<int> ids = GETPIDS(program);
    return ids.empty() ? 0 : ids.front();
}

// An id that is not in the list gives an empty text as well.
std::string GETEXENAMEBYPID(int pid) {
    for (const auto& p : GETPROCESSESNT()) {
        if (!p) break;
        if (p->first == pid) return p->second;
    }
    return {};
}

bool NEWPROGRAM() { return false; }

void reset_shell_state() { shell_state() = ShellState{}; }

namespace {
const rt::StateReset shell_reset("startup: shell cooperation", reset_shell_state);
}  // namespace

void SETIDENTPROG(const Value& ident) { shell_state().ident_prog = ident; }

// The reference points into the shell state, so a later SETIDENTPROG or reset changes what it
// shows.
const Value& GETIDENTPROG() { return shell_state().ident_prog; }

}  // namespace hr
