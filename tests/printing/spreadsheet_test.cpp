// Spreadsheet output: the cell rules, the XML and CSV files byte for byte, the workbook, the destinations with their
// dialogs, and what real spreadsheet programs read back from the files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include "common/alert_hook.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "printing/printing_fixture.hpp"
#include "printing/spreadsheet/cells.hpp"
#include "printing/spreadsheet/spreadsheet_output.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/settings.hpp"
#include "runtime/fs/fault.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "startup/program/program.hpp"

namespace {

using printtest::PrintingTest;
using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

// Builds the array value that the output functions take as one spreadsheet row. The cells stay
// texts, so deciding which of them are numbers is left to the code under test.
Value row(std::initializer_list<std::string> cells) {
    Value a = Value::array(0);
    for (const std::string& c : cells) a.array_items().push_back(Value(c));
    return a;
}

// ---- cell rules

TEST(SpreadsheetCells, NumericTest) {
    // The date format is a setting shared by the whole process, so the test sets it itself and
    // does not rely on what ran before.
    rt::fmt::set_date_format(rt::settings(), "yyyy.mm.dd");
    // A sign counts only in front, a comma needs digits on both sides and may occur once, while
    // dots may repeat as thousands marks. Spaces around the text are ignored, but one inside it is
    // not.
    struct Case {
        const char* text;
        bool numeric;
    } cases[] = {
        {"+5", true},          {"12,50", true},     {"1.234,56", true}, {" 8.00 ", true}, {"-3", true},
        {"5-", false},         {"1-2", false},      {",5", false},      {"5,", false},    {"1,2,3", false},
        {"2009.01.23", false}, {"1.234.567", true}, {"", false},        {"12a", false},   {"1 2", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hr::ISVALUENUMERIC(c.text), c.numeric) << c.text;
}

TEST(SpreadsheetCells, NumbersReadWithTheirDecimalSeparator) {
    rt::fmt::set_date_format(rt::settings(), "yyyy.mm.dd");
    // The number comes back as text with a dot, so its decimals survive: "8.00" keeps both zeros.
    // In "1.234,56" the comma comes last and is the decimal separator; the dot is dropped, giving
    // "1234.56". Dots that repeat between groups of three are thousands marks, so "1.234.567"
    // becomes "1234567".
    struct Case {
        const char* text;
        const char* number;  // nullptr: not a number
    } cases[] = {
        {"1.234,56", "1234.56"},
        {"12.5", "12.5"},
        {"0.25", "0.25"},
        {"8.00", "8.00"},
        {"1.234.567", "1234567"},
        {"12,50", "12.50"},
        {"+5", "5"},
        {"-7,5", "-7.5"},
        {"2009.01.23", nullptr},
        {"-", nullptr},
        {".", nullptr},
        {"Kowalski", nullptr},
        // the later of a comma and a dot is the decimal separator
        {"1,234.56", "1234.56"},
        {"-1.234.567,8", "-1234567.8"},
        // digits that only identify keep their zeros and every digit: texts
        {"02211512345", nullptr},
        {"007", nullptr},
        {"12345678901234567890123456", nullptr},
        {"0", "0"},
        {"0,500", "0.500"},
        {"-0.5", "-0.5"},
        {"123456789012345", "123456789012345"},
        // thousands marks only between groups of three: a date in another format stays a text
        {"01.03.2024", nullptr},
        {"1.23,5", nullptr},
        {"12,345.6", "12345.6"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> n = hr::cell_number(c.text);
        if (c.number) {
            // Fatal, because the next line reads the value and an empty optional has none.
            ASSERT_TRUE(n) << c.text;
            EXPECT_EQ(*n, c.number) << c.text;
        } else {
            EXPECT_FALSE(n) << c.text;
        }
    }
}

TEST(SpreadsheetCells, ConversionHelpersAsDefined) {
    // COMADOT exchanges the two marks and DELSEP removes the one it is given, so together they
    // take "1.234,56" through "1,234.56" to "1234.56".
    EXPECT_EQ(hr::COMADOT("1.234,56"), "1,234.56");
    EXPECT_EQ(hr::DELSEP("1,234.56", ","), "1234.56");
    // The ampersands of the new entities must not be escaped again: "<" gives "&lt;" and not
    // "&amp;lt;".
    EXPECT_EQ(hr::PREDEFENT("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
}

// The three formats treat the same text differently, so each has its own expectations: XML types
// the cell, CSV quotes it, and the workbook keeps a number beside the text.
TEST(SpreadsheetCells, XmlCsvAndWorkbookCells) {
    rt::fmt::set_date_format(rt::settings(), "yyyy.mm.dd");
    EXPECT_EQ(hr::xml_cell("Kowalski"), "<Cell>\r\n<Data ss:Type=\"String\">Kowalski</Data>\r\n</Cell>\r\n");
    EXPECT_EQ(hr::xml_cell("1.234,56"), "<Cell>\r\n<Data ss:Type=\"Number\">1234.56</Data>\r\n</Cell>\r\n");
    EXPECT_EQ(hr::xml_cell("2009.01.23"), "<Cell>\r\n<Data ss:Type=\"String\">2009.01.23</Data>\r\n</Cell>\r\n");
    // Control characters would make the file unreadable; TAB, LF and CR stay.
    EXPECT_EQ(hr::xml_cell(std::string("a\x01"
                                       "b\tc\x1f")),
              "<Cell>\r\n<Data ss:Type=\"String\">ab\tc</Data>\r\n</Cell>\r\n");

    // The comma flag chooses the decimal mark: "1.234,56" gives "1234.56" or "1234,56", without
    // the thousands mark in both. Quotes appear only around a cell with the separator, a quote or
    // a line break, and an inner quote is doubled. "a,b" stays bare because the separator here is
    // a semicolon.
    struct Csv {
        const char* text;
        bool comma;
        const char* out;
    } csv[] = {
        {"Kowalski", false, "Kowalski"},
        {"1.234,56", false, "1234.56"},
        {"1.234,56", true, "1234,56"},
        {"2009.01.23", false, "2009.01.23"},
        {"12.5", true, "12,5"},
        {"0.25", false, "0.25"},
        {"+5", false, "+5"},
        {"a;b", false, "\"a;b\""},
        {"a\"b", false, "\"a\"\"b\""},
        {"a,b", false, "a,b"},
        {"x\r\ny", false, "\"x\r\ny\""},
    };
    for (const Csv& c : csv) EXPECT_EQ(hr::csv_cell(c.text, ';', c.comma), c.out) << c.text;

    // A space takes the place of the leading "=", so the cell is a text and not a formula.
    EXPECT_EQ(hr::workbook_cell("=1+2").text, " 1+2");
    EXPECT_FALSE(hr::workbook_cell("=1+2").number);
    // value_or turns a missing number into 0, so the check fails with a plain mismatch.
    EXPECT_EQ(hr::workbook_cell("12.5").number.value_or(0), 12.5);
    EXPECT_EQ(hr::workbook_cell("1.234,56").number.value_or(0), 1234.56);
}

// ---- files

class SpreadsheetFiles : public PrintingTest {
protected:
    SpreadsheetFiles() {
        // Alerts are collected here, so a test can check both their wording and their number.
        hr::set_alert_hook([this](std::string_view m) { alerts.push_back(std::string(m)); });
        rt::fmt::set_date_format(rt::settings(), "yyyy.mm.dd");
    }
    // A report as the engines send it to a spreadsheet: a heading line (text), rows of cells, a closing line.
    void send(const std::vector<Value>& rows) {
        // Output must go to the printer device while the report is sent; the screen is put back at
        // the end so that later output does not go there. Only the arrays are expected in the
        // file: the heading and the closing text leave no trace in it.
        rt::output_device().set_device(rt::DeviceKind::Printer);
        hr::WINDEVPOS(1, 0);
        hr::WINDEVOUT(Value("Nagłówek raportu"_cp));
        for (const Value& r : rows) hr::WINDEVOUT(r);
        hr::WINDEVOUT(Value("Razem"));
        rt::output_device().set_device(rt::DeviceKind::Screen);
    }
    // Alert texts in the order they were raised.
    std::vector<std::string> alerts;
};

const std::string kXmlEnd = "</Table>\r\n</ss:Worksheet>\r\n</Workbook>\r\n";
// The start of a row. The XML driver leaves a new row open after each one it ends, so a file
// closes with an empty row before the end tags.
const std::string kRowStart = "<Row ss:AutoFitHeight=\"0\" ss:Height=\"12.8409\">\r\n";

TEST_F(SpreadsheetFiles, XmlFileByteForByte) {
    auto d = std::make_shared<hr::TXMLDrvr>();
    ASSERT_TRUE(d->Create("RAPORT.XML"));
    // From here to the call with nullptr, printer output goes to this driver.
    hr::output_routing().set_spreadsheet(d);
    send({row({"Kowalski & Syn; \"Łódź\" <b> 'x'"_cp, "1.234,56", "2009.01.23"})});
    hr::output_routing().set_spreadsheet(nullptr);
    // The file is compared only after this call, when its closing tags are expected to be there.
    d->Destroy();
    // The one row sent, then the empty row. Markup characters are escaped, the text is UTF-8,
    // "1.234,56" becomes the number 1234.56, and the date stays a text.
    const std::string expected = hr::TXMLDrvr::header() + kRowStart +
                                 "<Cell>\r\n<Data ss:Type=\"String\">Kowalski &amp; Syn; &quot;" +
                                 rt::cp852_to_utf8("Łódź"_cp) +
                                 "&quot; &lt;b&gt; &apos;x&apos;</Data>\r\n</Cell>\r\n"
                                 "<Cell>\r\n<Data ss:Type=\"Number\">1234.56</Data>\r\n</Cell>\r\n"
                                 "<Cell>\r\n<Data ss:Type=\"String\">2009.01.23</Data>\r\n</Cell>\r\n</Row>\r\n" +
                                 kRowStart + "</Row>\r\n" + kXmlEnd;
    EXPECT_EQ(testsupport::read_bytes(dir() / "RAPORT.XML"), expected);
    // Fifteen header lines, the x namespace line closing the start tag.
    const std::string h = hr::TXMLDrvr::header();
    EXPECT_EQ(std::count(h.begin(), h.end(), '\n'), 15);
    EXPECT_NE(h.find("xmlns:x=\"urn:schemas-microsoft-com:office:excel\">\r\n"), std::string::npos);
    // An independent parser confirms that the file is well formed; its messages are merged into
    // the output, so a failure shows them.
    const auto r = testsupport::run_command("xmllint --noout '" + (dir() / "RAPORT.XML").string() + "' 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(SpreadsheetFiles, EmptyReportsGiveTheHeaderWithOneEmptyRowAndAnEmptyCsvFile) {
    auto x = std::make_shared<hr::TXMLDrvr>();
    ASSERT_TRUE(x->Create("PUSTY.XML"));
    hr::output_routing().set_spreadsheet(x);
    // No rows, but the heading and closing texts are still sent, so the empty files also show that
    // these are left out.
    send({});
    hr::output_routing().set_spreadsheet(nullptr);
    x->Destroy();
    EXPECT_EQ(testsupport::read_bytes(dir() / "PUSTY.XML"),
              hr::TXMLDrvr::header() + kRowStart + "</Row>\r\n" + kXmlEnd);

    auto c = std::make_shared<hr::TCSVDrvr>(';');
    ASSERT_TRUE(c->Create("PUSTY.CSV", false));
    hr::output_routing().set_spreadsheet(c);
    send({});
    hr::output_routing().set_spreadsheet(nullptr);
    c->Destroy();
    EXPECT_EQ(testsupport::read_bytes(dir() / "PUSTY.CSV"), "");
}

TEST_F(SpreadsheetFiles, CsvFileInWindows1250WithQuotingOnlyWhereNeeded) {
    for (bool comma : {false, true}) {
        auto c = std::make_shared<hr::TCSVDrvr>(';', comma);
        // The second pass writes to the same name. Comparing the whole content also shows that
        // nothing of the first pass remains.
        ASSERT_TRUE(c->Create("R.CSV", false));
        hr::output_routing().set_spreadsheet(c);
        send({row({"Żółć"_cp, "1.234,56", "2009.01.23"}), row({"a;b", "x\"y", "12.5"})});
        hr::output_routing().set_spreadsheet(nullptr);
        c->Destroy();
        // The source text is in code page 852, so the expected bytes are converted to 1250 in the
        // same way as the file's should be.
        const std::string zolc = rt::convert("Żółć"_cp, rt::CodePage::Cp852, rt::CodePage::Cp1250);
        const std::string expected = comma ? zolc + ";1234,56;2009.01.23\r\n\"a;b\";\"x\"\"y\";12,5\r\n"
                                           : zolc + ";1234.56;2009.01.23\r\n\"a;b\";\"x\"\"y\";12.5\r\n";
        EXPECT_EQ(testsupport::read_bytes(dir() / "R.CSV"), expected) << comma;
    }
}

TEST_F(SpreadsheetFiles, FileThatCannotBeWrittenGivesNoDriver) {
    // A directory with the file's name makes opening fail for any user, even one whom permission
    // bits would not stop.
    std::filesystem::create_directory(dir() / "ZAJETY.XML");
    auto x = std::make_shared<hr::TXMLDrvr>();
    EXPECT_FALSE(x->Create("ZAJETY.XML"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].starts_with("Brak dostępu do zbioru: ZAJETY.XML;"_cp)) << alerts[0];
    EXPECT_FALSE(x->Create(""));
    EXPECT_EQ(alerts.back(), "Nieokreślono zbioru wyjściowego"_cp);
    // A driver that is not initialised says so.
    x->SetCell("a");
    // The failed Create left the driver without a file, and a cell sent to it ends in an alert
    // instead of a write.
    EXPECT_EQ(alerts.back(), "Obiekt XML nie został zainicjowany"_cp);
}

TEST_F(SpreadsheetFiles, WorkbookFailureLeavesNoFile) {
    auto b = std::make_shared<hr::TXlsxDrvr>();
    // Create still succeeds: the missing folder shows only at Close, when the workbook is written.
    ASSERT_TRUE(b->Create("BRAK\\R.XLSX"));  // the folder does not exist
    b->cell_out(row({"a"}));
    EXPECT_FALSE(b->Close());
    EXPECT_TRUE(b->error().starts_with("Nie można utworzyć pliku arkusza: BRAK\\R.XLSX"_cp)) << b->error();
    // Nothing but the log of what the library said.
    for (const auto& e : std::filesystem::directory_iterator(dir())) EXPECT_EQ(e.path().filename(), "xlsxwriter.log");
}

TEST_F(SpreadsheetFiles, AWorkbookOnAFullDiskSaysWhyInPolishAndTheLibraryWritesOnlyToItsLog) {
    auto b = std::make_shared<hr::TXlsxDrvr>();
    ASSERT_TRUE(b->Create("PELNY.XLSX"));
    // Enough rows to make the workbook larger than the 4096 bytes allowed below.
    for (int i = 0; i < 2000; ++i) b->cell_out(row({"Pozycja " + std::to_string(i), std::to_string(i)}));
    // What reaches stderr while the workbook is written (the terminal in the program); a size limit on files
    // stands in for the full disk.
    std::fflush(stderr);
    // A copy of the real stderr, needed to put it back after the redirection.
    const int saved = ::dup(STDERR_FILENO);
    const int fd = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the size limit. While it is
    // ignored, the write fails with an error that the driver can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard one stays, so the old value can be restored without
    // special rights.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    // The outcome is kept and checked later, once the limit, the signal handling and stderr are
    // back, so that the test's own output is not affected.
    const bool closed = b->Close();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);

    EXPECT_FALSE(closed);
    EXPECT_TRUE(b->error().starts_with("Nie można zapisać"_cp)) << b->error();
    // The message must give the cause in Polish, and the size limit is reported as a full disk.
    EXPECT_NE(b->error().find(";Brak miejsca na dysku"_cp), std::string::npos) << b->error();
    EXPECT_EQ(testsupport::read_bytes(dir() / "stderr.txt"), "");
    // The library's own complaint goes to the log and not to stderr, which the check before found
    // empty.
    EXPECT_NE(testsupport::read_bytes(dir() / "xlsxwriter.log").find("ERROR"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir() / "PELNY.XLSX"));
    // Besides the workbook itself, no temporary file named after it may remain.
    for (const auto& e : std::filesystem::directory_iterator(dir()))
        EXPECT_EQ(e.path().filename().string().find("PELNY.XLSX.~"), std::string::npos) << e.path();
}

// ---- the destinations, as the report menu runs them

class SpreadsheetDestinations : public PrintingTest {
protected:
    // Prepares a table of three records and a report over it. Its line function sends cells or
    // plain text, depending on where the output goes, and the settings below choose which
    // questions the destinations ask.
    SpreadsheetDestinations() {
        hr::set_alert_hook([this](std::string_view m) { alerts.push_back(std::string(m)); });
        make_table(3);
        define_report();
        // The report sends its records as rows of cells while a driver takes the output.
        define("WLINT", [this](std::span<Value> a) {
            const int nr = static_cast<int>(table().get("NR").number());
            // Chosen for each record: a row of cells while a spreadsheet driver takes the output,
            // otherwise an ordinary report line. A "Rekord" in a spreadsheet file would mean that
            // the wrong branch ran.
            if (hr::ISPRNEXCEL()) {
                // The date is turned into text at this moment, so it follows the format in force
                // during the run: 22 January 2009 becomes 09-01-22 under yy-mm-dd.
                hr::WINDEVOUT(row({std::to_string(nr), "Pozycja " + std::to_string(nr), "12,5",
                                   rt::devout_text(Value(rt::Date::from_ymd(2009, 1, 22)))}));
            } else {
                line("Rekord " + std::to_string(nr));
            }
            // The first argument, when it is a number, is written back one higher for cells and
            // plain lines alike, so the caller sees one line used per record.
            if (!a.empty() && a[0].is_number()) a[0] = Value::integer(static_cast<long long>(a[0].number()) + 1);
            return Value();
        });
        auto& mv = rt::memvars();
        // The date form is shown by default; tests that turn it off need one Enter fewer.
        mv.declare_public("DODASKFRM") = Value(true);
        mv.declare_public("DODCALCFRM") = Value("yy-mm-dd");
        mv.declare_public("DODCSVCOMA") = Value(false);
        mv.declare_public("DODXMLOPEN") = Value(false);
        mv.declare_public("DODEXCOPEN") = Value(true);
    }
    // A destination run; when it waits for a key that was not given, the screen it stopped on is shown.
    bool run(bool (hr::PrinterServices::*destination)(std::string_view)) {
        // An exception is turned into an ordinary test failure with the screen's text, and the run
        // counts as not done. The failure is not fatal, so the caller goes on to its own checks.
        try {
            return (hr::printer_services().*destination)("");
        } catch (const std::exception& e) {
            std::string screen;
            for (int r = 0; r < c().screen_rows(); ++r) screen += c().screen_text(r) + "\n";
            ADD_FAILURE() << e.what() << "\n" << screen;
            return false;
        }
    }
    std::vector<std::string> alerts;
};

TEST_F(SpreadsheetDestinations, DestinationsAreInstalledAndRunForReal) {
    // Each service of the printing parts stays installed beside the others.
    hr::PrinterServices& s = hr::printer_services();
    for (int code : {9, 10, 12}) EXPECT_TRUE(s.offers(code)) << code;

    // "Zbiór XML": the date form (Enter), the save dialog with its default name (Enter).
    input().push_keys({key::Enter, key::Enter});
    EXPECT_TRUE(run(&hr::PrinterServices::PRNTOXML));
    const std::string xml = testsupport::read_bytes(dir() / "DEZA_raport.XML");
    EXPECT_NE(xml.find("<Data ss:Type=\"String\">09-01-22</Data>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Data ss:Type=\"Number\">12.5</Data>"), std::string::npos);
    // Neither the plain lines nor the page headings of the printed report may get into the
    // spreadsheet.
    EXPECT_EQ(xml.find("Rekord"), std::string::npos);
    EXPECT_EQ(xml.find("Strona"), std::string::npos);
    // The date format comes back after the run, and the driver is gone.
    EXPECT_EQ(rt::settings().date_format, "yyyy.mm.dd");
    EXPECT_FALSE(hr::ISEXCEL());
    EXPECT_FALSE(hr::output_routing().spreadsheet());

    // "Zbiór CSV": no date question now, the separator ";", the default name.
    rt::memvars().declare_public("DODASKFRM") = Value(false);
    // Enter takes the name offered; the typed semicolon and the next Enter answer the separator
    // form.
    input().push_keys({key::Enter});
    input().push_text(";");
    input().push_keys({key::Enter});
    ASSERT_TRUE(run(&hr::PrinterServices::PRNTOCSV));
    EXPECT_EQ(testsupport::read_bytes(dir() / "DEZA_raport.CSV"),
              "1;Pozycja 1;12.5;09-01-22\r\n2;Pozycja 2;12.5;09-01-22\r\n3;Pozycja 3;12.5;09-01-22\r\n");
    // The separator chosen stays set after the run.
    EXPECT_EQ(hr::SETCSVSEPARATOR(), ";");

    // "Excel": the workbook (the question after it is the terminal test's: the run reads the keys typed ahead).
    rt::memvars().declare_public("DODEXCOPEN") = Value(false);
    input().push_keys({key::Enter});
    EXPECT_TRUE(run(&hr::PrinterServices::PRNTOEXCEL));
    EXPECT_TRUE(std::filesystem::exists(dir() / "DEZA_raport.XLSX"));
    EXPECT_FALSE(std::filesystem::exists(dir() / "xlsxwriter.log"));  // the library had nothing to say
    EXPECT_FALSE(hr::ISPUREEXCEL());
    EXPECT_TRUE(alerts.empty()) << alerts.front();
}

// The disk fills while the report is written: one box names the file and the cause (never the printer's retry box,
// which means nothing for a spreadsheet), the part written goes, and the report is not said to be done.
TEST_F(SpreadsheetDestinations, AFullDiskSaysWhyOnceAndLeavesNoPartOfTheFile) {
    namespace fault = rt::fs::fault;
    std::vector<std::string> handled;
    // Collects the errors that reach the general handler. The list must still be empty at the end,
    // because the destination deals with a failed write itself.
    rt::set_error_handler([&handled](const rt::ErrorInfo& e) {
        handled.push_back(e.description);
        return Value(false);
    });
    // Without the date form the keys pushed below answer just the file name and, for CSV, the
    // separator.
    rt::memvars().declare_public("DODASKFRM") = Value(false);
    struct Case {
        const char* file;
        bool (hr::PrinterServices::*destination)(std::string_view);
        bool csv;
    } cases[] = {{"DEZA_raport.XML", &hr::PrinterServices::PRNTOXML, false},
                 {"DEZA_raport.CSV", &hr::PrinterServices::PRNTOCSV, true}};
    for (const Case& c : cases) {
        // The fault is armed at 1 and at 3, so the run is tried with two different points of
        // failure.
        for (std::uint64_t at : {1u, 3u}) {
            alerts.clear();
            input().push_keys({key::Enter});             // the name offered
            if (c.csv) input().push_keys({key::Enter});  // the separator
            fault::arm({fault::Kind::write, at, fault::Effect::enospc});
            EXPECT_FALSE(run(c.destination)) << c.file << " " << at;
            // Proves that the run failed because of the planted fault; a run that stopped earlier
            // for another reason would also return false.
            EXPECT_TRUE(fault::fired()) << c.file << " " << at;
            // Taken away before the fatal check that follows, so the fault cannot stay behind for
            // later writes.
            fault::disarm();
            ASSERT_EQ(alerts.size(), 1u) << c.file << " " << at;
            EXPECT_TRUE(
                alerts[0].starts_with("Podczas próby wygenerowania raportu wystąpił błąd.;Nie można zapisać "
                                      "zbioru: "_cp))
                << alerts[0];
            EXPECT_NE(alerts[0].find(std::string(c.file) + ";Brak miejsca na dysku;Niepełny zbiór został usunięty."_cp),
                      std::string::npos)
                << alerts[0];
            EXPECT_FALSE(std::filesystem::exists(dir() / c.file)) << c.file << " " << at;
            // The keys pushed are used up, so the dialogs expected were shown and the run did not
            // stop before them.
            EXPECT_EQ(input().pending(), 0u);
        }
        // The printer output is as it was, and the next report writes its file whole.
        EXPECT_FALSE(hr::output_routing().spreadsheet());
        alerts.clear();
        input().push_keys({key::Enter});
        if (c.csv) input().push_keys({key::Enter});
        // The same destination without the fault: it must succeed, which shows that the failed run
        // left no state that blocks the next one.
        EXPECT_TRUE(run(c.destination)) << c.file;
        EXPECT_TRUE(alerts.empty()) << alerts.front();
        EXPECT_NE(testsupport::read_bytes(dir() / c.file).find("Pozycja 3"), std::string::npos) << c.file;
    }
    EXPECT_TRUE(handled.empty()) << handled.front();
}

TEST_F(SpreadsheetDestinations, EscRunsNothing) {
    rt::memvars().declare_public("DODASKFRM") = Value(false);
    // Esc in the save dialog: the destination returns false without an alert.
    input().push_keys({key::Esc});
    EXPECT_FALSE(hr::PRNTOXML(""));
    EXPECT_TRUE(alerts.empty());
    // The file chosen, Esc in the separator form.
    input().push_keys({key::Enter, key::Esc});
    EXPECT_FALSE(hr::PRNTOCSV(""));
    // Only the Esc in the separator form raises this alert; the XML run before added none.
    EXPECT_EQ(alerts, std::vector<std::string>{"Rezygnacja"});
    // Nothing was logged, so the report did not start in either case.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(std::filesystem::exists(dir() / "DEZA_raport.XML"));
    EXPECT_FALSE(std::filesystem::exists(dir() / "DEZA_raport.CSV"));
}

TEST_F(SpreadsheetDestinations, DateFormatAskedAsTheSettingsSay) {
    // The form appears when asking is switched on or when no format is stored. In the last case
    // Enter accepts an empty field, so the format already in force, yyyy.mm.dd, remains.
    struct Case {
        bool ask;
        const char* format;
        bool asked;
        const char* in_force;  // the date format of the run
    } cases[] = {
        {true, "yy-mm-dd", true, "yy-mm-dd"},
        {false, "yy-mm-dd", false, "yy-mm-dd"},
        {false, "", true, "yyyy.mm.dd"},  // an empty format is asked for; Enter on it keeps the old one
    };
    for (const Case& c : cases) {
        rt::fmt::set_date_format(rt::settings(), "yyyy.mm.dd");
        rt::memvars().declare_public("DODASKFRM") = Value(c.ask);
        rt::memvars().declare_public("DODCALCFRM") = Value(c.format);
        // A form that is not expected finds no key and fails the test.
        if (c.asked) input().push_keys({key::Enter});
        {
            // Restores the date format when the block ends. Inside it SETCALCDATE may change the
            // format for the run, and the check after the block expects the old one.
            hr::DateFormatKeeper keep;
            // The return value is the format from before the call, not the new one.
            EXPECT_EQ(hr::SETCALCDATE(), "yyyy.mm.dd");
            EXPECT_EQ(rt::fmt::effective_date_format(rt::settings()), c.in_force) << c.format;
        }
        // With a form, its Enter has been read; without one, no key was pushed. A form that should
        // appear but does not leaves the key here.
        EXPECT_EQ(input().pending(), 0u) << c.ask << c.format;
        EXPECT_EQ(rt::settings().date_format, "yyyy.mm.dd");
        // The answer is not stored in the settings.
        EXPECT_EQ(rt::memvars().find("DODCALCFRM")->text(), c.format);
    }
}

TEST_F(SpreadsheetDestinations, LoginLogBecomesACsvFile) {
    // The section names the user, and the part before "=" becomes the second column. The value
    // holds the two times after "a-" and "-b-"; an entry with no value still gives a row, with
    // both time fields empty.
    testsupport::write_bytes(dir() / "REJLOG01.INI",
                             "[ADMIN]\r\nDOVUR.EXE*DOVUR*1234=a-2009.01.22 08:00-b-2009.01.22 16:00\r\n"
                             "DOVUR.EXE*DOVUR*99=\r\n");
    // Accepting the separator offered gives commas, as the expected file shows.
    input().push_keys({key::Enter});  // the separator offered
    EXPECT_TRUE(hr::CNV2CSV("REJLOG01.INI"));
    EXPECT_EQ(testsupport::read_bytes(dir() / "REJLOG01.CSV"),
              rt::convert("Użytkownik"_cp, rt::CodePage::Cp852, rt::CodePage::Cp1250) +
                  ",Exe*Nazwa*PID,LogIn,LogOut\r\n"
                  "ADMIN,DOVUR.EXE*DOVUR*1234,2009.01.22 08:00,2009.01.22 16:00\r\n"
                  "ADMIN,DOVUR.EXE*DOVUR*99,,\r\n");
}

// ---- opening the file with a program

TEST_F(SpreadsheetFiles, OpenXmlGivesEachArgumentWhole) {
    const std::filesystem::path script = dir() / "args.sh";
    // Writes a bar after each argument it receives, so the result shows where one ends and the
    // next begins: "b c" must arrive as one. The output goes beside the script, whatever directory
    // it is started from.
    testsupport::write_bytes(
        script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > \"$(dirname \"$0\")/got.txt\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    auto& mv = rt::memvars();
    mv.declare_public("DODXMLOPEN") = Value(true);
    mv.declare_public("DODXMLEXE") = Value(script.string());
    // Quotes group words into one argument, and %F% stands for the full path of the file.
    mv.declare_public("DODXMLPAR") = Value("-a \"b c\" %F%");
    testsupport::write_bytes(dir() / "Mój 'plik' 1.XML", "");
    // The name has spaces and single quotes, so it stays whole only if it is passed on with proper
    // quoting. It is given in code page 852, while the script must receive it in UTF-8.
    hr::OPENXML("Mój 'plik' 1.XML"_cp);
    // The script may still be running when OPENXML returns, so its file is awaited for up to 100
    // times 50 ms, about five seconds.
    for (int i = 0; i < 100 && !std::filesystem::exists(dir() / "got.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The shell creates the file before the loop has written to it, so its existence alone does
    // not mean it is complete.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(testsupport::read_bytes(dir() / "got.txt"), "-a|b c|" + (dir() / "Mój 'plik' 1.XML").string() + "|");

    // For a program that does not exist, the alert shows the parameters as they are stored, with
    // %F% not replaced.
    mv.declare_public("DODXMLEXE") = Value("brak-takiego-programu");
    hr::OPENXML("X.XML");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0],
              "Wywołanie programu:;brak-takiego-programu;z parametrami:;-a \"b c\" %F%;zakończyło sie "
              "błędem o numerze:   2"_cp);
}

// ---- what spreadsheet programs read back

std::string soffice_csv(const std::filesystem::path& dir, const std::string& file, const std::string& infilter) {
    // A profile inside the test's directory keeps the run apart from the user's own settings and
    // from an instance that is already open.
    const std::string profile = "file://" + (dir / "lo-profile").string();
    std::string cmd =
        "cd '" + dir.string() + "' && mkdir -p out && soffice -env:UserInstallation=" + profile + " --headless";
    // Import options are added only when given; otherwise the program recognises the format by
    // itself.
    if (!infilter.empty()) cmd += " --infilter='" + infilter + "'";
    cmd += " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir out '" + file + "' >/dev/null 2>&1";
    const auto r = testsupport::run_command(cmd);
    EXPECT_EQ(r.status, 0) << cmd;
    // The converted file takes the name without its extension: "A.XML" becomes out/A.csv.
    const std::string stem = std::filesystem::path(file).stem().string();
    return testsupport::read_bytes(dir / "out" / (stem + ".csv"));
}

TEST_F(SpreadsheetFiles, SpreadsheetProgramReadsTheFilesBack) {
    HR_REQUIRE_PROGRAM(testsupport::run_command("command -v soffice >/dev/null").status == 0, "soffice");
    // One row goes through the three drivers: a text with markup and quotes, numbers with a comma
    // and with a dot, a date and a text that looks like a formula.
    const Value cells = row({"Kowalski & Syn; \"Łódź\" <b>"_cp, "1.234,56", "12.5", "2009.01.23", "=1+2"});
    auto x = std::make_shared<hr::TXMLDrvr>();
    ASSERT_TRUE(x->Create("A.XML"));
    x->cell_out(cells);
    x->Destroy();
    auto c = std::make_shared<hr::TCSVDrvr>(';');
    ASSERT_TRUE(c->Create("B.CSV", false));
    c->cell_out(cells);
    c->Destroy();
    auto b = std::make_shared<hr::TXlsxDrvr>();
    ASSERT_TRUE(b->Create("C.XLSX"));
    b->cell_out(cells);
    // Close reports whether the workbook could be written, so it is checked before the file is
    // read back.
    ASSERT_TRUE(b->Close());

    // The name as a CSV field: quoted as a whole, with the inner quotes doubled.
    const std::string name = "\"Kowalski & Syn; \"\"Łódź\"\" <b>\"";
    // 1.234,56 comes back as 1234.56, so it was read as a number. The date and =1+2 are unchanged,
    // so neither was interpreted.
    EXPECT_EQ(soffice_csv(dir(), "A.XML", ""), name + ",1234.56,12.5,2009.01.23,=1+2\n");
    // Read without evaluating formulas (the thirteenth option), as the text was written.
    EXPECT_EQ(soffice_csv(dir(), "B.CSV", "CSV:59,34,33,1,,0,false,false,false,false,false,0,false"),
              name + ",1234.56,12.5,2009.01.23,=1+2\n");
    // In the workbook the formula sign was replaced by a space, and that space must come back too.
    EXPECT_EQ(soffice_csv(dir(), "C.XLSX", ""), name + ",1234.56,12.5,2009.01.23, 1+2\n");
}

}  // namespace
