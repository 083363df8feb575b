/*
 * Exercises the conversion between values and a compact text form, in memory and in files. A value
 * starts with a type letter; numbers and strings then carry a byte length and a blank, arrays an
 * item count and a blank, so content needs no quoting and a reader knows where a value ends. A2S
 * writes this text and S2A reads it, F2A and A2F do the same on open descriptors, and WRITEARRAY
 * and READARRAY on named files. File tests rely on a fixture that supplies the C:\WORK folder and
 * collects shown messages in alerts.
 */
#include "common/arraytext.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "startup/by_name/startup_by_name.hpp"
#include "startup/state.hpp"
#include "support/installation.hpp"

using rt::operator""_cp;
using rt::Value;

namespace {

Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
// The number of decimals belongs to the value and decides its text: 12.5 with 2 decimals is
// written as 12.50.
Value num(double v, int decimals = 0) { return Value::number(v, decimals); }

// ---- writing: the forms the files hold ------------------------------------------------------------------------

struct WriteCase {
    const char* what;
    Value value;
    // Compared byte for byte, so strings with national letters are given in code page 852, where
    // each letter is one byte and the length counts it once.
    std::string text;
};

TEST(ArrayText, WritesEachTypeInItsFixedForm) {
    // In "N5 19.52" the 5 counts the characters of 19.52, sign and point included. Dates and
    // logicals have a fixed width and carry no length. The nested case reads as two items: A0, an
    // empty array, then A2 holding 1 and a one-item array with 2. Nothing separates neighbouring
    // items, hence "1A1".
    const WriteCase cases[] = {
        {"decimal number", num(19.52, 2), "N5 19.52"},
        {"integer", Value::integer(5), "N1 5"},
        {"decimals kept", num(12.5, 2), "N5 12.50"},
        {"negative", Value::integer(-3), "N2 -3"},
        {"negative decimal", num(-0.5, 2), "N5 -0.50"},
        {"field width", Value::number(1234.5, 8, 2), "N7 1234.50"},
        {"zero", Value::integer(0), "N1 0"},
        {"large", Value::integer(123456789012LL), "N12 123456789012"},
        {"text", Value("abc"), "C3 abc"},
        {"empty text", Value(""), "C0 "},
        {"text of format letters", Value("A1 C2 x"), "C7 A1 C2 x"},
        {"code page 852 bytes", Value("Łódź"_cp), "C4 " + "Łódź"_cp},
        {"date", Value(rt::Date::from_ymd(2009, 1, 31)), "D2009.01.31"},
        {"empty date", Value(rt::Date()), "D    .  .  "},
        {"true", Value(true), "LT"},
        {"false", Value(false), "LF"},
        {"nil", Value(), "U"},
        {"block", Value(rt::make_native_block([](std::span<Value>) { return Value(); })), "B"},
        {"hash", Value::hash(), "H"},
        {"empty array", Value::array(), "A0 "},
        {"array", arr({Value::integer(1), Value("x")}), "A2 N1 1C1 x"},
        {"logicals in an array", arr({Value(true), Value(false)}), "A2 LTLF"},
        {"nested", arr({Value::array(), arr({Value::integer(1), arr({Value::integer(2)})})}), "A2 A0 A2 N1 1A1 N1 2"},
        {"mixed", arr({Value("Kowalski"), num(2500, 2), Value(rt::Date::from_ymd(1999, 12, 1)), Value(), Value(true)}),
         "A5 C8 KowalskiN7 2500.00D1999.12.01ULT"},
    };
    for (const WriteCase& c : cases) EXPECT_EQ(hr::A2S(c.value), c.text) << c.what;
}

// Reading gives back the same value: the text written again is byte for byte the text read.
TEST(ArrayText, ReadingAndWritingAgainGivesTheSameBytes) {
    // Blocks and hashes are left out because B and H read back as nil, which is written as U. The
    // string holding a line break shows that the length, not a line end, closes the content.
    const std::string texts[] = {
        "N5 19.52",
        "N1 5",
        "N5 12.50",
        "N2 -3",
        "N7 1234.50",
        "C3 abc",
        "C0 ",
        "C7 A1 C2 x",
        "D2009.01.31",
        "D    .  .  ",
        "LT",
        "LF",
        "U",
        "A0 ",
        "A2 N1 1C1 x",
        "A2 LTLF",
        "A2 A0 A2 N1 1A1 N1 2",
        "A3 C2 \r\nN4 -0.1A1 D2026.02.28",
        "A2 C5 A0 N1A1 U",
    };
    for (const std::string& t : texts) {
        Value v = hr::S2A(t);
        EXPECT_EQ(hr::A2S(v), t) << t;
    }
}

TEST(ArrayText, ExtremeNumbersComeBack) {
    // Texts are compared, not doubles, because rounding to few decimals drops digits:
    // 123456789.123456789 with 2 decimals cannot come back as the same number.
    for (double v : {1e300, -1e300, 1e-300, 123456789.123456789}) {
        for (int decimals : {0, 2, 9}) {
            std::string text = hr::A2S(num(v, decimals));
            Value back = hr::S2A(text);
            ASSERT_TRUE(back.is_number()) << text;
            EXPECT_EQ(hr::A2S(back), text);
        }
    }
}

TEST(ArrayText, ReadValuesHaveTheirTypesAndShapes) {
    Value n = hr::S2A(std::string("N5 19.52"));
    ASSERT_TRUE(n.is_number());
    EXPECT_DOUBLE_EQ(n.number(), 19.52);
    // The decimals are recovered from the digits after the point, which is what lets a number be
    // written again with the same width.
    EXPECT_EQ(n.num().fmt.decimals, 2);

    Value d = hr::S2A(std::string("D2009.01.31"));
    ASSERT_TRUE(d.is_date());
    EXPECT_EQ(d.date(), rt::Date::from_ymd(2009, 1, 31));
    EXPECT_TRUE(hr::S2A(std::string("D    .  .  ")).date().empty());

    Value a = hr::S2A(std::string("A2 N1 1C1 x"));
    ASSERT_TRUE(a.is_array());
    ASSERT_EQ(a.array_items().size(), 2u);
    EXPECT_DOUBLE_EQ(a.array_items()[0].number(), 1);
    EXPECT_EQ(a.array_items()[1].text(), "x");

    Value e = hr::S2A(std::string("A0 "));
    ASSERT_TRUE(e.is_array());
    EXPECT_TRUE(e.array_items().empty());

    // These letters stand alone and all give nil, so a written block or hash loses its content.
    // Empty text in memory is nil as well, whereas READARRAY treats an empty file as damaged.
    for (const char* other : {"U", "B", "O", "H"}) EXPECT_TRUE(hr::S2A(std::string(other)).is_nil()) << other;
    EXPECT_TRUE(hr::S2A(std::string()).is_nil());
}

TEST(ArrayText, S2ALeavesTheUnreadRest) {
    // Passing a string_view variable lets S2A move it past the value it read. The first call takes
    // the 6 bytes "C3 abc", the second the 4 bytes "N1 7", the third "LT", which leaves the view
    // empty.
    std::string_view text = "C3 abcN1 7LT";
    EXPECT_EQ(hr::S2A(text).text(), "abc");
    EXPECT_EQ(text, "N1 7LT");
    EXPECT_DOUBLE_EQ(hr::S2A(text).number(), 7);
    EXPECT_TRUE(hr::S2A(text).logical());
    EXPECT_TRUE(text.empty());
}

TEST(ArrayText, ProgressBlockRunsOncePerValue) {
    int calls = 0;
    Value block(rt::make_native_block([&](std::span<Value>) {
        ++calls;
        return Value();
    }));
    Value v = arr({Value::integer(1), arr({Value::integer(2), Value("x")})});
    std::string text = hr::A2S(v, block);
    // An array counts as a value besides its items: the outer array, 1, the inner array, 2 and "x"
    // make 5. Reading must call the block equally often.
    EXPECT_EQ(calls, 5);
    calls = 0;
    hr::S2A(text, block);
    EXPECT_EQ(calls, 5);
}

TEST(ArrayText, ArrayHoldingItselfIsRefusedWhenWritten) {
    Value a = Value::array(1);
    // Array values share their items when copied, so this makes the array its own first element.
    // Following it would never end, so the writer has to raise an error.
    a.array_items()[0] = a;
    EXPECT_THROW(hr::A2S(a), rt::Error);
    a.array_items()[0] = Value();  // break the cycle for the leak checker
}

// ---- damaged texts --------------------------------------------------------------------------------------------

TEST(ArrayText, DamagedTextsAreClearErrors) {
    const char* damaged[] = {
        "C5 abc",                  // text shorter than its length
        "C3",                      // no blank after the length
        "C",                       // nothing after the type
        "Cx abc",                  // no length
        "C-1 a",                   // negative length
        "C99999999999 x",          // length far past the end
        "C9999999999999999999 x",  // length with too many digits
        "A3 N1 1",                 // fewer items than counted
        "A-1 ",                    // negative count
        "A99999999999999 U",       // huge count
        "A2 N1 1A1 ",              // inner array cut off
        "N5 12a.5",                // not a number
        "N5 1.2.3",
        "N0 ",
        "N1 -",
        "N9 1",
        "D2009.13.01",  // no such month
        "D2009.02.30",
        "D2009-01-31",
        "D2009.01",
        "LX",
        "L",
        "X",
        "7",
        " C3 abc",
    };
    // Only ArrayTextError is caught below, so a huge length or count that led to an allocation
    // failure instead would fail the test.
    for (const char* t : damaged) {
        std::string_view text(t);
        try {
            hr::S2A(text);
            ADD_FAILURE() << "accepted: " << t;
        } catch (const hr::ArrayTextError& e) {
            // A failed read must not move the view, even when earlier items were read well, as
            // with the first item of "A3 N1 1".
            EXPECT_EQ(text, t) << "the text is left as it was";
            EXPECT_EQ(e.info().gen_code, rt::EG_CORRUPTION);
            // The message has to carry the byte position, so that a damaged spot can be found.
            EXPECT_NE(e.info().description.find("(bajt "), std::string::npos) << e.info().description;
        }
    }
}

TEST(ArrayText, ErrorSaysWhereReadingStopped) {
    try {
        hr::S2A(std::string("A2 N1 1C9 ab"));
        FAIL();
    } catch (const hr::ArrayTextError& e) {
        // "A2 " takes bytes 0 to 2, "N1 1" bytes 3 to 6, "C9 " bytes 7 to 9 and "ab" bytes 10 and
        // 11. The offset 12 is thus the end of the text, where the nine promised bytes ran out,
        // and the reason names that 9.
        EXPECT_EQ(e.offset(), 12u);
        EXPECT_NE(e.reason().find("9"), std::string::npos) << e.reason();
    }
}

TEST(ArrayText, NestingIsLimited) {
    std::string ok;
    // Exactly the permitted number of arrays, one inside the other around a nil, must still pass
    // in both directions.
    for (int i = 0; i < hr::kArrayTextMaxDepth; ++i) ok += "A1 ";
    ok += "U";
    EXPECT_EQ(hr::A2S(hr::S2A(ok)), ok);

    std::string deep;
    // Nesting this deep has to end in an ordinary error; a reader that recursed without a limit
    // could exhaust the stack.
    for (int i = 0; i < 100000; ++i) deep += "A1 ";
    EXPECT_THROW(hr::S2A(deep), hr::ArrayTextError);
}

// ---- files ----------------------------------------------------------------------------------------------------

class ArrayTextFiles : public InstallationFixture {};

TEST_F(ArrayTextFiles, WriteArrayAndReadArrayKeepTheValue) {
    Value v = arr({Value::integer(3), Value("17"), arr({Value(rt::Date::from_ymd(2026, 12, 14)), Value(false)})});
    ASSERT_TRUE(hr::WRITEARRAY("LAST_006.CFG", v));
    // The file holds just the text A2S gives, with no header and no line end. The bare name was
    // resolved against C:\WORK.
    EXPECT_EQ(bytes_of("C:\\WORK\\LAST_006.CFG"), "A3 N1 3C2 17A2 D2026.12.14LF");
    Value back;
    ASSERT_TRUE(hr::READARRAY("LAST_006.CFG", back));
    EXPECT_EQ(hr::A2S(back), hr::A2S(v));
    EXPECT_TRUE(alerts.empty());
    // Replacing leaves no temporary file behind.
    auto listing = rt::fs::list_dir("C:\\WORK\\*.*");
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing[0].name, "LAST_006.CFG");
}

TEST_F(ArrayTextFiles, ProgressDrawingIsTakenOffTheScreenAfterwards) {
    auto clock = std::make_shared<rt::ManualClock>();
    rt::Console console(std::make_unique<rt::HeadlessBackend>(25, 80, *clock), clock);
    rt::ConsoleInstall install(console);
    console.write_at(5, 5, "before");
    // Taken after the text is drawn but before any progress drawing, this picture of the whole 25
    // by 80 screen is what both file calls must leave behind.
    std::string saved = console.save_screen(0, 0, 24, 79);
    Value block(rt::make_native_block([&](std::span<Value>) {
        // Draws over "before", so a call that did not put the screen back would show up in the
        // comparison.
        console.write_at(5, 5, "......");
        return Value();
    }));
    ASSERT_TRUE(hr::WRITEARRAY("P.CFG", Value::array({Value::integer(1)}), block));
    EXPECT_EQ(console.save_screen(0, 0, 24, 79), saved);
    Value back;
    ASSERT_TRUE(hr::READARRAY("P.CFG", back, block));
    EXPECT_EQ(console.save_screen(0, 0, 24, 79), saved);
}

TEST_F(ArrayTextFiles, WriteArrayIntoMissingFolderFailsAndLeavesNothing) {
    EXPECT_FALSE(hr::WRITEARRAY("C:\\NOWHERE\\X.CFG", Value::integer(1)));
    EXPECT_FALSE(rt::fs::file_exists("C:\\NOWHERE\\X.CFG"));
}

TEST_F(ArrayTextFiles, MissingFileIsFalseWithoutMessage) {
    // Starting from an old value proves that a failed read clears the result to nil, so a caller
    // cannot mistake stale data for the file's content.
    Value v = Value("old");
    EXPECT_FALSE(hr::READARRAY("NONE.CFG", v));
    EXPECT_TRUE(v.is_nil());
    EXPECT_TRUE(alerts.empty());
    hr::ArrayFileResult r = hr::read_array_file("NONE.CFG", v);
    // 2 is the DOS code for file not found. READARRAY reduces the outcome to false;
    // read_array_file keeps the cause.
    EXPECT_EQ(r.dos_code, 2);
}

TEST_F(ArrayTextFiles, DamagedOrEmptyFileIsShownNamingTheFile) {
    for (const char* content : {"A3 N1 1", "", "A1 C999999999 x", "A99999999999 N1 1"}) {
        // Emptied for each content, so that the count of one message below belongs to this file
        // alone.
        alerts.clear();
        put_bytes("C:\\WORK\\BAD.CFG", content);
        Value v;
        EXPECT_FALSE(hr::READARRAY("BAD.CFG", v)) << content;
        EXPECT_TRUE(v.is_nil());
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].find("BAD.CFG"), std::string::npos) << alerts[0];
    }
}

TEST_F(ArrayTextFiles, TrailingBytesAfterTheValueAreIgnored) {
    // A line end and the DOS end-of-file byte 0x1A follow the value. Reading stops once the
    // counted item is complete, so they do no harm.
    put_bytes("C:\\WORK\\T.CFG", "A1 N1 4\r\n\x1A");
    Value v;
    ASSERT_TRUE(hr::READARRAY("T.CFG", v));
    EXPECT_EQ(hr::A2S(v), "A1 N1 4");
}

TEST_F(ArrayTextFiles, F2AReadsOneValueAndLeavesThePositionAfterIt) {
    put_bytes("C:\\WORK\\S.CFG", "N1 5C2 abLT");
    rt::fs::Fd fd = rt::fs::open_file("S.CFG", rt::fs::Access::read, rt::fs::Disposition::open_existing);
    Value v;
    ASSERT_EQ(hr::F2A(fd.get(), v), 0);
    EXPECT_DOUBLE_EQ(v.number(), 5);
    // "N1 5" is 4 bytes long. Whatever the reader fetches at once, the descriptor must stand right
    // after the value, or the next F2A would start in the wrong place.
    EXPECT_EQ(::lseek(fd.get(), 0, SEEK_CUR), 4);
    ASSERT_EQ(hr::F2A(fd.get(), v), 0);
    EXPECT_EQ(v.text(), "ab");
    ASSERT_EQ(hr::F2A(fd.get(), v), 0);
    EXPECT_TRUE(v.logical());
    // At the end of the file F2A still returns 0 and gives nil, so the return code alone does not
    // tell a caller that the values have run out.
    ASSERT_EQ(hr::F2A(fd.get(), v), 0);
    EXPECT_TRUE(v.is_nil());
}

TEST_F(ArrayTextFiles, F2AOnAWriteOnlyHandleGivesTheReadError) {
    // The handle can only be written, so F2A must return a non-zero code and clear the value,
    // while A2F on the same handle succeeds.
    rt::fs::Fd fd = rt::fs::open_file("W.CFG", rt::fs::Access::write, rt::fs::Disposition::create_always);
    Value v = Value("x");
    EXPECT_NE(hr::F2A(fd.get(), v), 0);
    EXPECT_TRUE(v.is_nil());
    EXPECT_EQ(hr::A2F(fd.get(), arr({Value("a")})), 0);
}

TEST_F(ArrayTextFiles, ReadLength) {
    struct Case {
        const char* bytes;
        // A length is one or more digits closed by a blank. "12" lacks the blank, " 5" has no
        // digit before it, "1a " breaks off at a letter and an empty file has nothing, so these
        // give no value, which stays distinct from a real length of 0.
        std::optional<std::int64_t> length;
    } cases[] = {{"123 x", 123},        {"0 ", 0},         {"12", std::nullopt}, {" 5", std::nullopt},
                 {"1a ", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : cases) {
        put_bytes("C:\\WORK\\L.CFG", c.bytes);
        rt::fs::Fd fd = rt::fs::open_file("L.CFG", rt::fs::Access::read, rt::fs::Disposition::open_existing);
        EXPECT_EQ(hr::READLENGTH(fd.get()), c.length) << c.bytes;
    }
}

// ---- by name --------------------------------------------------------------------------------------------------

TEST_F(ArrayTextFiles, FunctionsCalledByName) {
    hr::register_startup_functions();
    EXPECT_EQ(rt::eval_text("A2S({1, \"x\"})").text(), "A2 N1 1C1 x");
    EXPECT_EQ(rt::eval_text("A2S({.T., .F.})").text(), "A2 LTLF");
    EXPECT_EQ(rt::eval_text("LEN(S2A(\"A2 N1 1C1 x\"))").number(), 2);

    // Calling with a span lets the function change its arguments: S2A returns "a" and leaves the
    // unread "N1 2" in args[0].
    std::vector<Value> args{Value("C1 aN1 2")};
    EXPECT_EQ(rt::functions().call("S2A", std::span<Value>(args)).text(), "a");
    EXPECT_EQ(args[0].text(), "N1 2");

    EXPECT_TRUE(rt::eval_text("WRITEARRAY(\"X.CFG\", {\"ab\"})").logical());
    // The second argument starts as nil and receives the value read; the return value only tells
    // success.
    std::vector<Value> read{Value("X.CFG"), Value()};
    EXPECT_TRUE(rt::functions().call("READARRAY", std::span<Value>(read)).logical());
    EXPECT_EQ(hr::A2S(read[1]), "A1 C2 ab");

    EXPECT_THROW(rt::eval_text("S2A(\"C9 x\")"), hr::ArrayTextError);
}

}  // namespace
