// The expression compiler beyond the reference table: names and fields, macros, blocks, errors, the cache.
#include <gtest/gtest.h>
#include <cmath>
#include <stdexcept>

#include "fake_workarea.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"

namespace {

using rt::Value;
using rt::operator""_cp;

// Variables, settings and the work area access are shared by the whole process, so each test
// starts with no variables, the default settings and no table layer. Functions added to the
// registry are not undone here, so a test that adds one has to remove it.
class ExprTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::memvars().clear();
        rt::settings() = rt::fmt::Settings::system_defaults();
        rt::set_workarea_access(nullptr);
    }
    void TearDown() override {
        // A test may have installed a FakeWorkAreas that lived on its own stack and is gone by
        // now, so the pointer is dropped before anything else can evaluate an expression.
        rt::set_workarea_access(nullptr);
        rt::memvars().clear();
    }
    static Value ev(std::string_view text) { return rt::eval_text(text); }
    // The short forms also state the expected type, since each one reads the result through the
    // accessor for that type.
    static double num(std::string_view text) { return ev(text).number(); }
    static std::string txt(std::string_view text) { return ev(text).text(); }
    static bool log(std::string_view text) { return ev(text).logical(); }
};

TEST_F(ExprTest, CompiledFormIsCachedByText) {
    auto a = rt::compile("1+2");
    auto b = rt::compile("1+2");
    EXPECT_EQ(a.get(), b.get());
    // The cache key is the exact text, so the same expression with other spacing is a separate
    // entry. The pointer comparison is sound because a keeps the first compiled form alive.
    EXPECT_NE(a.get(), rt::compile("1 + 2").get());
    EXPECT_EQ(a->eval().number(), 3);
}

TEST_F(ExprTest, SyntaxErrorsCarryTextAndPosition) {
    // Positions count from zero. In "1 +* 2" the stray "*" is at 3, an unclosed string is reported
    // at its opening quote, and text that ends too early is reported at its length, as with "(1+2"
    // at 4.
    struct {
        const char* text;
        std::size_t pos;
    } cases[] = {{"1 +* 2", 3}, {"(1+2", 4}, {"\"abc", 0}, {"1E3", 1}, {"SUBSTR(\"a\",", 11}, {"", 0}, {"a :=", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            rt::compile(c.text);
            ADD_FAILURE() << "compiled";
        } catch (const rt::CompileError& e) {
            EXPECT_EQ(e.text(), c.text);
            EXPECT_EQ(e.position(), c.pos);
            EXPECT_EQ(e.info().gen_code, rt::EG_SYNTAX);
            EXPECT_EQ(e.info().sub_code, 1449);
        }
    }
    // Assigning to something that is not a variable is refused while compiling.
    EXPECT_THROW(rt::compile("1 := 2"), rt::CompileError);
}

TEST_F(ExprTest, UnknownFunctionIsACompileErrorNamingIt) {
    try {
        rt::compile("1 + NOSUCHFN(2)");
        FAIL();
    } catch (const rt::CompileError& e) {
        EXPECT_EQ(e.info().gen_code, rt::EG_NOFUNC);
        EXPECT_EQ(e.info().operation, "NOSUCHFN");
        // The position is the start of the function's name, after the four characters of "1 + ".
        EXPECT_EQ(e.position(), 4u);
    }
}

// Deep brackets, repeated unary signs and a long chain of operators are tried separately. The
// chain has no brackets at all, yet its 10000 additions must be refused as well.
TEST_F(ExprTest, AbsurdNestingIsAnErrorNotACrash) {
    EXPECT_THROW(rt::compile(std::string(5000, '(') + "1" + std::string(5000, ')')), rt::CompileError);
    EXPECT_THROW(rt::compile(std::string(5000, '-') + "1"), rt::CompileError);
    std::string chain = "1";
    for (int i = 0; i < 10000; ++i) chain += "+1";
    EXPECT_THROW(rt::compile(chain), rt::CompileError);
    // Self-referencing macros stop with an error.
    rt::memvars().declare_private("cSelf", Value("&cSelf"));
    // The variable's text is a macro of the same variable, so each expansion asks for another one
    // and only a limit can end it.
    EXPECT_THROW(ev("&cSelf"), rt::Error);
}

TEST_F(ExprTest, RunTimeErrorsCarryTheErrorFields) {
    try {
        ev("10/0");
        FAIL();
    } catch (const rt::Error& e) {
        const auto& i = e.info();
        EXPECT_EQ(i.gen_code, rt::EG_ZERODIV);
        EXPECT_EQ(i.subsystem, "BASE");
        EXPECT_EQ(i.sub_code, 1340);
        EXPECT_EQ(i.operation, "/");
        EXPECT_TRUE(i.can_substitute);
        // The size is asserted first because the next line indexes the arguments.
        ASSERT_EQ(i.args.size(), 2u);
        EXPECT_EQ(i.args[0].number(), 10);
    }
    try {
        ev("UNDECLARED_X + 1");
        FAIL();
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.info().gen_code, rt::EG_NOVAR);
        EXPECT_EQ(e.info().operation, "UNDECLARED_X");
    }
    // Neither a logical operator nor the condition of IIF converts its operand: a string or a
    // number there is an error, not a truth value.
    EXPECT_THROW(ev("\"a\" .AND. .T."), rt::Error);
    EXPECT_THROW(ev("IIF(1, 2, 3)"), rt::Error);
}

TEST_F(ExprTest, OperatorsAndPrecedence) {
    EXPECT_EQ(num("2+3*4"), 14);
    EXPECT_EQ(num("(2+3)*4"), 20);
    // Grouping from the left gives (2**3)**2 = 8**2 = 64, while grouping from the right would give
    // 2**9 = 512.
    EXPECT_EQ(num("2**3**2"), 64);  // left to right, as the runtime does
    // The sign binds tighter than the power, so this is (-2)^2 = 4 and not -4.
    EXPECT_EQ(num("-2^2"), 4);
    EXPECT_TRUE(log("1 < 2 .AND. 2 < 3"));
    EXPECT_TRUE(log(".not. 1 > 2"));
    EXPECT_TRUE(log("!.F. .and. .t."));
    EXPECT_TRUE(log(".F. .OR. 1 = 1"));
    EXPECT_TRUE(log("1 # 2"));
    EXPECT_TRUE(log("1 <> 2 .AND. 1 != 2"));
    EXPECT_TRUE(log("NIL == NIL"));
    // Comparing NIL with a number gives false instead of raising a type error.
    EXPECT_FALSE(log("NIL = 1"));
    EXPECT_EQ(txt("[ab] + 'cd' + \"ef\""), "abcdef");
    // A list in parentheses evaluates to its last item.
    EXPECT_EQ(num("(1, 2, 3)"), 3);
    // .AND. / .OR. stop at the first decisive operand: the right side is not evaluated.
    EXPECT_FALSE(log(".F. .AND. NOSUCHVAR"));
    EXPECT_TRUE(log(".T. .OR. NOSUCHVAR"));
    EXPECT_EQ(ev("0d20240315").date(), rt::Date::from_ymd(2024, 3, 15));
    EXPECT_TRUE(ev("0d00000000").date().empty());
}

TEST_F(ExprTest, ArraysAndSubscripts) {
    rt::memvars().declare_private("aTab", ev("{1, {2, 3}, 'x'}"));
    EXPECT_EQ(num("aTab[1]"), 1);
    EXPECT_EQ(num("aTab[2][2]"), 3);
    EXPECT_EQ(num("aTab[2, 1]"), 2);
    // An assignment is itself an expression and yields the assigned value. The next line reads the
    // element back through the other subscript form, showing that [2, 1] and [2][1] reach the same
    // place.
    EXPECT_EQ(num("aTab[2, 1] := 9"), 9);
    EXPECT_EQ(num("aTab[2][1]"), 9);
    EXPECT_EQ(num("LEN(aTab)"), 3);
    // Subscripts run from 1 to the length, so both 4 and 0 are refused for this array of three
    // items, in reading as in assigning.
    EXPECT_THROW(ev("aTab[4]"), rt::Error);
    EXPECT_THROW(ev("aTab[0] := 1"), rt::Error);
    // An omitted item still takes its place and holds NIL. The C++ index counts from zero, so [1]
    // is the second item.
    EXPECT_EQ(ev("{1,,3}").array_items()[1].type(), rt::Type::Nil);
    // Arrays are shared by reference: a copy sees the change.
    rt::memvars().declare_private("aCopy", ev("aTab"));
    ev("AADD(aCopy, 5)");
    EXPECT_EQ(num("LEN(aTab)"), 4);
    EXPECT_TRUE(log("aCopy == aTab"));
    // On arrays == asks whether both sides are the same array, so a clone with equal contents
    // compares as false.
    EXPECT_FALSE(log("ACLONE(aTab) == aTab"));
}

TEST_F(ExprTest, MacrosCompileTheTextOfAVariable) {
    rt::memvars().declare_private("cExpr", Value("1+2"));
    rt::memvars().declare_private("cName", Value("nTarget"));
    rt::memvars().declare_private("nTarget", Value::integer(7));
    // The macro's text is compiled as a unit of its own, giving (1+2)*2 = 6. Pasting it into the
    // expression would give 1+2*2 = 5.
    EXPECT_EQ(num("&cExpr * 2"), 6);
    // The period ends the macro's name and is not part of the result.
    EXPECT_EQ(num("&cName."), 7);
    EXPECT_EQ(num("&(\"n\" + \"Target\") + 1"), 8);
    // The assignment goes through the macro to nTarget, not to cName, and the next line confirms
    // it with the name in capitals, since variable names ignore case.
    EXPECT_EQ(num("&cName := 11"), 11);
    EXPECT_EQ(rt::memvars().find("NTARGET")->number(), 11);
    rt::memvars().declare_private("nNum", Value::integer(1));
    rt::memvars().declare_private("cNum", Value("nNum"));
    EXPECT_THROW(ev("&nNum"), rt::Error);  // a macro of a number is an error
}

TEST_F(ExprTest, CodeBlocksWithParametersAndAssignment) {
    EXPECT_EQ(rt::eval_block(ev("{|a, b| a + b}"), {Value::integer(2), Value::integer(3)}).number(), 5);
    EXPECT_EQ(rt::eval_block(ev("{|| 42}")).number(), 42);
    EXPECT_TRUE(rt::eval_block(ev("{|x|}"), {Value::integer(1)}).is_nil());
    // Missing arguments are NIL.
    EXPECT_TRUE(rt::eval_block(ev("{|a, b| b}"), {Value::integer(1)}).is_nil());
    EXPECT_EQ(ev("{|x| x * 2}").block()->text(), "{|x| x * 2}");
    // := ++ -- on parameters and variables inside a block.
    rt::memvars().declare_private("nCnt", Value::integer(0));
    // With n = 5, nCnt goes 0, 1, 6, 5, and then n becomes 50. The block returns its last item,
    // hence 50, while nCnt is left at 5.
    Value b = ev("{|n| nCnt++, nCnt += n, --nCnt, n := n * 10, n}");
    EXPECT_EQ(rt::eval_block(b, {Value::integer(5)}).number(), 50);
    EXPECT_EQ(rt::memvars().find("nCnt")->number(), 5);
    // Assignment to an undeclared name creates a PRIVATE.
    ev("EVAL({|| nNew := 'x'})");
    EXPECT_EQ(rt::memvars().type_of("nNew"), 'C');
    // compile_block takes the bare body without the {|| } around it. nCnt is still 5 from the
    // block above, so the call gives 6.
    auto blk = rt::compile_block("nCnt + 1");
    EXPECT_EQ(blk->call({}).number(), 6);
}

TEST_F(ExprTest, ByReferenceArgumentsWriteBack) {
    rt::memvars().declare_private("n", Value::integer(1));
    rt::memvars().declare_private("bInc", ev("{|x| x := x + 1}"));
    // Without @ the block works on a copy, so its assignment to x ends with the call.
    ev("EVAL(bInc, n)");
    EXPECT_EQ(rt::memvars().find("n")->number(), 1);  // by value: unchanged
    ev("EVAL(bInc, @n)");
    EXPECT_EQ(rt::memvars().find("n")->number(), 2);
    // From C++: the argument slots carry the change back.
    std::vector<Value> args{Value::integer(10)};
    rt::eval_block(*rt::memvars().find("bInc"), std::span<Value>(args));
    EXPECT_EQ(args[0].number(), 11);
    // A registered function sees @ arguments as writable slots too.
    rt::functions().add("SetToNine", [](std::span<Value> a) {
        // The write reaches n only because the call below passes @n.
        a[0] = Value::integer(9);
        return Value();
    });
    ev("SETTONINE(@n)");
    EXPECT_EQ(rt::memvars().find("n")->number(), 9);
    // The registry outlives the test and refuses a name that is taken, so the function is removed
    // again.
    rt::functions().remove("SetToNine");
}

TEST_F(ExprTest, NestedBlocksKeepTheirOuterParameters) {
    // The inner block outlives the call that made it.
    Value maker = ev("{|k| {|x| x + k}}");
    // Each call of maker gives the inner block its own k, so making add7 must not change add5.
    Value add5 = rt::eval_block(maker, {Value::integer(5)});
    Value add7 = rt::eval_block(maker, {Value::integer(7)});
    EXPECT_EQ(rt::eval_block(add5, {Value::integer(1)}).number(), 6);
    EXPECT_EQ(rt::eval_block(add7, {Value::integer(1)}).number(), 8);
    rt::memvars().declare_private("aNum", ev("{3, 1, 2}"));
    // The inner block uses both the outer parameter m and the variable nSum created by the outer
    // block: 3*10 + 1*10 + 2*10 = 60.
    EXPECT_EQ(num("EVAL({|m| nSum := 0, AEVAL(aNum, {|x| nSum := nSum + x * m}), nSum}, 10)"), 60);
}

TEST_F(ExprTest, ArrayFunctionsWithBlocks) {
    rt::memvars().declare_private("a", ev("{'Żaba', 'ala', 'Ala', 'Łukasz', 'Lukasz'}"_cp));
    ev("ASORT(a)");
    auto& it = rt::memvars().find("a")->array_items();
    std::vector<std::string> got;
    for (auto& v : it) got.push_back(rt::cp852_to_utf8(v.text()));
    // ASORT without a block follows the code page 852 collation: capitals before small letters,
    // and "Ł" directly after "L".
    EXPECT_EQ(got, (std::vector<std::string>{"Ala", "Lukasz", "Łukasz", "Żaba", "ala"}));
    ev("ASORT(a,,, {|x, y| LEN(x) > LEN(y)})");
    // "Łukasz" and "Lukasz" both have six bytes, so either may come first. Only the length is
    // checked.
    EXPECT_EQ(rt::memvars().find("a")->array_items()[0].text().size(), 6u);
    // A comparison block that answers nonsense must not break the sort.
    EXPECT_NO_THROW(ev("ASORT(a,,, {|x, y| .T.})"));
    EXPECT_EQ(num("LEN(a)"), 5);
    EXPECT_EQ(num("ASCAN(a, 'ala')"), num("ASCAN(a, {|x| x == 'ala'})"));
    EXPECT_EQ(num("ASCAN({1, 2, 3}, 3)"), 3);
    EXPECT_EQ(num("ASCAN({'1', 2}, 2)"), 2);  // other types are skipped, not an error
    EXPECT_EQ(num("LEN(ASIZE({1}, 4))"), 4);
    // ADEL and AINS keep the length: deleting moves the rest down and leaves NIL at the end, while
    // inserting pushes the last item out.
    EXPECT_EQ(display_text(ev("ADEL({1, 2, 3}, 1)")), "{2, 3, NIL}");
    EXPECT_EQ(display_text(ev("AINS({1, 2, 3}, 2)")), "{1, NIL, 2}");
    // The numbers are the source start, the count and the target start: items 2 and 3 go to places
    // 3 and 4.
    EXPECT_EQ(display_text(ev("ACOPY({1, 2, 3}, ARRAY(4), 2, 2, 3)")), "{NIL, NIL, 2, 3}");
    EXPECT_EQ(display_text(ev("ARRAY(2, 2)")), "{{NIL, NIL}, {NIL, NIL}}");
    EXPECT_EQ(num("ATAIL({1, 2, 7})"), 7);
    EXPECT_TRUE(ev("ATAIL({})").is_nil());
}

// TYPE answers with a code instead of raising an error: "U" for an undefined variable, "UE" for
// bad syntax and "UI" for an unknown function.
TEST_F(ExprTest, TypeReportsUndefinedAndSyntaxErrors) {
    rt::memvars().declare_private("cVar", Value("x"));
    EXPECT_EQ(txt("TYPE('cVar')"), "C");
    EXPECT_EQ(txt("TYPE('1+1')"), "N");
    EXPECT_EQ(txt("TYPE('nNoSuch')"), "U");
    EXPECT_EQ(txt("TYPE('1 +')"), "UE");
    EXPECT_EQ(txt("TYPE('NOFUNC(1)')"), "UI");
    EXPECT_EQ(txt("TYPE('{||1}')"), "B");
}

TEST_F(ExprTest, RegistryIsCaseInsensitiveAndRefusesATakenName) {
    auto& r = rt::functions();
    r.add("Ds_Test", [](std::span<Value>) { return Value::integer(1); });
    // This compiled form is kept through the removal and the new registration below, to show that
    // it finds its function by name at each stage and holds no stale one.
    auto compiled = rt::compile("ds_test() + 1");
    EXPECT_EQ(compiled->eval().number(), 2);
    // A second registration of the name, in any case, is refused and the first function stays.
    EXPECT_THROW(r.add("DS_TEST", [](std::span<Value>) { return Value::integer(10); }), std::logic_error);
    // A standard function is protected in the same way as an added one.
    EXPECT_THROW(r.add("str", [](std::span<Value>) { return Value(); }), std::logic_error);
    EXPECT_EQ(r.call("ds_TEST").number(), 1);
    EXPECT_TRUE(r.remove("ds_test"));
    // The text compiled earlier still exists, but calling a function that is gone must raise an
    // error.
    EXPECT_THROW(compiled->eval(), rt::Error);
    EXPECT_THROW(r.call("ds_test"), rt::Error);
    // A removed name may be registered again; text compiled before calls the new function.
    r.add("DS_TEST", [](std::span<Value>) { return Value::integer(10); });
    EXPECT_EQ(compiled->eval().number(), 11);
    EXPECT_THROW(rt::compile("DS_TEST2()"), rt::CompileError);
}

TEST_F(ExprTest, RegistryResetLeavesTheStandardFunctions) {
    auto& r = rt::functions();
    r.add("DS_RESET", [](std::span<Value>) { return Value::integer(1); });
    // The reset has to drop what was added and still leave LEN and STR working, which the last
    // line checks by calling them.
    rt::reset_functions();
    EXPECT_FALSE(r.contains("DS_RESET"));
    EXPECT_EQ(rt::eval_text("LEN(STR(1, 3))").number(), 3);
}

TEST_F(ExprTest, FieldsComeFromTheWorkAreaThroughCachedSlots) {
    xbtest::FakeWorkAreas wa;
    wa.use(1, "PRACOW", {"NREWID", "DATA1", "NAZWISKO"},
           {Value("00012"), Value(rt::Date::from_ymd(2024, 3, 15)), Value("Nowak")});
    wa.use(2, "ZDARZ", {"NREWID", "KOD"}, {Value("00099"), Value("UW")});
    wa.select_area(1);
    rt::set_workarea_access(&wa);
    // The key joins "00012" and the date as "20240315". The same compiled object is used through
    // the whole test, so that each later change has to be noticed by its cached slots.
    auto key = rt::compile("FIELD->NREWID+DTOS(FIELD->DATA1)");
    EXPECT_EQ(key->eval().text(), "0001220240315");
    // The count is taken after the first evaluation, which is the one that has to look the fields
    // up.
    int after_first = wa.lookups;
    for (int i = 0; i < 100; ++i) key->eval();
    EXPECT_EQ(wa.lookups, after_first);  // resolved once, not per evaluation
    // The alias reaches area 2 although area 1 is current. _FIELD and the bare name, in any case,
    // both read the current area.
    EXPECT_EQ(txt("ZDARZ->NREWID + _FIELD->NREWID + nrewid"), "000990001200012");
    // The whole bracketed expression is evaluated with ZDARZ as the current area, so its bare
    // names are fields of that table.
    EXPECT_EQ(txt("zdarz->(KOD + NREWID)"), "UW00099");
    EXPECT_EQ(wa.current_area(), 1);  // ALIAS->(expr) gives the area back
    EXPECT_EQ(txt("('ZDARZ')->KOD"), "UW");
    // Switching areas re-resolves a reference without alias.
    wa.select_area(2);
    EXPECT_THROW(key->eval(), rt::Error);  // ZDARZ has no DATA1
    EXPECT_EQ(txt("FIELD->NREWID"), "00099");
    wa.select_area(1);
    EXPECT_EQ(key->eval().text(), "0001220240315");
    // A reopened table with another structure is followed through the generation.
    wa.use(1, "PRACOW", {"DATA1", "NREWID"}, {Value(rt::Date()), Value("00777")});
    // The two fields have changed places, so an old slot would read the wrong column. An empty
    // date gives eight spaces from DTOS, which keeps the key at its full width.
    EXPECT_EQ(key->eval().text(), "00777        ");
    // Assignment goes to the field only when named as one; a bare name assigns a variable.
    ev("FIELD->NREWID := '00001'");
    // NREWID is now the second field, hence index 1 in the record.
    EXPECT_EQ(wa.at(1).record[1].text(), "00001");
    ev("PRACOW->NREWID := '00002'");
    EXPECT_EQ(wa.at(1).record[1].text(), "00002");
    // A bare name reads the field first; M-> reads the variable.
    rt::memvars().declare_private("NREWID", Value("var"));
    EXPECT_EQ(txt("NREWID"), "00002");
    EXPECT_EQ(txt("M->NREWID + MEMVAR->NREWID"), "varvar");
    EXPECT_THROW(ev("NOSUCH->X"), rt::Error);
    EXPECT_THROW(ev("FIELD->NOSUCH"), rt::Error);
    wa.close(2);
    EXPECT_THROW(ev("ZDARZ->NREWID"), rt::Error);
}

TEST_F(ExprTest, FieldReferenceWithoutTableLayerIsAnError) {
    // SetUp has left no work area access installed, so an explicit field reference has nowhere to
    // look and may not fall back to a variable.
    EXPECT_THROW(ev("FIELD->X"), rt::Error);
    rt::memvars().declare_private("X", Value::integer(3));
    EXPECT_EQ(num("X"), 3);  // a bare name falls back to the variable
}

}  // namespace

namespace {

class ExprLimitsTest : public ::testing::Test {
protected:
    void SetUp() override { rt::memvars().clear(); }
};

TEST_F(ExprLimitsTest, HugeTextsAndArraysAreErrorsNotExhaustedMemory) {
    // The limit has to hold for the whole result: in ARRAY(10^4, 10^4) each dimension is modest,
    // but together they ask for 10^8 items.
    for (const char* e : {"REPLICATE('ab', 10^9)", "SPACE(10^12)", "PADR('a', 10^10)", "ARRAY(10^4, 10^4)",
                          "ARRAY(1, 10^12)", "LEN(SPACE(10^7) + SPACE(10^7))", "ASIZE({}, 10^9)"}) {
        SCOPED_TRACE(e);
        EXPECT_THROW(rt::eval_text(e), rt::Error);
    }
    // An ordinary large text must still work, so the limit cannot simply be set very low.
    EXPECT_EQ(rt::eval_text("LEN(SPACE(100000))").number(), 100000);
}

// A result or the runtime's error, and nothing else: no other exception and, under the sanitizers, no number cast
// out of its type's range.
::testing::AssertionResult result_or_error(const std::string& e) {
    try {
        rt::eval_text(e);
    } catch (const rt::Error&) {
    } catch (const std::exception& x) {
        return ::testing::AssertionFailure() << e << " threw " << x.what();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(ExprLimitsTest, NotANumberArgumentsAreHandled) {
    // inf - inf is the one way an expression makes NaN; no function may cast it, or an infinity, blindly.
    rt::memvars().declare_private("nan", rt::eval_text("10^400 - 10^400"));
    rt::memvars().declare_private("inf", rt::eval_text("10^400"));
    // If the variable did not hold NaN, the cases below would pass without testing anything, so
    // the test stops here.
    ASSERT_TRUE(std::isnan(rt::memvars().find("nan")->number()));
    for (const char* e : {"CHR(nan)",
                          "STR(1, nan)",
                          "STR(1, 5, nan)",
                          "ROUND(1.5, nan)",
                          "SUBSTR('abc', nan)",
                          "SUBSTR('abc', 1, nan)",
                          "LEFT('abc', nan)",
                          "ASCAN({1}, 1, nan, nan)",
                          "AFILL({1}, 2, nan)",
                          "ASIZE({1}, nan)",
                          "ADEL({1}, nan)",
                          "AINS({1}, nan)",
                          "ACOPY({1}, {2}, nan, nan, nan)",
                          "STRTRAN('aa', 'a', 'b', nan, nan)",
                          "STUFF('ab', nan, nan, 'x')",
                          "0d20240101 + nan",
                          "(nan)->X",
                          "INT(nan)",
                          "STRZERO(nan, nan)",
                          "TRANSFORM(nan, '999')",
                          "TRANSFORM(-inf, '@E 999,999.99')",
                          "{1, 2}[nan]",
                          "ARRAY(2, nan)",
                          "STR(nan, inf)",
                          "SUBSTR('abc', -inf, inf)",
                          "0d20240101 - inf",
                          "AEVAL({1}, {|x| x}, nan, inf)"})
        EXPECT_TRUE(result_or_error(e));
    // Every function a stored text may call, given NaN and infinities where it takes numbers or anything.
    const char* shapes[] = {"(%)",           "(%, %)",
                            "(%, %, %)",     "('abc', %)",
                            "('abc', %, %)", "('abc', 'b', %, %)",
                            "(%, 'abc')",    "('ab', %, %, 'x')",
                            "(%, '999')"};
    // The names come from the registry, so a newly added function is covered without changing this
    // test, as long as is_pure_function accepts it.
    for (const std::string& name : rt::functions().names()) {
        if (!rt::is_pure_function(name)) continue;
        // Nine shapes and three values make 27 calls for each function. A shape that does not suit
        // the function may end in rt::Error, which counts as a pass.
        for (const char* shape : shapes)
            for (const char* value : {"nan", "inf", "-inf"}) {
                std::string call = name;
                // Each "%" is replaced by the name of the value, so SUBSTR with the shape "('abc',
                // %)" becomes "SUBSTR('abc', nan)". The names nan and inf are the variables
                // declared above.
                for (const char* c = shape; *c; ++c) call += *c == '%' ? std::string(value) : std::string(1, *c);
                EXPECT_TRUE(result_or_error(call));
            }
    }
}

}  // namespace
