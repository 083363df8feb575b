// hrinstall --root DIR [--password-file FILE]: a demo installation of the personnel module under DIR, made through
// the catalogue and the opener so every file is the program's own. The administrator's password is asked for (or
// read from the file); the tool never has one of its own and never writes the text anywhere.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog/opener.hpp"
#include "catalog/setclasses.hpp"
#include "common/alert_hook.hpp"
#include "common/winutil.hpp"
#include "printing/printer_module.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memfile.hpp"
#include "startup/datasets/seams.hpp"
#include "startup/settings/params.hpp"
#include "startup/users/password_hash.hpp"
#include "startup/users/policy.hpp"
#include "system/system_by_name.hpp"

namespace {

using rt::Value;

constexpr int kModule = 6;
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

// ---------------------------------------------------------------- the installation

constexpr int kCountryTable = 225;

rt::dbf::WorkArea& open_new(int id) {
    if (!hr::KELPOPEN(id, std::nullopt, "AE")) throw Failure{1, "nie można utworzyć tabeli nr " + std::to_string(id)};
    return rt::dbf::Workspace::instance().current();
}

void add_row(int id, const std::vector<std::pair<const char*, Value>>& fields) {
    rt::dbf::WorkArea& wa = open_new(id);
    if (!wa.append_blank()) throw Failure{1, "nie można dopisać rekordu do tabeli nr " + std::to_string(id)};
    for (const auto& [name, v] : fields) wa.put(name, v);
    wa.commit();
    hr::KELPCLOSE(id);
}

void create_table(int id) {
    open_new(id);
    hr::KELPCLOSE(id);
}

struct ClassFolder {
    std::string code;
    std::string folder;  // "\TQ\KADPLA\"
};

// The user's printer list: the virtual printer alone, as the default, with every other item at its default.
Value printer_list() {
    const Value name(rt::utf8_to_cp852("Drukarka wirtualna"));
    std::vector<Value> cfg = hr::PrinterModule::default_config();
    cfg[0] = name;                // the device
    cfg[10] = name;               // the configuration's name
    cfg[21] = Value::integer(1);  // kind: a character printer
    return Value::array({Value::array(std::move(cfg))});
}

std::vector<ClassFolder> install(const std::string& password) {
    std::vector<ClassFolder> classes;
    const std::vector<std::string> codes = hr::KELPSETSYSTEMS(kModule).value();
    for (const std::string& code : codes) {
        std::optional<hr::SetClass> c = hr::KELPSETFILES(code);
        classes.push_back({code, "\\TQ\\" + (c && c->subfolder ? *c->subfolder : std::string())});
    }
    hr::set_catalog_context({[classes](const std::string& code) {
                                 for (const ClassFolder& c : classes)
                                     if (c.code == code) return c.folder;
                                 return std::string();
                             },
                             [] { return std::string(); }});

    rt::fs::make_dirs(kInstall);
    // The install folder's tables.
    for (int id : {2, 3, 9, 20, 21, 22, 23, 24}) create_table(id);

    add_row(23, {{"SETGROUP", Value("DEMO")},
                 {"GROUP", Value::integer(1)},
                 {"NAZWA1", Value(rt::utf8_to_cp852("Firma Demonstracyjna Sp. z o.o."))},
                 {"NAZWA2", Value(rt::utf8_to_cp852("ul. Przykładowa 1"))},
                 {"NAZWA3", Value("00-950 Warszawa")}});
    add_row(20, {{"SET", Value::integer(1)},
                 {"NAME", Value(rt::utf8_to_cp852("Dane demonstracyjne"))},
                 {"SYSTEMS", Value(std::to_string(kModule))},
                 {"SETGROUP", Value("DEMO")}});
    int number = 0;
    for (const ClassFolder& c : classes) {
        ++number;
        std::optional<hr::SetClass> sc = hr::KELPSETFILES(c.code);
        add_row(22, {{"CLASS", Value::integer(number)},
                     {"NAME", Value(sc ? sc->description : std::string())},
                     {"TYPE", Value(c.code)},
                     {"PATH", Value(c.folder)}});
        add_row(21, {{"SET", Value::integer(1)}, {"CLASS", Value::integer(number)}, {"TYPE", Value(c.code)}});
        rt::fs::make_dirs(c.folder);
    }

    // Every member table the catalogue describes with its fields, in its class folder.
    for (const ClassFolder& c : classes) {
        std::optional<hr::SetClass> sc = hr::KELPSETFILES(c.code);
        if (!sc) continue;
        for (const hr::SetMember& m : sc->members) {
            if (!std::holds_alternative<int>(m.what)) continue;
            const int id = std::get<int>(m.what);
            std::optional<hr::Descriptor> d = hr::KELPFILE(id);
            if (!d || d->fields.empty()) continue;
            create_table(id);
        }
    }
    // The country table belongs to no class of the data set: the card file and the country register keep it in the
    // personnel data folder.
    for (const ClassFolder& c : classes)
        if (c.code == "00_ZA2") {
            if (!hr::KELPOPEN(kCountryTable, std::nullopt, "AE", std::nullopt, c.folder))
                throw Failure{1, "nie można utworzyć tabeli nr " + std::to_string(kCountryTable)};
            hr::KELPCLOSE(kCountryTable);
        }
    rt::write_mem_file(rt::fs::native_path(classes.front().folder + hr::module_short_name() + "MEM.MEM"), {});

    // The administrator and his password, stored as the login stores a new one.
    std::optional<std::string> argon = hr::password_hash(password);
    if (!argon) throw Failure{1, "nie można utworzyć skrótu hasła"};
    const std::string admin = " 0";
    add_row(3, {{"NR_UZYTK", Value(admin)},
                {"IDENT", Value("ADMIN")},
                {"NAZWISKO", Value("Administrator")},
                {"HASLO", Value::integer(hr::legacy_value_for(password, admin))},
                {"UPR", Value(std::string(20, '0'))},
                {"SETS", Value("1")},
                {"GROUPS", Value("1")},
                {"WYDRUK", Value(std::string(26, '1'))},
                {"AKTYWNY", Value(true)},
                {"NRMOD", Value::integer(0)},
                {"HASLO_A2", Value(*argon)}});
    if (!hr::write_history(admin, password, *argon)) throw Failure{1, "nie można zapisać historii hasła"};

    // The printer list, so the first login asks for no printer.
    if (!hr::GETPARLEVEL("PRINTERS")) hr::INITDEFPRMS();
    if (!hr::UPDATEVALPRM("PRINTERS", "", printer_list())) throw Failure{1, "nie można zapisać listy drukarek"};
    return classes;
}

int usage() {
    say("użycie: hrinstall --root KATALOG [--password-file PLIK]");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    rt::fs::set_program_name(std::string(hr::kProgramName));
    std::optional<std::string> root, password_file;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if ((a == "--root" || a == "--password-file") && i + 1 < argc) {
            (a == "--root" ? root : password_file) = argv[++i];
        } else {
            return usage();
        }
    }
    if (!root || root->empty()) return usage();

    try {
        std::error_code ec;
        std::filesystem::create_directories(*root, ec);
        rt::fs::set_root(std::filesystem::absolute(*root));
        if (rt::fs::resolve(std::string(kInstall) + "UZYTK.DBF").exists) {
            say("w " + *root + " jest już instalacja; nic nie zmieniono");
            return 1;
        }
        std::string password = password_file ? password_from_file(*password_file) : password_from_terminal();

        hr::register_system_functions();
        // No screen here: every message of the opener and the tables goes to the error stream.
        hr::set_alert_hook([](std::string_view m) { say(rt::cp852_to_utf8(m)); });
        std::vector<ClassFolder> classes = install(password);
        std::fill(password.begin(), password.end(), '\0');
        rt::dbf::Workspace::instance().close_all();
        for (const ClassFolder& c : classes)
            std::cout << c.code << '=' << rt::fs::native_path(c.folder).string() << '\n';
        return 0;
    } catch (const Failure& f) {
        say(f.message);
        return f.status;
    } catch (const std::exception& e) {
        say(e.what());
        return 1;
    }
}
