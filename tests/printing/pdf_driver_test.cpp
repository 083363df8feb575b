// The PDF driver: its page geometry and positions, the styles, the file it writes (read back with the poppler
// tools), and what is given back when it ends.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "common/alert_hook.hpp"
#include "printing/lists/report_object.hpp"
#include "printing/page_text.hpp"
#include "printing/pdf/pdf_driver.hpp"
#include "printing/print_system_fake.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_text.hpp"
#include "printing/printers/printer_open.hpp"
#include "printing/printing_fixture.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"

namespace {

using printtest::PrintingTest;
using rt::operator""_cp;
using rt::Value;

// Runs the PDF driver both directly, through a TPDFDrvr made by Create() and ended by Destroy(),
// and through the print routing, where STARTTOPDF() or open_printer() installs a driver and
// ENDTOPDF() or close_printer() writes the file and takes the driver out again. The constructor
// sets the process-wide printer module to a PDF printer with the Courier fonts, and a test then
// changes single items before it starts a driver. Messages the program shows are collected in
// alerts instead of waiting for a key. Finished files lie in dir() and are read back as bytes or
// through the poppler tools, so they can be looked at only after the driver has ended.
class PdfDriver : public PrintingTest {
protected:
    PdfDriver() {
        // The hook keeps a pointer to this fixture and stores a copy of the text, because a
        // string_view need not outlive the call.
        hr::set_alert_hook([this](std::string_view m) { alerts.push_back(std::string(m)); });
        hr::PrinterModule& m = hr::printer_module();
        // The whole record is replaced first, so nothing an earlier test set in the shared module
        // stays; the items below must come after this, or they would be lost.
        m.config() = hr::PrinterModule::default_config();
        m.set_item(hr::prn::kDevice, Value("Emulator drukarki PDF"));
        m.set_item(hr::prn::kName, Value("Emulator drukarki PDF-TEST"));
        m.set_item(hr::prn::kKind, Value::integer(hr::prn::kKindPdf));
        // Items 13, 27 and 28 name the regular, bold and oblique fonts. A start with item 27 empty
        // is refused, as FailuresLeaveNoDriverAndNoFile checks.
        m.set_item(13, Value("Courier"));
        m.set_item(27, Value("Courier-Bold"));
        m.set_item(28, Value("Courier-Oblique"));
        m.set_item(hr::prn::kPoints, Value::integer(10));
        m.set_printer_name("Emulator drukarki PDF-TEST");
    }
    // The -layout option makes pdftotext keep the columns by padding with blanks, so text that was
    // set side by side on the page stays side by side in the result.
    std::string text_of_pdf(const std::string& file, const std::string& tool = "pdftotext -layout") {
        return printtest::pdf_tool(tool, testsupport::read_bytes(dir() / file));
    }
    std::string info(const std::string& tool, const std::string& file) {
        return printtest::pdf_info(tool, testsupport::read_bytes(dir() / file));
    }
    // Messages in the order they were shown. Comparing the whole vector also catches a second
    // message for the same failure.
    std::vector<std::string> alerts;
};

// The expected numbers follow from A4 in points, lines of 10 points and columns of 6 (72 / 12 per
// inch). Upright, 841.89 / 10 gives 84 whole lines, numbered 0 to 83, and 595.276 / 6 gives 99
// columns, the last being 98. Landscape swaps the two sides: 59 lines and 140 columns. With
// margins 36, 20 and 21 there remain 800.89 points, 80 lines, and 559.276 points, 93 columns;
// taking the top margin off twice would leave 780.89 points and a last row of 77.
TEST_F(PdfDriver, PageGeometryOfTheConfiguration) {
    struct Case {
        bool landscape;
        double left, top, bottom;
        int max_row, max_col;
    } cases[] = {
        {false, 0, 0, 0, 83, 98},
        {true, 0, 0, 0, 58, 139},
        // The top margin is taken off once.
        {false, 36, 20, 21, 79, 92},
    };
    for (const Case& c : cases) {
        // The configuration must be complete before Create(), which works out the page from it.
        // Create() also writes kLines and kWidth back into the configuration, which is what the
        // checks below read.
        hr::PRNCONFGET(hr::prn::kLandscape, Value(c.landscape));
        hr::PRNCONFGET(hr::prn::kLeftMargin, Value::number(c.left, 0));
        hr::PRNCONFGET(hr::prn::kTopMargin, Value::number(c.top, 0));
        hr::PRNCONFGET(hr::prn::kBottomMargin, Value::number(c.bottom, 0));
        hr::TPDFDrvr d;
        ASSERT_TRUE(d.Create("G.PDF"));
        EXPECT_EQ(d.nMaxRow, c.max_row);
        EXPECT_EQ(d.max_row(), c.max_row);
        // The page keeps room for the line a run may write past its length.
        EXPECT_EQ(hr::PRNCONFGET(hr::prn::kLines).number(), c.max_row - 1);
        EXPECT_EQ(hr::PRNCONFGET(hr::prn::kWidth).number(), c.max_col);
        EXPECT_DOUBLE_EQ(d.nCharPInch, 12);
        d.Destroy();
    }
    EXPECT_TRUE(alerts.empty());
}

// Both margins are set to values other than 0, so a position that leaves a margin out on the way
// in or on the way back would not return to the same row and column.
TEST_F(PdfDriver, DensityTokensAndPositionsAreInverse) {
    hr::PRNCONFGET(hr::prn::kLeftMargin, Value::integer(36));
    hr::PRNCONFGET(hr::prn::kTopMargin, Value::integer(30));
    hr::TPDFDrvr d;
    ASSERT_TRUE(d.Create("P.PDF"));
    hr::carry_out_token(d, "~~W17   ");
    // nCharPInch alone is not the density in force: dividing it by the horizontal factor nFactorX
    // gives the characters per inch that reach the page.
    EXPECT_DOUBLE_EQ(d.nCharPInch / d.nFactorX, 17);
    // Densities that are no number change nothing.
    hr::PRNCONFGET(hr::prn::kCpi, Value::integer(0));
    for (const char* t : {"~~W0    ", "~~Wxx   ", "~~DSF   "}) {
        hr::carry_out_token(d, t);
        EXPECT_DOUBLE_EQ(d.nCharPInch / d.nFactorX, 17) << t;
    }
    for (const char* t : {"~~W10   ", "~~W12   ", "~~W17   ", "~~W20   "}) {
        hr::carry_out_token(d, t);
        // The pairs go beyond the edge on purpose: column 131 at 10 characters per inch lies 943
        // points from the margin, past the 595 points of an A4 page. The position must still come
        // back exactly, not be held at the last column.
        for (auto [r, c] : {std::pair{0, 0}, {1, 10}, {40, 77}, {82, 131}}) {
            d.set_prc(r, c);
            EXPECT_EQ(d.prow(), r) << t;
            EXPECT_EQ(d.pcol(), c) << t;
        }
    }
    d.Destroy();
}

TEST_F(PdfDriver, SuperscriptComesBackToTheBaseLine) {
    hr::TPDFDrvr d;
    ASSERT_TRUE(d.Create("S.PDF"));
    d.set_prc(5, 3);
    const double y = d.y();
    d.super_script(true);
    EXPECT_DOUBLE_EQ(d.nFontSize, 7.5);
    EXPECT_DOUBLE_EQ(d.rise(), 2.5);
    // Without ending the superscript first, the reduction would be taken from 7.5 instead of 10
    // and the size could not return to 10 with a single sub_script(false).
    d.sub_script(true);  // ends the superscript first
    EXPECT_DOUBLE_EQ(d.rise(), -2.5);
    d.sub_script(false);
    EXPECT_DOUBLE_EQ(d.nFontSize, 10);
    EXPECT_DOUBLE_EQ(d.rise(), 0);
    EXPECT_DOUBLE_EQ(d.y(), y);
    d.Destroy();
}

// A colon is replaced by an underscore except after a drive letter, and backslashes stay as folder
// separators. A name that has an extension keeps it, and one without gets .pdf; a bare dot at the
// end serves as the dot of that extension, so "x." would become "x.pdf" and not "x..pdf".
TEST_F(PdfDriver, NamesAndBoxLetters) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Raport: lipiec", "Raport_ lipiec.pdf"},
        {"C:\\TMP\\a?b*c.txt", "C:\\TMP\\a_b_c.txt"},
        {"lista", "lista.pdf"},
        {"x<y>|\".", "x_y___.pdf"},
    };
    for (const Case& c : cases) EXPECT_EQ(hr::clean_pdf_name(c.in), c.out) << c.in;
    // The 22 box characters map to A to V in this order, and a character outside the set gives a
    // question mark.
    EXPECT_EQ(hr::CNVRTSEMI("│┤╣║╗╝┐└┴┬├─┼╚╔╩╦╠═╬┘┌a"_cp), "ABCDEFGHIJKLMNOPQRSTUV?");
}

// The cases break one thing at a time: no bold font named, a font name that is not known, a font
// file that is not there, and a missing file for the box characters while the text font is good.
TEST_F(PdfDriver, FailuresLeaveNoDriverAndNoFile) {
    struct Case {
        int item;
        Value value;
        std::string box;
        std::string message;
    } cases[] = {
        {27, Value(), "", "Brak określenia wszystkich odmian fontów."_cp},
        {13, Value("NieMaTakiegoFontu"), "", "Brak lub błąd odczytu plików z fontami."_cp},
        {13, Value("brak.ttf"), "", "Brak lub błąd odczytu plików z fontami."_cp},
        {13, Value("Courier"), (dir() / "brak.ttf").string(), "Brak lub błąd odczytu plików z fontami."_cp},
    };
    for (const Case& c : cases) {
        // The old value goes back at the end of the pass, so the next case fails for its own
        // reason only.
        const Value old = hr::printer_module().item(c.item);
        hr::PRNCONFGET(c.item, c.value);
        hr::set_box_font_file(c.box);
        // Set to false beforehand, so the check below shows that a failed start has not switched
        // printing on.
        hr::PRNCONFGET(hr::prn::kPrinting, Value(false));
        alerts.clear();
        EXPECT_FALSE(hr::STARTTOPDF("NAZWA"));
        EXPECT_EQ(alerts, std::vector<std::string>{c.message});
        EXPECT_FALSE(hr::ISPDF());
        EXPECT_FALSE(hr::printer_module().printer());
        EXPECT_FALSE(hr::PRNCONFGET(hr::prn::kPrinting).logical());
        EXPECT_FALSE(rt::output_device().has_printer_file());
        // Neither a half-written document nor the scratch file for raw output may remain in the
        // folder.
        EXPECT_TRUE(std::filesystem::is_empty(dir())) << c.message;
        hr::PRNCONFGET(c.item, old);
    }
}

// The width is set to 80, which differs from the 98 columns of the PDF page, so the checks can
// tell the borrowed value from the one restored: 80, then 98 while the driver runs, then 80 again.
TEST_F(PdfDriver, StartAndEndGiveBackWhatTheyTook) {
    hr::PRNCONFGET(hr::prn::kWidth, Value::integer(80));
    hr::PRNCONFGET(hr::prn::kPrinting, Value(false));
    ASSERT_TRUE(hr::STARTTOPDF("Raport: kadry"));
    EXPECT_TRUE(hr::ISPDF());
    EXPECT_EQ(hr::printer_module().printer(), hr::GETPRNPDF());
    EXPECT_EQ(hr::output_routing().pdf_output(), hr::GETPRNPDF());
    EXPECT_TRUE(hr::PRNCONFGET(hr::prn::kPrinting).logical());
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kWidth).number(), 98);
    // Stray raw output goes to a scratch file of this process.
    const std::string scratch = rt::output_device().printer_file();
    EXPECT_NE(scratch.find("$pdf"), std::string::npos);
    hr::ENDTOPDF();
    EXPECT_FALSE(hr::ISPDF());
    EXPECT_FALSE(hr::output_routing().pdf_output());
    EXPECT_FALSE(hr::output_routing().local_printer());
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kWidth).number(), 80);
    EXPECT_FALSE(hr::PRNCONFGET(hr::prn::kPrinting).logical());
    EXPECT_FALSE(std::filesystem::exists(dir() / scratch));
    EXPECT_TRUE(alerts.empty());
}

// A run that drew nothing (cancelled in its own dialog) leaves no file of empty pages and keeps one it would have
// replaced; one line drawn makes the file.
TEST_F(PdfDriver, AFileOnlyForARunThatDrewSomething) {
    ASSERT_TRUE(hr::STARTTOPDF("Pusty"));
    hr::ENDTOPDF();
    EXPECT_FALSE(std::filesystem::exists(dir() / "Pusty.pdf"));
    ASSERT_TRUE(hr::STARTTOPDF("Nowy"));
    // A single blank is enough: what counts is that something was sent to the page, not whether it
    // leaves visible ink.
    hr::GETPRNPDF()->TextOut(" ");
    hr::ENDTOPDF();
    EXPECT_TRUE(testsupport::read_bytes(dir() / "Nowy.pdf").starts_with("%PDF"));
}

// A report's name that an earlier document has already is offered in the save dialog, never written over unasked:
// leaving the dialog prints nothing and keeps the document; a name typed there takes the print.
TEST_F(PdfDriver, AReportsNameNeverReplacesAnEarlierDocumentUnasked) {
    testsupport::write_bytes(dir() / "Stary.pdf", "poprzedni");
    // Keys are scripted before the call because STARTTOPDF() runs the dialog itself and returns
    // only when it has been left.
    input().push_key(rt::key::Esc);
    EXPECT_FALSE(hr::STARTTOPDF("Stary"));
    EXPECT_EQ(testsupport::read_bytes(dir() / "Stary.pdf"), "poprzedni");
    EXPECT_TRUE(alerts.empty());
    // The typed text takes the place of the offered name: the print goes to Drugi.PDF, not to a
    // name joined with Stary.
    input().push_text("Drugi");
    input().push_key(rt::key::Enter);
    ASSERT_TRUE(hr::STARTTOPDF("Stary"));
    hr::GETPRNPDF()->TextOut(" ");
    hr::ENDTOPDF();
    EXPECT_EQ(testsupport::read_bytes(dir() / "Stary.pdf"), "poprzedni");
    EXPECT_TRUE(testsupport::read_bytes(dir() / "Drugi.PDF").starts_with("%PDF"));  // as the dialog completes it
    // Nothing left over shows that the dialog really opened and used the typed name and the Enter.
    EXPECT_EQ(input().pending(), 0u);
}

// A document named without a folder goes into the default folder of PDF files (typed as a folder of Linux too); a
// name with its folder stays there, and a default folder that does not exist leaves the current one.
TEST_F(PdfDriver, DocumentsGoIntoTheDefaultFolder) {
    rt::fs::make_dirs("C:\\PDFY");
    rt::fs::make_dirs("C:\\INNE");
    struct Case {
        std::string folder, name;
        std::filesystem::path written;
    } cases[] = {
        {rt::fs::native_path("C:\\PDFY").string(), "Lista", rt::fs::native_path("C:\\PDFY") / "Lista.pdf"},
        {"C:\\PDFY\\", "Karta", rt::fs::native_path("C:\\PDFY") / "Karta.pdf"},
        {"C:\\PDFY", "C:\\INNE\\Obecnosci", rt::fs::native_path("C:\\INNE") / "Obecnosci.pdf"},
        {"C:\\BRAK", "Kalendarz", dir() / "Kalendarz.pdf"},
        {"", "Rodzina", dir() / "Rodzina.pdf"},
    };
    for (const Case& c : cases) {
        // Item 29 holds the default folder. The cases give it as a native path, with a closing
        // backslash, overruled by a folder in the name, as a folder that does not exist, and
        // empty.
        hr::printer_module().set_item(29, Value(c.folder));
        ASSERT_TRUE(hr::STARTTOPDF(c.name)) << c.name;
        // Some text has to be drawn, because a run without any leaves no file to look for.
        hr::GETPRNPDF()->TextOut("Strona 1");
        hr::ENDTOPDF();
        EXPECT_TRUE(testsupport::read_bytes(c.written).starts_with("%PDF")) << c.written;
    }
    EXPECT_TRUE(alerts.empty());
}

// Prints by way of the device calls a report uses, not by the driver's own methods, so the routing
// from the printer device to the PDF is tested along with the positions.
TEST_F(PdfDriver, TextReadsBackInPlace) {
    HR_REQUIRE_PROGRAM(testsupport::run_command("command -v pdftotext >/dev/null").status == 0, "pdftotext");
    ASSERT_TRUE(hr::STARTTOPDF("T"));
    hr::TPDFDrvr& d = *hr::GETPRNPDF();
    // The output calls below go to the current device, so it must be the printer until the last
    // text is out, and the screen again before the print is ended.
    rt::output_device().set_device(rt::DeviceKind::Printer);
    hr::WINDEVPOS(0, 0);
    hr::WINDEVOUT(Value("Zażółć gęślą jaźń"_cp));
    hr::WINDEVPOS(1, 0);
    hr::WINDEVOUT(Value("│Kowalski│"_cp));
    hr::WINDEVPOS(2, 0);
    hr::WINDEVOUT(Value("┌──┬──┐ ╔═╦═╗ ╚╩╝ ├┼┤ ╠╬╣ └┴┘ ║ ┐ ╗ ░▒▓█▄▀■"_cp));
    // A text set at column 10 after ten columns, at each density.
    int r = 3;
    for (const char* t : {"~~W10   ", "~~W12   ", "~~W17   "}) {
        hr::WINDEVPOS(r, 0);
        // The eight characters of the token are carried out and take up no columns. The digits
        // then fill columns 0 to 9 and X at column 10 stands right after the 9, which reads back
        // as 0123456789X with no gap.
        hr::WINDEVOUT(Value(std::string(t) + "0123456789"));
        hr::WINDEVPOS(r, 10);
        hr::WINDEVOUT(Value("X"));
        ++r;
    }
    // The margin is moved in the middle of a page. Row r is 6 by now, and column 10 must be
    // counted from the new margin for the digits as well as for the Y, or they would drift apart.
    d.SetLeftMargin(36);
    hr::WINDEVPOS(r, 0);
    hr::WINDEVOUT(Value("0123456789"));
    hr::WINDEVPOS(r, 10);
    hr::WINDEVOUT(Value("Y"));
    hr::KS2METHOD("~~NP    ");
    hr::WINDEVOUT(Value("Druga strona"));
    rt::output_device().set_device(rt::DeviceKind::Screen);
    hr::ENDTOPDF();

    const std::string text = text_of_pdf("T.pdf");
    // Text goes to the driver in code page 852, while pdftotext gives UTF-8, so the expected words
    // are converted before the search.
    EXPECT_NE(text.find(rt::cp852_to_utf8("Zażółć gęślą jaźń"_cp)), std::string::npos) << text;
    EXPECT_NE(text.find("│Kowalski│"), std::string::npos) << text;
    EXPECT_NE(text.find("┌──┬──┐ ╔═╦═╗ ╚╩╝ ├┼┤ ╠╬╣ └┴┘ ║ ┐ ╗ ░▒▓█▄▀■"), std::string::npos) << text;
    EXPECT_EQ(printtest::pdf_complaints(testsupport::read_bytes(dir() / "T.pdf")), "");
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(text.find(i < 3 ? "0123456789X" : "0123456789Y"), std::string::npos) << i << "\n" << text;
    EXPECT_NE(text.find("Druga strona"), std::string::npos);
    const std::string pdfinfo = info("pdfinfo", "T.pdf");
    EXPECT_NE(pdfinfo.find("Pages:           2"), std::string::npos) << pdfinfo;
    EXPECT_NE(pdfinfo.find("595.276 x 841.89 pts (A4)"), std::string::npos) << pdfinfo;
    const std::string fonts = info("pdffonts", "T.pdf");
    // The blank after the name keeps Courier-Bold and Courier-Oblique from matching.
    EXPECT_NE(fonts.find("Courier "), std::string::npos) << fonts;
    // The box characters come from a second font, as the standard Courier of PDF does not have
    // them.
    EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
    EXPECT_TRUE(alerts.empty());
}

TEST_F(PdfDriver, TrueTypeFontsAreEmbeddedAndLandscapeKept) {
    HR_REQUIRE_PROGRAM(testsupport::run_command("command -v pdffonts >/dev/null").status == 0, "pdffonts");
    const std::filesystem::path fonts = "/usr/share/fonts/truetype/dejavu";
    // The fonts are copied beside the document and configured below by bare file name, so they
    // have to be found without a path.
    for (const char* f : {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf"})
        std::filesystem::copy_file(fonts / f, dir() / f);
    hr::PRNCONFGET(13, Value("DejaVuSansMono.ttf"));
    hr::PRNCONFGET(27, Value("DejaVuSansMono-Bold.ttf"));
    hr::PRNCONFGET(28, Value("DejaVuSansMono-Oblique.ttf"));
    hr::PRNCONFGET(hr::prn::kLandscape, Value(true));
    ASSERT_TRUE(hr::STARTTOPDF("L"));
    hr::TPDFDrvr& d = *hr::GETPRNPDF();
    d.TextOut("Zwykły "_cp);
    d.Bold(800);
    d.TextOut("Gruby "_cp);
    // Bold is still on here and the configuration has no bold oblique font, so this word is drawn
    // with both styles set; the oblique font must still turn up in the document's list.
    d.Italic(true);
    d.TextOut("Pochyły"_cp);
    hr::ENDTOPDF();
    const std::string list = info("pdffonts", "L.pdf");
    EXPECT_NE(list.find("DejaVuSansMono-Bold"), std::string::npos) << list;
    EXPECT_NE(list.find("DejaVuSansMono-Oblique"), std::string::npos) << list;
    // Every font embedded.
    std::istringstream lines(list);
    for (std::string l; std::getline(lines, l);)
        if (l.find("TrueType") != std::string::npos) {
            // In the table pdffonts prints, the column after the encoding tells whether the font
            // is embedded, so the yes has to follow Custom directly.
            EXPECT_NE(l.find("Custom           yes"), std::string::npos) << l;
        }
    // Landscape shows as the longer side given first, the reverse of the size in
    // TextReadsBackInPlace.
    EXPECT_NE(info("pdfinfo", "L.pdf").find("841.89 x 595.276 pts (A4)"), std::string::npos);
    EXPECT_NE(text_of_pdf("L.pdf").find(rt::cp852_to_utf8("Zwykły Gruby Pochyły"_cp)), std::string::npos);
    EXPECT_EQ(printtest::pdf_complaints(testsupport::read_bytes(dir() / "L.pdf")), "");
}

// A report wider than the widest line the PDF takes (196 at 10 points) cut into strips after "Tak": the strips go
// out in portions of their work files, and a control token that a portion's end cuts must not come out as text.
TEST_F(PdfDriver, StripsOfAWideReportComeOutWhole) {
    HR_REQUIRE_PROGRAM(testsupport::run_command("command -v pdftotext >/dev/null").status == 0, "pdftotext");
    ASSERT_TRUE(hr::open_printer("SZEROKI"));
    hr::PRNCONFGET(hr::prn::kPrinting, Value(true));
    auto r = hr::NPRINTNEW([](hr::NPrint& o, const Value& item) {
        if (!item.is_number()) return;
        const std::string n = std::to_string(static_cast<int>(item.number()));
        // A line is 196 + 104 = 300 characters, so the left part fills the first strip exactly and
        // the right part begins at column 197, the one strip start expected below.
        o.ADDLINE(Value(rt::fmt::padr("L" + n + " lewa", 196, '.') + rt::fmt::padr("P" + n + " prawa", 104, '.')));
    });
    Value items = Value::array(0);
    for (int i = 1; i <= 60; ++i) items.array_items().push_back(Value::integer(i));
    // "Podzielić wydruk?": "Tak"; the pause keeps the run's polls for Esc from taking the key.
    input().push_pause(1);
    input().push_keys({rt::key::Enter});
    r->AREXECUTE(items);
    hr::close_printer();
    ASSERT_EQ(r->strip_starts(), std::vector<int>{197});
    const std::string text = text_of_pdf("SZEROKI.pdf");
    // The report's own text holds no tilde, so one found here can only be left from a control
    // token.
    EXPECT_EQ(text.find('~'), std::string::npos) << text;
    std::istringstream in(text);
    std::set<std::string> right;
    for (std::string l; std::getline(in, l);)
        if (const std::size_t at = l.find('P'); at != std::string::npos && l.find(" prawa") != std::string::npos)
            right.insert(printtest::words(l.substr(at)));
    for (int i = 1; i <= 60; ++i) {
        const std::string want = rt::fmt::padr("P" + std::to_string(i) + " prawa", 104, '.');
        EXPECT_TRUE(right.count(want)) << want << "\n" << text;
    }
}

// The line function throws at the first record, when the page heading is already out. WYDRUK0()
// lets the exception through, and close_printer() must still end the driver and write the one page
// begun.
TEST_F(PdfDriver, InterruptedReportStillGivesAFile) {
    make_table(3);
    define_report();
    define("WLINT", [](std::span<Value>) -> Value { throw std::runtime_error("przerwany"); });
    ASSERT_TRUE(hr::open_printer("PRZERWANY"));
    EXPECT_THROW(hr::WYDRUK0(Value("PRZERWANY")), std::runtime_error);
    hr::close_printer();
    EXPECT_FALSE(hr::ISPDF());
    EXPECT_NE(info("pdfinfo", "PRZERWANY.pdf").find("Pages:           1"), std::string::npos);
    EXPECT_NE(text_of_pdf("PRZERWANY.pdf").find("Strona 1"), std::string::npos);
}

}  // namespace
