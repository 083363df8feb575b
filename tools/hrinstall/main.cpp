// hrinstall --root DIR [--password-file FILE] [--group NAME] [--sample N]: a demo installation of the personnel
// module under DIR, made through the catalogue and the opener so every file is the program's own; --user NAME adds
// a user to an existing one, --sample N generated employees; --bare leaves the code lists, calendar and help empty. The
// administrator's password is asked for (or read from the file); the tool never has one of its own and never writes the
// text anywhere.
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/alert_hook.hpp"
#include "common/winutil.hpp"
#include "employees/today.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/datasets/seams.hpp"
#include "system/install/demo_install.hpp"
#include "system/system_by_name.hpp"

namespace {

constexpr std::string_view kInstall = "\\TQ\\INSTAL\\";
// The login's password box takes this many characters and no blanks.
constexpr std::size_t kMaxPassword = 11;

struct Failure {
    int status;
    std::string message;  // UTF-8
};

void say(std::string_view utf8) { std::cerr << "hrinstall: " << utf8 << '\n'; }

// ---------------------------------------------------------------- the password

// Code page 852 text of a UTF-8 answer, or the reason it cannot be a password the login accepts.
std::string checked_password(const std::string& utf8) {
    if (utf8.empty()) throw Failure{2, "puste hasło jest niedozwolone"};
    std::string cp;
    try {
        cp = rt::utf8_to_cp852(utf8);
    } catch (const rt::EncodingError&) {
        throw Failure{2, "hasło zawiera znak spoza strony kodowej 852"};
    }
    for (unsigned char c : cp)
        if (c < 32 || c == 127 || c == 255 || c == ' ')
            throw Failure{2, "hasło zawiera spację lub znak sterujący, których nie można wpisać przy logowaniu"};
    if (cp.size() > kMaxPassword)
        throw Failure{2,
                      "hasło jest dłuższe niż " + std::to_string(kMaxPassword) + " znaków, które przyjmuje logowanie"};
    return cp;
}

std::string password_from_file(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Failure{2, "nie można odczytać pliku z hasłem: " + file};
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return checked_password(line);
}

std::string ask_hidden(std::string_view prompt) {
    std::fputs(std::string(prompt).c_str(), stderr);
    std::fflush(stderr);
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::string line;
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    std::fputs("\n", stderr);
    if (!ok) throw Failure{2, "nie podano hasła"};
    return line;
}

std::string password_from_terminal() {
    if (!isatty(STDIN_FILENO)) throw Failure{2, "brak terminala do podania hasła; użyj --password-file PLIK"};
    std::string first = ask_hidden("Hasło administratora: ");
    std::string cp = checked_password(first);
    std::string second = ask_hidden("Powtórz hasło: ");
    const bool same = first == second;
    std::fill(first.begin(), first.end(), '\0');
    std::fill(second.begin(), second.end(), '\0');
    if (!same) throw Failure{2, "podane hasła są różne"};
    return cp;
}

int usage() {
    say("użycie: hrinstall --root KATALOG [--password-file PLIK] [--group GRUPA] [--sample N] [--bare]");
    say("        hrinstall --root KATALOG --user NAZWA [--level N] [--password-file PLIK]");
    say("        hrinstall --root KATALOG --sample N");
    return 2;
}

// The module's program as the menu script starts it: the one beside this tool, else the one the system finds.
std::string module_program() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string(hr::kProgramName);
    const std::filesystem::path beside = self.parent_path() / hr::kProgramName;
    const std::string text = beside.string();
    // The script's command is split at blanks and its fields at ";".
    if (access(beside.c_str(), X_OK) != 0 || text.find_first_of(" ;\t") != std::string::npos)
        return std::string(hr::kProgramName);
    try {
        rt::utf8_to_cp852(text);
    } catch (const rt::EncodingError&) {
        return std::string(hr::kProgramName);
    }
    return text;
}

std::optional<long> number_of(std::string_view text, long low, long high) {
    long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return std::nullopt;
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    rt::fs::set_program_name(std::string(hr::kProgramName));
    std::optional<std::string> root, password_file, user, group;
    std::optional<long> level, sample;
    bool bare = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--root" && has_value) {
            root = argv[++i];
        } else if (a == "--password-file" && has_value) {
            password_file = argv[++i];
        } else if (a == "--user" && has_value) {
            user = argv[++i];
        } else if (a == "--bare") {
            bare = true;
        } else if (a == "--group" && has_value) {
            group = argv[++i];
        } else if (a == "--level" && has_value) {
            if (!(level = number_of(argv[++i], 0, 6))) {
                say("poziom uprawnień musi być liczbą od 0 do 6");
                return 2;
            }
        } else if (a == "--sample" && has_value) {
            if (!(sample = number_of(argv[++i], 1, 999999))) {
                say("liczba pracowników musi być liczbą od 1 do 999999");
                return 2;
            }
        } else {
            return usage();
        }
    }
    if (!root || root->empty() || (level && !user) || (user && (sample || group))) return usage();

    // Nothing of an installation is for other users: folders 0750 and files 0640 (with a shared group 2770
    // and 0660), whatever the caller's umask.
    umask(group ? 007 : 027);
    try {
        namespace inst = hr::install;
        std::error_code ec;
        std::filesystem::create_directories(*root, ec);
        const std::filesystem::path absolute = std::filesystem::absolute(*root);
        rt::fs::set_root(absolute);
        const bool installed = rt::fs::resolve(std::string(kInstall) + "UZYTK.DBF").exists;
        hr::register_system_functions();
        // No screen here: every message of the opener and the tables goes to the error stream.
        hr::set_alert_hook([](std::string_view m) { say(rt::cp852_to_utf8(m)); });
        hr::set_today_source({});
        const int year = rt::Date::today().ymd().year;

        if (user) {
            std::string password = password_file ? password_from_file(*password_file) : password_from_terminal();
            inst::add_user(*user, password, static_cast<int>(level.value_or(1)));
            std::fill(password.begin(), password.end(), '\0');
            inst::make_private(absolute.string(), group);
            return 0;
        }
        if (installed && !sample) {
            say("w " + *root + " jest już instalacja; nic nie zmieniono");
            return 1;
        }
        if (!installed) {
            std::string password = password_file ? password_from_file(*password_file) : password_from_terminal();
            std::vector<inst::ClassFolder> classes = inst::make_installation(password, year, bare);
            std::fill(password.begin(), password.end(), '\0');
            inst::write_menu_script(module_program());
            rt::dbf::Workspace::instance().close_all();
            for (const inst::ClassFolder& c : classes)
                std::cout << c.code << '=' << rt::fs::native_path(c.folder).string() << '\n';
        }
        if (sample) {
            const long added = inst::add_sample(*sample, year);
            rt::dbf::Workspace::instance().close_all();
            std::cerr << "hrinstall: dopisano pracowników: " << added << '\n';
        }
        inst::make_private(absolute.string(), group);
        return 0;
    } catch (const hr::install::Failure& f) {
        say(f.message);
        return f.status;
    } catch (const Failure& f) {
        say(f.message);
        return f.status;
    } catch (const std::exception& e) {
        say(e.what());
        return 1;
    }
}
