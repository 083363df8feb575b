// The engine's routines that work without a console, called by name as expressions and xbtool eval call them, and
// the key bar's fit rule.
#include <gtest/gtest.h>

#include "register_fixture.hpp"
#include "runtime/format/strings.hpp"
#include "screen/registers/form_state.hpp"
#include "screen/registers/key_bar.hpp"

namespace regtest {
namespace {

Value eval(const std::string& text) { return rt::eval_text(text); }

// Before each test the engine's functions go into the runtime's table, where eval finds them by
// name, and the alert hook is replaced by one that only collects the messages in alerts.
class EngineFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        hr::register_register_functions(rt::functions());
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
    }
    std::vector<std::string> alerts;
};

// MOUSEINLIST gives the 1-based row inside the rectangle: row 13 of a list starting at 4 is 13 - 4
// + 1 = 10; a cell outside gives 0. HITTEST gives the distance from the cursor in records: the
// whole part of (row - top) / lines per record, less the cursor's position. With position 1 and
// two lines, row 11 gives 3 - 1 = 2 and row 5 gives 0 - 1 = -1. A 0 can mean the cursor's own
// record or a row outside the list.
TEST_F(EngineFunctions, MouseTests) {
    struct Case {
        const char* expr;
        double want;
    } cases[] = {
        {"MOUSEINLIST(4, 0, 13, 78, 4, 0)", 1},    {"MOUSEINLIST(4, 0, 13, 78, 13, 78)", 10},
        {"MOUSEINLIST(4, 0, 13, 78, 14, 5)", 0},   {"MOUSEINLIST(4, 0, 13, 78, 5, 79)", 0},
        {"HITTEST(4, 0, 13, 78, 8, 5, 2, 1)", 2},  {"HITTEST(4, 0, 13, 78, 4, 5, 2, 1)", -2},
        {"HITTEST(4, 0, 13, 78, 6, 5, 2, 1)", 0},  {"HITTEST(4, 0, 13, 78, 20, 5, 2, 1)", 0},
        {"HITTEST(4, 0, 13, 78, 11, 5, 1, 2)", 2}, {"HITTEST(4, 0, 13, 78, 4, 5, 1, 2)", -1},
        {"HITTEST(4, 0, 13, 78, 5, 5, 1, 2)", -1}, {"HITTEST(4, 0, 13, 78, 7, 5, 1, 2)", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.expr).number(), c.want) << c.expr;
    EXPECT_TRUE(eval("MOUSEINDOWN(13, 79, 13, 79)").logical());
    EXPECT_FALSE(eval("MOUSEINDOWN(13, 78, 13, 79)").logical());
    EXPECT_FALSE(eval("MOUSEINUP(4, 79)").logical());  // no register runs: no cell to test
    EXPECT_TRUE(eval("MOUSEINESC(0, 1)").logical());
    EXPECT_TRUE(eval("MOUSEINESC(0, 29)").logical());
    EXPECT_FALSE(eval("MOUSEINESC(0, 30)").logical());
    // This call sets the row that MOUSEINESC tests and gives back the old one, so it has to come
    // before the check of row 2.
    EXPECT_EQ(eval("MW_LINIA(2)").number(), 0);
    EXPECT_TRUE(eval("MOUSEINESC(2, 5)").logical());
    EXPECT_EQ(eval("MW_LINIA()").number(), 2);
}

// A call with an argument gives back the value held before it; the new value shows only on the
// next call, made without an argument.
TEST_F(EngineFunctions, SwitchesReturnTheirOldValues) {
    EXPECT_FALSE(eval("SETCONJ(.T.)").logical());
    EXPECT_TRUE(eval("SETCONJ()").logical());
    EXPECT_FALSE(eval("SETMWEWID(.T.)").logical());
    EXPECT_TRUE(eval("SETMWEWID()").logical());
}

TEST_F(EngineFunctions, FormsEngineStateWithoutAForm) {
    EXPECT_TRUE(eval("GETNFORM()").is_nil());
    EXPECT_TRUE(eval("SETNFORM(.F.)").is_nil());
    EXPECT_FALSE(eval("GETNFORM()").logical());
    // 3 is accepted without a message. 4 and the text "1" are each refused with .F. and one alert,
    // and the stored 3 stays.
    EXPECT_TRUE(eval("SETEXIT(3)").logical());
    EXPECT_EQ(eval("GETEXIT()").number(), 3);
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(eval("SETEXIT(4)").logical());
    EXPECT_FALSE(eval("SETEXIT(\"1\")").logical());
    EXPECT_EQ(alerts, (std::vector<std::string>{"Błędny parametr"_cp, "Błędny parametr"_cp}));
    EXPECT_EQ(eval("GETEXIT()").number(), 3);
    EXPECT_TRUE(eval("GETS_F()").is_nil());
    EXPECT_TRUE(eval("GETPAREA()").is_nil());
    EXPECT_FALSE(eval("GETSLAVEAREA()").logical());
    EXPECT_EQ(eval("SETPOSITION(4)").number(), 0);
    EXPECT_EQ(eval("GETPOSITION()").number(), 4);
    EXPECT_TRUE(eval("GETXWP()").is_nil());
}

// The further accessors: P the header, N the item lines, each setter giving back the old value.
TEST_F(EngineFunctions, FormsEngineAccessorsOfBothParts) {
    // The rows share one state, so their order matters: SETPAREA(5) yields 3 only because
    // SETPAREA(3) ran before it. The state must also be fresh at the start, as SETPOSITION(2) has
    // to give back 0. The 6 from GETGETPOS agrees with top row 4 of the rectangle plus position 2.
    const struct {
        const char* expr;
        const char* want;  // the value's display text, "NIL" for none
    } steps[] = {
        {"GETCARGOP()", "{}"},
        {"GETCARGON()", "{}"},
        {"GETXYP()", "NIL"},
        {"GETXILN()", "NIL"},
        {"GETXWPP()", "NIL"},
        {"GETS_FN()", "NIL"},
        {"GETGETPOS()", "NIL"},
        {"GETSTDPRINT()", "NIL"},
        {"SETPAREA(3)", "NIL"},
        {"SETPAREA(5)", "3"},
        {"GETPAREA()", "5"},
        {"SETNAREA(7)", "NIL"},
        {"GETNAREA()", "7"},
        {"SETXYP({4, 0, 12, 79})", "NIL"},
        {"LEN(GETXYP())", "4"},
        {"GETXWPP()", "4"},
        {"GETXWKP()", "12"},
        {"GETXY()[3]", "12"},  // the header is the selected part
        {"SETCARGON({'A', 'B'})", "{}"},
        {"LEN(GETCARGON())", "2"},
        {"SETNCARGO(2, 'C')", "B"},
        {"GETCARGON()[2]", "C"},
        {"SETNCARGO(3, 'D')", "NIL"},  // beyond the descriptions: nothing changes
        {"LEN(GETCARGON())", "2"},
        {"SETS_FP('FIELD->X')", "NIL"},  // only a block is taken
        {"GETS_FP()", "NIL"},
        {"SETPOSITION(2)", "0"},
        {"GETGETPOS()", "6"},
        {"SETREFRESH(.T.)", "NIL"},
        {"SETREFRESH(.F.)", ".T."},
        {"SETSTDPRINT(.T.)", "NIL"},
        {"GETSTDPRINT()", ".T."},
    };
    for (const auto& s : steps) {
        Value v = eval(s.expr);
        std::string text = v.is_nil() ? "NIL" : v.is_array() && v.array_items().empty() ? "{}" : rt::display_text(v);
        EXPECT_EQ(std::string(rt::fmt::alltrim(text)), s.want) << s.expr;
    }
    EXPECT_TRUE(eval("SETS_FN({|| .T.})").is_nil());
    EXPECT_TRUE(eval("EVAL(GETS_FN())").logical());
}

// The sign is judged after rounding to four decimals: 0.0001 stays positive, 0.00004 becomes 0. A
// missing argument or one of another type gives .F. instead of an error.
TEST_F(EngineFunctions, PositiveNumberAtFourDecimals) {
    const struct {
        const char* expr;
        bool want;
    } cases[] = {{"ISGZNUM(1)", true},  {"ISGZNUM(0.0001)", true}, {"ISGZNUM(0.00004)", false},
                 {"ISGZNUM(0)", false}, {"ISGZNUM(-5)", false},    {"ISGZNUM('1')", false},
                 {"ISGZNUM()", false},  {"ISGZNUM(.T.)", false}};
    for (const auto& c : cases) EXPECT_EQ(eval(c.expr).logical(), c.want) << c.expr;
}

// The result has one column per label, counted from the start column, or -1 for a label not shown.
// A label is dropped when start + column + length passes the width. After 70 characters and one
// space the next column is 71: "Long label" would end at 81 and is dropped without using up room,
// so "Zz" takes 71. With start column 8, "Ab" gives 8 + 71 + 2 = 81 and is dropped too.
TEST_F(EngineFunctions, KeyBarFitsItemsToTheScreenWidthKeepingTheirNumbers) {
    // A null pointer becomes the number 0, which hides the item. Texts are copied within the call,
    // because some pointers come from temporary strings that do not outlive the initialiser.
    auto labels = [](std::vector<const char*> l) {
        std::vector<Value> v;
        for (const char* s : l) v.push_back(s == nullptr ? Value::integer(0) : Value(std::string(s)));
        return v;
    };
    struct Case {
        const char* what;
        std::vector<Value> labels;
        int col, spacing, cols;
        std::vector<int> at;
    } cases[] = {
        {"all fit", labels({"Aa", "Bbb", "C"}), 0, 1, 80, {0, 3, 7}},
        {"hidden keeps its number", labels({"Aa", nullptr, "C"}), 0, 1, 80, {0, -1, 3}},
        {"empty text is hidden", labels({"Aa", "", "C"}), 0, 2, 80, {0, -1, 4}},
        {"a long one is dropped, a later short one fits",
         labels({std::string(70, 'x').c_str(), "Long label", "Zz"}),
         0,
         1,
         80,
         {0, -1, 71}},
        {"exactly to column 81", labels({std::string(79, 'x').c_str(), "Q"}), 0, 1, 80, {0, -1}},
        {"the start column narrows the bar", labels({std::string(70, 'x').c_str(), "Ab"}), 8, 1, 80, {0, -1}},
        {"a wider screen takes more", labels({std::string(79, 'x').c_str(), "Q"}), 0, 1, 100, {0, 80}},
    };
    for (const auto& c : cases) EXPECT_EQ(hr::key_bar_layout(c.labels, c.col, c.spacing, c.cols), c.at) << c.what;
}

class ScopeFunctions : public RegisterTest {};

TEST_F(ScopeFunctions, ScopeTestAndHomeWithBlocksAndTexts) {
    fill_table(3, 2, 2);
    // The text is itself an expression, hence the inner quotes: evaluating it gives the key A,
    // which a block returns directly.
    EXPECT_TRUE(eval("SCOPEHOME(\"'A'\")").logical());
    EXPECT_EQ(current_name(), "A01");
    EXPECT_TRUE(eval("ISINSCOPE({|| 'A'})").logical());
    EXPECT_TRUE(eval("ISINSCOPE('')").logical());
    EXPECT_FALSE(eval("ISINSCOPE({|| 'B'})").logical());
    EXPECT_TRUE(eval("SCOPEHOME({|| 'B'})").logical());
    EXPECT_EQ(current_name(), "B01");
    EXPECT_FALSE(eval("SCOPEHOME({|| 'C'})").logical());  // nothing of that key: end of file
    EXPECT_TRUE(eval("SCOPEHOME()").logical());
    EXPECT_EQ(current_name(), "Z01");
    // A text that cannot be evaluated acts like no scope: the call still succeeds and the position
    // is Z01, as after SCOPEHOME().
    EXPECT_TRUE(eval("SCOPEHOME('this is not an expression (')").logical());
    EXPECT_EQ(current_name(), "Z01");
    // A deleted record is out of every scope.
    wa().go_to(3);
    ASSERT_TRUE(wa().lock_record(0));
    wa().delete_record();
    wa().unlock_all();
    ws().area(kArea).table();
    // With deleted records visible, the .F. has to come from ISINSCOPE's own check of the deletion
    // mark. The setting belongs to the shared workspace, so it is put back afterwards.
    rt::dbf::Workspace::instance().set_hide_deleted(false);
    wa().go_to(3);
    EXPECT_FALSE(eval("ISINSCOPE({|| 'A'})").logical());
    rt::dbf::Workspace::instance().set_hide_deleted(true);
}

TEST_F(ScopeFunctions, RegisterScopeIsVisibleToTheFormsState) {
    fill_table(3);
    Value seen;
    auto hooks = hr::register_hooks();
    // The scope is read from the start hook, while the register is running. The N is needed to get
    // there, since Esc alone starts no item.
    hooks.start_fun = [&](const Value&) { seen = eval("GETS_F()"); };
    hr::set_register_hooks(hooks);
    keys({'N', 27});
    hr::run_register(args());
    ASSERT_TRUE(seen.is_block());
    EXPECT_EQ(rt::eval_block(seen).text(), "A");
    EXPECT_FALSE(eval("GETNFORM()").logical());
}

}  // namespace
}  // namespace regtest
