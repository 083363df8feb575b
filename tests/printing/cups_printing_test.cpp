// The page printer on a real print scheduler (a private cupsd): one job per document, what the pages hold, and the
// scheduler's refusals said as such.
#include <gtest/gtest.h>

#include "print_system_fake.hpp"
#include "printing/print_files/print_files.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "printing/printer_text.hpp"
#include "printing_fixture.hpp"
#include "private_cups.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/text/codepage.hpp"

namespace {

using printtest::PrintingTest;
using rt::operator""_cp;
using rt::Value;

// Prints through the real printer services to a scheduler that each test starts for itself, then
// examines the jobs it received. use_queue() makes a queue the current printer, and print() takes
// one document through opening, start, lines, end and closing, in that order. The jobs come back
// as PDF bytes, which pdfinfo, pdffonts and pdftotext turn into text to search. Where a refusal is
// expected, with_alert() runs the print and returns the screen as it stood while the message was
// shown.
class CupsPrinting : public PrintingTest {
protected:
    void SetUp() override {
        HR_REQUIRE_PROGRAM(printtest::have_cups_scheduler(), "cupsd, lpadmin, cupsreject or pdftotext");
        HR_START_PRIVATE_CUPS(cups, "Q");
    }
    // The keys are queued before f runs: at the message box F10 copies the screen into shot and
    // Enter then closes the box. So f must open one box; if none opens, shot stays empty.
    template <class F>
    std::string with_alert(F f) {
        std::string shot;
        c().set_key(rt::key::F10, [&](const rt::KeyCallContext&) {
            for (int r = 0; r < c().screen_rows(); ++r) shot += c().screen_text(r) + "\n";
        });
        input().push_keys({rt::key::F10, rt::key::Enter});
        f();
        return shot;
    }
    // Device, name and printer name all get the queue's name, and must be set before WININITPRN
    // opens the printer.
    static void use_queue(const std::string& name) {
        hr::PrinterModule& m = hr::printer_module();
        m.set_item(hr::prn::kDevice, Value(name));
        m.set_item(hr::prn::kName, Value(name));
        m.set_item(hr::prn::kEject, Value(false));
        m.set_printer_name(name);
    }
    // One document of the lines, each on its row.
    static bool print(const std::string& doc, const std::vector<std::string>& lines) {
        // A refused opening returns before a document is started, so there is nothing to end or
        // close.
        if (!hr::printer_services().WININITPRN("R")) return false;
        hr::STARTPRINTDOC(doc);
        int row = 0;
        for (const std::string& l : lines) {
            // Each line is placed by its row at column 0, which is why the lines carry no line
            // ends.
            hr::printer_module().printer()->set_prc(row++, 0);
            hr::PRNDEVOUT(Value(l));
        }
        hr::ENDPRINTDOC();
        hr::printer_services().WINENDPRN();
        return true;
    }
    printtest::PrivateCups cups;
};

TEST_F(CupsPrinting, EachDocumentIsOneJobWithItsLinesInTheirRows) {
    use_queue("Q");
    // The amounts are set to end in one column: "Kwota" starts after 15 characters and "100,00"
    // after 14, so both end at 20. The last line is wrapped in the tokens that switch bold on and
    // off.
    const std::vector<std::string> lines = {"Zestawienie", "Nazwisko       Kwota", "Kowalski      100,00",
                                            "~~BON   " + "Łódź żółć"_cp + "~~BOFF  "};
    ASSERT_TRUE(print("Lista płac"_cp, lines));
    // Set between the two documents, so just the second one is opened in landscape.
    hr::PRNCONFGET(hr::prn::kLandscape, Value(true));
    ASSERT_TRUE(print("Druga", {"poziomo"}));

    const std::vector<std::string> jobs = cups.jobs(2);
    ASSERT_EQ(jobs.size(), 2u) << cups.log("error_log");
    // The same A4 sheet in both jobs: width and height change places in the second.
    EXPECT_NE(printtest::pdf_info("pdfinfo", jobs[0]).find("595.276 x 841.89 pts (A4)"), std::string::npos);
    EXPECT_NE(printtest::pdf_info("pdfinfo", jobs[1]).find("841.89 x 595.276 pts (A4)"), std::string::npos);
    const std::string text = printtest::pdf_tool("pdftotext -layout", jobs[0]);
    std::istringstream in(text);
    std::vector<std::string> got;
    for (std::string l; std::getline(in, l);) got.push_back(l);
    ASSERT_GE(got.size(), 4u) << text;
    EXPECT_NE(got[0].find("Zestawienie"), std::string::npos) << text;
    // Compares the ends, not the starts: 5 characters of "Kwota" and 6 of "100,00" must lead to
    // the same column, wherever pdftotext puts the left margin.
    EXPECT_EQ(got[1].find("Kwota") + 5, got[2].find("100,00") + 6) << text;  // right edges one above the other
    EXPECT_NE(got[3].find("Łódź żółć"), std::string::npos) << text;
    EXPECT_NE(printtest::pdf_info("pdffonts", jobs[0]).find("Bold"), std::string::npos);
    // The scheduler knows the document by its name in UTF-8.
    for (int waited = 0; cups.log("page_log").find("Druga") == std::string::npos && waited < 5000; waited += 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The wait above looks for the second document for at most 50 x 100 ms = 5 s, because the
    // scheduler writes its log in its own time.
    EXPECT_NE(cups.log("page_log").find("Lista płac"), std::string::npos) << cups.log("page_log");
}

// Two ways to be refused at the opening: a queue the scheduler does not know, and a known one that
// takes no jobs. Both must name the trouble on the screen and make print() return false.
TEST_F(CupsPrinting, UnknownOrRejectingDestinationPrintsNothing) {
    use_queue("NIEMA");
    bool opened = true;
    std::string shot = with_alert([&] { opened = print("x", {"x"}); });
    EXPECT_FALSE(opened);
    EXPECT_NE(shot.find("Błąd podczas próby przygotowania do wydruku drukarki:"), std::string::npos) << shot;
    EXPECT_NE(shot.find("NIEMA"), std::string::npos) << shot;

    ASSERT_EQ(cups.admin("cupsreject Q").status, 0);
    use_queue("Q");
    shot = with_alert([&] { opened = print("x", {"x"}); });
    EXPECT_FALSE(opened);
    EXPECT_NE(shot.find("Błąd podczas próby przygotowania do wydruku drukarki:"), std::string::npos) << shot;
    // Neither attempt may have left a job behind.
    EXPECT_TRUE(cups.jobs(1, 500).empty());
}

// The queue still takes jobs when the printer is opened and stops before the document ends, so the
// opening succeeds and the refusal shows at ENDPRINTDOC. WINENDPRN is still called, as it closes
// what WININITPRN opened.
TEST_F(CupsPrinting, AQueueThatStopsTakingJobsBeforeTheEndIsSaid) {
    use_queue("Q");
    ASSERT_TRUE(hr::printer_services().WININITPRN("R"));
    hr::STARTPRINTDOC("Dokument");
    hr::PRNDEVOUT(Value("tekst"));
    ASSERT_EQ(cups.admin("cupsreject Q").status, 0);
    const std::string shot = with_alert([] { hr::ENDPRINTDOC(); });
    hr::printer_services().WINENDPRN();
    EXPECT_NE(shot.find("Błąd podczas drukowania na drukarce:"), std::string::npos) << shot;
    EXPECT_TRUE(cups.jobs(1, 500).empty());
}

TEST_F(CupsPrinting, PagesOfAPrintFileComeOutAsOneDocument) {
    use_queue("Q");
    hr::PRNCONFGET(hr::prn::kAutoFeed, Value(true));
    testsupport::write_bytes(dir() / "TRZY.PRN",
                             "Pierwsza strona\r\n\f\rDruga strona wiersz 1\r\nDruga strona wiersz 2\r\n\f\r"
                             "Trzecia strona\r\n");
    // The answers are queued before PRNPAGES asks for them. With 2 and 2 only the second of the
    // three pages, which "\f\r" divides, is printed.
    input().push_text("2");
    input().push_key(rt::key::Enter);
    input().push_text("2");
    input().push_key(rt::key::PgDn);
    hr::PRNPAGES("TRZY.PRN");
    const std::vector<std::string> jobs = cups.jobs(1);
    ASSERT_EQ(jobs.size(), 1u) << cups.log("error_log");
    const std::string text = printtest::pdf_tool("pdftotext -layout", jobs[0]);
    EXPECT_NE(text.find("Druga strona wiersz 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Druga strona wiersz 2"), std::string::npos) << text;
    EXPECT_EQ(text.find("Pierwsza"), std::string::npos) << text;
    EXPECT_EQ(text.find("Trzecia"), std::string::npos) << text;
}

}  // namespace
