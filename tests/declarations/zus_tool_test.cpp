// xbtool zus on the tables of its current folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.hpp"
#include "zus_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the command-line tool as a separate process on prepared tables and judges it by exit
// status, output and the bytes of the file it writes. SetUp commits the tables first, because the
// other process reads them from disk and not from the test's memory. A test builds its command
// with zus and out_path and reads the result back with file. Status 0 goes with a written file, 1
// with refused data or a refused target, 2 with bad arguments.
class ZusTool : public ZusFixture {
protected:
    void SetUp() override {
        HR_REQUIRE_PROGRAM(testsupport::program_built("xbtool"), "xbtool in " + testsupport::program_dir());
        ZusFixture::SetUp();
        // Person 1 has an empty PESEL and a document number with a space, which the forms are
        // expected to show as ABC123456. Person 22 changes only the surname and relies on person()
        // for the rest.
        person("     1", {{"PESEL", V("")}, {"DO_NR", V("ABC 123456")}});
        person("    22", {{"NAZWISKO", V("NOWAK")}});
        // The order of adding gives the member numbers: PIOTR is 1, ZOFIA 2 and JAN 3, which the
        // --members test counts on.
        member("    22", "NOWAK", "PIOTR", D(1995, 8, 20));
        member("    22", "NOWAK", "ZOFIA", D(2005, 2, 3));
        member("    22", "NOWAK", "JAN", D(2012, 4, 4));
        ws().commit_all();
    }
    // The work folder becomes the tool's current one, and 2>&1 brings error messages into the
    // output that the tests search. The arguments reach the shell as they are, so a path must
    // bring its own quotes, as out_path does.
    testsupport::CommandResult zus(const std::string& args) {
        return testsupport::run_command("cd '" + native("C:\\WORK").string() + "' && DOVUR_ROOT='" +
                                        tmp_.path().string() + "' " + testsupport::program_dir() + "/xbtool zus " +
                                        args + " 2>&1");
    }
    // The name goes without an extension: the tool adds .xml, and file() looks for it there.
    std::string out_path(const char* name) const { return "'" + (native("C:\\EXPL") / name).string() + "'"; }
    std::string file(const char* name) const { return bytes_of(std::string("C:\\EXPL\\") + name + ".xml"); }
    static bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
};

TEST_F(ZusTool, ZuaForTheNumbersInTheirOrderWithAndWithoutTheIdentifier) {
    // The numbers are typed without the padding of the stored ones. Putting 22 before 1 reverses
    // the table order, so the check can tell the order of the arguments from that of the rows.
    auto r = zus("--identifier ZUA " + out_path("ZUA") + " 22 1");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "Utworzono zbiór C:\\EXPL\\ZUA.xml")) << r.out;
    std::string xml = file("ZUA");
    const std::size_t nowak = xml.find("NOWAK"), kowalska = xml.find("KOWALSKA");
    ASSERT_NE(nowak, std::string::npos);
    ASSERT_NE(kowalska, std::string::npos);
    EXPECT_LT(nowak, kowalska);
    EXPECT_TRUE(has(xml, "<p4>ABC123456</p4>"));
    // Without the box the identifier is still given to a person without a PESEL, not to one with it.
    r = zus("--replace ZUA " + out_path("ZUA") + " 22 1");
    EXPECT_EQ(r.status, 0) << r.out;
    xml = file("ZUA");
    ASSERT_NE(xml.find("<p4>ABC123456</p4>"), std::string::npos);
    // find and rfind agree only when the text occurs once. Together with the next check, which
    // wants it after the start of document 1002, it can belong only to the second person given,
    // number 1.
    EXPECT_EQ(xml.find("ABC123456"), xml.rfind("ABC123456"));
    EXPECT_GT(xml.find("ABC123456"), xml.find("id_dokumentu=\"1002\""));
}

TEST_F(ZusTool, TheOtherFormsAndChosenMembers) {
    EXPECT_EQ(zus("ZZA " + out_path("ZZA") + " 1").status, 0);
    EXPECT_TRUE(has(file("ZZA"), "<ZUSZZA id_dokumentu=\"2001\">"));
    EXPECT_TRUE(has(file("ZZA"), "<p4>ABC123456</p4>")) << "the identifier box as preset";
    EXPECT_EQ(zus("ZWUA " + out_path("ZWUA") + " 22").status, 0);
    EXPECT_TRUE(has(file("ZWUA"), "<ZUSZWUA id_dokumentu=\"3001\">"));
    auto r = zus("--members 3,1 ZCNA " + out_path("ZCNA") + " 22");
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string xml = file("ZCNA");
    const std::size_t jan = xml.find("<p8>JAN</p8>"), piotr = xml.find("<p8>PIOTR</p8>");
    ASSERT_NE(jan, std::string::npos);
    ASSERT_NE(piotr, std::string::npos);
    EXPECT_LT(jan, piotr);
    EXPECT_FALSE(has(xml, "ZOFIA"));
    EXPECT_TRUE(has(xml, "<IV id_bloku=\"2\">"));
    // Without --members all three are written, so the last block is number 3.
    EXPECT_EQ(zus("ZCNA " + out_path("ZCNA2") + " 22").status, 0);
    EXPECT_TRUE(has(file("ZCNA2"), "<IV id_bloku=\"3\">"));
}

TEST_F(ZusTool, AFolderOutsideTheInstallationGetsTheSameDocument) {
    // The country is stored by its name, and the document is expected to hold the adjective
    // NIEMIECKIE instead.
    person("    30", {{"KRAJ", V("Niemcy")}});
    ws().commit_all();
    ASSERT_EQ(zus("ZUA " + out_path("ZUA") + " 30").status, 0);
    const std::string inside = file("ZUA");
    EXPECT_TRUE(has(inside, "NIEMIECKIE")) << inside;
    EXPECT_TRUE(has(inside, "1234567890")) << "the payer's NIP: " << inside;

    testsupport::TempDir outside;
    // The name has a letter outside ASCII, which must survive both in the file name and in the
    // message.
    const fs::path target = outside.path() / "zgłoszenie";
    auto r = zus("ZUA '" + target.string() + "' 30");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "Utworzono zbiór " + target.string() + ".xml")) << r.out;
    EXPECT_EQ(testsupport::read_bytes(target.string() + ".xml"), inside);
    // The same command without --replace now meets the file it has just written.
    r = zus("ZUA '" + target.string() + "' 30");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, target.string() + ".xml")) << "the existing file named as it is: " << r.out;
}

TEST_F(ZusTool, RefusalsAndBadArguments) {
    // Person 1 exists and 77 does not: one unknown number is enough for no file to be written at
    // all.
    auto r = zus("ZUA " + out_path("ZUA") + " 1 77");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, "77")) << r.out;
    EXPECT_FALSE(fs::exists(native("C:\\EXPL\\ZUA.xml")));

    put_bytes("C:\\EXPL\\ZZA.xml", "old");
    r = zus("ZZA " + out_path("ZZA") + " 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, "istnieje")) << r.out;
    EXPECT_EQ(file("ZZA"), "old");

    // In turn: nothing at all, a form without target and number, an unknown form, two persons for
    // ZZA, member 0 where counting starts at 1, --members with a form other than ZCNA, and an
    // unknown option.
    for (const char* bad : {"", "ZUA", "XYZ /tmp/x 1", "ZZA /tmp/x 1 2", "--members 0 ZCNA /tmp/x 22",
                            "--members 1 ZUA /tmp/x 22", "--nope ZUA /tmp/x 1"})
        EXPECT_EQ(zus(bad).status, 2) << bad;
}

}  // namespace
