// The output routing: the same calls reach the screen, the print file, a printer object or a spreadsheet driver.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/console/device.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "screen/output/output_routing.hpp"
#include "support/test_support.hpp"

namespace {

using namespace hr;
using rt::Value;
using rt::operator""_cp;
using Calls = std::vector<std::string>;

// Records every call and keeps a position the way a character-cell printer does.
class RecordingPrinter : public PrinterOutput {
public:
    std::string_view class_name() const override { return "RECORDINGPRINTER"; }
    // Moves the column by the byte length. CP852 has one byte per character, so "Łódź" advances it
    // by 4.
    void out(std::string_view cp852) override {
        calls.push_back("out " + std::string(cp852));
        c += static_cast<int>(cp852.size());
    }
    // Keeps the value and its picture apart, since applying the picture is left to the printer
    // object. The column stays where it was, so totals read through WINPCOL leave picture items
    // out.
    void out_pict(const Value& v, std::string_view picture) override {
        calls.push_back("out_pict " + rt::display_text(v) + " " + std::string(picture));
    }
    void form_out(std::string_view text) override { calls.push_back("form_out " + std::string(text)); }
    int row() const override { return r; }
    int col() const override { return c; }
    // Overwrites the position without judging the move. A new_page or new_line recorded before it
    // therefore comes from the routing, not from this class.
    void set_pos(int row, int col) override {
        calls.push_back("set_pos " + std::to_string(row) + "," + std::to_string(col));
        r = row;
        c = col;
    }
    void new_page() override {
        calls.push_back("new_page");
        r = c = 0;
    }
    void new_line() override {
        calls.push_back("new_line");
        ++r;
        c = 0;
    }

    Calls calls;
    int r = 0, c = 0;
};

// Stands in for a spreadsheet driver. Each cell_out call adds one entry, so the size of cells
// tells how many items were routed here. Tests set hide to make the routing pass the driver by.
class RecordingSheet : public SpreadsheetOutput {
public:
    void cell_out(const Value& v) override { cells.push_back(rt::display_text(v)); }
    bool hidden() const override { return hide; }
    std::vector<std::string> cells;
    bool hide = false;
};

// A headless screen, drive C in a fresh folder, and the routing and the device as the program starts them.
class Routing : public ::testing::Test {
protected:
    rt::HeadlessConsole h;
    // Declared after h because it is built from h's console; members are destroyed in reverse
    // order, so it is gone before the console is.
    rt::ConsoleInstall install{h.console()};
    testsupport::TempDir dir;
    std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
    std::shared_ptr<RecordingPrinter> pdf = std::make_shared<RecordingPrinter>();
    std::shared_ptr<RecordingSheet> sheet = std::make_shared<RecordingSheet>();
    rt::OutputDevice& dev = rt::output_device();

    void SetUp() override {
        // Works on a copy of the current map, so replacing C leaves the other drives as they were.
        auto map = rt::fs::drive_map();
        map.drives['C'] = dir.path();
        rt::fs::set_drive_map(map);
    }
    // Output goes to C:\OUT.PRN, which the drive map from SetUp places in the temporary folder
    // where file() looks for it.
    void print_to_file() {
        dev.set_device(rt::DeviceKind::Printer);
        dev.set_printer_file("C:\\OUT.PRN");
    }
    // Closes the print file before reading it, so call it after the last output a test wants to
    // see.
    std::string file() {
        dev.close_printer_file();
        return testsupport::read_bytes(dir / "OUT.PRN");
    }
};

TEST_F(Routing, PrinterPositionStartsANewPageOrANewLineWhenItMovesBack) {
    struct Case {
        int row, col;
        Calls calls;
    };
    // The printer stands at row 5, column 10.
    const std::vector<Case> cases = {
        {3, 0, {"new_page", "set_pos 3,0"}},  // a row above: new page
        {3, 20, {"new_page", "set_pos 3,20"}},
        {5, 2, {"new_line", "set_pos 5,2"}},  // same row, a column to the left: new line
        {5, 10, {"set_pos 5,10"}},
        {5, 30, {"set_pos 5,30"}},
        {7, 0, {"new_line", "set_pos 7,0"}},  // further down but left of the column
        {7, 12, {"set_pos 7,12"}},
    };
    dev.set_device(rt::DeviceKind::Printer);
    SETLOCALPRINTER(printer);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        // The position is put back for each case because the previous WINDEVPOS left the printer
        // at that case's target.
        printer->r = 5;
        printer->c = 10;
        printer->calls.clear();
        // The row is judged first. For 3,0 the new page already brings the column to 0, so no new
        // line follows. For 7,0 the row is lower but column 0 is left of 10, so a new line comes
        // first.
        WINDEVPOS(c.row, c.col);
        EXPECT_EQ(printer->calls, c.calls);
    }
}

TEST_F(Routing, EverythingGoesToThePrinterWhileTheDeviceIsThePrinter) {
    dev.set_device(rt::DeviceKind::Printer);  // no print file: reaching the device would throw
    SETLOCALPRINTER(printer);
    output_routing().set_spreadsheet(sheet);  // the printer wins
    // Sets the position directly, with neither a new page nor a new line before it.
    WINSETPRC(2, 0);
    // The colour has no place in a printer call; the recorded entry holds just the text.
    WINDEVOUT(Value("Łódź"_cp), "W+/B");
    WINDEVOUT(Value::number(12.5, 2));
    WINDEVOUT(Value(rt::Date::from_ymd(2024, 3, 1)));
    WINDEVOUT(Value(true));
    WINDEVOUTPICT(Value::number(1234.5, 2), "@E 999,999.99");
    FORMDEVOUT(Value("~~BON   form"));
    EXPECT_EQ(WINPROW(), 2);
    // The sum is 4 bytes of "Łódź", 13 for the padded number, 10 for the date and 1 for the
    // logical. The picture and form items add nothing, because the recorder does not move its
    // column for them.
    EXPECT_EQ(WINPCOL(), 4 + 13 + 10 + 1);
    WINEJECT();
    EXPECT_EQ(printer->calls, (Calls{"set_pos 2,0", "out " + "Łódź"_cp, "out         12.50", "out 2024.03.01", "out T",
                                     "out_pict 1234.50 @E 999,999.99", "form_out ~~BON   form", "new_page"}));
    EXPECT_TRUE(sheet->cells.empty());
    // The device's own print row has not moved, so the calls went to the printer object instead of
    // through the device.
    EXPECT_EQ(dev.prow(), 0);
}

TEST_F(Routing, OnTheScreenALocalPrinterIsLeftAlone) {
    SETLOCALPRINTER(printer);
    WINDEVPOS(4, 6);
    WINDEVOUT(Value("Kadry"), "GR+/B");
    WINDEVOUTPICT(Value::number(7, 0), "999", "W/R");
    FORMDEVOUT(Value("!"), "W/N");
    // From column 6 "Kadry" fills 6 to 10, the picture gives "  7" in 11 to 13, and "!" lands in
    // 14. The colour checks below rely on these columns.
    EXPECT_EQ(h->screen_bytes(4, 6, 9), "Kadry  7!");
    EXPECT_EQ(h->screen_color(4, 6), "GR+/B");
    EXPECT_EQ(h->screen_color(4, 13), "W/R");
    EXPECT_EQ(h->screen_color(4, 14), "W/N");
    WINSETPRC(9, 9);
    EXPECT_EQ(WINPROW(), 9);  // the device's print position
    EXPECT_EQ(WINPCOL(), 9);
    EXPECT_TRUE(printer->calls.empty());
    EXPECT_EQ(GETLOCALPRINTER(), printer);
}

TEST_F(Routing, PdfOutputTakesTextWhateverTheDevice) {
    // The device is not switched to the printer here, yet plain and form text still go to the PDF
    // object.
    output_routing().set_pdf_output(pdf);
    WINDEVOUT(Value("strona"));
    FORMDEVOUT(Value("formularz"));
    // The positioning and picture routines ask only for the local printer, which the PDF output sets as well.
    WINDEVPOS(2, 3);
    // Written to the screen at 2,3, two columns wide because of the picture "99".
    WINDEVOUTPICT(Value::number(5, 0), "99");
    EXPECT_EQ(pdf->calls, (Calls{"out strona", "form_out formularz"}));
    EXPECT_EQ(h->screen_bytes(2, 3, 2), " 5");
}

TEST_F(Routing, SpreadsheetTakesTheItemsWhileTheDeviceIsThePrinter) {
    print_to_file();
    output_routing().set_spreadsheet(sheet);
    rt::Array row{Value("Nowak"), Value("1.234,56")};
    // The whole array arrives in one cell_out call, so splitting a row into cells is the driver's
    // work.
    WINDEVOUT(Value::array(row));
    WINDEVOUTPICT(Value::number(1234.56, 2), "@E 999,999.99");  // the picture is not applied
    FORMDEVOUT(Value("F"));                                     // form text is never a cell
    // While the driver takes the items, positioning and eject do nothing. The file compared at the
    // end holds no line feed or form feed from these three calls.
    WINDEVPOS(5, 5);
    WINSETPRC(6, 6);
    WINEJECT();
    // There is no print position to report in this state, so callers must handle an empty result
    // as well as a number.
    EXPECT_EQ(WINPROW(), std::nullopt);
    EXPECT_EQ(WINPCOL(), std::nullopt);
    EXPECT_EQ(sheet->cells, (std::vector<std::string>{"{\"Nowak\", \"1.234,56\"}", "1234.56"}));

    // A line the driver writes itself reaches the print file.
    sheet->hide = true;
    WINDEVOUT(Value("Nowak;1234.56\r\n"));
    // With the driver hidden the device's row is reported again. It is still 0, as a CR LF inside
    // the text is not counted as a row.
    EXPECT_EQ(WINPROW(), 0);
    sheet->hide = false;

    // On the screen the driver is not asked.
    dev.set_device(rt::DeviceKind::Screen);
    WINDEVPOS(1, 0);
    WINDEVOUT(Value("status"));
    EXPECT_EQ(h->screen_bytes(1, 0, 6), "status");
    EXPECT_EQ(sheet->cells.size(), 2u);
    // The "F" written by FORMDEVOUT comes first, then the driver's own line; neither cells nor the
    // screen text are in the file.
    EXPECT_EQ(file(), "FNowak;1234.56\r\n");
}

TEST_F(Routing, PlainPrintFile) {
    print_to_file();
    // Fixes the starting position without writing a byte, so the move to 1,2 gives exactly one CR
    // LF and two blanks.
    WINSETPRC(0, 0);
    WINDEVPOS(1, 2);
    WINDEVOUT(Value("Łódź"_cp), "W+/B");
    WINDEVOUTPICT(Value::number(1234.5, 2), "@E 9,999.99");
    EXPECT_EQ(WINPROW(), 1);
    // Column 2, plus 4 bytes of text, plus the 8 characters of "1.234,50".
    EXPECT_EQ(WINPCOL(), 14);
    WINDEVPOS(1, 0);  // back on the same row: carriage return
    WINDEVOUT(Value("#"));
    WINDEVPOS(0, 1);  // a row above: eject first
    WINDEVOUT(Value(false));
    WINEJECT();
    EXPECT_EQ(WINPROW(), 0);
    EXPECT_EQ(WINPCOL(), 0);
    // The letter d is written as \x64 because a plain d after \xA2 would be read as another hex
    // digit. The eject for row 0 gives "\f\r", then one blank reaches column 1 before the "F".
    EXPECT_EQ(file(), std::string("\r\n  \x9D\xA2\x64\xAB") + "1.234,50" + "\r#" + "\f\r F" + "\f\r");
    EXPECT_EQ(h->screen_bytes(1, 0, 10), std::string(10, ' '));
}

TEST_F(Routing, ByName) {
    rt::FunctionRegistry reg;
    register_output_functions(reg);
    dev.set_device(rt::DeviceKind::Printer);
    Value obj{rt::ObjectRef(printer)};
    reg.call("SETLOCALPRINTER", {obj});
    EXPECT_EQ(reg.call("GETLOCALPRINTER"), obj);
    reg.call("WINSETPRC", {Value::integer(4), Value::integer(8)});
    // The lower-case name finds the same function. Column 2 is left of 8 on the same row, so a new
    // line is recorded first.
    reg.call("windevpos", {Value::integer(4), Value::integer(2)});
    reg.call("WINDEVOUT", {Value::integer(42), Value("W/N")});
    reg.call("WINDEVOUTPICT", {Value("abc"), Value("@!")});
    reg.call("FORMDEVOUT", {Value("f")});
    // The new line raised the recorder's row to 5, and set_pos then put it back to 4. The column
    // is 2 plus the 10 characters of the padded integer.
    EXPECT_EQ(reg.call("WINPROW").number(), 4);
    EXPECT_EQ(reg.call("WINPCOL").number(), 12);
    reg.call("WINEJECT");
    EXPECT_EQ(printer->calls, (Calls{"set_pos 4,8", "new_line", "set_pos 4,2", "out         42", "out_pict abc @!",
                                     "form_out f", "new_page"}));

    EXPECT_THROW(reg.call("WINDEVPOS", {Value("4"), Value::integer(2)}), rt::Error);
    EXPECT_THROW(reg.call("SETLOCALPRINTER", {Value("drukarka")}), rt::Error);
    // NIL removes the local printer, whereas text in its place is an error.
    reg.call("SETLOCALPRINTER", {Value()});
    EXPECT_TRUE(reg.call("GETLOCALPRINTER").is_nil());

    output_routing().set_spreadsheet(sheet);
    // The empty position of the C++ functions becomes NIL for callers by name. This needs the
    // local printer cleared above, as it would win over the spreadsheet.
    EXPECT_TRUE(reg.call("WINPROW").is_nil());
    EXPECT_TRUE(reg.call("WINPCOL").is_nil());
}

}  // namespace
