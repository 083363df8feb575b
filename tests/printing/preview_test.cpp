// The screen preview: screens of 18 records, the movements, "Grupa" on literal text, and what it leaves behind.
#include <gtest/gtest.h>

#include "printing/preview.hpp"
#include "printing/report_run.hpp"
#include "printing_fixture.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "screen/registers/engine_hooks.hpp"

namespace {

using printtest::PrintingTest;
using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

// Plays scripted keys into the screen preview and compares what stood on the screen between them.
// The preview calls the functions defined here under fixed names: ENAGT draws the heading and
// ELINT draws one record on the row it is given. F10 is bound to take a shot, so an F10 in the
// script records the screen as the keys before it left it. EKRAN0() runs the whole session and
// returns when the script leaves the preview; keys must therefore be pushed before the call and
// shots are read after it.
class Preview : public PrintingTest {
protected:
    Preview() {
        rt::memvars().declare_public("ZBS") = Value("T");
        define("ENAGT", [](std::span<Value>) {
            rt::console().write_at(4, 2, "NAGLOWEK");
            return Value();
        });
        define("ELINT", [this](std::span<Value> a) {
            const int row = static_cast<int>(a[0].number());
            rt::console().write_at(row, 2, rt::fmt::rtrim(table().get("NAZWA").text()));
            return Value();
        });
        // The key is handled by the console and not by the preview's menu, so taking a shot does
        // not move the records shown.
        c().set_key(key::F10, [this](const rt::KeyCallContext&) { shots.push_back(screen_names()); });
    }
    // The record names on the preview rows 5-22, and the marks of the first and the last row.
    struct Shot {
        std::vector<std::string> names;
        std::string top_mark, bottom_mark;
    };
    // Blank rows are left out, so a screen that is not full gives fewer than 18 names. The marks
    // sit in column 79 of the first and the last record row.
    Shot screen_names() {
        Shot s;
        for (int r = 5; r <= 22; ++r) {
            std::string t(rt::fmt::rtrim(c().screen_text(r, 2, 20)));
            if (!t.empty()) s.names.push_back(t);
        }
        s.top_mark = c().screen_text(5, 79, 1);
        s.bottom_mark = c().screen_text(22, 79, 1);
        return s;
    }
    // Both ends are included: range(18, 20) gives three names.
    static std::vector<std::string> range(int from, int to) {
        std::vector<std::string> v;
        for (int i = from; i <= to; ++i) v.push_back("Pozycja " + std::to_string(i));
        return v;
    }
    std::vector<Shot> shots;
};

TEST_F(Preview, ScreensOfEighteenRecordsAndTheMovements) {
    make_table(40);
    input().push_keys({key::F10, key::Enter, key::F10});  // "Następny_ekr"
    input().push_keys({key::ctrl('f'), key::F10});        // last
    input().push_keys({key::ctrl('r'), key::F10});        // previous
    input().push_keys({key::ctrl('a'), key::F10});        // first
    input().push_keys({key::ctrl('x'), key::F10});        // one line down
    input().push_keys({key::ctrl('e'), key::F10});        // one line up
    input().push_key(key::Esc);
    hr::EKRAN0();
    ASSERT_EQ(shots.size(), 7u);
    EXPECT_EQ(shots[0].names, range(1, 18));
    EXPECT_EQ(shots[0].top_mark, "│");
    EXPECT_EQ(shots[0].bottom_mark, "»");
    // The next screen starts with the last record of the one before, so a full step is 17 records:
    // 1 + 17 = 18. At the top the mark now tells that there are records above.
    EXPECT_EQ(shots[1].names, range(18, 35));
    EXPECT_EQ(shots[1].top_mark, "«");
    // The last screen is filled up to 18 rows: 40 - 17 = 23 is its first record, and the bottom
    // mark is the plain frame again.
    EXPECT_EQ(shots[2].names, range(23, 40));
    EXPECT_EQ(shots[2].bottom_mark, "│");
    // One step back from a screen starting at 23 leads to 23 - 17 = 6.
    EXPECT_EQ(shots[3].names, range(6, 23)) << "back the records shown + 17";
    EXPECT_EQ(shots[4].names, range(1, 18));
    EXPECT_EQ(shots[5].names, range(2, 19));
    EXPECT_EQ(shots[5].top_mark, "«");
    EXPECT_EQ(shots[6].names, range(1, 18));
    EXPECT_EQ(shots[6].top_mark, "│");
    EXPECT_NE(c().screen_text(4).find("NAGLOWEK"), std::string::npos);
}

TEST_F(Preview, ShortTableAndTheEndsSayTheyAreEnds) {
    make_table(20);
    // The first Ctrl-C shows the short screen of records 18 to 20; the second finds nothing
    // further and brings the notice, after which the same records must still stand there.
    input().push_keys({key::ctrl('c'), key::F10, key::ctrl('c')});
    input().push_pause(3000);                              // the end notice waits its pause, with nothing typed ahead
    input().push_keys({key::F10, key::Left, key::Enter});  // "Zakończ_przeglądanie"
    hr::EKRAN0();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].names, range(18, 20));
    EXPECT_EQ(shots[1].names, range(18, 20));
}

TEST_F(Preview, GroupMatchesTheTypedTextLiterallyOnly) {
    // The first field is the text.
    rt::dbf::Workspace& ws = rt::dbf::Workspace::instance();
    rt::dbf::Workspace::create("GRUPY.DBF", {{"NAZWA", 'C', 20, 0}, {"NR", 'N', 3, 0}});
    ws.use(1, "GRUPY.DBF", "GRUPY", {});
    // The names are chosen to mean something else if they were read as part of an expression:
    // A"+"B between quotes would join to AB and find the second record, and .T. .OR. X would be
    // true for any record. Taken literally, the first finds two records and the second one.
    for (const char* name : {"A\"+\"B", "AB", ".T. .OR. X", "X", "A\"+\"B"}) {
        table().append_blank();
        table().put("NAZWA", Value(name));
    }
    table().commit();
    table().unlock_all();
    rt::settings().exact = true;
    // "Grupa" is the sixth item.
    input().push_keys({key::Right, key::Right, key::Right, key::Right, key::Right, key::Enter});
    input().push_text("A\"+\"B");
    input().push_keys({key::Enter, key::F10});
    input().push_keys({key::Enter});  // the menu stays on "Grupa"
    input().push_text(".T. .OR. X");
    input().push_keys({key::Enter, key::F10, key::Esc});
    table().set_filter("");
    hr::EKRAN0();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].names, (std::vector<std::string>{"A\"+\"B", "A\"+\"B"}));
    EXPECT_EQ(shots[1].names, (std::vector<std::string>{".T. .OR. X"}));
    EXPECT_TRUE(rt::settings().exact) << "SET EXACT comes back";
}

TEST_F(Preview, FilterKeptByTheTableComesBackAfterGroup) {
    make_table(5);
    // The filter is given as a compiled condition with no source text, so it cannot be built again
    // from a string; the state itself has to be saved and put back.
    rt::dbf::WorkArea::FilterState filter{rt::compile("FIELD->NR > 0"), ""};
    table().set_filter(filter);
    input().push_keys({key::Right, key::Right, key::Right, key::Right, key::Right, key::Enter});
    input().push_text("1");
    input().push_keys({key::Enter, key::Esc});
    hr::EKRAN0();
    EXPECT_EQ(table().filter_state().condition, filter.condition);
}

TEST_F(Preview, StartHookMayCancelAndTheHookVariablesReplaceTheBrowser) {
    make_table(3);
    // The hook answers through the variable TWYB: the value R ends the preview before a record is
    // drawn, which the blank row 5 shows.
    define("STARTWYDR", [](std::span<Value>) {
        rt::memvars().assign("TWYB", Value("R"));
        return Value();
    });
    hr::EKRAN0();  // no keys scripted: nothing waits
    EXPECT_EQ(c().screen_text(5, 2, 9), "         ");
    define("STARTWYDR", [](std::span<Value>) { return Value(); });
    define("MOJPRZEG", [this](std::span<Value>) {
        log.push_back("MOJPRZEG T=" + text_of(*rt::memvars().find("T")));
        return Value();
    });
    // CZYM_PRZEG holds the name of a function to run in place of the built-in browser. It is
    // called once, with T set to E, and again no keys are needed.
    rt::memvars().declare_public("CZYM_PRZEG") = Value("MOJPRZEG");
    hr::EKRAN0();
    EXPECT_EQ(log, (std::vector<std::string>{"MOJPRZEG T=E"}));
}

TEST_F(Preview, FunctionKeyMacrosAreOffWhileTheMenuWaits) {
    make_table(3);
    // A copy of the current services is changed and set again, so the others stay as they were.
    hr::RegisterServices s = hr::register_services();
    s.macros_off = [this] { log.push_back("off"); };
    s.macros_on = [this] { log.push_back("on"); };
    hr::set_register_services(std::move(s));
    input().push_keys({key::Right, key::Esc});
    hr::EKRAN0();
    // The macros go off before a wait for a key and on after it. Two keys make two waits, hence
    // two pairs, and the last entry leaves them on.
    EXPECT_EQ(log, (std::vector<std::string>{"off", "on", "off", "on"}));
}

}  // namespace
