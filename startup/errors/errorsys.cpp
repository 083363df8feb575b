/*
 * Answers runtime errors and describes them in a report. DEFERROR, installed as the runtime's
 * handler, either supplies a substitute value, hands the error back, asks the user about the
 * printer, or goes to fatal, which logs the error and ends the program. The report is glued
 * together from the E_ functions and goes to the log table through ERRORTODBF or to a text file
 * through ERRORTOFILE. A shared state holds the moment of the error while DEFERROR runs, and
 * whether there is a screen to ask on.
 */
#include "startup/errors/errorsys.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <thread>

#include "catalog/catalog.hpp"
#include "catalog/locks_registry/locks_registry.hpp"
#include "catalog/opener.hpp"
#include "common/alert_hook.hpp"
#include "common/error_texts.hpp"
#include "common/filenames.hpp"
#include "common/winutil.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/fs/permissions.hpp"
#include "runtime/get/get.hpp"
#include "runtime/platform/registry.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/identity.hpp"
#include "startup/users/logged_users.hpp"
#include "startup/users/login.hpp"
#include "startup/users/password_hash.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// The catalogue number under which ERRORTODBF opens and closes the log table.
constexpr int kErrorLogId = 13;
const std::string kStars(70, '*');
const std::string kCrLf = "\r\n";

// `screen` tells whether the handler may ask the user. `date` and `time` belong together: `time`
// has a meaning only while `date` is set.
struct ErrorSysState {
    bool screen = true;
    // When the error in hand was raised: the log row and both copies of the report carry that moment.
    std::optional<rt::Date> date;
    std::string time;
};
// A local static is built on first use, so the state is ready even when it is reached during
// static initialisation.
ErrorSysState& sys_state() {
    static ErrorSysState s;
    return s;
}

// The module's identity as the program entry sets it.
std::string short_name() { return module_identity().ns; }
std::string module_name() { return module_identity().nss; }
std::string module_title() { return module_identity().nsss; }
std::string suite_version() { return module_identity().ver; }
std::string module_version() { return module_identity().internal; }
std::string module_datetime() { return module_identity().datetime; }
std::string user_ident() { return std::string(rt::fmt::alltrim(USER_IDENT())); }

std::string line_text(int line) { return "(" + std::to_string(line) + ")"; }

std::string clock_time();
// Outside DEFERROR no moment is held, and reports asked for by name carry the current day.
rt::Date error_date() { return sys_state().date.value_or(rt::Date::today()); }
std::string now_date() { return rt::fmt::dtoc(error_date(), rt::settings()); }
// The presence of the date decides for the time as well, so the two cannot come from different
// moments.
std::string now_time() { return sys_state().date ? sys_state().time : clock_time(); }
std::string clock_time() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // The reentrant form fills a local structure instead of the C library's shared one.
    localtime_r(&t, &tm);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string severity_text(int s) {
    switch (s) {
        case 1: return "Warning";
        case 2: return "Error";
        case 3: return "Catastrophic Error";
        default: return "Condition";
    }
}

// Thousands separated by blanks' European cousin: 1,234,567.
std::string with_thousands(std::uintmax_t n) {
    // Digits are taken from the right and put in front, with a comma before every further group of
    // three: for 1234 the digits 4, 3 and 2 go in, then at k = 3 the comma and the 1, giving
    // "1,234".
    std::string d = std::to_string(n), out;
    int k = 0;
    for (auto it = d.rbegin(); it != d.rend(); ++it) {
        if (k > 0 && k % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++k;
    }
    return out;
}

// The kernel's memory counters (MemTotal, MemFree, MemAvailable, SwapTotal, SwapFree of /proc/meminfo, in KB).
std::string memory_figures() {
    const char* names[] = {"MemTotal:", "MemFree:", "MemAvailable:", "SwapTotal:", "SwapFree:"};
    std::string vals[5];
    std::ifstream in("/proc/meminfo");
    std::string key;
    long long v = 0;
    std::string unit;
    // Each line is a name, a number and a unit; getline discards the rest of the line so that the
    // next read starts at a name. Reading stops at the first line that does not fit this form.
    while (in >> key >> v) {
        std::getline(in, unit);
        for (int i = 0; i < 5; ++i)
            if (key == names[i]) vals[i] = std::to_string(v);
    }
    std::string out;
    // The order is that of `names`, whatever the order in the file, and a counter not found is
    // printed as "0" so that there are always five figures.
    for (int i = 0; i < 5; ++i) out += (i ? "/" : "") + (vals[i].empty() ? std::string("0") : vals[i]);
    return out;
}

// Our build's own version text.
std::string compiler_text() {
#if defined(__clang__)
    return "clang " __clang_version__;
#elif defined(__GNUC__)
    return "GCC " __VERSION__;
#else
    return "C++";
#endif
}

// Null means there is no console; callers test for it before drawing or asking.
rt::Console* screen() { return rt::has_console() ? &rt::console() : nullptr; }

}  // namespace

// ================================================================ texts

std::string ERRDOSDESC(int code) {
    // No system error has no text, which lets callers append the result without testing the code
    // first.
    if (code == 0) return "";
    // Asked before the reserved ranges and the switch, so a disk-full code gets this text even if
    // its number also falls into one of them.
    if (is_disk_full_code(code)) return "Brak miejsca na dysku."_cp;
    if (code == 14 || (code >= 37 && code <= 49) || (code >= 73 && code <= 79) || code == 81)
        return "; Zarezerwowane."_cp;
    switch (code) {
        case 1: return "Niepoprawny numer funkcji."_cp;
        case 2: return "Nie znaleziono zbioru."_cp;
        case 3: return "Błędna scieżka dostępu."_cp;
        case 4: return "Zbyt dużo otwartych zbiorów."_cp;
        case 5: return "Zabroniony dostęp (np. atrybut read-only)."_cp;
        case 6: return "Nieprawidłowa procedura obsługi."_cp;
        case 7: return "Zniszczony Memory Control Block."_cp;
        case 8: return "Zbyt mało pamięci."_cp;
        case 9: return "Nieprawidłowy Memory Block Adress."_cp;
        case 10: return "Wadliwe środowisko."_cp;
        case 11: return "Wadliwy format."_cp;
        case 12: return "Niewłaściwy kod dostępu."_cp;
        case 13: return "Niepoprawne dane."_cp;
        case 15: return "Błednie wskazano napęd."_cp;
        case 16: return "Próba usunięcia bieżącego katalogu."_cp;
        case 17: return "Urządzenie nieidentyczne."_cp;
        case 18: return "Nie ma więcej zbiorów."_cp;
        case 19: return "Próba zapisu na dyskietce zabezpieczonej."_cp;
        case 20: return "Nieznany moduł."_cp;
        case 21: return "Napęd nie jest gotowy."_cp;
        case 22: return "Nierozpoznana komenda."_cp;
        case 23: return "Błąd sumy kontrolnej danych - (CRC)."_cp;
        case 24: return "Niepoprawna długość wymaganej struktury."_cp;
        case 25: return "Błąd wyszukania na dysku - (seek)."_cp;
        case 26: return "Nieznany typ nośnika."_cp;
        case 27: return "Nie znaleziono sektora."_cp;
        case 28: return "Brak papieru w drukarce."_cp;
        case 29: return "Błąd zapisu."_cp;
        case 30: return "Błąd odczytu."_cp;
        case 31: return "Ogólne błędy systemu."_cp;
        case 32: return "Zbiór w użyciu z innego stanowiska (sharing)."_cp;
        case 33: return "Dane w użyciu z innego stanowiska (lock)."_cp;
        case 34: return "Nieprawidłowości zmiany dysku."_cp;
        case 35: return "Niedostępne FCB."_cp;
        case 36: return "Przepełnienie bufora podziału zbiorów - (sharing)."_cp;
        case 50: return "Nieobsłużone żądanie sieciowe."_cp;
        case 51: return "Brak kontaktu ze zdalnym komputerem."_cp;
        case 52: return "Powtórzony identyfikator sieciowy."_cp;
        case 53: return "Nieznaleziony identyfikator sieciowy."_cp;
        case 54: return "Sieć zajęta."_cp;
        case 55: return "Urządzenie sieciowe nie istnieje."_cp;
        case 56: return "Przekroczone ograniczenie rozkazu Net BIOS."_cp;
        case 57: return "Błąd sprzętowy adaptera sieci."_cp;
        case 58: return "Niepoprawna odpowiedź sieci."_cp;
        case 59: return "Nierozpoznany błąd sieci."_cp;
        case 60: return "Niezgodny zdalny adapter."_cp;
        case 61: return "Przepełnienie kolejki wydruków."_cp;
        case 62: return "Brak miejsca na zbiór wydruku."_cp;
        case 63: return "Zbiór wydruku został skasowany."_cp;
        case 64: return "Identyfikator sieciowy został usunięty."_cp;
        case 65: return "Brak dostępu."_cp;
        case 66: return "Niepoprawny typ urządzenia sieciowego."_cp;
        case 67: return "Nieznaleziony identyfikator sieciowy."_cp;
        case 68: return "Przekroczone ograniczenie identyfikatora sieciowego."_cp;
        case 69: return "Przekroczone ograniczenie sesji Net BIOS."_cp;
        case 70: return "Chwilowo wstrzymane."_cp;
        case 71: return "Nieakceptowane żądanie sieciowe."_cp;
        case 72: return "Skierowanie drukarki lub dysku wstrzymane."_cp;
        case 80: return "Zbiór istnieje."_cp;
        case 82: return "Błąd dostępu do katalogu."_cp;
        case 83: return "Błąd przerwania 24."_cp;
        case 84: return "Zbyt dużo skierowań."_cp;
        case 85: return "Powtórzone skierowanie."_cp;
        case 86: return "Błędne hasło."_cp;
        case 87: return "Błędny parametr."_cp;
        case 88: return "Błędne dane sieci."_cp;
        default: return "Nierozpoznany błąd."_cp;
    }
}

std::string ERRTYPE(const rt::ErrorInfo& e) {
    std::string kind;
    switch (e.severity) {
        case 1: kind = "Ostrzeżenie"_cp; break;
        case 2: kind = "Błąd"_cp; break;
        case 3: kind = "Błąd krytyczny"_cp; break;
        default: kind = "Sytuacja"; break;
    }
    std::string sub = e.subsystem.empty() ? "???" : e.subsystem;
    std::string code = e.sub_code == 0 ? "???" : std::to_string(e.sub_code);
    return kind + " " + sub + "/" + code;
}

// File name and operation follow the description only when present, so no double blanks appear.
std::string ERRDESC(const rt::ErrorInfo& e) {
    std::string s = e.description;
    if (!e.file_name.empty()) s += " " + e.file_name;
    if (!e.operation.empty()) s += " " + e.operation;
    return s;
}

// The leading ";" separates this part from the text fatal_error_text puts before it. Code 0 has no
// description and gives "; (DOS 0)".
std::string ERRDOS(const rt::ErrorInfo& e) {
    return ";" + ERRDOSDESC(e.os_code) + " (DOS " + std::to_string(e.os_code) + ")";
}

// ================================================================ evaluating with errors caught

Value S2B(const Value& text, const Value& params) {
    // Blank or non-text input gives NIL, the same answer as text that does not compile, so callers
    // test only for NIL.
    if (!text.is_text() || rt::fmt::alltrim(text.text()).empty()) return {};
    std::string list = params.is_text() ? params.text() : "";
    try {
        rt::ProtectedSection guard;
        // Joins both texts into a block literal: "a,b" and "a+b" become "{|a,b|a+b}". Without
        // parameters the list between the bars is empty.
        return Value(rt::compile_block("{|" + list + "|" + text.text() + "}"));
    } catch (const rt::Error&) {
        return {};
    }
}

// Success is told by a NIL return with the value in `result`; on an error `result` is NIL and the
// error itself is returned.
Value ERREXECUTE(Value& result, const Value& block, std::span<Value> args) {
    try {
        rt::ProtectedSection guard;
        // At most ten arguments are taken, and the block gets a vector of its own instead of the
        // caller's span.
        std::vector<Value> a(args.begin(),
                             args.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(args.size(), 10)));
        result = rt::eval_block(block, a);
        return {};
    } catch (const rt::Error& e) {
        result = Value();
        return rt::error_value(e.info());
    }
}

// ================================================================ frames

namespace {
// While an error is being handled, its stored stack shows where it arose; the live one would also
// contain the frames of the handling itself.
std::vector<rt::ProcEntry> frames_in_hand() {
    if (const rt::ErrorInfo* e = rt::error_in_hand()) return e->call_stack;
    return rt::call_stack();
}
}  // namespace

// The short form for the dialog: at most ten frames, each opened by ";" and padded to fixed widths
// so that the line numbers stand in a column. E_CALLSTACK lists the whole stack for the report.
std::string CALLSTACK() {
    std::string out;
    auto st = frames_in_hand();
    for (std::size_t i = 0; i < st.size() && i < 10; ++i)
        out += ";" + rt::fmt::padr(st[i].name, 22) + rt::fmt::padr(line_text(st[i].line), 6);
    return out;
}

int E_OFFSET() {
    const rt::ErrorInfo* e = rt::error_in_hand();
    if (!e) return 0;
    // Frames entered since the error was raised: a live depth of 12 against 9 stored gives 3. The
    // comparison comes before the subtraction because both are unsigned and a shallower live stack
    // would wrap around.
    std::size_t live = rt::frame_depth();
    return live > e->call_stack.size() ? static_cast<int>(live - e->call_stack.size()) : 0;
}

// ================================================================ report sections

std::string E_INFO() {
    std::string s = kStars + kCrLf;
    for (int n = 7; n <= 9; ++n) {
        // Numbers 7 to 9 map to entries 0 to 2. The first line is printed even when blank, the
        // other two only when they hold text.
        const std::string& line = SETDRVRTAKE().texts[static_cast<std::size_t>(n - 7)];
        if (n == 7 || !rt::fmt::alltrim(line).empty()) s += line + kCrLf;
    }
    s += "KELP:" + suite_version() + ", Uprawnienia:" + std::to_string(USER_LEVEL()) + kCrLf;
    return s;
}

std::string E_SYSINFO() {
    int major = 0, minor = 0;
    utsname u{};
    // Takes the first two numbers of the kernel release, so "5.15.0-91" gives 5 and 15. If uname
    // fails both stay 0.
    if (uname(&u) == 0) std::sscanf(u.release, "%d.%d", &major, &minor);
    std::string s = kStars + kCrLf;
    s += "Major: " + rt::fmt::padl(std::to_string(major), 2) + " Minor: " + rt::fmt::padl(std::to_string(minor), 2) +
         kCrLf;
    // Pointer size tells the width of this program, not that of the kernel it runs on.
    s += std::string(sizeof(void*) == 8 ? "64-bity" : "32-bity") + kCrLf;
    s += kStars + kCrLf;
    return s;
}

// The moment comes from now_date and now_time, hence from the held error while DEFERROR is active.
// The system section sits in the middle, between the codes and the description.
std::string E_ERROR(const rt::ErrorInfo& e) {
    std::string s = kStars + kCrLf;
    s += "Compiler:    " + compiler_text() + kCrLf;
    s += "Date:        " + now_date() + " " + now_time() + kCrLf;
    s += "Module:      " + short_name() + "/" + module_name() + "/" + module_title() + kCrLf;
    s += "Mod.version: " + module_version() + " " + module_datetime() + kCrLf;
    s += "Lib.version: " + std::string(kLibInternal) + " " + std::string(kLibDateTime) + kCrLf;
    s += "Severity:    " + severity_text(e.severity) + kCrLf;
    s += "Subsystem:   " + e.subsystem + kCrLf;
    s += "subCode:     " + std::to_string(e.sub_code) + kCrLf;
    s += "genCode:     " + std::to_string(e.gen_code) + kCrLf;
    s += "fileName:    " + (e.file_name.empty() ? std::string() : " " + e.file_name) + kCrLf;
    s += "osCode:      " + std::to_string(e.os_code) + " " + ERRDOSDESC(e.os_code) + kCrLf;
    s += E_SYSINFO();
    s += "Desctiption: " + e.description + kCrLf;
    s += "Operation:   " + e.operation + kCrLf;
    return s;
}

// A withheld list looks exactly like an empty one: in both cases only the row of stars is
// returned.
std::string E_ARGUMENTS(const rt::ErrorInfo& e) {
    // An error inside a function that handles a password may carry the password among its arguments.
    bool secret = handles_password(e.operation);
    // The whole stack is searched, not just the failing operation, because an error deep inside a
    // helper may still carry a value handed down from a password function.
    for (const rt::ProcEntry& p : e.call_stack) secret = secret || handles_password(p.name);
    if (e.args.empty() || secret) return kStars + kCrLf;
    std::string s = "Arguments:" + kCrLf;
    for (std::size_t i = 0; i < e.args.size(); ++i) {
        const Value& v = e.args[i];
        std::string line = rt::fmt::padl(std::to_string(i + 1), 10);
        switch (v.type()) {
            case rt::Type::Nil: line += "       NIL"; break;
            case rt::Type::Array: line += "     Array  (" + std::to_string(v.array_items().size()) + ")"; break;
            case rt::Type::Block: line += "     Block"; break;
            // Long texts are cut to 40 characters to keep one argument on one line.
            case rt::Type::Text: line += " Character: " + v.text().substr(0, 40); break;
            case rt::Type::Date: line += "      Date: " + rt::fmt::dtos(v.date()); break;
            case rt::Type::Logical: line += v.logical() ? "   Logical  (.T.)" : "   Logical  (.F.)"; break;
            case rt::Type::Number: line += "   Numeric: " + rt::display_text(v); break;
            case rt::Type::Object: line += "    Object: " + std::string(v.object()->class_name()); break;
            default: line += "   Unknown"; break;
        }
        s += line + kCrLf;
    }
    return s;
}

// Gives one "number*identifier*name" row per user. A failure while reading the users must not stop
// the report, which is built while another error is already in hand.
std::string E_USERS() {
    std::string s = kStars + kCrLf + "Pracujący użytkownicy:"_cp + kCrLf;
    std::vector<std::array<std::string, 3>> users;
    try {
        // without a users table the section stays empty
        rt::ProtectedSection guard;
        users = AKTUZ(true);
    } catch (const std::exception&) {
        users.clear();
    }
    // Number, identifier and name only: the rest of a user record is not for a report.
    for (const auto& u : users) s += u[0] + "*" + u[1] + "*" + u[2] + kCrLf;
    s += kStars + kCrLf;
    return s;
}

std::string E_CALLSTACK(const rt::ErrorInfo& e) {
    std::string s = "CallStack:" + kCrLf;
    for (std::size_t i = 0; i < e.call_stack.size(); ++i) {
        const auto& f = e.call_stack[i];
        s += rt::fmt::padl(std::to_string(i + 1), 3) + ". " + rt::fmt::padr(f.name, 12) +
             rt::fmt::padr(line_text(f.line), 6) + kCrLf;
    }
    return s;
}

std::string E_DATABASES() {
    auto& ws = rt::dbf::Workspace::instance();
    int current = ws.current_number();
    std::string s = kStars + kCrLf + "Databases:    (current: " + std::to_string(current) + ")" + kCrLf;
    // Numbers from 1 to 512 are visited and areas without a table skipped, so the list keeps the
    // real work area numbers, gaps included.
    for (int n = 1; n <= 512; ++n) {
        rt::dbf::WorkArea& wa = ws.area(n);
        if (!wa.used()) continue;
        std::string file;
        std::string desc;
        try {
            rt::ProtectedSection guard;
            file = wa.table().path();
            // The path is shown in its Windows form when the path layer can map it back; otherwise
            // the native one stays.
            auto win = rt::fs::windows_path(file);
            if (win) file = *win;
            // Reads like "STAFF 12/340[1]": alias, current record, record count and active order.
            desc = wa.alias() + " " + std::to_string(wa.recno()) + "/" + std::to_string(wa.reccount()) + "[" +
                   std::to_string(wa.order()) + "]";
        } catch (const std::exception&) {
            // If the position or the counts cannot be read, the line still appears with the alias
            // alone, since a damaged table may be the very cause of the report.
            desc = wa.alias();
        }
        // The arrow marks the area current at the time of the call, so this has to run before
        // another table is selected.
        s += std::string(n == current ? "-->" : "   ") + rt::fmt::padl(std::to_string(n), 3) + ". " +
             rt::fmt::padr(desc, 25) + file + kCrLf;
    }
    return s;
}

// The unknown marks differ: INT32_MIN for the key, so that -1 stays a printable key code, and any
// negative number for the row or column.
std::string E_ENVIRONMENT(int last_key, int row, int col) {
    std::string s = kStars + kCrLf;
    std::string cwd = rt::fs::current_dir().value_or("");
    s += "curDir:      " + cwd + kCrLf;
    std::error_code ec;
    // When the current folder cannot be told, "." is asked instead; a failure prints "Unknown"
    // rather than a misleading 0.
    std::uintmax_t free = rt::fs::free_space(cwd.empty() ? "." : cwd, ec);
    s += "diskSpace:   " + (ec ? std::string("Unknown") : with_thousands(free)) + kCrLf;
    s += "Memory:      " + memory_figures() + kCrLf;
    const char* root = std::getenv("DOVUR_ROOT");
    s += "DOVUR_ROOT:  " + std::string(root ? root : "") + kCrLf;
    rlimit rl{};
    // The soft limit of open files for this process, which bounds how many tables and indexes it
    // can hold open.
    s += "canOpen:     " + (getrlimit(RLIMIT_NOFILE, &rl) == 0 ? std::to_string(rl.rlim_cur) : std::string("Unknown")) +
         kCrLf;
    s += "lastKey:     " + (last_key == INT32_MIN ? std::string("Unknown") : std::to_string(last_key)) + kCrLf;
    s += "cursorPos:   " + (row < 0 ? std::string("Unknown") : std::to_string(row)) + "," +
         (col < 0 ? std::string("Unknown") : std::to_string(col)) + kCrLf;
    return s;
}

std::string E_SCREEN() {
    std::string s = kStars + kCrLf;
    // Copies the screen row by row as it stands. Without a console the section consists of the
    // stars only.
    if (rt::Console* c = screen())
        for (int r = 0; r < c->screen_rows(); ++r) s += c->screen_bytes(r) + kCrLf;
    return s;
}

namespace {
// Writes a key's values first and then descends into its subkeys. Keys are passed with a final
// backslash, because the name of a subkey is appended directly.
void registry_key(const rt::platform::Registry& reg, const std::string& key, std::string& out) {
    out += key + kCrLf;
    std::string last = key;
    if (!last.empty() && last.back() == '\\') last.pop_back();
    // Isolates the last component: "HKCU\A\USERS\" gives "USERS". Without a backslash find_last_of
    // returns npos, and adding 1 wraps to 0, so the whole text is kept.
    last = last.substr(last.find_last_of('\\') + 1);
    bool users_key = rt::upper(last) == "USERS";
    std::string name;
    for (std::size_t i = 0; reg.enum_value(key, i, name) == rt::platform::kRegOk; ++i) {
        // The logged user's record (with the password digest) stays out of every report.
        if (users_key && rt::upper(name) == "DATA") continue;
        auto v = reg.read(key, name);
        // Values that are not strings, or cannot be read, appear as "?" so that their names are
        // still on record.
        out += name + "=" + (v && v->type == rt::platform::RegType::String ? v->text : std::string("?")) + kCrLf;
    }
    for (std::size_t i = 0; reg.enum_key(key, i, name) == rt::platform::kRegOk; ++i)
        registry_key(reg, key + name + "\\", out);
}
}  // namespace

std::string E_REGINFO(const std::string& key) {
    std::string out;
    std::string k = key;
    // An empty key stands for the program's own branch and gets a heading; a branch asked for by
    // name is listed without one.
    if (k.empty()) {
        out += kStars + kCrLf + "Rjestr" + kCrLf;
        k = "HKCU\\Software\\WINKELP\\";
    }
    try {
        // Text is collected in `out` as the walk goes on, so a registry error midway still leaves
        // the part already read.
        registry_key(rt::platform::registry(), k, out);
    } catch (const rt::platform::RegistryError&) {}
    return out;
}

// The list of tables comes in as finished text, because the caller has to take it before opening
// the log changes the work areas.
std::string error_report(const rt::ErrorInfo& e, int last_key, int row, int col, const std::string& databases) {
    return E_INFO() + E_ERROR(e) + E_ARGUMENTS(e) + E_USERS() + E_CALLSTACK(e) + databases +
           E_ENVIRONMENT(last_key, row, col) + E_SCREEN() + E_REGINFO();
}

// ================================================================ the log and the file

namespace {
// Parts with zero codes are left out: subsystem "BASE", sub-code 1002 and general code 12 without
// a system code give "BASE/1002 (12)".
std::string error_column(const rt::ErrorInfo& e) {
    std::string s;
    if (!e.subsystem.empty() || e.sub_code != 0) s += e.subsystem + "/" + std::to_string(e.sub_code);
    if (e.gen_code != 0) s += " (" + std::to_string(e.gen_code) + ")";
    if (e.os_code != 0) s += std::to_string(e.os_code) + " DOS(" + ERRDOSDESC(e.os_code) + ")";
    return s;
}

// Uses the first stored frame, its name padded to 11 so that the line numbers align from row to
// row of the log.
std::string location_column(const rt::ErrorInfo& e) {
    if (e.call_stack.empty()) return "";
    return rt::fmt::padr(e.call_stack.front().name, 11) + line_text(e.call_stack.front().line);
}

// A timed box is used on a console, so that a notice about the log does not hold up the handling
// of the error; without one the text goes to the alert hook.
void message(std::string_view text) {
    if (rt::Console* c = screen())
        alert_timed(*c, text, 2);
    else
        show_alert(text);
}
}  // namespace

// True only when a row was written and committed. The work area selected before the call is
// selected again on every way out.
bool ERRORTODBF(const rt::ErrorInfo& e, int last_key, int row, int col) {
    auto& ws = rt::dbf::Workspace::instance();
    // The tables as they were, before the log is opened.
    std::string databases = E_DATABASES();
    // Built in full before the log is opened, so that its sections describe the program as the
    // error left it.
    std::string report = error_report(e, last_key, row, col, databases);
    int prev = ws.current_number();
    bool written = false;
    try {
        rt::ProtectedSection guard;
        // (a log made now has the installation's permissions: the report holds the screen, nobody else may read it)
        if (!KELPOPEN(kErrorLogId, std::nullopt, "AEH")) {
            ws.select(prev);
            return false;
        }
        rt::dbf::WorkArea& wa = ws.area(ws.current_number());
        // Another station logging at the same moment holds the append lock only briefly.
        bool appended = false;
        // The assignment inside the condition ends the loop at the first success. Fifty tries with
        // a pause of 100 ms make about five seconds before the row is given up.
        for (int i = 0; i < 50 && !(appended = wa.append_blank()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (appended) {
            wa.put("NS", Value(short_name().substr(0, 3)));
            wa.put("DATE", Value(error_date()));
            wa.put("TIME", Value(now_time()));
            // Texts are cut to fixed lengths before they are stored; the uncut details are in the
            // report kept in MEMO.
            wa.put("ERROR", Value(error_column(e).substr(0, 20)));
            wa.put("LOCATION", Value(location_column(e).substr(0, 20)));
            std::string op = e.operation.empty() ? e.description : e.operation + " " + e.description;
            wa.put("OPERATION", Value(op.substr(0, 40)));
            wa.put("MEMO", Value(report));
            wa.commit();
            // Set after the commit, so an error while closing the log does not turn a stored row
            // into a reported failure.
            written = true;
        }
        KELPCLOSE(kErrorLogId);
    } catch (const std::exception&) {
        // Closing may fail too, for instance when the opening was the cause; that second error is
        // dropped so that the caller's work area is still restored.
        try {
            rt::ProtectedSection guard;
            KELPCLOSE(kErrorLogId);
        } catch (const std::exception&) {}
    }
    ws.select(prev);
    if (written) message("Opis błędu zapisany w ERRORLOG"_cp);
    return written;
}

bool ERRORTOFILE(const rt::ErrorInfo& e, int last_key, int row, int col) {
    // The form feed closes each report, so that several in one file remain apart and start on new
    // pages when printed.
    std::string report = error_report(e, last_key, row, col, E_DATABASES()) + "\f";
    const std::string name = "ERRORS.TXT";
    bool ok = false;
    try {
        rt::ProtectedSection guard;
        std::string native = rt::fs::native_path(name).string();
        // Append mode places each write at the current end of the file, so reports from several
        // stations do not overwrite one another's bytes.
        int fd = rt::fs::create_native(native, O_WRONLY | O_APPEND);
        if (fd >= 0) {
            std::string_view rest(report);
            ok = true;
            while (!rest.empty()) {
                // write may take only part of the data, so the loop goes on with the remainder. An
                // interrupted call is repeated, while a result of 0 counts as failure and cannot
                // loop forever.
                ssize_t n = ::write(fd, rest.data(), rest.size());
                if (n <= 0) {
                    if (n < 0 && errno == EINTR) continue;
                    ok = false;
                    break;
                }
                rest.remove_prefix(static_cast<std::size_t>(n));
            }
            // Some file systems report a failed write only at closing, so its result counts as
            // well.
            if (::close(fd) != 0) ok = false;
        }
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        message("Błąd zapisu."_cp);
        return false;
    }
    message("Opis błędu wysłany do: "_cp + name);
    return true;
}

// ================================================================ screen helpers

std::string WINDOW(int top, int left, int bottom, int right, int style, const Value& box) {
    rt::Console& c = rt::console();
    // Taken before the area is cleared. The caller passes this text back to restore_screen with
    // the same four coordinates to remove the window.
    std::string saved = c.save_screen(top, left, bottom, right);
    c.fill(top, left, bottom, right, ' ', color_slot(color_var("C_S")));
    // Style 2 selects both the second frame colour and, without a box text, frame type 2; other
    // styles use the first of each.
    std::string frame_color = color_var(style == 2 ? "C_R1" : "C_R");
    if (box.is_text())
        c.dispbox(top, left, bottom, right, box.text(), frame_color);
    else
        c.dispbox(top, left, bottom, right, style == 2 ? 2 : 1, frame_color);
    return saved;
}

void PRNREDIRECT() {
    rt::Console& c = rt::console();
    rt::OutputDevice& dev = rt::output_device();
    rt::DeviceKind device = dev.device();
    // Output may be directed to the printer when this is called, so the screen is made the device
    // for the dialog and the former one is restored after it.
    dev.set_device(rt::DeviceKind::Screen);
    std::string saved = WINDOW(5, 40, 7, 71, 2);
    c.write_at(6, 42, "Podaj nazwę zbioru:"_cp, color_var("C_S"));
    // Starts with NUL as the suggested name; the padding to 8 sets the length of the input field.
    Value name(rt::fmt::padr("NUL", 8));
    rt::GetList gets;
    auto g = rt::Get::make(6, 62, rt::GetSetBlock::of(name), "CPRNFILE", "@!");
    // A blank name is refused with a message and the cursor stays in the field, so only Esc leaves
    // without a name.
    g->valid = [&c](rt::Get& x) {
        if (!rt::fmt::alltrim(rt::display_text(x.buffer_value())).empty()) return true;
        KOMENT(c, empty_file_name_text(), 0.0, true);
        return false;
    };
    g->cargo = Value("_ERRPRFILE");
    gets.push_back(g);
    rt::read_modal(c, gets);
    bool esc = c.last_key() == rt::key::Esc;
    // The screen and the device are put back before Esc is looked at, so both ways out leave them
    // as found.
    c.restore_screen(5, 40, 7, 71, saved);
    dev.set_device(device);
    if (esc) return;
    try {
        rt::ProtectedSection guard;  // a name that cannot be opened leaves the printer as it was; the retry says so
        // the print goes on there, with what a failed print file got of it
        dev.set_printer_file(std::string(rt::fmt::alltrim(name.text())), false, true);
    } catch (const rt::Error&) {}
}

// ================================================================ the handler

namespace {

// Saves and closes the tables before ending with code 1. An error while doing so is swallowed,
// because the program has to end either way.
[[noreturn]] void quit_after_print_error() {
    try {
        rt::ProtectedSection guard;
        auto& ws = rt::dbf::Workspace::instance();
        ws.commit_all();
        ws.close_all();
    } catch (const std::exception&) {}
    rt::end_program(1);
}

// Returning true asks for the failed output to be repeated. That covers the first button, the
// second after another file was chosen, and Esc; only the third does not return.
Value print_error(const rt::ErrorInfo& e) {
    rt::Console& c = rt::console();
    c.tone(300, 3);
    rt::OutputDevice& dev = rt::output_device();
    // A print file on a full disk: the person frees room and repeats, or goes on in another file.
    const bool into_file = !e.file_name.empty() && e.file_name == dev.printer_file();
    const std::string text = into_file && is_disk_full(e)
                                 ? "BŁĄD WYDRUKU !;;Brak miejsca na dysku dla zbioru: "_cp + e.file_name
                                 : "BŁĄD WYDRUKU !;; sprawdź drukarkę (papier, włączenie)"_cp;
    int k = alert(c, text, {"Powtórzyć"_cp, "Do zbioru"_cp, "Wyjście z modułu"_cp});
    // a print file given up is not left looking like the print
    if (into_file && k == 3) dev.abandon_printer_file();
    if (k == 2) PRNREDIRECT();
    if (k == 3) quit_after_print_error();
    return Value(true);
}

}  // namespace

std::string fatal_error_text(const rt::ErrorInfo& e) {
    // A full disk needs only the cause and the file; codes and operation would not help the user
    // free space.
    if (is_disk_full(e)) return error_description(e) + (e.file_name.empty() ? "" : " " + e.file_name);
    rt::ErrorInfo shown = e;
    shown.description = error_description(e);
    // When error_description puts its own wording in place of the runtime's, the operation is
    // dropped from the shown text. Type and system code still come from the untouched error.
    if (shown.description != e.description) shown.operation.clear();
    return ERRDESC(shown) + " (" + ERRTYPE(e) + ")" + ERRDOS(e);
}

namespace {

// Ends the program after an error nobody can repair. The user's login mark goes first, then the
// log row, and only then the dialog, so both are done even if the station is left standing at the
// message.
[[noreturn]] void fatal(const rt::ErrorInfo& e, int last_key, int row, int col) {
    std::string user = user_ident();
    if (!user.empty()) {
        rt::ProtectedSection guard;
        try {
            // A failure here is ignored, since the error in hand still has to be logged and shown.
            REGCLEARLOGGEDUSER(user, USER_SYSTEM());
        } catch (const std::exception&) {}
    }
    ERRORTODBF(e, last_key, row, col);
    std::string text =
        "Te informacje oraz wydruk wraz z opisem wykonywanej operacji;przekaż do firmy Marventa sp. z o.o.:;"_cp +
        short_name() + " wersja: "_cp + module_version() + ";" + fatal_error_text(e) + ";" + CALLSTACK();
    rt::Console& c = rt::console();
    // The second button writes the report to the text file as well; the first, or Esc, goes
    // straight on to the end.
    if (alert(c, text, {"Koniec", "Wydruk"}) == 2) ERRORTOFILE(e, last_key, row, col);
    {
        // The locks are released last and under their own catch, so that trouble with the lock
        // registry cannot prevent the end of the program.
        rt::ProtectedSection guard;
        try {
            // All of this station's rows (none while the lock registry is not open).
            BUNSETLOCKS(rt::dbf::Workspace::instance().current_number(), {}, 0, true);
        } catch (const std::exception&) {}
    }
    rt::end_program(1);
}

}  // namespace

// The returned value tells the runtime how to go on: a number replaces the failed result, false
// takes the default, true repeats, and NIL lets the error be thrown.
Value DEFERROR(const rt::ErrorInfo& e) {
    rt::Console* c = screen();
    // Key and cursor are read first, before any dialog of the handler can change them.
    int last_key = c ? c->last_key() : INT32_MIN;
    int row = c ? c->row() : -1;
    int col = c ? c->col() : -1;
    // Fixes the moment for the whole handling, however long the user looks at the dialog. The
    // destructor clears it on each return and also when an exception passes through.
    struct Moment {
        Moment() {
            sys_state().date = rt::Date::today();
            sys_state().time = clock_time();
        }
        ~Moment() { sys_state().date.reset(); }
    } moment;
    // An error may come before the program has set its colours, and the dialogs read these
    // variables. Only missing ones are declared, and the scope removes them again when the handler
    // returns.
    rt::PrivateScope colours;
    for (auto [name, value] : {std::pair{"C_K", "W/N"}, {"C_I", "W/N"}, {"C_S", "N/W"}})
        if (!rt::memvars().exists(name)) colours.declare(name, Value(value));

    // Division by zero counts as 0 and the calculation goes on without a message.
    if (e.gen_code == rt::EG_ZERODIV) return Value::integer(0);
    // A table in use elsewhere (code 32) or a failed append lock is an expected event among
    // stations. If the error allows a default, the flag is set and the calling code has to test
    // NETERR itself.
    if ((e.gen_code == rt::EG_OPEN && e.os_code == 32 && e.can_default) ||
        (e.gen_code == rt::EG_APPENDLOCK && e.can_default)) {
        rt::set_neterr(true);
        return Value(false);
    }
    if (!sys_state().screen || !c) return Value();  // no one to ask: thrown as without a handler
    if (e.gen_code == rt::EG_PRINT) return print_error(e);
    // fatal does not return, which is why no value follows it.
    fatal(e, last_key, row, col);
}

// `screen` false suits a run without a user: errors that would open a dialog are then thrown
// instead. Installing again simply replaces the handler and the hook.
void install_error_system(bool screen) {
    sys_state().screen = screen;
    rt::set_error_handler(DEFERROR);
    set_dos_error_text_hook(ERRDOSDESC);
}

// Undoes both registrations and returns the state to its defaults, including `screen` to true.
void remove_error_system() {
    rt::set_error_handler({});
    set_dos_error_text_hook({});
    sys_state() = ErrorSysState{};
}

void ERRORSYS() {
    install_error_system(true);
    // The form controls (BGet) carry the extended field messages already: nothing to prepare at run time.
    INITPLSET();
}

namespace {

// Built during static initialisation; ties remove_error_system to the runtime's state reset, so
// the handler and the text hook do not outlive it.
const rt::StateReset error_system_reset("startup: error system", remove_error_system);

}  // namespace

}  // namespace hr
