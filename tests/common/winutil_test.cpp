#include "common/winutil.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/alert_hook.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/platform/registry.hpp"
#include "runtime/text/codepage.hpp"
#include "support/test_support.hpp"

namespace {

using namespace hr;
using rt::operator""_cp;
namespace reg = rt::platform;

// Ends with a backslash, so key names are appended directly; calls that pass it alone also show
// that a trailing backslash is accepted in a key path.
const std::string kBase = "HKCU\\Software\\WINKELP\\";

// Each test gets its own registry file and collects the messages shown.
class WinRegistry : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::vector<std::string> alerts;

    // The registry file does not exist yet at this point, so every test starts from an empty
    // registry.
    void SetUp() override {
        reg::set_registry_file(dir / "registry.ini");
        set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
    }
    // Writes past the functions under test. Missing keys along the path are created with the
    // value: putting one under USERS\ADMIN also makes USERS.
    void put(const std::string& key, const std::string& name, const std::string& value) {
        ASSERT_EQ(reg::registry().write(key, name, reg::RegValue::string(value)), reg::kRegOk);
    }
};

// The one text shown for any failed registry call in these tests. It names the base key, not the
// key that failed.
const std::string kRegMessage =
    "Wystąpił błąd podczas próby zapisu do rejestru.;Proszę sprawdzić i ewentualnie skorygować uprawnienia;"
    "użytkownika do klucza:;HKCU\\Software\\WINKELP\\"_cp;

// Counts cover direct children only: USERS has one subkey and two values, and the base key has the
// two subkeys EMPTY and USERS. Asking about NONE must not create it, or the last count would be 3.
TEST_F(WinRegistry, ExistsEmptyAndCounts) {
    EXPECT_FALSE(WIN_REGKEYEXIST(kBase + "NONE"));
    EXPECT_TRUE(WIN_REGKEYEMPTY(kBase + "NONE"));  // a key that does not exist counts as empty
    EXPECT_EQ(WIN_REGCOUNTKEYS(kBase + "NONE"), 0);
    EXPECT_EQ(WIN_REGCOUNTVALUES(kBase + "NONE"), 0);
    ASSERT_EQ(reg::registry().create_key(kBase + "EMPTY"), reg::kRegOk);
    EXPECT_TRUE(WIN_REGKEYEXIST(kBase + "EMPTY"));
    EXPECT_TRUE(WIN_REGKEYEMPTY(kBase + "EMPTY"));
    put(kBase + "USERS\\ADMIN", "A", "1");
    put(kBase + "USERS", "DATA", "x");
    put(kBase + "USERS", "MORE", "y");
    EXPECT_FALSE(WIN_REGKEYEMPTY(kBase + "USERS"));
    EXPECT_FALSE(WIN_REGKEYEMPTY(kBase + "USERS\\ADMIN"));  // values only
    EXPECT_EQ(WIN_REGCOUNTKEYS(kBase + "USERS"), 1);
    EXPECT_EQ(WIN_REGCOUNTVALUES(kBase + "USERS"), 2);
    EXPECT_EQ(WIN_REGCOUNTKEYS(kBase), 2);
    EXPECT_FALSE(WIN_REGKEYEXIST("HKLM\\Software"));
    EXPECT_TRUE(alerts.empty());
}

// Keys come back in name order, not in the order written: B was put first, yet index 0 gives A.
// Keys and values are numbered separately, each from 0.
TEST_F(WinRegistry, Enumeration) {
    put(kBase + "B", "v2", "");
    put(kBase + "A", "v1", "");
    put(kBase, "SHELL", "1");
    std::string name;
    EXPECT_EQ(WIN_REGENUMKEY(kBase, 0, name), 0);
    EXPECT_EQ(name, "A");
    EXPECT_EQ(WIN_REGENUMKEY(kBase, 1, name), 0);
    EXPECT_EQ(name, "B");
    EXPECT_EQ(WIN_REGENUMVALUE(kBase, 0, name), 0);
    EXPECT_EQ(name, "SHELL");
    // The end of an enumeration is not a failure.
    EXPECT_EQ(WIN_REGENUMKEY(kBase, 2, name), reg::kRegNoMoreItems);
    EXPECT_EQ(WIN_REGENUMVALUE(kBase, 1, name), reg::kRegNoMoreItems);
    // At the end of the list the caller's string keeps its last name, so the return code has to be
    // tested before the name is used.
    EXPECT_EQ(name, "SHELL");
    EXPECT_TRUE(alerts.empty());
    // A key that does not exist is.
    EXPECT_EQ(WIN_REGENUMKEY(kBase + "NONE", 0, name), reg::kRegNotFound);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], kRegMessage);
}

TEST_F(WinRegistry, DeleteKeyValueAndSubtree) {
    put(kBase + "USERS\\ADMIN\\1-10:00:00", "T", "10:00:00");
    put(kBase + "USERS", "DATA", "x");
    // A key with subkeys is not deleted by WIN_REGDELETEKEY: reported.
    EXPECT_FALSE(WIN_REGDELETEKEY(kBase + "USERS"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], kRegMessage);
    EXPECT_TRUE(WIN_REGKEYEXIST(kBase + "USERS\\ADMIN"));
    alerts.clear();

    // The part after the last backslash is the value's name: this removes DATA from the key USERS,
    // not a key called DATA.
    EXPECT_TRUE(WIN_REGDELVALUE(kBase + "USERS\\DATA"));
    EXPECT_EQ(WIN_REGCOUNTVALUES(kBase + "USERS"), 0);
    EXPECT_TRUE(WIN_REGDELETEKEY(kBase + "USERS\\ADMIN\\1-10:00:00"));
    EXPECT_FALSE(WIN_REGKEYEXIST(kBase + "USERS\\ADMIN\\1-10:00:00"));
    put(kBase + "USERS\\ADMIN\\2-11:00:00", "T", "11:00:00");
    // Clearing removes the key itself together with everything below it, here with a trailing
    // backslash in the path. The parent key must survive.
    EXPECT_TRUE(WIN_REGCLEARKEY(kBase + "USERS\\"));
    EXPECT_FALSE(WIN_REGKEYEXIST(kBase + "USERS"));
    EXPECT_TRUE(WIN_REGKEYEXIST(kBase));
    // Nothing left to delete, or a parent that does not exist: success, nothing shown.
    EXPECT_TRUE(WIN_REGCLEARKEY(kBase + "USERS"));
    EXPECT_TRUE(WIN_REGDELETEKEY(kBase + "NOPARENT\\X"));
    EXPECT_TRUE(WIN_REGDELVALUE(kBase + "NOPARENT\\X"));
    EXPECT_TRUE(WIN_REGDELVALUE(kBase + "NOVALUE"));
    EXPECT_TRUE(WIN_REGCLEARKEY("HKLM\\Software\\WINKELP\\X"));
    EXPECT_TRUE(alerts.empty());
}

// A path ending in a backslash has an empty last part, which means the key's unnamed value. The
// named value beside it must stay.
TEST_F(WinRegistry, DefaultValueByTrailingBackslash) {
    put(kBase + "K", "", "default");
    put(kBase + "K", "N", "named");
    EXPECT_TRUE(WIN_REGDELVALUE(kBase + "K\\"));
    EXPECT_FALSE(reg::registry().read(kBase + "K", ""));
    EXPECT_TRUE(reg::registry().read(kBase + "K", "N"));
}

// Removes the subkeys of the base that start with the given prefix, except the one carrying this
// instance's own identifier, and returns how many went. WINDOWS lacks the prefix and stays. A
// second pass finds nothing and gives 0, as does a base key that does not exist.
TEST_F(WinRegistry, ClearOtherInstances) {
    const std::string own = "0123456789ABCDEF", other1 = "FFFFFFFFFFFFFFFF", other2 = "AAAAAAAAAAAAAAAA";
    put(kBase + "SHELL" + own + "\\USERS\\ADMIN", "X", "1");
    put(kBase + "SHELL" + other1 + "\\USERS", "DATA", "1");
    reg::registry().create_key(kBase + "SHELL" + other2);
    reg::registry().create_key(kBase + "WINDOWS");
    EXPECT_EQ(WIN_REGCLEARKELPKEY(kBase, own, "SHELL"), 2);
    EXPECT_TRUE(WIN_REGKEYEXIST(kBase + "SHELL" + own + "\\USERS\\ADMIN"));
    EXPECT_FALSE(WIN_REGKEYEXIST(kBase + "SHELL" + other1));
    EXPECT_FALSE(WIN_REGKEYEXIST(kBase + "SHELL" + other2));
    EXPECT_TRUE(WIN_REGKEYEXIST(kBase + "WINDOWS"));
    EXPECT_EQ(WIN_REGCLEARKELPKEY(kBase, own, "SHELL"), 0);
    EXPECT_EQ(WIN_REGCLEARKELPKEY(kBase + "NONE\\", own, "SHELL"), 0);
    EXPECT_TRUE(alerts.empty());
}

// An unreadable registry must not look like an empty one: the key count is -1 rather than 0, and
// the key is not reported empty, unlike a key that is merely missing. Each of the four calls shows
// its own message.
TEST_F(WinRegistry, DamagedFileIsShownWithItsName) {
    testsupport::write_bytes(dir / "registry.ini", "garbage\n");
    EXPECT_EQ(WIN_REGCOUNTKEYS(kBase), -1);
    EXPECT_FALSE(WIN_REGKEYEMPTY(kBase));
    EXPECT_FALSE(WIN_REGKEYEXIST(kBase));
    EXPECT_FALSE(WIN_REGCLEARKEY(kBase + "X"));
    ASSERT_EQ(alerts.size(), 4u);
    for (const auto& a : alerts) {
        EXPECT_NE(a.find("registry.ini"), std::string::npos) << a;
        EXPECT_EQ(a.rfind("Uszkodzony zbiór rejestru ustawień użytkownika;"_cp, 0), 0u) << a;
    }
    // The damaged content is left byte for byte, even after an attempt to clear a key.
    EXPECT_EQ(testsupport::read_bytes(dir / "registry.ini"), "garbage\n");
}

TEST(Chkregresult, ShowsOnlyFailures) {
    std::vector<std::string> seen;
    // The hook refers to the local vector, so the earlier hook must be back before this test
    // returns.
    auto prev = set_alert_hook([&](std::string_view m) { seen.emplace_back(m); });
    EXPECT_TRUE(CHKREGRESULT(true));
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(CHKREGRESULT(false));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], kRegMessage);
    set_alert_hook(prev);
}

TEST(AlertHook, DefaultWritesLinesToStderr) {
    // A null hook selects the default output. It turns each semicolon into a line break, converts
    // code page 852 to UTF-8 and ends the message with a newline.
    auto prev = set_alert_hook(nullptr);
    ::testing::internal::CaptureStderr();
    show_alert("Brak dostępu;do zbioru"_cp);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Brak dostępu\ndo zbioru\n");
    set_alert_hook(prev);
}

// The source returns a bit mask: 1 is Shift, 2 Control and 4 Alt. A negative result means the key
// is down, as with the Windows call; a code that is not a modifier, such as 65, gives 0.
TEST(KeyState, ModifiersFromTheSource) {
    auto prev = set_modifier_source([] { return 1 | 4; });  // Shift and Alt down
    EXPECT_LT(GETKEYSTATE(kVkShift), 0);
    EXPECT_EQ(GETKEYSTATE(kVkControl), 0);
    EXPECT_LT(GETKEYSTATE(kVkMenu), 0);
    EXPECT_EQ(GETKEYSTATE(65), 0);
    set_modifier_source([] { return 2; });
    EXPECT_EQ(GETKEYSTATE(kVkShift), 0);
    EXPECT_LT(GETKEYSTATE(kVkControl), 0);
    set_modifier_source(prev);
}

TEST(ParentPid, FromProc) {
    EXPECT_EQ(GETPARENTPID(::getpid()), ::getppid());
    // The child exits at once, through _exit so that it runs none of the test program's exit
    // handlers. It must be waited for before the last check: until then it stays in /proc as a
    // finished process that still has a parent.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(GETPARENTPID(pid), -1);
}

TEST(FileVersion, OwnProgramOnly) {
    // Answers come in the order of the names asked for. Case does not matter, as "productname"
    // shows, and an entry with no text still takes its place as an empty string.
    EXPECT_EQ(FILEVERSINFO({"FileVersion", "FileDescription", "Comments", "productname"}),
              (std::vector<std::string>{"850.002", "SYSTEM KADROWY", "", "DOVUR"}));
    EXPECT_TRUE(FILEVERSINFO({}).empty());
    // Another file carries no version information.
    testsupport::TempDir dir;
    auto map = rt::fs::drive_map();
    map.drives['C'] = dir.path();
    rt::fs::set_drive_map(map);
    testsupport::write_bytes(dir / "OTHER.EXE", "MZ");
    EXPECT_TRUE(FILEVERSINFO({"FileVersion"}, "C:\\OTHER.EXE").empty());
    EXPECT_TRUE(FILEVERSINFO({"FileVersion"}, "C:\\MISSING.EXE").empty());
    // The running program found through its Windows path answers.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    // Drive C now points to the folder of the test program itself, so its Windows path leads back
    // to the running executable and the version is given.
    map.drives['C'] = self.parent_path();
    rt::fs::set_drive_map(map);
    EXPECT_EQ(FILEVERSINFO({"FileVersion"}, "C:\\" + self.filename().string()), (std::vector<std::string>{"850.002"}));
}

TEST(CodePage, Initplset) {
    INITPLSET();
    EXPECT_EQ(selected_codepage(), "PL852");
}

}  // namespace

namespace {

// Without a source of its own, the key state is the installed console's modifiers of its last key event.
TEST(KeyState, FromTheConsole) {
    rt::HeadlessConsole h;
    // The console is installed only for this scope, and the modifier source is removed so that the
    // console is asked.
    rt::ConsoleInstall install(h.console());
    auto prev = hr::set_modifier_source(nullptr);
    h.input().push_key(-1, rt::ModCtrl);
    ASSERT_EQ(h->inkey(), -1);
    EXPECT_LT(hr::GETKEYSTATE(hr::kVkControl), 0);
    EXPECT_EQ(hr::GETKEYSTATE(hr::kVkShift), 0);
    // The state follows the last key read: a plain letter taken by inkey clears the Control that
    // came with the key before.
    h.input().push_key('a');
    ASSERT_EQ(h->inkey(), 'a');
    EXPECT_EQ(hr::GETKEYSTATE(hr::kVkControl), 0);
    hr::set_modifier_source(prev);
}

}  // namespace
