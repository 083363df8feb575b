// The login log (RejLog<yyyymm>.ini), the running-module list (RejStart.ini) and the log's conversion to CSV.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "screen/dialogs/file_dialog.hpp"
#include "startup/identity.hpp"
#include "startup/program/program.hpp"
#include "startup/program/program_internal.hpp"
#include "startup/program_services.hpp"
#include "startup/settings/inifile.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace program_detail;

// Records which instances are running and who logged in and out, and turns the login logs into CSV
// tables. STARTREJMOD has to come first: it fixes the start stamp from which the instance key is
// made, and ENDREJMOD needs the same key to take the instance off the list. The log entry is
// written at the start and extended at the end, both times under one key. REJLOG2CSV later hands
// each chosen log to CNV2CSV, which splits those entries at their dashes.
std::string program_key() {
    std::error_code ec;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    return exe + "*" + module_identity().nss;
}

// Process 4711 gives "4711-" and the start stamp. The number must stay in front, since the
// clean-up of the list reads it from there.
std::string instance_key() { return std::to_string(getpid()) + "-" + starter().start_stamp; }

std::string login_log_file(rt::Date d) {
    // Year 2024 and month 3 give 202403; the leading zero keeps the file names in order of time.
    char ym[16];
    std::snprintf(ym, sizeof ym, "%04d%02d", rt::fmt::year(d), rt::fmt::month(d));
    return std::string(kInstLiteral) + "LOGS\\RejLog" + ym + ".ini";
}

namespace {

std::string running_list() { return std::string(kInstLiteral) + "RejStart.ini"; }

// One value of an INI file changed through the locked rewrite (another station's entries are kept).
void ini_change(const std::string& file, const std::string& section, const std::string& key,
                const std::optional<std::string>& value) {
    auto ini = TIniFile::New(file);
    if (!ini) return;
    // No value deletes the key, while an empty string is still written as a value.
    if (value)
        ini->WriteString(section, key, *value);
    else
        ini->DeleteKey(section, key);
    ini->UpdateFile();
}

// The running-module list changed for this instance. Keys of this program whose process no longer runs (killed,
// or the machine restarted) are dropped whenever the list is written; a process id that runs is kept, whoever
// runs it now.
void running_list_change(const std::optional<std::string>& value) {
    auto ini = TIniFile::New(running_list());
    if (!ini) return;
    const std::string section = program_key();
    for (const std::string& key : ini->ReadSection(section)) {
        const std::size_t dash = key.find('-');
        // Keys that do not begin with one to nine digits and a dash are left as they are; the
        // limit of nine also keeps the number within the range of a process id.
        if (dash == 0 || dash == std::string::npos || dash > 9) continue;
        if (key.find_first_not_of("0123456789") != dash) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(key.substr(0, dash)));
        // Signal 0 delivers nothing and merely tests the process. ESRCH means that it does not
        // exist; a refusal for lack of rights means that it does, so its key stays.
        if (pid != getpid() && ::kill(pid, 0) != 0 && errno == ESRCH) ini->DeleteKey(section, key);
    }
    if (value)
        ini->WriteString(section, instance_key(), *value);
    else
        ini->DeleteKey(section, instance_key());
    ini->UpdateFile();
}

// The login log's folder, made when missing; false when it still is not there.
bool login_log_folder() {
    const std::string folder = std::string(kInstLiteral) + "LOGS\\";
    std::error_code ec;
    if (!rt::fs::dir_exists(folder)) rt::fs::make_dirs(folder, ec);
    // The folder itself decides, not the error code, so one that another station made in the
    // meantime counts as well.
    return rt::fs::dir_exists(folder);
}

// Without the start stamp, a repeated start in the same process replaces its entry instead of
// adding a second one.
std::string login_log_key() { return program_key() + "*" + std::to_string(getpid()); }

}  // namespace

void STARTREJMOD() {
    StarterState& st = starter();
    // Set once per process, so that a later call cannot change the key under which the instance is
    // listed.
    if (st.start_stamp.empty()) st.start_stamp = date_text(rt::Date::today()) + " " + rt::fmt::time_now();
    running_list_change(USER_IDENT());
    if (!login_log_folder()) return;
    ini_change(login_log_file(rt::Date::today()), USER_IDENT(), login_log_key(), "Login-" + st.start_stamp);
}

void ENDREJMOD() {
    running_list_change(std::nullopt);
    if (!login_log_folder()) return;
    const std::string file = login_log_file(rt::Date::today());
    auto ini = TIniFile::New(file);
    if (!ini) return;
    const std::string stored = ini->ReadString(USER_IDENT(), login_log_key());
    // "Login-" and the start stamp become "Login-start-Logout-end", the order of parts that
    // CNV2CSV counts on.
    ini->WriteString(USER_IDENT(), login_log_key(),
                     stored + "-" + "Logout-" + date_text(rt::Date::today()) + " " + rt::fmt::time_now());
    ini->UpdateFile();
}

std::vector<std::string> GETLOGFILE() {
    if (!rt::has_console()) return {};
    return open_file_names(rt::console(), "Wybór plików do konwersji"_cp, {{"Pliki RejLog", "RejLog*.INI"}},
                           kOfnExplorer | kOfnAllowMultiSelect, "\\TQ\\INSTAL\\LOGS\\", "INI");
}

bool CNV2CSV(std::string_view file) {
    std::optional<TIniFile> log = TIniFile::New(file);
    // The last three characters are replaced by CSV further down, so a shorter name would make
    // that length wrap round.
    if (!log || file.size() < 3) return false;
    Value rows =
        Value::array({Value::array({Value("Użytkownik"_cp), Value("Exe*Nazwa*PID"), Value("LogIn"), Value("LogOut")})});
    for (const std::string& user : log->ReadSections()) {
        for (const std::string& key : log->ReadSection(user)) {
            const std::string value = log->ReadString(user, key);
            // Starts with one empty part, so that back() is valid from the first character on.
            std::vector<std::string> parts{""};
            for (char ch : value) {
                if (ch == '-') {
                    parts.emplace_back();
                } else {
                    parts.back() += ch;
                }
            }
            // Parts 1 and 3 are the login and logout times, between the words at 0 and 2. An entry
            // with no logout has two parts and gets an empty last column.
            const auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
            rows.array_items().push_back(Value::array({Value(user), Value(key), Value(part(1)), Value(part(3))}));
        }
    }
    // The CSV writer belongs to the export drivers.
    const std::string csv = std::string(file.substr(0, file.size() - 3)) + "CSV";
    const auto& write_csv = program_services().write_csv;
    if (!write_csv) {
        say_unavailable();
        return false;
    }
    return write_csv(csv, rows);
}

void REJLOG2CSV() {
    // The result is not looked at, so a log that cannot be converted does not stop the next one.
    for (const std::string& f : GETLOGFILE()) CNV2CSV(f);
}

}  // namespace hr
