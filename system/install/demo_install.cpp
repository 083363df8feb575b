#include "system/install/demo_install.hpp"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <variant>

#include "catalog/catalog.hpp"
#include "catalog/changes/changes.hpp"
#include "catalog/opener.hpp"
#include "catalog/setclasses.hpp"
#include "printing/printer_module.hpp"
#include "printing/printers/printer_dialogs.hpp"
#include "printing/printers/printer_list.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memfile.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/datasets/seams.hpp"
#include "startup/settings/params.hpp"
#include "startup/stores/stores.hpp"
#include "startup/users/password_hash.hpp"
#include "startup/users/policy.hpp"
#include "system/install/form_templates.hpp"

namespace hr::install {

using rt::Value;

namespace {

constexpr int kModule = 6;
constexpr std::string_view kInstall = "\\TQ\\INSTAL\\";
constexpr int kCountryTable = 225;
constexpr int kUsersTable = 3;

rt::dbf::WorkArea& open_new(int id) {
    if (!hr::KELPOPEN(id, std::nullopt, "AE")) throw Failure{1, "nie można otworzyć tabeli nr " + std::to_string(id)};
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

// Every index built again from the rows now in the table: a key that reads a memo or cuts a text takes its width from
// the first row, so indexes made while the table was still empty would be narrower than the suite's other programs
// build them, and their seeks by the whole key would find nothing.
void rebuild_indexes(int id, const std::optional<std::string>& folder = std::nullopt) {
    if (!hr::KELPOPEN(id, std::nullopt, "EI", std::nullopt, folder))
        throw Failure{1, "nie można zbudować indeksów tabeli nr " + std::to_string(id)};
    hr::KELPCLOSE(id);
}

// The user's printer list: the virtual printer as the default and a PDF emulator, so that a machine without a printer
// of its own prints to files; every other item at its default.
Value printer_list() {
    const Value name(rt::utf8_to_cp852("Drukarka wirtualna"));
    std::vector<Value> text = hr::PrinterModule::default_config();
    text[0] = name;                // the device
    text[10] = name;               // the configuration's name
    text[21] = Value::integer(1);  // kind: a character printer
    std::vector<Value> pdf = hr::PrinterModule::default_config();
    pdf[0] = Value(hr::pdf_emulator_name());
    pdf[10] = Value(hr::pdf_emulator_name() + "-Dokumenty");
    pdf[21] = Value::integer(2);   // kind: the PDF emulator
    pdf[14] = Value::integer(10);  // font size
    pdf[11] = Value(false);        // not the default
    hr::fit_pdf_fonts(pdf);
    return Value::array({Value::array(std::move(text)), Value::array(std::move(pdf))});
}

// The raw printers' drivers: plain text (new lines and form feeds only), HTML for the virtual printer's HTML files
// and one ESC/P dot-matrix printer. Columns: name, description, codes 3 to 26.
std::string printers_cfg() {
    const char* lines[] = {
        "; Sterowniki drukarek: nazwa, opis, kody 3-26 (liczba: bajt o tym kodzie, inny element: tekst)",
        "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26",
        "Nazwa,Opis,Inicjalizacja,Reset,Zmiana wiersza,Zmiana strony,Gęstość 10 CPI,Gęstość 12 CPI,Gęstość 17 CPI,"
        "Gęstość 20 CPI,Pogrubienie - początek,Pogrubienie - koniec,Poszerzenie - początek,Poszerzenie - koniec,"
        "Podkreślenie - początek,Podkreślenie - koniec,Kursywa - początek,Kursywa - koniec,Indeks górny - początek,"
        "Indeks górny - koniec,Indeks dolny - początek,Indeks dolny - koniec,Czcionka Courier,Czcionka Sanserif,"
        "Czcionka Orator,Jakość Draft",
        "TEKST,Czysty tekst,,,13 10,12 13,,,,,,,,,,,,,,,,,,,,",
        "HTML,Plik HTML,<html><head><meta 32 charset=windows-1250></head><body><pre>,</pre></body></html>,13 10,"
        "<hr>,,,,,<b>,</b>,<big>,</big>,<u>,</u>,<i>,</i>,<sup>,</sup>,<sub>,</sub>,,,,",
        "ESCP,Drukarka ESC/P,27 64,27 64,13 10,12,27 80 18,27 77 18,27 80 15,27 77 15,27 69,27 70,27 87 1,27 87 0,"
        "27 45 1,27 45 0,27 52,27 53,27 83 0,27 84,27 83 1,27 84,27 107 2,27 107 1,27 107 7,27 120 0",
    };
    std::string out;
    for (const char* l : lines) out += rt::utf8_to_cp852(l) + "\r\n";
    return out;
}

void write_printers_cfg(const std::string& folder) {
    const std::string path = folder + "PRINTERS.CFG";
    if (rt::fs::file_exists(path)) return;
    rt::fs::Fd fd = rt::fs::open_file(path, rt::fs::Access::read_write, rt::fs::Disposition::create_always);
    if (!rt::fs::write_all(fd.get(), printers_cfg())) throw Failure{1, "nie można zapisać PRINTERS.CFG"};
}

// The users table open exclusively in its identifier order.
rt::dbf::WorkArea& users_table() {
    rt::dbf::WorkArea& wa = open_new(kUsersTable);
    return wa;
}

void write_user(const std::string& number, const std::string& ident, const std::string& name,
                const std::string& password, const std::string& rights) {
    std::optional<std::string> argon = hr::password_hash(password);
    if (!argon) throw Failure{1, "nie można utworzyć skrótu hasła"};
    add_row(kUsersTable, {{"NR_UZYTK", Value(number)},
                          {"IDENT", Value(ident)},
                          {"NAZWISKO", Value(name)},
                          {"HASLO", Value::integer(hr::legacy_value_for(password, number))},
                          {"UPR", Value(rights)},
                          {"SETS", Value("1")},
                          {"GROUPS", Value("1")},
                          {"WYDRUK", Value(std::string(26, '1'))},
                          {"AKTYWNY", Value(true)},
                          {"NRMOD", Value::integer(0)},
                          {"HASLO_A2", Value(*argon)}});
    if (!hr::write_history(number, password, *argon)) throw Failure{1, "nie można zapisać historii hasła"};
}

}  // namespace

std::vector<ClassFolder> use_data_classes() {
    std::vector<ClassFolder> classes;
    const std::vector<std::string> codes = hr::KELPSETSYSTEMS(kModule).value();
    for (const std::string& code : codes) {
        std::optional<hr::SetClass> c = hr::KELPSETFILES(code);
        classes.push_back({code, "\\TQ\\" + (c && c->subfolder ? *c->subfolder : std::string())});
    }
    hr::DataSetRecord& set = hr::dataset_state().current;
    set.set = 1;
    set.classes.clear();
    int number = 0;
    for (const ClassFolder& c : classes) set.classes.push_back({c.folder, ++number, std::string(), c.code});
    hr::reset_store_caches();
    hr::set_catalog_context({[classes](const std::string& code) {
                                 for (const ClassFolder& c : classes)
                                     if (c.code == code) return c.folder;
                                 return std::string();
                             },
                             [] { return std::string(); }});
    return classes;
}

std::vector<ClassFolder> make_installation(const std::string& password, int year, bool bare) {
    std::vector<ClassFolder> classes = use_data_classes();

    rt::fs::make_dirs(std::string(kInstall));
    // The install folder's tables, the change register among them.
    constexpr int kInstallTables[] = {2, 3, 9, 20, 21, 22, 23, 24};
    for (int id : kInstallTables) create_table(id);
    if (!hr::create_change_register()) throw Failure{1, "nie można utworzyć rejestru zmian (REJZMIA.DBF)"};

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

    // Every member table the catalogue describes with its fields, in its class folder, but those another module
    // creates.
    std::vector<int> member_tables;
    for (const ClassFolder& c : classes) {
        std::optional<hr::SetClass> sc = hr::KELPSETFILES(c.code);
        if (!sc) continue;
        for (const hr::SetMember& m : sc->members) {
            if (!std::holds_alternative<int>(m.what)) continue;
            const int id = std::get<int>(m.what);
            std::optional<hr::Descriptor> d = hr::KELPFILE(id);
            if (!d || d->fields.empty() || d->owner_creates) continue;
            create_table(id);
            member_tables.push_back(id);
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
    // The HR year of the installation, so that the next one opens once it has begun (with no store the open year
    // would follow the clock and never fall behind it).
    hr::Items hr_parameters = hr::INICKADUP();
    hr_parameters[3] = Value::number(year, 4, 0);
    if (!hr::ZAPKADRYUP(hr_parameters)) throw Failure{1, "nie można zapisać parametrów kadrowych (kadryup.mem)"};
    // The insurance forms' export folder the payer's parameters name.
    const Value export_folder = hr::ZUSMEM(13);
    if (export_folder.is_text() && !rt::fmt::trim_blanks(export_folder.text()).empty())
        rt::fs::make_dirs(std::string(rt::fmt::trim_blanks(export_folder.text())));

    // The administrator and his password, stored as the login stores a new one.
    write_user(" 0", "ADMIN", "Administrator", password, std::string(20, '0'));

    // The printer list, so the first login asks for no printer.
    if (!hr::GETPARLEVEL("PRINTERS")) hr::INITDEFPRMS();
    if (!hr::UPDATEVALPRM("PRINTERS", "", printer_list())) throw Failure{1, "nie można zapisać listy drukarek"};
    write_printers_cfg(hr::install_dir());
    if (!hr::write_test_form(hr::install_dir())) throw Failure{1, "nie można zapisać testowego formularza"};

    if (!bare) {
        seed_code_lists();
        seed_field_catalogue();
        seed_calendar(year);
        seed_help();
        // The documents the module prints through forms need their templates from the first day.
        for (const ClassFolder& c : classes)
            if (c.code == "ZR_FKA") write_form_templates(c.folder);
        seed_payer();
    }
    for (int id : kInstallTables) rebuild_indexes(id);
    for (int id : member_tables) rebuild_indexes(id);
    for (const ClassFolder& c : classes)
        if (c.code == "00_ZA2") rebuild_indexes(kCountryTable, c.folder);
    return classes;
}

void write_menu_script(const std::string& program) {
    const std::string script = std::string(kInstall) + "wmenu.scr";
    if (rt::fs::file_exists(script)) return;
    // The module runs in the first station's working folder.
    const std::string work = "C:\\WORK";
    rt::fs::make_dirs(work);
    const char* lines[] = {
        "# Menu programu menushell: pozycja ACTION uruchamia program (w drugim wierszu katalog;program;",
        "# polskie znaki;czyszczenie ekranu;pauza), FUNCTION funkcję powłoki.",
        "ACTION;System kadrowy DOVUR;K;6;",
        nullptr,
        "FUNCTION;;W;MSGS",
        "FUNCTION;;H;PASSWORD",
        "FUNCTION;;U;USER",
        "FUNCTION;;M;DEFUSER",
        "FUNCTION;;Z;ENDMENU",
    };
    std::string out;
    for (const char* l : lines)
        out += (l != nullptr ? rt::utf8_to_cp852(l) : work + ";" + rt::utf8_to_cp852(program) + ";T;T;N") + "\r\n";
    rt::fs::Fd fd = rt::fs::open_file(script, rt::fs::Access::read_write, rt::fs::Disposition::create_always);
    if (!rt::fs::write_all(fd.get(), out)) throw Failure{1, "nie można zapisać skryptu menu (wmenu.scr)"};
}

void add_user(const std::string& ident_utf8, const std::string& password, int level) {
    if (level < 0 || level > 6) throw Failure{2, "poziom uprawnień musi być liczbą od 0 do 6"};
    std::string ident;
    try {
        ident = rt::upper(rt::utf8_to_cp852(ident_utf8));
    } catch (const rt::EncodingError&) {
        throw Failure{2, "identyfikator zawiera znak spoza strony kodowej 852"};
    }
    if (ident.empty() || ident.size() > 8 || ident.find(' ') != std::string::npos)
        throw Failure{2, "identyfikator musi mieć od 1 do 8 znaków bez spacji"};
    if (!rt::fs::resolve(std::string(kInstall) + "UZYTK.DBF").exists)
        throw Failure{1, "w podanym katalogu nie ma instalacji (brak tabeli użytkowników)"};
    use_data_classes();
    int highest = -1;
    {
        rt::dbf::WorkArea& wa = users_table();
        const int f_ident = wa.field_index("IDENT"), f_number = wa.field_index("NR_UZYTK");
        bool taken = false;
        for (wa.go_top(); !wa.eof(); wa.skip()) {
            if (rt::fmt::trim_blanks(wa.get_text(f_ident)) == ident) taken = true;
            const std::string n = rt::fmt::trim_blanks(wa.get_text(f_number));
            if (!n.empty() && n.find_first_not_of("0123456789") == std::string::npos)
                highest = std::max(highest, std::stoi(n));
        }
        hr::KELPCLOSE(kUsersTable);
        if (taken) throw Failure{1, "użytkownik " + ident_utf8 + " już istnieje; nic nie zmieniono"};
    }
    if (highest >= 99) throw Failure{1, "brak wolnego numeru użytkownika"};
    // Rights per module: the personnel module at the level given, no other module.
    std::string rights(20, '6');
    rights[kModule - 1] = static_cast<char>('0' + level);
    write_user(rt::fmt::padl(std::to_string(highest + 1), 2), ident, ident, password, rights);
    rt::dbf::Workspace::instance().close_all();
}

void make_private(const std::string& root, const std::optional<std::string>& group) {
    namespace fs = std::filesystem;
    gid_t gid = getgid();
    bool shared = false;
    struct stat top {};
    if (group) {
        const struct group* g = getgrnam(group->c_str());
        if (g == nullptr) throw Failure{2, "nie ma grupy " + *group};
        gid = g->gr_gid;
        shared = true;
    } else if (stat(root.c_str(), &top) == 0 && (top.st_mode & S_ISGID) != 0) {
        // An installation made for a shared group stays shared when a user or employees are added later.
        gid = top.st_gid;
        shared = true;
    }
    const mode_t dir_mode = shared ? 02770 : 0750;
    const mode_t file_mode = shared ? 0660 : 0640;
    auto fix = [&](const fs::path& p, bool dir) {
        if (shared && chown(p.c_str(), static_cast<uid_t>(-1), gid) != 0)
            throw Failure{1, "nie można nadać grupy plikowi " + p.string()};
        if (chmod(p.c_str(), dir ? dir_mode : file_mode) != 0)
            throw Failure{1, "nie można zmienić uprawnień pliku " + p.string()};
    };
    fix(root, true);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        if (e.is_symlink()) continue;
        fix(e.path(), e.is_directory());
    }
}

}  // namespace hr::install
