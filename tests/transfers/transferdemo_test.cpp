/*
 * Runs the transferdemo program as a separate process and judges it by its standard output, exit
 * status, error text and the files it leaves. Each test writes its transfers to list.txt in a
 * temporary folder, then starts the program through the fixture's helper, which works in that same
 * folder. Runs within one test share the folder, so a later run meets the files of an earlier one;
 * the append and replace checks depend on that order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/arraytext.hpp"
#include "support/test_support.hpp"
#include "transfer_fixture.hpp"

namespace {

class TransferDemo : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    // The shell changes to the temporary folder first, so relative paths in the arguments lead
    // there. Standard input is empty, so a question from the program would meet end of file
    // instead of waiting. Each run truncates err.txt. The exit status comes back through the
    // reference, so read it in a statement after the call.
    std::string run(const std::string& args, int& status) {
        const auto r =
            testsupport::run_command("cd '" + tmp.path().string() + "' && '" + testsupport::program_dir() +
                                     "/transferdemo' " + args + " </dev/null 2>'" + (tmp / "err.txt").string() + "'");
        status = r.status;
        return r.out;
    }
};

TEST_F(TransferDemo, WritesTheStandardsFileAndAppendsWhereAllowed) {
    HR_REQUIRE_PROGRAM(testsupport::program_built("transferdemo"), "transferdemo");
    testsupport::write_bytes(tmp / "list.txt", hr::A2S(transfertest::list_of(transfertest::fixture_rows())));
    std::filesystem::create_directory(tmp / "out");
    int status = -1;
    EXPECT_EQ(run("--records list.txt --standard Multi --folder out --name WYNIK", status), "wynik=.T.\nliczba=4\n");
    EXPECT_EQ(status, 0);
    const std::string first = testsupport::read_bytes(tmp / "out" / "WYNIK.PLI");
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 4);

    EXPECT_EQ(run("--records list.txt --standard Multicash --folder out --name WYNIK --append", status),
              "wynik=.T.\nliczba=4\n");
    // Holds only if Multi and Multicash give the same bytes and the second run leaves the first
    // four lines in place.
    EXPECT_EQ(testsupport::read_bytes(tmp / "out" / "WYNIK.PLI"), first + first);

    // KB24 does not append: the file is replaced.
    run("--records list.txt --standard KB24 --folder out --name WYNIK --append", status);
    // The second run tells replacing from appending: appended, the CSV would hold eight line ends
    // instead of four.
    run("--records list.txt --standard KB24 --folder out --name WYNIK --append", status);
    EXPECT_EQ(status, 0);
    const std::string csv = testsupport::read_bytes(tmp / "out" / "WYNIK.CSV");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
}

TEST_F(TransferDemo, ARefusalEndsWithFalseAndItsMessage) {
    HR_REQUIRE_PROGRAM(testsupport::program_built("transferdemo"), "transferdemo");
    std::vector<transfertest::Row> rows = transfertest::fixture_rows();
    testsupport::write_bytes(tmp / "list.txt", hr::A2S(transfertest::list_of(rows)));
    int status = -1;
    // The writer tests feed Zorba the rows with dashed accounts; these rows are the other kind, so
    // the first transfer is already refused. Result and count still go to standard output, the
    // reason to standard error.
    EXPECT_EQ(run("--records list.txt --standard Zorba --folder . --name Z", status), "wynik=.F.\nliczba=0\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(testsupport::read_bytes(tmp / "err.txt"),
              "Przelew 1: pole rachunek zleceniodawcy nie mieści się w formacie Zorba\n");
    EXPECT_FALSE(std::filesystem::exists(tmp / "Z.001"));
}

TEST_F(TransferDemo, TheFormsGeneratorExportTakesItsFormatAndModeFromTheCommandLine) {
    HR_REQUIRE_PROGRAM(testsupport::program_built("transferdemo"), "transferdemo");
    testsupport::write_bytes(tmp / "list.txt", hr::A2S(transfertest::list_of(transfertest::fixture_rows())));
    std::filesystem::create_directory(tmp / "out");
    int status = -1;
    // Mode 1: the four transfers as one collective order, in the format asked for.
    EXPECT_EQ(
        run("--records list.txt --standard \"Qor\" --folder out --name ZBIOR.DTA --mode 1 --format BPW2_1", status),
        "wynik=.T.\nliczba=1\n");
    EXPECT_EQ(status, 0);
    const std::string dta = testsupport::read_bytes(tmp / "out" / "ZBIOR.DTA");
    EXPECT_NE(dta.find("count = 1\r\n"), std::string::npos) << dta;
    EXPECT_NE(dta.find("symbol = BPW2_1\r\n"), std::string::npos) << dta;

    // Without a mode every transfer is a form; an unknown format keeps the one in force.
    EXPECT_EQ(run("--records list.txt --standard Qor --folder out --name ZBIOR.DTA --format XYZ", status),
              "wynik=.T.\nliczba=4\n");
    const std::string again = testsupport::read_bytes(tmp / "out" / "ZBIOR.DTA");
    EXPECT_NE(again.find("count = 4\r\n"), std::string::npos) << again;
    // The BPW2_1 of the run before does not carry over to this new process.
    EXPECT_NE(again.find("symbol = BPW4_1\r\n"), std::string::npos) << again;
}

}  // namespace
