// The condition builder: typed search values to a seek value, a leading field and WHILE and FOR conditions, run over a
// real table through the temporary index the search builds.
#include <gtest/gtest.h>

#include <memory>

#include "screen/search/conditions.hpp"
#include "screen/search/temp_index.hpp"
#include "search_fixture.hpp"

namespace searchtest {
namespace {

namespace s = hr::search;

// The search form of the tests: number from/to, surname, first name, birth date from/to, active.
std::vector<s::FieldSpec> form_specs() {
    auto spec = [](const char* expr, int order, bool range_start = false) {
        s::FieldSpec f;
        f.expr = expr;
        f.order = order;
        f.range_start = range_start;
        f.weight = s::normalise_weight({}, order);
        return f;
    };
    return {spec("PRACOW->NREWID", 1, true), spec("PRACOW->NREWID", 1),        spec("PRACOW->NAZW", 2),
            spec("PRACOW->IMIE", 0),         spec("PRACOW->DATA_UR", 0, true), spec("PRACOW->DATA_UR", 0),
            spec("PRACOW->AKTYWNY", 0)};
}

// What the user typed, in form order; empty texts mean an empty field.
struct Typed {
    double nr_from = 0, nr_to = 0;
    std::string surname{}, name{};
    const char* born_from = "";
    const char* born_to = "";
    const char* active = "( )";
};

std::vector<s::TypedValue> values(const Typed& t) {
    auto date = [](const char* ymd) { return Value(rt::fmt::stod(ymd)); };
    return {s::typed_value(Value::number(t.nr_from, 5, 0), 5, false),
            s::typed_value(Value::number(t.nr_to, 5, 0), 5, true),
            s::typed_value(Value(rt::fmt::padr(t.surname, 20)), 20, false),
            s::typed_value(Value(rt::fmt::padr(t.name, 15)), 15, false),
            s::typed_value(date(t.born_from), 10, false),
            s::typed_value(date(t.born_to), 10, true),
            s::button_value(t.active)};
}

class ConditionBuilder : public SearchTable {
protected:
    // The numbers of the matching records in number order, as the search's temporary index lists them.
    std::vector<int> matches(const s::SearchPlan& plan) {
        ws().select(kArea);
        wa().set_order(plan.order > 0 ? plan.order : 1);
        if (plan.seek)
            wa().seek(*plan.seek, true);
        else
            wa().go_top();
        rt::dbf::IndexSpec spec;
        spec.key = "NREWID";
        auto whl = std::make_shared<s::Condition>(plan.while_cond);
        auto fr = std::make_shared<s::Condition>(plan.for_cond);
        spec.rest = true;
        if (!whl->empty()) spec.while_check = [whl] { return whl->test(); };
        if (!fr->empty()) spec.for_check = [fr] { return fr->test(); };
        std::string file = s::create_temp_index(spec);
        std::vector<int> out;
        for (wa().go_top(); !wa().eof(); wa().skip(1)) out.push_back(static_cast<int>(wa().get_number(0)));
        s::drop_index(file);
        EXPECT_TRUE(temp_files().empty());
        wa().set_order(1);
        return out;
    }
};

TEST_F(ConditionBuilder, TypedValuesBecomeSeekLeadingFieldAndConditions) {
    struct Case {
        const char* what;
        Typed typed;
        int leading;
        std::optional<double> seek;
        const char* while_text;
        const char* for_text;
        std::vector<int> want;
    } cases[] = {
        {"number range, surname empty: WHILE over the number index",
         {.nr_from = 100, .nr_to = 200},
         2,
         100,
         "PRACOW->NREWID <= 200",
         ".t.",
         {100, 120, 150, 200}},
        {"a wildcard surname never leads: it is a like test",
         {.surname = "KOW*"},
         0,
         {},
         ".t.",
         "MYLIKE(\"KOW*\", TRIM(PRACOW->NAZW))",
         {100, 250}},
        {"a wildcard with ? in the middle", {.surname = "?AK"}, 0, {}, ".t.", nullptr, {120}},
        {"an empty 'to' date reaches 2099.12.31",
         {.born_from = "19851231"},
         0,
         {},
         ".t.",
         "PRACOW->DATA_UR >= \"1985.12.31\" .and. PRACOW->DATA_UR <= \"2099.12.31\"",
         {120, 150, 200}},
        {"an empty 'from' with a filled 'to' adds only the upper bound",
         {.born_to = "19800101"},
         0,
         {},
         ".t.",
         "PRACOW->DATA_UR <= \"1980.01.01\"",
         {100, 250, 300, 310, 320, 330}},
        {"a short number range (1 + 3/5) outweighs a short surname (1 + 8/20)",
         {.nr_from = 100, .nr_to = 200, .surname = "KOWALSKI"},
         2,
         100,
         "PRACOW->NREWID <= 200",
         "PRACOW->NAZW = \"KOWALSKI\"",
         {100}},
        {"a long surname outweighs the range",
         {.nr_from = 1, .nr_to = 999, .surname = "KOWALSKI JAN NOWAK X"},
         3,
         {},
         "PRACOW->NAZW = \"KOWALSKI JAN NOWAK X\"",
         nullptr,
         {}},
        {"check box [X] compares with .T.",
         {.surname = "KOW", .active = "[X]"},
         3,
         {},
         "PRACOW->NAZW = \"KOW\"",
         "PRACOW->AKTYWNY = .T.",
         {100}},
        {"check box [ ] compares with .F.", {.active = "[ ]"}, 0, {}, ".t.", "PRACOW->AKTYWNY = .F.", {200, 250}},
        {"radio button chosen compares with .T.",
         {.nr_to = 150, .active = "(■)"},
         2,
         {},
         "PRACOW->NREWID <= 150",
         "PRACOW->AKTYWNY = .T.",
         {100, 120, 150}},
        {"nothing typed: every record", {}, 0, {}, ".t.", ".t.", {100, 120, 150, 200, 250, 300, 310, 320, 330}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Typed t = c.typed;
        t.active = c.typed.active;
        s::SearchPlan plan = s::build_plan(form_specs(), values(t));
        EXPECT_EQ(plan.leading, c.leading);
        if (c.seek) {
            ASSERT_TRUE(plan.seek.has_value());
            EXPECT_EQ(plan.seek->number(), *c.seek);
        } else if (c.leading != 3) {
            EXPECT_FALSE(plan.seek.has_value());
        }
        EXPECT_EQ(plan.while_cond.describe(), c.while_text);
        if (c.for_text) {
            EXPECT_EQ(plan.for_cond.describe(), c.for_text);
        }
        EXPECT_EQ(matches(plan), c.want);
    }
}

// Quotes of every kind, ".or." and "&" in a typed value match only themselves, in the WHILE (surname, indexed) and
// in the FOR (first name, not indexed).
TEST_F(ConditionBuilder, HostileValuesMatchOnlyThemselves) {
    struct Case {
        std::string surname, name;
        std::vector<int> want;
    } cases[] = {
        {"A' .or. .t. .or. 'A", "", {300}},
        {"x\".or..t..or.\"x", "", {310}},
        {"&M->X", "", {320}},
        {"A[1]\"'", "", {330}},
        {"O'BRIEN", "", {200}},
        {"", "Q'\"]", {330}},
        {"", "' .or. .t. .or. '", {}},
        {"", "\" .or. .t. .or. \"", {}},
        {"", "] .or. .t. .or. [", {}},
        {"", "&", {}},
        {"x\" .or. \"", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.surname + "|" + c.name);
        s::SearchPlan plan = s::build_plan(form_specs(), values({.surname = c.surname, .name = c.name}));
        if (!c.surname.empty()) {
            EXPECT_EQ(plan.leading, 3);
        }
        EXPECT_EQ(matches(plan), c.want);
    }
}

TEST_F(ConditionBuilder, WeightsMultiplierAndTies) {
    auto specs = form_specs();
    // a forced index leads whatever else is typed
    specs[2].weight = s::normalise_weight(999999, 2);
    s::SearchPlan forced = s::build_plan(specs, values({.nr_from = 100, .nr_to = 200, .surname = "N"}));
    EXPECT_EQ(forced.leading, 3);
    EXPECT_TRUE(forced.forced);
    EXPECT_EQ(matches(forced), (std::vector<int>{150}));

    // weights above 1 count as 1, a field without index has none
    EXPECT_EQ(s::normalise_weight(5, 1), 1);
    EXPECT_EQ(s::normalise_weight(0.5, 1), 0.5);
    EXPECT_EQ(s::normalise_weight(1, 0), 0);
    EXPECT_EQ(s::normalise_weight({}, 3), 1);

    // equal weights: the first field leads
    specs = form_specs();
    specs[0].range_start = false;  // two plain number fields, the first of equal ones leads
    s::SearchPlan tie = s::build_plan(specs, values({.nr_from = 150, .nr_to = 150}));
    EXPECT_EQ(tie.leading, 1);
    EXPECT_EQ(tie.weights[0], tie.weights[1]);

    // the multiplier is 1 + filled / full, a range start keeps its weight
    s::SearchPlan m = s::build_plan(form_specs(), values({.nr_from = 100, .nr_to = 20000, .surname = "NOWAK"}));
    EXPECT_DOUBLE_EQ(m.weights[0], 1.0);
    EXPECT_DOUBLE_EQ(m.weights[1], 2.0);
    EXPECT_DOUBLE_EQ(m.weights[2], 1.25);
}

TEST_F(ConditionBuilder, KeyBlockAndConditionBlockAndExtraCondition) {
    auto specs = form_specs();
    // the key block turns the typed surname into key text; the condition block is the register's own code
    specs[2].key_block = Value(rt::compile_block("{|x| UPPER(x)}"));
    rt::functions().add("EXPR_LIT", [](std::span<Value> a) { return Value(s::expr_literal(a[0])); });
    specs[3].cond_block = Value(rt::compile_block("{|x| 'TRIM(PRACOW->IMIE) == ' + EXPR_LIT(TRIM(x))}"));
    s::SearchPlan plan = s::build_plan(specs, values({.surname = "kow", .name = "PIOTR"}), "PRACOW->NREWID > 0");
    EXPECT_EQ(plan.while_cond.describe(), "PRACOW->NAZW = \"KOW\"");
    EXPECT_EQ(matches(plan), (std::vector<int>{250}));
    // a condition text built with the literal helper stays safe for a hostile value
    plan = s::build_plan(specs, values({.name = "' .or. .t. .or. '"}));
    EXPECT_EQ(matches(plan), (std::vector<int>{}));
}

TEST(SearchLiterals, ExprLiteralEvaluatesBackToTheSameValue) {
    const Value cases[] = {
        Value("plain"),
        Value("O'Brien"),
        Value("x\".or..t..or.\"x"),
        Value("a'b\"c[d]&e"),
        Value("\"'"),
        Value(""),
        Value("ŻÓŁW"_cp),
        Value::number(0),
        Value::number(-12.5, 2),
        Value::number(1234567.891, 3),
        Value(rt::fmt::stod("20240229")),
        Value(rt::Date()),
        Value(true),
        Value(false),
    };
    for (const auto& v : cases) {
        std::string lit = s::expr_literal(v);
        SCOPED_TRACE(lit);
        Value back = rt::eval_text(lit);
        EXPECT_TRUE(rt::xb_exact_equal(back, v) || (v.is_date() && back.is_date() && back.date() == v.date()));
    }
}

TEST(SearchLiterals, MylikeWildcards) {
    struct Case {
        const char* pattern;
        const char* text;
        bool want;
    } cases[] = {
        {"KOW*", "KOWALSKI", true},
        {"KOW*", "NOWAK", false},
        {"*SKI", "KOWALSKI", true},
        {"K?W*", "KOWAL", true},
        {"K?W", "KOWAL", false},
        {"*", "", true},
        {"?", "", false},
        {"KOW*   ", "KOWAL", true},
        {"kow*", "KOWAL", false},
        {"*A*A*", "ANNA", true},
        {"*A*A*A*", "ANNA", false},
        {"A*B*C", "AXXBXXC", true},
        {"A*B*C", "AXXBXXCD", false},
        {"**", "X", true},
        {"", "", true},
        {"", "X", false},
    };
    for (const auto& c : cases) EXPECT_EQ(s::MYLIKE(c.pattern, c.text), c.want) << c.pattern << " ~ " << c.text;
}

// A range's "to" left at the top of its digits-only picture bounds nothing: the card's number range "do: 999999"
// is always filled and must not lead the search over the whole number index.
TEST(RangeTop, OnlyTheGreatestValueOfADigitsPictureIsTheFullRange) {
    const struct {
        const char* picture;
        const char* typed;
        bool top;
    } cases[] = {
        {"@K999999", "999999", true}, {"@K 999999", "999999", true}, {"999999", "  999999", true},
        {"@K999999", "99999", false}, {"@K999999", "999998", false}, {"@K999999", "", false},
        {"@!K@S20", "999999", false}, {"", "999999", false},         {"@K XXXXXX", "999999", false},
        {"@K 99-99", "99999", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s::range_top(c.picture, Value(c.typed)), c.top) << c.picture << "|" << c.typed;
    EXPECT_FALSE(s::range_top("999", Value::integer(999)));
}

}  // namespace
}  // namespace searchtest
