/*
 * Checks the numbered trace kept in the startup state, a second trace kept by alias, and XTYPE,
 * which tells the type of an expression given as text. The numbered trace starts with 50 slots and
 * can grow; TRACE_STOP writes it as one line of text to LAST_TRC.CFG in the current folder, and
 * TRACEREAD loads that file back, fitted to 50 slots. The alias trace is set and cleared in the
 * same way but leaves no file. The last test reaches the same functions by name, which needs
 * register_startup_functions() first.
 */
#include "startup/trace.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/arraytext.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/by_name/startup_by_name.hpp"
#include "startup/state.hpp"
#include "startup_fixture.hpp"

using rt::operator""_cp;
using rt::Value;

namespace {

class Trace : public StartupFixture {};

// Builds the saved form of an array of nil values: the letter A, the count, a space and one U per
// slot, so 2 slots give "A2 UU".
std::string empty_slots(int n) {
    std::string s = "A" + std::to_string(n) + " ";
    for (int i = 0; i < n; ++i) s += "U";
    return s;
}

TEST_F(Trace, StartsWithFiftyEmptySlots) {
    hr::TRACE_START();
    EXPECT_EQ(hr::startup_state().trace.size(), 50);
    // 0 and 51 lie just outside the range; asking about them gives false, not an error.
    for (long slot : {0L, 1L, 41L, 50L, 51L}) EXPECT_FALSE(hr::TRACEEXIST(slot)) << slot;
    EXPECT_FALSE(hr::TRACEEXIST(std::nullopt));
    EXPECT_TRUE(hr::TRACEGET(41).is_nil());
}

TEST_F(Trace, SetGetExist) {
    hr::TRACEINIT();
    ASSERT_TRUE(hr::TRACESET(41, Value("000123")));
    EXPECT_TRUE(hr::TRACEEXIST(41));
    EXPECT_EQ(hr::TRACEGET(41).text(), "000123");

    hr::TRACESET(3, Value("   "));
    EXPECT_FALSE(hr::TRACEEXIST(3)) << "a blank text is empty";
    hr::TRACESET(4, Value::integer(0));
    // Existing means not empty in the xBase sense, so a stored zero counts as absent just like a
    // blank text.
    EXPECT_FALSE(hr::TRACEEXIST(4));

    // Without a slot number the value goes behind the last slot, here into 51.
    hr::TRACESET(std::nullopt, Value("appended"));
    EXPECT_EQ(hr::startup_state().trace.size(), 51);
    EXPECT_EQ(hr::TRACEGET(51).text(), "appended");

    // Setting a slot past the end grows the trace up to it, from 51 to 60, and the slots in
    // between stay empty.
    hr::TRACESET(60, Value(true));
    EXPECT_EQ(hr::startup_state().trace.size(), 60);
    EXPECT_TRUE(hr::TRACEEXIST(60));
    EXPECT_FALSE(hr::TRACEEXIST(59));

    EXPECT_FALSE(hr::TRACESET(0, Value("x")));
    EXPECT_FALSE(hr::TRACESET(-2, Value("x")));
    EXPECT_FALSE(hr::TRACESET(1'000'000'000L, Value("x"))) << "a wild slot number does not grow the trace";
    EXPECT_EQ(hr::startup_state().trace.size(), 60);
}

TEST_F(Trace, StopSavesLastTrcCfgInTheCurrentFolder) {
    hr::TRACE_START();
    hr::TRACESET(41, Value("000123"));
    hr::TRACESET(2, Value::array({Value::integer(1)}));
    hr::TRACE_STOP();
    // Slot 1 empty, slot 2 the array, 3 to 40 empty, 41 the number, 42 to 50 empty.
    std::string expected = "A50 U" + std::string("A1 N1 1") + std::string(38, 'U') + "C6 000123" + std::string(9, 'U');
    // Items follow each other without a separator: a type letter, then for texts and numbers a
    // length, a space and the characters. The slots add up as 1 + 1 + 38 + 1 + 9 = 50.
    EXPECT_EQ(bytes_of("C:\\WORK\\LAST_TRC.CFG"), expected);
}

TEST_F(Trace, ReadKeepsExactlyFiftySlots) {
    std::string sixty = "A60 C1 a";
    // Each number carries the length of its digits, so 10 is written "N2 10". Slot 1 holds "a" and
    // slot k holds k - 1, which puts 49 in slot 50.
    for (int i = 1; i < 60; ++i) sixty += "N" + std::to_string(std::to_string(i).size()) + " " + std::to_string(i);
    put_bytes("C:\\WORK\\LAST_TRC.CFG", sixty);
    hr::TRACEREAD();
    EXPECT_EQ(hr::startup_state().trace.size(), 50);
    EXPECT_EQ(hr::TRACEGET(1).text(), "a");
    EXPECT_DOUBLE_EQ(hr::TRACEGET(50).number(), 49);

    // A logical has no length, just L and T, so the text item follows at once. Two slots are read
    // and the rest are filled with nil.
    put_bytes("C:\\WORK\\LAST_TRC.CFG", "A2 LTC1 z");
    hr::TRACEREAD();
    EXPECT_EQ(hr::startup_state().trace.size(), 50);
    EXPECT_EQ(hr::TRACEGET(2).text(), "z");
    EXPECT_TRUE(hr::TRACEGET(3).is_nil());
}

TEST_F(Trace, ReadWithoutAUsableFileGivesEmptySlots) {
    struct Case {
        const char* what;
        const char* content;  // nullptr: no file
        // Only content that breaks off inside an item is reported: C9 promises nine characters and
        // one follows. A well-formed text that is not an array is dropped silently.
        bool alert;
    } cases[] = {{"no file", nullptr, false}, {"not an array", "C1 x", false}, {"damaged", "A50 C9 x", true}};
    for (const Case& c : cases) {
        alerts.clear();
        // An old value is planted so that a read which left the trace unchanged would be noticed.
        hr::TRACESET(7, Value("old"));
        std::filesystem::remove(native("C:\\WORK\\LAST_TRC.CFG"));
        if (c.content) put_bytes("C:\\WORK\\LAST_TRC.CFG", c.content);
        hr::TRACEREAD();
        EXPECT_EQ(hr::A2S(hr::startup_state().trace.slots()), empty_slots(50)) << c.what;
        EXPECT_EQ(alerts.size(), c.alert ? 1u : 0u) << c.what;
    }
}

TEST_F(Trace, FormTraceByAliasForTheRunOnly) {
    hr::TR35START();
    EXPECT_FALSE(hr::TR35EXIST("PRACOW"));
    EXPECT_TRUE(hr::TR35GET("PRACOW").is_nil());
    // The alias is matched without regard to case: set as "pracow", it is found as "PRACOW" and
    // "Pracow".
    hr::TR35SET("pracow", Value("000123"));
    EXPECT_TRUE(hr::TR35EXIST("PRACOW"));
    EXPECT_EQ(hr::TR35GET("Pracow").text(), "000123");
    hr::TR35SET("PRACOW", Value("000124"));
    EXPECT_EQ(hr::TR35GET("PRACOW").text(), "000124");
    hr::TR35CLEAR("PRACOW");
    EXPECT_FALSE(hr::TR35EXIST("PRACOW"));
    // Gives TR35_STOP something it could have saved; otherwise the empty folder below would prove
    // nothing.
    hr::TR35SET("KODY", Value::integer(1));
    hr::TR35_STOP();
    EXPECT_TRUE(rt::fs::list_dir("C:\\WORK\\*.*").empty()) << "nothing is saved";
    hr::TR35INIT();
    EXPECT_FALSE(hr::TR35EXIST("KODY"));
}

TEST_F(Trace, XType) {
    // The expressions see public variables, so NWART*2 is a number, while the undeclared NOSUCHVAR
    // gives U.
    rt::memvars().declare_public("NWART") = Value::integer(5);
    struct Case {
        Value expr;
        const char* letter;
    } cases[] = {
        {Value("1+1"), "N"},      {Value("\"a\"+\"b\""), "C"}, {Value("DATE()"), "D"}, {Value(".T."), "L"},
        {Value("{1}"), "A"},      {Value("NWART*2"), "N"},     {Value("NIL"), "U"},    {Value("NOSUCHVAR"), "U"},
        {Value("1+\"a\""), "U"},  {Value("(("), "U"},          {Value(""), "U"},       {Value("  "), "U"},
        {Value::integer(1), "U"},
    };
    // U covers nil as well as failures: an unknown name, mismatched operands, broken syntax, blank
    // text, or an argument that is not text. None of them raises an error to the caller.
    for (const Case& c : cases) EXPECT_EQ(hr::XTYPE(c.expr), c.letter) << rt::display_text(c.expr);
    EXPECT_TRUE(alerts.empty()) << "nothing shown without the flag";
}

TEST_F(Trace, XTypeShowsWhyWhenAsked) {
    EXPECT_EQ(hr::XTYPE(Value::integer(1), true), "U");
    EXPECT_EQ(hr::XTYPE(Value(""), true), "U");
    EXPECT_EQ(hr::XTYPE(Value("1+\"a\""), true), "U");
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0], "Błąd typu wyrażenia !"_cp);
    EXPECT_EQ(alerts[1], "Wyrażenie puste !"_cp);
    // This message depends on the evaluation error, so the test requires just that there is one.
    EXPECT_FALSE(alerts[2].empty());
}

TEST_F(Trace, FunctionsCalledByName) {
    hr::register_startup_functions();
    rt::eval_text("TRACEINIT()");
    rt::eval_text("TRACESET(41, \"000777\")");
    EXPECT_TRUE(rt::eval_text("TRACEEXIST(41)").logical());
    EXPECT_EQ(rt::eval_text("TRACEGET(41)").text(), "000777");
    // A call without an argument behaves like a missing slot number and gives false.
    EXPECT_FALSE(rt::eval_text("TRACEEXIST()").logical());
    EXPECT_EQ(rt::eval_text("XTYPE(\"1\")").text(), "N");
    rt::eval_text("TR35SET(\"KODY\", 3)");
    EXPECT_TRUE(rt::eval_text("TR35EXIST(\"KODY\")").logical());
    for (const char* name : {"TRACE_START$", "TRACE_STOP$", "TR35START$", "TR35_STOP$"})
        EXPECT_TRUE(rt::functions().contains(name)) << name;
    rt::functions().call("TRACE_STOP$");
    // The file shows that the call by name ran the real save.
    EXPECT_TRUE(rt::fs::file_exists("LAST_TRC.CFG"));
}

}  // namespace
