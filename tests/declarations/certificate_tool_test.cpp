// xbtool swiadpr and the certificate's functions through xbtool eval, on the tables of the tool's current folder;
// two processes making archive copies of one employee at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../printing/form_templates.hpp"
#include "certificate_fixture.hpp"
#include "declarations/certificate/certificate_pages.hpp"
#include "support/test_support.hpp"

namespace {

using rt::operator""_cp;
using rt::Value;

// Runs xbtool as a separate process on tables the test has just written, and compares its printed
// lines, exit status and files left behind. The set-up stores employee 2 with two employment rows
// and three absences, and employee 3 without a row added, then commits, since another process can
// read only what has reached the files. Tests go through tool(), which starts the program in the
// WORK folder with DOVUR_ROOT on the temporary folder; the archive test builds its own shell line
// to have two processes alive together.
class CertificateTool : public CertificateFixture {
protected:
    void SetUp() override {
        HR_REQUIRE_PROGRAM(testsupport::program_built("xbtool"), "xbtool in " + testsupport::program_dir());
        CertificateFixture::SetUp();
        dismissed("     2");
        // This row has no end date. The next one starts on 2019-06-01, so the certificate must
        // close this one the day before, on 2019.05.31.
        row("     2", D(2015, 1, 1), 0.5);
        row("     2", D(2019, 6, 1), 0.25, D(2020, 6, 30));
        for (int y = 2016; y <= 2018; ++y) absence("     2", "SW", D(y, 9, 1), D(y, 9, 3));
        dismissed("     3");
        ws().commit_all();
    }
    // The arguments go into the shell line as they are, so callers quote expressions with brackets
    // themselves. Error output is joined to normal output, which lets a test compare messages
    // through r.out. Variables, settings and open tables do not pass from one call to the next.
    testsupport::CommandResult tool(const std::string& args) {
        return testsupport::run_command("cd '" + native("C:\\WORK").string() + "' && DOVUR_ROOT='" +
                                        tmp_.path().string() + "' " + testsupport::program_dir() + "/xbtool " + args +
                                        " 2>&1");
    }
    static bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
};

TEST_F(CertificateTool, EveryVariableInNameOrderAndTheFlags) {
    auto r = tool("swiadpr --from 2015-01-01 2");
    ASSERT_EQ(r.status, 0) << r.out;
    // The newest period comes first: SWP_11x holds the 0.25 row from 2019-06-01, SWP_12x the
    // earlier 0.5 row.
    EXPECT_TRUE(has(r.out, "SWP_111\tC\t0.250\nSWP_112\tC\t2019.06.01\nSWP_113\tC\t2020.06.30\n")) << r.out;
    EXPECT_TRUE(has(r.out, "SWP_121\tC\t0.500\nSWP_122\tC\t2015.01.01\nSWP_123\tC\t2019.05.31\n")) << r.out;
    EXPECT_TRUE(has(r.out, "SWP_DEZA\tD\t2015.01.01\n")) << r.out;
    EXPECT_TRUE(has(r.out, "SWP_51\tN\t")) << r.out;
    EXPECT_TRUE(has(r.out, "SWP_5135\tC\t0\n")) << r.out;
    EXPECT_TRUE(r.out.ends_with("#FLAGS\tC\tFFT\n")) << r.out;
    // In name order.
    std::vector<std::string> names;
    for (std::size_t at = 0; at < r.out.size();) {
        const std::size_t end = r.out.find('\n', at);
        names.push_back(r.out.substr(at, r.out.find('\t', at) - at));
        at = end == std::string::npos ? r.out.size() : end + 1;
    }
    // It is last in the output, but "#" sorts before the letters, so leaving it in would fail the
    // order check.
    names.pop_back();  // #FLAGS
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << r.out;
    EXPECT_GT(names.size(), 60u);

    // The end date given: the history row of that day must end the employment.
    r = tool("swiadpr --to 2019-12-31 2");
    // 2019-12-31 lies inside the second row, which ends on 2020-06-30, so no dismissal is found
    // for that day. Refused data gives status 1, a wrong command line status 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "W historii zatrudnienia brak informacji o dacie zwolnienia na dzień 2019.12.31\n");
    r = tool("swiadpr 3");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "W historii zatrudnienia brak danych na dzień 2020.06.30\n");
    for (const char* bad :
         {"swiadpr", "swiadpr --from 2020-13-01 2", "swiadpr --to 2", "swiadpr 2 3", "swiadpr --od 2020-01-01 2"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(tool(bad).status, 2);
    }
    r = tool("swiadpr 77");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, "77")) << r.out;
}

TEST_F(CertificateTool, TheFunctionsByNameThroughEval) {
    auto r = tool("eval \"KADRYZAS(2)\" \"LEN(INICKADZAS())\" \"ZAPKADRYZAS(INICKADZAS())\" \"LEN(PRNDRVRLIST())\"");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "N\t3\nN\t18\nL\t.T.\nN\t0\n");
    EXPECT_TRUE(std::filesystem::exists(native("C:\\WORK\\kadryzas.mem")));
    // The expressions of one call share their state: the table opened first is searched by the
    // second, and the array a filled in the third is read by the fourth.
    r = tool(
        "eval --set CENTURY=ON --set DATE=ANSI \"KELPOPEN(150)\" \"DBSEEK('T     2')\" \"CZYWIELESW(a := {})\" "
        "\"a[1]\"");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "L\t.F.\nC\t2015.01.01   2020.06.30\n")) << r.out;
}

// Two stations copy one employee's certificate at once: two copies under two numbers, the higher one stored.
TEST_F(CertificateTool, TwoArchiveCopiesAtOnce) {
    formtest::Template t;
    t.name = "SWform";
    t.lines = {"ŚWIADECTWO PRACY"_cp, "Pracownik: ...................."};
    t.fields = {{"PRACOW->NAZWISKO", "", 2, 12}};
    testsupport::TempDir scratch;
    formtest::Writer w;
    w.add_template(t, native("C:\\WORK"));
    ASSERT_TRUE(w.write(scratch.path()));
    // The stored number is 4, so two copies must take 5 and 6, and a file numbered 7 must not
    // appear.
    dismissed("    40", {{"NRARCHIW", Value::integer(4)}});
    ws().commit_all();
    const std::uint32_t record = wa("PRACOW").recno();
    const std::string one = "xbtool eval \"KELPOPEN(150)\" \"DBGOTO(" + std::to_string(record) + ")\" \"ZAPDUPSW()\"";
    const auto r =
        testsupport::run_command("cd '" + native("C:\\WORK").string() + "' && export DOVUR_ROOT='" +
                                 tmp_.path().string() + "' PATH='" + testsupport::program_dir() + "':\"$PATH\" && (" +
                                 one + " > one.out 2>&1 & " + one + " > two.out 2>&1 & wait) && cat one.out two.out");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "L\t.T.\nU\tNIL\nL\t.T.\nL\t.T.\nU\tNIL\nL\t.T.\n");
    for (int n : {5, 6}) {
        const std::string text = testsupport::read_bytes(native(hr::archive_copy_name("    40", n)));
        EXPECT_NE(text.find("Pracownik: NOWAK"), std::string::npos) << n << ": " << text;
    }
    EXPECT_FALSE(std::filesystem::exists(native(hr::archive_copy_name("    40", 7))));
    wa("PRACOW").go_to(record);
    EXPECT_EQ(of("    40", "NRARCHIW").number(), 6);
}

}  // namespace
