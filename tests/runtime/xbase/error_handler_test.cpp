// The installable error handler: answers taken where the error is raised, protected sections, the frames an error
// records, the last resort, and the error object as a value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"

namespace {

using rt::Value;

// Installs a handler for one test and records what it was asked.
class Handler : public ::testing::Test {
protected:
    std::vector<rt::ErrorInfo> asked;
    Value answer;  // what the handler returns for errors other than a zero divisor
    rt::ErrorHandler previous;
    rt::ProgramEndFn previous_end;

    void SetUp() override {
        previous = rt::set_error_handler([this](const rt::ErrorInfo& e) -> Value {
            asked.push_back(e);
            if (e.gen_code == rt::EG_ZERODIV) return Value::integer(0);
            return answer;
        });
        previous_end = rt::set_program_end([](int status) { throw rt::ProgramEnd{status}; });
        rt::clear_expr_cache();
    }
    void TearDown() override {
        rt::set_error_handler(previous);
        rt::set_program_end(previous_end);
        rt::functions().remove("ERRH_INNER");
        rt::functions().remove("ERRH_OUTER");
    }
};

TEST_F(Handler, ZeroDivisorTakesTheSubstituteAndWorkGoesOn) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"1/0", 0}, {"10 % 0", 0}, {"MOD(10, 0)", 0}, {"1/0 + 5", 5}, {"(7 % 0) * 3 + 1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Value v = rt::eval_text(c.text);
        ASSERT_TRUE(v.is_number());
        EXPECT_EQ(v.number(), c.value);
    }
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0].sub_code, rt::base_sub::kZeroDiv);
    EXPECT_EQ(asked[1].sub_code, rt::base_sub::kZeroMod);
    EXPECT_TRUE(asked[0].can_substitute);
}

TEST_F(Handler, AnErrorWithoutAnAnswerIsAskedOnceWhereRaisedThenThrown) {
    try {
        rt::eval_text("\"a\" + 1");
        FAIL() << "no error";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.info().sub_code, rt::base_sub::kPlus);
        EXPECT_TRUE(e.info().answered);
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].operation, "+");
}

TEST_F(Handler, ASubstituteThatIsNotANumberLetsTheZeroDivisorThrow) {
    rt::set_error_handler([this](const rt::ErrorInfo& e) {
        asked.push_back(e);
        return Value(false);
    });
    EXPECT_THROW(rt::eval_text("1/0"), rt::Error);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(Handler, AProtectedSectionKeepsItsErrorsFromTheHandler) {
    {
        rt::ProtectedSection guard;
        EXPECT_TRUE(rt::in_protected_section());
        EXPECT_THROW(rt::eval_text("1/0"), rt::Error);  // no substitute inside: the code there handles it
        EXPECT_THROW(rt::eval_text("UNDEFINED_VAR_X"), rt::Error);
    }
    EXPECT_FALSE(rt::in_protected_section());
    EXPECT_TRUE(asked.empty());
    // TYPE() is protected on its own.
    EXPECT_EQ(rt::expr_type("UNDEFINED_VAR_X"), "U");
    EXPECT_EQ(rt::expr_type("1 +"), "UE");
    EXPECT_TRUE(asked.empty());
}

TEST_F(Handler, AnErrorCaughtInAProtectedSectionButNotExpectedGoesToTheHandlerOnce) {
    try {
        try {
            rt::ProtectedSection guard;
            rt::eval_text("UNDEFINED_VAR_X");
        } catch (rt::Error& e) {
            EXPECT_TRUE(asked.empty());
            rt::rethrow_unexpected(e);
        }
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.info().gen_code, rt::EG_NOVAR);
    }
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(Handler, TheErrorRecordsTheFramesAsTheyWereWhenRaised) {
    rt::functions().add("ERRH_INNER", [](std::span<Value>) -> Value {
        RT_PROC("ERRH_INNER");
        return rt::eval_text("\"x\" * 2");
    });
    rt::functions().add("ERRH_OUTER", [](std::span<Value>) { return rt::eval_text("ERRH_INNER()"); });
    EXPECT_EQ(rt::frame_depth(), 0u);
    {
        RT_PROC("TESTPROC");
        EXPECT_THROW(rt::eval_text("LEN(ERRH_OUTER())"), rt::Error);
    }
    EXPECT_EQ(rt::frame_depth(), 0u);  // frames go with the unwinding
    ASSERT_EQ(asked.size(), 1u);
    const auto& st = asked[0].call_stack;
    ASSERT_EQ(st.size(), 3u);  // the runtime's LEN has no frame
    EXPECT_EQ(st[0].name, "ERRH_INNER");
    EXPECT_GT(st[0].line, 0);  // the guard gave the registry's frame its line instead of a second frame
    EXPECT_EQ(st[1], (rt::ProcEntry{"ERRH_OUTER", 0}));
    EXPECT_EQ(st[2].name, "TESTPROC");
}

// "Call it if it is registered" runs the function in the same frame a plain call gives it, so an error under it
// names the function in the error log's call stack; an unregistered name is no call and no error.
TEST_F(Handler, ACallIfRegisteredRunsTheFunctionInItsOwnFrame) {
    rt::functions().add("ERRH_INNER", [](std::span<Value>) { return rt::eval_text("\"x\" * 2"); });
    {
        RT_PROC("TESTPROC");
        EXPECT_THROW(rt::call_if_registered("ERRH_INNER"), rt::Error);
    }
    ASSERT_EQ(asked.size(), 1u);
    const auto& st = asked[0].call_stack;
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0], (rt::ProcEntry{"ERRH_INNER", 0}));
    EXPECT_EQ(st[1].name, "TESTPROC");

    EXPECT_FALSE(rt::call_if_registered("ERRH_OUTER").has_value());
    rt::functions().add("ERRH_OUTER", [](std::span<Value> a) {
        a[0] = Value::integer(5);  // by reference
        return Value(true);
    });
    std::vector<Value> args{Value::integer(1)};
    auto v = rt::call_if_registered("errh_outer", std::span<Value>(args));
    ASSERT_TRUE(v && v->is_logical());
    EXPECT_EQ(args[0].number(), 5);
    EXPECT_EQ(rt::frame_depth(), 0u);
}

TEST_F(Handler, AnErrorRaisedWhileTheHandlerWorksEndsThroughTheLastResort) {
    rt::set_error_handler([this](const rt::ErrorInfo& e) -> Value {
        asked.push_back(e);
        {
            rt::ProtectedSection guard;  // the handler's own expected failures stay its own
            try {
                rt::eval_text("UNDEFINED_VAR_Y");
            } catch (const rt::Error&) {}
        }
        EXPECT_TRUE(rt::handler_active());
        EXPECT_EQ(rt::error_in_hand()->operation, "+");
        rt::eval_text("UNDEFINED_VAR_Z");  // a fault inside the handler
        return Value();
    });
    testing::internal::CaptureStderr();
    try {
        rt::eval_text("\"a\" + 1");
        FAIL() << "the program did not end";
    } catch (const rt::ProgramEnd& end) {
        EXPECT_EQ(end.status, 1);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "BASE/1081 Argument error +\n");
    EXPECT_EQ(asked.size(), 1u);  // not handled again
    EXPECT_FALSE(rt::handler_active());
}

TEST_F(Handler, AnExceptionEscapingTheHandlerAlsoEndsThroughTheLastResort) {
    rt::set_error_handler([](const rt::ErrorInfo&) -> Value { throw std::logic_error("no console"); });
    testing::internal::CaptureStderr();
    EXPECT_THROW(rt::eval_text("UNDEFINED_VAR_X"), rt::ProgramEnd);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("UNDEFINED_VAR_X"), std::string::npos);
}

TEST_F(Handler, ArgumentsAreLeftOutWhereCredentialsAreHandled) {
    {
        rt::NoErrorArguments hide;
        EXPECT_THROW(rt::eval_text("\"secret\" - .T."), rt::Error);
    }
    EXPECT_THROW(rt::eval_text("\"plain\" - .T."), rt::Error);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].args.empty());
    EXPECT_EQ(asked[1].args.size(), 2u);
}

TEST(ErrorValue, IsAnObjectOfClassErrorHoldingTheInfo) {
    rt::ErrorInfo e;
    e.gen_code = rt::EG_OPEN;
    e.os_code = 32;
    Value v = rt::error_value(e);
    EXPECT_EQ(v.type_letter(), 'O');
    EXPECT_EQ(v.object()->class_name(), "ERROR");
    ASSERT_NE(rt::error_of(v), nullptr);
    EXPECT_EQ(rt::error_of(v)->os_code, 32);
    EXPECT_EQ(rt::error_of(Value::integer(1)), nullptr);
}

TEST(NoHandler, ErrorsThrowAsBeforeAndNothingIsAsked) {
    ASSERT_FALSE(rt::has_error_handler());
    try {
        rt::eval_text("1/0");
        FAIL();
    } catch (const rt::Error& e) {
        EXPECT_STREQ(e.what(), "BASE/1340 Zero divisor /");
        EXPECT_FALSE(e.info().answered);
    }
}

}  // namespace
