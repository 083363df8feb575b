// Print-file names, the switch of the printer output to a print file and back, and the printer module's tables.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "printing/print_file.hpp"
#include "printing/printer_module.hpp"
#include "printing_fixture.hpp"
#include "runtime/console/device.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/program/program.hpp"

namespace {

using printtest::PrintingTest;
using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

using PrintFile = PrintingTest;

// Checks a print-file name, then switches the printer output to such a file and back, and reads
// the printer module's tables that go with either target. VALIDDEVICE() only judges and completes
// a name; USTAW_SETPRN() makes it the target, asking first when the file exists, and closes it
// again when given an empty name. PRNSETOUTFILE() puts a form in front of the same switch. The
// target shows in the output device's file name, in the kDevice item and in the code table in use,
// so the tests look at these together with the files in dir().
TEST_F(PrintFile, NamesAreCheckedAndGetTheirExtension) {
    std::filesystem::create_directory(dir() / "ro");
    // Mode 0500 lets the owner list and enter the folder but not create a file in it.
    chmod((dir() / "ro").c_str(), 0500);
    struct Case {
        const char* name;
        const char* result;  // the name to use, or the start of the refusal
        bool ok;
    } cases[] = {
        {"        ", "Zbiór wyjściowy musi zostać podany !", false},
        {"RAPORT", "RAPORT.PRN", true},
        {"A.TXT", "A.TXT", true},
        {"A.DLUGIE", "A.DLUGIE.PRN", true},  // more than 3 characters after the dot
        {"ro/ZAKAZ", "Brak dostępu do zbioru: ro/ZAKAZ.PRN;", false},
    };
    for (const Case& cs : cases) {
        if (geteuid() == 0 && std::string(cs.name).find("ro/") == 0) continue;  // root writes anywhere
        hr::DeviceCheck r = hr::VALIDDEVICE(cs.name);
        EXPECT_EQ(r.ok(), cs.ok) << cs.name;
        if (cs.ok) {
            EXPECT_EQ(r.name, cs.result);
            EXPECT_FALSE(std::filesystem::exists(dir() / cs.result)) << "the write test leaves no file";
        } else {
            // Only the beginning is compared, as the refusal may go on with the system's own
            // reason. It is in code page 852, so the expected text is converted first.
            EXPECT_EQ(r.reason.rfind(rt::utf8_to_cp852(cs.result), 0), 0u) << rt::cp852_to_utf8(r.reason);
        }
    }
    testsupport::write_bytes(dir() / "JEST.PRN", "stare");
    EXPECT_TRUE(hr::VALIDDEVICE("JEST").ok());
    EXPECT_EQ(testsupport::read_bytes(dir() / "JEST.PRN"), "stare") << "an existing file is only opened";
    chmod((dir() / "ro").c_str(), 0700);
}

// The answer is scripted before the call, since USTAW_SETPRN() asks while it runs. The name is
// given in small letters and must still find LISTA.PRN, or the question would not come up and a
// second file would appear.
TEST_F(PrintFile, ExistingFileIsEmptiedAppendedOrLeft) {
    struct Case {
        std::vector<int> keys;
        bool ok;
        std::string content;
    } cases[] = {
        {{key::Enter}, true, "nowe"},  // "Kasowanie"
        {{key::Right, key::Enter},
         true,
         "stare"
         "nowe"},  // "Dopisywanie"
        {{key::Esc}, false, "stare"},
        {{key::Right, key::Right, key::Enter}, false, "stare"},  // "Rezygnacja"
    };
    for (const Case& cs : cases) {
        testsupport::write_bytes(dir() / "LISTA.PRN", "stare");
        for (int k : cs.keys) input().push_key(k);
        EXPECT_EQ(hr::USTAW_SETPRN(Value("lista.prn")), cs.ok);
        if (cs.ok) {
            rt::output_device().set_device(rt::DeviceKind::Printer);
            rt::output_device().devout_text("nowe");
            rt::output_device().set_device(rt::DeviceKind::Screen);
            EXPECT_TRUE(hr::printer_module().file_codes());
        }
        // The print file is closed before it is read, so that what was written is in it; this also
        // lets the next case begin without an open target.
        EXPECT_TRUE(hr::USTAW_SETPRN(Value("")));
        EXPECT_EQ(testsupport::read_bytes(dir() / "LISTA.PRN"), cs.content);
    }
    // Appending by request asks nothing.
    EXPECT_TRUE(hr::USTAW_SETPRN(Value("LISTA.PRN"), Value(true)));
    EXPECT_EQ(rt::output_device().printer_file(), "LISTA.PRN");
}

// An empty name must not be completed like any other, which would make a file called just .prn;
// the loop looks for names that begin with a dot.
TEST_F(PrintFile, EmptyNameClosesThePrintFileAndCreatesNothing) {
    ASSERT_TRUE(hr::USTAW_SETPRN(Value("NOWY")));
    EXPECT_EQ(rt::output_device().printer_file(), "NOWY.prn");
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kDevice), Value("NOWY.prn"));
    EXPECT_TRUE(hr::USTAW_SETPRN(Value("")));
    EXPECT_EQ(rt::output_device().printer_file(), "");
    for (const auto& e : std::filesystem::directory_iterator(dir()))
        EXPECT_NE(e.path().filename().string().rfind(".", 0), 0u) << e.path();
    // LPT1 is a printer port and not a file name, so it gets no extension, makes no file and
    // leaves the printer's token table in use.
    EXPECT_TRUE(hr::USTAW_SETPRN(Value("LPT1")));
    EXPECT_FALSE(hr::printer_module().file_codes());
    EXPECT_FALSE(std::filesystem::exists(dir() / "LPT1.prn"));
}

TEST_F(PrintFile, PrintFileNameFormRefusesWithItsReasonAndSetsTheOutput) {
    // The form opens with a name already in the field, so Ctrl-Y clears it first. The refusal of
    // the empty name does not end the form, and a single call takes the keys up to the second
    // Enter.
    input().push_keys({key::ctrl('y'), key::Enter});  // emptied: refused, the form stays
    input().push_text("ZESTAW");
    input().push_key(key::Enter);
    EXPECT_TRUE(hr::PRNSETOUTFILE());
    EXPECT_EQ(rt::output_device().printer_file(), "ZESTAW.PRN");
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kDevice), Value("ZESTAW.PRN"));
    EXPECT_TRUE(std::filesystem::exists(dir() / "ZESTAW.PRN"));
    input().push_key(key::Esc);
    EXPECT_FALSE(hr::PRNSETOUTFILE());
    EXPECT_EQ(rt::output_device().printer_file(), "ZESTAW.PRN") << "Esc keeps the previous target";
}

TEST_F(PrintFile, ConfigurationAndCodeTables) {
    EXPECT_EQ(hr::PRNCONFGET(3), Value::integer(66));
    EXPECT_EQ(hr::PRNCONFGET(13), Value("Courier New CE"));
    EXPECT_EQ(hr::PRNCONFGET(29), Value(""));
    EXPECT_EQ(hr::PRNCONFGET(30), Value("")) << "beyond the record";
    // With a second argument PRNCONFGET() sets the item and returns the value it had before, here
    // 66, and the next call reads the new 10.
    EXPECT_EQ(hr::PRNCONFGET(3, Value::integer(10)), Value::integer(66));
    EXPECT_EQ(hr::PRNCONFGET(3), Value::integer(10));
    // A shorter record is filled up to the 29 items, so one that has a single value can still be
    // read at the higher numbers.
    EXPECT_EQ(hr::PrinterModule::extend_config({Value("X")}).size(), 29u);

    // The token table is current at start; codes other than 1, 5 and 6 need item 7.
    EXPECT_EQ(hr::PRNPARGET(Value::integer(6)), Value("~~NP    "));
    EXPECT_EQ(hr::PRNPARGET(Value::integer(11)), Value("~~BON   "));
    // A code beyond the table gives an empty string, and so does a code passed as text instead of
    // a number.
    EXPECT_EQ(hr::PRNPARGET(Value::integer(31)), Value(""));
    EXPECT_EQ(hr::PRNPARGET(Value("6")), Value(""));
    // With item 7 off the bold code 11 disappears, while the line end 5 stays, as a print needs
    // its lines and pages in any case.
    hr::PRNCONFGET(7, Value(false));
    EXPECT_EQ(hr::PRNPARGET(Value::integer(11)), Value(""));
    EXPECT_EQ(hr::PRNPARGET(Value::integer(5)), Value("~~NL    "));
    // The print-file table has real characters in place of tokens: CR LF ends a line and FF CR a
    // page, the same marks print_file_pages() splits by.
    hr::WINCHNG2FILE();
    EXPECT_EQ(hr::PRNPARGET(Value::integer(5)), Value("\r\n"));
    EXPECT_EQ(hr::PRNPARGET(Value::integer(6)), Value("\f\r"));
    EXPECT_EQ(hr::PRNWIDTH(200), "") << "a print file has no density codes";
    hr::WINCHNG2PRN();
    EXPECT_EQ(hr::PRNPARGET(Value::integer(6)), Value("~~NP    "));
    EXPECT_EQ(hr::GETDEFPRINTERNAME(), "");
    EXPECT_EQ(hr::GETDEFPRINTER(), nullptr);
}

}  // namespace
