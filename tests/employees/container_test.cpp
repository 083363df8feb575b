#include <gtest/gtest.h>

#include "employees/container.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/expr.hpp"
#include "system/system_by_name.hpp"

namespace {

using hr::CONTAINER;
using rt::Value;

TEST(Container, SlotsStartEmptyKeepValuesAndIgnoreNil) {
    EXPECT_TRUE(CONTAINER(4).is_nil());
    EXPECT_EQ(CONTAINER(4, Value::integer(3)).number(), 3);
    EXPECT_EQ(CONTAINER(4, Value()).number(), 3);  // NIL leaves the page as it is
    EXPECT_EQ(CONTAINER(4).number(), 3);
    EXPECT_TRUE(CONTAINER(12).is_nil());
    EXPECT_THROW(CONTAINER(0), rt::Error);
    EXPECT_THROW(CONTAINER(13), rt::Error);
}

TEST(Container, ByName) {
    hr::register_system_functions();
    EXPECT_EQ(rt::eval_text("CONTAINER(1, 'PRZYJ')").text(), "PRZYJ");
    EXPECT_EQ(rt::eval_text("CONTAINER(1)").text(), "PRZYJ");
    EXPECT_EQ(rt::eval_text("CONTAINER(1, NIL)").text(), "PRZYJ");
}

}  // namespace
