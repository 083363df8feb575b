// The raw printer: the driver file, the bytes a document sends, the virtual printer's files, LPT1 and the jobs a
// print system refuses.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../print_system_fake.hpp"
#include "../printing_fixture.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "printing/printer_text.hpp"
#include "printing/printers/dot_printer.hpp"
#include "printing/printers/printers_cfg.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "support/installation.hpp"

namespace {

using printtest::PrintingTest;
using rt::operator""_cp;
using rt::Value;

// Builds a string from byte numbers, so control codes read as they stand in the driver file: {27,
// 69} is the two bytes written there as "27 69". The cast lets values above 127 through as well.
std::string bytes_of(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

// 26 columns; codes 3 initialisation "I", 4 reset "R", 5 CR LF, 6 form feed, 7-9 densities, 11 bold.
const std::string kCfg =
    "; drivers\r\n"
    "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26\r\n"
    "Nazwa,Opis,Init,Reset,NL,NP,W10,W12,W17,W20,B,b,D,d,U,u,I,i,Sp,sp,Sb,sb,C,S,O,Dr\r\n"
    "EPSON, Epson FX , 73, 82, 13 10, 12, 27 80, 27 77, 27 15,, 27 69\r\n"
    "EPSON2,Drugi,,\r\n"
    "HTML,Html,<pre>,</pre>,<br> 13 10\r\n"
    "\x1a"
    "IGNORED,after the end\r\n";

// The base for the raw printer's tests: a temporary installation whose driver file is written
// afresh before each test, so a test may replace or delete it. Choosing a printer is left to
// use_raw(), which sets the configuration but does not load the driver's codes.
class RawPrinter : public PrintingTest {
protected:
    void SetUp() override { write_cfg(kCfg); }
    static void write_cfg(const std::string& text) {
        // The path is given in its DOS form, and native_path turns it into the real one inside the
        // test's installation.
        testsupport::write_bytes(rt::fs::native_path("\\TQ\\INSTAL\\PRINTERS.CFG"), text);
    }
    // A raw configuration on queue `q` with the driver and page width given.
    static void use_raw(const std::string& q, const std::string& driver, bool eject = false) {
        hr::PrinterModule& m = hr::printer_module();
        m.set_item(hr::prn::kDevice, Value(q));
        // The queue serves both as device and as the printer's name, so messages and jobs can be
        // checked against one text.
        m.set_item(hr::prn::kName, Value(q));
        m.set_item(hr::prn::kDriver, Value(driver));
        m.set_item(hr::prn::kKind, Value::integer(hr::prn::kKindRaw));
        // With this set the text goes out byte for byte, as the EPSON case of the virtual printer
        // shows; the HTML case there replaces it.
        m.set_item(hr::prn::kCharSet, Value::integer(255));
        m.set_item(hr::prn::kEject, Value(eject));
        m.set_printer_name(q);
    }
    testsupport::Installation inst;
    // Runs f while an alert is expected and returns the screen as it stood then. If no alert comes
    // up, F10 is not read and the result is empty, so the caller's search for the message fails.
    std::string with_alert(const std::function<void()>& f) {
        std::string shot;
        c().set_key(rt::key::F10, [&](const rt::KeyCallContext&) {
            for (int r = 0; r < c().screen_rows(); ++r) shot += c().screen_text(r) + "\n";
        });
        // The keys are queued before f runs, because the alert waits for its key inside f. F10 has
        // to come first, as Enter closes the window.
        input().push_keys({rt::key::F10, rt::key::Enter});
        f();
        return shot;
    }
};

TEST_F(RawPrinter, DriverFileCases) {
    struct Case {
        const char* what;
        std::string file;
        std::string name;
        bool found;
        std::size_t columns;
        std::string code3, code5;
    };
    // The first line that is not a comment sets the number of columns and the second gives the
    // labels; drivers start with the third.
    const std::string head =
        "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26\n"
        "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z\n";
    // A field holds items parted by spaces: numbers become bytes and other items stay as text, so
    // "<b> 13 10" gives "<b>" and a CR LF. In the ten-field line the third field is 1 and the
    // fifth is 3, which is why those two bytes are expected.
    const Case cases[] = {
        {"a ten-field line gets empty codes up to 26", head + "D,d,1,2,3,4,5,6,7,8\n", "D", true, 26, "\x01", "\x03"},
        {"a prefix of two names finds the first", head + "AB1,x,65\nAB2,y,66\n", "AB", true, 26, "A", ""},
        {"the empty name finds the first driver", head + "X,x,67\nY,y,68\n", "", true, 26, "C", ""},
        {"comments do not count as lines", "; c\n" + head + ";c2\nX,x,69\n", "X", true, 26, "E", ""},
        {"LF lines and text items", head + "H,h,<b> 13 10\n", "H", true, 26, "<b>\r\n", ""},
        {"Ctrl+Z ends the file", head + "\x1aX,x,1\n", "X", false, 0, "", ""},
        {"an unknown driver", head + "X,x,1\n", "Q", false, 0, "", ""},
        {"three columns cut the line", "1,2,3\na,b,c\nX,x,70,71,72\n", "X", true, 3, "F", ""},
    };
    for (const Case& c : cases) {
        const hr::DotDriverFile f = hr::parse_printers_cfg(c.file);
        const std::optional<hr::DotDriver> d = hr::find_dot_driver(f, c.name);
        // A fatal check, because the lines below read through the optional.
        ASSERT_EQ(d.has_value(), c.found) << c.what;
        if (!d) continue;
        EXPECT_EQ(d->codes.size(), c.columns) << c.what;
        EXPECT_EQ(d->codes[2].text(), c.code3) << c.what;
        // With three columns there is no fifth code, and reading it would run past the end of the
        // vector.
        if (c.columns >= 5) {
            EXPECT_EQ(d->codes[4].text(), c.code5) << c.what;
        }
    }
}

TEST_F(RawPrinter, LoadingADriverMakesItsCodesAndLabelsCurrent) {
    EXPECT_TRUE(hr::PRNGETDOTDRIVER("EPSON"));
    hr::PrinterModule& m = hr::printer_module();
    ASSERT_EQ(m.codes().size(), 26u);
    EXPECT_EQ(m.codes()[0].text(), "EPSON");
    // The spaces around the description in the file are trimmed off.
    EXPECT_EQ(m.codes()[1].text(), "Epson FX");
    EXPECT_EQ(m.codes()[4].text(), "\r\n");
    EXPECT_EQ(m.codes()[10].text(), bytes_of({27, 69}));
    // The driver's line has eleven fields; the rest up to 26 are filled with empty codes, so every
    // column of the head can be read by its index.
    EXPECT_EQ(m.codes()[25].text(), "");
    // The first four labels (name, description, initialisation and reset) are left out: 26 - 4 =
    // 22, and the first one left is the fifth, "NL".
    ASSERT_EQ(m.code_labels().size(), 22u);
    EXPECT_EQ(m.code_labels().front(), "NL");

    const hr::DotDriverFile f = hr::parse_printers_cfg(kCfg);
    EXPECT_EQ(f.drivers.size(), 3u);  // nothing after Ctrl+Z
}

TEST_F(RawPrinter, AMissingFileOrDriverWarnsAndLeavesEmptyCodes) {
    std::string shot = with_alert([] { EXPECT_FALSE(hr::PRNGETDOTDRIVER("BRAK")); });
    EXPECT_NE(shot.find("Nieznany sterownik drukarki: BRAK"), std::string::npos) << shot;
    // After a failure there are still 26 codes, each an empty text, so code that reads them by
    // index sends nothing instead of running past the end.
    EXPECT_EQ(hr::printer_module().codes(), std::vector<Value>(26, Value("")));

    // The file was written in SetUp, so it has to be deleted to reach the second kind of failure,
    // which has its own message.
    std::filesystem::remove(rt::fs::native_path("\\TQ\\INSTAL\\PRINTERS.CFG"));
    shot = with_alert([] { EXPECT_FALSE(hr::PRNGETDOTDRIVER("EPSON")); });
    EXPECT_NE(shot.find("Brak lub brak dostępu do zbioru sterowników drukarek"), std::string::npos) << shot;
    EXPECT_NE(shot.find("PRINTERS.CFG"), std::string::npos) << shot;

    // With bezpardruk the warning is not given.
    rt::memvars().declare_public("bezpardruk") = Value(true);
    input().push_keys({rt::key::Enter});
    EXPECT_FALSE(hr::PRNGETDOTDRIVER("EPSON"));
    // The Enter was not read, so no window came up; the result is false just the same.
    EXPECT_EQ(input().pending(), 1u);
}

TEST_F(RawPrinter, WidthCodesWithoutTheTwentyCharacterOne) {
    use_raw("Q", "EPSON");
    // The codes have to be loaded before PRNWIDTH is asked, because it answers with the driver's
    // own density codes.
    hr::PRNGETDOTDRIVER("EPSON");
    hr::PRNCONFGET(hr::prn::kWidth, Value::integer(80));
    hr::PRNCONFGET(hr::prn::kCodesOn, Value(true));
    // A page of 80 characters at the basic density holds 80 * 12 / 10 = 96 at the second and 136
    // at the third. So 90 takes the second code. 150 fits none of them, and as EPSON's field for
    // the fourth is empty, the third is given.
    EXPECT_EQ(hr::PRNWIDTH(150), bytes_of({27, 15}));
    EXPECT_EQ(hr::PRNWIDTH(90), bytes_of({27, 77}));
    EXPECT_EQ(hr::PRNWIDTH(80), bytes_of({27, 80}));
    // The widest line the driver can reach: 80 * 17 / 10 = 136.
    EXPECT_EQ(hr::PRNWIDMAX(), 136);
}

TEST_F(RawPrinter, HtmlConversion) {
    const std::string boxes = "┌─┐│┘└╔═╗║╝╚"_cp;
    // Each frame character becomes its numeric entity, so the page shows frames whatever its
    // character set.
    EXPECT_EQ(hr::HTMLCONVERT(boxes),
              "&#9484;&#9472;&#9488;&#9474;&#9496;&#9492;&#9556;&#9552;&#9559;&#9553;&#9565;&#9562;");
    // The length is given explicitly, since a plain literal would end at the zero byte. The
    // conversion drops that byte.
    EXPECT_EQ(hr::HTMLCONVERT(std::string("a\0b", 3)), "ab");
    // Polish letters are recoded from 852 to 1250, while the tag passes unchanged: markup is not
    // escaped.
    EXPECT_EQ(hr::HTMLCONVERT("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ <b>"_cp),
              rt::convert("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ <b>"_cp, rt::CodePage::Cp852, rt::CodePage::Cp1250));
}

// The document of one print on a raw queue of the fake print system.
class RawJob : public RawPrinter {
protected:
    // The base SetUp is called by hand because this one overrides it; without the call there would
    // be no driver file.
    void SetUp() override {
        RawPrinter::SetUp();
        queues = printtest::install_fake_queue("Q");
    }
    std::shared_ptr<printtest::FakeQueues> queues;
};

TEST_F(RawJob, PositionsAndClosingCodesByteForByte) {
    // Ejecting is switched on here, which adds the form feed at the very end of the document.
    use_raw("Q", "EPSON", true);
    ASSERT_TRUE(hr::printer_services().WININITPRN("R"));
    auto p = hr::printer_module().printer();
    hr::STARTPRINTDOC("Lista płac"_cp);
    // Moving down to row 3 sends three line ends, and column 20 is then reached with 20 spaces.
    p->set_prc(3, 20);
    hr::PRNDEVOUT(Value("A"));
    p->set_prc(5, 10);
    hr::PRNDEVOUT(Value(bytes_of({27, 69})));  // a 2-byte code at column 10 ...
    p->set_prc(6, 0);
    hr::PRNDEVOUT(Value(bytes_of({27, 69})));  // ... and at column 0
    p->set_prc(6, 10);
    hr::PRNDEVOUT(Value("B"));
    hr::ENDPRINTDOC();
    hr::printer_services().WINENDPRN();

    ASSERT_EQ(queues->jobs.size(), 1u);
    const printtest::FakeQueues::Job& job = queues->jobs[0];
    EXPECT_EQ(job.format, "application/vnd.cups-raw");
    // The title was given in the program's code page and reaches the print system in the encoding
    // of this source file, so it is converted on the way.
    EXPECT_EQ(job.title, "Lista płac");
    const std::string nl = "\r\n";
    // Bytes of a code count as columns: after the two bytes at column 0, column 10 is 8 spaces
    // away and not 10. The document closes with the basic density code, the reset and then the
    // form feed.
    const std::string expected = "I" + nl + nl + nl + std::string(20, ' ') + "A" + nl + nl + std::string(10, ' ') +
                                 bytes_of({27, 69}) + nl + bytes_of({27, 69}) + std::string(8, ' ') + "B" +
                                 bytes_of({27, 80}) + "R" + "\f";
    EXPECT_EQ(job.document, expected);
}

TEST_F(RawJob, ARefusedJobIsSaidOnceAndNothingPrints) {
    use_raw("Q", "EPSON");
    // The refusal does not stop WININITPRN, which still succeeds; the user hears of it while the
    // document is printed.
    queues->refusal = "Printer Q is not accepting jobs.";
    ASSERT_TRUE(hr::printer_services().WININITPRN("R"));
    // The whole document runs inside one with_alert, which supplies a single Enter, so there is a
    // key for one message and none for a second.
    const std::string shot = with_alert([] {
        hr::STARTPRINTDOC("X");
        hr::PRNDEVOUT(Value("tekst"));
        hr::ENDPRINTDOC();
    });
    hr::printer_services().WINENDPRN();
    EXPECT_NE(shot.find("Błąd podczas drukowania na drukarce:"), std::string::npos) << shot;
    EXPECT_NE(shot.find("not accepting jobs"), std::string::npos) << shot;
    EXPECT_TRUE(queues->jobs.empty());
}

TEST_F(RawPrinter, TheVirtualPrinterWritesTextOrHtmlFiles) {
    struct Case {
        const char* driver;
        int char_set;
        const char* file;
        std::string expected;
    };
    // The driver decides the file's extension as well as its codes. HTML has no density code, so
    // its document closes with the reset text alone. Ejecting is off in both cases, so no form
    // feed follows.
    const Case cases[] = {
        {"EPSON", 255, "DEZA_raport.TXT", "I" + "│a"_cp + "\r\n" + bytes_of({27, 80}) + "R"},
        {"HTML", 2, "DEZA_raport.HTML", "<pre>&#9474;a<br>\r\n</pre>"},
    };
    for (const Case& c : cases) {
        use_raw("Drukarka wirtualna", c.driver);
        // Replaces the character set that use_raw has just written, so it must come after that
        // call.
        hr::PRNCONFGET(hr::prn::kCharSet, Value::integer(c.char_set));
        input().push_keys({rt::key::Enter});  // the save dialog's proposed name
        ASSERT_TRUE(hr::printer_services().WININITPRN("R")) << c.driver;
        hr::STARTPRINTDOC("X");
        hr::PRNDEVOUT(Value("│a"_cp));
        // Sends the driver's fifth code: CR LF for EPSON, and the tag followed by CR LF for HTML.
        hr::printer_module().printer()->new_line();
        hr::ENDPRINTDOC();
        hr::printer_services().WINENDPRN();
        const std::string got = testsupport::read_bytes(rt::fs::native_path(c.file));
        EXPECT_EQ(got, c.expected) << c.driver;
    }
}

TEST_F(RawPrinter, Lpt1IsTheDeviceFileOfTheEnvironment) {
    const std::filesystem::path dev = inst.dir() / "lp0";
    // The device file is created first, because LPT1 counts as ready only when its file can be
    // opened.
    testsupport::write_bytes(dev, "");
    // The variable is set before the printer is made and removed after the job, so that later
    // tests in this process do not inherit it.
    setenv("DOVUR_LPT1", dev.c_str(), 1);
    use_raw("LPT1", "EPSON");
    ASSERT_TRUE(hr::printer_services().WININITPRN("R"));
    hr::STARTPRINTDOC("X");
    hr::PRNDEVOUT(Value("abc"));
    hr::ENDPRINTDOC();
    hr::printer_services().WINENDPRN();
    unsetenv("DOVUR_LPT1");
    // The same frame as on a queue: the initialisation, the text, the basic density and the reset,
    // with no form feed as ejecting is off.
    EXPECT_EQ(testsupport::read_bytes(dev), "Iabc" + bytes_of({27, 80}) + "R");
}

TEST_F(RawPrinter, Lpt1ReadyWhenItsDeviceFileOpens) {
    const std::filesystem::path dev = inst.dir() / "lp0";
    setenv("DOVUR_LPT1", dev.c_str(), 1);
    // The file named for LPT1 does not exist yet, and still the answer is true: another port's
    // name is not checked against it.
    EXPECT_TRUE(hr::PRNREADY("lpt2"));
    // Missing: the question; "Rezygnacja" gives up.
    std::string asked;
    c().set_key(rt::key::F10, [&](const rt::KeyCallContext&) {
        for (int r = 0; r < c().screen_rows(); ++r) asked += c().screen_text(r) + "\n";
    });
    // F10 photographs the question, Right moves to the choice that gives up, and Enter takes it.
    input().push_keys({rt::key::F10, rt::key::Right, rt::key::Enter});
    // The port's name is recognised in small letters and with spaces around it.
    EXPECT_FALSE(hr::PRNREADY(" lpt1 "));
    EXPECT_NE(asked.find("Proszę przygotować drukarkę"), std::string::npos) << asked;
    // Once the file exists the same call answers true without asking; no keys are left in the
    // queue for a question.
    testsupport::write_bytes(dev, "");
    EXPECT_TRUE(hr::PRNREADY("LPT1"));
    unsetenv("DOVUR_LPT1");
}

}  // namespace
