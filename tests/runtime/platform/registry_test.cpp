/*
 * Checks a registry emulation that keeps keys and values in one text file: how paths are read,
 * what each call returns, how awkward text is escaped, and what survives a reload. The fixture
 * gives each of its tests an empty directory and a Registry on a file that does not exist yet.
 * Tests write through that object, then look again through a second Registry or at the raw bytes,
 * so that a result held only in memory would not pass. Two forked processes test concurrent
 * writes. The last test needs no fixture and works on the process environment, which it puts back
 * at the end.
 */
#include "runtime/platform/registry.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "support/test_support.hpp"

namespace {

using namespace rt::platform;
using rt::operator""_cp;

class RegistryTest : public ::testing::Test {
protected:
    // Declaration order matters: file is built from dir, and reg from file. Destruction runs the
    // other way, so reg goes before the directory does.
    testsupport::TempDir dir;
    // No directory is made here, so the first write has to create cfg and dovur as well as the
    // file.
    std::filesystem::path file = dir / "cfg" / "dovur" / "registry.ini";
    Registry reg{file};

    // Collects names by rising index until enum_key returns something other than kRegOk. A missing
    // key therefore gives an empty list, just as a key without subkeys does.
    std::vector<std::string> subkeys(std::string_view key) {
        std::vector<std::string> out;
        std::string name;
        for (std::size_t i = 0; reg.enum_key(key, i, name) == kRegOk; ++i) out.push_back(name);
        return out;
    }
    std::vector<std::string> values(std::string_view key) {
        std::vector<std::string> out;
        std::string name;
        for (std::size_t i = 0; reg.enum_value(key, i, name) == kRegOk; ++i) out.push_back(name);
        return out;
    }
};

TEST_F(RegistryTest, MissingFileIsAnEmptyRegistry) {
    EXPECT_FALSE(reg.key_exists("HKCU\\Software"));
    // The root exists even without a file, while a key below it does not.
    EXPECT_TRUE(reg.key_exists("HKCU"));
    EXPECT_FALSE(reg.counts("HKCU\\Software\\WINKELP"));
    EXPECT_FALSE(reg.read("HKCU\\Software\\WINKELP", "X"));
    // A marker value: a failed enumeration must leave the output string as it was.
    std::string name = "untouched";
    EXPECT_EQ(reg.enum_key("HKCU\\Software\\WINKELP", 0, name), kRegNotFound);
    EXPECT_EQ(name, "untouched");
    // Reading alone must not create the file.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(RegistryTest, WriteReadAndModeAndRoundTripOfAwkwardText) {
    const std::string key = "HKCU\\Software\\WINKELP\\WINDOWS";
    // Brackets, semicolon, equals sign, percent, line breaks and the outer spaces all mean
    // something in the file format or are easily lost, so they come back only if escaped. The
    // suffix turns the literal into the program's code page.
    const std::string awkward = " Zażółć; gęślą=jaźń [x] 100% \\ \"q\"\r\n\x01 "_cp;
    ASSERT_EQ(reg.write(key, "DOVUR", RegValue::string(awkward)), kRegOk);
    // The trailing backslash is accepted; the value is read back below through the path without
    // it.
    ASSERT_EQ(reg.write("HKCU\\Software\\WINKELP\\", "SHELL", RegValue::number(1)), kRegOk);
    // Written raw, this name would look like a comment line and would split at its equals sign.
    ASSERT_EQ(reg.write(key, "; #name=[1]", RegValue::string("")), kRegOk);
    // An empty name is a valid value name, and the number is the largest that 32 bits hold.
    ASSERT_EQ(reg.write(key, "", RegValue::number(0xFFFFFFFFu)), kRegOk);

    Registry again(file);  // a fresh reader sees what the file holds
    EXPECT_EQ(again.read(key, "DOVUR"), RegValue::string(awkward));
    EXPECT_EQ(again.read(key, "dovur"), RegValue::string(awkward));  // names are case-insensitive
    EXPECT_EQ(again.read("hkey_current_user\\SOFTWARE\\winkelp", "SHELL"), RegValue::number(1));
    EXPECT_EQ(again.read(key, "; #name=[1]"), RegValue::string(""));
    EXPECT_EQ(again.read(key, ""), RegValue::number(0xFFFFFFFFu));

    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: a new file is for
    // its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A file the installation shares with a group keeps that mode through later writes.
    ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
    ASSERT_EQ(reg.write(key, "DOVUR", RegValue::string(awkward)), kRegOk);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    // The file is readable text: the Polish letters are in UTF-8.
    std::string text = testsupport::read_bytes(file);
    EXPECT_NE(text.find("[HKCU\\Software\\WINKELP\\WINDOWS]"), std::string::npos);
    EXPECT_NE(text.find("gęślą"), std::string::npos);
    EXPECT_NE(text.find("SHELL=dword:00000001"), std::string::npos);
    // No temporary files are left behind.
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path()))
        EXPECT_TRUE(e.path() == file || e.path().filename() == "registry.ini.lock") << e.path();
}

TEST_F(RegistryTest, OverwriteKeepsFirstSpellingAndOrder) {
    const std::string key = "HKCU\\Software\\A";
    reg.write(key, "Beta", RegValue::string("1"));
    reg.write(key, "alpha", RegValue::string("2"));
    // Matches Beta without regard to case, so it replaces that value's data in place: still two
    // values, Beta first, now holding 3.
    reg.write(key, "BETA", RegValue::string("3"));
    EXPECT_EQ(values(key), (std::vector<std::string>{"Beta", "alpha"}));
    EXPECT_EQ(reg.read(key, "beta"), RegValue::string("3"));
}

TEST_F(RegistryTest, EnumerationAndCounts) {
    const std::string base = "HKCU\\Software\\WINKELP";
    // The mixed case tells the sort rules apart: PRINTERS comes before SHELL01 in upper case, but
    // by raw bytes printers would come last.
    for (const char* k : {"USERS", "printers", "Windows", "SHELL01"})
        ASSERT_EQ(reg.create_key(base + "\\" + k), kRegOk);
    reg.write(base, "Z", RegValue::string("z"));
    reg.write(base, "A", RegValue::string("a"));
    // Subkeys sorted by upper-case name, values in creation order.
    EXPECT_EQ(subkeys(base), (std::vector<std::string>{"printers", "SHELL01", "USERS", "Windows"}));
    EXPECT_EQ(values(base), (std::vector<std::string>{"Z", "A"}));
    auto c = reg.counts(base);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->subkeys, 4u);
    EXPECT_EQ(c->values, 2u);
    std::string name;
    // Four subkeys have indexes 0 to 3, so 4 is the first past the end. That is kRegNoMoreItems,
    // unlike the kRegNotFound of a missing key.
    EXPECT_EQ(reg.enum_key(base, 4, name), kRegNoMoreItems);
    EXPECT_EQ(reg.enum_value(base, 2, name), kRegNoMoreItems);
    // Empty keys exist and survive a reload.
    Registry again(file);
    ASSERT_TRUE(again.counts(base + "\\USERS"));
    EXPECT_EQ(again.counts(base + "\\USERS")->subkeys, 0u);
    EXPECT_EQ(again.counts(base + "\\USERS")->values, 0u);
}

TEST_F(RegistryTest, DeleteValueKeyAndTree) {
    const std::string base = "HKCU\\Software\\WINKELP";
    // One write creates the whole chain of keys, USERS and ADMIN included.
    reg.write(base + "\\USERS\\ADMIN\\1-10:00:00", "T", RegValue::string("10:00:00"));
    reg.write(base + "\\USERS", "DATA", RegValue::string("x"));

    EXPECT_EQ(reg.delete_value(base + "\\USERS", "DATA"), kRegOk);
    EXPECT_EQ(reg.delete_value(base + "\\USERS", "DATA"), kRegNotFound);
    EXPECT_EQ(reg.delete_value(base + "\\NONE", "DATA"), kRegNotFound);
    // A key with subkeys is not deleted by delete_key.
    EXPECT_EQ(reg.delete_key(base + "\\USERS"), kRegAccessDenied);
    EXPECT_TRUE(reg.key_exists(base + "\\USERS\\ADMIN"));
    // A leaf key goes with its values.
    EXPECT_EQ(reg.delete_key(base + "\\USERS\\ADMIN\\1-10:00:00"), kRegOk);
    EXPECT_TRUE(reg.key_exists(base + "\\USERS\\ADMIN"));
    EXPECT_FALSE(reg.key_exists(base + "\\USERS\\ADMIN\\1-10:00:00"));
    // Puts a leaf back under ADMIN, so that delete_tree has several levels to remove. It is called
    // with users in lower case and must still find the key.
    reg.write(base + "\\USERS\\ADMIN\\2-11:00:00", "T", RegValue::string("11:00:00"));
    EXPECT_EQ(reg.delete_tree(base + "\\users"), kRegOk);
    EXPECT_FALSE(reg.key_exists(base + "\\USERS"));
    EXPECT_TRUE(reg.key_exists(base));
    EXPECT_EQ(reg.delete_tree(base + "\\USERS"), kRegNotFound);
    EXPECT_EQ(reg.delete_key("HKCU"), kRegAccessDenied);
}

TEST_F(RegistryTest, OnlyTheCurrentUserRootExists) {
    // A known root that is not supported gives kRegAccessDenied; a root name that is not known at
    // all gives kRegInvalidParameter.
    EXPECT_EQ(reg.write("HKLM\\Software\\WINKELP", "X", RegValue::string("1")), kRegAccessDenied);
    EXPECT_EQ(reg.create_key("HKEY_LOCAL_MACHINE\\Software"), kRegAccessDenied);
    EXPECT_FALSE(reg.key_exists("HKLM\\Software"));
    EXPECT_FALSE(reg.key_exists("HKLM"));
    EXPECT_EQ(reg.write("NOROOT\\Software", "X", RegValue::string("1")), kRegInvalidParameter);
    EXPECT_FALSE(parse_key_path("NOROOT\\X"));
    // After C++ escaping this is two backslashes in a row, an empty key name in the middle of the
    // path. Only a trailing backslash is let through.
    EXPECT_EQ(reg.write("HKCU\\A\\\\B", "X", RegValue::string("1")), kRegInvalidParameter);
    // The longest key name is 255 characters: 256 is refused and 255 is accepted.
    EXPECT_EQ(reg.write("HKCU\\" + std::string(256, 'K'), "X", RegValue::string("1")), kRegInvalidParameter);
    EXPECT_EQ(reg.write("HKCU\\" + std::string(255, 'K'), "X", RegValue::string("1")), kRegOk);
    EXPECT_FALSE(std::filesystem::exists(file.parent_path() / "registry.ini.tmp"));
}

TEST_F(RegistryTest, PathSplitting) {
    auto p = parse_key_path("HKCU\\Software\\WINKELP\\");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->current_user);
    EXPECT_TRUE(p->valid);
    // The parts leave out the root, and the trailing backslash adds no empty part.
    EXPECT_EQ(p->parts, (std::vector<std::string>{"Software", "WINKELP"}));
    p = parse_key_path("hkcu");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->parts.empty());
}

TEST_F(RegistryTest, DamagedFileIsAClearErrorAndIsNotOverwritten) {
    std::filesystem::create_directories(file.parent_path());
    const std::string bad = "[HKCU\\Software]\nX=sz:ok\nthis line is garbage\n";
    testsupport::write_bytes(file, bad);
    try {
        // reg was constructed before the damaged file was written, so the error shows that the
        // file is read at the call.
        reg.key_exists("HKCU\\Software");
        FAIL() << "no error";
    } catch (const RegistryError& e) {
        EXPECT_EQ(e.code(), kRegCorrupt);
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos);
    }
    // A write has to read the present content first; it fails there, and the bytes stay as they
    // were.
    EXPECT_THROW(reg.write("HKCU\\Software", "Y", RegValue::string("1")), RegistryError);
    EXPECT_EQ(testsupport::read_bytes(file), bad);
    // One defect each: a value before any key, a foreign root, a cut-off escape, a dword of two
    // digits, an unknown type, an unclosed bracket, a byte that is not UTF-8, and an empty key
    // name.
    for (const char* text : {"X=sz:1\n", "[HKLM\\Software]\n", "[HKCU\\A]\nX=sz:%4\n", "[HKCU\\A]\nX=dword:12\n",
                             "[HKCU\\A]\nX=bin:00\n", "[HKCU\\A\n", "[HKCU\\A]\nX=sz:\xff\n", "[HKCU\\\\A]\n"}) {
        testsupport::write_bytes(file, text);
        // The call asks only for the root, yet damage anywhere in the file makes it throw.
        EXPECT_THROW(reg.counts("HKCU"), RegistryError) << text;
    }
}

TEST_F(RegistryTest, ReadsFileWithCrLfAndComments) {
    std::filesystem::create_directories(file.parent_path());
    // %5C is an escaped backslash, so the first key is a single subkey of Software named A\B, not
    // B inside A. %3D and %20 give the equals sign and the outer spaces, and the carriage return
    // must not end up in the value.
    testsupport::write_bytes(file,
                             "; note\r\n\r\n[HKCU\\Software\\A%5CB]\r\n[HKCU\\Software\\C]\r\n"
                             "N%3D1=sz:%20a b%20\r\n# other\r\n");
    EXPECT_EQ(reg.read("HKCU\\Software\\C", "N=1"), RegValue::string(" a b "));
    std::string name;
    ASSERT_EQ(reg.enum_key("HKCU\\Software", 0, name), kRegOk);
    EXPECT_EQ(name, "A\\B");
}

// Two processes, each changing its own values many times at once: every change of both survives.
TEST_F(RegistryTest, TwoProcessesLoseNothing) {
    constexpr int kWrites = 60;
    ASSERT_EQ(reg.create_key("HKCU\\Software\\T"), kRegOk);
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child reports through its exit status, since a failed expectation here would not
        // reach the parent. It leaves by _exit, so no destructor runs and the shared directory is
        // not removed under the others.
        if (pid == 0) {
            Registry mine(file);
            int bad = 0;
            for (int i = 0; i < kWrites; ++i) {
                std::string key = "HKCU\\Software\\T\\P" + std::to_string(k);
                if (mine.write(key, "V" + std::to_string(i), RegValue::number(static_cast<std::uint32_t>(i))) != kRegOk)
                    ++bad;
                // Both children write to this same key, besides the one each has for itself, so
                // their changes meet in one section too.
                if (mine.write("HKCU\\Software\\T", "LAST" + std::to_string(k), RegValue::number(i)) != kRegOk) ++bad;
            }
            ::_exit(bad == 0 ? 0 : 1);
        }
        kids[k] = pid;
    }
    for (pid_t pid : kids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal must
        // stop the test here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    for (int k = 0; k < 2; ++k) {
        std::string key = "HKCU\\Software\\T\\P" + std::to_string(k);
        auto c = reg.counts(key);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->values, static_cast<std::size_t>(kWrites));
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(reg.read(key, "V" + std::to_string(i)), RegValue::number(static_cast<std::uint32_t>(i)));
        // Each LAST value was overwritten 60 times, with 0 to 59, so 59 must remain.
        EXPECT_EQ(reg.read("HKCU\\Software\\T", "LAST" + std::to_string(k)), RegValue::number(kWrites - 1));
    }
}

TEST(RegistryFile, ChosenFromTheEnvironmentUnderTheProgramsName) {
    const std::string name = rt::fs::program_name();
    rt::fs::set_program_name("kadry");
    const char* saved_reg = std::getenv("KADRY_REGISTRY");
    const char* saved_xdg = std::getenv("XDG_CONFIG_HOME");
    // Copies are taken because the pointers from getenv may not outlive the changes below.
    // Afterwards the pointers serve only to tell whether a variable was set.
    std::string keep_reg = saved_reg ? saved_reg : "", keep_xdg = saved_xdg ? saved_xdg : "";
    ::unsetenv("KADRY_REGISTRY");
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(default_registry_file(), std::filesystem::path("/tmp/xdg-test/kadry/registry.ini"));
    ::setenv("KADRY_REGISTRY", "/tmp/elsewhere.ini", 1);
    // XDG_CONFIG_HOME is still set here, so this also shows that the program's own variable wins
    // over it.
    EXPECT_EQ(default_registry_file(), std::filesystem::path("/tmp/elsewhere.ini"));
    ::unsetenv("KADRY_REGISTRY");
    ::unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (home) {
        EXPECT_EQ(default_registry_file(), std::filesystem::path(home) / ".config/kadry/registry.ini");
    }
    // Both variables are unset by now, so one that was not set at the start needs no restoring.
    if (saved_reg) ::setenv("KADRY_REGISTRY", keep_reg.c_str(), 1);
    if (saved_xdg) ::setenv("XDG_CONFIG_HOME", keep_xdg.c_str(), 1);
    rt::fs::set_program_name(name);
}

}  // namespace
