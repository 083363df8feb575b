// Register groups and hot keys: the tables, the group runner with stand-in registers on the headless console, the
// refusals, the return stack around a real table, the page placement and the key names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "runtime/console/headless.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/forms/form_hooks.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "screen/registers/groups.hpp"
#include "screen/registers/groups_internal.hpp"
#include "support/test_support.hpp"

namespace {

using rt::Value;
using rt::operator""_cp;
namespace key = rt::key;

// The callable is moved into the block and the block's arguments are ignored, so test lambdas take
// no parameters. Many of them capture test locals by reference and sit in the register tables as
// actions or conditions; those locals must therefore outlive every run of the group that can reach
// the block.
rt::BlockRef block(std::function<Value()> f) {
    return rt::make_native_block([f = std::move(f)](std::span<Value>) { return f(); });
}
rt::BlockRef const_block(bool v) {
    return block([v] { return Value(v); });
}

std::string label_of(const hr::GroupEntry* e) { return e && e->label ? *e->label : "<none>"; }

// ---------------------------------------------------------------- the tables

TEST(GroupTables, LabelsArePaddedWithDotsAcrossBothTablesToTheLongest) {
    // "Pracownicy" has 10 characters and sets the common width, so "Druk" gets 6 dots. The two
    // empty entries differ: a register without a label gets a label of dots alone, while a hot key
    // without one stays unlabelled.
    hr::EWGRADD(-1, {.label = std::string("Pracownicy")});
    hr::HKEYADD(-11, {.label = std::string("Druk")});
    hr::HKEYADD(-12, {});  // bound, not listed: no label to pad
    hr::EWGRADD(-2, {});   // the width in dots
    EXPECT_EQ(label_of(hr::GETEWID(-1)), "Pracownicy");
    EXPECT_EQ(label_of(hr::GETFUNC(-11)), "Druk......");
    EXPECT_EQ(label_of(hr::GETEWID(-2)), "..........");
    // A longer label widens every label of both tables.
    hr::HKEYADD(-13, {.label = "Informacja o rekordzie"_cp});
    // The new hot key label has 22 characters. Entries stored earlier are rewritten, not just
    // padded when read: "Druk......" grows by 12 more dots, and the register table widens although
    // the long label went into the hot key table.
    for (int k : {-1, -2}) EXPECT_EQ(hr::GETEWID(k)->label->size(), 22u) << k;
    EXPECT_EQ(label_of(hr::GETFUNC(-11)), "Druk..................");
    EXPECT_EQ(label_of(hr::GETEWID(-1)), "Pracownicy............");
    EXPECT_FALSE(hr::GETFUNC(-12)->label);
    EXPECT_EQ(hr::register_groups().label_width, 22);
}

TEST(GroupTables, EntryDefaultsAndReplacementInPlace) {
    hr::EWGRADD(-1, {.label = std::string("A")});
    hr::EWGRADD(-2, {.label = std::string("B"), .level = 3, .condition = const_block(false), .help = "H2"});
    hr::EWGRADD(-1, {.label = std::string("C")});  // replaced where it stood
    // The array form is a list of {key, {action, label, level, condition, help}}. Seen from C++
    // the inner indexes start at 0, so label is [1], level [2], condition [3] and help [4]; from
    // expression text the same level is [3] and help is [5].
    Value t = hr::GETACTIONS();
    ASSERT_EQ(t.array_items().size(), 2u);
    EXPECT_EQ(t.array_items()[0].array_items()[0].number(), -1);
    Value e1 = t.array_items()[0].array_items()[1];
    EXPECT_EQ(e1.array_items()[1].text(), "C");
    EXPECT_EQ(e1.array_items()[2].number(), 6);
    ASSERT_TRUE(e1.array_items()[3].is_block());  // a block returning .T.
    EXPECT_TRUE(rt::eval_block(e1.array_items()[3]).logical());
    EXPECT_EQ(e1.array_items()[4].text(), "");
    EXPECT_TRUE(hr::EVALCONDEWID(-1));
    EXPECT_FALSE(hr::EVALCONDEWID(-2));
    EXPECT_FALSE(hr::EVALCONDEWID(-5));  // absent

    // Deleting hands back the removed entry, and a second delete of the same key hands back
    // nothing. The label reads plain "C" because the longest label in the table has one character
    // and no dots were added.
    auto removed = hr::EWGRDEL(-1);
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed->label, "C");
    EXPECT_FALSE(hr::EWGRDEL(-1));
    hr::EWGRCLEAR();
    EXPECT_EQ(hr::GETACTIONS().array_items().size(), 0u);
}

TEST(GroupTables, ByNameCallsGettersAndSetters) {
    // The functions must be registered first, since eval_text finds them by name. From here on the
    // test goes through argument conversion as well: omitted arguments, NIL results and wrong
    // types.
    hr::register_group_functions(rt::functions());
    rt::eval_text("EWGRADD(-1, {|| 1}, \"Rodzina\", 4, {|| .T.}, \"H_ROD\")");
    rt::eval_text("HKEYADD(-11, {|| 2}, \"Druk\")");
    EXPECT_EQ(rt::eval_text("GETLABELEWID(-1)").text(), "Rodzina");
    EXPECT_EQ(rt::eval_text("GETLABELFUNC(-11)").text(), "Druk...");
    EXPECT_EQ(rt::eval_text("EVAL(GETACTIONFUNC(-11))").number(), 2);
    EXPECT_TRUE(rt::eval_text("GETLABELEWID(-9)").is_nil());
    EXPECT_TRUE(rt::eval_text("GETCONDFUNC(-9)").is_nil());
    EXPECT_EQ(rt::eval_text("GETEWID(-1)[3]").number(), 4);
    EXPECT_EQ(rt::eval_text("GETEWID(-1)[5]").text(), "H_ROD");
    // Saved and put back around work that installs tables of its own.
    rt::eval_text("(SAVED := GETHOTKEYS(), AHKEYDEL(), HKEYADD(-12, {|| 3}, \"X\"), HKEYSET(SAVED))");
    // HKEYSET puts the saved table in place of the current one as a whole, it does not merge: the
    // -12 entry added in between is gone and -11 is back with its padded label.
    EXPECT_TRUE(rt::eval_text("GETFUNC(-12)").is_nil());
    EXPECT_EQ(rt::eval_text("GETLABELFUNC(-11)").text(), "Druk...");
    // Called by name, HKEYDEL answers with the label of the removed entry, padding included, and
    // with NIL when the key has no entry.
    EXPECT_EQ(rt::eval_text("HKEYDEL(-11)").text(), "Druk...");
    EXPECT_TRUE(rt::eval_text("HKEYDEL(-11)").is_nil());
    // A table argument that is not an array raises an error, as does a key that is not a number.
    // NIL is accepted as a table and leaves it empty, which the last two lines check.
    EXPECT_THROW(rt::eval_text("EWGRSET(\"x\")"), rt::Error);
    EXPECT_THROW(rt::eval_text("EWGRADD(\"x\", {|| 1})"), rt::Error);
    rt::eval_text("EWGRSET(NIL)");
    EXPECT_EQ(rt::eval_text("LEN(EWGRGET())").number(), 0);
}

TEST(GroupTables, ChangeReplacesTheEntryUnderTheOldKeyInPlace) {
    hr::register_group_functions(rt::functions());
    rt::eval_text("(EWGRADD(-1, {|| 1}, \"A\"), EWGRADD(-2, {|| 2}, \"B\"), EWGRADD(-3, {|| 3}, \"C\"))");
    // The result is the old inner entry, without its key. "Dluzsza" has 7 characters, and the
    // label handed back is already padded to that width: "A" plus 6 dots.
    Value old = rt::eval_text("EWGRCHANGE(-1, -3, {|| 4}, \"Dluzsza\")");
    ASSERT_TRUE(old.is_array());
    EXPECT_EQ(old.array_items()[1].text(), "A......");
    // -1 became -3 where it stood; the other -3 is gone; the new label widened the others.
    Value t = rt::eval_text("GETACTIONS()");
    ASSERT_EQ(t.array_items().size(), 2u);
    EXPECT_EQ(t.array_items()[0].array_items()[0].number(), -3);
    EXPECT_EQ(rt::eval_text("EVAL(GETACTIONEWID(-3))").number(), 4);
    EXPECT_EQ(rt::eval_text("GETLABELEWID(-2)").text(), "B......");
    // When the old key has no entry nothing is changed: the result is NIL and no entry appears
    // under the new key. The hot key variant gives the same answer.
    EXPECT_TRUE(rt::eval_text("EWGRCHANGE(-9, -8, {|| 5})").is_nil());
    EXPECT_TRUE(rt::eval_text("GETEWID(-8)").is_nil());
    EXPECT_TRUE(rt::eval_text("HKEYCHANGE(-9, -8, {|| 5})").is_nil());
}

// ---------------------------------------------------------------- the runner with stand-in registers

class GroupRunner : public ::testing::Test {
protected:
    // The console is installed from hc_, so hc_ has to be declared before install_: members are
    // built in declaration order and destroyed in reverse, which keeps the console alive for as
    // long as it is installed.
    GroupRunner() : install_(hc_.console()) {}
    // The current services are copied and one callback is replaced, so the rest keep working. A
    // right is granted when level >= granted_level; with the default of 0 the levels used here all
    // pass, and a test raises the limit to get a refusal. right_asks counts the questions.
    void SetUp() override {
        hr::RegisterServices rights = hr::register_services();
        rights.user_right = [this](int level) {
            ++right_asks;
            return level >= granted_level;
        };
        hr::set_register_services(std::move(rights));
    }

    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }
    // Keys typed one at a time: a switch puts Esc into the keyboard in place of whatever was typed ahead.
    void type(std::initializer_list<int> keys) {
        // The pause after each key keeps the following keys from counting as typed ahead, so the
        // Esc that a switch puts into the keyboard does not wipe out the rest of the script.
        for (int k : keys) {
            in().push_key(k);
            in().push_pause(1);
        }
    }
    // type() queues two items for each key, the key and its pause, hence the division. A result of
    // 0 after a group shows that the script was used up, so the group did not end earlier than
    // expected.
    std::size_t pending_keys() { return in().pending() / 2; }

    // A stand-in register: declares its cursor row, records its start with the slot it found on top, then waits
    // on its key bar with the group keys bound. Esc leaves it; "Z" is "Zakończ" (chosen with Enter); "F" is
    // F-spec.
    void add_register(int k, const std::string& name, rt::BlockRef condition = {}, int level = 6) {
        // PR is derived from the key, so each register leaves a recognisable row: key -2 gives 20.
        // depth counts from 1, so the running register's slot is stack[depth - 1]. The three
        // records are taken before the bar waits, because a switch during the wait changes both
        // the slots and the depth. The names, depths and rows stay parallel, one item per start.
        hr::EWGRADD(k, {.action = block([this, k, name] {
                            rt::PrivateScope scope;
                            scope.declare("PR", Value::integer(-k * 10));
                            const auto& g = hr::register_groups();
                            started.push_back(name);
                            depths.push_back(g.depth);
                            resumed_rows.push_back(g.stack[static_cast<std::size_t>(g.depth - 1)].row);
                            run_bar();
                            return Value();
                        }),
                        .label = name,
                        .level = level,
                        .condition = std::move(condition)});
    }

    void run_bar() {
        // SETT and UNSETT bracket each single wait, so group keys are bound while the bar waits
        // and released while the event is handled. A new loop step binds them again, which picks
        // up entries added or removed in the meantime.
        rt::ModalLoop loop(c());
        for (;;) {
            hr::SETT();
            rt::ModalEvent e = loop.next();
            hr::UNSETT();
            if (e.key == key::Esc) return;
            if (e.key == 'Z') {
                // The runner tells the ways of leaving apart by the last key: Esc goes back to the
                // register below, Enter ends the whole group. "Z" itself is neither, so the last
                // key is set by hand before returning.
                c().set_last_key(key::Enter);
                return;
            }
            // A result of 0 from the menu leaves the bar, and another result goes back to waiting
            // in the same register.
            if (e.key == 'F' && hr::EWGRMACTIONS(c()) == 0) return;
        }
    }

    // EWGRDO returns when the whole group has ended, so the names joined here cover the first
    // start, the switches and the returns. started is not cleared here; a test that runs several
    // groups has to empty it between them.
    std::string run_group(int first) {
        hr::EWGRDO(Value::integer(first));
        std::string s;
        for (const auto& n : started) s += n;
        return s;
    }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_;
    double granted_level = 0;
    int right_asks = 0;
    std::vector<std::string> started;
    std::vector<int> depths;
    std::vector<int> resumed_rows;
};

// The second case shows that a register occurs once in the stack. From E, R, H the key F3 takes R
// out of slot 2 and starts it on top, leaving E, H, R, so the depth stays 3 and Esc then goes to H
// at 2 and E at 1. Pressing R's own key in R likewise keeps depth 2.
TEST_F(GroupRunner, SwitchesReturnsAndEndsAlongTheStack) {
    const int F2 = key::F2, F3 = key::F3, F4 = key::F4;
    struct Case {
        const char* what;
        std::vector<int> keys;
        std::string started;
        std::vector<int> depths;
    } cases[] = {
        {"F3, F4, Esc, Esc return along the stack", {F3, F4, key::Esc, key::Esc, key::Esc}, "ERHRE", {1, 2, 3, 2, 1}},
        {"a deeper key starts afresh on top", {F3, F4, F3, key::Esc, key::Esc, key::Esc}, "ERHRHE", {1, 2, 3, 3, 2, 1}},
        {"a register's own key restarts it", {F3, F3, key::Esc, key::Esc}, "ERRE", {1, 2, 2, 1}},
        {"Zakończ ends the whole group", {F3, 'Z'}, "ER", {1, 2}},
        {"Esc in the first register ends it", {key::Esc}, "E", {1}},
        {"a key outside the group does nothing", {-5, key::Esc}, "E", {1}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        // The fixture is shared by the cases of the loop, so the table and the records are emptied
        // before each one. The registers have to be added again, because the end of a group
        // empties the tables.
        hr::EWGRCLEAR();
        started.clear();
        depths.clear();
        add_register(F2, "E");
        add_register(F3, "R");
        add_register(F4, "H");
        for (int k : cs.keys) type({k});
        EXPECT_EQ(run_group(F2), cs.started);
        EXPECT_EQ(depths, cs.depths);
        EXPECT_EQ(pending_keys(), 0u);
        const auto& g = hr::register_groups();
        // The end of a group leaves nothing behind, however it was reached: no stack, no label
        // width, no list of bound keys and no block on F3. The next case depends on this.
        EXPECT_EQ(g.depth, 0);
        EXPECT_EQ(g.label_width, 0);
        EXPECT_TRUE(g.bound.empty());
        EXPECT_EQ(c().key_block(F3), nullptr);
    }
}

TEST_F(GroupRunner, NineSwitchesDropTheFirstRegister) {
    // Ten registers under F2 .. F10 and Shift+F1; from the first, nine switches without Esc.
    std::vector<int> keys = {key::F2, key::F3, key::F4, key::F5, key::F6, key::F7, key::F8, key::F9, key::F10, -10};
    // The name of each register is the digit of its position, so the expected string reads
    // directly as the order of starts.
    for (std::size_t i = 0; i < keys.size(); ++i) add_register(keys[i], std::string(1, static_cast<char>('0' + i)));
    for (std::size_t i = 1; i < keys.size(); ++i) type({keys[i]});
    for (int i = 0; i < 8; ++i) type({key::Esc});
    // Esc goes back through 8 .. 2 and ends in the oldest slot left; the first register is not reached.
    EXPECT_EQ(run_group(key::F2),
              "0123456789"
              "8765432");
    // The stack holds 8 slots. Starting 8 pushes out register 0 and starting 9 pushes out register
    // 1, which leaves 2 to 9. Seven Esc keys go back from 9 to 2 and the eighth ends the group at
    // depth 1.
    EXPECT_EQ(depths.back(), 1);
    EXPECT_EQ(*std::max_element(depths.begin(), depths.end()), 8);
    EXPECT_EQ(pending_keys(), 0u);
}

TEST_F(GroupRunner, ActiveRegistersKeepTheChosenSlotAndMoveItToTheTop) {
    add_register(key::F2, "E");
    add_register(key::F3, "R");
    add_register(key::F4, "H");
    // E, F3 R, F4 H, then F-spec: the last item is "Aktywne ewidencje"; there R (the second of E, R, H).
    type({key::F3, key::F4, 'F', key::End, key::Enter, key::Home, key::Down, key::Enter});
    // R has moved from slot 2 to the top, so the stack is E, H, R and three Esc keys are needed: R
    // to H, H to E, and out.
    type({key::Esc, key::Esc, key::Esc});
    EXPECT_EQ(run_group(key::F2), "ERHRHE");
    EXPECT_EQ(depths, (std::vector<int>{1, 2, 3, 3, 2, 1}));
    // R resumed in its own slot: the row it had recorded when it left (PR of R is 20); H and E too on return.
    EXPECT_EQ(resumed_rows, (std::vector<int>{0, 0, 0, 20, 30, 10}));
}

TEST_F(GroupRunner, SpecialFunctionMenuSwitchesAndRunsHotKeys) {
    add_register(key::F2, "E");
    add_register(key::F3, "R");
    int ran = 0;
    hr::HKEYADD(-11, {.action = block([&] {
                          ++ran;
                          return Value();
                      }),
                      .label = std::string("Druk")});
    type({'F', key::Home, key::Enter});             // the hot key, first item
    type({'F', key::Home, key::Down, key::Enter});  // R (E is on top and not offered)
    type({key::Esc, key::Esc});
    // E appears once before R, which shows that choosing the hot key ran its block and returned to
    // the same bar without restarting the register. The second Esc leaves E after the return from
    // R.
    EXPECT_EQ(run_group(key::F2), "ERE");
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(hr::register_groups().hot_keys.empty());
}

TEST_F(GroupRunner, MenuItemsOfRefusedEntriesCannotBeChosen) {
    add_register(key::F2, "E");
    add_register(key::F3, "R");
    int ran = 0;
    hr::HKEYADD(-11, {.action = block([&] {
                          ++ran;
                          return Value();
                      }),
                      .label = std::string("Druk"),
                      .condition = const_block(false)});
    hr::HKEYADD(-12, {.action = const_block(true)});  // no label: bound, not listed
    // Home and Enter pass over the disabled hot key to R.
    type({'F', key::Home, key::Enter, key::Esc, key::Esc});
    // Two Esc keys are consumed only if the menu really switched to R. Had Enter landed on the
    // refused hot key, R would be missing from the string or ran would have changed.
    EXPECT_EQ(run_group(key::F2), "ERE");
    EXPECT_EQ(ran, 0);
}

TEST_F(GroupRunner, RefusedSwitchesSayWhyAndStay) {
    struct Case {
        const char* what;
        // A false condition is refused without a word, a missing right with a message and one
        // tone. R has level 3: with granted 4 the test 3 >= 4 fails, with granted 3 it passes. A
        // refused switch leaves E running, so one Esc ends the group; a granted one needs a
        // second.
        rt::BlockRef condition;
        double granted;       // USER_RIGHT(n) allows n >= granted
        std::string message;  // "" silent
        std::string started;
        int escapes;
    } cases[] = {
        {"condition false: silently nothing", const_block(false), 0, "", "E", 1},
        {"no right", {}, 4, "Brak uprawnień do wykonania funkcji"_cp, "E", 1},
        {"right granted", {}, 3, "", "ERE", 2},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        hr::EWGRCLEAR();
        started.clear();
        // The message line and the recorded tones outlast a group, so both are cleared here;
        // otherwise a silent case could read the message of the case before it.
        rt::reset_message_line();
        in().clear_tones();
        granted_level = cs.granted;
        add_register(key::F2, "E");
        add_register(key::F3, "R", cs.condition, 3);
        type({key::F3});
        for (int i = 0; i < cs.escapes; ++i) type({key::Esc});
        EXPECT_EQ(run_group(key::F2), cs.started);
        EXPECT_EQ(rt::message_line_text(), cs.message);
        EXPECT_EQ(in().tones().size(), cs.message.empty() ? 0u : 1u);
        EXPECT_EQ(pending_keys(), 0u);
    }
}

TEST_F(GroupRunner, AKeyWithoutEntryIsRefused) {
    rt::reset_message_line();
    EXPECT_FALSE(hr::CONDRIGHT(nullptr));
    EXPECT_EQ(rt::message_line_text(), "Błędny opis ewidencji/funkcji"_cp);
    EXPECT_EQ(in().tones().size(), 1u);
    // A hot key removed while its key is bound.
    rt::reset_message_line();
    add_register(key::F2, "E");
    auto action = hr::GETEWID(key::F2)->action;
    hr::EWGRADD(key::F2, {.action = block([&, action] {
                              hr::HKEYADD(-11, {.action = const_block(true)});
                              // The order matters. SET_T binds the key while its entry is still in
                              // the table; deleting the entry afterwards leaves the binding, so
                              // the typed key reaches its handler and finds no entry to run.
                              hr::SET_T();
                              hr::HKEYDEL(-11);
                              return rt::eval_block(Value(action));
                          }),
                          .label = std::string("E")});
    type({-11, key::Esc});
    EXPECT_EQ(run_group(key::F2), "E");
    EXPECT_EQ(rt::message_line_text(), "Błędny opis ewidencji/funkcji"_cp);
}

TEST_F(GroupRunner, ActiveRegistersChecksTheChosenRegisterFirst) {
    bool family_allowed = true;
    add_register(key::F2, "E");
    // The condition is evaluated anew at each question. It is true when F3 is pressed in E, and
    // H's action turns it false as it starts, so the later choice of R from the menu is refused.
    add_register(key::F3, "R", block([&] { return Value(family_allowed); }));
    add_register(key::F4, "H");
    auto action = hr::GETEWID(key::F4)->action;
    hr::EWGRADD(key::F4, {.action = block([&, action] {
                              family_allowed = false;  // no employee shown any more, say
                              return rt::eval_block(Value(action));
                          }),
                          .label = std::string("H")});
    // E, F3 R, F4 H; in H "Aktywne ewidencje" -> R is refused and H stays; Esc goes back along the stack.
    type({key::F3, key::F4, 'F', key::End, key::Enter, key::Home, key::Down, key::Enter});
    type({key::Esc, key::Esc, key::Esc});
    // R is started once more although its condition is still false: going back with Esc does not
    // ask the condition, unlike a switch. The depths 3, 2, 1 also show that the refused choice
    // left the order E, R, H alone.
    EXPECT_EQ(run_group(key::F2), "ERHRE");
    EXPECT_EQ(depths, (std::vector<int>{1, 2, 3, 2, 1}));
    EXPECT_EQ(pending_keys(), 0u);
}

TEST_F(GroupRunner, HotKeyMenuRefusesALostRightWithAFullStop) {
    add_register(key::F2, "E");
    int ran = 0;
    // The hot key is added by the register as it starts (the table is emptied after each register).
    auto action = hr::GETEWID(key::F2)->action;
    // Adding the hot key from inside the action puts it into the table while E is running, before
    // the bar offers its menu.
    hr::EWGRADD(key::F2, {.action = block([&, action] {
                              hr::HKEYADD(-11, {.action = block([&] {
                                                    ++ran;
                                                    return Value();
                                                }),
                                                .label = std::string("Druk"),
                                                .level = 2});
                              return rt::eval_block(Value(action));
                          }),
                          .label = std::string("E")});
    // Allowed when the menu is built, refused when chosen.
    hr::RegisterServices rights = hr::register_services();
    // The first question is granted and later ones are refused. This relies on the menu being the
    // first to ask: starting E through EWGRDO must not ask for a right, or the hot key would
    // already be disabled in the menu.
    rights.user_right = [this](int) { return ++right_asks == 1; };
    hr::set_register_services(std::move(rights));
    type({'F', key::Home, key::Enter, key::Esc});
    EXPECT_EQ(run_group(key::F2), "E");
    EXPECT_EQ(ran, 0);
    // This text ends with a full stop, while the refusal of a register switch has none. The two
    // messages are separate strings, and the comparison is exact.
    EXPECT_EQ(rt::message_line_text(), "Brak uprawnień do wykonania funkcji."_cp);
}

TEST_F(GroupRunner, HotKeysRunWhileTheBarWaitsWithTheEngineKeysReleased) {
    std::string calls;
    add_register(key::F2, "E");
    auto action = hr::GETEWID(key::F2)->action;
    int ran = 0;
    bool allowed = true;
    hr::EWGRADD(key::F2, {.action = block([&, action] {
                              hr::HKEYADD(-11, {.action = block([&] {
                                                    ++ran;
                                                    // The block looks at the binding of Home at the
                                                    // moment it runs and writes down what it finds, so
                                                    // the check covers the state during the call rather
                                                    // than before or after it.
                                                    calls += c().key_block(key::Home) ? "bound" : "released";
                                                    // Turning the condition off from within the first
                                                    // run makes the second press of the same key the
                                                    // refused one, so ran stays at 1 without a tone. The
                                                    // entry has no label, which keeps it out of the menu
                                                    // but not off the key.
                                                    allowed = false;
                                                    return Value();
                                                }),
                                                .condition = block([&] { return Value(allowed); })});
                              return rt::eval_block(Value(action));
                          }),
                          .label = std::string("E")});
    // Shift+F2 runs; then its condition fails and it does nothing, silently; Esc ends.
    type({-11, -11, key::Esc});
    EXPECT_EQ(run_group(key::F2), "E");
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(calls, "released");
    EXPECT_TRUE(in().tones().empty());
}

TEST_F(GroupRunner, EndDropsKeysAndPutsBackWhatOthersBound) {
    // A binding another module made on a key that is not in the tables stays.
    bool other = false;
    // Key -20 has no entry in either table, so the group has no claim on it. Releasing keys must
    // be limited to those the group bound itself; clearing the keyboard bindings wholesale would
    // drop this one.
    c().set_key(-20, [&](const rt::KeyCallContext&) { other = true; });
    add_register(key::F2, "E");
    type({key::Esc});
    run_group(key::F2);
    ASSERT_NE(c().key_block(-20), nullptr);
    EXPECT_EQ(c().key_block(key::F2), nullptr);
}

TEST_F(GroupRunner, OutsideAGroupTheKeysAreTheLocalHooks) {
    std::string calls;
    // The present hooks are copied and just the local pair is replaced. With no group running,
    // SET_T and UNSET_T call that pair once each, and F3 stays unbound although it has an entry in
    // the register table.
    auto h = hr::register_hooks();
    h.local_set = [&] { calls += "S"; };
    h.local_unset = [&] { calls += "U"; };
    hr::set_register_hooks(h);
    hr::EWGRADD(key::F3, {.label = std::string("R")});
    hr::SET_T();
    hr::UNSET_T();
    EXPECT_EQ(calls, "SU");
    EXPECT_EQ(c().key_block(key::F3), nullptr);
    // Hot keys put back by HKEYSET are bound at once, group or not.
    hr::HKEYSET(rt::eval_text("{{-11, {NIL, NIL, 6, NIL, \"\"}}}"));
    EXPECT_NE(c().key_block(-11), nullptr);
    // NIL empties the table and also releases the keys of the entries that were in it. Without
    // that step the key would stay bound with no entry behind it.
    hr::HKEYSET(Value());
    EXPECT_EQ(c().key_block(-11), nullptr);
}

TEST_F(GroupRunner, AnErrorInARegisterEndsTheGroupState) {
    hr::EWGRADD(key::F2, {.action = block([]() -> Value { throw std::runtime_error("boom"); }), .label = "E"});
    // The exception passes through EWGRDO to the caller, and the depth is back at 0 by then. A
    // depth left at 1 would make later calls behave as if a group were still running.
    EXPECT_THROW(hr::EWGRDO(Value::integer(key::F2)), std::runtime_error);
    EXPECT_EQ(hr::register_groups().depth, 0);
    // A register without an action is the runtime's error, not a silent no-op.
    hr::EWGRADD(key::F3, {.label = std::string("R")});
    EXPECT_THROW(hr::EWGRDO(Value::integer(key::F3)), rt::Error);
    // Not a number: nothing runs.
    hr::EWGRDO(Value("x"));
}

// ---------------------------------------------------------------- the stack around a real table

class GroupTable : public GroupRunner {
protected:
    void SetUp() override {
        GroupRunner::SetUp();
        rt::dbf::install_workareas();
        auto& ws = rt::dbf::Workspace::instance();
        const std::string dbf = (tmp_ / "prac.dbf").string();
        rt::dbf::Workspace::create(dbf, {{"NR", 'C', 3}});
        ws.use(10, dbf, "PRAC", rt::dbf::OpenOptions{});
        auto& wa = ws.area(10);
        // Record n holds NR 113 - n: record 1 is "112" and record 12 is "101". Position p in the
        // index order is therefore record 13 - p, which the later tests use to reach a record
        // directly.
        for (int i = 12; i >= 1; --i) {  // reversed, so the index order differs from the natural one
            wa.append_blank();
            wa.put("NR", Value(std::to_string(100 + i)));
            wa.unlock_all();
        }
        rt::dbf::IndexSpec spec;
        spec.key = "NR";
        wa.order_create((tmp_ / "prac.ntx").string(), spec);
        ws.select(10);
    }
    rt::dbf::WorkArea& area() { return rt::dbf::Workspace::instance().area(10); }
    std::string nr() { return area().get("NR").text(); }

    // A per-employee stand-in: selects the employee table, prolog, moves `steps` records, bar, epilog.
    void add_employee_register(int k, const std::string& name, int steps) {
        // The prolog either restores the position kept in the slot or takes the table as it
        // stands, and its result adds the "*" to the name. NR is read right after it, before the
        // register moves on, so seen holds where a register started. The area is selected again
        // before the epilog because the bar may have left another one current.
        hr::EWGRADD(k, {.action = block([this, name, steps] {
                            rt::PrivateScope scope;
                            scope.declare("GO_TOP", Value(true));
                            rt::dbf::Workspace::instance().select(10);
                            bool restored = hr::EWGRPROLOG();
                            seen.push_back(name + (restored ? "*" : "") + nr());
                            area().skip(steps);
                            run_bar();
                            rt::dbf::Workspace::instance().select(10);
                            hr::EWGREPILOG();
                            return Value();
                        }),
                        .label = name});
    }

    testsupport::TempDir tmp_;
    std::vector<std::string> seen;
};

TEST_F(GroupTable, ReturningRegistersFindTheEmployeeTheyLastShowed) {
    area().go_top();  // 101
    add_employee_register(key::F2, "E", 1);
    add_employee_register(key::F3, "R", 2);
    add_employee_register(key::F4, "H", 3);
    // The three Esc keys lead from H to R, from R to E, and out. H leaves the table on 107, so
    // without the restored position R would start there instead of on 104.
    type({key::F3, key::F4, key::Esc, key::Esc, key::Esc});
    run_group(key::F2);
    // E shows 101 and leaves on 102; R starts there, leaves on 104; H on 104 -> 107; back in R: 104, as it left it
    // (the prolog puts back the order and record), then 106; back in E: 102.
    EXPECT_EQ(seen, (std::vector<std::string>{"E101", "R102", "H104", "R*104", "E*102"}));
}

TEST_F(GroupTable, PositionPlacesTheCurrentRecordOnThePage) {
    struct Case {
        const char* what;
        int wp, wk, lin;
        int pos;          // in the index order; 0: end of file
        long scope_last;  // records above it are out of the register (0: no scope)
        int pr;
    } cases[] = {
        {"first record on the top row", 4, 8, 1, 1, 0, 0},
        {"a full page follows", 4, 8, 1, 5, 0, 0},
        {"three follow: the page ends with the last", 4, 8, 1, 9, 0, 1},
        {"the last record on the last row", 4, 8, 1, 12, 0, 4},
        {"two lines a record", 4, 13, 2, 11, 0, 3},
        {"fewer records than a page", 4, 23, 1, 12, 0, 11},
        {"the register ends before the table", 4, 8, 1, 5, 6, 3},
        {"one-record window", 4, 4, 1, 12, 0, 0},
        {"end of file", 4, 8, 1, 0, 0, 0},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        // A scope_last of 0 means no limit. Otherwise end of file is tested before NR is read, and
        // NR minus 100 gives the position: with a limit of 6, "106" belongs to the register and
        // "107" does not.
        auto in_register = [this, last = cs.scope_last] {
            return last == 0 || (!area().eof() && std::stol(area().get("NR").text()) - 100 <= last);
        };
        rt::PrivateScope scope;
        // PR starts at -1, a row that is not expected in the table of cases, so a case expecting 0
        // passes only if POZYCJA really wrote the value.
        scope.declare("PR", Value::integer(-1));
        if (cs.pos) {
            // Position 9 gives record 4, which holds NR 109.
            area().go_to(static_cast<std::uint32_t>(13 - cs.pos));  // NR 100 + position, appended in reverse
        } else {
            // Skipping one record past the bottom reaches end of file, the state expressed by
            // position 0.
            area().go_bottom();
            area().skip(1);
        }
        const auto here = area().recno();
        // The first argument is the number of records on a page: rows 4 to 8 at one line give 5,
        // rows 4 to 13 at two lines also give 5. With n records following, the row is page - 1 -
        // n, held between 0 and the number of records before it. Position 9 has 3 following: 5 - 1
        // - 3 = 1. On a page of 20 the last record would get 19, but only 11 records precede it,
        // so 11.
        hr::POZYCJA((cs.wk - cs.wp + 1) / cs.lin, in_register);
        EXPECT_EQ(rt::memvars().find("PR")->number(), cs.pr);
        EXPECT_EQ(area().recno(), here) << "the record pointer stays";
    }
}

TEST_F(GroupTable, SwitchRecordsTheRegisterStateInTheTopSlot) {
    add_register(key::F2, "E");
    add_register(key::F3, "R");
    Value scope_block = Value(rt::compile_block("{|| \"1\"}"));
    auto action = hr::GETEWID(key::F2)->action;
    std::vector<Value> slots;
    hr::EWGRADD(key::F2, {.action = block([&, action] {
                              rt::PrivateScope scope;
                              // S_F is declared in the wrapper and PR in the inner action, and
                              // both are private variables that end with their scope. The slot
                              // must therefore be filled when the switch key is pressed, while
                              // both still exist; by the time the slot is copied below, E's PR is
                              // already gone.
                              scope.declare("S_F", scope_block);
                              area().go_to(3);
                              Value r = rt::eval_block(Value(action));
                              // E runs twice, at the start and on the return from R, so two copies
                              // are collected. The checks use the first, taken right after the
                              // switch to R. E is the bottom register, hence stack[0].
                              slots.push_back(hr::register_groups().stack[0].to_array());
                              return r;
                          }),
                          .label = std::string("E")});
    type({key::F3, key::Esc, key::Esc});
    run_group(key::F2);
    ASSERT_FALSE(slots.empty());
    // {key, parent order, parent record, PR, S_F, area, other order, other record, -, area on return, focus}
    const auto& s = slots[0].array_items();
    ASSERT_EQ(s.size(), 11u);
    EXPECT_EQ(s[0].number(), key::F2);
    EXPECT_EQ(s[1].number(), 0);  // no form engine: nothing to resume from
    EXPECT_EQ(s[2].number(), 0);
    EXPECT_EQ(s[3].number(), 10);  // PR of E
    EXPECT_TRUE(s[4] == scope_block);
    EXPECT_EQ(s[5].number(), 10);  // the table's work area was current
    EXPECT_EQ(s[10].number(), 1);
    // A cleared slot after the group.
    EXPECT_EQ(hr::register_groups().stack[0].to_array().array_items().size(), 4u);
}

TEST_F(GroupTable, StartResumesASavedPositionOnceElsePlacesTheRecord) {
    hr::EWGRADD(key::F2, {.action = block([&] {
                              rt::PrivateScope scope;
                              scope.declare("PR", Value::integer(0));
                              scope.declare("S_F", Value());
                              scope.declare("GO_TOP", Value(true));
                              // As the form engine would have left it: order 1, the record of NR 109, row 2.
                              hr::StackSlot saved = hr::StackSlot::fresh(key::F2);
                              // The saved state names order 1, record 4 (NR 109) and row 2. The
                              // scope is stored as expression text, quotes included: "10" covers
                              // NR 101 to 109, so the saved record lies inside it.
                              saved.order = 1;
                              saved.recno = 13 - 9;
                              saved.row = 2;
                              saved.scope = Value("\"10\"");
                              // SETIMAGE replaces the running register's slot and hands back the
                              // previous one, whose order is still 0. The order and record are
                              // then deliberately moved away, so the values found after
                              // STARTGREWID can only come from the saved slot.
                              EXPECT_EQ(hr::SETIMAGE(saved)->order, 0);
                              area().set_order(0);
                              area().go_top();
                              hr::STARTGREWID();
                              EXPECT_EQ(nr(), "109");
                              EXPECT_EQ(area().order(), 1);
                              EXPECT_EQ(rt::memvars().find("PR")->number(), 2);
                              EXPECT_EQ(rt::memvars().find("S_F")->text(), "\"10\"");
                              EXPECT_FALSE(rt::memvars().find("GO_TOP")->logical());
                              // Used once: the next start places the record by the page rule (no engine runs
                              // here: a page of one record, so the top row).
                              hr::STARTGREWID();
                              EXPECT_EQ(rt::memvars().find("PR")->number(), 0);
                              // A saved record out of the scope goes to the scope's first record.
                              saved.order = 1;
                              // The scope "11" covers 110 to 112 and the saved record is still NR
                              // 109, so it cannot be resumed and the start lands on 110. The slot
                              // has to be set again, since the earlier start used it up.
                              saved.scope = Value("\"11\"");
                              hr::SETIMAGE(saved);
                              hr::STARTGREWID();
                              EXPECT_EQ(nr(), "110");
                              return Value();
                          }),
                          .label = std::string("E")});
    // The action returns without reading a key, so the last key is set by hand; Enter makes the
    // runner end the group.
    c().set_last_key(key::Enter);
    hr::EWGRDO(Value::integer(key::F2));
    // No group: nothing to replace, and the record is placed.
    EXPECT_FALSE(hr::SETIMAGE(hr::StackSlot::fresh(1)));
}

TEST_F(GroupRunner, StackQueriesAndTheRecordOnlyOnASwitch) {
    add_register(key::F2, "E");
    add_register(key::F3, "R");
    std::vector<std::string> seen;
    auto action = hr::GETEWID(key::F3)->action;
    hr::EWGRADD(key::F3, {.action = block([&, action] {
                              rt::PrivateScope scope;
                              scope.declare("PR", Value::integer(7));
                              auto row = [] { return hr::register_groups().stack[1].row; };
                              // Three calls, of which just the one with true counts as a switch
                              // and writes to the slot. R is the second register, so its slot is
                              // stack[1]. The row stored is PR, 7, and not the number passed to
                              // the call.
                              hr::ENDEWID(5);
                              hr::ENDEWID(9, false);
                              seen.push_back("not recorded " + std::to_string(row()));
                              hr::ENDEWID(9, true);
                              seen.push_back("recorded " + std::to_string(row()));
                              // E counts as active while it lies below the top, and R alone is on
                              // top. H is not in the stack. The string ends in "wrong" if either
                              // of the last two questions is answered with yes.
                              seen.push_back(std::string(hr::ISACTIV(key::F2) ? "E active " : "") +
                                             (hr::ISONTOP(key::F3) ? "R on top " : "") +
                                             (hr::ISONTOP(key::F2) || hr::ISACTIV(key::F4) ? "wrong" : ""));
                              // R's new action does not wait for a key, so Esc is set as the last
                              // key to send the runner back to E. The typed Esc then ends E, and
                              // the result is "EE" because this action does not record itself in
                              // started.
                              c().set_last_key(key::Esc);
                              return Value();
                          }),
                          .label = std::string("R")});
    type({key::F3, key::Esc});
    EXPECT_EQ(run_group(key::F2), "EE");
    EXPECT_EQ(seen, (std::vector<std::string>{"not recorded 0", "recorded 7", "E active R on top "}));
}

TEST_F(GroupRunner, RunActionChecksTheEntryAndOffModiHidesItems) {
    hr::register_group_functions(rt::functions());
    // With the limit at 3 the default level 6 passes and level 2 is refused. A false condition
    // gives no message but leaves an Esc in the keyboard; the other cases leave none.
    granted_level = 3;
    rt::eval_text("(N := 0)");
    struct Case {
        const char* entry;
        bool result;
        int runs;
        std::string message;
        bool esc;
    } cases[] = {
        {"{{|| N++}, \"X\", 6, {|| .T.}, \"\"}", true, 1, "", false},
        {"{{|| N++}, \"X\", 2, {|| .T.}, \"\"}", false, 0, "Brak uprawnień do wykonania funkcji"_cp, false},
        {"{{|| N++}, \"X\", 6, {|| .F.}, \"\"}", false, 0, "", true},
        {"\"nie tablica\"", false, 0, "Błędny opis ewidencji/funkcji"_cp, false},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.entry);
        rt::reset_message_line();
        rt::eval_text("(N := 0)");
        // An Esc left by one case would be read by the next, so the keyboard is emptied first. The
        // short inkey below then takes the Esc if there is one and gives up quickly if not.
        c().clear_typeahead();
        EXPECT_EQ(rt::eval_text(std::string("RUN_ACTION(") + cs.entry + ")").logical(), cs.result);
        EXPECT_EQ(rt::eval_text("N").number(), cs.runs);
        EXPECT_EQ(rt::message_line_text(), cs.message);
        EXPECT_EQ(c().inkey(0.001) == key::Esc, cs.esc);
    }
    rt::eval_text("(AM_K := {\"Szukaj\", \"Dopisz\", \"Kasuj\"})");
    rt::eval_text("OFF_MODI(4, {2, 3, 9})");  // allowed: nothing changes
    EXPECT_EQ(rt::eval_text("AM_K[2]").text(), "Dopisz");
    // Level 2 is below the limit of 3, so the listed items are replaced by 0, which is a number
    // where a text stood. Item 1 is not listed and keeps its text, and index 9 lies beyond the
    // three items and is ignored.
    rt::eval_text("OFF_MODI(2, {2, 3, 9})");
    EXPECT_EQ(rt::eval_text("AM_K[1]").text(), "Szukaj");
    EXPECT_EQ(rt::eval_text("AM_K[2]").number(), 0);
    EXPECT_EQ(rt::eval_text("AM_K[3]").number(), 0);
}

// ---------------------------------------------------------------- help text and key names

TEST(GroupHelp, KeyHelpListsLabelledHotKeysThenRegisters) {
    // The hook writes into this map by reference, so the help text can be checked without a help
    // file. Hot keys come before registers, and -12 has no label and is left out.
    std::map<std::string, std::string> store;
    hr::FormHooks h;
    h.put_help_text = [&](const std::string& n, const std::string& t) { store[n] = t; };
    hr::set_form_hooks(h);
    hr::HKEYADD(-11, {.label = std::string("Druk")});
    hr::HKEYADD(-12, {});
    hr::EWGRADD(-2, {.label = std::string("Rodzina")});
    hr::EWGRDESCRIPT();
    std::string rule;
    for (int i = 0; i < 76; ++i) rule += "─"_cp;
    // Key names are padded to 10 columns: "Shift+F2" takes 2 spaces and "F3" takes 8. "Druk" has
    // its 3 dots because "Rodzina", with 7 characters, sets the width of both tables. The last
    // line has no line end after it. This name is the default when none is passed.
    EXPECT_EQ(store["KLAWISZEFUNKCYJNE"],
              "Klawisze funkcyjne\r\n" + rule + "\r\nShift+F2  Druk...\r\n" + rule + "\r\nF3        Rodzina");
    hr::EWGRDESCRIPT("INNE");
    EXPECT_EQ(store.count("INNE"), 1u);
}

// Function keys run in tens: -1 to -9 are F2 to F10, then -10, -20 and -30 start the Shift, Ctrl
// and Alt rows, while F11 and F12 follow in pairs from -40 to -47. The ALT letters follow the
// keyboard rows, so the codes between rows, such as 282, 295 and 299, give "". Code 23 lies among
// the CTRL letters but is named Ctrl+End.
TEST(GroupKeys, KeyNames) {
    struct Case {
        int code;
        std::string name;
    } cases[] = {
        {0, ""},          {28, "F1"},         {32, "[Spacja]"},   {281, "ALT+P"},     {305, "ALT+N"},
        {274, "ALT+E"},   {401, "Ctrl+\x19"}, {397, "Ctrl+\x18"}, {30, "Ctrl+PgDn"},  {31, "Ctrl+PgUp"},
        {23, "Ctrl+End"}, {29, "Ctrl+Home"},  {-1, "F2"},         {-9, "F10"},        {-40, "F11"},
        {-41, "F12"},     {-10, "Shift+F1"},  {-19, "Shift+F10"}, {-42, "Shift+F11"}, {-43, "Shift+F12"},
        {-20, "Ctrl+F1"}, {-29, "Ctrl+F10"},  {-44, "Ctrl+F11"},  {-45, "Ctrl+F12"},  {-30, "Alt+F1"},
        {-39, "Alt+F10"}, {-46, "Alt+F11"},   {-47, "Alt+F12"},   {1, "CTRL+A"},      {22, "CTRL+V"},
        {24, "CTRL+X"},   {26, "CTRL+Z"},     {272, "ALT+Q"},     {273, "ALT+W"},     {280, "ALT+O"},
        {286, "ALT+A"},   {294, "ALT+L"},     {300, "ALT+Z"},     {306, "ALT+M"},     {27, ""},
        {-48, ""},        {282, ""},          {295, ""},          {299, ""},          {307, ""},
        {1001, ""},
    };
    for (const auto& cs : cases) EXPECT_EQ(hr::FKEYDESC(cs.code), cs.name) << cs.code;
    // By name: anything that is not a whole number gives "".
    hr::register_group_functions(rt::functions());
    EXPECT_EQ(rt::eval_text("FKEYDESC(-2)").text(), "F3");
    EXPECT_EQ(rt::eval_text("FKEYDESC(\"F3\")").text(), "");
    EXPECT_EQ(rt::eval_text("FKEYDESC(NIL)").text(), "");
    EXPECT_EQ(rt::eval_text("FKEYDESC(1.5)").text(), "");
    // These numbers are whole but do not fit a 32-bit int; 2^31 is one above its maximum.
    // Converting such a double to int is undefined in C++, so the range has to be tested before
    // the conversion.
    for (const char* wild : {"FKEYDESC(10^20)", "FKEYDESC(-(10^20))", "FKEYDESC(2^31)"})
        EXPECT_EQ(rt::eval_text(wild).text(), "") << wild;
    // A key outside the range is simply not found by a getter, but adding an entry under it is an
    // error, since there would be no key to store it under.
    EXPECT_TRUE(rt::eval_text("GETEWID(10^20)").is_nil());
    EXPECT_THROW(rt::eval_text("EWGRADD(10^20, {|| 1})"), rt::Error);
    for (double wild : {std::nan(""), std::numeric_limits<double>::infinity(), -1e300})
        EXPECT_FALSE(hr::groups_detail::int_of(Value::number(wild))) << wild;
    // The fraction is cut off towards zero, giving -31 and not -32. FKEYDESC is stricter and
    // answers "" for 1.5.
    EXPECT_EQ(hr::groups_detail::int_of(Value::number(-31.7)), -31);
}

}  // namespace
