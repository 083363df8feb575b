// The shell cooperation a module can call on its own: no parent shell, the suite's registry keys, the shell's own
// instance key, and the process look-ups against the test's own process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>

#include "common/winutil.hpp"
#include "runtime/xbase/functions.hpp"
#include "startup/shell/shell.hpp"
#include "startup/users/logged_users.hpp"
#include "system/system_by_name.hpp"
#include "tests/startup/startup_fixture.hpp"

namespace {

class Shell : public StartupFixture {
protected:
    // Functions called by name must be registered before a test looks them up in rt::functions().
    void SetUp() override {
        StartupFixture::SetUp();
        hr::register_system_functions();
    }
};

TEST_F(Shell, NoParentIsTheShellAndTheGreetingIsNeverRead) {
    int code = 0;
    EXPECT_FALSE(hr::PARENTCALL(code));
    // The reason comes back through the parameter: -4 when the parent process is not the shell.
    EXPECT_EQ(code, -4);
    rt::Value ref = rt::Value::integer(0);
    std::vector<rt::Value> args{ref};
    EXPECT_FALSE(rt::functions().call("PARENTCALL", std::span<rt::Value>(args)).logical());
    // Called by name, the function writes the code into the argument list, so it is read from
    // args[0].
    EXPECT_EQ(args[0].number(), -4);
}

TEST_F(Shell, ProcessLookUpsFindTheTestsOwnProcess) {
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    const int me = static_cast<int>(getpid());
    EXPECT_EQ(hr::GETEXENAMEBYPID(me), exe);
    EXPECT_EQ(hr::GETEXENAMEBYPID(-5), "");
    const std::string name = std::filesystem::path(exe).filename().string();
    std::string upper = name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // A program can be given by its bare name, by that name in another letter case, or by its full
    // path.
    for (const std::string& program : {name, upper, exe}) {
        const std::vector<int> ids = hr::GETPIDS(program);
        // Other processes may run the same program, so the list is searched for this process and
        // its length is not checked.
        EXPECT_NE(std::find(ids.begin(), ids.end(), me), ids.end()) << program;
        EXPECT_NE(hr::GETPID(program), 0) << program;
    }
    EXPECT_EQ(hr::GETPID("no-such-program-here"), 0);
    EXPECT_TRUE(hr::GETPIDS("").empty());
}

TEST_F(Shell, RegistryKeysUserRecordAndTheShellsInstanceKey) {
    EXPECT_TRUE(hr::REGADDKEY("PROBA", "wartość"));
    EXPECT_EQ(hr::REGREADKEY("PROBA"), "wartość");
    EXPECT_TRUE(hr::REGCLEARKEY("PROBA"));
    // Clearing removes the key itself, not just its text; reading it afterwards gives an empty
    // text.
    EXPECT_FALSE(hr::WIN_REGKEYEXIST("HKCU\\Software\\WINKELP\\PROBA"));
    EXPECT_EQ(hr::REGREADKEY("PROBA"), "");

    EXPECT_TRUE(hr::REGADDUSER("{1,\"ADAM\"}"));
    EXPECT_EQ(hr::REGREADUSER(), "{1,\"ADAM\"}");

    EXPECT_FALSE(hr::IAMSHELL());
    hr::SETSHELL();
    EXPECT_TRUE(hr::IAMSHELL());
    // Eight digits of date and eight characters of time make 16, as in 2024010112:00:00.
    EXPECT_EQ(hr::GETINSTANCEFLAG().size(), 16u);
    EXPECT_TRUE(hr::WIN_REGKEYEXIST(hr::KEYWINKELP()));
    // Taken before CLEARSHELL because KEYWINKELP() builds the path from the current instance flag,
    // as the last check shows.
    const std::string key = hr::KEYWINKELP();
    hr::CLEARSHELL();
    EXPECT_FALSE(hr::IAMSHELL());
    EXPECT_FALSE(hr::WIN_REGKEYEXIST(key));

    hr::SETINSTANCEFLAG(std::string("2024010112:00:00"));
    EXPECT_EQ(hr::KEYWINKELP(), "HKCU\\Software\\WINKELP\\SHELL2024010112:00:00\\");
}

TEST_F(Shell, TheOldShellsSwitchesAndTheChildListAnswerWithoutAConsole) {
    for (const char* name : {"SETCONT", "SETKEYB", "SETALT", "SETDISPLAY", "SETCLOCK", "SETSAVER"}) {
        std::vector<rt::Value> none;
        // These switches are still callable by name without arguments, and each answers NIL.
        EXPECT_TRUE(rt::functions().call(name, none).is_nil()) << name;
    }
    std::vector<rt::Value> none;
    EXPECT_FALSE(rt::functions().call("NEWPROGRAM", none).logical());
    // The list passed in comes back unchanged.
    EXPECT_EQ(hr::INITLISTACTIVE(std::string("A;")), "A;");
    EXPECT_EQ(hr::ISACTIVEWINDOW(), "");
    hr::SETIDENTPROG(rt::Value("P1"));
    EXPECT_EQ(hr::GETIDENTPROG().text(), "P1");
}

}  // namespace
