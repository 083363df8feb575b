// The helpers called by name, as expressions and name-based callers reach them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "common/values.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "screen/by_name/screen_by_name.hpp"
#include "screen/screen_helpers.hpp"

namespace {

using rt::Value;
using rt::operator""_cp;

// Each test gets a new fixture, so SetUp fills an empty registry every time and no test sees
// another's registrations. The tests go through reg.call with a name and a list of values, which
// means name look-up and argument checking are exercised along with the helper's own result.
class Functions : public ::testing::Test {
protected:
    rt::FunctionRegistry reg;
    void SetUp() override { hr::register_screen_functions(reg); }
    // The arguments are a copy that dies on return, so whatever a helper writes back into them is
    // lost here. A test of an output argument has to keep its own vector and call the registry
    // directly, as the CPXCHANGE test does.
    Value call(const char* name, std::vector<Value> args = {}) { return reg.call(name, args); }
};

TEST_F(Functions, RoundingAndComparison) {
    // 2.125 is exact in binary, so this is a true tie: it goes up to 2.13, where rounding to even
    // would give 2.12. The result also carries its two decimals as its format.
    Value r = call("XROUND", {Value::number(2.125, 3), Value::integer(2)});
    EXPECT_EQ(r.number(), 2.13);
    EXPECT_EQ(r.num().fmt.decimals, 2);
    // A negative count rounds to the left of the point: -2 means hundreds, so 1234 becomes 1200.
    // The lower-case name shows that look-up ignores case.
    EXPECT_EQ(call("xround", {Value::integer(1234), Value::integer(-2)}).number(), 1200);
    // The double nearest to 1.005 lies slightly below it, and multiplying by 100 and rounding
    // would give 1.00. Expecting 1.01 requires rounding by the decimal value.
    EXPECT_EQ(call("N", {Value::number(1.005, 3)}).number(), 1.01);
    // With no third argument the comparison is made in hundredths: 0.004 counts as 0.00 and equals
    // zero, while 0.006 counts as 0.01 and is greater.
    EXPECT_TRUE(call("EQ", {Value::number(0.004, 3), Value::integer(0)}).logical());
    EXPECT_FALSE(call("EQ", {Value::number(0.006, 3), Value::integer(0)}).logical());
    EXPECT_TRUE(call("GT", {Value::number(0.006, 3), Value::integer(0)}).logical());
    EXPECT_TRUE(call("GE", {Value::number(1.4, 1), Value::integer(1), Value::integer(0)}).logical());
    // Text holding digits is not converted to a number; the call raises an error.
    EXPECT_THROW(call("XROUND", {Value("1"), Value::integer(2)}), rt::Error);
}

TEST_F(Functions, AmountsInWords) {
    // SLOWNIE leaves the fraction in figures, as 50/100, while DEKLIZLGR below spells it out in
    // words.
    EXPECT_EQ(call("SLOWNIE", {Value::number(1234.5, 2)}).text(),
              "jeden tysiąc dwieście trzydzieści cztery    50/100"_cp);
    // Text is answered with "0" and not with an error, unlike a negative number, which throws.
    EXPECT_EQ(call("SLOWNIE", {Value("12")}).text(), "0");
    EXPECT_EQ(call("DEKLIZLGR", {Value::integer(1)}).text(), "jeden złoty zero groszy"_cp);
    // The third argument becomes a heading followed by a colon. The noun agrees with the amount:
    // "złoty" for 1 above, "złote" for 2 here.
    EXPECT_EQ(call("FORM_SLOWNIE", {Value::integer(2), Value("ZLN"), Value("Razem")}).text(),
              "Razem: dwa złote zero groszy"_cp);
    // Caught by hand and not with EXPECT_THROW, because the error's fields are checked too: the
    // argument error code, the name of the operation and a word of the description in code page
    // bytes.
    try {
        call("SLOWNIE", {Value::integer(-5)});
        FAIL() << "negative amount spelled";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.info().gen_code, rt::EG_ARG);
        EXPECT_EQ(e.info().operation, "SLOWNIE");
        EXPECT_NE(e.info().description.find("ujemna"_cp), std::string::npos);
    }
}

TEST_F(Functions, Dates) {
    Value d(rt::Date::from_ymd(2024, 2, 15));
    EXPECT_EQ(call("ENDMONTH", {d}).date(), rt::Date::from_ymd(2024, 2, 29));
    // An empty date stays empty and is not turned into the first day of some month.
    EXPECT_TRUE(call("BEGINMONTH", {Value(rt::Date())}).date().empty());
    EXPECT_EQ(call("DATALL", {d}).text(), "2024.02.15");
    EXPECT_EQ(call("DATALL", {d, Value("dd/mm/yy")}).text(), "15/02/24");
    // Text passes through unchanged and a number gives empty text, so DATALL does not throw on a
    // wrong type, whereas ENDMONTH below does.
    EXPECT_EQ(call("DATALL", {Value("as is")}).text(), "as is");
    EXPECT_EQ(call("DATALL", {Value::integer(5)}).text(), "");
    // 7 January 2019 is a Monday. The expected 4 agrees with counting from the first of the month
    // without New Year's Day and the weekend: the 2nd, 3rd, 4th and 7th.
    EXPECT_EQ(call("KOLDNIROB", {Value(rt::Date::from_ymd(2019, 1, 7))}).number(), 4);
    EXPECT_THROW(call("ENDMONTH", {Value("2024.02.15")}), rt::Error);
}

TEST_F(Functions, CpxchangeWritesAddedBack) {
    // The vector is kept by the test because the call replaces its fourth element. The -1 is a
    // starting value that cannot be mistaken for the expected result.
    std::vector<Value> args{Value("\xBE"), Value::integer(2), Value::integer(3), Value::integer(-1)};
    Value r = reg.call("CPXCHANGE", std::span<Value>(args));
    // One byte becomes three: the letter, a backspace and an apostrophe to print over it. The text
    // has grown by 2, and that is the number written to args[3].
    EXPECT_EQ(r.text(), "z\x08'");
    EXPECT_EQ(args[3].number(), 2);
    EXPECT_THROW(call("CPXCHANGE", {Value("a"), Value::integer(2), Value::integer(9)}), rt::Error);
    EXPECT_EQ(call("CPXCHANGE", {Value("a"), Value::integer(2), Value::integer(0)}).text(), "a");
}

TEST_F(Functions, TypeTestsAndEmptyValues) {
    // The three objects differ in nothing but their class name, so ISGET can tell them apart only
    // by that: GET and BGET pass, TBROWSE does not.
    struct Obj : rt::Object {
        std::string name;
        explicit Obj(std::string n) : name(std::move(n)) {}
        std::string_view class_name() const override { return name; }
    };
    Value get(rt::ObjectRef(std::make_shared<Obj>("GET")));
    Value bget(rt::ObjectRef(std::make_shared<Obj>("BGET")));
    Value other(rt::ObjectRef(std::make_shared<Obj>("TBROWSE")));
    Value block(rt::make_native_block([](std::span<Value>) { return Value(); }));
    // The order here is the column order of the rows in the table below. A value added to this
    // list needs a column in every row, or the loop reads past the end of want.
    const std::vector<Value> all{
        Value(), Value("x"), Value("   "), Value::integer(1), Value(rt::Date()), Value(true), Value::array(0), block,
        get,     bget,       other};
    struct Expect {
        const char* fn;
        std::vector<bool> want;
    };
    // ISNECHAR differs from ISCHAR in one column, the text made of spaces, which counts as text
    // but not as non-empty text.
    const Expect table[] = {
        {"ISCHAR", {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},   {"ISNUM", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"ISDATE", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},   {"ISLOGIC", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"ISARRAY", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},  {"ISBLOCK", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"ISOBJECT", {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}}, {"ISGET", {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0}},
        {"ISNIL", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},    {"ISUNDEFINED", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"ISNECHAR", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& e : table)
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(call(e.fn, {all[i]}).logical(), e.want[i]) << e.fn << " of item " << i;
    EXPECT_FALSE(call("ISNIL").logical() == false);  // a missing argument is NIL

    // PUSTE gives the blank value of its argument's type. Text keeps its length, so "abc" becomes
    // three spaces; an array has no blank form and gives NIL.
    EXPECT_EQ(call("PUSTE", {Value("abc")}).text(), "   ");
    EXPECT_EQ(call("PUSTE", {Value::number(12.5, 1)}).number(), 0);
    EXPECT_TRUE(call("PUSTE", {Value(rt::Date::from_ymd(2024, 1, 1))}).date().empty());
    EXPECT_FALSE(call("PUSTE", {Value(true)}).logical());
    EXPECT_TRUE(call("PUSTE", {Value::array(2)}).is_nil());
    EXPECT_EQ(call("BEZ", {Value("1 234 567,00"), Value(" ")}).text(), "1234567,00");
    EXPECT_EQ(call("BEZ", {Value("a-b"), Value("")}).text(), "a-b");
}

TEST_F(Functions, ProvincesAndFileNames) {
    Value names = call("GETWOJ");
    ASSERT_TRUE(names.is_array());
    EXPECT_EQ(names.array_items().size(), 16u);
    EXPECT_EQ(call("JAKIEWOJ", {Value("E")}).text(), "ŁÓDZKIE             "_cp);
    EXPECT_EQ(call("CHKGENFNAME", {Value::integer(1)}).text(), "");
    EXPECT_EQ(call("CHKGENFNAME", {Value("a:b")}).text(), "a_b");
    // The extension goes in before the trailing spaces, and both spaces are kept: six characters
    // become ten.
    EXPECT_EQ(call("EXTENSION", {Value("KODY  ")}).text(), "KODY.DBF  ");
    EXPECT_TRUE(call("CAN_OPEN", {Value::integer(5)}).logical());
}

TEST_F(Functions, VersionInfoAndKeyState) {
    Value v = call("FILEVERSINFO", {Value::array({Value("FileVersion"), Value("Nothing")})});
    // There is one answer for each name asked, in the same order. An unknown name gives empty text
    // and does not shorten the array, so callers may rely on the position.
    ASSERT_EQ(v.array_items().size(), 2u);
    EXPECT_EQ(v.array_items()[0].text(), "850.002");
    EXPECT_EQ(v.array_items()[1].text(), "");
    EXPECT_EQ(call("GETPARENTPID", {Value::integer(0)}).number(), -1);
}

TEST_F(Functions, ProcessListPairsFirstThenEmptyElements) {
    Value v = call("GETPROCESSESNT");
    const auto& items = v.array_items();
    // The list is flat: process number, path, number, path. An even length keeps the second index
    // of each pair inside the array in the loops below.
    ASSERT_EQ(items.size() % 2, 0u);
    std::size_t pairs = 0;
    while (pairs * 2 < items.size() && !items[pairs * 2].is_nil()) {
        EXPECT_TRUE(items[pairs * 2].is_number());
        EXPECT_TRUE(items[pairs * 2 + 1].is_text());
        ++pairs;
    }
    // The running test is itself a process, so an empty list means failure. Without this check a
    // list of nothing but NIL would get as far as the search for the test's own entry.
    ASSERT_GT(pairs, 0u);
    for (std::size_t i = pairs * 2; i < items.size(); ++i) EXPECT_TRUE(items[i].is_nil()) << i;
    bool self = false;
    // Number and path must match in the same pair; finding them in two different pairs would not
    // show that the list is put together correctly.
    for (std::size_t i = 0; i < pairs; ++i)
        self = self || (items[i * 2].number() == ::getpid() &&
                        items[i * 2 + 1].text() == std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_TRUE(self);
    EXPECT_EQ(call("ALIASES").text(), "");
}

// A screen saved before the terminal changed size is not put back as bytes: the layers that were under it draw it
// at the new size (a whole screen becomes the whole new screen), a part only within its rectangle.
TEST(ScreenAreas, SavedBeforeAResizeTheyComeBackAsTheLayersUnderThemDrawThem) {
    struct Case {
        const char* name;
        bool whole;
    } cases[] = {{"whole screen", true}, {"rows 0 to 3", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        rt::HeadlessConsole h(30, 100);
        // SSCREEN and RSCREEN take no console argument, so the console under test has to be
        // installed before they are called.
        rt::ConsoleInstall install(h.console());
        rt::Console& c = h.console();
        // The column is worked out at each drawing. At 100 columns the title starts at 99 - 11 =
        // 88, and after the resize at 79 - 11 = 68, where it is looked for below.
        auto title = [&c] { c.write_at(0, c.maxcol() - 11, "Oddzial:DEMO"); };
        const rt::ScreenLayer under(c, title);
        title();
        // Saved between the creation of the two layers. This order decides what the restore may
        // draw: the title's layer lies under the saved screen, the NAD layer above it.
        const hr::ScreenArea saved = k.whole ? hr::SSCREEN() : hr::SSCREEN(0, 0, 3, 99);
        const rt::ScreenLayer over(c, [&c] { c.write_at(0, 0, "NAD"); });
        c.write_at(0, 0, "NAD");
        c.write_at(20, 0, "poniżej"_cp);
        h.input().push_resize(25, 80);
        EXPECT_EQ(c.inkey(0), rt::key::Resize);
        c.write_at(20, 0, "poniżej"_cp);  // drawn after the resize, outside a part
        hr::RSCREEN(saved);
        EXPECT_EQ(c.screen_bytes(0, 68, 12), "Oddzial:DEMO");
        EXPECT_EQ(c.screen_bytes(0, 0, 3), "   ");  // the layer above the saved screen is not drawn
        // Row 20 lies outside rows 0 to 3, so the text must survive restoring the part and must be
        // gone after restoring the whole screen.
        EXPECT_EQ(c.screen_bytes(20, 0, 7) == "poniżej"_cp, !k.whole);
    }
    // Saved and restored at one size: the bytes as they were.
    rt::HeadlessConsole h;
    rt::ConsoleInstall install(h.console());
    h->write_at(1, 1, "ABC");
    const hr::ScreenArea a = hr::SSCREEN(1, 1, 1, 3);
    h->write_at(1, 1, "xyz");
    hr::RSCREEN(a);
    EXPECT_EQ(h->screen_bytes(1, 1, 3), "ABC");
}

TEST_F(Functions, ScreenAreasKeysCursorAndScrollBar) {
    rt::HeadlessConsole h;  // 25 x 80
    rt::ConsoleInstall install(h.console());
    h->write_at(1, 1, "ABC");
    Value area = call("SSCREEN", {Value::integer(1), Value::integer(1), Value::integer(1), Value::integer(3)});
    h->write_at(1, 1, "xyz");
    call("RSCREEN", {area});
    EXPECT_EQ(h->screen_text(1, 1, 3), "ABC");
    call("RSCREEN", {Value("not an area")});  // nothing

    // Whole screen by default.
    Value whole = call("SSCREEN");
    // Elements 2 and 3 are the bottom row and right column, both inclusive, hence 24 and 79 on a
    // 25 by 80 screen.
    EXPECT_EQ(whole.array_items()[2].number(), 24);
    EXPECT_EQ(whole.array_items()[3].number(), 79);

    int hits = 0;
    Value block(rt::make_native_block([&](std::span<Value>) {
        ++hits;
        return Value();
    }));
    // Binds the block to both keys and returns one entry a key with its earlier block. Nothing was
    // bound before, so that element is NIL, and RESTSETKEY then leaves both keys unbound.
    Value saved = call("SAVESETKEY", {Value::array({Value::integer(-1), Value::integer(-2)}), block});
    ASSERT_EQ(saved.array_items().size(), 2u);
    EXPECT_TRUE(saved.array_items()[0].array_items()[1].is_nil());
    EXPECT_TRUE(h->run_key(-1, {}));
    EXPECT_EQ(hits, 1);
    call("RESTSETKEY", {saved});
    EXPECT_FALSE(h->run_key(-1, {}));
    EXPECT_FALSE(h->run_key(-2, {}));

    Value prev = call("CURSOR", {Value::integer(0)});
    // CURSOR returns the shape it replaces, so passing that value back restores the cursor and
    // returns the 0 set in between.
    EXPECT_EQ(prev.number(), 1);
    EXPECT_EQ(h->cursor_shape(), rt::CursorShape::None);
    EXPECT_EQ(call("CURSOR", {prev}).number(), 0);

    // A position away from the bar, so the later check of row and column shows that drawing the
    // bar puts the cursor back.
    h->set_cursor(5, 5);
    call("VSCROLLBAR",
         {Value::integer(0), Value::integer(19), Value::integer(9), Value::integer(100), Value::integer(50)});
    EXPECT_EQ(h->screen_bytes(0, 19, 1), "«"_cp);
    EXPECT_EQ(h->screen_bytes(9, 19, 1), "»"_cp);
    // 50 of 100 is 0.5, and INT(3.5) is 3, which puts the block on row 4, between the arrows on
    // rows 0 and 9.
    EXPECT_EQ(h->screen_bytes(4, 19, 1), "█"_cp);  // 0 + 1 + INT(0.5 * 7)
    EXPECT_EQ(h->screen_bytes(1, 19, 1), "░"_cp);
    EXPECT_EQ(h->row(), 5);
    EXPECT_EQ(h->col(), 5);
    // At the start: no way up; at the end: no way down.
    call("VSCROLLBAR",
         {Value::integer(0), Value::integer(19), Value::integer(9), Value::integer(100), Value::integer(1)});
    EXPECT_EQ(h->screen_bytes(0, 19, 1), "*");
    call("VSCROLLBAR",
         {Value::integer(0), Value::integer(19), Value::integer(9), Value::integer(100), Value::integer(95)});
    EXPECT_EQ(h->screen_bytes(9, 19, 1), "*");
    // Everything fits: the column is blanked.
    call("VSCROLLBAR",
         {Value::integer(0), Value::integer(19), Value::integer(9), Value::integer(10), Value::integer(1)});
    // Ten entries fit into the ten rows 0 to 9, so there is nothing to scroll, and the arrows left
    // by the earlier calls must go as well.
    for (int r = 0; r <= 9; ++r) EXPECT_EQ(h->screen_bytes(r, 19, 1), " ");
}

}  // namespace
