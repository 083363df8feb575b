// The writers' files against the expected files of tests/fixtures/transfers, written by hand from the layouts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/cpxchange.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "startup/identity.hpp"
#include "support/test_support.hpp"
#include "transfer_fixture.hpp"
#include "transfers/writers.hpp"

namespace {

// The expected bytes: each line of the UTF-8 file in the code page, ended by CR LF.
std::string expected_file(const std::string& name, int code_page) {
    // Opened in binary so that getline removes only the LF; a CR in the fixture would stay and end
    // up doubled by the CR LF added below.
    std::ifstream in(testsupport::fixtures_dir().parent_path() / "transfers" / name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::string out, line;
    while (std::getline(in, line)) {
        // The end-of-file mark some formats close with, no line end after it.
        if (line == "{EOF1A}") {
            // Skipping the rest of the loop leaves this byte without CR LF, so it can be the very
            // last byte of the expected file.
            out += '\x1a';
            continue;
        }
        // The version is filled in while the line is still UTF-8, so it passes through the same
        // conversions as the text around it.
        line = rt::fmt::strtran(line, "{ver}", hr::module_identity().ver);
        const std::string cp852 = rt::utf8_to_cp852(line);
        // Zero means the file stays in code page 852; any other number converts the 852 bytes once
        // more. The {D1} marker is plain ASCII and survives both steps, and is replaced only
        // afterwards, since a conversion could change the byte 0xD1.
        std::string bytes = code_page == 0 ? cp852 : hr::CPXCHANGE(cp852, hr::kCp852, code_page);
        // A byte the writer puts in as it is, whatever the code page.
        bytes = rt::fmt::strtran(bytes, "{D1}", "\xD1");
        // Every line gets CR LF, also a last one that has no line end in the fixture.
        out += bytes + "\r\n";
    }
    return out;
}

class WriterGolden : public transfertest::TransferFixture {
protected:
    void SetUp() override {
        transfertest::TransferFixture::SetUp();
        // Assigned after the base set-up, so these defaults win over any settings made there, and
        // the expected files do not depend on them.
        rt::settings() = rt::fmt::Settings::system_defaults();
    }
};

TEST_F(WriterGolden, FilesMatchTheHandWrittenLayouts) {
    const struct {
        const char* standard;
        bool dashed;
        const char* file;
        const char* golden;
        // The code page lets standards share one expected file: multicash.txt serves Multicash and
        // BREBANK in 852, Multicash 1250 in Windows-1250 and MC-bez PL in ASCII.
        int code_page;
    } cases[] = {
        {"InterBRESOK", false, "PRZELEWY.BRE", "interbresok.txt", 0},
        {"BGŻ-lista", true, "PRZELEWY.txt", "bgz_lista_dashed.txt", 0},
        {"PKOBP-lista", true, "PRZELEWY.txt", "pkobp_lista_dashed.txt", 0},
        {"KB24", false, "PRZELEWY.CSV", "kb24.txt", hr::kCpWin1250},
        {"INTEGRUM", false, "PRZELEWY.CSV", "integrum.txt", 0},
        {"INTEGRUM-bez PL", false, "PRZELEWY.CSV", "integrum_bez_pl.txt", 0},
        {"WBK place", false, "PRZELEWY.TXT", "wbk_place.txt", hr::kCpWin1250},
        {"PKOBP-płace", false, "PRZELEWY.001", "pkobp_place.txt", 0},
        {"DeutscheBank", false, "PRZELEWY.xml", "deutschebank.txt", hr::kCpIso8859_2},
        {"DefCOM2000", false, "PRZELEWY.txt", "defcom2000.txt", 0},
        {"SoloCorporate", false, "PRZELEWY.txt", "solocorporate.txt", 0},
        {"MTMS-CITIBANK", false, "PRZELEWY.imp", "mtms_citibank.txt", 0},
        {"HEUTHES-BASET", true, "PRZELEWY.imp", "heuthes_baset_dashed.txt", 0},
        {"Minibank-WBK", true, "PRZELEWY.unl", "minibank_wbk_dashed.txt", 0},
        {"Minibank-IBAN", false, "PRZELEWY.unl", "minibank_iban.txt", hr::kCpWin1250},
        {"Minibank-UNI", false, "PRZELEWY.uni", "minibank_uni.txt", hr::kCpWin1250},
        {"BASET-POBORY", true, "PRZELEWY.txt", "baset_pobory_dashed.txt", 0},
        {"VideoTel iPKO", false, "PRZELEWY.imp", "videotel_ipko.txt", 0},
        {"NOVUM-Bank", true, "PRZELEWY.imp", "novum_dashed.txt", 0},
        {"NetBank", false, "PRZELEWY.txt", "netbank.txt", hr::kCpWin1250},
        {"TERMIT", false, "PRZELEWY.TXT", "termit.txt", hr::kCpWin1250},
        {"GONIEC", false, "PRZELEWY.txt", "goniec.txt", hr::kCpWin1250},
        {"Zorba", true, "PRZELEWY.001", "zorba_dashed.txt", 0},
        {"BGŻ zagraniczny", false, "PRZELEWY.PLA", "bgz_zagraniczny.txt", 0},
        {"VideoTEL", false, "PRZELEWY.imp", "videotel.txt", hr::kCpWin1250},
        {"VT-MilleNet", false, "PRZELEWY.imp", "videotel_millenet.txt", hr::kCpWin1250},
        {"VideoTel bez PL", false, "PRZELEWY.imp", "videotel_bez_pl.txt", hr::kCpAscii},
        {"Multicash", false, "PRZELEWY.PLI", "multicash.txt", 0},
        {"Multicash 1250", false, "PRZELEWY.PLI", "multicash.txt", hr::kCpWin1250},
        {"MultiCash+\"PL\"", false, "PRZELEWY.PLI", "multicash_pl.txt", 0},
        {"BETA", false, "PRZELEWY.PLI", "multicash_beta.txt", 0},
        {"BREBANK", false, "PRZELEWY.BRE", "multicash.txt", 0},
        {"MC-bez PL", false, "PRZELEWY.PLI", "multicash.txt", hr::kCpAscii},
    };
    for (const auto& c : cases) {
        int count = -1;
        // The dashed flag picks the rows with old dashed accounts. It belongs to the standard:
        // Zorba, for one, refuses the plain rows.
        const rt::Value list =
            transfertest::list_of(c.dashed ? transfertest::dashed_rows() : transfertest::fixture_rows());
        // A failed run ends the whole test here, because there would be no file to compare; a
        // wrong count or wrong bytes only mark the standard and the loop goes on. Starting the
        // count at -1 shows up a writer that never sets it.
        ASSERT_TRUE(run(c.standard, list, count)) << c.standard;
        EXPECT_EQ(count, 4) << c.standard;
        const std::string got = output(c.file), want = expected_file(c.golden, c.code_page);
        EXPECT_EQ(got, want) << c.standard << "\n" << rt::cp852_to_utf8(got);
        // Many standards write the same name, such as PRZELEWY.imp. Erasing it keeps each case on
        // the path of a new file and stops a leftover from passing as the next result.
        rt::fs::erase_file("C:\\OUT\\" + std::string(c.file));
    }
}

// The comma-line writer of no standard, over the old dashed accounts it splits.
TEST_F(WriterGolden, CommaLineWriterOfNoStandardMatchesItsLayout) {
    int count = -1;
    // Calls the writer directly with a default WriterCall, without a standard's name to select it.
    ASSERT_TRUE(hr::PRZELHC(transfertest::list_of(transfertest::dashed_rows()), count, hr::WriterCall{}));
    EXPECT_EQ(count, 4);
    const std::string got = output("PRZELEWY.PLI");
    EXPECT_EQ(got, expected_file("przelhc_dashed.txt", 0)) << rt::cp852_to_utf8(got);
}

}  // namespace
