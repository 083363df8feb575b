// xbtool eval --errorsys: the expressions run under the program's error handler without a screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/test_support.hpp"

namespace {

using ToolRun = testsupport::CommandResult;

ToolRun run(const std::string& args) {
    std::string cmd = testsupport::program_dir() + "/xbtool " + args + " 2>/dev/null";
    return testsupport::run_command(cmd);
}

class XbtoolErrorsys : public ::testing::Test {
protected:
    void SetUp() override {
        HR_REQUIRE_PROGRAM(testsupport::program_built("xbtool"), "xbtool in " + testsupport::program_dir());
        // Nothing may be logged: the tool runs in a folder of its own, on a drive tree of its own.
        setenv("DOVUR_ROOT", dir.path().c_str(), 1);
    }
    void TearDown() override { unsetenv("DOVUR_ROOT"); }
    testsupport::TempDir dir;
};

TEST_F(XbtoolErrorsys, ZeroDivisorGivesZeroAndAFatalErrorIsAnELine) {
    ToolRun r = run("eval --errorsys '1/0' '10 % 0 + 1' 'NIEMA + 1' '2'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "N\t0\nN\t1\nE\tBASE/1003 Variable does not exist NIEMA\nN\t2\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    // Without the option nothing is answered.
    EXPECT_EQ(run("eval '1/0'").out, "E\tBASE/1340 Zero divisor /\n");
}

TEST_F(XbtoolErrorsys, TheErrorToolkitIsCallableByName) {
    ToolRun r =
        run("eval --errorsys 'ERRDOSDESC(14)' 'ERRDOSDESC(99)' 'ERRDOSDESC(0)' 'ERRDOSDESC(33)' "
            "'S2B(\"1+\")' 'EVAL(S2B(\"x*2\", \"x\"), 21)' 'r := 0' "
            "'ERRTYPE(ERREXECUTE(@r, {|a, b| a / b}, 1, 0))' 'r' "
            "'ERRDESC(ERREXECUTE(@r, {|a| a + 1}, \"x\"))' 'ERREXECUTE(@r, {|a, b| a + b}, 1, 2)' 'r' "
            "'ERRDOS(ERREXECUTE(@r, {|| 1/0}))' 'VALTYPE(ERREXECUTE(@r, {|| 1/0}))'");
    EXPECT_EQ(r.out,
              "C\t; Zarezerwowane.\nC\tNierozpoznany błąd.\nC\t\nC\tDane w użyciu z innego stanowiska (lock).\n"
              "U\tNIL\nN\t42\nN\t0\nC\tBłąd BASE/1340\nU\tNIL\nC\tArgument error +\nU\tNIL\nN\t3\n"
              "C\t; (DOS 0)\nC\tO\n");
}

}  // namespace
