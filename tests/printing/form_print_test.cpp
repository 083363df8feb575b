// Form templates printed with W_FORM: into a print file (golden bytes, code page 852 with CR LF), with their own
// data tables, on the PDF emulator and on a printer object; what a template may not do; the control codes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "common/alert_hook.hpp"
#include "printing/form_templates.hpp"
#include "printing/forms/form_lines.hpp"
#include "printing/forms/form_print.hpp"
#include "printing/pdf/pdf_driver.hpp"
#include "printing/print_files/print_call.hpp"
#include "printing/print_system_fake.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "printing/printing_fixture.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/device.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/program/program.hpp"

namespace {

using formtest::Code;
using formtest::Field;
using formtest::Template;
using printtest::PrintingTest;
using rt::operator""_cp;
using rt::Value;

// Writes form templates to disk, prints them with W_FORM and compares the result byte for byte.
// write() puts a template's files into the test's directory, declare() creates the variables its
// fields name, and print() sends the form into WYNIK.prn and returns the bytes. Messages raised on
// the way are collected in alerts. FormOwnData adds templates that open tables of their own, while
// RecordingPrinter and RecordingServices take the place of a printer and log the calls they get,
// so that the order of opening, text and closing can be checked.
class FormPrint : public PrintingTest {
protected:
    FormPrint() {
        // The text is copied, since the view need not outlive the call.
        hr::set_alert_hook([this](std::string_view m) { alerts.push_back(std::string(m)); });
    }

    // May be called again in a test to put changed or damaged files right. A failed ASSERT leaves
    // only this function, and the test itself goes on.
    void write(const Template& t) {
        formtest::Writer w;
        w.add_template(t, dir());
        ASSERT_TRUE(w.write(scratch_.path()));
    }
    // The template printed into the print file WYNIK.PRN; its bytes.
    std::string print(const std::string& name = "UMOWA", const Value& key = {}) {
        // An earlier result is removed first, so a print that writes nothing cannot pass on old
        // bytes.
        std::filesystem::remove(dir() / "WYNIK.prn");
        EXPECT_TRUE(hr::USTAW_SETPRN(Value("wynik")));
        hr::W_FORM(Value(name), key);
        // The print file is given up before it is read, so that the bytes compared are the
        // finished file.
        hr::USTAW_SETPRN(Value(""));
        return testsupport::read_bytes(dir() / "WYNIK.prn");
    }
    // The PDF emulator made current item by item, as the printer list would.
    static void use_pdf_emulator() {
        // With a second argument PRNCONFGET sets an item; with one it reads it, as
        // RecordingPrinter::config() does.
        hr::PRNCONFGET(hr::prn::kDevice, Value("Emulator drukarki PDF"));
        hr::PRNCONFGET(hr::prn::kName, Value("PDF"));
        hr::PRNCONFGET(hr::prn::kKind, Value::integer(hr::prn::kKindPdf));
        hr::PRNCONFGET(13, Value("Courier"));
        hr::PRNCONFGET(27, Value("Courier-Bold"));
        hr::PRNCONFGET(28, Value("Courier-Oblique"));
        hr::printer_module().set_printer_name("PDF");
    }
    // A private variable of the test, as a document dialog declares them.
    void declare(const std::string& name, Value v) { scope_.declare(name, std::move(v)); }
    std::string bottom_line() { return c().screen_text(c().screen_rows() - 1); }

    std::vector<std::string> alerts;

private:
    // A member, so that declared variables last through every print of a test; later changes use
    // assign on the same variable.
    rt::PrivateScope scope_;
    testsupport::TempDir scratch_;
};

// Lines of a print file: each form line after CR LF, the end of the form a last CR LF.
std::string lines(std::initializer_list<std::string> l) {
    // {"A", "B"} gives "\r\nA\r\nB\r\n": the line end comes before each line, so an empty line
    // shows as two CR LF in a row.
    std::string out;
    for (const std::string& s : l) out += "\r\n" + s;
    return out + "\r\n";
}

TEST_F(FormPrint, FieldsOverwriteTheLineFromTheirColumn) {
    Template t;
    t.width = 20;
    t.lines = {std::string(20, '.'), "Pani/Pan: ", "   "};
    t.fields = {{"ED_KTO", "", 1, 10}, {"ED_NAZW", "@!", 2, 11}, {"'za długi tekst pola'"_cp, "", 3, 15}};
    write(t);
    declare("ED_KTO", Value("Kot"));
    declare("ED_NAZW", Value("żak"_cp));
    EXPECT_EQ(print(), lines({".........Kot........", "Pani/Pan: ŻAK"_cp, "              za dłu"_cp}));
}

// F_WYS = 1 puts one more CR LF before the first line, and F_MAR = 3 puts three blanks before each
// line.
TEST_F(FormPrint, MarginAndFeedMoveTheForm) {
    Template t;
    t.lines = {"Pierwsza", "Druga"};
    t.settings = {formtest::number_setting("F_MAR", 3), formtest::number_setting("F_WYS", 1)};
    write(t);
    EXPECT_EQ(print(), "\r\n\r\n   Pierwsza\r\n   Druga\r\n") << "F_WYS lines fed, F_MAR columns in";
    // Declared only after the first print, as the mere presence of this variable overrides the
    // template: with 0 the extra CR LF is gone, while the margin stays.
    declare("P_WYSUW", Value::integer(0));
    EXPECT_EQ(print(), "\r\n   Pierwsza\r\n   Druga\r\n") << "the caller's p_wysuw replaces F_WYS";
}

// Column 5 puts the code before "E" and column 20 before "T", both counted in the text without
// codes. In the second line the code at column 0 ends the list, so the one at column 2 is not
// reached.
TEST_F(FormPrint, ControlCodesGoBeforeTheCharacterTheyWerePlacedAt) {
    Template t;
    t.lines = {"ABCDEFGHIJKLMNOPQRSTUVWXY", "abc"};
    // Code 11 by its first byte, code 12 by the third after two blanks.
    t.codes = {{1, {Code{5, "\x0B"}, Code{20, "  \x0C"}}}, {2, {Code{0, "\x0B"}, Code{2, "\x0C"}}}};
    write(t);
    EXPECT_TRUE(hr::USTAW_SETPRN(Value("wynik")));
    // In a print file these two codes give nothing by themselves, so the test gives them visible
    // text. This has to happen between the opening of the file and W_FORM, where print() leaves no
    // room.
    hr::PRNPARGET(Value::integer(11), Value("<B>"));
    hr::PRNPARGET(Value::integer(12), Value("</B>"));
    hr::W_FORM(Value("UMOWA"));
    hr::USTAW_SETPRN(Value(""));
    EXPECT_EQ(testsupport::read_bytes(dir() / "WYNIK.prn"), lines({"ABCD<B>EFGHIJKLMNOPQRS</B>TUVWXY", "abc"}))
        << "a column of 0 ends the line's codes";
}

TEST_F(FormPrint, EmptyRemovableLineTakesNoLine) {
    Template t;
    t.lines = {"Imię: "_cp, "", "Koniec", "", "Stopka"};
    t.fields = {{"ED_IMIE", "", 1, 7}, {"ED_DOD", "", 2, 1, "EMP"}, {"ED_DOD", "", 4, 1}};
    write(t);
    declare("ED_IMIE", Value("Ewa"));
    declare("ED_DOD", Value(""));
    EXPECT_EQ(print(), "\r\nImię: Ewa\r\nKoniec\r\n\r\nStopka\r\n"_cp)
        << "the empty EMP line is left out; an empty plain line still takes its row";
    rt::memvars().assign("ED_DOD", Value("dodatek"));
    EXPECT_EQ(print(), lines({"Imię: Ewa"_cp, "dodatek", "Koniec", "dodatek", "Stopka"}));
}

// In mode 2 the second line takes no row at all, since it has no field: a blank row would show as
// one more CR LF before the end. Modes 1 and 3 print both lines.
TEST_F(FormPrint, EmissionModes) {
    Template t;
    t.lines = {"Nazwisko: ..........", "Stała linia"_cp};
    t.fields = {{"ED_NAZW", "", 1, 11}};
    write(t);
    declare("ED_NAZW", Value("Nowak"));
    struct Case {
        const char* mode;
        std::string out;
    } cases[] = {
        {"1", lines({"Nazwisko: Nowak.....", "Stała linia"_cp})},
        {"2", "\r\n          Nowak\r\n"},                          // the fields on blank lines
        {"3", lines({"Nazwisko: ..........", "Stała linia"_cp})},  // the fixed text only
    };
    // Declared once and assigned in the loop, so one variable carries the mode through the three
    // prints.
    declare("S_PCH1", Value(""));
    for (const Case& cs : cases) {
        rt::memvars().assign("S_PCH1", Value(cs.mode));
        EXPECT_EQ(print(), cs.out) << cs.mode;
    }
}

// A field that fails does not stop the form. ED_DUZE is true, so the first picture becomes "@!"
// and gives KOWAL; 12.5 in "999.99" fills six places as " 12.50". The last two fields have no
// value and print their own source text.
TEST_F(FormPrint, PicturesAndFailingExpressions) {
    Template t;
    t.width = 30;
    t.lines = {"", "", "", ""};
    t.fields = {
        {"ED_NAZW", "IIF(ED_DUZE, '@!', '')", 1, 1},  // a picture that is an expression
        {"ED_KWOTA", "999.99", 2, 1},                 // a picture that is none
        {"BRAK_ZMIENNEJ + 1", "", 3, 1},              // fails: its own text
        {"ED_NAZW +", "@!", 4, 1},                    // does not compile: its own text with the picture
    };
    write(t);
    declare("ED_NAZW", Value("kowal"));
    declare("ED_DUZE", Value(true));
    declare("ED_KWOTA", Value::number(12.5, 2));
    EXPECT_EQ(print(), lines({"KOWAL", " 12.50", "BRAK_ZMIENNEJ + 1", "ED_NAZW +"}));
}

// LSPEC gets the line, the field's number among all fields, and the number of SPE fields so far.
// The second SPE field is the third field of the form, so it gets 2, 3, 2; the plain field between
// them counts for the field number only.
TEST_F(FormPrint, SpecialFieldsAskLspecWithTheRunningCount) {
    Template t;
    t.lines = {"", ""};
    t.fields = {{"", "", 1, 1, "SPE"}, {"ED_X", "", 1, 10}, {"", "", 2, 3, "SPE"}};
    write(t);
    declare("ED_X", Value("x"));
    EXPECT_EQ(print(), lines({"         x"})) << "LSPEC gives \"\" until a report module replaces it";
    // Defined only after the first print, which shows what the built-in LSPEC does. "1/1/1/" takes
    // six columns, so three blanks remain before the "x" at column 10.
    define("LSPEC", [](std::span<Value> a) {
        std::string s;
        for (const Value& v : a) s += std::to_string(static_cast<int>(v.number())) + "/";
        return Value(s);
    });
    EXPECT_EQ(print(), lines({"1/1/1/   x", "  2/3/2/"})) << "line, field, count of SPE fields so far";
}

TEST_F(FormPrint, LongFormBreaksThePageAfterItsLastRow) {
    Template t;
    for (int i = 1; i <= 70; ++i) t.lines.push_back("L" + std::to_string(i));
    write(t);
    hr::PRNCONFGET(hr::prn::kLines, Value::integer(66));
    std::string expected;
    for (int i = 1; i <= 67; ++i) expected += "\r\nL" + std::to_string(i);
    expected += "\f\r";
    for (int i = 68; i <= 70; ++i) expected += "\r\nL" + std::to_string(i);
    EXPECT_EQ(print(), expected + "\r\n") << "LW reaching 68 breaks the page";
}

// Though the code is placed at column 1, before "Dwa", it takes effect after the line. The bytes
// are therefore "Dwa", then "\f\r", then the CR LF that opens the next line.
TEST_F(FormPrint, NewPageCodeEndsThePageAfterItsLine) {
    Template t;
    t.lines = {"Jeden", "Dwa", "Trzy", "Cztery"};
    t.codes = {{2, {Code{1, "\x06"}}}};
    write(t);
    EXPECT_EQ(print(), "\r\nJeden\r\nDwa\f\r\r\nTrzy\r\nCztery\r\n")
        << "the line with the code keeps its row; the next line starts the new page";
}

TEST_F(FormPrint, ControlCodeTable) {
    hr::PrinterModule& m = hr::printer_module();
    // The tokens for a printer are padded to eight characters: "~~BON" gets three blanks, and
    // "~~CF" with its three parameter bytes gets one. A code of blanks and an unknown one both
    // give nothing.
    struct Case {
        const char* what;
        std::string code, bytes;
    } tokens[] = {
        {"first byte", "\x0B", "~~BON   "},
        {"third byte after two blanks", "  \x0B", "~~BON   "},
        {"colour with its bytes, padded", "\x1C\x10\x20\x7F", "~~CF\x10\x20\x7F "},
        {"size and density", "\x1B\x0C\x0A", "~~SF\x0C\x0A  "},
        {"blanks", "    ", ""},
        {"no such code", "\x3F", ""},
    };
    for (const Case& cs : tokens) EXPECT_EQ(hr::EXCODENUM(cs.code), cs.bytes) << cs.what;

    // Switched off for three checks and on again below, since the later ones in this test need the
    // style tokens.
    m.set_item(hr::prn::kCodesOn, Value(false));
    EXPECT_EQ(hr::EXCODENUM("\x0B"), "") << "item 7 off: no style codes";
    EXPECT_EQ(hr::EXCODENUM("\x1C\x10\x20\x30"), "") << "nor their parameter bytes";
    EXPECT_EQ(hr::EXCODENUM("\x05"), "~~NL    ") << "new line and new page always";
    m.set_item(hr::prn::kCodesOn, Value(true));

    // From here a code gives the bytes for a file instead of a token: line and page ends become
    // real control characters, and bold has none.
    hr::WINCHNG2FILE();
    EXPECT_EQ(hr::EXCODENUM("\x05"), "\r\n");
    EXPECT_EQ(hr::EXCODENUM("\x06"), "\f\r");
    EXPECT_EQ(hr::EXCODENUM("\x0B"), "");
    // 17 is hexadecimal 11, the first byte of the code asked for below. The byte after it, 0x31 or
    // "1", is added to the sequence that was set.
    hr::PRNPARGET(Value::integer(17), Value("\x1B(s"));
    EXPECT_EQ(hr::EXCODENUM("\x11\x31"), "\x1B(s1") << "raw printer codes stay as they are";

    // Inserted codes shift the later ones.
    hr::WINCHNG2PRN();
    bool page = false;
    EXPECT_EQ(hr::insert_form_codes("ABCDEF", std::string("002\x0B   004\x0C   "), page), "A~~BON   BC~~BOFF  DEF");
    EXPECT_FALSE(page);
    // A column past the end, 9 in a line of two, puts the token at the end. The new-page code only
    // sets page, as the caller has to break after the line, not within it.
    EXPECT_EQ(hr::insert_form_codes("AB", std::string("009\x0B   001\x06   "), page), "AB~~BON   ");
    EXPECT_TRUE(page) << "the new-page code is reported, not inserted";
}

// The print looks for Esc between its lines, so the keys wait in the queue before it starts. Enter
// alone takes the default "Nie"; Right and Enter take "Tak". UCIECZKA is declared beforehand, and
// W_FORM sets it to true only when the print was really broken off.
TEST_F(FormPrint, EscInterruptsAndTellsTheWrapper) {
    Template t;
    t.lines = {"Jeden", "Dwa"};
    write(t);
    declare("UCIECZKA", Value(false));
    input().push_keys({rt::key::Esc, rt::key::Enter});  // "Nie": the print goes on
    EXPECT_EQ(print(), lines({"Jeden", "Dwa"}));
    EXPECT_FALSE(rt::memvars().find("UCIECZKA")->logical());
    input().push_keys({rt::key::Esc, rt::key::Right, rt::key::Enter});  // "Tak"
    EXPECT_EQ(print(), "\r\n") << "nothing but the end of the form";
    EXPECT_TRUE(rt::memvars().find("UCIECZKA")->logical());
}

TEST_F(FormPrint, MissingSettingsFilePrintsNothingAndGivesEverythingBack) {
    Template t;
    t.lines = {"x"};
    write(t);
    // The settings are in {UMOWA.mem and the lines in {UMOWA.dbf. With the first gone, print()
    // still opens and closes its print file, so the result is an empty file.
    std::filesystem::remove(dir() / "{UMOWA.mem");
    hr::PrinterModule& m = hr::printer_module();
    m.set_item(hr::prn::kCharSet, Value::integer(238));
    EXPECT_EQ(print(), "");
    // Work area 10 must be free and the output back on the screen, or the next form or dialog
    // would meet what this one left.
    EXPECT_FALSE(rt::dbf::Workspace::instance().area(10).used());
    EXPECT_EQ(rt::output_device().device(), rt::DeviceKind::Screen);
}

// GETDEFHEADER fills the fields but leaves codes as bytes in the text and keeps the lines at full
// width: "Nr: 12" is padded to 10.
TEST_F(FormPrint, DormantReadersGiveTheFilledLinesAndTheName) {
    Template t;
    t.width = 10;
    t.lines = {"Nr: ", "abc"};
    t.fields = {{"ED_NR", "", 1, 5}};
    t.codes = {{2, {Code{2, "\x0B"}}}};
    write(t);
    declare("ED_NR", Value("12"));
    const Value header = hr::GETDEFHEADER(Value("UMOWA"));
    ASSERT_TRUE(header.is_array());
    ASSERT_EQ(header.array_items().size(), 2u);
    EXPECT_EQ(header.array_items()[0].text(), "Nr: 12    ");
    // Three letters and seven blanks make the width of 10, and the code byte comes on top. The
    // literal is split because "b" and "c" are hexadecimal digits and would be read as part of the
    // escape.
    EXPECT_EQ(header.array_items()[1].text(),
              "a\x0B"
              "bc       ")
        << "the codes as stored";
    // The name comes back without its brace and padded to eight characters. A mask that fits no
    // file gives an empty text and a message.
    EXPECT_EQ(hr::READFORM("", "{*.dbf"), "UMOWA   ");
    EXPECT_EQ(hr::READFORM("", "{BRAK*.dbf"), "");
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back(), "Brak formularza: {BRAK*.dbf");
}

// ---- own data

class FormOwnData : public FormPrint {
protected:
    FormOwnData() {
        formtest::Writer w;
        // K003 has a city code that MIASTA does not hold, for the case where the relation finds
        // nothing.
        w.add_table({"KLIENCI.DBF",
                     {{"KOD", 'C', 4, 0}, {"NAZWA", 'C', 12, 0}, {"MIASTO", 'C', 3, 0}},
                     {{"K001", "Alfa", "KRA"}, {"K002", "Beta", "WAW"}, {"K003", "Gamma", "XXX"}},
                     "KLKOD.NTX",
                     "KOD"},
                    dir());
        w.add_table({"MIASTA.DBF",
                     {{"KOD", 'C', 3, 0}, {"NAZWA", 'C', 12, 0}},
                     {{"KRA", "Kraków"_cp}, {"WAW", "Warszawa"}},
                     "MIKOD.NTX",
                     "KOD"},
                    dir());
        Template t;
        t.lines = {"Klient: ", "Miasto: "};
        // Both tables have a column NAZWA: without an alias it is the client's, the table the form
        // stands in, and the city needs MIASTA->.
        t.fields = {{"NAZWA", "", 1, 9}, {"MIASTA->NAZWA", "", 2, 9}};
        // The settings name two tables with their indexes, and join them by looking up the
        // client's MIASTO in MIASTA. SEL1 gives area 50 for the first table, and the tests check
        // 50 and 51.
        t.settings = {formtest::text_setting("P_USE", "T"),        formtest::text_setting("SEL1", "50"),
                      formtest::text_setting("F_ZB1", "KLIENCI"),  formtest::text_setting("F_IND1", "KLKOD"),
                      formtest::text_setting("F_KREL1", "MIASTO"), formtest::text_setting("F_REL1", "MIASTA"),
                      formtest::text_setting("F_ZB2", "MIASTA"),   formtest::text_setting("F_IND2", "MIKOD")};
        w.add_template(t, dir());
        EXPECT_TRUE(w.write(scratch_.path()));
    }
    // Used after a print with the areas a form may have taken, so one left open by any path shows
    // up.
    static bool any_area_open(std::initializer_list<int> areas) {
        for (int a : areas)
            if (rt::dbf::Workspace::instance().area(a).used()) return true;
        return false;
    }
    // A directory of its own, because the one in FormPrint is private there.
    testsupport::TempDir scratch_;
};

// K002 leads to WAW and so to Warszawa. K009 does not exist, so the form falls back to the first
// record, K001, whose KRA gives Kraków. XXX matches no city: the field is empty, and "Miasto: "
// loses its last blank as any line does.
TEST_F(FormOwnData, RecordFoundOrFirstAndTheRelationFollowed) {
    struct Case {
        Value key;
        std::string out;
    } cases[] = {
        {Value("K002"), lines({"Klient: Beta", "Miasto: Warszawa"})},
        {Value("K009"), lines({"Klient: Alfa", "Miasto: Kraków"_cp})},  // not found: the first record
        {Value("K003"), lines({"Klient: Gamma", "Miasto:"})},           // the relation finds nothing
    };
    for (const Case& cs : cases) {
        EXPECT_EQ(print("UMOWA", cs.key), cs.out) << cs.key.text();
        EXPECT_FALSE(any_area_open({10, 50, 51})) << "every table the form opened is closed";
    }
}

// P_USE asks for own tables but no table is named. The dots stay as they are: the field does not
// print its own text here, as a failing field would.
TEST_F(FormOwnData, WithoutTablesTheFormIsEmpty) {
    Template t;
    t.name = "PUSTY";
    t.lines = {"Klient: ...."};
    t.fields = {{"NAZWA", "", 1, 9}};
    t.settings = {formtest::text_setting("P_USE", "T"), formtest::text_setting("SEL1", "50")};
    write(t);
    EXPECT_EQ(print("PUSTY"), lines({"Klient: ...."}));
}

// The index of the second table is gone, so the first is already open when the opening fails. It
// must be closed again, and the message stands in the bottom row of the screen instead of in
// alerts.
TEST_F(FormOwnData, MissingIndexGivesItsMessageAndNoPrint) {
    std::filesystem::remove(dir() / "MIKOD.NTX");
    EXPECT_EQ(print("UMOWA", Value("K001")), "");
    EXPECT_NE(bottom_line().find("Brak zbioru MIASTA.DBF lub MIKOD.NTX."), std::string::npos) << bottom_line();
    EXPECT_FALSE(any_area_open({10, 50, 51}));
}

// An error inside LSPEC is not treated like a field that fails: it leaves W_FORM as an exception.
// On the way out the tables, the output device, the character set and the printing flag must all
// be put back.
TEST_F(FormOwnData, ErrorInAHookClosesEverything) {
    Template t;
    t.name = "SPEC";
    t.lines = {"a"};
    t.fields = {{"", "", 1, 1, "SPE"}};
    t.settings = {formtest::text_setting("P_USE", "T"), formtest::text_setting("SEL1", "50"),
                  formtest::text_setting("F_ZB1", "KLIENCI"), formtest::text_setting("F_IND1", "KLKOD")};
    write(t);
    // The return type has to be written out: without a return statement the lambda would be taken
    // to return void.
    define("LSPEC", [](std::span<Value>) -> Value { rt::throw_error(rt::EG_ARG, 1, "test", "LSPEC"); });
    hr::PrinterModule& m = hr::printer_module();
    m.set_item(hr::prn::kCharSet, Value::integer(238));
    EXPECT_TRUE(hr::USTAW_SETPRN(Value("wynik")));
    EXPECT_THROW(hr::W_FORM(Value("SPEC")), rt::Error);
    EXPECT_FALSE(any_area_open({10, 50}));
    EXPECT_EQ(rt::output_device().device(), rt::DeviceKind::Screen);
    // While W_FORM prints it may set another character set;
    // PrinterObjectGetsTheFormFontAndTheOemSet shows 255 there for the same setting of 238.
    EXPECT_EQ(m.item(hr::prn::kCharSet).number(), 238);
    EXPECT_EQ(m.item(hr::prn::kPrinting).logical(), false);
}

// ---- what a template may not do

TEST_F(FormPrint, TemplatesCannotWriteMoveOrRun) {
    // The caller stands on record 2 of 3, so a move by the template in either direction would show
    // in recno().
    make_table(3);
    table().go_to(2);
    const std::string before = testsupport::read_bytes(dir() / "RAPDEMO.DBF");
    declare("CZLY", Value("USTAW_SETPRN('zly2')"));
    Template t;
    t.width = 60;
    // The order matters: the eight expressions that must be refused come first and the two allowed
    // ones last, and the expected text is built on that.
    const std::vector<std::string> exprs = {
        "USTAW_SETPRN('zly')",           // a file
        "FIELDPUT(2, 'zmiana')",         // a table
        "NAZWA := 'zmiana'",             // an assignment
        "DBSKIP()",                      // a record moved
        "RAPDEMO->(DBGOTOP())",          // in another area
        "&CZLY",                         // a macro whose text is refused when it runs
        "EVAL({|| DBSKIP()})",           // a block run
        "OPENWWW('http://localhost/')",  // a process
        "SLOWNIE(12)",                   // a report look-up: its value
        "NAZWA",                         // the caller's field
    };
    for (std::size_t i = 0; i < exprs.size(); ++i) {
        t.lines.push_back("");
        t.fields.push_back({exprs[i], "", static_cast<int>(i) + 1, 1});
    }
    write(t);
    const std::string out = print();
    std::string expected;
    // i + 2 < size stops before the last two. A refused field prints its own source text, which
    // fits in the width of 60.
    for (std::size_t i = 0; i + 2 < exprs.size(); ++i) expected += "\r\n" + exprs[i];
    // The same look-up evaluated outside the form, so the test does not depend on the wording of
    // the result.
    expected += "\r\n" + rt::eval_text("SLOWNIE(12)").text();
    expected += "\r\nPozycja 2\r\n";
    EXPECT_EQ(out, expected);
    // Several spellings are tried because file names are case-sensitive here, and "wynik" has been
    // seen to become WYNIK.prn.
    for (const char* f : {"ZLY.prn", "ZLY2.prn", "zly.prn"}) EXPECT_FALSE(std::filesystem::exists(dir() / f)) << f;
    EXPECT_EQ(testsupport::read_bytes(dir() / "RAPDEMO.DBF"), before);
    EXPECT_EQ(table().recno(), 2u) << "the caller's record";
    ASSERT_EQ(alerts.size(), 1u) << "one note after the print";
    EXPECT_NE(alerts[0].find("Formularz UMOWA"), std::string::npos) << alerts[0];
    EXPECT_NE(alerts[0].find("niedozwolone: USTAW_SETPRN"), std::string::npos) << alerts[0];
}

// Whatever a template's fields hold, the print goes on and no error reaches the program's error handler (which
// ends the program for the errors it does not expect): a field that gives no value prints its own text, and one
// note after the print says which and why.
TEST_F(FormPrint, BrokenFieldsPrintTheirTextAndNeverReachTheErrorHandler) {
    std::vector<std::string> handled;
    // The handler only takes notes. It must not be called at all, since the form has to catch
    // these errors itself.
    rt::set_error_handler([&handled](const rt::ErrorInfo& e) {
        handled.push_back(e.description + " " + e.operation);
        return Value();
    });
    struct Case {
        // out is what the field prints and why is the reason in the note; an empty why marks the
        // one field that works. "@S19" cuts the name to 19 characters, the last of them a blank.
        std::string expr, picture, out, why;
    } cases[] = {
        {"ED_NAZW", "@S19", "Kowalski Jan Maria ", ""},  // a picture, not an expression
        {"__RUN('rm -rf /')", "", "__RUN('rm -rf /')", "nieznana funkcja __RUN"},
        {"ED_NAZW +", "", "ED_NAZW +", "błąd składni"},
        {"USTAW_SETPRN('zly')", "", "USTAW_SETPRN('zly')", "niedozwolone: USTAW_SETPRN"},
        {"BRAK_ZMIENNEJ + 1", "", "BRAK_ZMIENNEJ + 1", "błąd obliczenia"},
        {"ED_NAZW / 2", "", "ED_NAZW / 2", "błąd obliczenia"},
        {"&ED_MAKRO", "", "&ED_MAKRO", "niedozwolone: DBSKIP"},  // refused when it runs
    };
    Template t;
    t.width = 40;
    // One field to a line, so case i is found in row i + 1 and a wrong result points to its case.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        t.lines.push_back("");
        t.fields.push_back({cases[i].expr, cases[i].picture, static_cast<int>(i) + 1, 1});
    }
    t.lines.push_back("Koniec");
    write(t);
    declare("ED_NAZW", Value("Kowalski Jan Maria Józef"_cp));
    declare("ED_MAKRO", Value("DBSKIP()"));
    std::string expected;
    // The cases are written in UTF-8, the print file is in code page 852, and blanks at the end of
    // a line are not printed: the 19 characters of the first case become 18.
    for (const Case& cs : cases) expected += "\r\n" + std::string(rt::fmt::rtrim(rt::utf8_to_cp852(cs.out)));
    EXPECT_EQ(print(), expected + "\r\nKoniec\r\n");
    EXPECT_TRUE(handled.empty()) << ::testing::PrintToString(handled);
    // One message for the whole form, however many fields fail; each field must be found in it
    // with its reason.
    ASSERT_EQ(alerts.size(), 1u);
    for (const Case& cs : cases) {
        if (!cs.why.empty()) {
            EXPECT_NE(alerts[0].find(rt::utf8_to_cp852(cs.expr + " - " + cs.why)), std::string::npos)
                << cs.expr << "\n"
                << rt::cp852_to_utf8(alerts[0]);
        }
    }
}

// The settings of a template are as hostile as its fields: a count of fields no template has, a lines table that
// cannot be read, a settings file that is no .MEM file. Each says why and prints nothing; nothing else is touched.
TEST_F(FormPrint, UnreadableTemplatesSayWhyAndPrintNothing) {
    std::vector<std::string> handled;
    rt::set_error_handler([&handled](const rt::ErrorInfo& e) {
        handled.push_back(e.description);
        return Value();
    });
    Template t;
    t.lines = {"Nr: "};
    t.fields = {{"'7'", "", 1, 5}};
    // The count claims 999999999 fields while the settings describe one. The print must end after
    // that one and not run on to the count.
    t.settings = {formtest::text_setting("F_ZMMAX", "999999999")};
    write(t);
    EXPECT_EQ(print(), lines({"Nr: 7"})) << "only the fields the settings describe";

    // The name is right but the content is no table, so the file is found and only its opening
    // fails.
    testsupport::write_bytes(dir() / "{UMOWA.dbf", "to nie jest tabela");
    alerts.clear();
    EXPECT_EQ(print(), "");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("Nie można otworzyć zbioru {UMOWA.dbf"_cp), std::string::npos) << alerts[0];

    // Puts the lines table back first, so that the damaged settings file is the only thing wrong
    // in the next step.
    write(t);
    testsupport::write_bytes(dir() / "{UMOWA.mem", std::string(40, '\xFF'));
    alerts.clear();
    EXPECT_EQ(print(), "");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("Błąd odczytu zbioru {UMOWA.mem"_cp), std::string::npos) << alerts[0];

    // The settings file is still unreadable, yet the message is about the lines table: both files
    // are looked for before either is read.
    std::filesystem::remove(dir() / "{UMOWA.dbf");
    alerts.clear();
    EXPECT_FALSE(hr::W_FORM(Value("UMOWA")));
    EXPECT_EQ(alerts, std::vector<std::string>{"Brak zbioru {UMOWA.dbf!"});
    EXPECT_TRUE(handled.empty()) << ::testing::PrintToString(handled);
    EXPECT_FALSE(rt::dbf::Workspace::instance().area(10).used());
}

// ---- printer objects

// A printer object that records what it was given and the configuration while it printed.
class RecordingPrinter : public hr::PrinterObject {
public:
    std::vector<std::string> log;
    bool create() override { return true; }
    void start_doc(std::string_view n) override { log.push_back("StartDoc " + std::string(n) + " " + config()); }
    void end_doc() override { log.push_back("EndDoc"); }
    void text_out(std::string_view t) override {
        // Empty pieces are not logged. A character set other than 255 is added to the text, so a
        // line printed in the wrong set differs from what a test expects.
        if (!t.empty())
            log.push_back("Text " + std::string(t) + (set_ == 255 ? "" : " in set " + std::to_string(set_)));
        col_ += static_cast<int>(t.size());
    }
    void new_line() override {
        ++row_;
        col_ = 0;
    }
    void new_page() override { log.push_back("NewPage"); }
    int max_col() const override { return 79; }
    int max_row() const override { return 65; }
    // Returns the set that was current before the call, and without an argument changes nothing,
    // so a caller can switch and later restore it.
    int char_set(std::optional<int> set) override {
        const int before = set_;
        if (set) set_ = *set;
        return before;
    }
    int set_ = 255;  // the object's own character set
    std::string char_prn_width(int) override { return ""; }
    void set_font(const hr::FontRequest&) override {}
    void set_prc(int r, int c) override {
        row_ = r;
        col_ = c;
    }
    int prow() const override { return row_; }
    int pcol() const override { return col_; }
    void set_image(std::string_view file, double col, double row, double w, double h, bool every) override {
        // Positions and sizes are cut to whole numbers, which keeps the log text simple: 3, 2, 10
        // and 4 give "3,2 10x4".
        log.push_back("Image " + std::string(file) + " " + std::to_string(int(col)) + "," + std::to_string(int(row)) +
                      " " + std::to_string(int(w)) + "x" + std::to_string(int(h)) + (every ? " every" : ""));
    }
    // Taken at the moment of a call, because the form changes these items only while it prints;
    // afterwards they would show the old values again.
    static std::string config() {
        const Value font = hr::PRNCONFGET(13), set = hr::PRNCONFGET(14);
        return (font.is_text() ? font.text() : "?") + "/" + std::to_string(static_cast<int>(set.number()));
    }

private:
    int row_ = 0, col_ = 0;
};

class RecordingServices : public hr::PrinterServices {
public:
    explicit RecordingServices(std::shared_ptr<RecordingPrinter> p) : p_(std::move(p)) {}
    bool refuse = false;
    // Does what the form printer expects of an opening: on success the printer is found in the
    // module, and WINENDPRN takes it away again.
    bool WININITPRN(std::string_view) override {
        p_->log.push_back("Open " + RecordingPrinter::config());
        if (refuse) return false;
        hr::printer_module().set_printer(p_);
        return true;
    }
    void WINENDPRN() override {
        p_->log.push_back("Close");
        hr::printer_module().set_printer(nullptr);
    }

private:
    // Shared with the test, which reads the log after the services have closed the printer.
    std::shared_ptr<RecordingPrinter> p_;
};

// The form is printed in its own font and in set 255, so "Courier New/255" is already current when
// the printer is opened. "Arial CE" and 238 must be back afterwards.
TEST_F(FormPrint, PrinterObjectGetsTheFormFontAndTheOemSet) {
    Template t;
    t.lines = {"Zażółć"_cp};
    t.pictures = {{"logo.png", 3, 2, 10, 4, true}, {"stopka.png", 1, 60, 20, 2, false}};
    write(t);
    auto printer = std::make_shared<RecordingPrinter>();
    hr::set_printer_services(std::make_unique<RecordingServices>(printer));
    hr::PrinterModule& m = hr::printer_module();
    m.set_item(hr::prn::kDevice, Value("Biuro"));
    m.set_item(hr::prn::kName, Value("BIURO"));
    m.set_item(hr::prn::kFont, Value("Arial CE"));
    m.set_item(hr::prn::kCharSet, Value::integer(238));
    m.set_item(hr::prn::kFormFont, Value("Courier New"));
    m.set_printer_name("Biuro");
    hr::W_FORM(Value("UMOWA"), {}, Value(true), Value("Umowa"));
    // The pictures follow the start of the document and come before the text, in the order of the
    // template. The text has no "in set" remark, so it was sent in set 255.
    const std::vector<std::string> expected = {"Open Courier New/255",
                                               "StartDoc Formularze Courier New/255",
                                               "Image logo.png 3,2 10x4 every",
                                               "Image stopka.png 1,60 20x2",
                                               "Text " + "Zażółć"_cp,
                                               "EndDoc",
                                               "Close"};
    EXPECT_EQ(printer->log, expected);
    EXPECT_EQ(m.item(hr::prn::kFont).text(), "Arial CE");
    EXPECT_EQ(m.item(hr::prn::kCharSet).number(), 238);
    EXPECT_FALSE(m.item(hr::prn::kPrinting).logical());
    EXPECT_FALSE(rt::dbf::Workspace::instance().area(248).used()) << "the pictures table is closed";
}

// A PDF printer configuration while the output goes to a print file (the screen preview, "Zbiór", an archive
// copy): no PDF is made, the form goes into the file.
TEST_F(FormPrint, PdfConfigurationLeavesAPrintFileItsForm) {
    Template t;
    t.lines = {"Karta"};
    write(t);
    auto printer = std::make_shared<RecordingPrinter>();
    hr::set_printer_services(std::make_unique<RecordingServices>(printer));
    hr::PrinterModule& m = hr::printer_module();
    // The configuration names a PDF printer, but print() has opened a print file. The open file
    // must win: the log stays empty, without even an "Open".
    m.set_item(hr::prn::kKind, Value::integer(hr::prn::kKindPdf));
    m.set_item(hr::prn::kName, Value("PDF"));
    m.set_item(hr::prn::kDevice, Value((dir() / "WYNIK.prn").string()));
    EXPECT_EQ(print(), lines({"Karta"}));
    EXPECT_TRUE(printer->log.empty()) << ::testing::PrintToString(printer->log);
}

// "Drukarka" opens the printer before the run: the forms of the run print on it (one after another, each from a
// page of its own, in code page 852), and the destination closes it, not the form printer.
TEST_F(FormPrint, APrinterTheDestinationOpenedTakesEveryFormOfTheRun) {
    Template t;
    t.lines = {"Karta ż"_cp};
    write(t);
    auto printer = std::make_shared<RecordingPrinter>();
    // The printer's own set differs from 255, so the log shows whether the form switches it for
    // its text, and the last check whether it is given back.
    printer->set_ = 238;
    hr::set_printer_services(std::make_unique<RecordingServices>(printer));
    hr::PrinterModule& m = hr::printer_module();
    m.set_item(hr::prn::kDevice, Value("Biuro"));
    m.set_item(hr::prn::kName, Value("Biuro"));
    m.set_printer_name("Biuro");
    // Put in place directly, as if the destination had opened it. W_FORM finds a printer there and
    // so calls neither WININITPRN nor WINENDPRN.
    m.set_printer(printer);
    EXPECT_TRUE(hr::W_FORM(Value("UMOWA")));
    EXPECT_TRUE(hr::W_FORM(Value("UMOWA")));
    // "NewPage" comes before the second form and not after the first, so no empty page follows the
    // last one. The configuration still shows 238, since it is left alone when the printer is
    // already open.
    const std::vector<std::string> expected = {
        "StartDoc Formularze Courier New CE/238", "Text " + "Karta ż"_cp, "EndDoc", "NewPage",
        "StartDoc Formularze Courier New CE/238", "Text " + "Karta ż"_cp, "EndDoc"};
    EXPECT_EQ(printer->log, expected) << "neither opened nor closed again";
    EXPECT_EQ(m.printer(), printer) << "still open for the destination";
    EXPECT_EQ(printer->set_, 238) << "its character set given back";
}

// A template that is not there opens no printer: no empty page reaches paper or PDF.
TEST_F(FormPrint, AMissingTemplateOpensNoPrinter) {
    auto printer = std::make_shared<RecordingPrinter>();
    hr::set_printer_services(std::make_unique<RecordingServices>(printer));
    hr::PrinterModule& m = hr::printer_module();
    m.set_item(hr::prn::kDevice, Value("Biuro"));
    m.set_item(hr::prn::kName, Value("Biuro"));
    m.set_printer_name("Biuro");
    // The template is looked for before the printer is opened, so the log holds nothing and W_FORM
    // returns false.
    EXPECT_FALSE(hr::W_FORM(Value("KUForm")));
    EXPECT_TRUE(printer->log.empty()) << ::testing::PrintToString(printer->log);
    EXPECT_EQ(alerts, std::vector<std::string>{"Brak zbioru {KUForm.mem!"});
}

TEST_F(FormPrint, PdfEmulatorWritesTheFormWithPolishLetters) {
    HR_REQUIRE_PROGRAM(testsupport::run_command("command -v pdftotext >/dev/null").status == 0, "pdftotext");
    Template t;
    t.lines = {"Umowa o pracę"_cp, "Pracownik: "};
    t.fields = {{"ED_KTO", "", 2, 12}};
    write(t);
    declare("ED_KTO", Value("Łucja Żółkiewska"_cp));
    hr::PrinterModule& m = hr::printer_module();
    use_pdf_emulator();
    // The fourth argument names the document, and the emulator makes umowa.pdf of it.
    hr::W_FORM(Value("UMOWA"), {}, Value(true), Value("umowa"));
    ASSERT_TRUE(std::filesystem::exists(dir() / "umowa.pdf")) << (alerts.empty() ? "" : alerts.front());
    // pdftotext writes UTF-8, so the expected texts are not converted, unlike those for a print
    // file.
    const std::string text = printtest::pdf_tool("pdftotext -layout", testsupport::read_bytes(dir() / "umowa.pdf"));
    EXPECT_NE(text.find("Umowa o pracę"), std::string::npos) << text;
    EXPECT_NE(text.find("Pracownik: Łucja Żółkiewska"), std::string::npos) << text;
    EXPECT_EQ(m.item(hr::prn::kCharSet).number(), 238) << "the character set given back";
}

// The PDF emulator as the printer of the forms' documents, through the destination menu as a register's print
// hooks reach it (the form printed through the print-call wrapper): "Drukarka" makes one PDF, which holds every page
// of the form; "Ekran" shows the form and "Zbiór" writes it into the print file, and neither makes a PDF.
TEST_F(FormPrint, EachDestinationOfThePdfEmulatorDoesItsOwnJobOnce) {
    HR_REQUIRE_PROGRAM(testsupport::run_command("command -v pdftotext >/dev/null").status == 0, "pdftotext");
    Template t;
    t.lines = {"Umowa o pracę"_cp, "Strona pierwsza", "Strona druga"};
    t.codes = {{2, {Code{1, "\x06"}}}};
    write(t);
    // The default printer is the PDF emulator as configured here.
    class DefaultKept : public hr::PrinterServices {
    public:
        // Says yes without changing a setting, so the emulator set up below stays the current
        // printer.
        bool PRNSGETDEFAULT() override { return true; }
    };
    hr::set_printer_services(std::make_unique<DefaultKept>());
    use_pdf_emulator();
    hr::PRNCONFGET(hr::prn::kAutoFeed, Value(true));  // no paper to put in
    // The hooks as a register's print sets them; what each run printed is kept.
    std::vector<std::string> runs;
    // The hooks must exist for the whole of WYDRUK, which runs them by name, so their scope is
    // opened here and not within the loop.
    rt::PrivateScope hooks;
    for (bool preview : {false, true})
        hooks.declare(preview ? "CZYM_PRZEG" : "CZYM_DRUK",
                      Value(rt::make_native_block([preview, &runs](std::span<Value>) {
                          // Nested blocks: the outer one is the hook and hands the form to
                          // CALLPRINT, which runs the inner one and returns its 1 or 0. preview is
                          // captured by value because the loop variable is gone when the hook
                          // runs, while runs outlives it and is taken by reference.
                          const Value form = Value(rt::make_native_block(
                              [](std::span<Value>) { return Value::integer(hr::W_FORM(Value("UMOWA")) ? 1 : 0); }));
                          const double printed = hr::CALLPRINT(form, preview, Value());
                          runs.push_back((preview ? "preview " : "print ") + std::to_string(static_cast<int>(printed)));
                          return Value::number(printed, 0);
                      })));
    // The report's name names the PDF file: a second opening of the emulator would ask for a file.
    // Each run looks for Esc between its lines: the next keys wait until the run is over.
    input().push_keys({rt::key::Down, rt::key::Enter});  // "Drukarka"
    input().push_pause(10);
    input().push_keys({rt::key::Up, rt::key::Enter});  // "Ekran"
    input().push_pause(10);
    input().push_key(rt::key::Esc);                                                     // the viewer left
    // The menu is on "Ekran" again, so two steps down pass "Drukarka" and reach "Zbiór". The last
    // Esc, further below, leaves the menu.
    input().push_keys({rt::key::Down, rt::key::Down, rt::key::Enter, rt::key::Enter});  // "Zbiór", its default name
    input().push_pause(10);
    input().push_key(rt::key::Esc);
    EXPECT_TRUE(hr::WYDRUK({.report_name = Value("umowa")}));
    // "Zbiór" goes through the print hook as "Drukarka" does; only "Ekran" uses the preview hook.
    // One entry for each choice shows that no form was printed twice.
    EXPECT_EQ(runs, (std::vector<std::string>{"print 1", "preview 1", "print 1"}));
    std::vector<std::filesystem::path> pdfs;
    for (const auto& e : std::filesystem::directory_iterator(dir()))
        if (rt::upper(e.path().extension().string()) == ".PDF") pdfs.push_back(e.path());
    ASSERT_EQ(pdfs.size(), 1u) << "one PDF, from \"Drukarka\" only";
    EXPECT_EQ(pdfs[0].filename(), "umowa.pdf");
    const std::string pdf = testsupport::read_bytes(pdfs[0]);
    EXPECT_NE(printtest::pdf_info("pdfinfo", pdf).find("Pages:           2"), std::string::npos)
        << printtest::pdf_info("pdfinfo", pdf);
    const std::string text = printtest::pdf_tool("pdftotext -layout", pdf);
    // pdftotext ends each page with a form feed, so the first one divides page 1 from page 2.
    EXPECT_LT(text.find("Strona pierwsza"), text.find('\f')) << text;
    EXPECT_GT(text.find("Strona druga"), text.find('\f')) << text;
    EXPECT_EQ(testsupport::read_bytes(dir() / "WYDRUK.PRN"),
              "\r\nUmowa o pracę\r\nStrona pierwsza\f\r\r\nStrona druga\r\n"_cp);
}

// The bold codes of a template (printer codes 11 and 12) set the PDF's bold face for the text between them, as they
// set a raw printer's; their tokens never reach the page as text, and a print file printed before leaves none of
// its codes current.
TEST_F(FormPrint, BoldCodesOfATemplateSetTheBoldFaceInAPdf) {
    HR_REQUIRE_PROGRAM(testsupport::run_command("command -v pdftotext >/dev/null").status == 0, "pdftotext");
    Template t;
    t.lines = {"ŚWIADECTWO PRACY"_cp, "Zwykły wiersz"_cp};
    // The heading has 16 characters, so bold starts at column 1 and ends at 17, just behind the
    // last letter.
    t.codes = {{1, {Code{1, "\x0B"}, Code{17, "  \x0C"}}}};
    write(t);
    // Done before any PDF is made: printing to a file switches the codes to those of a file, and
    // the PDFs that follow must not be printed with them.
    EXPECT_EQ(print(), lines({"ŚWIADECTWO PRACY"_cp, "Zwykły wiersz"_cp})) << "a print file has no bold code";
    auto face_used = [](const std::string& pdf, const std::string& face) {
        return printtest::pdf_info("pdffonts", pdf).find(face) != std::string::npos;
    };
    // The second pass prints the same text without codes. It shows that the bold face is in the
    // PDF because of the codes and not in every PDF.
    for (const bool bold : {true, false}) {
        use_pdf_emulator();
        if (!bold) {
            t.codes.clear();
            write(t);
        }
        // Without this the PDF of the first pass could be taken for that of the second.
        std::filesystem::remove(dir() / "swiadectwo.pdf");
        hr::W_FORM(Value("UMOWA"), {}, Value(true), Value("swiadectwo"));
        ASSERT_TRUE(std::filesystem::exists(dir() / "swiadectwo.pdf")) << (alerts.empty() ? "" : alerts.front());
        const std::string pdf = testsupport::read_bytes(dir() / "swiadectwo.pdf");
        const std::string text = printtest::pdf_tool("pdftotext -layout", pdf);
        EXPECT_NE(text.find("ŚWIADECTWO PRACY"), std::string::npos) << text;
        EXPECT_NE(text.find("Zwykły wiersz"), std::string::npos) << text;
        // The tokens begin with "~~", so a single tilde on the page means that one was printed as
        // text.
        EXPECT_EQ(text.find('~'), std::string::npos) << text;
        EXPECT_EQ(face_used(pdf, "Courier-Bold"), bold) << printtest::pdf_info("pdffonts", pdf);
        // The blank after the name keeps "Courier-Bold" from being counted as the plain face.
        EXPECT_TRUE(face_used(pdf, "Courier ")) << printtest::pdf_info("pdffonts", pdf);
        EXPECT_EQ(printtest::pdf_complaints(pdf), "");
    }
}

// ---- from outside

TEST_F(FormPrint, XbtoolPrintsTemplatesOnItsConsole) {
    HR_REQUIRE_PROGRAM(testsupport::program_built("xbtool"), "xbtool");
    Template t;
    t.lines = {"Umowa", "Nr: "};
    t.fields = {{"'7'", "", 2, 5}};
    write(t);
    // Runs in another process, so the template is found through the directory it starts in.
    // Opening, printing and closing are three expressions of one run, because the print file
    // belongs to that process.
    const testsupport::CommandResult r = testsupport::run_command(
        "cd '" + dir().string() + "' && " + testsupport::program_dir() +
        "/xbtool eval --console --screen ekran.txt 'USTAW_SETPRN(\"wynik\")' 'W_FORM(\"UMOWA\")' "
        "'USTAW_SETPRN(\"\")' 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(testsupport::read_bytes(dir() / "WYNIK.prn"), lines({"Umowa", "Nr: 7"}));
    // A template that is not there: a message box waits for its key (the screen shows it); answered, the form
    // printer gives false.
    const testsupport::CommandResult missing =
        testsupport::run_command("cd '" + dir().string() + "' && " + testsupport::program_dir() +
                                 "/xbtool eval --console --screen ekran.txt 'W_FORM(\"BRAK\")' 2>&1");
    // No keys are given, so the message box cannot be answered: the expression ends with an error
    // line, and the screen file shows the box that was waiting.
    EXPECT_EQ(missing.out, "E\tbrak klawisza do odczytu\n");
    const std::string screen = testsupport::read_bytes(dir() / "ekran.txt");
    EXPECT_NE(screen.find("Brak zbioru {BRAK.mem!"), std::string::npos) << screen;
    // With Enter to answer the box, the same call returns and its value false is printed.
    EXPECT_EQ(testsupport::run_command("cd '" + dir().string() + "' && " + testsupport::program_dir() +
                                       "/xbtool eval --console --keys Enter 'W_FORM(\"BRAK\")' 2>&1")
                  .out,
              "L\t.F.\n");
}

TEST_F(FormPrint, XbtoolTypesKeysAndEndsAWaitNobodyAnswers) {
    HR_REQUIRE_PROGRAM(testsupport::program_built("xbtool"), "xbtool");
    const std::string xbtool = testsupport::program_dir() + "/xbtool eval ";
    // MYALERT gives the number of the chosen button, counted from 1, or 0 for Esc. So Right and
    // Enter give 2, the second button.
    const std::string question = "'MYALERT(\"Pytanie\", {\"Tak\", \"Nie\"})' ";
    struct Case {
        std::string options, out;
    } cases[] = {
        {"--console --keys 'Right Enter' ", "N\t2\nC\tdalej\n"},
        {"--console --keys 'Esc' ", "N\t0\nC\tdalej\n"},
        {"--console ", "E\tbrak klawisza do odczytu\nC\tdalej\n"},
    };
    // Each run ends with a second expression, whose "dalej" shows that the run goes on after the
    // question, even when nobody answered it.
    for (const Case& cs : cases) {
        const testsupport::CommandResult r = testsupport::run_command(
            "cd '" + dir().string() + "' && " + xbtool + cs.options + "--screen ekran.txt " + question + "'\"dalej\"'");
        EXPECT_EQ(r.out, cs.out) << cs.options;
    }
    // The screen at the unanswered question (the box included) and after the last expression.
    const std::string screen = testsupport::read_bytes(dir() / "ekran.txt");
    EXPECT_NE(screen.find("Pytanie"), std::string::npos) << screen;
    // The runs add to the same file. Each leaves its last screen and the unanswered question one
    // more: 3 + 1 = 4 screens of 25 rows, 100 lines.
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 4 * 25) << "three runs, one question unanswered";
    EXPECT_EQ(testsupport::run_command(xbtool + "--keys Enter 1 2>&1").status != 0, true) << "--keys needs --console";
}

}  // namespace
