// The menus on the headless console: what each user sees, Esc, the positions, the countries item, the employee
// look-up and the indexing menu's table lists.
#include <gtest/gtest.h>

#include "catalog/opener.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/registers/groups.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/menus/menu_actions.hpp"
#include "startup/menus/menus.hpp"
#include "support/rows.hpp"
#include "tests/startup/program/program_fixture.hpp"

namespace {

using rt::Value;
namespace key = rt::key;

class Menus : public ProgramFixture {
protected:
    // Runs a menu until the scripted keys are used up; the screen then shows it waiting.
    template <class F>
    void run_until_waiting(F f) {
        // A menu that returned on its own would throw nothing and fail here, so the helper also
        // proves that the menu was still asking for a key. The exception leaves the last drawn
        // screen in place for shown() and row().
        EXPECT_THROW(f(), rt::InputExhausted);
    }
    // The whole screen is searched, so a caller clears it first where an earlier run could have
    // left the same text. The texts are plain UTF-8, while the alerts are compared with _cp
    // literals.
    bool shown(const std::string& text) { return screen().find(text) != std::string::npos; }
};

TEST_F(Menus, EachUserSeesTheItemsOfHisRightsUnderUnchangedLetters) {
    const char* items[] = {"0 Zakończenie pracy modułu",
                           "1 Kartoteka pracowników",
                           "2 Kartoteka byłych pracowników",
                           "3 Kartoteka zleceniobiorców",
                           "4 Przyjęcie do pracy",
                           "5 Zwolnienie pracownika",
                           "6 Kartoteki dodatkowe",
                           "7 Grupowa zmiana płacy",
                           "8 Statystyka zatrudnienia",
                           "9 Wydruki definiowane",
                           "O Wybór oddziału/zestawu danych",
                           "N Nowy rok kadrowy",
                           "A Administracja"};
    struct Case {
        const char* number;
        char digit;
        // Position i of the flags belongs to items[i], so both need thirteen entries in the same
        // order. For user 3 with digit 5 the zeros at 4, 5, 7 and 11 hide the items 4, 5, 7 and N.
        const char* visible;  // one flag per item
    };
    // Digit 4 hides only the new year, digit 6 leaves the end and the choice of the data set, and
    // digit 0 hides nothing.
    const Case cases[] = {{" 3", '5', "1111001011101"},
                          {" 3", '4', "1111111111101"},
                          {" 3", '6', "1000000000100"},
                          {" 3", '0', "1111111111111"},
                          // The administrator sees every item whatever his digit.
                          {" 0", '6', "1111111111111"}};
    for (const Case& c : cases) {
        user(c.number, c.digit);
        // Without the clearing, an item drawn for the previous user could still stand on the
        // screen and count as shown for this one.
        hc->clear();
        run_until_waiting([] { hr::M_MAIN(true, -1, 0, 0); });
        for (std::size_t i = 0; i < std::size(items); ++i)
            EXPECT_EQ(shown(items[i]), c.visible[i] == '1') << c.number << c.digit << " " << items[i];
        // The letter of a visible item still chooses it: "A" opens the administration.
        if (c.visible[12] == '1') {
            // The first run has used up its keys, so the menu is started afresh with the letter
            // waiting. The administration opens and runs out of keys in its turn. User 3 with
            // digit 6 skips this, since his flag 12 is zero.
            hc.input().push_text("A");
            run_until_waiting([] { hr::M_MAIN(true, -1, 0, 0); });
            EXPECT_TRUE(shown("1 Parametry systemu")) << c.digit;
        }
    }
}

TEST_F(Menus, EscReturnsFromASubmenuAndAsksTheEndQuestionInTheMainMenu) {
    user(" 0", '0');
    hc.input().push_text("A");
    // The first Esc closes the administration; the second reaches the main menu and brings up the
    // end question.
    hc.input().push_key(key::Esc);
    hc.input().push_key(key::Esc);
    // "Nie" to the end question: the main menu again.
    hc.input().push_keys({key::Right, key::Enter});
    run_until_waiting([] { hr::M_MAIN(true, -1, 0, 0); });
    EXPECT_NE(row(0).find("SYSTEM KADROWY"), std::string::npos);
    EXPECT_FALSE(shown("1 Parametry systemu"));
    EXPECT_TRUE(shown("0 Zakończenie pracy modułu"));

    hc.input().push_text("A");
    hc.input().push_key(key::Esc);
    hc.input().push_key(key::Esc);
    hc.input().push_text("T");
    // "T" agrees to the end, so M_MAIN returns 1 before it runs out of keys. It is called
    // directly, because run_until_waiting would fail on a menu that returns.
    EXPECT_EQ(hr::M_MAIN(true, -1, 0, 0), 1);
}

// A resize while a menu waits draws every menu under it, the title rows and the module's box as a start at the new
// size draws them: nothing is left where the old size put it.
TEST_F(Menus, AResizeDrawsTheMenusAsAStartAtTheNewSizeDoes) {
    user(" 0", '0');
    // The cases send no key, one or two before the resize, and the last one changes the width
    // alone, from 80 to 132 columns.
    struct Case {
        const char* keys;  // the menus opened
        int rows, cols, to_rows, to_cols;
    } cases[] = {{"", 30, 100, 25, 80},   {"", 25, 80, 30, 100},   {"A", 30, 100, 25, 80},
                 {"A7", 30, 100, 25, 80}, {"A7", 25, 80, 30, 100}, {"A7", 25, 80, 25, 132}};
    // All rows are joined into one string, so a single character left over anywhere makes the
    // comparison fail.
    auto screen_of = [](rt::Console& c) {
        std::string s;
        for (int r = 0; r < c.screen_rows(); ++r) s += c.screen_text(r) + "\n";
        return s;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.keys) + " " + std::to_string(k.cols) + " to " + std::to_string(k.to_cols));
        std::string fresh;
        {
            // The reference start has a scope of its own, so its console and the installation of
            // it end before the tested console is installed.
            rt::HeadlessConsole h(k.to_rows, k.to_cols);
            rt::ConsoleInstall in(h.console());
            h.input().push_text(k.keys);
            run_until_waiting([] { hr::M_MAIN(true, -1, 0, 0); });
            fresh = screen_of(h.console());
        }
        rt::HeadlessConsole h(k.rows, k.cols);
        rt::ConsoleInstall in(h.console());
        h.input().push_text(k.keys);
        // The resize is queued behind the opening keys, so it comes only after the menus were
        // opened at the old size.
        h.input().push_resize(k.to_rows, k.to_cols);
        run_until_waiting([] { hr::M_MAIN(true, -1, 0, 0); });
        EXPECT_EQ(screen_of(h.console()), fresh);
    }
}

// An item runs the action its owner installed, with the item's own arguments; where none is installed the item says
// so and the menu waits again.
TEST_F(Menus, ItemsRunTheInstalledActionsOrSayTheyAreNotAvailable) {
    user(" 0", '0');
    // Every action writes its name and arguments here, so one comparison shows which ran, how
    // often and with what.
    std::vector<std::string> ran;
    hr::MenuActions a;
    a.hire = [&] { ran.push_back("hire"); };
    a.statistics = [&](int kind) { ran.push_back("statistics " + std::to_string(kind)); };
    a.user_reports = [&](const std::string& mode) { ran.push_back("reports " + mode); };
    a.archive = [&] { ran.push_back("archive"); };
    a.mail_settings = [&] { ran.push_back("mail"); };
    a.rebuild_tables = [&](const std::vector<int>& tables, const std::string& mode) {
        std::string t;
        // The mode comes first and each table number follows after a blank: mode "IC" with the
        // list {150} gives "IC 150".
        for (int id : tables) t += " " + std::to_string(id);
        ran.push_back(mode + t);
    };
    using Menu = int (*)(bool, int, int, int);
    const struct {
        Menu menu;
        int parent_choice;
        const char* keys;
        const char* action;
    } cases[] = {{hr::M_MAIN, -1, "4", "hire"},
                 {hr::M_STATZATRUD, 9, "3", "statistics 3"},
                 {hr::M_WYDRDEF, 10, "3", "reports K"},
                 {hr::M_ZBIORY, 9, "3", "archive"},
                 {hr::M_ADMINISTR, 13, "S", "mail"},
                 // The indexing menu (its parent's item 2) on the employee table alone.
                 {hr::M_AZB, 2, "1", "IC 150"}};
    // The empty set comes second and so is the one left at the end. The actions hold references to
    // ran, a local of this test, and must not be called after it.
    for (const bool installed : {true, false}) {
        hr::set_menu_actions(installed ? a : hr::MenuActions{});
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.action) + (installed ? "" : ", none installed"));
            ran.clear();
            alerts.clear();
            hc.input().push_text(c.keys);
            // Only M_MAIN gets true as its first argument. The keys stop after one item, so a menu
            // that ended after its action instead of waiting again would fail.
            run_until_waiting([&] { c.menu(c.menu == hr::M_MAIN, c.parent_choice, 3, 2); });
            EXPECT_EQ(ran, installed ? std::vector<std::string>{c.action} : std::vector<std::string>{});
            EXPECT_EQ(alerts, installed ? std::vector<std::string>{}
                                        : std::vector<std::string>{"Ta funkcja nie jest jeszcze dostępna"_cp});
        }
    }
}

TEST_F(Menus, SubmenuOpensBesideItsParentInsideTheScreen) {
    struct Case {
        int row, col, level;
        std::vector<std::string> labels;
        int want_row, want_col;
    };
    // With level -1 the box goes to 3,2 from 0,0 and from 30,90 alike. With level 0 it moves one
    // row down and ten columns right: 3,2 gives 4,12. Where that would not fit it is pulled back:
    // ten labels opened from row 19 start at 11 instead of 20, and a label of 30 characters opened
    // from column 50 starts at 46 instead of 60.
    const Case cases[] = {{0, 0, -1, std::vector<std::string>(13, std::string(31, 'x')), 3, 2},
                          {3, 2, 0, std::vector<std::string>(10, std::string(20, 'x')), 4, 12},
                          {19, 2, 0, std::vector<std::string>(10, std::string(20, 'x')), 11, 12},
                          {4, 50, 0, {std::string(30, 'x')}, 5, 46},
                          {30, 90, -1, {"0 Powrót"}, 3, 2}};
    for (const Case& c : cases) {
        // Both calls change the position through their arguments, so copies are passed and the
        // case keeps its input for the failure message. Only CHECKMENUPOS gets the labels, so it
        // must come second to fit the position to their size.
        int r = c.row, col = c.col;
        hr::MENUDATA(r, col, c.level);
        hr::CHECKMENUPOS(r, col, c.labels);
        EXPECT_EQ(r, c.want_row) << c.row << "," << c.col;
        EXPECT_EQ(col, c.want_col) << c.row << "," << c.col;
    }
}

TEST_F(Menus, CountriesOnlyWhereTheDataSetLacksModuleEleven) {
    user(" 0", '0');
    for (const char* modules : {"6", "6 11"}) {
        // Field 22 holds the data set's module numbers separated by blanks: "6" keeps the
        // countries item, "6 11" loses it.
        hr::dataset_state().current.text(22) = modules;
        hc->clear();
        run_until_waiting([] { hr::M_KODY(false, 8, 3, 2); });
        EXPECT_EQ(shown("K Ewidencja krajów"), std::string(modules) == "6") << modules;
        // This item is there in both cases, so a missing countries item cannot come from a menu
        // that was not drawn.
        EXPECT_TRUE(shown("F Definicje formularzy"));
    }
}

// The code registers' titles as the group's special-function menu lists them, in the system's code page ("Kody
// krajów" came out as "Kody kraj├│w").
TEST_F(Menus, CodeRegisterTitlesInTheSystemsCodePage) {
    auto titles = [] {
        std::vector<std::string> out;
        for (const auto& [key, e] : hr::register_groups().registers.entries()) {
            // An entry may lack a label and then counts as an empty title. Dots and blanks at the
            // end are cut, so the lists below hold the bare titles.
            std::string t = e.label.value_or("");
            while (!t.empty() && (t.back() == '.' || t.back() == ' ')) t.pop_back();
            out.push_back(rt::cp852_to_utf8(t));
        }
        return out;
    };
    for (int id : {164, 171, 165, 167, 241}) ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "AP"));
    ASSERT_TRUE(hr::UST_EWIKODY());
    EXPECT_EQ(titles(), (std::vector<std::string>{"Kalendarz", "Kody stanowisk", "Kody działów", "Kody zawodów",
                                                  "Kody rodziny", "Kody stanu cywilnego", "Kody korpusu wojskowego",
                                                  "Kody zwolnienia", "Kody umowy o pracę", "Kody krajów",
                                                  "Definicje formularzy", "Kody urzędów skarbowych"}));
    // The second group replaces the first instead of adding to it. Of the twelve titles above only
    // "Kody stanowisk" and "Kody zawodów" stay, as they belong to both.
    ASSERT_TRUE(hr::UST_EWIZUS());
    EXPECT_EQ(titles(),
              (std::vector<std::string>{"Kody tytułu ubezpieczenia", "Kody stanowisk", "Kody oddziałów NFZ",
                                        "Kody zawodów", "Kody pokrewieństwa i powinowactwa",
                                        "Kody stopni niezdolności do pracy", "Kody stopni niepełnosprawności",
                                        "Kody przyczyn wyrejestrowania", "Kody pracy w szczególnych warunkach"}));
}

TEST_F(Menus, IndexingListsTheWholeGroupOrOneTable) {
    EXPECT_EQ(hr::AZB(1),
              (std::vector<int>{150, 164, 171, 165, 167, 156, 157, 52, 226, 179, 155, 158, 151, 236, 237, 241, 304}));
    // The single choices checked here take the table at place n - 2 of the full list, counted from
    // zero: 2 gives the first, 10 the ninth, 226, and 18 the seventeenth and last, 304.
    EXPECT_EQ(hr::AZB(2), (std::vector<int>{150}));
    EXPECT_EQ(hr::AZB(10), (std::vector<int>{226}));
    EXPECT_EQ(hr::AZB(18), (std::vector<int>{304}));
}

class EmployeeLookup : public Menus {
protected:
    // Rows are added and read through the alias PRACOW, so the table must be open before a test
    // adds an employee. A failed assertion here keeps the test body from running.
    void SetUp() override {
        Menus::SetUp();
        ASSERT_TRUE(hr::KELPOPEN(150, std::nullopt, "AP"));
    }
    // Numbers are passed already padded with blanks to six characters. A blank status makes an
    // employed person; "T" takes him out of the look-up.
    void employee(const std::string& number, const std::string& surname, const std::string& status = " ") {
        testsupport::append_row("PRACOW",
                                {{"NREWID", Value(number)}, {"NAZWISKO", Value(surname)}, {"ZWOLN", Value(status)}});
    }
    // KTO returns only whether an employee was chosen; which one is read from the record it leaves
    // the table on.
    std::string current_number() {
        auto& wa = rt::dbf::Workspace::instance().area(rt::dbf::Workspace::instance().area_of("PRACOW"));
        return wa.get("NREWID").text();
    }
};

TEST_F(EmployeeLookup, NumberTypedIsRightAlignedAndFound) {
    employee("     7", "NOWAK");
    employee("    12", "KOWALSKI");
    employee("   120", "ZIELIŃSKI"_cp);
    // "12" has to become "    12" before the search, so it finds KOWALSKI and not number 120,
    // which begins with the same digits.
    hc.input().push_text("12");
    hc.input().push_key(key::Enter);
    hc.input().push_key(key::Enter);
    EXPECT_TRUE(hr::KTO());
    EXPECT_EQ(current_number(), "    12");
}

TEST_F(EmployeeLookup, UnknownNumberOffersThePickListAndEscEndsWithoutAnEmployee) {
    employee("     7", "NOWAK");
    employee("    12", "KOWALSKI");
    hc.input().push_text("99");
    hc.input().push_key(key::Enter);
    // The employed in number order: the second line is number 12.
    hc.input().push_keys({key::Down, key::Enter, key::Enter});
    EXPECT_TRUE(hr::KTO());
    EXPECT_EQ(current_number(), "    12");
    // The second look-up gets Esc alone and must return false although the first has just found an
    // employee.
    hc.input().push_key(key::Esc);
    EXPECT_FALSE(hr::KTO());
}

TEST_F(EmployeeLookup, NoEmployedNoLookup) {
    // No key is scripted, so a look-up that asked for a number would throw InputExhausted instead
    // of returning false.
    employee("     7", "NOWAK", "T");
    EXPECT_FALSE(hr::KTO());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "W kartotece brak pracowników"_cp);
}

}  // namespace
