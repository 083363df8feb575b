// reportdemo in a real terminal (tmux): the report into an XML spreadsheet, a CSV file and a workbook with the
// default names, and into a PDF file through the PDF emulator configuration.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.hpp"
#include "support/tmux.hpp"

namespace {

using testsupport::Tmux;

// A new fixture, and with it a new temporary directory, serves each test, so the fixed default
// file names of one run can't be mistaken for those of another.
class SpreadsheetDemo : public ::testing::Test {
protected:
    void SetUp() override {
        HR_REQUIRE_PROGRAM(testsupport::have_tmux(), "tmux");
        HR_REQUIRE_PROGRAM(std::filesystem::exists(demo), demo.string());
    }
    // The demo runs inside the temporary directory, so files saved under a bare default name land
    // where file() looks for them. The semicolon before the echo prints DONE whatever the demo's
    // exit status, and the sleep keeps the session open so that the pane can still be read. A
    // failed ASSERT_TRUE here leaves only this helper; the caller's next wait_for has to stop the
    // test.
    void start(Tmux& t, const std::string& args) {
        ASSERT_TRUE(t.start("cd " + tmp.path().string() + " && TERM=xterm-256color " + demo.string() + " " + args +
                            " --result " + (tmp / "result.txt").string() + "; echo DONE; sleep 60"));
    }
    std::string file(const std::string& name) { return testsupport::read_bytes(tmp / name); }

    std::filesystem::path demo = std::filesystem::path(testsupport::program_dir()) / "reportdemo";
    testsupport::TempDir tmp;
};

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

TEST_F(SpreadsheetDemo, XmlCsvAndWorkbookWithTheDefaultNames) {
    Tmux t("sheetdemo");
    start(t, "--records 3");
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();

    // The three exports depend on their order: the menu comes back standing on the entry last
    // chosen, so a single Down later reaches the CSV entry and another one the workbook.
    t.keys("Down Down Down Enter", 400);  // "Zbiór XML"
    ASSERT_TRUE(t.wait_for("Format daty:")) << t.pane();
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("Wybór pliku XML")) << t.pane();
    EXPECT_NE(t.pane().find("DEZA_raport"), std::string::npos) << t.pane();
    t.keys("Enter", 600);
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    const std::string xml = file("DEZA_raport.XML");
    EXPECT_EQ(count(xml, "<Row "), 4u) << xml;  // three rows and the empty one
    // Three records of seven fields make 21; the empty row adds no plain cell.
    EXPECT_EQ(count(xml, "<Cell>"), 21u);
    // Values grow with the record number: 2 x 1234.50 = 2469.00 comes from the second record, 3 x
    // 0.25 = 0.75 from the third.
    EXPECT_NE(xml.find("<Data ss:Type=\"Number\">2469.00</Data>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Data ss:Type=\"Number\">0.75</Data>"), std::string::npos);
    EXPECT_NE(xml.find("<Data ss:Type=\"String\">09-01-25</Data>"), std::string::npos);
    EXPECT_NE(xml.find("Kowalski &amp; Syn; &quot;Łódź&quot; &lt;b&gt;"), std::string::npos);
    // Page headings and totals belong to the printed report and must not reach the data rows.
    EXPECT_EQ(xml.find("Strona"), std::string::npos);
    EXPECT_EQ(xml.find("Razem"), std::string::npos);

    t.keys("Down Enter", 400);  // "Zbiór CSV"
    ASSERT_TRUE(t.wait_for("Format daty:")) << t.pane();
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("Wybór pliku CSV")) << t.pane();
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("Wybierz separator:")) << t.pane();
    // tmux takes a semicolon at the end of an argument as its command separator, so it is sent
    // escaped, and the quotes keep the backslash from the shell.
    t.keys("'\\;' Enter", 600);
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    // The text is in code page 1250 here, unlike the UTF-8 of the XML. The d is written \x64
    // because a plain d would be read as one more digit of \xF3. The field holding the separator
    // is quoted, with its inner quotes doubled.
    EXPECT_EQ(file("DEZA_raport.CSV"),
              "1;Pozycja 1;1234.50;0.25;09-01-23;\"Kowalski & Syn; \"\"\xA3\xF3\x64\x9F\"\" <b>\";=1+2\r\n"
              "2;Pozycja 2;2469.00;0.50;09-01-24;\"Kowalski & Syn; \"\"\xA3\xF3\x64\x9F\"\" <b>\";=1+2\r\n"
              "3;Pozycja 3;3703.50;0.75;09-01-25;\"Kowalski & Syn; \"\"\xA3\xF3\x64\x9F\"\" <b>\";=1+2\r\n");

    t.keys("Down Enter", 400);  // "Excel"
    ASSERT_TRUE(t.wait_for("Format daty:")) << t.pane();
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("Wybór pliku XLSX")) << t.pane();
    t.keys("Enter", 600);
    ASSERT_TRUE(t.wait_for("Otworzyć MS Excel ?")) << t.pane();
    t.keys("Right Enter", 600);  // "Nie"
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    EXPECT_TRUE(std::filesystem::exists(tmp / "DEZA_raport.XLSX"));
    t.keys("Escape", 600);
    // The result file is compared only once DONE shows that the demo has ended.
    ASSERT_TRUE(t.wait_for("DONE")) << t.pane();
    EXPECT_EQ(file("result.txt"), "wydruk=.T.\nrecno=2\n");

    // Without LibreOffice the test ends here, with the checks above still counting.
    if (testsupport::run_command("command -v soffice >/dev/null").status != 0) return;
    // A profile of its own keeps the conversion apart from the user's LibreOffice settings and
    // running instances. The filter numbers ask for comma, double quote and UTF-8.
    const auto r = testsupport::run_command("cd '" + tmp.path().string() +
                                            "' && soffice -env:UserInstallation=file://" + (tmp / "lo").string() +
                                            " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' "
                                            "--outdir out DEZA_raport.XLSX >/dev/null 2>&1");
    ASSERT_EQ(r.status, 0);
    const std::string csv = file("out/DEZA_raport.csv");
    EXPECT_EQ(count(csv, "\n"), 3u) << csv;
    // A live formula would convert to 3; the text 1+2 after a space shows that the cell holds a
    // string.
    EXPECT_NE(csv.find("3,Pozycja 3,3703.5,0.75,09-01-25,\"Kowalski & Syn; \"\"Łódź\"\" <b>\", 1+2"), std::string::npos)
        << csv;
}

TEST_F(SpreadsheetDemo, EscInTheSaveDialogRunsNothing) {
    Tmux t("sheetdemo_esc");
    start(t, "--records 3");
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    t.keys("Down Down Down Enter", 400);
    ASSERT_TRUE(t.wait_for("Format daty:")) << t.pane();
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("Wybór pliku XML")) << t.pane();
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("DONE")) << t.pane();
    // Checked after the demo has ended, so a late write would be noticed as well.
    EXPECT_FALSE(std::filesystem::exists(tmp / "DEZA_raport.XML"));
}

TEST_F(SpreadsheetDemo, PdfFileOfTwoPagesLosesNoLine) {
    HR_REQUIRE_PROGRAM(testsupport::run_command("command -v pdftotext >/dev/null").status == 0, "pdftotext");
    Tmux t("pdfdemo");
    start(t, "--pdf --records 100");
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    t.keys("Down Enter", 400);  // "Drukarka"
    ASSERT_TRUE(t.wait_for("Wybór pliku PDF")) << t.pane();
    EXPECT_NE(t.pane().find("DEZA_raport"), std::string::npos) << t.pane();
    t.keys("Enter", 1000);
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("DONE")) << t.pane();
    const std::string pdf = (tmp / "DEZA_raport.PDF").string();
    const auto info = testsupport::run_command("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;
    const std::string text = testsupport::run_command("pdftotext -layout '" + pdf + "' -").out;
    // The line break after the number keeps "Pozycja 1" from being satisfied by "Pozycja 10", so a
    // line lost at the page break is reported by its own number.
    for (int i = 1; i <= 100; ++i)
        EXPECT_NE(text.find("Pozycja " + std::to_string(i) + "\n"), std::string::npos) << i << "\n" << text;
    EXPECT_NE(text.find("Razem: 100"), std::string::npos) << text;
    EXPECT_NE(text.find("KONIEC ZESTAWIENIA"), std::string::npos) << text;
    // No scratch printer output stays behind.
    for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
        EXPECT_EQ(e.path().filename().string().find("$pdf"), std::string::npos) << e.path();
}

}  // namespace
