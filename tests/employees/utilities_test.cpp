// The shared helpers: code look-ups and drop-down lists over a real code table, labels, pictures with and without
// a spreadsheet driver, the payroll rights digit, the card's rate labels, school years and the calendar groups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalog/opener.hpp"
#include "employees/utilities.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/output/output_routing.hpp"
#include "startup/users/user.hpp"
#include "support/installation.hpp"
#include "support/rows.hpp"
#include "system/system_by_name.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/generation.hpp"

using rt::operator""_cp;
using rt::Value;

namespace {

using rt::dbf::ws;

// Takes the text of each item in order, so that a whole list column can be compared at once,
// padding spaces included.
std::vector<std::string> texts(const Value& a) {
    std::vector<std::string> out;
    for (const auto& v : a.array_items()) out.push_back(v.text());
    return out;
}

// Tests call the helpers directly through hr:: and by name through call(), which also covers how
// arguments arrive as Values. The code table starts without the rows a test needs; codes() adds
// them.
class Utilities : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        // call() looks a function up by name in rt::functions(), so the registration has to come
        // before the first test body.
        hr::register_system_functions();
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
    }
    // The code table with rows {type, code, description, LP, active flag}.
    struct Code {
        int type;
        const char* code;
        const char* description;
        // Text, right-aligned in three characters, so that sorting it as text gives the order of
        // the numbers.
        const char* lp;
        // "N" marks a code as inactive; the active rows here hold a space.
        const char* active;
    };
    // Appends the rows in the order given, so a row's place is also its record number, and leaves
    // the code table as the current work area. The descriptions are turned into CP852, but the
    // code, LP and flag go in as they are and have to stay plain ASCII.
    void codes(const std::vector<Code>& rows) {
        ASSERT_TRUE(hr::KELPOPEN(hr::kKodyId, std::nullopt, "AE"));
        auto& wa = ws().current();
        for (const auto& r : rows) {
            testsupport::append_row(wa, {{"TYPKO", Value::number(r.type, 0)},
                                         {"KOD", Value(r.code)},
                                         {"OPIS", Value(rt::utf8_to_cp852(r.description))},
                                         {"LP", Value(r.lp)},
                                         {"AKTYWNY", Value(r.active)}});
        }
    }
    Value call(const char* name, std::vector<Value> args = {}) { return rt::functions().call(name, std::move(args)); }
};

TEST_F(Utilities, CodeDescriptionsMatchTheWholeCodeNeverAPrefix) {
    // "1", "10" and "100000" begin alike, and "1" exists under types 11 and 12, so a look-up by
    // prefix or without the type would bring back a wrong description.
    codes({{12, "10", "DZIAŁ DZIESIĄTY", "  2", " "},
           {12, "1", "DZIAŁ PIERWSZY", "  1", " "},
           {11, "1", "KIEROWNIK", "  1", " "},
           {12, "100000", "DZIAŁ STO TYSIĘCY", "  3", "N"}});
    // The result is cut or padded to the width: "DZIAŁ PIERWSZY" has 14 characters, so 8 leaves
    // "DZIAŁ PI" and 20 adds six spaces. Without a width it comes out 50 wide. A code that is not
    // found gives "?" padded in the same way.
    struct Case {
        int type;
        const char* code;
        std::optional<int> width;
        std::string expected;
    } cases[] = {
        {12, "1", 8, "DZIAŁ PI"_cp},
        {12, "1     ", 20, "DZIAŁ PIERWSZY      "_cp},
        {12, "10", std::nullopt, rt::fmt::padr("DZIAŁ DZIESIĄTY"_cp, 50)},
        {11, "1", 9, "KIEROWNIK"},
        {12, "2", 3, "?  "},                         // missing
        {12, "", 1, "?"},                            // an empty code is no code
        {12, "1000000", 5, "?    "},                 // longer than a code can be: never cut to one that exists
        {12, "100000", 17, "DZIAŁ STO TYSIĘCY"_cp},  // inactive codes still have their descriptions
        {13, "1", 2, "? "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hr::CZYTAJKOD(c.type, c.code, c.width), c.expected) << c.type << " '" << c.code << "'";
    // By name, with the type as a number or as the keys hold it.
    EXPECT_EQ(call("CZYTAJKOD", {Value::number(12, 0), Value("10"), Value::number(5, 0)}).text(), "DZIAŁ"_cp);
    EXPECT_EQ(call("CZYTAJKOD", {Value("12"), Value("1"), Value::number(5, 0)}).text(), "DZIAŁ"_cp);
}

TEST_F(Utilities, CodeListsTakeTheActiveCodesInLpOrderAndLeaveTheTableAsItWas) {
    // The records are out of LP order, so B before A in the result would mean record order was
    // used. C has the lowest LP and would come first if inactive codes were not left out, and X
    // belongs to another type.
    codes({{12, "B", "DRUGI DZIAŁ", "  2", " "},
           {12, "A", "PIERWSZY DZIAŁ", "  1", " "},
           {12, "C", "NIEAKTYWNY", "  0", "N"},
           {11, "X", "STANOWISKO", "  1", " "}});
    auto& kody = ws().current();
    int area = kody.number();
    // The order, the record and the selected area are each set to something the list function has
    // to put back. The area number is kept because the table is no longer current after the select
    // below.
    kody.set_order(2);
    kody.go_to(3);
    ws().select(1);

    // The arguments are the type, the width of the codes and the width of the descriptions: 3 pads
    // "A" to "A  ", and 6 cuts "PIERWSZY DZIAŁ" to "PIERWS". The word "WSZYSTKIE" is not cut.
    Value list = hr::INICTABKODY(12, 3, 6);
    ASSERT_EQ(list.array_items().size(), 2u);
    EXPECT_EQ(texts(list.array_items()[0]), (std::vector<std::string>{"WSZYSTKIE", "PIERWS", "DRUGI "}));
    // The two columns run in parallel: the label at an index belongs to the code at the same
    // index. The entry for all codes has a blank code of the full code width.
    EXPECT_EQ(texts(list.array_items()[1]), (std::vector<std::string>{"   ", "A  ", "B  "}));
    EXPECT_EQ(ws().current_number(), 1);
    EXPECT_EQ(ws().area(area).order(), 2);
    EXPECT_EQ(ws().area(area).recno(), 3u);

    // Here the result is one item per code, holding description, number and code, with no entry
    // for all codes. The LP values and the places in the list are both 1 and 2, so this data does
    // not tell them apart.
    Value tab = call("INICKODYTAB", {Value::number(12, 0), Value::number(1, 0), Value::number(14, 0)});
    ASSERT_EQ(tab.array_items().size(), 2u);
    EXPECT_EQ(tab.array_items()[0].array_items()[0].text(), "PIERWSZY DZIAŁ"_cp);
    EXPECT_EQ(tab.array_items()[0].array_items()[1].number(), 1);
    EXPECT_EQ(tab.array_items()[0].array_items()[2].text(), "A");
    EXPECT_EQ(tab.array_items()[1].array_items()[1].number(), 2);
    EXPECT_EQ(tab.array_items()[1].array_items()[2].text(), "B");
    // A type without codes: only "WSZYSTKIE".
    EXPECT_EQ(texts(hr::INICTABKODY(5, 2, 4).array_items()[1]), (std::vector<std::string>{"  "}));
}

TEST_F(Utilities, CalendarGroupListStartsWithAll) {
    ASSERT_TRUE(hr::KELPOPEN(hr::kKalengrId, std::nullopt, "AE"));
    ASSERT_TRUE(hr::add_group("S", "Standard", 8));
    ASSERT_TRUE(hr::add_group("Z2", "Zmiana druga", 7.3));
    Value list = hr::INICTABKALEN();
    // Names are padded to 20 characters and group codes to 3, while the first label keeps its own
    // length.
    EXPECT_EQ(texts(list.array_items()[0]), (std::vector<std::string>{"WSZYSTKIE", rt::fmt::padr("Standard", 20),
                                                                      rt::fmt::padr("Zmiana druga", 20)}));
    EXPECT_EQ(texts(list.array_items()[1]), (std::vector<std::string>{"   ", "S  ", "Z2 "}));
}

TEST_F(Utilities, LabelsOfValuesArePaddedToTheLongestLabel) {
    // Builds the shape that WYSWSKROT searches: an array of labels beside an array of values,
    // matched by index.
    auto pair = [](std::vector<std::string> labels, std::vector<Value> values) {
        rt::Array l, v;
        for (auto& s : labels) l.emplace_back(s);
        for (auto& x : values) v.push_back(x);
        return Value::array(rt::Array{Value::array(std::move(l)), Value::array(std::move(v))});
    };
    // The longest label, "miesięczna", has ten characters in CP852, so "godz." gets five spaces
    // and a value without a match gives ten question marks.
    Value kinds = pair({"miesięczna"_cp, "godz.", "akord"}, {Value("M"), Value("G"), Value("A")});
    struct Case {
        Value value;
        std::string expected;
    } cases[] = {
        {Value("G"), "godz.     "},          {Value("M"), "miesięczna"_cp},
        {Value("X"), "??????????"},          {Value("G "), "??????????"},  // values compare whole
        {Value::number(1, 0), "??????????"},
    };
    for (const auto& c : cases) EXPECT_EQ(hr::WYSWSKROT(kinds, c.value), c.expected) << c.expected;
    // Numbers serve as values too. Both labels are three characters long, so nothing is padded.
    Value numbered = pair({"tak", "nie"}, {Value::number(1, 0), Value::number(0, 0)});
    EXPECT_EQ(call("WYSWSKROT", {numbered, Value::number(0, 0)}).text(), "nie");
}

// A driver that drops what it is given: the pictures depend on one being set, not on its output.
class Sheet : public hr::SpreadsheetOutput {
public:
    void cell_out(const Value&) override {}
};

TEST_F(Utilities, AmountPicturesLoseTheirCommasWhileASpreadsheetTakesTheOutput) {
    // The kinds "S" and "W" have no commas to lose, so both columns agree. An unknown kind such as
    // "X" gets the same picture as an empty one.
    struct Case {
        const char* kind;
        const char* plain;
        const char* sheet;
    } cases[] = {
        {"D", "@E 9,999,999.99", "@E 9999999.99"}, {"S", "@E 999999.99", "@E 999999.99"},
        {"W", "@E 99999999.99", "@E 99999999.99"}, {"", "@E 999,999.99", "@E 999999.99"},
        {"X", "@E 999,999.99", "@E 999999.99"},
    };
    for (const auto& c : cases) EXPECT_EQ(hr::NOWYFORMAT(c.kind), c.plain) << c.kind;
    EXPECT_EQ(hr::FRMGB("99,999"), "@E 99,999");
    EXPECT_EQ(call("NOWYFORMAT").text(), "@E 999,999.99");

    // The routing is looked at on each call, so the same kinds now give the other column, and the
    // commas return once the driver is taken off again.
    hr::output_routing().set_spreadsheet(std::make_shared<Sheet>());
    for (const auto& c : cases) EXPECT_EQ(hr::NOWYFORMAT(c.kind), c.sheet) << c.kind;
    EXPECT_EQ(call("FRMGB", {Value("9,999.99")}).text(), "@E 9999.99");
    hr::output_routing().set_spreadsheet(nullptr);
    EXPECT_EQ(hr::FRMGB("9,999.99"), "@E 9,999.99");

    // The old-currency pictures are never European.
    EXPECT_EQ(hr::STARYFORMAT("D"), "9999,999,999");
    EXPECT_EQ(hr::STARYFORMAT("B"), "999,999,999,999");
    EXPECT_EQ(hr::STARYFORMAT(""), "99,999,999");
}

TEST_F(Utilities, PayrollRightsDigitIsTheSeventhOfTheRights) {
    // Six is also the answer when the seventh character is absent, as in "000000", or is not a
    // digit, as the space in "555555 ".
    struct Case {
        const char* rights;
        int digit;
    } cases[] = {{"0000000000", 0}, {"6666661666", 1}, {"000000", 6}, {"", 6}, {"555555 ", 6}, {"1111113", 3}};
    for (const auto& c : cases) {
        hr::LoggedUser u;
        u.rights = c.rights;
        // PUPRPLA takes no argument and reads the logged user, so the user has to be set before
        // each call.
        hr::H_SETGET(u);
        EXPECT_EQ(hr::PUPRPLA(), c.digit) << c.rights;
        EXPECT_EQ(call("PUPRPLA").number(), c.digit) << c.rights;
    }
}

TEST_F(Utilities, RateLabelsOfTheCard) {
    EXPECT_EQ(hr::PODAJSTAWKE("G"), "zł/godzinę"_cp);
    EXPECT_EQ(hr::PODAJSTAWKE("M"), "zł/miesiąc"_cp);
    // Each label is ten characters wide, so a short one drawn over a longer one covers it
    // completely.
    EXPECT_EQ(hr::PODAJSTAWKE(" "), "zł        "_cp);
    EXPECT_EQ(hr::PODAJSTAWKE(""), "zł        "_cp);

    rt::HeadlessConsole h;
    rt::ConsoleInstall install{h.console()};
    // The label's colour comes from this public variable, which has to exist before the first
    // drawing; the colour check below relies on it.
    rt::memvars().declare_public("C_S") = Value("W+/B");
    // The label is drawn twice, in rows 20 and 21, from column 56.
    hr::NAPISZSTAWKE("G");
    EXPECT_EQ(h->screen_bytes(20, 56, 10), "zł/godzinę"_cp);
    EXPECT_EQ(h->screen_bytes(21, 56, 10), "zł/godzinę"_cp);
    EXPECT_EQ(h->screen_color(20, 56), "W+/B");
    hr::NAPISZSTAWKE("X");
    EXPECT_EQ(h->screen_bytes(21, 56, 10), "zł        "_cp);

    hr::NAPISZDODATEK("F");
    EXPECT_EQ(h->screen_bytes(21, 9, 13), " brygadzist.:");
    hr::NAPISZDODATEK("U");
    // The labels fill 13 characters, here with two spaces at the end, so the longer text drawn
    // before leaves no rest.
    EXPECT_EQ(h->screen_bytes(21, 9, 13), " funkcyjny:  ");
    hr::NAPISZDODATEK(" ");
    EXPECT_EQ(h->screen_bytes(21, 9, 13), std::string(13, ' '));  // no piece of the last label stays
}

TEST_F(Utilities, SchoolYearsForLeaveTakeTheFirstRuleThatMatches) {
    // The mixed codes fix the order of the rules: "SW" and "WS" both give 4, so S wins over W
    // wherever it stands, "TW" gives 5 because T comes before W, and "LZ" gives 3 because Z comes
    // before L. With no known letter the result is 0.
    struct Case {
        const char* code;
        int years;
    } cases[] = {{"S", 4}, {"SW", 4}, {"WS", 4}, {"O", 4}, {"E", 4}, {"T", 5}, {"TW", 5}, {"W", 8},
                 {"D", 8}, {"C", 8},  {"Z", 3},  {"K", 3}, {"L", 6}, {"P", 0}, {"", 0},   {"LZ", 3}};
    for (const auto& c : cases) EXPECT_EQ(hr::LICZDOURL(c.code), c.years) << c.code;
    EXPECT_EQ(call("LICZDOURL", {Value("W")}).number(), 8);
}

TEST_F(Utilities, DictionaryFilesComeOnlyFromTheDataFolder) {
    rt::Array def{Value::array(rt::Array{Value("A"), Value("x")})};
    Value fallback = Value::array(def);
    // No data set chosen: the default, as a copy.
    Value got = hr::ASLOWINIT("KODYEDEF.TXT", fallback);
    ASSERT_TRUE(got.is_array());
    EXPECT_EQ(got.array_items().size(), 1u);
    // The change is made in an inner row, so a copy of the outer array alone, still sharing its
    // rows, would show up in the fallback.
    got.array_items()[0].array_items()[1] = Value("changed");
    EXPECT_EQ(fallback.array_items()[0].array_items()[1].text(), "x");
    // A name with a folder in it is never read.
    EXPECT_EQ(hr::ASLOWINIT("..\\..\\ETC\\PASSWD", fallback).array_items().size(), 1u);
    EXPECT_EQ(hr::ASLOWINIT("C:\\X.TXT", fallback).array_items().size(), 1u);
}

}  // namespace
