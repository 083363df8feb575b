/*
 * Checks the callbacks that a program can hang on the registers, and the mouse options. Hooks are
 * changed by taking a copy of the set, editing it and installing it whole; a reset brings back
 * defaults that do nothing. Mouse options are looked up by name, in either letter case, with a
 * public variable taking precedence over the built-in value.
 */
#include "screen/registers/engine_hooks.hpp"

#include <gtest/gtest.h>

#include "common/alert_hook.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"

using rt::operator""_cp;

namespace {

TEST(RegisterHooks, DefaultsDoNothingAndPrintingSaysItIsMissing) {
    rt::Value values;
    hr::register_hooks().start_ewid(values);
    hr::register_hooks().end_fun(rt::Value());
    EXPECT_TRUE(values.is_nil());

    std::string said;
    hr::set_alert_hook([&](std::string_view m) { said = std::string(m); });
    hr::register_services().wydruk();
    EXPECT_EQ(said, "Ta funkcja nie jest jeszcze dostępna"_cp);
}

TEST(RegisterHooks, InstallingOneMemberKeepsTheOthers) {
    std::string trail;
    auto h = hr::register_hooks();
    h.start_fun = [&](const rt::Value& v) { trail += "S" + v.text(); };
    hr::set_register_hooks(h);
    // The set is read again after the first installation, so the copy already holds start_fun.
    // Installing a fresh set with only end_fun would lose it, and the trail would lack its "SW".
    h = hr::register_hooks();
    h.end_fun = [&](const rt::Value& v) { trail += "E" + (v.is_nil() ? std::string("-") : v.text()); };
    hr::set_register_hooks(h);
    hr::register_hooks().start_fun(rt::Value(std::string("W")));
    hr::register_hooks().end_fun(rt::Value());
    EXPECT_EQ(trail, "SWE-");

    hr::reset_register_hooks();
    hr::register_hooks().start_fun(rt::Value(std::string("W")));
    EXPECT_EQ(trail, "SWE-");
}

TEST(RegisterHooks, MouseOptionsFallBackToTheStartUpDefaults) {
    EXPECT_EQ(hr::mouse_option("DODMOUSEBTN"), 1002);
    EXPECT_EQ(hr::mouse_option("DODMOUSEBTNREV"), 1004);
    EXPECT_EQ(hr::mouse_option("DODMOUSEDBL"), 1006);
    EXPECT_EQ(hr::mouse_option("dodmousedblrev"), 1007);
    rt::memvars().declare_public("DODMOUSEDBLREV") = rt::Value::integer(1006);
    EXPECT_EQ(hr::mouse_option("DODMOUSEDBLREV"), 1006);
}

}  // namespace
