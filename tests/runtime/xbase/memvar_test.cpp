// PUBLIC and PRIVATE variables: dynamic scope, hiding, release on return and on exception.
#include <gtest/gtest.h>

#include <stdexcept>

#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"

namespace {

using rt::Value;

// Exercises the table of PUBLIC and PRIVATE variables, both directly and through evaluated
// expressions. A PrivateScope object stands for a running function: it opens a frame, its
// declarations hide outer ones of the same name, and its destruction drops them. The tests nest
// such scopes in C++ blocks to imitate calls and returns. The table is global, so it is emptied
// around each test.
class MemvarTest : public ::testing::Test {
protected:
    void SetUp() override { rt::memvars().clear(); }
    void TearDown() override { rt::memvars().clear(); }
    static rt::Memvars& mv() { return rt::memvars(); }
};

// A callee reading and changing its caller's PRIVATE by name, as the system's functions do with settings.
void callee_changes(const char* name) {
    rt::PrivateScope scope;
    // The name isn't declared in this function's own frame, so the assignment reaches the caller's
    // variable.
    rt::eval_text(std::string(name) + " := " + name + " + 1");
}

TEST_F(MemvarTest, PrivateHidesPublicUntilItsFunctionReturns) {
    mv().declare_public("gFirma") = Value("public");
    {
        rt::PrivateScope scope;
        scope.declare("GFIRMA", Value("private"));
        EXPECT_EQ(rt::eval_text("gFirma").text(), "private");
        // The answer concerns the visible variable, which is now the PRIVATE one, although the
        // PUBLIC still exists beneath it.
        EXPECT_FALSE(mv().is_public("gfirma"));
    }
    EXPECT_EQ(rt::eval_text("gFirma").text(), "public");
    EXPECT_TRUE(mv().is_public("GFIRMA"));
}

TEST_F(MemvarTest, NewPublicStartsFalseAndKeepsItsValueWhenDeclaredAgain) {
    EXPECT_EQ(mv().declare_public("p1"), Value(false));
    mv().declare_public("p1") = Value::integer(3);
    // Declaring again returns the existing variable, in any letter case, and doesn't reset it to
    // false.
    EXPECT_EQ(mv().declare_public("P1").number(), 3);
}

TEST_F(MemvarTest, CalleeSeesAndChangesCallersPrivate) {
    rt::PrivateScope scope;
    scope.declare("nLp", Value::integer(1));
    callee_changes("nLp");
    callee_changes("NLP");
    // Goes from 1 to 2 to 3, as both spellings name the same variable.
    EXPECT_EQ(mv().find("nlp")->number(), 3);
}

TEST_F(MemvarTest, CalleesOwnPrivateShadowsOnlyWhileItRuns) {
    rt::PrivateScope outer;
    outer.declare("x", Value::integer(1));
    {
        rt::PrivateScope inner;
        inner.declare("x", Value::integer(2));
        EXPECT_EQ(mv().find("x")->number(), 2);
        // Changes the inner x, the nearest one, so the outer x is still 1 after the block.
        mv().assign("x", Value::integer(5));
    }
    EXPECT_EQ(mv().find("x")->number(), 1);
}

TEST_F(MemvarTest, PrivatesVanishWhenAnExceptionLeavesTheFunction) {
    try {
        rt::PrivateScope scope;
        scope.declare("cTemp", Value("x"));
        // An undeclared assignment inside the frame is a PRIVATE of it too.
        rt::eval_text("cOther := 1");
        // Unwinding destroys the scope, and that releases its variables without any code in the
        // handler.
        throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {}
    EXPECT_FALSE(mv().exists("cTemp"));
    EXPECT_FALSE(mv().exists("cOther"));
    // The base frame remains when no function is running.
    EXPECT_EQ(mv().depth(), 1);
}

TEST_F(MemvarTest, ScopeDeclaresInItsOwnFrameWhileACalleeFrameIsOpen) {
    rt::PrivateScope outer;
    {
        rt::PrivateScope inner;
        inner.declare("x", Value::integer(2));
        outer.declare("x", Value::integer(1));  // goes under the inner one
        outer.declare("y", Value::integer(3));
        EXPECT_EQ(mv().find("x")->number(), 2);
    }
    // The inner declaration of 2 is gone, which uncovers the 1 placed beneath it.
    EXPECT_EQ(mv().find("x")->number(), 1);
    EXPECT_EQ(mv().find("y")->number(), 3);
}

TEST_F(MemvarTest, ExistenceAndTypeByName) {
    rt::PrivateScope scope;
    scope.declare("dData", Value(rt::Date::from_ymd(2024, 1, 2)));
    scope.declare("aTab", Value::array(2));
    EXPECT_EQ(mv().type_of("DDATA"), 'D');
    EXPECT_EQ(mv().type_of("atab"), 'A');
    // A name that doesn't exist gives 'U' and no error.
    EXPECT_EQ(mv().type_of("nothing"), 'U');
    EXPECT_TRUE(mv().exists("DData"));
    EXPECT_TRUE(mv().release("ddata"));
    EXPECT_FALSE(mv().exists("ddata"));
}

TEST_F(MemvarTest, ReleaseUncoversTheOuterDeclaration) {
    mv().declare_public("v") = Value::integer(1);
    rt::PrivateScope scope;
    scope.declare("v", Value::integer(2));
    // Removes the visible declaration alone; the PUBLIC under it stays.
    EXPECT_TRUE(mv().release("v"));
    EXPECT_EQ(mv().find("v")->number(), 1);
}

TEST_F(MemvarTest, VisibleByMaskInNameOrder) {
    mv().declare_public("up_b");
    mv().declare_public("UP_A");
    mv().declare_public("DODx");
    mv().declare_public("other");
    std::vector<std::string> names;
    for (auto& [n, v] : mv().visible("up_*")) names.push_back(n);
    // Names are kept in upper case and come out sorted, though up_b was declared first.
    EXPECT_EQ(names, (std::vector<std::string>{"UP_A", "UP_B"}));
    names.clear();
    // With false the mask is inverted and gives the names that don't match.
    for (auto& [n, v] : mv().visible("dod*", false)) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"OTHER", "UP_A", "UP_B"}));
    EXPECT_TRUE(rt::name_matches_mask("K_ABC", "k_?BC"));
    // A question mark stands for exactly one character, so "K_?" covers K_A but not the BC after
    // it.
    EXPECT_FALSE(rt::name_matches_mask("K_ABC", "K_?"));
    EXPECT_TRUE(rt::name_matches_mask("anything", "*"));
}

}  // namespace
