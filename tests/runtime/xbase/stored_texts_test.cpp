// Texts from files compile with pure functions only; arrays that hold themselves go through every array routine.
#include <gtest/gtest.h>

#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"

namespace {

using rt::Value;

class StoredTexts : public ::testing::Test {
protected:
    void SetUp() override {
        rt::memvars().clear();
        rt::settings() = rt::fmt::Settings::system_defaults();
        rt::functions().add("TOUCHES", [this](std::span<Value>) {
            ++touched;
            return Value(true);
        });
    }
    void TearDown() override {
        rt::functions().remove("TOUCHES");
        rt::memvars().clear();
    }
    int touched = 0;
};

TEST_F(StoredTexts, RestrictedModeRefusesEverythingWithAnEffect) {
    struct Case {
        const char* text;
        const char* refused;  // the function or operator named
    };
    const Case cases[] = {
        {"TOUCHES()", "TOUCHES"},
        {"UPPER(\"a\") + IIF(TOUCHES(), \"x\", \"y\")", "TOUCHES"},
        {"X := 1", ":="},
        {"X += 1", "+="},
        {"++X", "++"},
        {"X--", "--"},
        {"&(\"TOUCHES()\")", "&"},
        {"&X", "&"},
        {"LEN(@X)", "@"},
        {"EVAL({|| 1})", "EVAL"},
        {"TYPE(\"TOUCHES()\")", "TYPE"},
        {"{|| TOUCHES()}", "TOUCHES"},
        {"AADD({}, 1)", "AADD"},
    };
    for (const Case& c : cases) {
        try {
            rt::compile(c.text, rt::CompileMode::Pure);
            ADD_FAILURE() << c.text << " compiled";
        } catch (const rt::CompileError& e) {
            EXPECT_EQ(e.info().sub_code, rt::base_sub::kNotPure) << c.text;
            EXPECT_EQ(e.info().operation, c.refused) << c.text;
        }
        // The program's own texts are not restricted, and the full mode's cache entry opens no door.
        EXPECT_NO_THROW(rt::compile(c.text)) << c.text;
        EXPECT_THROW(rt::compile(c.text, rt::CompileMode::Pure), rt::CompileError) << c.text;
    }
    EXPECT_EQ(touched, 0);
}

TEST_F(StoredTexts, RestrictedModeKeepsWhatIndexKeysUse) {
    rt::memvars().assign("N", Value::integer(7));
    const char* texts[] = {
        "UPPER(PADR(\"ab\", 4)) + STR(N, 5, 1) + DTOS(STOD(\"20240315\"))",
        "DESCEND(STRZERO(N, 3)) + IIF(N > 5, \"T\", \"N\")",
        "SUBSTR(\"xyz\", 2) $ \"ayz\" .AND. !EMPTY(N) .AND. VALTYPE(N) == \"N\"",
        "{|a| a + 1}",
    };
    for (const char* t : texts) EXPECT_NO_THROW(rt::compile(t, rt::CompileMode::Pure)->eval()) << t;
    EXPECT_TRUE(rt::functions().find("DESCEND")->pure);
    EXPECT_FALSE(rt::functions().find("EVAL")->pure);
    EXPECT_FALSE(rt::functions().find("TOUCHES")->pure);
}

// Texts of report and form templates: the pure functions and the marked report look-ups, a macro whose text is
// held to the same rule when it runs, and nothing that assigns or runs anything else.
TEST_F(StoredTexts, ReportModeAddsTheLookUpsAndNothingElse) {
    // A look-up of the system's list, as a test double (the system's own is registered by its subsystem).
    rt::functions().add("SLOWNIE", [](std::span<Value>) { return Value("jeden"); });
    struct Case {
        const char* text;
        const char* refused;  // "" when it compiles
    };
    const Case cases[] = {
        {"UPPER(SLOWNIE(1)) + STR(N, 2)", ""},
        {"&T", ""},  // compiles; its text is checked when it runs
        {"TOUCHES()", "TOUCHES"},
        {"X := SLOWNIE(1)", ":="},
        {"++N", "++"},
        {"LEN(@X)", "@"},
        {"EVAL({|| 1})", "EVAL"},
        {"{|| TOUCHES()}", "TOUCHES"},
    };
    for (const Case& c : cases) {
        try {
            rt::compile(c.text, rt::CompileMode::Report);
            EXPECT_STREQ(c.refused, "") << c.text << " compiled";
        } catch (const rt::CompileError& e) {
            EXPECT_EQ(e.info().sub_code, rt::base_sub::kNotPure) << c.text;
            EXPECT_EQ(e.info().operation, c.refused) << c.text;
        }
    }
    EXPECT_THROW(rt::compile("SLOWNIE(1)", rt::CompileMode::Pure), rt::CompileError) << "no look-up in index keys";
    rt::memvars().assign("N", Value::integer(7));
    rt::memvars().assign("T", Value("SLOWNIE(2)"));
    EXPECT_EQ(rt::compile("&T", rt::CompileMode::Report)->eval().text(), "jeden");
    rt::memvars().assign("T", Value("TOUCHES()"));
    try {
        rt::compile("&T", rt::CompileMode::Report)->eval();
        ADD_FAILURE() << "a macro ran an unmarked function";
    } catch (const rt::CompileError& e) {
        EXPECT_EQ(e.info().operation, "TOUCHES");
    }
    EXPECT_EQ(rt::compile("&T")->eval().logical(), true) << "the program's own macro is not restricted";
    EXPECT_EQ(touched, 1);
    EXPECT_TRUE(rt::functions().find("SLOWNIE")->report);
    EXPECT_FALSE(rt::functions().find("TOUCHES")->report);
    rt::functions().remove("SLOWNIE");
}

TEST_F(StoredTexts, NestingPastTheLimitSaysSo) {
    std::string deep(300, '(');
    deep += "1" + std::string(300, ')');
    try {
        rt::compile(deep);
        ADD_FAILURE();
    } catch (const rt::CompileError& e) {
        EXPECT_EQ(e.info().description, "Expression nested too deeply");
    }
}

class ArrayCycles : public StoredTexts {};

TEST_F(ArrayCycles, EveryArrayRoutineTerminates) {
    rt::eval_text("A := {1}, AADD(A, A)");
    EXPECT_EQ(rt::display_text(rt::eval_text("A")), "{1, {...}}");
    // The clone keeps the shape: two items, the second the clone itself.
    EXPECT_EQ(rt::eval_text("B := ACLONE(A), LEN(B)").number(), 2);
    EXPECT_TRUE(rt::eval_text("B[2] == B .AND. !(B[2] == A) .AND. B[1] == 1").logical());
    EXPECT_TRUE(rt::eval_text("A == A[2] .AND. A[2][2] == A").logical());
    EXPECT_EQ(rt::eval_text("ASCAN(A, A)").number(), 2);
    EXPECT_FALSE(rt::eval_text("EMPTY(A)").logical());
    // Two arrays holding each other, and one holding itself twice (no exponential walk).
    rt::eval_text("C := {}, D := {C}, AADD(C, D), E := {}, AADD(E, E), AADD(E, E)");
    EXPECT_EQ(rt::display_text(rt::eval_text("C")), "{{{...}}}");
    EXPECT_EQ(rt::display_text(rt::eval_text("E")), "{{...}, {...}}");
    EXPECT_EQ(rt::display_text(rt::eval_text("{A, A}")), "{{1, {...}}, {1, {...}}}");
    EXPECT_TRUE(rt::eval_text("F := ACLONE(E), F[1] == F .AND. F[2] == F").logical());
    // Shared but not cyclic: the clone shares too.
    EXPECT_TRUE(rt::eval_text("G := {1}, H := ACLONE({G, G}), H[1] == H[2] .AND. !(H[1] == G)").logical());
}

TEST_F(ArrayCycles, UnreachableCyclesAreFreedReachableOnesKept) {
    rt::collect_array_cycles();
    rt::eval_text("A := {}, AADD(A, A), B := {}, C := {B}, AADD(B, C), K := {}, AADD(K, K)");
    std::weak_ptr<rt::Array> a = rt::eval_text("A").array_ref(), b = rt::eval_text("B").array_ref(),
                             k = rt::eval_text("K").array_ref();
    rt::eval_text("A := NIL, B := NIL, C := NIL");
    EXPECT_GE(rt::collect_array_cycles(), 3u);
    EXPECT_TRUE(a.expired());
    EXPECT_TRUE(b.expired());
    ASSERT_FALSE(k.expired());  // still held by K
    EXPECT_EQ(rt::display_text(rt::eval_text("K")), "{{...}}");
    // An array the C++ side holds stays with everything it reaches.
    Value held = rt::eval_text("{1, {2}}");
    rt::eval_text("AADD(K, 1)");
    rt::collect_array_cycles();
    EXPECT_EQ(rt::display_text(held), "{1, {2}}");
}

// Numbers and dates as the suite's other programs give them.
TEST_F(StoredTexts, NumbersKeepTheirDigitsAndWidths) {
    rt::apply_set("DATE", "GERMAN");
    struct Case {
        const char* expr;
        const char* text;
    };
    const Case cases[] = {
        {"STR(-99999999999)", "        -99999999999"},  // past ten places: twenty
        {"STR(22/7, 25, 15)", "        3.142857142857143"},
        {"STR(LEN(STR(10^10)))", "        23"},
        {"STR(1234567890)", " 1234567890"},
        {"STR(9007199254740993)", " 9007199254740993"},  // 2^53 + 1 (a double: ...992), a literal's own width
        {"STR(9007199254740993 + 2)", "    9007199254740995"},
        {"STR(9007199254740993 - 9007199254740992)", "         1"},
        {"STR(3037000499 * 3037000499)", " 9223372030926249001"},
        {"STR(-9007199254740993 - 10)", "   -9007199254741003"},
        {"STR(VAL(\"9007199254740993\"))", "    9007199254740993"},
        {"STR(VAL(\"9007199254740993\") * 1, 20, 2)", " 9007199254740993.00"},
        {"DTOS(CTOD(\"31.01.0024\"))", "20240131"},
        {"DTOS(CTOD(\"31.01.1924\"))", "19240131"},
        {"DTOS(CTOD(\"31.01.24\"))", "20240131"},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::eval_text(c.expr).text(), c.text) << c.expr;
}

}  // namespace
