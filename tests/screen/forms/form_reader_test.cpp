// Forms driven through the headless console: typing, moving, checks, buttons, drop-downs, the clipboard, nesting.
#include "screen/forms/form_reader.hpp"

#include <gtest/gtest.h>

#include "common/alert_hook.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/forms/form_checks.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_hooks.hpp"

namespace {

using namespace hr;
using rt::ExitState;
using rt::GetSetBlock;
using rt::Value;
using rt::operator""_cp;
namespace key = rt::key;

class FormTest : public ::testing::Test {
protected:
    rt::HeadlessConsole h;
    rt::ConsoleInstall install{h.console()};
    std::vector<std::string> alerts;

    void SetUp() override {
        set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
    }
    std::string screen(int row, int col, int len) { return h->screen_bytes(row, col, len); }
    rt::HeadlessBackend& in() { return h.input(); }
    // Clicks in a row on the same cell would make a double click: a pause keeps them apart.
    void click(int row, int col, int code = key::LeftDown) {
        in().push_pause(600);
        in().push_mouse(code, row, col);
    }
    bool read(FormFields& f, ReadModalOptions o = {}) { return READMODAL(f, o); }
};

BGetRef field(Value& var, int row, int col, std::string picture = {}, std::string name = "F") {
    return ALERTGET(GetSetBlock::of(var), name, std::move(picture), {}, {}, {}, {}, {}, {}, row, col);
}

TEST_F(FormTest, TypingIntoTextNumberDateAndPictureFields) {
    Value name("          "), amount = Value::number(0, 9, 2), date{rt::Date()}, code("     ");
    FormFields f{field(name, 1, 10), field(amount, 2, 10, "@E 999999.99"), field(date, 3, 10),
                 field(code, 4, 10, "@R 99-999")};
    in().push_text("Nowak");
    in().push_key(key::Enter);
    in().push_text("1234,5");
    in().push_key(key::Enter);
    in().push_text("20240315");  // a full date moves on by itself
    in().push_text("00950");     // and so does the full code, the last field: the form ends
    EXPECT_TRUE(read(f));
    EXPECT_EQ(name.text(), "Nowak     ");
    EXPECT_DOUBLE_EQ(amount.number(), 1234.5);
    EXPECT_EQ(rt::display_text(date), "2024.03.15");
    EXPECT_EQ(code.text(), "00950");
    EXPECT_EQ(screen(2, 10, 9), "  1234,50");
    EXPECT_EQ(screen(3, 10, 10), "2024.03.15");
    EXPECT_EQ(screen(4, 10, 6), "00-950");
}

TEST_F(FormTest, NothingTypedIsNotUpdatedAndEscUndoes) {
    Value a("abc"), b("def");
    FormFields f{field(a, 0, 0), field(b, 1, 0)};
    in().push_keys({key::Enter});
    in().push_text("xy");
    in().push_key(key::Esc);
    EXPECT_FALSE(read(f));
    EXPECT_EQ(b.text(), "def");
    EXPECT_EQ(h->last_key(), key::Esc);
}

TEST_F(FormTest, EscDoesNothingWithEscapeOff) {
    rt::read_settings().escape = false;
    Value a("abc "), b("def ");
    FormFields f{field(a, 0, 0), BUTTONOK(), field(b, 2, 0)};
    in().push_text("x");
    in().push_keys({key::Esc, key::Down});  // in a field: the typed text stays
    in().push_keys({key::Esc, key::Down});  // on a button: nothing either
    in().push_text("y");
    in().push_keys({key::Esc, key::PgDn});
    EXPECT_TRUE(read(f));
    EXPECT_EQ(a.text(), "xbc ");
    EXPECT_EQ(b.text(), "yef ");
    EXPECT_NE(last_form_exit(), ExitState::Escape);
}

TEST_F(FormTest, TheFinalPassAsksEveryCheckOnTheValueHeld) {
    // Field A: an amount checked by RANGECHECK 1000..50000; field B: required (NKONTRW). What is typed into A, then
    // PgDn from B; whether the form ends saved, and on which field the form stood when it ended.
    struct Case {
        const char* what;
        double start_a;
        const char* start_b;
        std::vector<int> keys;  // into A first
        bool check_all;
        bool saved;
        double end_a;
        std::string reason;  // on the message line after the first PgDn ("" none)
    } cases[] = {
        {"untouched, start values pass", 2500, "X ", {key::Down, key::PgDn}, false, true, 2500, ""},
        {"untouched out of range: not the form's doing", 10, "X ", {key::Down, key::PgDn}, true, true, 10, ""},
        {"changed within range", 2500, "X ", {'3', '0', '0', '0', key::Enter, key::PgDn}, true, true, 3000, ""},
        {"refused, let through, caught at the end",
         2500,
         "X ",
         {'-', '5', key::Enter, key::Enter, key::PgDn, key::Esc},
         true,
         false,
         -5,
         "Wartość spoza zakresu 1000 - 50000"},
        {"refused without the check-all flag too",
         2500,
         "X ",
         {'-', '5', key::Enter, key::Enter, key::PgDn, key::Esc},
         false,
         false,
         -5,
         "Wartość spoza zakresu 1000 - 50000"},
        {"an empty required field never visited",
         2500,
         "  ",
         {key::PgDn, key::Enter, key::Esc},
         false,
         false,
         2500,
         "Pole musi być wypełnione!"},
    };
    for (const auto& cs : cases) {
        Value a = Value::number(cs.start_a, 10, 2), b(cs.start_b);
        FormFields f{field(a, 0, 0, "999999.99", "A"), field(b, 1, 0, {}, "B")};
        f[0]->valid_check = [](BGet& g, bool) {
            return RANGECHECK(g, Value::number(1000, 4, 0), Value::number(50000, 5, 0));
        };
        f[1]->valid_check = [](BGet& g, bool) { return NKONTRW(g); };
        std::string seen;
        h->set_key(key::F10, [&](const rt::KeyCallContext&) { seen = rt::cp852_to_utf8(h->screen_bytes(24)); });
        for (int k : cs.keys) {
            if (k == key::Esc) in().push_key(key::F10);  // what the line says when the form came back
            in().push_key(k);
        }
        ReadModalOptions o;
        o.check_all = cs.check_all;
        alerts.clear();
        read(f, o);
        h->set_key(key::F10, {});
        EXPECT_EQ(last_form_exit() != ExitState::Escape, cs.saved) << cs.what;
        EXPECT_DOUBLE_EQ(a.number(), cs.end_a) << cs.what;
        if (!cs.reason.empty()) {
            EXPECT_NE(seen.find(cs.reason), std::string::npos) << cs.what << ": " << seen;
        }
        EXPECT_EQ(in().pending(), 0u) << cs.what;
    }
}

TEST_F(FormTest, TabKeepsWhatWasTypedAndAFullFieldKeepsItsCursor) {
    Value a("      "), b("    ");
    FormFields f{field(a, 0, 0, {}, "A"), field(b, 1, 0, {}, "B")};
    // B refuses "zzzz": typed full, it stays with the cursor on its last cell, where typing goes on.
    f[1]->valid_check = [](BGet& g, bool) { return field_value(g).text() != "zzzz"; };
    in().push_text("abc");
    in().push_key(key::Tab);
    in().push_text("zzzz");
    in().push_text("y");
    in().push_key(key::Enter);
    read(f);
    EXPECT_EQ(a.text(), "abc   ");
    EXPECT_EQ(b.text(), "zzzy");
}

TEST_F(FormTest, ArrowsPgUpPgDnAndTheEnds) {
    Value a("a"), b("b"), c("c");
    std::vector<std::string> visits;
    FormFields f{field(a, 0, 0, {}, "A"), field(b, 1, 0, {}, "B"), field(c, 2, 0, {}, "C")};
    for (auto& g : f)
        g->when_check = [&visits](BGet& x, bool) {
            visits.push_back(x.name);
            return true;
        };
    // Up on the first stays; Down twice; Down on the last stays; Up; Ctrl+End; Ctrl+Home; PgDn writes.
    in().push_keys({key::Up, key::Down, key::Down, key::Down, key::Up, key::CtrlEnd, key::CtrlHome, key::PgDn});
    read(f);
    EXPECT_EQ(visits, (std::vector<std::string>{"A", "A", "B", "C", "C", "B", "C", "A"}));
    visits.clear();
    in().push_keys({key::Enter, key::Enter, key::Enter});  // Enter on the last ends
    read(f);
    EXPECT_EQ(visits, (std::vector<std::string>{"A", "B", "C"}));
    visits.clear();
    in().push_keys({key::Down, key::PgUp});
    read(f);
    EXPECT_EQ(visits, (std::vector<std::string>{"A", "B"}));
}

TEST_F(FormTest, ExitAtEndsLetsUpLeaveTheFirstField) {
    Value a("a"), b("b");
    FormFields f{field(a, 0, 0), field(b, 1, 0)};
    READEXIT(true);
    in().push_key(key::Up);
    read(f);
    EXPECT_EQ(in().pending(), 0u);
}

TEST_F(FormTest, TabLooksUpAndCtrlF1PutsTheDefault) {
    Value a("    "), b("    ");
    FormFields f{field(a, 0, 0), field(b, 1, 0)};
    std::vector<bool> calls;
    f[0]->ext.value = [&](BGet& g, bool dflt) {
        calls.push_back(dflt);
        g.var_put(Value(dflt ? "DEF " : "LOOK"));
    };
    in().push_key(key::Tab);
    in().push_key(key::Enter);
    in().push_key(key::Up);
    in().push_key(rt::key::fkey(1, rt::ModCtrl));
    in().push_key(key::PgDn);
    EXPECT_TRUE(read(f));
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
    EXPECT_EQ(a.text(), "DEF ");
}

TEST_F(FormTest, MouseClicksMoveBetweenFieldsAndPlaceTheCursor) {
    Value a("aaaa"), b("bbbb");
    FormFields f{field(a, 3, 10), field(b, 5, 10)};
    click(5, 12);  // B, third column
    in().push_text("X");
    click(3, 11);  // back to A, second column
    in().push_text("Y");
    in().push_key(key::PgDn);
    EXPECT_TRUE(read(f));
    EXPECT_EQ(b.text(), "bbXb");
    EXPECT_EQ(a.text(), "aYaa");
}

TEST_F(FormTest, ClickOutsideTheFieldsGoesToTheMouseBlock) {
    Value a("aaaa");
    FormFields f{field(a, 3, 10)};
    std::vector<std::pair<int, int>> clicks;
    click(10, 40);
    in().push_key(key::PgDn);
    ReadModalOptions o;
    o.mouse = [&](int r, int c) { clicks.emplace_back(r, c); };
    read(f, o);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{10, 40}}));
}

TEST_F(FormTest, ClickOnTheEscLegendOfTheMenuLineEscapes) {
    Value a("aaaa");
    FormFields f{field(a, 5, 10)};
    in().push_text("zz");
    click(2, 5);
    EXPECT_FALSE(read(f));
    EXPECT_EQ(a.text(), "aaaa");
    EXPECT_EQ(h->last_key(), key::Esc);
}

TEST_F(FormTest, WhenRefusingSkipsTheFieldInTheDirectionOfTravel) {
    Value a("a"), b("b"), c("c");
    std::vector<std::string> visits;
    FormFields f{field(a, 0, 0, {}, "A"), field(b, 1, 0, {}, "B"), field(c, 2, 0, {}, "C")};
    f[1]->when_check = [](BGet&, bool) { return false; };
    for (int i : {0, 2})
        f[static_cast<std::size_t>(i)]->valid_check = [&visits](BGet& x, bool) {
            visits.push_back(x.name);
            return true;
        };
    in().push_keys({key::Down, key::Up, key::PgDn});
    read(f);
    // Leaving A, C and A again; PgDn then checks every field that has a check.
    EXPECT_EQ(visits, (std::vector<std::string>{"A", "C", "A", "A", "C"}));
}

TEST_F(FormTest, ValidRefusesOnceThenLetsGoWithoutTheCheckAllFlag) {
    Value a("  "), b("  ");
    FormFields f{field(a, 0, 0, {}, "A"), field(b, 1, 0, {}, "B")};
    f[0]->valid_check = [](BGet& g, bool) { return NKONTRW(g); };
    in().push_key(key::Enter);  // refused: the message, stays on A
    in().push_key(key::Enter);  // let through the second time
    in().push_text("x");
    in().push_key(key::PgDn);  // but the form does not end with A empty: it goes back there
    in().push_text("y");
    in().push_key(key::PgDn);
    EXPECT_TRUE(read(f));
    EXPECT_EQ(alerts, (std::vector<std::string>{"Pole musi być wypełnione!"_cp, "Pole musi być wypełnione!"_cp}));
    EXPECT_EQ(a.text(), "y ");
    EXPECT_EQ(b.text(), "x ");
}

TEST_F(FormTest, CheckAllCatchesAFieldNeverVisited) {
    Value a("a"), b("b"), c("  ");
    std::vector<bool> flags;
    FormFields f{field(a, 0, 0), field(b, 1, 0), field(c, 2, 0)};
    f[2]->valid_check = [&](BGet& g, bool flag) {
        flags.push_back(flag);
        return !rt::is_empty(field_value(g));
    };
    in().push_key(key::PgDn);  // the final pass stops on C
    in().push_text("ok");      // typed full: C is left, checked and the form ends (Enter on the last field)
    ReadModalOptions o;
    o.check_all = true;
    EXPECT_TRUE(read(f, o));
    EXPECT_EQ(c.text(), "ok");
    // The final pass (.T.), leaving C (.F.), and the final pass again after Enter on the last field.
    EXPECT_EQ(flags, (std::vector<bool>{true, false, true}));
}

TEST_F(FormTest, CheckAllChecksTheFieldsPassedOverOnTheWayToAForcedPosition) {
    Value a("a"), b("  "), c("c");
    FormFields f{field(a, 0, 0, {}, "A"), field(b, 1, 0, {}, "B"), field(c, 2, 0, {}, "C")};
    f[1]->valid_check = [](BGet& g, bool) { return !rt::is_empty(field_value(g)); };
    std::vector<std::string> visits;
    for (auto& g : f)
        g->when_check = [&visits](BGet& x, bool) {
            visits.push_back(x.name);
            return true;
        };
    visits.clear();
    click(2, 0);              // from A straight to C: B on the way is refused, the form goes there
    in().push_text("bb");     // fills B
    in().push_key(key::Esc);  // on C
    ReadModalOptions o;
    o.check_all = true;
    read(f, o);
    // A; the pass checks A and B (each through its when-check); B's reader; then C.
    EXPECT_EQ(visits, (std::vector<std::string>{"A", "A", "B", "B", "C"}));
    EXPECT_EQ(b.text(), "bb");
}

TEST_F(FormTest, DialogFormOfPlainGetsWithTheirRecord) {
    Value a("ab"), b("  ");
    auto plain = rt::Get::make(0, 0, GetSetBlock::of(a), "A");
    rt::Array rec(11);
    rec[3] = Value("Pole: ");
    plain->cargo = Value::array(rt::Array{Value::array(rec)});
    rt::GetList list{plain, field(b, 1, 0)};
    in().push_text("x");
    in().push_key(key::Enter);
    in().push_text("yz");  // the last field typed full ends the form
    EXPECT_TRUE(read_dialog_form(h.console(), list, 4, 3));
    EXPECT_EQ(a.text(), "xb");
    EXPECT_EQ(b.text(), "yz");
    EXPECT_EQ(screen(4, 3, 8), "Pole: xb");
    in().push_key(key::Esc);
    EXPECT_FALSE(read_dialog_form(h.console(), list, 4, 3));
}

TEST_F(FormTest, CheckAllChecksAgainOnlyWhenTheBufferChanged) {
    Value a("  "), b("b");
    int checks = 0;
    FormFields f{field(a, 0, 0), field(b, 1, 0)};
    f[0]->valid_check = [&](BGet& g, bool) {
        ++checks;
        return g.buffer() == "ok";
    };
    ReadModalOptions o;
    o.check_all = true;
    in().push_key(key::Down);  // refused
    in().push_key(key::Down);  // unchanged since: let through
    in().push_key(key::Esc);
    read(f, o);
    EXPECT_EQ(checks, 1);
    checks = 0;
    in().push_key(key::Down);  // refused
    in().push_text("x");
    in().push_key(key::Down);  // changed: checked again, refused
    in().push_key(key::Esc);
    read(f, o);
    EXPECT_EQ(checks, 2);
}

TEST_F(FormTest, BadDateKeepsTheField) {
    Value d{rt::Date()}, b("b");
    FormFields f{field(d, 0, 0), field(b, 1, 0)};
    in().push_text("20231301");  // no such month: stays
    in().push_key(key::Home);
    in().push_text("20231201");
    in().push_key(key::PgDn);
    read(f);
    EXPECT_EQ(rt::display_text(d), "2023.12.01");
}

// After a refused date the field shows what it will store and typing starts at its first cell; typed on from the
// end, a refused 2026.12.01 became "2026.12.02" and the rest of the date went into the next field.
TEST_F(FormTest, ARefusedDateIsTypedOverFromItsStart) {
    const rt::Date limit = rt::Date::from_ymd(2026, 11, 30);
    struct Case {
        const char* name;
        rt::Date start;
        const char* refused;  // a full date: the field is left at once, and refused
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"not a date", rt::Date::from_ymd(2023, 1, 15), "20231301", "2024", "2024.01.15"},
        {"refused by the check", rt::Date(), "20261201", "20261130", "2026.11.30"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Value d{k.start}, b("bbbb");
        FormFields f{field(d, 0, 0), field(b, 1, 0)};
        f[0]->valid_check = [&](BGet& g, bool) {
            const Value v = field_value(g);
            return v.date().empty() || v.date() <= limit;
        };
        in().push_text(k.refused);
        in().push_text(k.typed);
        in().push_key(key::PgDn);
        read(f);
        EXPECT_EQ(rt::display_text(d), k.stored);
        EXPECT_EQ(b.text(), "bbbb");
    }
}

TEST_F(FormTest, NumberWithThousandsEditsWithoutTheCommaAndShowsItAfterwards) {
    Value n = Value::number(1234.5, 10, 2);
    FormFields f{field(n, 0, 0, "999,999.99")};
    std::string while_editing;
    f[0]->valid_check = [&](BGet& g, bool final_pass) {
        if (!final_pass) while_editing = g.buffer();
        return true;
    };
    in().push_text("98765.4");
    in().push_key(key::Enter);
    read(f);
    EXPECT_DOUBLE_EQ(n.number(), 98765.4);
    EXPECT_EQ(while_editing.substr(0, 1), "▒"_cp);  // the comma's place is made up in front
    EXPECT_EQ(while_editing.find(','), std::string::npos);
    EXPECT_EQ(f[0]->picture(), "999,999.99");
    EXPECT_EQ(screen(0, 0, 10), " 98,765.40");
}

TEST_F(FormTest, EuropeanNumberWithThousandsKeepsItsFunctionPart) {
    Value n = Value::number(0, 10, 2);
    FormFields f{field(n, 0, 0, "@E 999,999.99")};
    std::string while_editing;
    f[0]->valid_check = [&](BGet& g, bool final_pass) {
        if (!final_pass) while_editing = g.buffer();
        return true;
    };
    in().push_text("1234,5");
    in().push_key(key::Enter);
    read(f);
    EXPECT_DOUBLE_EQ(n.number(), 1234.5);
    EXPECT_EQ(while_editing.substr(0, 1), "▒"_cp);
    EXPECT_EQ(f[0]->picture(), "@E 999,999.99");
    EXPECT_EQ(screen(0, 0, 10), "  1.234,50");
}

TEST_F(FormTest, KeyCheckRefusingDigitsUndoesTheKeyWithATone) {
    Value t("     ");
    FormFields f{field(t, 0, 0)};
    f[0]->ext.key_check = [](BGet& g) {
        Value v = g.var_get();
        return v.text().find_first_of("0123456789") == std::string::npos;
    };
    in().push_text("a1b");
    in().push_key(key::Enter);
    EXPECT_TRUE(read(f));
    EXPECT_EQ(t.text(), "ab   ");
    EXPECT_EQ(h.input().tones().size(), 1u);
}

// A hidden field: its place stays blank, the cursor passes over it both ways, a click there is no click on a field,
// and neither leaving the others nor the final pass asks its check; its value stays.
TEST_F(FormTest, AHiddenFieldIsNeitherDrawnNorEnteredNorChecked) {
    Value a("aa"), b("12"), c("cc");
    auto hid = ALERTGET(GetSetBlock::of(b), "B", {}, {}, {}, "Godz: ", " h", {}, {}, 1, 0);
    FormFields f{field(a, 0, 0, {}, "A"), hid, field(c, 2, 0, {}, "C")};
    std::vector<std::string> entered;
    int checked = 0;
    for (auto& g : f)
        g->when_check = [&entered](BGet& x, bool) {
            entered.push_back(x.name);
            return true;
        };
    hid->valid_check = [&](BGet&, bool) {
        ++checked;
        return false;
    };
    hid->hidden = true;
    std::vector<std::pair<int, int>> clicks;
    in().push_key(key::Enter);  // A to C
    in().push_key(key::Up);     // C to A
    in().push_key(key::Down);   // A to C
    click(1, 7);                // on B's place
    in().push_text("x");
    in().push_key(key::PgDn);
    ReadModalOptions o;
    o.check_all = true;
    o.mouse = [&](int r, int col) { clicks.emplace_back(r, col); };
    EXPECT_TRUE(read(f, o));
    EXPECT_EQ(screen(1, 0, 12), std::string(12, ' '));
    EXPECT_EQ(screen(2, 0, 2), "xc");
    // The final pass runs every shown field's when-check; B's never runs, nor its valid-block.
    EXPECT_EQ(entered, (std::vector<std::string>{"A", "C", "A", "C", "A", "C"}));
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1, 7}}));
    EXPECT_EQ(b.text(), "12");
}

// A field shown while the form runs is drawn with its prompt, value and description and is entered next; hidden
// again, its place is blanked and the cursor passes over it.
TEST_F(FormTest, AFieldShownAndHiddenWhileTheFormRuns) {
    Value flag("N"), hours("12"), last("cc");
    auto hid = ALERTGET(GetSetBlock::of(hours), "B", {}, {}, {}, "Godz: ", " h", {}, {}, 1, 0);
    FormFields f{field(flag, 0, 0, {}, "A"), hid, field(last, 2, 0, {}, "C")};
    hid->hidden = true;
    f[0]->valid_check = [&](BGet&, bool) {
        set_field_hidden(*hid, flag.text() != "T");
        return true;
    };
    std::vector<std::string> shots;
    rt::KeyBindingsScope keep(h.console(), key::F10, key::F10);
    h->set_key(key::F10, [&](const rt::KeyCallContext&) { shots.push_back(screen(1, 0, 12)); });
    in().push_keys({key::F10});
    in().push_text("T");  // A typed full: shown, and B is next
    in().push_keys({key::F10});
    in().push_text("34");  // into B, which moves on to C
    in().push_keys({key::Up, key::Up});
    in().push_text("N");  // hidden: A goes on to C
    in().push_keys({key::F10});
    in().push_text("z");
    in().push_key(key::PgDn);
    ReadModalOptions o;
    o.check_all = true;
    EXPECT_TRUE(read(f, o));
    EXPECT_EQ(shots, (std::vector<std::string>{std::string(12, ' '), "Godz: 12 h  ", std::string(12, ' ')}));
    EXPECT_EQ(hours.text(), "34") << "the value stays while hidden";
    EXPECT_EQ(last.text(), "zc");
    EXPECT_EQ(screen(1, 0, 12), std::string(12, ' '));
}

TEST_F(FormTest, PromptAndDescriptionAroundTheFieldAndOffsets) {
    Value a("abc");
    auto g = ALERTGET(GetSetBlock::of(a), "A", {}, {}, {}, "Nazwa: ", " (opis)", {}, {}, 1, 2);
    FormFields f{g};
    in().push_key(key::Esc);
    ReadModalOptions o;
    o.row_offset = 5;
    o.col_offset = 10;
    read(f, o);
    EXPECT_EQ(screen(6, 12, 17), "Nazwa: abc (opis)");
    EXPECT_EQ(g->row, 1);  // the field's place is given back
    EXPECT_EQ(g->col, 2);
}

// ---------------------------------------------------------------- buttons

TEST_F(FormTest, CheckBoxTogglesBySpaceAndClickAndTabMovesOn) {
    bool on = false;
    Value b("b");
    ButtonSpec s;
    s.kind = ButtonKind::CheckBox;
    s.row = 0;
    s.col = 5;
    s.display = [&] { return std::string(on ? "[X]" : "[ ]"); };
    s.action = [&](BGet&) {
        on = !on;
        return Value();
    };
    FormFields f{BUTTONNEW(s), field(b, 1, 0)};
    in().push_key(key::Space);
    in().push_key(key::Tab);  // to B
    in().push_key(key::Esc);
    read(f);
    EXPECT_TRUE(on);
    EXPECT_EQ(screen(0, 5, 3), "[X]");
    click(0, 6);  // a click on the box toggles it
    in().push_key(key::Enter);
    in().push_key(key::Esc);
    read(f);
    EXPECT_FALSE(on);
    EXPECT_EQ(screen(0, 5, 3), "[ ]");
}

TEST_F(FormTest, RadioButtonsChooseOneOfAGroup) {
    int choice = 1;
    FormFields f;
    for (int i = 1; i <= 3; ++i) {
        ButtonSpec s;
        s.kind = ButtonKind::Radio;
        s.row = i;
        s.col = 0;
        s.display = [&choice, i] { return std::string(choice == i ? "(*)" : "( )"); };
        s.action = [&choice, i, &f](BGet&) {
            choice = i;
            for (auto& g : f) g->show(rt::console());  // the others show their new state
            return Value();
        };
        f.push_back(BUTTONNEW(s));
    }
    in().push_keys({key::Down, key::Down, key::Space});
    click(2, 1);  // the first click goes to the second button, the next one selects it
    click(2, 1);
    in().push_key(key::PgDn);
    read(f);
    EXPECT_EQ(choice, 2);
    EXPECT_EQ(screen(1, 0, 3) + screen(2, 0, 3) + screen(3, 0, 3), "( )(*)( )");
}

TEST_F(FormTest, OkAndCancelButtons) {
    Value a("  ");
    int ok = 0, cancel = 0;
    auto make = [&] {
        return FormFields{field(a, 0, 0), BUTTONOK([&](BGet&) { ++ok; }, {}, 2, 0),
                          BUTTONCANCEL([&](BGet&) { ++cancel; }, {}, 2, 6)};
    };
    FormFields f = make();
    in().push_text("x");
    in().push_keys({key::Enter, key::Enter});  // Enter on OK ends the form as PgDn
    EXPECT_TRUE(read(f));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(screen(2, 0, 14), "[OK]  [Przerwij]"_cp.substr(0, 14));
    EXPECT_EQ(h->last_key(), key::PgDn);

    in().push_key(key::PgDn);  // PgDn anywhere fires OK
    read(f);
    EXPECT_EQ(ok, 2);
    in().push_key(key::Esc);  // Esc anywhere fires Cancel
    read(f);
    EXPECT_EQ(cancel, 1);
    click(2, 8);  // a click goes to Cancel, the next one presses it
    click(2, 8);
    read(f);
    EXPECT_EQ(cancel, 2);
    click(2, 1);  // and on OK
    click(2, 1);
    read(f);
    EXPECT_EQ(ok, 3);
}

TEST_F(FormTest, OkBlockThatClearsTheExitStateKeepsTheFormOpen) {
    Value a("  "), b("  ");
    int asked = 0;
    FormFields f{field(a, 0, 0), field(b, 1, 0), BUTTONOK([&](BGet& g) {
                     if (++asked == 1) g.exit_state = ExitState::None;
                 })};
    std::vector<std::string> visits;
    f[1]->when_check = [&](BGet&, bool) {
        visits.push_back("B");
        return true;
    };
    in().push_key(key::Down);
    in().push_key(key::PgDn);  // the OK block keeps the form: B again
    in().push_text("y");
    in().push_key(key::PgDn);
    EXPECT_TRUE(read(f));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(visits.size(), 2u);
    EXPECT_EQ(b.text(), "y ");
}

TEST_F(FormTest, CancelBlockCanKeepTheForm) {
    Value a("  ");
    FormFields f{field(a, 0, 0), BUTTONCANCEL([](BGet& g) { g.exit_state = ExitState::None; }, {}, 2, 0)};
    in().push_key(key::Esc);  // kept open
    in().push_text("q");
    in().push_key(key::PgDn);
    EXPECT_TRUE(read(f));
    EXPECT_EQ(a.text(), "q ");
}

TEST_F(FormTest, PushButtonRunsItsActionAndStays) {
    int runs = 0;
    ButtonSpec s;
    s.caption = "Licz";
    s.action = [&](BGet&) {
        ++runs;
        return Value();
    };
    FormFields f{BUTTONNEW(s)};
    in().push_keys({key::Enter, key::Space});
    click(0, 2);
    in().push_key(key::Esc);
    read(f);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(screen(0, 0, 6), "[Licz]");
}

TEST_F(FormTest, DisplayButtonIsNeverFocusedAndTakesTheFormColour) {
    Value a("  ");
    ButtonSpec s;
    s.kind = ButtonKind::Display;
    s.display = [] { return std::string("Etykieta"); };
    FormFields f{BUTTONNEW(s), field(a, 1, 0)};
    h->set_color("GR+/B,W+/R");
    in().push_text("z");
    in().push_key(key::Enter);
    read(f);
    EXPECT_EQ(a.text(), "z ");
    EXPECT_EQ(screen(0, 0, 8), "Etykieta");
    EXPECT_EQ(h->screen_color(0, 0), "GR+/B");
}

TEST_F(FormTest, DropDownOverAnArrayByKeyAndByMouse) {
    DropList list = DDARNEW();
    DDARADD(list, "Umowa o pracę"_cp, Value("P"));
    DDARADD(list, "Zlecenie", Value("Z"));
    DDARADD(list, "Dzieło"_cp, Value("D"));
    Value kind("Z");
    FormFields f{dropdown_button(list, GetSetBlock::of(kind), 1, 5)};
    EXPECT_EQ(f[0]->display_text(), "[Zlecenie     ]v");
    in().push_keys({key::Space, key::Down, key::Enter});  // the list opens on "Zlecenie": one down is "Dzieło"
    in().push_key(key::Esc);
    read(f);
    EXPECT_EQ(kind.text(), "D");
    EXPECT_EQ(f[0]->ext.button_value.text(), "D");
    EXPECT_EQ(screen(1, 5, 16), "[Dzieło       ]v"_cp);

    // By mouse: a click opens the list below the field (frame on row 2, labels from row 3), a click chooses.
    click(1, 8);
    click(3, 7);
    in().push_key(key::Esc);
    read(f);
    EXPECT_EQ(kind.text(), "P");
    // Esc in the list leaves the value.
    in().push_keys({key::Tab, key::Down, key::Esc, key::Esc});
    read(f);
    EXPECT_EQ(kind.text(), "P");
}

TEST_F(FormTest, LongDropDownListStartsOnTheCurrentValue) {
    DropList list;
    for (int i = 1; i <= 15; ++i) {
        std::string l = "L" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        DDARADD(list, l, Value(l));
    }
    Value v("L03");
    FormFields f{dropdown_button(list, GetSetBlock::of(v), 1, 0)};
    in().push_key(key::Space);
    click(4, 1);  // the second row of the list: the one after the current value
    in().push_key(key::Esc);
    read(f);
    EXPECT_EQ(v.text(), "L04");
    in().push_keys({key::Space, key::PgDn, key::End, key::Up, key::Enter, key::Esc});
    read(f);
    EXPECT_EQ(v.text(), "L14");
}

TEST_F(FormTest, DropDownValueOutsideTheList) {
    DropList list;
    DDARADD(list, "Tak", Value("T"));
    DDARADD(list, "Nie", Value("N"));
    Value v("X");
    EXPECT_EQ(DDARDISPLAY(list, GetSetBlock::of(v)), "[???]v");
    DDARDEFAULT(list, 2);
    EXPECT_EQ(DDARDISPLAY(list, GetSetBlock::of(v)), "[Nie]v");
    EXPECT_EQ(v.text(), "N");
    // An empty list only sounds a tone.
    DropList empty;
    Value e("Q");
    FormFields f{dropdown_button(empty, GetSetBlock::of(e), 0, 0)};
    in().push_keys({key::Space, key::Esc});
    read(f);
    EXPECT_EQ(e.text(), "Q");
    EXPECT_EQ(in().tones().size(), 1u);
}

// ---------------------------------------------------------------- clipboard

TEST_F(FormTest, PasteTypesPrintableTextIntoTheFieldAndNeverActsAsKeys) {
    Value a("          "), b("    ");
    FormFields f{field(a, 0, 0), field(b, 1, 0)};
    form_hooks().clipboard_set(
        std::string("AB\x03"
                    "C\x1b"
                    "D\r\nEF"));
    in().push_key(key::Ins, rt::ModCtrl);  // Ctrl+V: "ABCD"; neither byte 3 (PgDn) nor Esc acts
    in().push_text("x");                   // the form is still reading A
    in().push_key(key::Enter);
    in().push_paste("12\n34");  // a terminal paste into B: up to the line break
    in().push_key(key::PgDn);
    EXPECT_TRUE(read(f));
    EXPECT_EQ(a.text(), "ABCDx     ");
    EXPECT_EQ(b.text(), "12  ");
    EXPECT_EQ(in().pending(), 0u);
    EXPECT_EQ(h->inkey(), 0);  // nothing went into the keyboard buffer
}

TEST_F(FormTest, PasteIntoAFullFieldStopsAtItsEnd) {
    Value a("   "), b(" ");
    FormFields f{field(a, 0, 0), field(b, 1, 0)};
    in().push_paste("abcdef");
    in().push_key(key::PgDn);
    read(f);
    EXPECT_EQ(a.text(), "abc");
    EXPECT_EQ(b.text(), " ");  // the paste filled A and moved on; the rest was not typed into B
}

// With CONFIRM on (as the program reads its forms) a paste into a number field shows what typing the same
// characters shows: a full field passes over further digits and a decimal separator still moves to the decimals.
TEST_F(FormTest, PasteIntoANumberShowsWhatTypingShows) {
    struct Case {
        Value start;
        const char* picture;
        const char* text;
    };
    const Case cases[] = {
        {Value::number(1.5, 5, 3), "@E 9.999", "1234,56"},
        {Value::number(0, 11, 2), "@E 99,999,999.99", "1.234,56"},
        {Value::number(1234.5, 11, 2), "@E 99,999,999.99", "77"},
    };
    rt::read_settings().confirm = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.picture) + " " + k.text);
        struct Seen {
            std::string shown;
            int col;
            double value;
        };
        auto edit = [&](bool paste) {
            Value v = k.start;
            FormFields f{field(v, 2, 10, k.picture)};
            paste ? in().push_paste(k.text) : in().push_text(k.text);
            EXPECT_THROW(read(f), rt::InputExhausted);  // still in the field
            return Seen{screen(2, 10, 14), h->col(), f[0]->buffer_value().number()};
        };
        const Seen typed = edit(false), pasted = edit(true);
        EXPECT_EQ(pasted.shown, typed.shown);
        EXPECT_EQ(pasted.col, typed.col);
        EXPECT_DOUBLE_EQ(pasted.value, typed.value);
    }
}

TEST_F(FormTest, SelectionCopyCutAndDelete) {
    Value a("Kowalski  ");
    FormFields f{field(a, 0, 0)};
    in().push_key(key::End);  // after "Kowalski"
    in().push_key(key::Left, rt::ModShift);
    in().push_key(key::Left, rt::ModShift);  // "ki" selected
    in().push_key(key::PgDn, rt::ModCtrl);   // Ctrl+C
    in().push_key(key::Del);                 // removes "ki"
    in().push_key(key::Enter);
    read(f);
    EXPECT_EQ(form_hooks().clipboard_get(), "ki");
    EXPECT_EQ(a.text(), "Kowals    ");
}

TEST_F(FormTest, DraggingTheMouseSelects) {
    Value a("abcdef");
    FormFields f{field(a, 0, 10)};
    in().push_mouse(key::LeftDown, 0, 10);  // pressed on the first column and dragged to the fourth: "abc"
    in().push_mouse(key::LeftDrag, 0, 13);
    in().push_mouse(key::LeftUp, 0, 13);
    in().push_key(key::PgDn, rt::ModCtrl);
    in().push_key(key::Esc);
    read(f);
    EXPECT_EQ(form_hooks().clipboard_get(), "abc");
}

TEST_F(FormTest, ComboBoxTakesTypingAndOpensItsListOnTab) {
    Value v("ab  ");
    int opened = 0;
    ButtonSpec s;
    s.kind = ButtonKind::Combo;
    s.var = GetSetBlock::of(v);
    s.picture = "@!";
    s.action = [&](BGet&) {
        ++opened;
        return Value(true);
    };
    Value after("  ");
    FormFields f{BUTTONNEW(s), field(after, 1, 0)};
    in().push_key(key::Right);
    in().push_key(key::Right);
    in().push_text("x");
    in().push_key(key::Tab);    // the list
    in().push_key(key::Enter);  // the action again, then on
    in().push_key(key::Esc);
    EXPECT_TRUE(read(f));
    EXPECT_EQ(v.text(), "ABX ");
    EXPECT_EQ(opened, 2);
}

TEST_F(FormTest, SelectionShowsInAnotherColour) {
    Value a("abcd");
    FormFields f{field(a, 0, 0)};
    std::string inside_colour, outside_colour;
    in().push_key(key::Right, rt::ModShift);
    in().push_key(key::Right, rt::ModShift);
    FormHooks hooks;  // F1's hook reads the screen while the selection shows
    hooks.show_help_text = [&](const Value&) {
        inside_colour = h->screen_color(0, 0);
        outside_colour = h->screen_color(0, 3);
        return true;
    };
    set_form_hooks(hooks);
    in().push_key(key::F1);
    in().push_key(key::Esc);
    read(f);
    EXPECT_NE(inside_colour, outside_colour);
}

TEST_F(FormTest, ContextMenuCutsAndPastes) {
    Value a("abcd    ");
    FormFields f{field(a, 0, 0)};
    in().push_key(key::Right, rt::ModShift);
    in().push_key(key::Right, rt::ModShift);  // "ab"
    in().push_mouse(key::RightDown, 0, 1);
    in().push_key(key::Enter);  // "Wytnij"
    in().push_key(key::End);
    in().push_mouse(key::RightDown, 0, 4);  // only "Wklej" now
    in().push_key(key::Enter);
    in().push_key(key::Enter);
    read(f);
    EXPECT_EQ(a.text(), "cdab    ");
}

// ---------------------------------------------------------------- help, nesting, accessors

TEST_F(FormTest, HelpLinesLookedUpOnceAndKeyListsStored) {
    std::vector<std::string> looked, stored;
    std::vector<Value> lines;
    int helps = 0;
    FormHooks hooks;
    hooks.help_item = [&](const std::string& n) {
        looked.push_back(n);
        return Value::array(rt::Array{Value("linia " + n), Value::integer(0)});
    };
    hooks.show_help_line = [&](const Value& item) { lines.push_back(item); };
    hooks.show_help_text = [&](const Value&) { return ++helps > 0; };
    hooks.put_help_text = [&](const std::string& n, const std::string& t) {
        stored.push_back(n);
        if (n == "KLAWISZEBOOLEANA") {
            EXPECT_NE(t.find("\r\n"), std::string::npos);
            EXPECT_EQ(t.substr(0, 1), "─"_cp);
        }
    };
    set_form_hooks(hooks);
    Value a("a"), b("b");
    FormFields f{field(a, 0, 0, {}, "POLEA"), field(b, 1, 0, {}, "POLEB")};
    // Help is looked up when no key is waiting: each key comes a moment later.
    for (int k : {key::F1, key::Down, key::Up, key::Esc}) {
        in().push_pause(10);
        in().push_key(k);
    }
    read(f);
    in().push_pause(10);
    in().push_key(key::Esc);
    read(f);
    EXPECT_EQ(looked, (std::vector<std::string>{"POLEA", "POLEB"}));
    EXPECT_EQ(helps, 1);
    EXPECT_EQ(stored, (std::vector<std::string>{"KLAWISZEGETA", "KLAWISZEDROPDOWNA", "KLAWISZEBUTTONA",
                                                "KLAWISZEBOOLEANA", "KLAWISZERADIO"}));
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].is_array());
    EXPECT_TRUE(lines[1].is_nil());  // cleared when the field is left
}

TEST_F(FormTest, AFormReadInsideAnActionRestoresTheOuterForm) {
    Value a("  "), inner_v("   ");
    std::string active_after;
    int outer_size_in_inner = 0;
    ButtonSpec s;
    s.caption = "Dalej";
    s.row = 1;
    s.action = [&](BGet&) {
        FormFields inner{field(inner_v, 10, 0, {}, "WEW")};
        EXPECT_EQ(GETACTIVE()->name, "");  // the button, named after its empty help name
        bool r = READMODAL(inner);
        EXPECT_TRUE(r);
        outer_size_in_inner = GETFROMLIST(2) ? 2 : 1;
        active_after = GETACTIVE() ? GETACTIVE()->name : "?";
        return Value();
    };
    FormFields f{field(a, 0, 0, {}, "ZEW"), BUTTONNEW(s)};
    in().push_key(key::Down);
    in().push_key(key::Enter);  // the action reads the inner form
    in().push_text("in");
    in().push_key(key::Enter);  // ends the inner form
    in().push_key(key::Up);     // back in the outer form
    in().push_text("o");
    in().push_key(key::PgDn);
    EXPECT_TRUE(read(f));
    EXPECT_EQ(inner_v.text(), "in ");
    EXPECT_EQ(a.text(), "o ");
    EXPECT_EQ(outer_size_in_inner, 2);
    EXPECT_EQ(active_after, "");
    EXPECT_FALSE(form_active());
    EXPECT_EQ(GETFROMLIST(1), nullptr);
}

TEST_F(FormTest, SetNextPosReadKillAndKeyBlocks) {
    Value a("a"), b("b"), c("c");
    std::vector<std::string> visits;
    FormFields f{field(a, 0, 0, {}, "A"), field(b, 1, 0, {}, "B"), field(c, 2, 0, {}, "C")};
    for (auto& g : f)
        g->when_check = [&visits](BGet& x, bool) {
            visits.push_back(x.name);
            return true;
        };
    rt::KeyBindingsScope keep(h.console(), key::F2, key::F3);
    rt::KeyCallContext seen;
    h->set_key(key::F2, [&](const rt::KeyCallContext& ctx) {
        seen = ctx;
        SETNEXTPOS(3);
        GETACTIVE()->exit_state = ExitState::Enter;
    });
    h->set_key(key::F3, [](const rt::KeyCallContext&) { READKILL(); });
    in().push_keys({key::F2, key::F3});
    ReadModalOptions o;
    o.proc = "KARTA";
    o.line = 12;
    read(f, o);
    EXPECT_EQ(visits, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(seen.proc, "KARTA");
    EXPECT_EQ(seen.line, 12);
    EXPECT_EQ(seen.var, "A");
}

TEST_F(FormTest, ActiveInputFieldInsideAForm) {
    Value a("a");
    FormFields f{field(a, 0, 0, {}, "A")};
    rt::Get* seen = nullptr;
    f[0]->valid_check = [&](BGet&, bool) {
        seen = active_input_field();
        return true;
    };
    in().push_key(key::Enter);
    read(f);
    EXPECT_EQ(seen, f[0].get());
    EXPECT_EQ(active_input_field(), nullptr);
}

TEST_F(FormTest, ButtonValidBlocksAfterTheActionAndOnLeaving) {
    std::vector<std::string> calls;
    auto track = [&calls](std::string name) {
        return [&calls, name](BGet&, bool flag) {
            calls.push_back(name + (flag ? " T" : " F"));
            return true;
        };
    };
    ButtonSpec box;
    box.kind = ButtonKind::CheckBox;
    box.display = [] { return std::string("[ ]"); };
    box.valid = track("box");
    ButtonSpec push;
    push.caption = "Dalej";
    push.row = 1;
    push.valid = track("push");
    FormFields f{BUTTONNEW(box), BUTTONNEW(push)};
    in().push_keys({key::Space, key::Down});  // the action's check (.F.) stands for the leaving one
    in().push_keys({key::Up, key::Down});     // left without the action: checked with .T.
    in().push_key(key::Up);                   // the push button is checked with .T. when left
    in().push_key(key::Esc);                  // Esc: no check
    read(f);
    EXPECT_EQ(calls, (std::vector<std::string>{"box F", "push T", "box T", "push T"}));
}

TEST_F(FormTest, RightDoubleClickEscapesAndShiftF1EditsTheHelp) {
    Value a("ab");
    std::vector<std::string> edited;
    FormHooks hooks;
    hooks.edit_help = [&](const std::string& n) { edited.push_back(n); };
    set_form_hooks(hooks);
    FormFields f{field(a, 0, 0, {}, "POLE")};
    in().push_text("x");
    in().push_key(rt::key::fkey(1, rt::ModShift));
    in().push_mouse(key::RightDouble, 5, 5);
    EXPECT_FALSE(read(f));
    EXPECT_EQ(a.text(), "ab");
    EXPECT_EQ(h->last_key(), key::Esc);
    EXPECT_EQ(edited, (std::vector<std::string>{"POLE"}));
}

TEST_F(FormTest, InsertModeSetting) {
    Value a("abc ");
    FormFields f{field(a, 0, 0)};
    EXPECT_FALSE(READINSERT(true));
    in().push_text("X");
    in().push_key(key::Enter);
    read(f);
    EXPECT_TRUE(READINSERT(false));
    EXPECT_EQ(a.text(), "Xabc");
}

}  // namespace
