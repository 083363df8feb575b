// hrinstall: a demo installation made through the catalogue, refused over an existing one, and never without a
// password it was given.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "runtime/dbf/workarea.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memfile.hpp"
#include "startup/users/password_hash.hpp"
#include "support/test_support.hpp"

namespace {

namespace fs = std::filesystem;

using ToolRun = testsupport::CommandResult;

class HrInstall : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool())) GTEST_SKIP() << "hrinstall is not built in " << HR_BIN_DIR;
    }
    static std::string tool() { return std::string(HR_BIN_DIR) + "/hrinstall"; }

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
          "C/TQ/KADPLA/KRAJP.DBF", "C/TQ/KADPLA/KRAJP.NTX"})
        EXPECT_TRUE(fs::exists(root() / f)) << f;
    EXPECT_TRUE(rt::read_mem_file(root() / "C/TQ/KADPLA/DEZAMEM.MEM").empty());

    // The printer list: the virtual printer, the default, of kind 1.
    const std::string reg = testsupport::read_bytes(registry());
    EXPECT_NE(reg.find("[HKCU\\Software\\WINKELP\\PRINTERS]"), std::string::npos);
    EXPECT_NE(reg.find("=sz:A1 A29 C18 Drukarka wirtualna"), std::string::npos);

    // The password's text is in no file but the one it came from.
    for (const auto& [path, bytes] : snapshot(dir.path()))
        if (path != (dir / "pw").string()) EXPECT_EQ(bytes.find("Tajne123"), std::string::npos) << path;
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

TEST_F(HrInstall, PasswordLineEndsAreNotPartOfIt) {
    const ToolRun r = install("Zażółć\r\nsecond line\n");
    ASSERT_EQ(r.status, 0);
    auto users = rows(inst("UZYTK.DBF"));
    ASSERT_EQ(users.size(), 1u);
    EXPECT_TRUE(hr::password_verify(trimmed(users[0]["HASLO_A2"]), rt::utf8_to_cp852("Zażółć")));
}

}  // namespace
