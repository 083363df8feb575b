/*
 * Tests the transfer writers through the shared fixture, which runs a standard by name with
 * scripted answers for file name, folder and existing file. Most tests write a list of rows, read
 * the bytes back and compare them with hand-written lines, fixed columns or the verdict of an
 * outside tool. Others check that a refusal, a user who gives up or a failed write leaves earlier
 * files untouched. The answers object is shared by all runs of a test, so its messages must be
 * cleared and its choices reset between runs.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "common/cpxchange.hpp"
#include "runtime/text/codepage.hpp"
#include "transfer_fixture.hpp"
#include "transfers/transfer_text.hpp"
#include "transfers/writers.hpp"

namespace {

using transfertest::Row;

// The Multicash lines of the fixture, written by hand from the layout.
const char* const kMulticash[] = {
    "110,20261214,29,10201026,0,\"12102010260000110200000001\",\"34114020040000310200000002\","
    "\"FIRMA ŻÓŁW, SP. Z O.O.||ul. Długa 5|00-950 Warszawa\",\"JAN KOWALSKI||UL. ŁĄKOWA 3|30-001 KRAKÓW\",0,11402004,"
    "\"WYPŁATA, PREMIA ŚWIĄTECZNA|||\",\"\",\"\",\"51\"",
    "110,20261214,115,10201026,0,\"12102010260000110200000001\",\"56105014451000002212345678\","
    "\"FIRMA ŻÓŁW, SP. Z O.O.||ul. Długa 5|00-950 Warszawa\","
    "\"PRZEDSIĘBIORSTWO|HANDLOWO-USŁUGOWE ZĘBOWSKI I|GDAŃSK|\",0,10501445,\"FAKTURA 12/2026|||\",\"\",\"\",\"51\"",
    "110,20261214,50,10201026,0,\"12102010260000110200000001\",\"78249000050000453011112222\","
    "\"FIRMA ŻÓŁW, SP. Z O.O.||ul. Długa 5|00-950 Warszawa\",\"ANNA NOWAK|||\",0,24900005,\"ZWROT KOSZTÓW|||\","
    "\"\",\"\",\"51\"",
    "110,20261214,9999999999,10201026,0,\"12102010260000110200000001\",\"90109010140000000123456789\","
    "\"FIRMA ŻÓŁW, SP. Z O.O.||ul. Długa 5|00-950 Warszawa\",\"HURTOWNIA BETA||UL. POLNA 1|61-001 POZNAŃ\",0,10901014,"
    "\"/VAT/23,00/IDC/5260250274/INV/FV/1/2026/TXT/ZAPŁATA ZA FAKTURĘ\",\"\",\"\",\"53\"",
};

std::string cp852_lines(const std::vector<std::string>& utf8) {
    std::string out;
    for (const std::string& l : utf8) out += rt::utf8_to_cp852(l) + "\r\n";
    return out;
}

// Splits at CR LF only, so a lone CR or LF stays inside its line. A closing CR LF adds no empty
// line, while text after the last one is kept: "a\r\n" gives one line, "a\r\nb" gives two, and
// empty input gives none.
std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            out.push_back(bytes.substr(start));
            break;
        }
        out.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

class Writers : public transfertest::TransferFixture {
protected:
    // A failed run is recorded but does not stop the test, so the caller still gets whatever
    // output returns for the file. Several calls in one test may name the same file; the tests
    // below rely on the later run replacing the earlier content.
    std::string write(std::string_view standard, const std::vector<Row>& rows, const std::string& file,
                      int* count_out = nullptr) {
        int count = -1;
        EXPECT_TRUE(run(standard, transfertest::list_of(rows), count)) << standard;
        if (count_out) *count_out = count;
        return output(file);
    }
    // A command's status over the written file (its native path in place of %f).
    int check(const std::string& command, const std::string& file) {
        // The command must contain %f: without it find returns npos and replace throws. Only the
        // first %f is replaced, and the path comes quoted, so commands must not add quotes of
        // their own around it.
        std::string c = command;
        c.replace(c.find("%f"), 2, "'" + native("C:\\OUT\\" + file).string() + "'");
        return testsupport::run_command(c + " >/dev/null 2>&1").status;
    }
};

TEST_F(Writers, MulticashWritesTheLayoutAndCountsEveryTransfer) {
    int count = 0;
    const std::string got = write("Multicash", transfertest::fixture_rows(), "PRZELEWY.PLI", &count);
    // The third field is the amount in grosze, so 0.29 is written as 29 and 99999999.99 as
    // 9999999999. The fourth transfer is the one with the /VAT/ text, and its line closes with
    // "53" where the others have "51".
    EXPECT_EQ(got, cp852_lines({kMulticash[0], kMulticash[1], kMulticash[2], kMulticash[3]}));
    EXPECT_EQ(count, 4);
    // The default name offered: month letter, day, hour, minute, first digit of the seconds.
    ASSERT_FALSE(answers->offered_names.empty());
    // L is the twelfth letter, for December; then come day 14, hour 10, minute 30 and the 4 that
    // begins the seconds.
    EXPECT_EQ(answers->offered_names.front(), "L1410304");
}

TEST_F(Writers, MulticashVariantsChangeOnlyWhatTheyAreFor) {
    const std::vector<Row> rows = transfertest::fixture_rows();
    const std::string base = write("Multicash", rows, "PRZELEWY.PLI");
    // The converted base serves as the expected text, so any difference beyond the code page would
    // fail here.
    EXPECT_EQ(write("Multicash 1250", rows, "PRZELEWY.PLI"), hr::CPXCHANGE(base, hr::kCp852, hr::kCpWin1250));
    EXPECT_EQ(write("MC-bez PL", rows, "PRZELEWY.PLI"), hr::CPXCHANGE(base, hr::kCp852, hr::kCpAscii));

    std::vector<std::string> pl = lines_of(write("MultiCash+\"PL\"", rows, "PRZELEWY.PLI"));
    ASSERT_EQ(pl.size(), 4u);
    EXPECT_NE(pl[0].find(",\"PL12102010260000110200000001\",\"PL34114020040000310200000002\","), std::string::npos);
    std::vector<std::string> beta = lines_of(write("BETA", rows, "PRZELEWY.PLI"));
    // BETA drops the two leading digits of the payer's account, 12, and leaves the payee's account
    // whole. The quote in the search text matters: without it the full account would match too.
    EXPECT_NE(beta[0].find(",\"102010260000110200000001\",\"34114020040000310200000002\","), std::string::npos);
    // Only success is checked here; the content is compared in the golden tests, against the same
    // expected file as Multicash.
    write("BREBANK", rows, "PRZELEWY.BRE");
}

TEST_F(Writers, SplitLayoutNeedsAFirstRecordOfAllItems) {
    rt::Value list = transfertest::list_of({transfertest::fixture_rows()[3]});
    // This is the transfer that gives "53" and /VAT/ when its record is whole. Cut to 24 items it
    // must fall back to the ordinary "51" line, even with the item at index 15 set to true.
    list.array_items()[0].array_items().resize(24);
    list.array_items()[0].array_items()[15] = rt::Value(true);
    int count = 0;
    ASSERT_TRUE(run("Multicash", list, count));
    const std::string line = output("PRZELEWY.PLI");
    EXPECT_NE(line.find("\"51\""), std::string::npos);
    EXPECT_EQ(line.find("/VAT/"), std::string::npos);
}

TEST_F(Writers, PythonsCsvReadsFifteenFieldsFromEveryCommaLine) {
    // Latin-1 gives every byte a character, so Polish letters in any of the code pages cannot stop
    // the reader. The quoted payer name contains a comma, so the count of 15 also proves the
    // quoting. An empty file fails, because all() alone would accept it.
    const char* script =
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],encoding='latin-1',newline='')))\n"
        "sys.exit(0 if rows and all(len(r)==15 for r in rows) else 1)\n";
    testsupport::write_bytes(tmp_ / "fields.py", script);
    const struct {
        const char* standard;
        const char* file;
    } cases[] = {{"Multicash", "PRZELEWY.PLI"},        {"Multicash 1250", "PRZELEWY.PLI"},
                 {"MultiCash+\"PL\"", "PRZELEWY.PLI"}, {"BETA", "PRZELEWY.PLI"},
                 {"BREBANK", "PRZELEWY.BRE"},          {"MC-bez PL", "PRZELEWY.PLI"},
                 {"InterBRESOK", "PRZELEWY.BRE"}};
    for (const auto& c : cases) {
        write(c.standard, transfertest::fixture_rows(), c.file);
        EXPECT_EQ(check("python3 '" + (tmp_ / "fields.py").string() + "' %f", c.file), 0) << c.standard;
    }
}

TEST_F(Writers, FixedWidthRecordsKeepTheirWidthAlsoWithOverlongTexts) {
    std::vector<Row> rows = transfertest::dashed_rows();
    std::vector<Row> plain = transfertest::fixture_rows();
    // Both lists get the same overlong first row, since the cases below differ in the kind of
    // account they take.
    for (std::vector<Row>* list : {&rows, &plain}) {
        Row& r = (*list)[0];
        r.payee = std::string(200, 'N');
        // The postal code stands in the middle, so the text before it and the text after it are
        // both too long.
        r.address = std::string(120, 'A') + " 00-001 " + std::string(90, 'M');
        r.title = std::string(300, 'T');
        r.payee_bank = std::string(200, 'B');
    }
    const struct {
        const char* standard;
        const char* file;
        std::size_t width;
        bool dashed;
        int extra_lines;  // header or closing line of another width
    } cases[] = {{"Zorba", "PRZELEWY.001", 523, true, 0},
                 {"NOVUM-Bank", "PRZELEWY.imp", 691, true, 0},
                 {"GONIEC", "PRZELEWY.txt", 1060, false, 0},
                 {"TERMIT", "PRZELEWY.TXT", 336, false, 0},
                 {"PKOBP-lista", "PRZELEWY.txt", 56, true, 0}};
    for (const auto& c : cases) {
        std::string bytes = write(c.standard, c.dashed ? rows : plain, c.file);
        // This format closes with the byte 0x1A and no line end. It must go before splitting, or
        // it would count as a line one byte wide.
        if (std::string(c.standard) == "NOVUM-Bank") {
            ASSERT_FALSE(bytes.empty());
            EXPECT_EQ(bytes.back(), '\x1a');
            bytes.pop_back();
        }
        const std::vector<std::string> lines = lines_of(bytes);
        EXPECT_GE(lines.size(), 4u) << c.standard;
        for (const std::string& l : lines) EXPECT_EQ(l.size(), c.width) << c.standard;
        // Each record is its width plus CR LF, 525 bytes for Zorba. The remainder also catches a
        // missing last line end, which the split into lines cannot show.
        EXPECT_EQ(bytes.size() % (c.width + 2), 0u) << c.standard;
    }
}

TEST_F(Writers, ZorbaAddsItsTotalsInWholeGrosze) {
    std::vector<Row> rows = transfertest::dashed_rows();
    const std::vector<std::string> lines = lines_of(write("Zorba", rows, "PRZELEWY.001"));
    // A header comes before the four records, so index 2 is the second transfer.
    ASSERT_EQ(lines.size(), 5u);
    // 0.29 + 1.15 + 0.50 + 99999999.99 = 10000000193 grosze.
    EXPECT_EQ(lines[0].substr(470, 13), "0010000000193");
    // The header's check: total + A + B + C of the payer account 10201026-110200-000001.
    EXPECT_EQ(lines[0].substr(508, 15), "000010010311420");
    // The record of 1.15: the amount and its check (amount + B + A + C + D).
    EXPECT_EQ(lines[2].substr(470, 13), "0000000000115");
    EXPECT_EQ(lines[2].substr(492, 8), "20261214");
    // The account in this sum is the payer's, 10201026-110200-000001-1234: 115 + 110200 + 10201026
    // + 1 + 1234 = 10312576. The header's sum leaves out the last part, 1234: 10000000193 +
    // 10201026 + 110200 + 1 = 10010311420.
    EXPECT_EQ(lines[2].substr(508, 15), "000000010312576");
}

TEST_F(Writers, TooWideValuesRefuseTheRunAndWriteNothing) {
    const struct {
        const char* standard;
        const char* file;
        // In złote. For Zorba 100000000000.0 makes 10000000000000 grosze, 14 digits, one more than
        // its amount field of 13 holds.
        double amount;
        const char* message;
    } cases[] = {
        {"Zorba", "PRZELEWY.001", 100000000000.0, "Przelew 2: pole kwota nie mieści się w formacie Zorba"},
        {"GONIEC", "PRZELEWY.txt", 1000000000000.0, "Przelew 2: pole kwota nie mieści się w formacie GONIEC"},
        {"PKOBP-lista", "PRZELEWY.txt", 1e18, "Przelew 2: pole kwota nie mieści się w formacie PKOBP-lista"},
    };
    for (const auto& c : cases) {
        std::vector<Row> rows = transfertest::dashed_rows();
        // The second row is spoiled, so the messages, which count from 1, say "Przelew 2". The
        // first transfer is valid, which shows that one bad row refuses the whole run and that no
        // partial file remains.
        rows[1].amount = c.amount;
        answers->told.clear();
        int count = -1;
        EXPECT_FALSE(run(c.standard, transfertest::list_of(rows), count)) << c.standard;
        EXPECT_EQ(count, 0);
        ASSERT_EQ(answers->told.size(), 1u) << c.standard;
        EXPECT_EQ(answers->told[0], c.message);
        EXPECT_FALSE(rt::fs::file_exists(std::string("C:\\OUT\\") + c.file)) << c.standard;
    }
    // An account part too long for its zero-padded field.
    std::vector<Row> rows = transfertest::dashed_rows();
    // The first part has nine digits, where the bank numbers in the other accounts have eight.
    rows[0].account = "123456789-1-1-1";
    int count = 0;
    answers->told.clear();
    EXPECT_FALSE(run("Zorba", transfertest::list_of(rows), count));
    ASSERT_EQ(answers->told.size(), 1u);
    EXPECT_EQ(answers->told[0], "Przelew 1: pole rachunek odbiorcy nie mieści się w formacie Zorba");
}

TEST_F(Writers, GivingUpOrRefusingToOverwriteWritesNothing) {
    int count = -1;
    // The count starts at -1 and must come back as 0, so giving up also resets it.
    answers->give_up = true;
    EXPECT_FALSE(run("Multicash", transfertest::list_of(transfertest::fixture_rows()), count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(rt::fs::file_exists("C:\\OUT\\PRZELEWY.PLI"));

    answers->give_up = false;
    put_bytes("C:\\OUT\\PRZELEWY.PLI", "stary\r\n");
    answers->existing = hr::TransferUi::Existing::give_up;
    EXPECT_FALSE(run("Multicash", transfertest::list_of(transfertest::fixture_rows()), count));
    EXPECT_EQ(bytes_of("C:\\OUT\\PRZELEWY.PLI"), "stary\r\n");

    answers->existing = hr::TransferUi::Existing::append;
    // Only the third transfer is sent, so the result must be the old bytes followed by exactly its
    // line.
    ASSERT_TRUE(run("Multicash", transfertest::list_of({transfertest::fixture_rows()[2]}), count));
    EXPECT_EQ(bytes_of("C:\\OUT\\PRZELEWY.PLI"), "stary\r\n" + cp852_lines({kMulticash[2]}));

    // A folder that cannot take the file.
    answers->folder = "C:\\BRAK";
    answers->existing = hr::TransferUi::Existing::erase;
    answers->told.clear();
    EXPECT_FALSE(run("Multicash", transfertest::list_of(transfertest::fixture_rows()), count));
    ASSERT_EQ(answers->told.size(), 1u);
    EXPECT_EQ(answers->told[0], "Nie można utworzyć zbioru C:\\BRAK\\PRZELEWY.PLI");
}

TEST_F(Writers, AFailedWriteLeavesTheFileAsItWas) {
    const std::string old = "stary wiersz\r\n";
    put_bytes("C:\\OUT\\PRZELEWY.PLI", old);
    const rt::Value list = transfertest::list_of(transfertest::fixture_rows());
    for (auto existing : {hr::TransferUi::Existing::append, hr::TransferUi::Existing::erase}) {
        answers->existing = existing;
        // The old file takes 14 bytes and the limit leaves 100 more, less than the first Multicash
        // line needs, so the write breaks off partway. The run happens in a child process, which
        // is why its count is a local that nobody reads and only the status comes back.
        EXPECT_EQ(transfertest::with_file_limit(old.size() + 100,
                                                [&] {
                                                    int count = 0;
                                                    return run("Multicash", list, count);
                                                }),
                  1);
        // Must hold for erase as well: the old content may not be lost before the new file has
        // been written in full.
        EXPECT_EQ(bytes_of("C:\\OUT\\PRZELEWY.PLI"), old);
    }
    // A new file goes again.
    answers->name = "NOWY";
    EXPECT_EQ(transfertest::with_file_limit(100,
                                            [&] {
                                                int count = 0;
                                                return run("Multicash", list, count);
                                            }),
              1);
    EXPECT_FALSE(rt::fs::file_exists("C:\\OUT\\NOWY.PLI"));
}

TEST_F(Writers, CodePageVariantsEqualIconvOfTheCodePage852Text) {
    const std::string base = write("Multicash", transfertest::fixture_rows(), "PRZELEWY.PLI");
    // The 852 text is saved under another name first, because the next run writes to the same
    // PRZELEWY.PLI. Here iconv gives the expected bytes, independent of the program's own
    // conversion.
    testsupport::write_bytes(tmp_ / "base.txt", base);
    write("Multicash 1250", transfertest::fixture_rows(), "PRZELEWY.PLI");
    EXPECT_EQ(testsupport::run_command("iconv -f CP852 -t CP1250 '" + (tmp_ / "base.txt").string() + "'").out,
              output("PRZELEWY.PLI"));
}

TEST_F(Writers, DeutscheBankIsWellFormedXmlWithItsSpecialCharactersEscaped) {
    std::vector<Row> rows = transfertest::fixture_rows();
    rows[0].payee = "Kowalski & Syn <sp. j.> 'Ząb'";
    const std::string xml = write("DeutscheBank", rows, "PRZELEWY.xml");
    EXPECT_EQ(check("xmllint --noout %f", "PRZELEWY.xml"), 0);
    // The byte 0xB1 is ą in ISO 8859-2. The literal is split after it because the b that follows
    // is a hexadecimal digit and would otherwise be read as part of the escape.
    EXPECT_NE(xml.find("<NAZWA>Kowalski &amp; Syn &lt;sp. j.&gt; &apos;Z\xb1"
                       "b&apos;</NAZWA>"),
              std::string::npos);
    EXPECT_NE(xml.find("<KWOTA>99999999.99</KWOTA>"), std::string::npos);
    EXPECT_NE(xml.find("<KWOTA>0.29</KWOTA>"), std::string::npos);
}

TEST_F(Writers, BasetPoboryWritesZloteWithADecimalComma) {
    const std::vector<std::string> lines = lines_of(write("BASET-POBORY", transfertest::dashed_rows(), "PRZELEWY.txt"));
    ASSERT_EQ(lines.size(), 15u);
    // The same total that other formats give as 10000000193 grosze, here in złote with a comma.
    EXPECT_EQ(lines[9], "ST=100000001,93");
    // The last word of ANNA NOWAK moves to the front as the surname. The title is the fixed word
    // POBORY, whatever the transfer says.
    EXPECT_EQ(lines[13], "3;Nowak;Anna; ;24900005-4530-11112-2;0,50;POBORY;");
    // For a longer name the first word is split off and everything after it stands in the
    // surname's place.
    EXPECT_EQ(lines[12], rt::utf8_to_cp852("2;Handlowo-Usługowe Zębowski i Wspólnicy;Przedsiębiorstwo; ;"
                                           "10501445-22-12345-8;1,15;POBORY;"));
}

TEST_F(Writers, PkobpPlaceCountsThePayerLineAndItsTotalTwice) {
    const std::vector<std::string> lines = lines_of(write("PKOBP-płace", transfertest::fixture_rows(), "PRZELEWY.001"));
    ASSERT_EQ(answers->offered_names.size(), 1u);
    // The digits 1214 are the month and day of 14 December.
    EXPECT_EQ(answers->offered_names[0], "A1214INT");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1].substr(0, 40), "ID12102010260000110200000001:SO593:KO100");
    // Four transfers and the payer line make 5, and the payer line carries the total of the
    // transfers, so 10000000193 is counted twice: 20000000386.
    EXPECT_EQ(lines[6], ":5:20000000386:");
}

TEST_F(Writers, BgzListClosesWithTheLastDateAndTheTotal) {
    std::vector<Row> rows = transfertest::dashed_rows();
    const std::vector<std::string> lines = lines_of(write("BGŻ-lista", rows, "PRZELEWY.txt"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "10201026,00003102,\"00002-2\",\"1\",111,\"2026/12/14\",29");
    // The closing line has the number of transfers in second place, the payer's own account, and
    // the total with a minus sign, where the transfers' amounts are positive.
    EXPECT_EQ(lines[4], "10201026,4,\"110200-000001-1234\",\"1\",111,\"2026/12/14\",-10000000193");
}

TEST_F(Writers, TheBanksWholeExportFolderIsOffered) {
    const std::string folder = "C:\\EKSPORT\\PRZELEWY\\BANK PLATNIKA\\ODDZIAL NUMER 1\\2026";
    // Guards the test itself: with a folder of 30 characters or fewer, a name cut to that length
    // would go unnoticed.
    ASSERT_GT(folder.size(), 30u);
    // The folder has to exist before the run, since a file cannot be created in a missing one.
    rt::fs::make_dirs(folder);
    hr::ABANKINIT();
    // The key agrees with the first five digits of the payer's account, 12102. The entry holds the
    // standard and its folder, and that folder must be offered whole.
    hr::ABANKPUT("12 102", rt::Value::array(rt::Array{rt::Value("Multicash"), rt::Value(folder)}));
    answers->folder = folder;
    int count = 0;
    ASSERT_TRUE(run("Multicash", transfertest::list_of(transfertest::fixture_rows()), count));
    ASSERT_EQ(answers->offered_folders.size(), 1u);
    EXPECT_EQ(answers->offered_folders[0], folder);
    EXPECT_TRUE(rt::fs::file_exists(folder + "\\PRZELEWY.PLI"));
}

TEST_F(Writers, WritersThatWentOnAfterAFailedWriteNowStopAndKeepTheOldFile) {
    const std::string old = "stary wiersz\r\n";
    const rt::Value list = transfertest::list_of(transfertest::fixture_rows());
    const struct {
        const char* standard;
        const char* file;
    } cases[] = {{"TERMIT", "PRZELEWY.TXT"},      {"INTEGRUM", "PRZELEWY.CSV"},     {"KB24", "PRZELEWY.CSV"},
                 {"PKOBP-płace", "PRZELEWY.001"}, {"DeutscheBank", "PRZELEWY.xml"}, {"MTMS-CITIBANK", "PRZELEWY.imp"}};
    for (const auto& c : cases) {
        // Put back for every case, so each writer starts with the old file in its way. The limit
        // of 60 bytes beyond its size then makes the write fail, and the writer must report false
        // and leave these bytes.
        put_bytes("C:\\OUT\\" + std::string(c.file), old);
        // The child's result as its status: 1 for false.
        EXPECT_EQ(transfertest::with_file_limit(old.size() + 60,
                                                [&] {
                                                    int count = 0;
                                                    return run(c.standard, list, count);
                                                }),
                  1)
            << c.standard;
        EXPECT_EQ(bytes_of("C:\\OUT\\" + std::string(c.file)), old) << c.standard;
        // INTEGRUM and KB24 share PRZELEWY.CSV, so nothing of one case is left for the next.
        rt::fs::erase_file("C:\\OUT\\" + std::string(c.file));
    }
}

}  // namespace
