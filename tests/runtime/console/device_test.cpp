// The output device: positioned output to the screen and to a print file, with the print position rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/console/device.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "support/test_support.hpp"

namespace {

using rt::Value;
using rt::operator""_cp;

// Drive C is a fresh folder; the device prints to C:\OUT.PRN.
class PrintDevice : public ::testing::Test {
protected:
    // Declared before the device, so the folder is still there when the device is destroyed.
    testsupport::TempDir dir;
    rt::OutputDevice dev;

    // Replaces drive C in a copy of the current map and leaves the other drives as they were. A
    // new device starts on the screen, so the printer has to be chosen here.
    void SetUp() override {
        auto map = rt::fs::drive_map();
        map.drives['C'] = dir.path();
        rt::fs::set_drive_map(map);
        dev.set_device(rt::DeviceKind::Printer);
    }
    void TearDown() override { dev.close_printer_file(); }
    // The tests call this after the print file is closed, when its contents are complete.
    std::string file(const std::string& name = "OUT.PRN") { return testsupport::read_bytes(dir / name); }
};

// The position only moves forward on paper, so going up takes a new page. From 5,4 to 1,1 the
// device sends a form feed and a carriage return, is then at 0,0, and goes on with one line break
// and one blank.
TEST_F(PrintDevice, PositioningEmitsLineBreaksFormFeedsAndBlanks) {
    struct Case {
        int from_row, from_col, row, col;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 0, ""},             // already there
        {0, 0, 0, 3, "   "},          // same row, to the right: blanks
        {0, 0, 2, 3, "\r\n\r\n   "},  // down: a line break per row, then blanks
        {4, 7, 5, 2, "\r\n  "},       // down to a column left of PCOL: a new line starts at 0
        {3, 8, 3, 2, "\r  "},         // same row, to the left: carriage return, row kept
        {5, 4, 1, 1, "\f\r\r\n "},    // up: eject first, then down from row 0
        {5, 4, 0, 0, "\f\r"},         // up to the top
        {2, 5, -1, -4, "\f\r"},       // negative coordinates count as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from_row << "," << c.from_col << " -> " << c.row << "," << c.col);
        dev.set_printer_file("C:\\OUT.PRN");
        // setprc just declares the position and sends nothing, so the file holds the bytes of the
        // move alone.
        dev.setprc(c.from_row, c.from_col);
        dev.devpos(c.row, c.col);
        EXPECT_EQ(dev.prow(), std::max(c.row, 0));
        EXPECT_EQ(dev.pcol(), std::max(c.col, 0));
        dev.close_printer_file();
        EXPECT_EQ(file(), c.bytes);
    }
}

TEST_F(PrintDevice, ALineOfAReport) {
    dev.set_printer_file("C:\\OUT.PRN");
    dev.devpos(1, 2);
    dev.devout(Value("Łódź"_cp));
    // Two blanks and four letters, one byte each in the code page.
    EXPECT_EQ(dev.pcol(), 6);
    dev.devpos(1, 10);
    dev.devout(Value::number(12.5, 2));
    // Four blanks lead to column 10. The number without a picture takes 13 places, ten before the
    // point, the point and two decimals: 10 + 13 = 23.
    EXPECT_EQ(dev.pcol(), 23);
    dev.devpos(2, 0);
    // With @E the comma and the point change places in the output, giving 1.234,50 padded to the
    // ten places of the picture.
    dev.devout_pict(Value::number(1234.5, 2), "@E 999,999.99");
    // Sends a form feed and a carriage return and sets the position to 0,0, so the X follows
    // without any movement.
    dev.eject();
    EXPECT_EQ(dev.prow(), 0);
    EXPECT_EQ(dev.pcol(), 0);
    dev.devout(Value("X"));
    dev.close_printer_file();
    // Code page 852 bytes go out as they are.
    EXPECT_EQ(file(), std::string("\r\n  \x9D\xA2\x64\xAB    ") + "        12.50" + "\r\n  1.234,50" + "\f\rX");
}

TEST_F(PrintDevice, AdditiveAppendsOtherwiseTheFileStartsEmpty) {
    testsupport::write_bytes(dir / "OUT.PRN", "OLD\r\n");
    dev.set_printer_file("C:\\out.prn", true);  // the existing file, whatever the case of its name
    dev.devout(Value("new"));
    dev.close_printer_file();
    EXPECT_EQ(file(), "OLD\r\nnew");

    dev.set_printer_file("C:\\OUT.PRN");
    dev.devout(Value("fresh"));
    dev.close_printer_file();
    EXPECT_EQ(file(), "fresh");

    dev.set_printer_file("C:\\NEW.PRN", true);  // additive creates a missing file
    dev.devout(Value("a"));
    dev.close_printer_file();
    EXPECT_EQ(file("NEW.PRN"), "a");
}

// Neither file is closed explicitly here: opening B finishes A, and the empty name finishes B and
// leaves the device without a print file.
TEST_F(PrintDevice, ANewPrintFileClosesThePreviousOne) {
    dev.set_printer_file("C:\\A.PRN");
    dev.devout(Value("1"));
    dev.set_printer_file("C:\\B.PRN");
    EXPECT_EQ(dev.printer_file(), "C:\\B.PRN");
    dev.devout(Value("2"));
    dev.set_printer_file("");
    EXPECT_FALSE(dev.has_printer_file());
    EXPECT_EQ(file("A.PRN"), "1");
    EXPECT_EQ(file("B.PRN"), "2");
}

// A failed call must leave the position alone, because the error can be retried and the same
// output is then sent again.
TEST_F(PrintDevice, PrintingWithoutAFileIsAPrinterErrorAndTheOutputDoesNotCount) {
    dev.setprc(3, 4);
    try {
        dev.devout(Value("text"));
        FAIL() << "printer output without a target";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.info().gen_code, rt::EG_PRINT);
        EXPECT_EQ(e.info().operation, "DEVOUT");
        EXPECT_TRUE(e.info().can_retry);
    }
    EXPECT_THROW(dev.devpos(5, 0), rt::Error);
    EXPECT_THROW(dev.eject(), rt::Error);
    EXPECT_EQ(dev.prow(), 3);
    EXPECT_EQ(dev.pcol(), 4);
    // Redirected to a file, the retried output goes on from the position it had.
    dev.set_printer_file("C:\\OUT.PRN");
    // Opening the file kept the position 3,4, so going to 4,0 takes a single line break. Had it
    // started again at 0,0, there would be four.
    dev.devpos(4, 0);
    dev.devout(Value("text"));
    dev.close_printer_file();
    EXPECT_EQ(file(), "\r\ntext");
}

// The port is tried again on a later call, so output works as soon as its file exists. The failed
// first call did not move the column.
TEST_F(PrintDevice, WithoutAFileOutputGoesToThePortWhileItOpens) {
    const std::filesystem::path port = dir / "lp0";
    dev.set_port_file(port.string());
    // The port's device file is not there: the printer is not ready.
    EXPECT_THROW(dev.devout(Value("x")), rt::Error);
    testsupport::write_bytes(port, "");
    dev.devout(Value("abc"));
    dev.devpos(1, 1);
    // Read without closing anything: output to the port is there as soon as the call returns.
    EXPECT_EQ(testsupport::read_bytes(port), "abc\r\n ");
    // A print file takes the output from the port.
    dev.set_printer_file("C:\\OUT.PRN");
    dev.devout(Value("d"));
    dev.close_printer_file();
    EXPECT_EQ(file(), "d");
    EXPECT_EQ(testsupport::read_bytes(port), "abc\r\n ");
    // The variable is looked up at the time of the call, so setting it takes effect at once and
    // removing it brings back the default.
    setenv("DOVUR_LPT1", port.c_str(), 1);
    EXPECT_EQ(rt::lpt1_device_file(), port.string());
    unsetenv("DOVUR_LPT1");
    EXPECT_EQ(rt::lpt1_device_file(), "/dev/lp0");
}

// A missing folder gives DOS error 3, path not found. The error carries the DOS name as the caller
// wrote it, not the host path.
TEST_F(PrintDevice, AFileThatCannotBeCreatedIsACreateErrorWithTheDosCode) {
    try {
        dev.set_printer_file("C:\\NO\\SUCH\\OUT.PRN");
        FAIL() << "opened a file in a missing folder";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.info().gen_code, rt::EG_CREATE);
        EXPECT_EQ(e.info().os_code, 3);
        EXPECT_EQ(e.info().file_name, "C:\\NO\\SUCH\\OUT.PRN");
    }
    // The failed open leaves no half-set print file behind.
    EXPECT_FALSE(dev.has_printer_file());
}

// On Linux /dev/full opens normally and refuses each write for lack of space. Mapping drive D to
// /dev makes it reachable as a print file.
TEST_F(PrintDevice, AFailedWriteIsAPrinterErrorNotLostOutput) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto map = rt::fs::drive_map();
    map.drives['D'] = "/dev";
    rt::fs::set_drive_map(map);
    dev.set_printer_file("D:\\full");
    dev.setprc(1, 1);
    try {
        dev.devout(Value("text"));
        FAIL() << "a write to a full disk passed";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.info().gen_code, rt::EG_PRINT);
        // The DOS code for a full disk. It has to come from devout itself, so the write cannot be
        // left waiting in a buffer until the file is closed.
        EXPECT_EQ(e.info().os_code, 112);
        EXPECT_EQ(e.info().file_name, "D:\\full");
    }
    EXPECT_EQ(dev.pcol(), 1);
}

// The device name counts in either letter case, with an extension or behind a drive. The folder of
// drive C staying empty shows that no ordinary file was made.
TEST_F(PrintDevice, TheNullDeviceSwallowsOutput) {
    for (const char* name : {"NUL", "nul.prn", "C:\\NUL"}) {
        SCOPED_TRACE(name);
        dev.set_printer_file(name);
        dev.devpos(2, 2);
        dev.devout(Value("gone"));
        dev.eject();
        dev.close_printer_file();
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// set_device returns the name of the device it replaces. Blanks around the name and its letter
// case are ignored, but a shortened name such as PRINT does not select the printer.
TEST_F(PrintDevice, DeviceNames) {
    rt::OutputDevice d;
    EXPECT_EQ(d.device_name(), "SCREEN");
    EXPECT_EQ(d.set_device(" printer "), "SCREEN");
    EXPECT_TRUE(d.is_printer());
    EXPECT_EQ(d.set_device("SCREEN"), "PRINTER");
    EXPECT_FALSE(d.is_printer());
    d.set_device("PRINT");
    EXPECT_FALSE(d.is_printer());
}

// A number without a given width has ten places before the point: 12.50 takes 13 characters and -3
// takes 10. A given width of 3 turns 7 into two blanks and the digit. An empty date keeps its
// dots, so columns stay aligned, and an array gives no text.
TEST(DeviceText, ValuesShowAsDevoutShowsThem) {
    rt::Array items{Value("a")};
    struct Case {
        Value v;
        std::string text;
    };
    const std::vector<Case> cases = {
        {Value("tekst ąę"_cp), "tekst ąę"_cp},
        {Value::number(12.5, 2), "        12.50"},
        {Value::number(7, 3, 0), "  7"},
        {Value::integer(-3), "        -3"},
        {Value(rt::Date::from_ymd(2024, 2, 29)), "2024.02.29"},
        {Value(rt::Date()), "    .  .  "},
        {Value(true), "T"},
        {Value(false), "F"},
        {Value(), "NIL"},
        {Value::array(items), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::devout_text(c.v), c.text) << rt::display_text(c.v);
}

TEST(DeviceText, Pictures) {
    EXPECT_EQ(rt::devout_pict_text(Value("abc"), "@!"), "ABC");
    EXPECT_EQ(rt::devout_pict_text(Value::number(1234.5, 2), "@E 999,999.99"), "  1.234,50");
    // With @Z a zero becomes blanks over the full width of the picture, here six.
    EXPECT_EQ(rt::devout_pict_text(Value::number(0, 2), "@Z 999.99"), "      ");
    EXPECT_EQ(rt::devout_pict_text(Value(true), "Y"), "Y");
    EXPECT_EQ(rt::devout_pict_text(Value(rt::Date::from_ymd(2009, 1, 23)), ""), "2009.01.23");
    // NIL has a plain text form but cannot be shown through a picture.
    EXPECT_THROW(rt::devout_pict_text(Value(), "999"), rt::Error);
}

TEST(ScreenDevice, TextAndColourLandAtThePositionAndThePrintPositionStays) {
    rt::HeadlessConsole h;
    // Screen output goes to the installed console, so this has to come before the first devpos.
    rt::ConsoleInstall install{h.console()};
    rt::OutputDevice dev;
    dev.setprc(7, 9);
    dev.devpos(3, 5);
    dev.devout(Value("Łódź"_cp), "W+/B");
    dev.devout_pict(Value::number(5, 0), "999", "GR+/N");
    EXPECT_EQ(h->screen_bytes(3, 5, 7), "Łódź  5"_cp);
    EXPECT_EQ(h->screen_color(3, 5), "W+/B");
    EXPECT_EQ(h->screen_color(3, 9), "GR+/N");
    EXPECT_EQ(h->row(), 3);
    // Four letters from column 5 end at 9, and the picture 999 adds three more places. The print
    // position set above is kept separately and does not follow.
    EXPECT_EQ(h->col(), 12);
    EXPECT_EQ(dev.prow(), 7);
    EXPECT_EQ(dev.pcol(), 9);
}

}  // namespace
