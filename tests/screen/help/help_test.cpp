// Context help over a help table in a temporary installation: look-up, help lines, includes, the F1 window.
#include "screen/help/help.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "catalog/opener.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "startup/users/user.hpp"
#include "support/installation.hpp"
#include "system/system_by_name.hpp"

namespace {

using namespace hr;
using rt::operator""_cp;
using rt::Value;

// One record of the help table. Module 0 marks the general entry, used when the current module has
// none of its own. A line starting with # is a redirect to another name.
struct Entry {
    const char* name;
    int module;
    std::string line;
    std::string text;
};

// The tests share this starting state: an installed console, module 6 as the current one and the
// help table open in work area 1. Entries are written straight into that area, and the help
// functions are then called as the program calls them.
class Help : public InstallationFixture {
protected:
    rt::HeadlessConsole h;
    // Declared after h because it is built from h's console. Members are destroyed in reverse
    // order, so the installation ends before the console goes away.
    rt::ConsoleInstall console_install{h.console()};

    void SetUp() override {
        // The order matters: the installation's files must exist before the table can be opened,
        // and USER_SYSTEM must be registered before it can be called by name.
        InstallationFixture::SetUp();
        register_system_functions();
        rt::functions().call("USER_SYSTEM", {Value::integer(6)});
        ASSERT_TRUE(KELPOPEN(1, std::nullopt, "AP"));
    }
    // Each record is unlocked once filled, and one commit follows them all. A failed ASSERT here
    // leaves only this helper, not the test that called it.
    void add(const std::vector<Entry>& entries) {
        auto& wa = rt::dbf::Workspace::instance().area(1);
        for (const auto& e : entries) {
            ASSERT_TRUE(wa.append_blank());
            wa.put_text(wa.field_index("POLE"), e.name);
            wa.put_number(wa.field_index("SYSTEM"), e.module);
            wa.put_text(wa.field_index("LINIA"), e.line);
            wa.put_text(wa.field_index("TEKST"), e.text);
            wa.unlock_all();
        }
        wa.commit();
    }
    // A found item is an array of the help line and a number; a number above zero means that the
    // entry has a text. NIL means no entry.
    static std::string line_of(const Value& item) { return item.is_array() ? item.array_items()[0].text() : "NIL"; }
    static bool has_text(const Value& item) { return item.is_array() && item.array_items()[1].number() > 0; }
};

TEST_F(Help, LookUpByNameForTheModuleThenTheGeneralEntry) {
    // REDIR2 leads to REDIR, whose own line is again a redirect and is shown as "#POLE2". The text
    // flag comes from REDIR as well, so it is false although REDIR2 has a text.
    add({{"POLE1", 6, "Linia modułu"_cp, "tekst"},
         {"POLE1", 0, "Linia ogólna"_cp, ""},
         {"POLE2", 0, "Tylko ogólna"_cp, ""},
         {"REDIR", 6, "#POLE2", ""},
         {"REDIR2", 0, "#REDIR", "x"},
         {"ZLY", 0, "#BRAK", ""}});
    struct Case {
        Value name;
        std::string line;
        bool text;
    };
    const Case cases[] = {
        {Value("POLE1"), "Linia modułu"_cp, true},        // the module entry hides the general one
        {Value("kart->pole1"), "Linia modułu"_cp, true},  // alias prefix cut, lower case
        {Value("PO\rLE1\n\a"), "Linia modułu"_cp, true},  // control characters taken out
        {Value("POLE2"), "Tylko ogólna"_cp, false},       // the general entry alone
        {Value("REDIR"), "Tylko ogólna"_cp, false},       // a redirect is followed
        {Value("REDIR2"), "#POLE2", false},               // ... once: the entry it leads to is shown as it is
        {Value("ZLY"), "NIL", false},                     // a redirect to a missing entry
        {Value("NIEMA"), "NIL", false},
        {Value::integer(5), "NIL", false},  // a name that is not text
    };
    for (const auto& c : cases) {
        Value item = GETHELPITEM(c.name);
        EXPECT_EQ(line_of(item), c.line) << rt::display_text(c.name);
        EXPECT_EQ(has_text(item), c.text) << rt::display_text(c.name);
    }
    // The table's record is put back.
    auto& wa = rt::dbf::Workspace::instance().area(1);
    // Record 3 is POLE2, while the look-up finds POLE1 in record 1. The record number stays 3 only
    // if the look-up restores it.
    wa.go_to(3);
    GETHELPITEM(Value("POLE1"));
    EXPECT_EQ(wa.recno(), 3u);
}

TEST_F(Help, HelpLinesAndTheSwitch) {
    // The line is centred in 70 columns and the ten characters of the F1 mark fill the row to 80.
    // With a number of 0 there is no mark, and the line is centred in all 80.
    EXPECT_EQ(GETHELPLINE(Value::array({Value("Linia"), Value::integer(7)})),
              rt::fmt::padc("Linia", 70) + " F1-POMOC ");
    EXPECT_EQ(GETHELPLINE(Value::array({Value("Linia"), Value::integer(0)})), rt::fmt::padc("Linia", 80));
    EXPECT_EQ(GETHELPLINE(Value()), std::string(80, ' '));
    DISPHELPLINE(Value::array({Value("Na dole"), Value::integer(1)}));
    EXPECT_EQ(h->screen_bytes(24, 70, 10), " F1-POMOC ");
    // Not in a dialog's window.
    rt::WindowOptions dialog;
    // The tag is what makes this window a dialog. The help line must then be left alone, which
    // shows once the window is closed and the bottom row still has the F1 mark.
    dialog.tag = "ID_W_DLG";
    h->open_window(5, 5, 10, 40, dialog);
    DISPHELPLINE(Value::array({Value("Inna"), Value::integer(0)}));
    h->close_window();
    EXPECT_EQ(h->screen_bytes(24, 70, 10), " F1-POMOC ");

    add({{"X", 0, "jest", ""}});
    // SETHELPING returns the earlier state: true here, false on the next call. In between, the
    // look-up gives NIL although the entry exists.
    EXPECT_TRUE(SETHELPING(false));
    EXPECT_TRUE(GETHELPITEM(Value("X")).is_nil());
    EXPECT_FALSE(SETHELPING(true));
    EXPECT_EQ(line_of(GETHELPITEM(Value("X"))), "jest");
}

TEST_F(Help, WithoutTheTableHelpIsOffForTheRun) {
    // Closed first, so that the help functions cannot go on using the open work area and have to
    // find out that the file is gone.
    rt::dbf::Workspace::instance().close(1);
    std::filesystem::remove(native("C:\\TQ\\INSTAL\\KELPHELP.DBF"));
    EXPECT_FALSE(CHKFORHELP());
    EXPECT_TRUE(GETHELPITEM(Value("X")).is_nil());
    EXPECT_FALSE(SETHELPING());
}

TEST_F(Help, IncludesAndStoredNamesAreExpandedAndNeverLoop) {
    // An include is a # and a name padded to ten characters, and the padding is replaced along
    // with the name. This is why SELF is followed by six spaces before the y.
    add({{"B", 0, "", "be"},
         {"SELF", 0, "", "x #SELF      y"},
         {"P", 0, "", "p[#Q         ]"},
         {"Q", 0, "", "q[#P         ]"},
         {"PUSTY", 0, "", ""}});
    std::vector<Entry> chain;
    static const char* names[] = {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9"};
    // L1 to L8 each hold just an include of the next entry, and L9 holds plain text. The chain is
    // one step longer than the expansion will follow.
    for (int i = 0; i < 9; ++i)
        chain.push_back({names[i], 0, "", i < 8 ? std::string("#") + rt::fmt::padr(names[i + 1], 10) : "dziewięć"});
    add(chain);
    HLPPUT("KLAWISZEGETA", "F2 - lista");
    struct Case {
        const char* what;
        // self names the entry the text belongs to, so that an include of it counts as a loop from
        // the start. Starting from P, the include of Q is replaced, but the #P inside Q's text
        // stays.
        std::string text, self, expected;
    };
    // In the chain case "#L1" becomes "#L2", and so on for eight replacements, which leaves "#L9"
    // with its padding as ordinary text.
    const Case cases[] = {
        {"an include replaced", "A #" + rt::fmt::padr("B", 10) + " koniec", "", "A be koniec"},
        {"a missing entry stays", "A #BRAK      koniec", "", "A #BRAK      koniec"},
        {"an entry with an empty text stays", "#PUSTY", "", "#PUSTY"},
        {"an entry including itself", "x #SELF      y", "SELF", "x #SELF      y"},
        {"two including each other", "p[#Q         ]", "P", "p[q[#P         ]]"},
        {"nine levels: the ninth stays", "#L1", "", "#L9        "},
        {"a stored name", "Klawisze: $KLAWISZEGETA.", "", "Klawisze: F2 - lista."},
        {"an unknown stored name stays", "$NIEZNANE", "", "$NIEZNANE"},
    };
    for (const auto& c : cases) EXPECT_EQ(expand_help_text(c.text, 6, c.self), c.expected) << c.what;
}

TEST_F(Help, WindowHeights) {
    std::string thirty;
    for (int i = 1; i <= 30; ++i) thirty += "linia " + std::to_string(i) + "\r\n";
    EXPECT_EQ(help_window_rows("", 76), 0);
    // An empty first line counts as no text at all, even when more lines follow, and gives a
    // height of 0.
    EXPECT_EQ(help_window_rows("\r\ndruga", 76), 0);
    EXPECT_EQ(help_window_rows("jedna\r\ndruga", 76), 4);
    EXPECT_EQ(help_window_rows(thirty, 76), 18);
    // 200 characters in 76 columns make rows of 76, 76 and 48. Three rows still give a height of
    // 4, as two do above, while thirty lines are held at 18.
    EXPECT_EQ(help_window_rows(std::string(200, 'x'), 76), 4);  // wrapped into three rows
}

TEST_F(Help, TheF1WindowShowsTheTextAndGivesEverythingBack) {
    // A key no window takes: its block looks at the screen while the window waits.
    const int look = rt::key::alt_letter('q');
    std::vector<std::string> seen;
    // Runs while DISPHELPTEXT is waiting for a key, the only moment the window can be seen. The
    // list is cleared each time, so it holds the latest picture only.
    h->set_key(look, [&](const rt::KeyCallContext&) {
        seen.clear();
        for (int r = 0; r < 25; ++r) seen.push_back(h->screen_bytes(r));
    });
    int ran = 0;
    h->set_key(rt::key::F5, [&](const rt::KeyCallContext&) { ++ran; });
    // Row 20 will lie under the window, which covers rows 17 to 23, so comparing it afterwards
    // shows that the screen was given back.
    h->write_at(20, 0, "pod spodem");
    const std::string before = h->screen_bytes(20);

    add({{"DWIE", 0, "Dwie", "pierwsza\r\ndruga"}});
    // All keys are queued before the call, because DISPHELPTEXT does not return until the window
    // is closed; Esc has to come last.
    h.input().push_key(look);
    h.input().push_key(rt::key::F5);  // its binding is taken away while the window is open
    h.input().push_key(rt::key::Esc);
    EXPECT_TRUE(DISPHELPTEXT(GETHELPITEM(Value("DWIE"))));
    ASSERT_EQ(seen.size(), 25u);
    // Two lines: four text rows, the box from row 24 - 4 - 3 = 17 to 23.
    EXPECT_EQ(seen[17].substr(0, 2), "\xDA\xC4");
    EXPECT_EQ(seen[18].substr(2, 76), rt::fmt::padc("P O M O C", 76));
    EXPECT_EQ(seen[19].substr(2, 8), "pierwsza");
    EXPECT_EQ(seen[20].substr(2, 5), "druga");
    EXPECT_EQ(seen[23].substr(0, 1), "\xC0");
    EXPECT_NE(seen[24].find("Strzałki - przewijanie, Esc - wyjście"_cp), std::string::npos);
    // F5 was pressed while the window was open, yet its block did not run. The key_block check
    // below shows that the binding is back afterwards.
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(h->screen_bytes(20), before);
    EXPECT_NE(h->key_block(rt::key::F5), nullptr);

    // Thirty lines: eighteen rows, End shows the end, the scroll bar in the last column.
    std::string thirty;
    for (int i = 1; i <= 30; ++i) thirty += "linia " + std::to_string(i) + "\r\n";
    add({{"DLUGI", 0, "Długi"_cp, thirty + "koniec"}});
    h.input().push_key(rt::key::End);
    // The pause keeps End apart from the key that takes the picture, which has to show the window
    // already scrolled.
    h.input().push_pause(10);
    h.input().push_key(look);
    h.input().push_key(rt::key::Esc);
    EXPECT_TRUE(DISPHELPTEXT(GETHELPITEM(Value("DLUGI"))));
    ASSERT_EQ(seen.size(), 25u);
    EXPECT_EQ(seen[3].substr(0, 1), "\xDA");  // 24 - 18 - 3
    // The box starts on row 3, the heading is on row 4 and the text fills rows 5 to 22. After End
    // the last of the 31 lines is on row 22.
    EXPECT_EQ(seen[22].substr(2, 6), "koniec");
    EXPECT_NE(seen[5].substr(79, 1), "\xB3");  // the bar replaced the frame there

    EXPECT_FALSE(DISPHELPTEXT(Value()));
    // Both blocks hold references to local variables, while the console belongs to the fixture and
    // outlives them, so they are removed before the test ends.
    h->set_key(look, {});
    h->set_key(rt::key::F5, {});
}

TEST_F(Help, AnEntryIncludingItsIncluderShowsAtOnce) {
    add({{"A", 0, "A", "a: #B         "}, {"B", 0, "B", "b: #A         "}});
    // Esc is the only key queued, so the call returns only if expanding the two entries comes to
    // an end and the window opens.
    h.input().push_key(rt::key::Esc);
    EXPECT_TRUE(DISPHELPTEXT(GETHELPITEM(Value("A"))));
}

// Help authoring: only with RMAKE set and for the administrator; the choice is a vertical list; an entry created
// with its line and text, then deleted.
TEST_F(Help, AuthoringNeedsRmakeAndTheAdministrator) {
    auto& wa = rt::dbf::Workspace::instance().area(1);
    // Lists the undeleted records as name/module/line/text. The fixed-width fields lose their
    // padding, the text is kept as stored. The walk leaves the work area past its last record.
    auto live = [&] {
        std::vector<std::string> out;
        for (wa.go_top(); !wa.eof(); wa.skip())
            if (!wa.deleted())
                out.push_back(std::string(rt::fmt::rtrim(wa.get_text(wa.field_index("POLE")))) + "/" +
                              std::to_string(static_cast<int>(wa.get_number(wa.field_index("SYSTEM")))) + "/" +
                              std::string(rt::fmt::rtrim(wa.get_text(wa.field_index("LINIA")))) + "/" +
                              wa.get_text(wa.field_index("TEKST")));
        return out;
    };
    std::vector<std::string> shots;
    const int look = rt::key::alt_letter('q');
    h->set_key(look, [&](const rt::KeyCallContext&) {
        std::string all;
        for (int r = 0; r < 25; ++r) all += h->screen_bytes(r) + "\n";
        shots.push_back(all);
    });
    // The environment belongs to the whole process, so RMAKE must be removed even when an ASSERT
    // leaves the test early; a destructor covers every way out.
    struct Unset {
        ~Unset() { ::unsetenv("RMAKE"); }
    } unset_rmake;
    LoggedUser clerk;
    clerk.number = " 3";
    // The clerk is turned away both without RMAKE and with it. The order matters: the last pass
    // leaves RMAKE set, and the administrator's part below depends on that.
    for (bool rmake : {false, true}) {
        if (rmake)
            ::setenv("RMAKE", "1", 1);
        else
            ::unsetenv("RMAKE");
        H_SETGET(clerk);
        EXPECT_TRUE(EDITHELP(Value("POLE9")));  // asks nothing: no script is used
    }
    EXPECT_TRUE(live().empty());

    H_SETGET(LoggedUser{});  // the administrator
    // Create the module's entry: the first of the list, its line, its text saved with Ctrl+W.
    h.input().push_key(look);
    h.input().push_key(rt::key::Enter);
    h.input().push_text("Linia pomocy");
    h.input().push_key(rt::key::Enter);
    h.input().push_text("tekst");
    h.input().push_key(rt::key::CtrlW, rt::ModCtrl | rt::ModLetter);
    // The name is given in lower case but stored as POLE9, so authoring normalises it as the
    // look-up does.
    EXPECT_TRUE(EDITHELP(Value("pole9")));
    ASSERT_EQ(shots.size(), 1u);
    const std::string list = shots[0];
    const auto first = list.find("Tworzenie helpa dla systemu 6");
    const auto second = list.find("Tworzenie helpa ogólnego"_cp);
    ASSERT_NE(first, std::string::npos) << list;
    ASSERT_NE(second, std::string::npos) << list;
    // The picture has a line break after each screen row, so at least one break between the two
    // options proves that they are on different rows.
    EXPECT_GT(std::count(list.begin() + static_cast<long>(first), list.begin() + static_cast<long>(second), '\n'), 0)
        << list;  // one option a row
    EXPECT_EQ(live(), (std::vector<std::string>{"POLE9/6/Linia pomocy/tekst"}));

    // Delete it: the second option, then "Tak".
    h.input().push_key(rt::key::Down);
    h.input().push_key(rt::key::Enter);
    h.input().push_key(rt::key::Right);
    h.input().push_key(rt::key::Enter);
    EXPECT_TRUE(EDITHELP(Value("POLE9")));
    // Deleting marks the record, and live() leaves marked records out, so an empty list is the
    // sign of success.
    EXPECT_TRUE(live().empty());
    // The block refers to the local shots, so it must not stay bound to the fixture's console.
    h->set_key(look, {});
}

}  // namespace
