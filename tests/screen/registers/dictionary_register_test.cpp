// The start the dictionary registers share: the register's names and print blocks for its run, its hot keys given
// back afterwards, its callbacks registered once.
#include <gtest/gtest.h>

#include "register_fixture.hpp"

#include "screen/registers/dictionary_register.hpp"
#include "screen/registers/groups.hpp"

namespace regtest {
namespace {

class DictionaryRegisterTest : public ::testing::Test {
protected:
    rt::HeadlessConsole h;
    rt::ConsoleInstall install{h.console()};
    std::vector<std::string> alerts;

    void SetUp() override {
        // Collects the messages in alerts, so a test can check their exact text or that none came.
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
    }
    // Gives a null pointer for a name that is not there, which is how the tests see that a
    // variable has gone with its register.
    static Value* var(const char* name) { return rt::memvars().find(name); }
    // A failed ASSERT leaves this helper but not the calling test. It still keeps eval_block from
    // being reached with a missing variable or one that is not a block.
    static void run_block(const char* name) {
        ASSERT_TRUE(var(name) != nullptr && var(name)->is_block()) << name;
        rt::eval_block(*var(name));
    }
    static std::vector<int> hot_keys() {
        std::vector<int> keys;
        for (const auto& [key, entry] : hr::register_groups().hot_keys.entries()) keys.push_back(key);
        return keys;
    }
};

TEST_F(DictionaryRegisterTest, ItsNamesPrintsAndHotKeysLastForItsRunOnly) {
    // Added before the register starts, so it must outlive it; -12, added during the run, must
    // not.
    hr::HKEYADD(-11, {.label = std::string("Druk")});
    auto cb = std::make_shared<RecordingRegister>();
    std::vector<bool> printed;
    {
        hr::DictionaryRegister reg(h.console(), "SLOW", cb, [&](bool preview) { printed.push_back(preview); });
        for (const char* n : {"NZ", "NT", "ZB", "ZBS"}) {
            ASSERT_NE(var(n), nullptr) << n;
            EXPECT_EQ(var(n)->text(), "SLOW") << n;
        }
        EXPECT_FALSE(var("GO_TOP")->logical());
        EXPECT_TRUE(var("FUNSPECX")->is_block());
        // Both blocks end in the one print callback and differ in its argument: CZYM_DRUK passes
        // false, CZYM_PRZEG passes true for a preview.
        run_block("CZYM_DRUK");
        run_block("CZYM_PRZEG");
        EXPECT_EQ(printed, (std::vector<bool>{false, true}));
        EXPECT_EQ(hr::find_register("SLOW"), cb);
        // A variable declared through the register belongs to its run and disappears with it, like
        // the names it sets up itself.
        reg.declare("PGDNUP", Value::integer(1));
        // Added by a plain HKEYADD, not through reg, and still taken away when reg is destroyed.
        hr::HKEYADD(-12, {.label = std::string("Własny")});
        EXPECT_EQ(hot_keys(), (std::vector<int>{-11, -12}));
    }
    EXPECT_EQ(var("ZBS"), nullptr);
    EXPECT_EQ(var("PGDNUP"), nullptr);
    EXPECT_EQ(hot_keys(), std::vector<int>{-11});
    EXPECT_TRUE(alerts.empty());
}

// Without a print of its own the register goes to the personnel print dispatcher with its code, and says so while
// the dispatcher is not there.
TEST_F(DictionaryRegisterTest, WithoutAPrintOfItsOwnItUsesTheDispatcher) {
    {
        // The print callback is left out, which sends the blocks to GOPRINT. That function is not
        // registered yet, so the user gets one alert instead of an error.
        hr::DictionaryRegister reg(h.console(), "SLOW", std::make_shared<RecordingRegister>());
        run_block("CZYM_DRUK");
        EXPECT_EQ(alerts, std::vector<std::string>{"Ta funkcja nie jest jeszcze dostępna"_cp});
    }
    std::vector<std::string> calls;
    // The dispatcher receives the register's code and the preview flag, so CZYM_PRZEG is recorded
    // as "SLOW .T.".
    rt::functions().add("GOPRINT", [&](std::span<Value> a) {
        calls.push_back(a[0].text() + (a[1].logical() ? " .T." : " .F."));
        return Value();
    });
    hr::DictionaryRegister reg(h.console(), "SLOW", std::make_shared<RecordingRegister>());
    run_block("CZYM_PRZEG");
    EXPECT_EQ(calls, std::vector<std::string>{"SLOW .T."});
}

TEST_F(DictionaryRegisterTest, ARegisterAlreadyUnderTheCodeKeepsItsCallbacks) {
    auto first = std::make_shared<RecordingRegister>();
    hr::add_register("SLOW", first);
    // The callbacks passed here are not put in place of the first ones; the comparison below is by
    // pointer, so an equal copy would not pass.
    hr::DictionaryRegister reg(h.console(), "SLOW", std::make_shared<RecordingRegister>());
    EXPECT_EQ(hr::find_register("SLOW"), first);
}

}  // namespace
}  // namespace regtest
