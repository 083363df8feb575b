// hrinstall: a demo installation made through the catalogue, refused over an existing one, and never without a
// password it was given; what a clerk's first year needs of it (the HR year, the payer, the export folder, the menu
// script, help for every topic the screens name, indexes that hold every row).
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "catalog/catalog.hpp"

#include "employees/utilities.hpp"
#include "printing/printers/printers_cfg.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memfile.hpp"
#include "startup/menushell/menu_script.hpp"
#include "startup/users/password_hash.hpp"
#include "support/test_support.hpp"
#include "system/install/demo_install.hpp"
#include "system/system_by_name.hpp"

namespace {

namespace fs = std::filesystem;

using ToolRun = testsupport::CommandResult;

class HrInstall : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool())) GTEST_SKIP() << "hrinstall is not built in " << testsupport::program_dir();
    }
    static std::string tool() { return testsupport::program_dir() + "/hrinstall"; }

    // Runs the tool with stdin from /dev/null (no terminal) and the registry file in the temporary folder.
    ToolRun run(const std::string& args) const {
        const std::string cmd =
            "DOVUR_REGISTRY='" + registry().string() + "' " + tool() + " " + args + " </dev/null 2>/dev/null";
        return testsupport::run_command(cmd);
    }
    ToolRun install(const std::string& password_line) const {
        testsupport::write_bytes(dir / "pw", password_line);
        return run("--root '" + root().string() + "' --password-file '" + (dir / "pw").string() + "'");
    }
    fs::path root() const { return dir / "root"; }
    fs::path registry() const { return dir / "registry.ini"; }
    fs::path inst(const std::string& name) const { return root() / "C" / "TQ" / "INSTAL" / name; }

    // Every file under the folder with its contents.
    static std::map<std::string, std::string> snapshot(const fs::path& top) {
        std::map<std::string, std::string> m;
        if (!fs::exists(top)) return m;
        for (const auto& e : fs::recursive_directory_iterator(top))
            if (e.is_regular_file()) m[e.path().string()] = testsupport::read_bytes(e.path());
        return m;
    }

    // The rows of a table as field -> trimmed text (numbers and logicals as text).
    static std::vector<std::map<std::string, rt::Value>> rows(const fs::path& dbf) {
        auto& ws = rt::dbf::Workspace::instance();
        ws.use(450, dbf.string(), "T_READ", {});
        auto& wa = ws.area(450);
        std::vector<std::map<std::string, rt::Value>> out;
        for (wa.go_top(); !wa.eof(); wa.skip(1)) {
            std::map<std::string, rt::Value> r;
            for (int i = 0; i < static_cast<int>(wa.field_count()); ++i) r[wa.field(i).name] = wa.get(wa.field(i).name);
            out.push_back(std::move(r));
        }
        ws.close(450);
        return out;
    }
    static std::string trimmed(const rt::Value& v) {
        std::string s = v.text();
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    testsupport::TempDir dir;
};

TEST_F(HrInstall, FreshRootGetsTheDemoInstallation) {
    const ToolRun r = install("Tajne123\n");
    ASSERT_EQ(r.status, 0);
    const std::string kadpla = (root() / "C" / "TQ" / "KADPLA").string();
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "00_ZA2=" + kadpla);
    EXPECT_NE(r.out.find("KP_ARC=" + kadpla + "/ARCH\n"), std::string::npos);
    EXPECT_NE(r.out.find("05_WAL="), std::string::npos);

    // The administrator with a hash the login verifies, and its history row.
    auto users = rows(inst("UZYTK.DBF"));
    ASSERT_EQ(users.size(), 1u);
    auto& u = users[0];
    EXPECT_EQ(u["NR_UZYTK"].text(), " 0");
    EXPECT_EQ(trimmed(u["IDENT"]), "ADMIN");
    EXPECT_EQ(trimmed(u["NAZWISKO"]), "Administrator");
    EXPECT_EQ(u["UPR"].text(), std::string(20, '0'));
    EXPECT_EQ(trimmed(u["SETS"]), "1");
    EXPECT_EQ(trimmed(u["GROUPS"]), "1");
    EXPECT_EQ(u["WYDRUK"].text(), std::string(26, '1'));
    EXPECT_TRUE(u["AKTYWNY"].logical());
    EXPECT_EQ(u["NRMOD"].number(), 0);
    EXPECT_TRUE(hr::password_verify(trimmed(u["HASLO_A2"]), "Tajne123"));
    EXPECT_FALSE(hr::password_verify(trimmed(u["HASLO_A2"]), "Tajne124"));
    EXPECT_EQ(u["HASLO"].number(), hr::kNoLegacyHash);
    auto history = rows(inst("UZPSSWD.DBF"));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(hr::password_verify(trimmed(history[0]["PASSWD_A2"]), "Tajne123"));

    // Department, data set, one class and item row per class in the module's order.
    auto groups = rows(inst("SETGROUP.DBF"));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(trimmed(groups[0]["SETGROUP"]), "DEMO");
    EXPECT_EQ(groups[0]["GROUP"].number(), 1);
    EXPECT_FALSE(trimmed(groups[0]["NAZWA1"]).empty());
    auto heads = rows(inst("SETHEADS.DBF"));
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0]["SET"].number(), 1);
    EXPECT_EQ(trimmed(heads[0]["SETGROUP"]), "DEMO");
    EXPECT_EQ(trimmed(heads[0]["SYSTEMS"]), "6");
    auto classes = rows(inst("SETCLASS.DBF"));
    auto items = rows(inst("SETITEMS.DBF"));
    ASSERT_EQ(classes.size(), 9u);
    ASSERT_EQ(items.size(), 9u);
    const char* order[] = {"00_ZA2", "ZR_FKA", "ZR_FZA", "06_KAS", "ZR_FPL", "00_ZA3", "00_KAL", "KP_ARC", "05_WAL"};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(classes[i]["CLASS"].number(), double(i + 1));
        EXPECT_EQ(classes[i]["TYPE"].text(), order[i]);
        EXPECT_EQ(items[i]["SET"].number(), 1);
        EXPECT_EQ(items[i]["CLASS"].number(), double(i + 1));
        EXPECT_EQ(items[i]["TYPE"].text(), order[i]);
    }
    EXPECT_EQ(trimmed(classes[0]["NAME"]), "Zatrudnienie");
    EXPECT_EQ(trimmed(classes[0]["PATH"]), "\\TQ\\KADPLA\\");
    EXPECT_EQ(trimmed(classes[8]["PATH"]), "\\TQ\\GM\\");

    // Member tables with their indexes in their folders, the country table beside the personnel data; the empty
    // parameter file.
    for (const char* f :
         {"C/TQ/KADPLA/PERSONEL.DBF", "C/TQ/KADPLA/ABSENC.DBF", "C/TQ/KADPLA/KALEN.DBF", "C/TQ/GM/WALUTY.DBF",
          "C/TQ/GM/WALUTY.NTX", "C/TQ/INSTAL/KELPHEL4.NTX", "C/TQ/INSTAL/UZYTKID.NTX", "C/TQ/INSTAL/SETDEPTS.DBF",
          "C/TQ/KADPLA/KRAJP.DBF", "C/TQ/KADPLA/KRAJP.NTX", "C/TQ/KADPLA/CZYNNOSC.DBF", "C/TQ/KADPLA/CZYNNOSC.NTX",
          "C/TQ/SOT/KASY.DBF", "C/TQ/SOT/KASABANK.NTX"})
        EXPECT_TRUE(fs::exists(root() / f)) << f;
    // The payroll's own tables are the payroll module's to create.
    for (const char* f : {"C/TQ/KADPLA/TYPY.DBF", "C/TQ/KADPLA/KARTAP.DBF"}) EXPECT_FALSE(fs::exists(root() / f)) << f;

    // The export folder of the insurance forms, the first station's working folder.
    EXPECT_TRUE(fs::is_directory(root() / "C/TQ/EXPL"));
    EXPECT_TRUE(fs::is_directory(root() / "C/WORK"));

    // The printer list: the virtual printer, the default, of kind 1, and a PDF emulator of kind 2 with the built-in
    // fonts, so that a machine without printers prints to files at once.
    const std::string reg = testsupport::read_bytes(registry());
    EXPECT_NE(reg.find("[HKCU\\Software\\WINKELP\\PRINTERS]"), std::string::npos);
    EXPECT_NE(reg.find("=sz:A2 A29 C18 Drukarka wirtualna"), std::string::npos) << reg;
    EXPECT_NE(reg.find("C18 Drukarka wirtualnaLTC14 Courier New CE"), std::string::npos) << reg;
    EXPECT_NE(reg.find("A29 C21 Emulator drukarki PDF"), std::string::npos) << reg;
    EXPECT_NE(reg.find("C31 Emulator drukarki PDF-DokumentyLFC7 Courier"), std::string::npos) << reg;
    EXPECT_NE(reg.find("C11 Courier NewN1 2"), std::string::npos) << reg;
    EXPECT_NE(reg.find("C12 Courier-BoldC15 Courier-Oblique"), std::string::npos) << reg;
    // The raw printers' drivers: plain text first (the virtual printer names none), HTML, ESC/P; 26 columns each.
    const hr::DotDriverFile cfg = hr::parse_printers_cfg(testsupport::read_bytes(root() / "C/TQ/INSTAL/PRINTERS.CFG"));
    ASSERT_EQ(cfg.drivers.size(), 3u);
    for (const char* name : {"", "TEKST", "HTML", "ESCP"}) {
        const std::optional<hr::DotDriver> d = hr::find_dot_driver(cfg, name);
        ASSERT_TRUE(d) << name;
        EXPECT_EQ(d->codes.size(), 26u) << name;
        EXPECT_EQ(d->labels.size(), 22u) << name;
    }
    EXPECT_EQ(hr::find_dot_driver(cfg, "")->codes[4].text(), "\r\n");
    EXPECT_EQ(hr::find_dot_driver(cfg, "ESCP")->codes[10].text(),
              "\x1b"
              "E");
    EXPECT_EQ(hr::find_dot_driver(cfg, "HTML")->codes[2].text(),
              "<html><head><meta charset=windows-1250></head><body><pre>");

    // The test form of "Test formularza": its lines and its settings.
    EXPECT_EQ(rows(inst("{frmtest.DBF")).size(), 6u);
    EXPECT_TRUE(fs::exists(root() / "C/TQ/INSTAL/{frmtest.MEM"));

    // The password's text is in no file but the one it came from.
    for (const auto& [path, bytes] : snapshot(dir.path()))
        if (path != (dir / "pw").string()) {
            EXPECT_EQ(bytes.find("Tajne123"), std::string::npos) << path;
        }
}

TEST_F(HrInstall, ExistingInstallationIsRefusedUntouched) {
    ASSERT_EQ(install("Tajne123\n").status, 0);
    const auto before = snapshot(dir.path());
    testsupport::write_bytes(dir / "pw", "Inne456\n");
    const ToolRun r = run("--root '" + root().string() + "' --password-file '" + (dir / "pw").string() + "'");
    EXPECT_EQ(r.status, 1);
    auto after = snapshot(dir.path());
    after[(dir / "pw").string()] = before.at((dir / "pw").string());
    EXPECT_EQ(after, before);
}

TEST_F(HrInstall, RefusesToGoOnWithoutAPasswordItCanStore) {
    // No password file and no terminal; then passwords the login could not take.
    EXPECT_EQ(run("--root '" + root().string() + "'").status, 2);
    EXPECT_TRUE(snapshot(root()).empty());
    for (const char* line : {"\n", "", "twelve_chars\n", "ma spacje\n", "euro\xE2\x82\xAC\n", "\xFF\xFE\n"}) {
        EXPECT_EQ(install(line).status, 2) << line;
        EXPECT_TRUE(snapshot(root()).empty()) << line;
        EXPECT_FALSE(fs::exists(registry())) << line;
    }
    // Usage errors.
    EXPECT_EQ(run("").status, 2);
    EXPECT_EQ(run("--root").status, 2);
    EXPECT_EQ(run("--root x --other").status, 2);
}

TEST_F(HrInstall, ARegistryThatIsAFolderIsNamedAsTheCause) {
    testsupport::write_bytes(dir / "pw", "Tajne123\n");
    fs::create_directories(dir / "regdir");
    const auto r =
        testsupport::run_command("DOVUR_REGISTRY='" + (dir / "regdir").string() + "' " + tool() + " --root '" +
                                 root().string() + "' --password-file '" + (dir / "pw").string() + "' </dev/null 2>&1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("jest katalogiem"), std::string::npos) << r.out;
}

TEST_F(HrInstall, PasswordLineEndsAreNotPartOfIt) {
    const ToolRun r = install("Zażółć\r\nsecond line\n");
    ASSERT_EQ(r.status, 0);
    auto users = rows(inst("UZYTK.DBF"));
    ASSERT_EQ(users.size(), 1u);
    EXPECT_TRUE(hr::password_verify(trimmed(users[0]["HASLO_A2"]), rt::utf8_to_cp852("Zażółć")));
}

TEST_F(HrInstall, TheHrYearIsTheYearOfTheInstallation) {
    testsupport::write_bytes(dir / "pw", "Tajne123\n");
    ASSERT_EQ(run("--bare --root '" + root().string() + "' --password-file '" + (dir / "pw").string() + "'").status, 0);
    // Stored, so that the next year is the one to open once it has begun (with nothing stored the open year is
    // taken from the clock and never falls behind it). A bare installation too.
    const auto up = rt::read_mem_file(root() / "C/TQ/KADPLA/kadryup.mem");
    const auto year = std::find_if(up.begin(), up.end(), [](const rt::MemEntry& e) { return e.name == "UP_NOWROK"; });
    ASSERT_NE(year, up.end());
    EXPECT_EQ(year->value.number(), rt::Date::today().ymd().year);
    EXPECT_GT(up.size(), 20u);  // every HR parameter, at its default
}

// The numbers' check digits: NIP weights 6 5 7 2 3 4 5 6 7 modulo 11; REGON (9 digits) 8 9 2 3 4 5 6 7, 10 as 0.
bool valid_nip(std::string nip) {
    std::erase(nip, '-');
    static constexpr int w[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    if (nip.size() != 10 || nip.find_first_not_of("0123456789") != std::string::npos) return false;
    int sum = 0;
    for (int i = 0; i < 9; ++i) sum += (nip[i] - '0') * w[i];
    return sum % 11 != 10 && sum % 11 == nip[9] - '0';
}
bool valid_regon(const std::string& regon) {
    static constexpr int w[] = {8, 9, 2, 3, 4, 5, 6, 7};
    if (regon.size() != 9 || regon.find_first_not_of("0123456789") != std::string::npos) return false;
    int sum = 0;
    for (int i = 0; i < 8; ++i) sum += (regon[i] - '0') * w[i];
    return sum % 11 % 10 == regon[8] - '0';
}

TEST(DemoPayer, NumbersCarryValidCheckDigits) {
    EXPECT_TRUE(valid_nip(hr::install::kDemoNip));
    EXPECT_TRUE(valid_regon(hr::install::kDemoRegon));
    // The checks themselves tell a wrong digit.
    EXPECT_FALSE(valid_nip("525-000-10-04"));
    EXPECT_FALSE(valid_regon("015000104"));
}

TEST_F(HrInstall, TheDemoPayerAndProfessionsFillTheInsuranceForms) {
    ASSERT_EQ(install("Tajne123\n").status, 0);
    std::map<std::string, std::string> pla;
    for (const rt::MemEntry& e : rt::read_mem_file(root() / "C/TQ/KADPLA/DEZAMEM.MEM"))
        if (e.value.is_text()) pla[e.name] = trimmed(e.value);
    EXPECT_EQ(pla["PLA_NIP"], hr::install::kDemoNip);
    EXPECT_EQ(pla["PLA_REG"], hr::install::kDemoRegon);
    for (const char* item : {"PLA_NAZ1", "PLA_NZSK", "PLA_UL", "PLA_NRD", "PLA_MIEU", "PLA_KOD", "PLA_POCZ", "PLA_WOJ"})
        EXPECT_FALSE(pla[item].empty()) << item;
    // Every profession carries its six-digit occupation code (block X of the forms).
    int professions = 0;
    for (auto& r : rows(root() / "C/TQ/KADPLA/KODY.DBF"))
        if (r["TYPKO"].number() == 13) {
            ++professions;
            const std::string code = trimmed(r["DODAT"]);
            EXPECT_TRUE(code.size() == 6 && code.find_first_not_of("0123456789") == std::string::npos)
                << trimmed(r["KOD"]) << " " << code;
        }
    EXPECT_GT(professions, 0);
}

TEST_F(HrInstall, TheMenuScriptStartsTheModuleInTheWorkingFolder) {
    ASSERT_EQ(install("Tajne123\n").status, 0);
    const std::string text = testsupport::read_bytes(inst("wmenu.scr"));
    const hr::MenuScript script = hr::parse_menu_script(text, {});
    const auto module = std::find_if(script.items.begin(), script.items.end(), [](const hr::ScriptItem& i) {
        return i.kind == hr::ScriptKind::Action && i.module == 6;
    });
    ASSERT_NE(module, script.items.end()) << text;
    EXPECT_EQ(module->folder, "C:\\WORK");
    // The program beside the tool when it is built there, else the one the system finds.
    const std::string beside = testsupport::program_dir() + "/dovur";
    EXPECT_EQ(module->command, fs::exists(beside) ? beside : std::string("dovur"));
    // The shell's end is there too, and the reading went through to it.
    EXPECT_TRUE(std::any_of(script.items.begin(), script.items.end(), [](const hr::ScriptItem& i) {
        return i.kind == hr::ScriptKind::Function && i.code == 0;
    })) << text;
    // A script the administrator already has is kept.
    testsupport::write_bytes(inst("wmenu.scr"), "# own\r\n");
    rt::fs::set_root(root());
    hr::install::write_menu_script("other");
    EXPECT_EQ(testsupport::read_bytes(inst("wmenu.scr")), "# own\r\n");
}

// Every index file of a fresh installation (with sample employees) holds exactly the rows of its table: each is
// verified against the table whose descriptor names it in the same folder, and none is left unchecked.
// The key width an NTX file's header gives.
int key_width(const fs::path& ntx) {
    const std::string bytes = testsupport::read_bytes(ntx);
    return bytes.size() < 16 ? -1 : static_cast<unsigned char>(bytes[14]) | static_cast<unsigned char>(bytes[15]) << 8;
}

TEST_F(HrInstall, EveryIndexOfAFreshInstallationVerifies) {
    testsupport::write_bytes(dir / "pw", "Tajne123\n");
    ASSERT_EQ(
        run("--sample 12 --root '" + root().string() + "' --password-file '" + (dir / "pw").string() + "'").status, 0);
    auto upper = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    // Keys may call the system's pure functions.
    hr::register_system_functions();
    // Index name -> the descriptors' tables and their index lists.
    std::multimap<std::string, hr::Descriptor> by_index;
    for (int id = 1; id <= 1000; ++id)
        if (std::optional<hr::Descriptor> d = hr::KELPFILE(id))
            for (const hr::IndexEntry& i : d->indexes) by_index.emplace(upper(i.file), *d);
    std::set<std::string> indexes, verified;
    for (const auto& e : fs::recursive_directory_iterator(root()))
        if (e.is_regular_file() && upper(e.path().extension().string()) == ".NTX") indexes.insert(e.path().string());
    ASSERT_GT(indexes.size(), 20u);
    auto in_folder = [&](const fs::path& folder, const std::string& name) -> std::optional<fs::path> {
        for (const auto& f : fs::directory_iterator(folder))
            if (upper(f.path().filename().string()) == upper(name)) return f.path();
        return std::nullopt;
    };
    auto& ws = rt::dbf::Workspace::instance();
    for (const std::string& ntx : indexes) {
        if (verified.count(ntx)) continue;
        const fs::path folder = fs::path(ntx).parent_path();
        const auto [from, to] = by_index.equal_range(upper(fs::path(ntx).filename().string()));
        for (auto it = from; it != to && !verified.count(ntx); ++it) {
            const std::optional<fs::path> dbf = in_folder(folder, it->second.dbf);
            if (!dbf) continue;
            ws.use(450, dbf->string(), "T_VERIFY", {});
            auto& wa = ws.area(450);
            std::vector<std::string> files;
            for (const hr::IndexEntry& i : it->second.indexes)
                if (std::optional<fs::path> f = in_folder(folder, i.file)) {
                    wa.order_add(f->string());
                    files.push_back(f->string());
                }
            for (std::size_t n = 0; n < files.size(); ++n) {
                const std::optional<std::string> fault = wa.verify_order(static_cast<int>(n + 1));
                EXPECT_FALSE(fault) << files[n] << ": " << fault.value_or("");
                verified.insert(files[n]);
            }
            ws.close(450);
            // Each key as wide as an index made anew on the filled table (a key cut from a memo takes the width of
            // the first row's).
            const fs::path copy = dir / "rebuilt";
            fs::create_directories(copy);
            for (const auto& f : fs::directory_iterator(folder))
                if (upper(f.path().stem().string()) == upper(dbf->stem().string()) &&
                    upper(f.path().extension().string()) != ".NTX")
                    fs::copy_file(f.path(), copy / f.path().filename());
            ws.use(450, (copy / dbf->filename()).string(), "T_REBUILT", {});
            for (const hr::IndexEntry& i : it->second.indexes) {
                const std::optional<fs::path> f = in_folder(folder, i.file);
                if (!f) continue;
                rt::dbf::IndexSpec spec;
                spec.key = i.key;
                spec.for_cond = i.for_cond;
                spec.unique = i.unique;
                ws.area(450).order_create((copy / f->filename()).string(), spec);
                EXPECT_EQ(key_width(*f), key_width(copy / f->filename())) << f->string();
            }
            ws.close(450);
            fs::remove_all(copy);
        }
        EXPECT_TRUE(verified.count(ntx)) << ntx << " belongs to no table of the catalogue in its folder";
    }
    // The help table's four indexes among them, each with every help row; the one whose key starts with the first
    // eleven characters of the memo has them all.
    for (const char* name : {"KELPHELP.NTX", "KELPHEL2.NTX", "KELPHEL3.NTX", "KELPHEL4.NTX"})
        EXPECT_TRUE(verified.count(inst(name).string())) << name;
    EXPECT_EQ(key_width(inst("KELPHEL4.NTX")), 23);
}

}  // namespace

// ---- the demo's lists, users, sample employees and permissions

namespace {

std::string cp(const char* utf8) { return rt::utf8_to_cp852(utf8); }

// Whether a PESEL's check digit, birth date code and sex digit are right.
bool valid_pesel(const std::string& p, rt::Date birth, bool woman) {
    static constexpr int kWeights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    if (p.size() != 11 || p.find_first_not_of("0123456789") != std::string::npos) return false;
    int sum = 0;
    for (int i = 0; i < 10; ++i) sum += (p[i] - '0') * kWeights[i];
    const auto ymd = birth.ymd();
    const int month = ymd.month + (ymd.year >= 2000 ? 20 : 0);
    char date[8];
    std::snprintf(date, sizeof date, "%02d%02d%02d", ymd.year % 100, month, ymd.day);
    return (10 - sum % 10) % 10 == p[10] - '0' && p.substr(0, 6) == date && ((p[9] - '0') % 2 == 0) == woman;
}

}  // namespace

TEST(DemoLists, CodesFitTheirFieldsAndAreUnique) {
    std::set<std::pair<int, std::string>> own, insurer;
    for (const hr::install::SeedCode& c : hr::install::seed_codes()) {
        const std::string kod = c.kod, opis = cp(c.opis), dodat = c.dodat;
        // The own code's width and the description's as the forms and registers show them.
        const std::map<int, std::size_t> code_width{{2, 1}, {7, 1}, {10, 1}, {6, 2}, {8, 2}, {9, 2}, {5, 2}, {3, 2}};
        const auto w = code_width.find(c.type);
        EXPECT_LE(kod.size(), w == code_width.end() ? 6u : w->second) << c.type << " " << kod;
        const bool long_text = c.type == 8 || c.type == 11 || c.type == 9;
        EXPECT_LE(opis.size(), c.type == 22 ? 23u : long_text ? 50u : 20u) << c.type << " " << c.opis;
        if (!kod.empty()) {
            EXPECT_TRUE(own.insert({c.type, kod}).second) << c.type << " " << kod;
        }
        if (c.type == 22 || c.type == 8 || c.type == 10) {
            EXPECT_EQ(dodat.size(), c.type == 10 ? 2u : 3u) << c.type << " " << kod;
        }
        if (c.type == 22) {
            EXPECT_TRUE(insurer.insert({c.type, dodat}).second) << dodat;
        }
        if (c.type == 6) {
            EXPECT_TRUE(dodat == "T" || dodat == "N") << kod;
        }
    }
    // The sixteen branches of the health fund, one a province.
    EXPECT_EQ(std::count_if(insurer.begin(), insurer.end(), [](const auto& p) { return p.first == 22; }), 16);
}

TEST(DemoLists, EveryAbsenceKindTheRulesNameIsThere) {
    std::set<std::string> kinds;
    for (const hr::install::SeedCode& c : hr::install::seed_codes())
        if (c.type == 9) kinds.insert(c.kod);
    // Working-day kinds, leave, the kinds that cut seniority, those with limits, and the two the data upgrade adds.
    for (const char* k : {"UW", "UZ", "NN", "NU", "UO", "PP", "SK", "OZ", "UC", "UB", "YZ", "UY", "SW", "OP", "CD",
                          "CS", "CW", "CZ", "WD", "WP", "MZ", "M8", "RO", "DM", "D8", "R6", "R8", "UT", "WS", "KR"})
        EXPECT_TRUE(kinds.count(k)) << k;
}

TEST(DemoLists, EducationCodesGiveTheSchoolYearsOfTheLabourCode) {
    const std::map<std::string, int> years{{"P", 0}, {"G", 0}, {"Z", 3}, {"K", 3},
                                           {"S", 4}, {"T", 5}, {"L", 6}, {"W", 8}};
    int seen = 0;
    for (const hr::install::SeedCode& c : hr::install::seed_codes())
        if (c.type == 3) {
            ASSERT_TRUE(years.count(c.kod)) << c.kod;
            EXPECT_EQ(hr::LICZDOURL(c.kod), years.at(c.kod)) << c.kod;
            ++seen;
        }
    EXPECT_EQ(seen, static_cast<int>(years.size()));
}

TEST(DemoLists, HelpNamesFitTheHelpTable) {
    std::set<std::string> names;
    for (const hr::install::SeedHelp& h : hr::install::seed_help_entries()) {
        const std::string name = cp(h.name);
        EXPECT_LE(std::min<std::size_t>(name.size(), 10), 10u);
        EXPECT_TRUE(names.insert(rt::upper(name.substr(0, 10))).second) << h.name;
        EXPECT_LE(cp(h.line).size(), 66u) << h.name;  // beside " F1-POMOC " on an 80-column row
        EXPECT_FALSE(std::string(h.text).empty()) << h.name;
    }
}

// The help names the menus, the employee register's keys, the card's fields, the colour dialog and the function-key
// form look up, read from their sources: each has its entry among the demo's help texts, so F1 shows something
// wherever the screens offer it.
TEST(DemoLists, EveryHelpTopicTheScreensNameHasAText) {
    std::set<std::string> have;
    for (const hr::install::SeedHelp& h : hr::install::seed_help_entries())
        have.insert(rt::upper(cp(h.name).substr(0, std::min<std::size_t>(cp(h.name).size(), 10))));
    const fs::path src(HR_SOURCE_DIR);
    struct Source {
        const char* file;
        std::vector<const char*> patterns;  // the first group of each is a help name
    } sources[] = {
        {"startup/menus/menus.cpp", {R"re("[0-9A-Z] [^"]*"(?:_cp)?,\s*"([^"]+)")re"}},
        {"employees/card_register/register.cpp", {R"re("(_[A-Z]{1,2}_[^"]+)")re"}},
        {"employees/card_register/card_form.cpp",
         {R"re(\b(?:field|date_field|check_box)\(\s*\w+,\s*"([a-z][a-z_0-9]+)")re",
          R"re(\bpictured_field\(\s*\w+,\s*[\w:]+,\s*"([a-z][a-z_0-9]+)")re",
          R"re(\bdrop\([^;]*?\),\s*"([a-z][a-z_0-9]+)")re", R"re(read_number\([^;]*?"([a-z][a-z_0-9]+)",\s*\[)re",
          R"re(\badd\(\s*\w+,\s*"[^"]*",\s*"[^"]*",\s*"[^"]*",\s*"([a-z][a-z_0-9]+)")re",
          R"re(help\("([a-z_0-9]+)"\))re"}},
        {"staffing/hiring_internal.cpp", {R"re(dropdown_button\([^;]*?"([a-z][a-z_0-9]+)"\))re"}},
        {"screen/colours/colours.cpp", {R"re("(__C_[A-Z]+)")re"}},
        {"screen/colours/picker.cpp", {R"re("(_COLORSELE)")re"}},
        {"screen/macros/macros.cpp", {R"re("(_KLAWFUN)")re"}},
    };
    int seen = 0;
    for (const Source& s : sources) {
        const std::string text = testsupport::read_bytes(src / s.file);
        for (const char* p : s.patterns) {
            const std::regex re(p);
            for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
                std::string name = (*it)[1].str();
                // A card help given by its ending is looked up as "p" (changing a card) or
                // "d" (adding one).
                const bool ending = std::string((*it)[0].str()).rfind("help(", 0) == 0;
                for (const std::string& n :
                     ending ? std::vector<std::string>{"p" + name, "d" + name} : std::vector<std::string>{name}) {
                    ++seen;
                    const std::string key = rt::upper(cp(n.c_str()).substr(0, 10));
                    EXPECT_TRUE(have.count(key)) << s.file << ": " << n;
                }
            }
        }
    }
    // The patterns still find the names (a changed source layout would otherwise pass
    // unnoticed).
    EXPECT_GT(seen, 200);
}

TEST(DemoLists, PeselNumbersAreValid) {
    struct Case {
        int y, m, d, serial;
        char sex;
    } cases[] = {{1944, 5, 14, 13, 'M'}, {1999, 12, 31, 999, 'K'}, {2001, 2, 28, 0, 'M'}, {2005, 7, 1, 512, 'K'}};
    for (const Case& c : cases) {
        const std::string p = hr::install::make_pesel(c.y, c.m, c.d, c.serial, c.sex);
        EXPECT_TRUE(valid_pesel(p, rt::Date::from_ymd(c.y, c.m, c.d), c.sex == 'K')) << p;
    }
}

TEST_F(HrInstall, DemoInstallationIsReadyForADaysWork) {
    ASSERT_EQ(install("Tajne123\n").status, 0);
    const fs::path kadpla = root() / "C" / "TQ" / "KADPLA";
    std::map<int, int> per_type;
    for (auto& r : rows(kadpla / "KODY.DBF")) ++per_type[static_cast<int>(r["TYPKO"].number())];
    for (int type : {2, 3, 5, 6, 8, 9, 11, 12, 13, 21, 22}) EXPECT_GT(per_type[type], 0) << type;
    EXPECT_EQ(per_type[22], 16);
    EXPECT_GE(rows(kadpla / "KRAJP.DBF").size(), 27u);
    EXPECT_GE(rows(kadpla / "USKARB.DBF").size(), 1u);
    // The calendar group with this year's days, the change register, the help texts.
    auto groups = rows(kadpla / "KALENGR.DBF");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(trimmed(groups[0]["GRUPA"]), "S");
    const int year = rt::Date::today().ymd().year;
    int days = 0;
    for (auto& r : rows(kadpla / "KALEN.DBF"))
        if (r["DZIEN"].date().ymd().year == year) ++days;
    EXPECT_GE(days, 365);
    EXPECT_TRUE(fs::exists(inst("REJZMIA.DBF")));
    EXPECT_GE(rows(inst("KELPHELP.DBF")).size(), 20u);
    // The documents' form templates in the forms folder, named in the form catalogue by document.
    const fs::path forms = root() / "C" / "TQ" / "EKRANY";
    for (const char* name : {"SWFORM", "KUForm", "PRFORM1", "ANFORM1", "WUFORM"}) {
        EXPECT_GT(rows(forms / ("{" + std::string(name) + ".dbf")).size(), 10u) << name;
        EXPECT_FALSE(rt::read_mem_file(forms / ("{" + std::string(name) + ".mem")).empty()) << name;
    }
    std::set<std::string> catalogue;
    for (auto& r : rows(kadpla / "KAFORMUL.DBF")) catalogue.insert(r["FORMULARZ"].text() + trimmed(r["PLIKF"]));
    EXPECT_EQ(catalogue, (std::set<std::string>{"AN ANFORM1", "PR PRFORM1", "SW SWFORM", "WU WUFORM"}));
}

TEST_F(HrInstall, InstallationUnderAnOpenUmaskIsReadableByNobodyElse) {
    testsupport::write_bytes(dir / "pw", "Tajne123\n");
    const std::string args = "--root '" + root().string() + "' --password-file '" + (dir / "pw").string() + "'";
    const mode_t old = ::umask(022);
    const int made = run("--sample 20 " + args).status;
    const int added = run("--user KASIA --level 3 " + args).status;
    // A MEM file the program writes keeps the mode of the one it replaces.
    rt::write_mem_file(root() / "C/TQ/KADPLA/DEZAMEM.MEM", {});
    ::umask(old);
    ASSERT_EQ(made, 0);
    ASSERT_EQ(added, 0);
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(root())) {
        const fs::perms p = e.status().permissions();
        EXPECT_EQ(p & fs::perms::others_all, fs::perms::none) << e.path();
        if (e.is_regular_file()) {
            ++files;
            EXPECT_EQ(p & fs::perms::group_write, fs::perms::none) << e.path();
        }
    }
    EXPECT_GT(files, 50);
    EXPECT_EQ(fs::status(root()).permissions() & fs::perms::all, static_cast<fs::perms>(0750));
}

TEST_F(HrInstall, UsersAreAddedToAnExistingInstallationOnce) {
    testsupport::write_bytes(dir / "pw2", "Drugie12\n");
    const std::string pw = " --password-file '" + (dir / "pw2").string() + "'";
    // No installation yet: nothing to add the user to.
    EXPECT_EQ(run("--root '" + root().string() + "' --user KASIA" + pw).status, 1);
    testsupport::write_bytes(dir / "pw", "Tajne123\n");
    ASSERT_EQ(run("--bare --root '" + root().string() + "' --password-file '" + (dir / "pw").string() + "'").status, 0);
    EXPECT_EQ(run("--root '" + root().string() + "' --user kasia --level 3" + pw).status, 0);
    EXPECT_EQ(run("--root '" + root().string() + "' --user KASIA" + pw).status,
              1);  // taken
    EXPECT_EQ(run("--root '" + root().string() + "' --user TOOLONGNAME" + pw).status, 2);
    EXPECT_EQ(run("--root '" + root().string() + "' --user JAN --level 7" + pw).status, 2);
    auto users = rows(inst("UZYTK.DBF"));
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1]["NR_UZYTK"].text(), " 1");
    EXPECT_EQ(trimmed(users[1]["IDENT"]), "KASIA");
    EXPECT_EQ(users[1]["UPR"].text()[5], '3');  // the personnel module's level
    EXPECT_TRUE(hr::password_verify(trimmed(users[1]["HASLO_A2"]), "Drugie12"));
}

TEST_F(HrInstall, SampleEmployeesAreDeterministicAndValid) {
    testsupport::write_bytes(dir / "pw", "Tajne123\n");
    ASSERT_EQ(run("--root '" + root().string() + "' --password-file '" + (dir / "pw").string() + "' --bare --sample 60")
                  .status,
              0);
    const fs::path kadpla = root() / "C" / "TQ" / "KADPLA";
    auto people = rows(kadpla / "PERSONEL.DBF");
    ASSERT_EQ(people.size(), 60u);
    int dismissed = 0;
    std::set<std::string> numbers;
    for (auto& p : people) {
        EXPECT_TRUE(valid_pesel(p["PESEL"].text(), p["D_UR"].date(), p["PLEC"].text() == "K")) << p["PESEL"].text();
        EXPECT_TRUE(numbers.insert(p["NREWID"].text()).second);
        EXPECT_EQ(trimmed(p["KALEN"]), "S");
        EXPECT_EQ(p["EMERYT"].text(), "N") << "the card's header shows it";
        EXPECT_LT(p["D_UR"].date(), p["D_DEZA"].date());
        if (p["ZWOLN"].text() == "T") {
            ++dismissed;
            EXPECT_FALSE(p["D_ZW"].date().empty());
        }
    }
    EXPECT_GT(dismissed, 0);
    EXPECT_LT(dismissed, 30);
    EXPECT_EQ(rows(kadpla / "POPS.DBF").size(), 60u);
    EXPECT_EQ(rows(kadpla / "URLOP.DBF").size(), 60u - static_cast<std::size_t>(dismissed));
    // More employees follow the last number; the same numbers always give the same people.
    ASSERT_EQ(run("--root '" + root().string() + "' --sample 5").status, 0);
    auto more = rows(kadpla / "PERSONEL.DBF");
    ASSERT_EQ(more.size(), 65u);
    EXPECT_EQ(more[60]["NREWID"].text(), "    61");
    testsupport::TempDir other;
    testsupport::write_bytes(other / "pw", "Tajne123\n");
    ASSERT_EQ(testsupport::run_command("DOVUR_REGISTRY='" + (other / "reg.ini").string() + "' " + tool() + " --root '" +
                                       (other / "root").string() + "' --password-file '" + (other / "pw").string() +
                                       "' --bare --sample 3 </dev/null 2>/dev/null")
                  .status,
              0);
    auto again = rows(other / "root" / "C" / "TQ" / "KADPLA" / "PERSONEL.DBF");
    ASSERT_EQ(again.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(again[i]["PESEL"].text(), people[i]["PESEL"].text());
}

// The sample's leave is what the absence register would have saved: annual leave of the year from a working day,
// its days and hours counted on the calendar, the employee's used-leave hours their sum, never overlapping, and
// none for the dismissed.
TEST_F(HrInstall, SampleEmployeesTakeLeaveAsTheRegisterSavesIt) {
    testsupport::write_bytes(dir / "pw", "Tajne123\n");
    ASSERT_EQ(
        run("--root '" + root().string() + "' --password-file '" + (dir / "pw").string() + "' --sample 40").status, 0);
    const int year = rt::Date::today().ymd().year;
    const fs::path kadpla = root() / "C" / "TQ" / "KADPLA";
    std::map<std::string, std::vector<std::map<std::string, rt::Value>>> leave;
    for (auto& a : rows(kadpla / "ABSENC.DBF")) leave[a["NREWID"].text()].push_back(a);
    std::map<rt::Date, std::string> day_kind;
    for (auto& d : rows(kadpla / "KALEN.DBF"))
        if (trimmed(d["GRUPA"]) == "S") day_kind[d["DZIEN"].date()] = d["TYP"].text();
    int employed = 0;
    for (auto& p : rows(kadpla / "PERSONEL.DBF")) {
        const std::string nr = p["NREWID"].text();
        if (p["ZWOLN"].text() == "T") {
            EXPECT_EQ(leave.count(nr), 0u) << nr;
            continue;
        }
        ++employed;
        ASSERT_EQ(leave.count(nr), 1u) << nr;
        double hours = 0;
        rt::Date after = p["D_DEZA"].date();
        for (auto& a : leave[nr]) {
            const rt::Date from = a["DATA1"].date(), to = a["DATA2"].date();
            EXPECT_EQ(a["TYP_ABSEN"].text(), "UW");
            EXPECT_EQ(from.ymd().year, year);
            EXPECT_EQ(to.ymd().year, year);
            EXPECT_GT(from.jdn(), after.jdn()) << nr << ": after the hire and the leave before";
            after = to;
            int working = 0;
            for (std::int32_t d = from.jdn(); d <= to.jdn(); ++d)
                working += day_kind[rt::Date::from_jdn(d)] == " ";  // a working day of the calendar
            EXPECT_EQ(a["DNI"].number(), working) << nr;
            EXPECT_EQ(a["ROZLICZ"].number(), working) << nr;
            EXPECT_GT(a["ARBG"].number(), 0) << nr;
            EXPECT_LE(a["ARBG"].number(), 8.0 * working) << nr;
            hours += a["ARBG"].number();
        }
        EXPECT_NEAR(p["POZOSTRBG"].number(), hours, 0.001) << nr << ": the used-leave counter";
        EXPECT_LE(hours, p["URLOP"].number() * 8) << nr << ": within the entitlement";
    }
    EXPECT_GT(employed, 20);
}

TEST_F(HrInstall, SharedGroupInstallationStaysSharedAndPrivate) {
    const struct group* g = ::getgrgid(::getgid());
    if (g == nullptr) GTEST_SKIP() << "the user's group has no name";
    testsupport::write_bytes(dir / "pw", "Tajne123\n");
    const std::string args = "--root '" + root().string() + "' --password-file '" + (dir / "pw").string() + "'";
    ASSERT_EQ(run(args + " --bare --group '" + g->gr_name + "'").status, 0);
    // A later run without --group keeps the installation shared.
    ASSERT_EQ(run(args + " --user KASIA").status, 0);
    EXPECT_EQ(fs::status(root()).permissions() & fs::perms::mask, static_cast<fs::perms>(02770));
    for (const auto& e : fs::recursive_directory_iterator(root())) {
        if (e.is_regular_file()) {
            EXPECT_EQ(e.status().permissions() & fs::perms::mask, static_cast<fs::perms>(0660)) << e.path();
        }
    }
    EXPECT_EQ(fs::status(inst("UZYTK.DBF")).permissions() & fs::perms::others_all, fs::perms::none);
}
