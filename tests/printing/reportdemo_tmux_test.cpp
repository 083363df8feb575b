// The destination menu in a real terminal (tmux): reportdemo's report to the printer, a print file and the screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "print_system_fake.hpp"
#include "private_cups.hpp"
#include "support/test_support.hpp"
#include "support/tmux.hpp"

namespace {

using testsupport::Tmux;

// Each test runs the reportdemo program inside a tmux session, types keys and reads the pane as a
// user would. The program works in a temporary directory, so print files land there, and it leaves
// its outcome in a result file that is read after the program has ended.
class ReportDemo : public ::testing::Test {
protected:
    void SetUp() override {
        // Both programs are checked before a test body opens a session.
        HR_REQUIRE_PROGRAM(testsupport::have_tmux(), "tmux");
        HR_REQUIRE_PROGRAM(std::filesystem::exists(demo), demo.string());
    }
    void start(Tmux& t, const std::string& args, const std::string& env = {}) {
        // The cd makes relative file names such as WYDRUK.PRN land in the temporary directory. env
        // stands before the command as a shell assignment, so it reaches only the demo. DONE is
        // echoed whatever the exit status, and the sleep keeps the shell alive long enough for the
        // pane to be read. A fatal assertion here leaves only this helper; the wait_for after each
        // call then stops the test.
        ASSERT_TRUE(t.start("cd " + tmp.path().string() + " && " + env + " TERM=xterm-256color " + demo.string() + " " +
                            args + " --result " + result.string() + "; echo DONE; sleep 60"));
    }
    // Read this only once DONE is on the pane: the program has ended by then and the file is
    // complete.
    std::string result_text() { return testsupport::read_bytes(result); }

    std::filesystem::path demo = std::filesystem::path(testsupport::program_dir()) / "reportdemo";
    // Must stay declared before result, which is built from it: members are initialised in the
    // order of their declaration.
    testsupport::TempDir tmp;
    std::filesystem::path result = tmp / "result.txt";
};

// One session goes through the three destinations, so the menu keeps its cursor between the steps
// and the arrow keys count from the entry chosen last.
TEST_F(ReportDemo, PrinterPrintFileAndScreen) {
    Tmux t("reportdemo_run");
    start(t, "--records 20 --page-length 10");
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();

    t.keys("Down Enter", 300);  // "Drukarka": the printer list is empty
    ASSERT_TRUE(t.wait_for("Brak drukarki.")) << t.pane();
    t.keys("Enter", 300);
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();

    // The cursor is still on "Drukarka", so a single Down reaches "Zbiór".
    t.keys("Down Enter", 300);  // "Zbiór" with the default name
    ASSERT_TRUE(t.wait_for("chcesz skierować wydruk:")) << t.pane();
    t.keys("Enter", 500);
    ASSERT_TRUE(t.wait_for("Obsługa zbiorów wydrukowych")) << t.pane();  // the print file is there now
    std::string out = testsupport::read_bytes(tmp / "WYDRUK.PRN");
    // rfind with position 0 can match only at the start of the text, so this checks how the file
    // begins.
    EXPECT_EQ(out.rfind("\r\n\r\nStrona 1\r\nPozycja 1\r\n", 0), 0u) << out;
    // With a page length of 10 a page holds its heading and nine items: 1 to 9, 10 to 18, then 19
    // and 20. The form feed follows the last item directly, with no line end between them.
    EXPECT_NE(out.find("Pozycja 9\f\r\r\nStrona 2\r\nPozycja 10\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Pozycja 18\f\r\r\nStrona 3\r\nPozycja 19\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Pozycja 20\r\nRazem: 20\r\nKONIEC ZESTAWIENIA   DATA: "), std::string::npos) << out;
    // Byte 9D is the Ł of code page 852; in UTF-8 the letter would take two bytes.
    EXPECT_NE(out.find("  WYKONA\x9d: "), std::string::npos) << "code page 852";
    // The first line feed must belong to a CR LF pair: with the CR at 0 it stands at 1.
    EXPECT_EQ(out.find('\n', 0), out.find("\r\n", 0) + 1);

    // Two entries up from "Zbiór", where the cursor was left.
    t.keys("Up Up Enter", 500);  // "Ekran"
    ASSERT_TRUE(t.wait_for("Zakończ_przeglądanie")) << t.pane();
    std::string pane = t.pane();
    // The space after the number keeps "Pozycja 10" to "Pozycja 18" from matching.
    EXPECT_NE(pane.find("Pozycja 1 "), std::string::npos) << pane;
    EXPECT_NE(pane.find("Pozycja 18"), std::string::npos) << pane;
    EXPECT_EQ(pane.find("Pozycja 19"), std::string::npos) << pane;
    // Ctrl-C moves the preview on instead of ending the program: item 17 is gone, 18, the last one
    // of the first screen, is still shown, and 20 has come into view.
    t.keys("C-c", 400);
    pane = t.pane();
    EXPECT_EQ(pane.find("Pozycja 17"), std::string::npos) << pane;
    EXPECT_NE(pane.find("Pozycja 18"), std::string::npos) << pane;
    EXPECT_NE(pane.find("Pozycja 20"), std::string::npos) << pane;
    t.resize(100, 30);  // the preview stays
    EXPECT_NE(t.pane().find("Pozycja 20"), std::string::npos) << t.pane();
    // The first Esc leaves the preview for the menu, the second one leaves the menu and ends the
    // program.
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("DONE")) << t.pane();
    // The result is .T. although the first choice found no printer. recno is 2, the same as when
    // Esc leaves the menu at once, so going through 20 records must not leave the table elsewhere.
    EXPECT_EQ(result_text(), "wydruk=.T.\nrecno=2\n");
}

TEST_F(ReportDemo, EscAtOnceIsFalse) {
    Tmux t("reportdemo_esc");
    start(t, "");
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("DONE")) << t.pane();
    // Leaving the menu without choosing a destination gives .F. and the same record number.
    EXPECT_EQ(result_text(), "wydruk=.F.\nrecno=2\n");
}

TEST_F(ReportDemo, PrinterOfThePrintSystem) {
    HR_REQUIRE_PROGRAM(printtest::have_cups_scheduler(), "cupsd, lpadmin, cupsreject or pdftotext");
    printtest::PrivateCups cups;
    ASSERT_TRUE(cups.start("Q")) << cups.error();
    // The CUPS client library takes its server from this variable, so the run talks to the private
    // scheduler and not to the printers of the machine.
    const std::string env = "CUPS_SERVER=" + cups.socket();
    {
        // The block destroys this session object before the one for the unknown printer is made.
        Tmux t("reportdemo_cups");
        start(t, "--records 120 --printer Q", env);
        ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
        t.keys("Down Enter", 300);  // "Drukarka"; the menu comes back afterwards
        ASSERT_EQ(cups.jobs(1).size(), 1u) << t.pane() << cups.log("error_log");
        ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
        t.keys("Escape", 600);
        ASSERT_TRUE(t.wait_for("DONE")) << t.pane();
        EXPECT_EQ(result_text(), "wydruk=.T.\nrecno=2\n");
    }
    // Read again after the program has ended: there must still be exactly one job, so leaving the
    // menu sent nothing more.
    const std::vector<std::string> jobs = cups.jobs(1);
    ASSERT_EQ(jobs.size(), 1u) << cups.log("error_log");
    const std::string& pdf = jobs[0];
    const std::string info = printtest::pdf_info("pdfinfo", pdf);
    const std::size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    // "Pages:" has six characters; stoi skips the spaces after it and stops at the end of the
    // number.
    const int pages = std::stoi(info.substr(at + 6));
    // With at least two pages the loop below also sees a heading that follows a page break.
    EXPECT_GE(pages, 2) << info;
    for (int n = 1; n <= pages; ++n) {
        const std::string page =
            printtest::pdf_tool("pdftotext -layout -f " + std::to_string(n) + " -l " + std::to_string(n), pdf);
        // The layout mode keeps the page's margins as spaces and blank lines, so the heading is
        // looked for at the first printed character.
        const std::size_t first = page.find_first_not_of(" \n");
        ASSERT_NE(first, std::string::npos) << n;
        // Compares the seven characters of "Strona " and the digits of the number: for page 12
        // that is nine characters.
        EXPECT_EQ(page.compare(first, 7 + std::to_string(n).size(), "Strona " + std::to_string(n)), 0) << page;
    }
    EXPECT_NE(printtest::pdf_info("pdffonts", pdf).find("Bold"), std::string::npos);
    const std::string text = printtest::pdf_tool("pdftotext -layout", pdf);
    std::size_t from = 0;
    for (int i = 1; i <= 120; ++i) {
        // The line end belongs to the searched text, so "Pozycja 1" is not found in "Pozycja 10".
        const std::string item = "Pozycja " + std::to_string(i) + "\n";
        const std::size_t found = text.find(item, from);
        ASSERT_NE(found, std::string::npos) << item << text;
        // No second copy may follow, as there would be if a page break repeated an item. Moving
        // from past the match then makes the next item come later, so the order is checked too.
        EXPECT_EQ(text.find(item, found + 1), std::string::npos) << item;
        from = found + item.size();
    }
    EXPECT_NE(text.find("Razem: 120", from), std::string::npos) << text;
    EXPECT_NE(text.find("WYKONAŁ:", from), std::string::npos) << text;

    // The same scheduler with a printer name it does not have: the message names the printer, the
    // menu comes back and the outcome is .F.
    Tmux t("reportdemo_cups_unknown");
    start(t, "--printer NIEMA", env);
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    t.keys("Down Enter", 300);
    ASSERT_TRUE(t.wait_for("Błąd podczas próby przygotowania do wydruku drukarki:")) << t.pane();
    EXPECT_NE(t.pane().find("NIEMA"), std::string::npos) << t.pane();
    t.keys("Enter", 300);
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("DONE")) << t.pane();
    EXPECT_EQ(result_text(), "wydruk=.F.\nrecno=2\n");
}

// "Zbiór" of the three report kinds: the file's pages as the list print, the report object and the temporary
// report make them.
TEST_F(ReportDemo, ListObjectAndTemporaryReportsIntoAPrintFile) {
    struct Case {
        const char* args;
        // The texts are bytes of code page 852, where A5 is ą. As the search goes forward only, a
        // piece after "\f" must stand past that page break: in the temporary report the sum opens
        // page 2, before item 9.
        std::vector<std::string> in_order;  // pieces found in this order; "\f" a page break
        int pages;
    } cases[] = {
        {"--report list --records 20 --page-length 20",
         {"Lista demonstracyjna", "  Lp Nazwa", "Dziesi\xa5tka 0", "  10 Pozycja 10", "Koniec dziesi\xa5tki 0: 10",
          "\f", "Dziesi\xa5tka 1", "Koniec dziesi\xa5tki 1: 10", "KONIEC RAPORTU   dnia "},
         2},
        {"--report object --records 130",
         {"Raport obiektowy", "Pozycja 60 ", "\f", "Pozycja 124 ", "\f", "Razem: 130"},
         3},
        {"--report tmp --records 12 --page-length 20",
         {"Raport tymczasowy", "Pozycja 8", "\f", "Suma", "Pozycja 9"},
         2},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.args);
        // Removes the file of the case before. Left there, it would be listed in the menu from the
        // start and could be read as this case's output.
        std::filesystem::remove(tmp / "WYDRUK.PRN");
        Tmux t("reportdemo_kinds");
        start(t, cs.args);
        ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
        // Every case starts the program anew, so the cursor is on "Ekran" and needs two steps
        // down.
        t.keys("Down Down Enter", 300);  // "Zbiór" with the default name
        ASSERT_TRUE(t.wait_for("chcesz skierować wydruk:")) << t.pane();
        t.keys("Enter", 800);
        ASSERT_TRUE(t.wait_for("Obsługa zbiorów wydrukowych")) << t.pane();  // the print file is there now
        t.keys("Escape", 600);
        ASSERT_TRUE(t.wait_for("DONE")) << t.pane();
        const std::string out = testsupport::read_bytes(tmp / "WYDRUK.PRN");
        std::size_t at = 0;
        for (const std::string& piece : cs.in_order) {
            const std::size_t found = out.find(piece, at);
            ASSERT_NE(found, std::string::npos) << piece << "\n" << out;
            at = found + piece.size();
        }
        // Form feeds stand between pages, so the count starts at 1: two of them make three pages.
        int pages = 1;
        for (char ch : out) pages += ch == '\f';
        EXPECT_EQ(pages, cs.pages);
        if (std::string(cs.args).find("object") != std::string::npos) {
            // pages of exactly 66 lines, the end line the last of page 3
            std::size_t lines = 0;
            for (std::size_t p = out.find("\r\n"); p != std::string::npos; p = out.find("\r\n", p + 2)) ++lines;
            EXPECT_EQ(lines, 3u * 66u);
            const std::size_t end = out.rfind("KONIEC WYDRUKU, DATA ");
            ASSERT_NE(end, std::string::npos);
            // The line end after the closing line is the last thing in the file, so no form feed
            // or blank line follows it.
            EXPECT_EQ(out.find("\r\n", end) + 2, out.size());
        }
        for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
            EXPECT_NE(e.path().filename().string()[0], '$') << e.path();  // no temporary table is left
    }
}

// --wrapper: the register print's hooks through CALLPRINT. "Ekran" views the temporary file, "Zbiór" writes
// WYDRUK.PRN, and the print-file manager lists, views and deletes it.
TEST_F(ReportDemo, WrapperPreviewPrintFileAndTheManager) {
    auto temp_files = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
            n += e.path().filename().string().rfind("$ps", 0) == 0;
        return n;
    };
    // The pane's line at a row.
    auto row = [](const std::string& pane, int r) {
        // Rows count from 0: for r = 3 three line feeds are passed and the text up to the next one
        // is returned.
        std::size_t at = 0;
        for (int i = 0; i < r && at != std::string::npos; ++i) at = pane.find('\n', at) + 1;
        return pane.substr(at, pane.find('\n', at) - at);
    };
    Tmux t("reportdemo_wrapper");
    start(t, "--wrapper --records 30");
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();

    t.keys("Enter", 500);  // "Ekran"
    ASSERT_TRUE(t.wait_for("Przeglądanie zbioru: $ps")) << t.pane();
    std::string pane = t.pane();
    EXPECT_NE(pane.find("Strzałki,PgUp,PgDn,Home,End, F2-szukaj, F3-ponów, Esc-wyjście"), std::string::npos) << pane;
    // Row 3 is the first text row of the viewer; the checks after Home and after the search read
    // the same row.
    EXPECT_NE(row(pane, 3).find("Pozycja 1"), std::string::npos) << pane;
    EXPECT_EQ(temp_files(), 1) << "the temporary file exists while it is viewed";
    t.keys("End", 400);
    EXPECT_NE(t.pane().find("Pozycja 30"), std::string::npos) << t.pane();
    t.keys("Home", 400);
    EXPECT_NE(row(t.pane(), 3).find("Pozycja 1 "), std::string::npos) << t.pane();
    t.keys("F2", 400);
    ASSERT_TRUE(t.wait_for("Szukanie")) << t.pane();
    // The inner quotes keep the words and their space together as one text to type, and PgDn
    // accepts the form. The lower-case text must find "Pozycja 17", so the search ignores case,
    // and the line found moves to the top row.
    t.keys("'pozycja 17' PgDn", 600);
    EXPECT_NE(row(t.pane(), 3).find("Pozycja 17"), std::string::npos) << t.pane();
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    EXPECT_EQ(temp_files(), 0) << "gone after Esc";

    t.keys("Enter", 500);  // "Ekran" again: a search that finds nothing
    ASSERT_TRUE(t.wait_for("Przeglądanie zbioru: $ps")) << t.pane();
    t.keys("F2", 400);
    ASSERT_TRUE(t.wait_for("Szukanie")) << t.pane();
    t.keys("'nic takiego' PgDn", 600);
    ASSERT_TRUE(t.wait_for("Brak: nic takiego")) << t.pane();
    // Enter closes the message and Esc then leaves the viewer, which stayed open after the failed
    // search.
    t.keys("Enter", 300);
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    EXPECT_EQ(temp_files(), 0);

    t.keys("Down Down Enter", 300);  // "Zbiór" through the wrapper
    ASSERT_TRUE(t.wait_for("chcesz skierować wydruk:")) << t.pane();
    t.keys("Enter", 800);
    ASSERT_TRUE(t.wait_for("Obsługa zbiorów wydrukowych")) << t.pane();
    const std::string out = testsupport::read_bytes(tmp / "WYDRUK.PRN");
    // Through the wrapper the file begins with the first record, without the blank lines and page
    // heading of the plain report.
    EXPECT_EQ(out.rfind("Pozycja 1\r\nPozycja 2\r\n", 0), 0u) << out;
    EXPECT_NE(out.find("Pozycja 30"), std::string::npos) << out;

    // End goes to the last menu entry, which is the manager while a print file exists.
    t.keys("End Enter", 500);  // the manager
    ASSERT_TRUE(t.wait_for("Wybierz zbiór:")) << t.pane();
    EXPECT_NE(t.pane().find("WYDRUK.PRN"), std::string::npos) << t.pane();
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("Wybrany zbiór: WYDRUK.PRN")) << t.pane();
    // The size shown must be the number of bytes just read from the file.
    EXPECT_NE(t.pane().find("rozmiar: " + std::to_string(out.size())), std::string::npos) << t.pane();
    t.keys("Enter", 500);  // "Przeglądaj"
    ASSERT_TRUE(t.wait_for("Przeglądanie zbioru: WYDRUK.PRN")) << t.pane();
    t.keys("Escape", 500);
    ASSERT_TRUE(t.wait_for("Wybierz zbiór:")) << t.pane();
    // Leaving the viewer leads back to the list of files, not to the actions, so the file has to
    // be chosen again.
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("Wybrany zbiór: WYDRUK.PRN")) << t.pane();
    t.keys("Right Enter", 600);  // "Usuń": no file is left, the manager ends
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    EXPECT_FALSE(std::filesystem::exists(tmp / "WYDRUK.PRN"));
    // With the last print file gone its entry disappears from the menu as well.
    EXPECT_EQ(t.pane().find("Obsługa zbiorów wydrukowych"), std::string::npos) << t.pane();
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("DONE")) << t.pane();
}

// "Drukuj strony" 2 to 2 of a three-page print file on a printer of the print system.
TEST_F(ReportDemo, ManagerPrintsARangeOfPages) {
    HR_REQUIRE_PROGRAM(printtest::have_cups_scheduler(), "cupsd, lpadmin, cupsreject or pdftotext");
    printtest::PrivateCups cups;
    ASSERT_TRUE(cups.start("Q")) << cups.error();
    // Written before the program starts, so the manager is in the first menu. Two form feeds
    // divide the text into three pages.
    testsupport::write_bytes(tmp / "TRZY.PRN",
                             "Pierwsza strona\r\n\f\rDruga strona wiersz 1\r\nDruga strona wiersz 2\r\n\f\r"
                             "Trzecia strona\r\n");
    Tmux t("reportdemo_pages");
    start(t, "--wrapper --printer Q", "CUPS_SERVER=" + cups.socket());
    ASSERT_TRUE(t.wait_for("Obsługa zbiorów wydrukowych")) << t.pane();
    t.keys("End Enter", 500);
    ASSERT_TRUE(t.wait_for("Wybierz zbiór:")) << t.pane();
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("Wybrany zbiór: TRZY.PRN")) << t.pane();
    t.keys("Right Right Enter", 500);  // "Drukuj strony"
    ASSERT_TRUE(t.wait_for("Wydruk stron zbioru: TRZY.PRN")) << t.pane();
    // The first 2 is the page to start from, Enter moves to the last page, also 2, and PgDn
    // accepts the form.
    t.keys("2 Enter 2 PgDn", 600);
    const std::vector<std::string> jobs = cups.jobs(1);
    ASSERT_EQ(jobs.size(), 1u) << t.pane() << cups.log("error_log");
    const std::string text = printtest::pdf_tool("pdftotext -layout", jobs[0]);
    EXPECT_NE(text.find("Druga strona wiersz 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Druga strona wiersz 2"), std::string::npos) << text;
    // Neither neighbour may be printed, so a range that is off by one at either end fails here.
    EXPECT_EQ(text.find("Pierwsza"), std::string::npos) << text;
    EXPECT_EQ(text.find("Trzecia"), std::string::npos) << text;
    // Printing keeps the file, so the manager returns to its list and needs an Esc of its own.
    ASSERT_TRUE(t.wait_for("Wybierz zbiór:")) << t.pane();
    t.keys("Escape", 500);
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("DONE")) << t.pane();
}

}  // namespace
