// The command-line tool's output format: one line per expression or variable, type letter and value as UTF-8.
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

class XbtoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        HR_REQUIRE_PROGRAM(testsupport::program_built("xbtool"), "xbtool in " + testsupport::program_dir());
    }
};

TEST_F(XbtoolTest, EvalPrintsTypeAndValuePerExpression) {
    ToolRun r =
        run("eval 'UPPER(\"zażółć\")' '10/4' 'STOD(\"20240315\")' 'CTOD(\"\")' '.T.' 'NIL' "
            "'{1, \"a\", {.F.}}' 'x := 5' 'x + 1'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "C\tZAŻÓŁĆ\nN\t2.50\nD\t2024.03.15\nD\t\nL\t.T.\nU\tNIL\nA\t{1, \"a\", {.F.}}\nN\t5\nN\t6\n");
}

TEST_F(XbtoolTest, FailingExpressionPrintsEAndFails) {
    ToolRun r = run("eval '1/0' '1+1'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "E\tBASE/1340 Zero divisor /\nN\t2\n");
}

TEST_F(XbtoolTest, SetOptionsChangeTheSettingsFirst) {
    ToolRun r =
        run("eval --set EXACT=ON --set DECIMALS=4 '\"AB\" = \"ABC\"' '1/3' --set DATE=GERMAN 'DTOC(0d20240315)'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "L\t.F.\nN\t0.3333\nC\t15.03.2024\n");
    EXPECT_EQ(run("eval --set NOSUCH=1 '1'").status, 2);
}

TEST_F(XbtoolTest, EvalOnATable) {
    testsupport::TempDir dir;
    std::filesystem::copy_file(testsupport::fixtures_dir() / "ZDARZ.DBF", dir / "ZDARZ.DBF");
    ToolRun r = run("eval --use '" + (dir / "ZDARZ.DBF").string() + "' 'RECNO() > 0' 'RECCOUNT() > 0'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "L\t.T.\nL\t.T.\n");
}

TEST_F(XbtoolTest, MemListsTheVariables) {
    ToolRun r = run("mem " + (testsupport::fixtures_dir() / "NAZWY10.MEM").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "STAWKAGODZ\tN\t23.5\nROKKADROWY\tN\t2024\nPUSTYTEKST\tC\t\nPODATEKPRC\tN\t-0.125\n"
              "NAZWAFIRMY\tC\tPrzedsiębiorstwo Usługowe \"Łódź\" Sp. z o.o.\nLIMITURLOP\tN\t26\n"
              "DATAZAMKNI\tD\t\nDATAOTWARC\tD\t2024.01.02\nCZYZAMKNIE\tL\t.F.\nCZYAKTYWNY\tL\t.T.\n");
    testsupport::TempDir dir;
    testsupport::write_bytes(dir / "BAD.MEM", std::string("K_X\0\0\0\0\0\0\0\0\xCE", 12));
    EXPECT_EQ(run("mem " + (dir / "BAD.MEM").string()).status, 1);
}

TEST_F(XbtoolTest, TextValuesStayOnOneLine) {
    ToolRun r = run("eval 'CHR(9) + \"a\\b\" + CHR(13) + CHR(10) + CHR(0) + CHR(27)' '{\"x\" + CHR(10)}'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "C\t\\ta\\\\b\\r\\n\\x00\\x1B\nA\t{\"x\\n\"}\n");
}

TEST_F(XbtoolTest, ClearMessagesForMissingFilesAndDeepExpressions) {
    testsupport::TempDir dir;
    std::string cmd = testsupport::program_dir() + "/xbtool verify " + (dir / "NONE.DBF").string() + " X.NTX 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    char buf[512] = {};
    std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    ::pclose(p);
    EXPECT_NE(std::string(buf, n).find("NONE.DBF: not found"), std::string::npos) << buf;
    ToolRun deep = run("eval '" + std::string(300, '(') + "1" + std::string(300, ')') + "'");
    EXPECT_EQ(deep.status, 1);
    EXPECT_NE(deep.out.find("Expression nested too deeply"), std::string::npos) << deep.out;
}

}  // namespace
