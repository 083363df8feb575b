#include "integration/web/flat_file.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "common/alert_hook.hpp"
#include "integration/web/kelpcurl.hpp"
#include "integration/web/web_settings.hpp"
#include "integration/web/web_text.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/odometer.hpp"
#include "screen/screen_helpers.hpp"
#include "startup/datasets/paths.hpp"
#include "startup/settings/params.hpp"

extern char** environ;

using rt::operator""_cp;

namespace hr {

namespace {

using rt::Value;

bool eight_digits(std::string_view d) {
    if (d.size() != 8) return false;
    for (const char c : d)
        if (c < '0' || c > '9') return false;
    return true;
}

// A name of the flat file: eight digits and one of the four extensions (any case).
bool flat_file_name(std::string_view name, std::string* date = nullptr) {
    const std::size_t dot = name.find('.');
    if (dot != 8 || !eight_digits(name.substr(0, 8))) return false;
    const std::string ext = rt::upper(name.substr(dot));
    if (ext != ".7Z" && ext != ".JSON" && ext != ".SPC" && ext != ".SPZ") return false;
    if (date) *date = std::string(name.substr(0, 8));
    return true;
}

// The date asked for, or nullopt after the refusal was shown.
std::optional<std::string> checked_date(std::string_view date) {
    const std::string d(rt::fmt::alltrim(date));
    if (d.empty()) return rt::fmt::dtos(rt::Date::today());
    if (eight_digits(d)) return d;
    show_alert("Niepoprawna data pliku płaskiego (RRRRMMDD): "_cp + d);
    return std::nullopt;
}

std::filesystem::path native_of(std::string_view win) {
    std::error_code ec;
    const rt::fs::Resolved r = rt::fs::resolve(win, ec);
    return ec ? std::filesystem::path() : r.native;
}

// The folder lies under the install folder (links and ".." followed).
bool folder_is_safe() {
    std::error_code ec;
    const std::filesystem::path inst = std::filesystem::weakly_canonical(native_of(install_dir()), ec);
    if (ec || inst.empty()) return false;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(native_of(flat_file_folder()), ec);
    if (ec) return false;
    const std::filesystem::path rel = folder.lexically_relative(inst);
    const bool under = !rel.empty() && *rel.begin() != ".." && rel != ".";
    if (!under) show_alert("Folder pliku płaskiego leży poza folderem instalacji: "_cp + flat_file_folder());
    return under;
}

std::string path_of(std::string_view name) { return flat_file_folder() + std::string(name); }
bool pp_exists(std::string_view name) { return rt::fs::file_exists(path_of(name)); }

// The unpacker's program as the system finds programs: a path as given, a bare name along PATH.
std::optional<std::string> find_program(const std::string& program) {
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0 ? std::optional<std::string>(program) : std::nullopt;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end - start);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) return std::nullopt;
        start = end + 1;
    }
}

// Runs a program with its arguments (no command processor), its input and output the null device; the exit
// status, -1 when it could not run.
int run_program(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Finds a text in a stream fed byte by byte (Knuth-Morris-Pratt: a flat file of hundreds of megabytes is read once).
class Finder {
public:
    explicit Finder(std::string needle) : needle_(std::move(needle)), fail_(needle_.size(), 0) {
        for (std::size_t i = 1, k = 0; i < needle_.size(); ++i) {
            while (k > 0 && needle_[i] != needle_[k]) k = fail_[k - 1];
            if (needle_[i] == needle_[k]) ++k;
            fail_[i] = k;
        }
    }
    bool feed(char c) {
        while (k_ > 0 && c != needle_[k_]) k_ = fail_[k_ - 1];
        if (c == needle_[k_]) ++k_;
        if (k_ < needle_.size()) return false;
        k_ = fail_[k_ - 1];
        return true;
    }

private:
    std::string needle_;
    std::vector<std::size_t> fail_;
    std::size_t k_ = 0;
};

// Reads a file in pieces; false when it cannot be opened or read.
template <class Each>
bool stream_file(std::string_view win, Each each) {
    std::error_code ec;
    rt::fs::Fd fd = rt::fs::open_file(win, rt::fs::Access::read, rt::fs::Disposition::open_existing, ec);
    if (ec) return false;
    std::vector<char> buf(1 << 16);
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t i = 0; i < n; ++i)
            if (!each(buf[static_cast<std::size_t>(i)])) return true;
    }
}

bool file_holds(std::string_view win, const std::string& text) {
    Finder f(text);
    bool found = false;
    stream_file(win, [&](char c) {
        found = f.feed(c);
        return !found;
    });
    return found;
}

// Every flat file of the folder whose date is not `keep` ("" keeps none); false at the first that cannot go.
bool delete_flat_files(std::string_view keep) {
    std::error_code ec;
    const std::vector<rt::fs::DirEntry> files = rt::fs::list_dir(flat_file_folder(), {}, ec);
    if (ec) return ec.value() == rt::fs::dos::path_not_found;
    for (const rt::fs::DirEntry& e : files) {
        std::string date;
        if (!flat_file_name(e.name, &date) || date == keep) continue;
        if (!rt::fs::erase_file(path_of(e.name), ec)) return false;
    }
    return true;
}

int count_flat_files() {
    std::error_code ec;
    int n = 0;
    for (const rt::fs::DirEntry& e : rt::fs::list_dir(flat_file_folder(), {}, ec))
        if (flat_file_name(e.name)) ++n;
    return n;
}

// The screen as it was when the object was made, put back when it goes.
class SavedScreen {
public:
    SavedScreen() {
        if (rt::has_console()) area_ = SSCREEN();
    }
    ~SavedScreen() {
        if (area_) RSCREEN(*area_);
    }
    SavedScreen(const SavedScreen&) = delete;
    SavedScreen& operator=(const SavedScreen&) = delete;

private:
    std::optional<ScreenArea> area_;
};

}  // namespace

std::string flat_file_folder() { return install_dir() + "BL_PP\\"; }

void CURL_PROGRESSBAR(double done, double total) {
    if (total > 0 && rt::has_console())
        ODOMETER1(rt::console(), "Proszę czekać"_cp, "Pobieranie pliku płaskiego"_cp, total, done);
}

bool DOWNLOADPP(std::string_view name) {
    if (!flat_file_name(name) || !folder_is_safe()) return false;
    SavedScreen screen;
    const std::string folder = flat_file_folder();
    if (!PATHPREPARE(folder)) {
        show_alert("Brak dostępu do folderu "_cp + folder);
        return false;
    }
    const std::string unpacker = web_setting("UNPACKER");
    if (!find_program(unpacker)) {
        show_alert("Brak programu "_cp + unpacker);
        return false;
    }
    std::error_code ec;
    rt::fs::TempFile part = rt::fs::make_temp_file(folder, "$PP", ".TMP", ec);
    if (ec) {
        show_alert("Brak dostępu do folderu "_cp + folder);
        return false;
    }
    kelpcurl k;
    k.Method = 2;
    k.cEndPointURL = without_final_slash(web_setting("PPADRES")) + "/pliki/" + url_value(name);
    k.InitHeader(3);
    if (!k.InitSession()) return false;
    if (!k.Download(part.fd().get(), [](double done, double total) { CURL_PROGRESSBAR(done, total); })) return false;
    if (!part.fd().close()) return false;
    if (!rt::fs::rename_file(part.path(), path_of(name), rt::fs::Overwrite::yes, ec)) return false;
    part.keep();
    return pp_exists(name);
}

bool EXTRACTPP(std::string_view name) {
    std::string date;
    if (!flat_file_name(name, &date) || !folder_is_safe()) return false;
    const std::optional<std::string> program = find_program(web_setting("UNPACKER"));
    if (!program) {
        show_alert("Brak programu "_cp + web_setting("UNPACKER"));
        return false;
    }
    const std::filesystem::path archive = native_of(path_of(name));
    const std::filesystem::path folder = native_of(flat_file_folder());
    if (archive.empty() || folder.empty()) return false;
    // Only the payers' file, without the archive's folders, nothing asked.
    return run_program({*program, "e", archive.string(), "-o" + folder.string(), "-y", date + ".json"}) == 0 &&
           pp_exists(date + ".json");
}

bool PREPSP(std::string_view source, std::string_view target, std::string_view start_key, std::string_view end_key,
            std::string_view label) {
    SavedScreen screen;
    if (rt::has_console()) {
        rt::Console& c = rt::console();
        const rt::Value* colour = rt::memvars().find("C_K");
        const std::string col = colour && colour->is_text() ? colour->text() : std::string();
        c.dispbox(11, 8, 13, 72, 2, col);
        c.write_at(12, 10, "Proszę czekać, trwa przygotowanie pliku "_cp + std::string(label), col);
        c.refresh();
    }
    const std::string target_folder = [&] {
        const std::string t(target);
        const std::size_t slash = t.find_last_of("\\:");
        return slash == std::string::npos ? std::string() : t.substr(0, slash + 1);
    }();
    std::error_code ec;
    rt::fs::TempFile out = rt::fs::make_temp_file(target_folder, "$PP", ".TMP", ec);
    if (ec) return false;

    Finder start("\"" + std::string(start_key) + "\""), end("\"" + std::string(end_key) + "\"");
    enum { FindStart, FindOpen, Copy, FindEnd, Done, Failed } state = FindStart;
    std::string buffer, blanks;
    bool written = false, write_failed = false;
    const auto flush = [&](bool all) {
        if (buffer.size() < (all ? 1u : 1u << 16)) return;
        if (!rt::fs::write_all(out.fd().get(), buffer)) write_failed = true;
        buffer.clear();
    };
    const bool read = stream_file(source, [&](char c) {
        switch (state) {
            case FindStart:
                if (start.feed(c)) state = FindOpen;
                break;
            case FindOpen:
                if (c == '[')
                    state = Copy;
                else if (end.feed(c))
                    state = Failed;
                break;
            case Copy:
                if (c == ']') {
                    state = FindEnd;
                } else if (c == '\r' || c == '\n') {
                } else if (c == ' ' || c == '\t') {
                    if (written) blanks += c;
                } else {
                    buffer += blanks;
                    blanks.clear();
                    buffer += c;
                    written = true;
                    flush(false);
                }
                break;
            case FindEnd:
                if (end.feed(c)) state = Done;
                break;
            default: break;
        }
        return state != Done && state != Failed && !write_failed;
    });
    flush(true);
    if (!read || state != Done || !written || write_failed || !out.fd().close()) return false;
    if (!rt::fs::rename_file(out.path(), target, rt::fs::Overwrite::yes, ec)) return false;
    out.keep();
    return true;
}

bool PREPAREPP(std::string_view date) {
    const std::string d(date);
    if (!eight_digits(d) || !folder_is_safe()) return false;
    return PREPSP(path_of(d + ".json"), path_of(d + ".spc"), "skrotyPodatnikowCzynnych", "skrotyPodatnikowZwolnionych",
                  "podatników czynnych"_cp) &&
           PREPSP(path_of(d + ".json"), path_of(d + ".spz"), "skrotyPodatnikowZwolnionych", "maski",
                  "podatników zwolnionych"_cp);
}

bool GETPP(std::string_view date) {
    const std::optional<std::string> d = checked_date(date);
    if (!d || !folder_is_safe()) return false;
    if (pp_exists(*d + ".spc") && pp_exists(*d + ".spz")) {
        show_alert("Plik płaski jest aktualny."_cp);
        return true;
    }
    if (!delete_flat_files({})) show_alert("Błąd podczas czyszczenia folderu z plikiem płaskim."_cp);
    if (!DOWNLOADPP(*d + ".7z")) {
        show_alert("Błąd podczas pobierania pliku płaskiego."_cp);
        return false;
    }
    if (!EXTRACTPP(*d + ".7z")) {
        show_alert("Błąd podczas rozpakowania pliku płaskiego."_cp);
        return false;
    }
    if (!PREPAREPP(*d)) {
        show_alert("Błąd podczas odczytui skrótów podatników."_cp);
        return false;
    }
    return true;
}

std::string flat_file_hash(std::string_view date, std::string_view nip, std::string_view account) {
    std::string h = std::string(date) + std::string(nip) + std::string(account);
    for (int i = 0; i < 5000; ++i) h = sha512_hex(h);
    return h;
}

rt::Value VERYPP(std::string_view nip, std::string_view account, std::string_view date) {
    const std::optional<std::string> d = checked_date(date);
    if (!d || !folder_is_safe()) return Value::array();
    if (!pp_exists(*d + ".spc") || !pp_exists(*d + ".spz")) return Value::array();
    const std::string hash = flat_file_hash(*d, nip, account);
    const bool found = file_holds(path_of(*d + ".spc"), hash) || file_holds(path_of(*d + ".spz"), hash);
    if (found)
        return Value::array({Value(std::string(nip)), Value(std::string()), Value(*d), Value("PP-" + *d), Value(hash)});
    return Value::array({Value(std::string()), Value("Rachunek nie jest poprawny"), Value(std::string()),
                         Value("PP-" + *d), Value(hash)});
}

int PREPDIRPP(std::string_view date) {
    const std::optional<std::string> d = checked_date(date);
    if (!d || !folder_is_safe()) return -1;
    delete_flat_files(*d);
    const int n = count_flat_files();
    return n > 3 ? 2 : n > 0 ? 1 : 0;
}

}  // namespace hr
