/*
 * Drives the dialogs on a headless console and checks what they answer, draw and put back. A
 * dialog call returns when something closes it, so a test first queues keys, clicks, resizes or
 * pauses, then makes the call, then checks the returned number. The snapshot key in that queue
 * runs a handler while the dialog is still open, and the layout checks search what it stored. Some
 * tests open a dialog once just to learn where its parts stand, then click there in a second run.
 * A few helpers that need no console, such as wrapping and colour parsing, are checked directly.
 */
#include "screen/dialogs/dialog.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "common/alert_hook.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialogs_by_name.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_hooks.hpp"

namespace {

using rt::Value;
using rt::operator""_cp;
namespace key = rt::key;

// MYALERT's xBase argument list by name (message, options, footer, default, start or selection, help, row, column,
// keep, trim, alignment, title bar, on top).
struct AlertArgs {
    // In these tests the kind of dialog follows from the values: a nil start gives buttons, a
    // number a choice list, a string a multi-select. Get objects among the options make it a form.
    Value message, options, footer, deflt, start, help;
    int row = -1, col = -1;
    // 0 centres the message lines, 1 makes them end in one column, 2 makes them start in one
    // column.
    int align = 0;
    bool title_bar = true;
};

// Calls MYALERT with its positional list and copies the start slot back, because a multi-select
// writes its result there. A test that reuses one AlertArgs therefore passes the previous
// selection on, unless it sets start again.
int myalert(rt::Console& c, AlertArgs& a) {
    // The order is the contract: the nil in the ninth place is "keep", the true in the tenth is
    // "trim". The last parameter, "on top", is not passed.
    std::vector<Value> args{a.message,
                            a.options,
                            a.footer,
                            a.deflt,
                            a.start,
                            a.help,
                            Value::integer(a.row),
                            Value::integer(a.col),
                            Value(),
                            Value(true),
                            Value::integer(a.align),
                            Value(a.title_bar)};
    Value r = hr::MYALERT(c, std::span<Value>(args));
    a.start = args[4];
    return static_cast<int>(r.number());
}

// A key no dialog uses: bound to a snapshot of the whole screen, so a test can look at a dialog while it is open.
constexpr int kSnap = key::F10;

// Fixture that owns the console, gives short access to its input queue and collects snapshots
// taken while a dialog is open.
class DialogTest : public ::testing::Test {
protected:
    // Installs the console owned by hc_, then binds the snapshot key. The handler stores the
    // screen twice: as UTF-8 text for simple searches and as code page bytes for finding columns.
    DialogTest() : install_(hc_.console()) {
        c().set_key(kSnap, [this](const rt::KeyCallContext&) {
            shots_.push_back(screen());
            shot_rows_.push_back(rows_now());
        });
    }
    // The handler captures this, so it must be unbound before the members go. It also removes a
    // handler that a test has bound to the same key in its place.
    ~DialogTest() override { c().set_key(kSnap, {}); }

    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }
    // Joins the rows with a newline, so a search cannot match text that runs from one row into the
    // next.
    std::string screen() {
        std::string s;
        for (int r = 0; r < c().screen_rows(); ++r) s += c().screen_text(r) + "\n";
        return s;
    }
    // Screen row and column (code page 852 cells) of a text on the screen as it is now, or {-1, -1}.
    std::pair<int, int> find(std::string_view utf8) { return find_in(rows_now(), utf8); }
    // The same in the last snapshot.
    std::pair<int, int> find_shot(std::string_view utf8) { return find_in(shot_rows_.back(), utf8); }
    // One byte stands for one cell in code page 852, so a byte offset in a row is also its screen
    // column.
    std::vector<std::string> rows_now() {
        std::vector<std::string> rows;
        for (int r = 0; r < c().screen_rows(); ++r) rows.push_back(c().screen_bytes(r));
        return rows;
    }
    // Returns the first match from the top, looking at one row at a time. A text that occurs
    // twice, or that begins a longer one, needs a more exact search string.
    static std::pair<int, int> find_in(const std::vector<std::string>& rows, std::string_view utf8) {
        // The rows hold code page bytes, while the literals are UTF-8, where a letter such as "ż"
        // takes two bytes. Searching without the conversion would miss such texts.
        std::string cp = rt::utf8_to_cp852(utf8);
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (auto p = rows[r].find(cp); p != std::string::npos) return {static_cast<int>(r), static_cast<int>(p)};
        return {-1, -1};
    }
    static Value texts(std::vector<Value> items) { return Value::array(std::move(items)); }

    // Must stay declared before install_, which is built from its console: members are constructed
    // in declaration order and destroyed in reverse.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_;
    std::vector<std::string> shots_;
    // Grows together with shots_. find_shot() reads the last element, so at least one snapshot
    // must have been taken before it is called.
    std::vector<std::vector<std::string>> shot_rows_;
};

// ---------------------------------------------------------------- buttons

TEST_F(DialogTest, MessageWithoutOptionsShowsLinesAndOneButtonAnsweredByEnterOrEsc) {
    struct Case {
        int key;
        int result;
    } cases[] = {{key::Enter, 1}, {key::Esc, 0}};
    for (auto cs : cases) {
        // shot_rows_ may keep the earlier snapshot, as find_shot() looks at the last one.
        shots_.clear();
        // The snapshot key does not close the dialog; the key after it does.
        in().push_keys({kSnap, cs.key});
        AlertArgs a;
        a.message = Value("Pierwsza linia;Druga"_cp);
        EXPECT_EQ(myalert(c(), a), cs.result);
        ASSERT_EQ(shots_.size(), 1u);
        const std::string& s = shots_[0];
        EXPECT_NE(s.find("Win KELP"), std::string::npos);
        EXPECT_NE(s.find("Naciśnij ENTER lub ESC"), std::string::npos);
        // Two lines, one under the other, each centred in the dialog.
        auto [r1, c1] = find_shot("Pierwsza linia");
        auto [r2, c2] = find_shot("Druga");
        EXPECT_EQ(r2, r1 + 1);
        // The lines have 14 and 5 characters, so the shorter one starts (14 - 5) / 2 = 4 columns
        // further right; integer division leaves the odd cell on its right.
        EXPECT_EQ(c2 - c1, (14 - 5) / 2);
    }
}

// An empty text gets no button but still uses up a number, so callers can hide an option without
// renumbering the rest. A letter chooses at once, without Enter and in either case: "n" answers 3.
TEST_F(DialogTest, HiddenOptionsKeepTheirNumbers) {
    // {"Tak", "", "Nie"}: two buttons; the second is option 3. Chosen by arrow, by first letter, by default.
    struct Case {
        std::vector<int> keys;
        int deflt;
        int result;
    } cases[] = {
        {{key::Right, key::Enter}, 1, 3},
        {{'n'}, 1, 3},
        {{'T'}, 2, 1},
        {{key::Enter}, 2, 3},
        {{key::Right, key::Right, key::Left, key::Enter}, 1, 1},
        {{key::Esc}, 2, 0},
    };
    for (const auto& cs : cases) {
        for (int k : cs.keys) in().push_key(k);
        AlertArgs a;
        a.message = Value("Zapisać?"_cp);
        a.options = texts({Value("Tak"), Value(""), Value("Nie")});
        a.deflt = Value::integer(cs.deflt);
        EXPECT_EQ(myalert(c(), a), cs.result);
        // A key left in the queue would be read by the next case's dialog, so each case must use
        // up its own.
        EXPECT_EQ(in().pending(), 0u);
    }
}

// The same message and buttons give the same layout on each call, so the position found in the
// first run holds for the clicks.
TEST_F(DialogTest, ButtonChosenByMouse) {
    // A snapshot shows where "Nie" stands; the same dialog then gets a click on it.
    in().push_keys({kSnap, key::Esc});
    hr::alert(c(), "Usunąć?"_cp, {"Tak", "Nie"});
    auto [row, col] = find_shot("Nie");
    ASSERT_GE(row, 0);
    // The column after the start of "Nie" is inside its text. The click alone answers 2; no Enter
    // is queued.
    in().push_mouse(key::LeftDown, row, col + 1);
    EXPECT_EQ(hr::alert(c(), "Usunąć?"_cp, {"Tak", "Nie"}), 2);
    // A click beside the buttons chooses nothing.
    in().push_mouse(key::LeftDown, row, col + 4);
    // The stray click leaves the first button highlighted, so Enter answers 1.
    in().push_key(key::Enter);
    EXPECT_EQ(hr::alert(c(), "Usunąć?"_cp, {"Tak", "Nie"}), 1);
}

TEST_F(DialogTest, BlockAndFlaggedOptionsGiveTheirTexts) {
    // The text is computed when the dialog is built. The block must receive one argument, the
    // option array that holds it; otherwise "?" would be drawn and the search below would fail.
    Value block(rt::make_native_block([](std::span<Value> a) {
        // Given the item itself.
        return Value(a.size() == 1 && a[0].is_array() ? "Z bloku" : "?");
    }));
    in().push_keys({kSnap, key::Esc});
    AlertArgs a;
    // Three forms of option: a block that yields the text, a text with a true flag, and a bare
    // number, which is no text.
    a.options = texts({Value::array({block}), Value::array({Value("Flaga"), Value(true)}), Value::integer(5)});
    myalert(c(), a);
    ASSERT_EQ(shots_.size(), 1u);
    // Two blanks part neighbouring button texts on one row.
    EXPECT_NE(shots_[0].find("Z bloku  Flaga"), std::string::npos);
}

// ---------------------------------------------------------------- layout

TEST(WrapMessage, LinesAndWords) {
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"a;b", 10, {"a", "b"}},
        {"  a  ; b ", 10, {"a", "b"}},
        {"ala ma kota", 6, {"ala ma", "kota"}},
        {"ala ma kota", 5, {"ala", "ma", "kota"}},
        {"abcdefghij kl", 4, {"abcd", "efgh", "ij", "kl"}},
        {"x;;y", 5, {"x", "", "y"}},
    };
    for (const auto& cs : cases) EXPECT_EQ(hr::wrap_message(cs.text, cs.width), cs.lines) << cs.text;
}

TEST_F(DialogTest, LongMessageWrapsWithinTheScreen) {
    std::string words;
    // The numbers make the words distinct, so a word cut by the wrapping can be told apart from a
    // whole one.
    for (int i = 0; i < 40; ++i) words += "słowo" + std::to_string(i) + " ";
    in().push_keys({kSnap, key::Enter});
    hr::alert(c(), rt::utf8_to_cp852(words));
    ASSERT_EQ(shots_.size(), 1u);
    // Every word is whole on some row.
    for (int i = 0; i < 40; ++i) {
        std::string w = "słowo" + std::to_string(i);
        std::size_t p = shots_[0].find(w);
        ASSERT_NE(p, std::string::npos) << w;
        // Makes sure that "słowo1" was not found as the start of "słowo10". The index stays inside
        // the string because each row ends with a newline. The cast is needed because isdigit() is
        // undefined for negative char values, and the next byte may belong to a UTF-8 letter.
        EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(shots_[0][p + w.size()]))) << w;
    }
    auto [r, col] = find_shot("słowo0");
    EXPECT_GE(col, 2);
}

TEST_F(DialogTest, DialogWiderThanTheScreenIsLaidOutToFit) {
    // Twenty buttons of twelve characters (far more than 80 columns) and a word longer than a line.
    std::vector<std::string> buttons;
    // The zero before one-digit numbers keeps the texts equally wide, and the closing "_" ends
    // each one clearly.
    for (int i = 0; i < 20; ++i)
        buttons.push_back("Przycisk_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "_");
    std::string longword(100, 'x');
    // End jumps to the last button, which may stand on another row, so Enter answers 20.
    in().push_keys({kSnap, key::End, key::Enter});
    // The long word starts on a line of its own: after "Początek " there would be room for 71 - 9
    // = 62 of its letters, and no run of 71 would be on the screen. Cut at 71, it leaves 29 for
    // the next line.
    int r = hr::alert(c(), "Początek " + longword + " koniec", buttons);
    EXPECT_EQ(r, 20);
    ASSERT_EQ(shots_.size(), 1u);
    // The long word is cut into lines of the wrap width (80 - 9); the buttons continue on further rows.
    EXPECT_NE(shots_[0].find(std::string(71, 'x')), std::string::npos);
    auto [r0, c0] = find_shot("Przycisk_00_");
    auto [r19, c19] = find_shot("Przycisk_19_");
    EXPECT_GT(r19, r0);
    auto [rt0, ct0] = find_shot("Win KELP");
    // The title is still visible, so the tall layout has not pushed it off the screen.
    EXPECT_GE(rt0, 0);
}

TEST_F(DialogTest, AlignmentAndPosition) {
    struct Case {
        int align;
        int row, col;
    } cases[] = {{1, -1, -1}, {2, 3, 5}};
    for (auto cs : cases) {
        shots_.clear();
        shot_rows_.clear();
        in().push_keys({kSnap, key::Esc});
        AlertArgs a;
        a.message = Value("ab;cdefgh");
        a.options = texts({Value("OK")});
        a.align = cs.align;
        a.row = cs.row;
        a.col = cs.col;
        a.title_bar = false;
        myalert(c(), a);
        auto [r1, c1] = find_shot("ab");
        auto [r2, c2] = find_shot("cdefgh");
        ASSERT_EQ(r2, r1 + 1);
        if (cs.align == 1) {
            // The texts are 2 and 6 characters long, so adding the lengths to their start columns
            // gives the column just past each.
            EXPECT_EQ(c1 + 2, c2 + 6);  // right-aligned: both end in one column
        }
        if (cs.align == 2) {
            EXPECT_EQ(c1, c2);
            // The window's corner where asked; the text from client row 1, column 2.
            EXPECT_EQ(r1, cs.row + 2);
            // With the corner at row 3, column 5, the first text lands at row 5, column 8: one
            // cell for the frame, then one row and two columns inside it.
            EXPECT_EQ(c1, cs.col + 3);
            EXPECT_EQ(shots_[0].find("Win KELP"), std::string::npos);
        }
    }
}

// Replaces the help hooks with recorders to see which option's help name is asked for. The name
// must follow the highlight, not the start option.
TEST_F(DialogTest, HelpKeysAskForTheHighlightedOptionsHelp) {
    // The flag tells the two requests apart: false for showing help, true for editing it.
    std::vector<std::pair<std::string, bool>> asked;
    hr::FormHooks hooks;
    // Returns the name itself as the help item, so that the show hook can record which name led to
    // it.
    hooks.help_item = [](const std::string& name) { return Value(name); };
    hooks.show_help_text = [&](const Value& item) {
        asked.emplace_back(item.text(), false);
        return true;
    };
    hooks.edit_help = [&](const std::string& name) { asked.emplace_back(name, true); };
    auto prev = hr::set_form_hooks(hooks);
    AlertArgs a;
    a.options = texts({Value("Jeden"), Value("Dwa")});
    a.start = Value::integer(1);
    a.help = texts({Value("H_JEDEN"), Value("H_DWA")});
    // F1 is pressed while option 1 is highlighted. Down then moves to option 2 before Shift+F1
    // asks to edit its help.
    in().push_keys({key::F1, key::Down});
    in().push_key(key::fkey(1, rt::ModShift), rt::ModShift);
    in().push_key(key::Enter);
    EXPECT_EQ(myalert(c(), a), 2);
    // The hooks refer to the local list, so the previous ones go back before it ends. This stands
    // ahead of the ASSERT, which would leave the function on failure and skip it.
    hr::set_form_hooks(prev);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], (std::pair<std::string, bool>{"H_JEDEN", false}));
    EXPECT_EQ(asked[1], (std::pair<std::string, bool>{"H_DWA", true}));
}

// Colour strings come with numbers or letters, and "+" adds 8 to the foreground: "7+" is 15 and
// "GR+" is 6 + 8 = 14. color_slot() picks one pair from the comma-separated list, counting from 0.
TEST(DialogColors, ColourVariablesInLettersOrNumbers) {
    EXPECT_EQ(hr::color_slot("7+/1,0/7", 0), rt::make_attr(15, 1));
    EXPECT_EQ(hr::color_slot("7+/1,0/7", 1), rt::make_attr(0, 7));
    EXPECT_EQ(hr::color_slot("GR+/B", 0), rt::make_attr(14, 1));
    rt::PrivateScope scope;
    EXPECT_EQ(hr::color_var("C_K"), "W+/N,N/W,N");  // the start-up default until the colours are read
    // Numbers are turned into letters: 15 becomes W+, 4 R, 0 N and 7 W.
    scope.declare("C_K", Value("15/4,0/7,0"));
    EXPECT_EQ(hr::color_var("C_K"), "W+/R,N/W,N");
}

TEST_F(DialogTest, DialogsDrawInTheDialogColour) {
    rt::PrivateScope scope;
    scope.declare("C_K", Value("GR+/B,W+/R"));
    int row = -1, col = -1;
    std::string text_color, button_color;
    // Takes the place of the fixture's handler, since colours can only be read from the live
    // screen while the dialog is open. shots_ stays empty in this test.
    c().set_key(kSnap, [&](const rt::KeyCallContext&) {
        std::tie(row, col) = find("Komunikat");
        text_color = c().screen_color(row, col);
        auto [br, bc] = find("OK");
        button_color = c().screen_color(br, bc);
    });
    in().push_keys({kSnap, key::Enter});
    hr::alert(c(), "Komunikat", {"OK"});
    EXPECT_EQ(text_color, "GR+/B");
    EXPECT_EQ(button_color, "W+/R");  // the highlighted button in the enhanced pair
}

// ---------------------------------------------------------------- choice list

TEST_F(DialogTest, ChoiceListSkipsDisabledOptions) {
    // The second element tells whether the option can be chosen. "Dwa" is disabled but keeps its
    // number, so "Trzy" answers 3, and both Down and Up step over it.
    auto opts = texts({Value::array({Value("Jeden"), Value(true)}), Value::array({Value("Dwa"), Value(false)}),
                       Value::array({Value("Trzy"), Value(true)})});
    struct Case {
        std::vector<int> keys;
        int start;
        int result;
    } cases[] = {
        {{key::Down, key::Enter}, 1, 3},
        {{key::Down, key::Up, key::Enter}, 1, 1},
        {{key::Enter}, 2, 3},       // a disabled start goes on to the next enabled option
        {{'d', key::Enter}, 1, 1},  // no enabled option begins with "d"
        {{key::End, key::Enter}, 1, 3},
        {{key::Esc}, 1, 0},
    };
    for (const auto& cs : cases) {
        for (int k : cs.keys) in().push_key(k);
        AlertArgs a;
        a.options = opts;
        a.start = Value::integer(cs.start);
        EXPECT_EQ(myalert(c(), a), cs.result);
        EXPECT_EQ(in().pending(), 0u);
    }
}

// Sixty items do not fit, so the list scrolls. Up on the first item stays there, as Home, Up,
// Enter gives 1. "P" begins all the items, so it only moves the highlight, from item 60 round to
// item 1, and Enter is still needed.
TEST_F(DialogTest, ChoiceListScrollsWithABar) {
    std::vector<std::string> items;
    for (int i = 1; i <= 60; ++i) items.push_back("Pozycja " + std::to_string(i));
    struct Case {
        std::vector<int> keys;
        int start;
        int result;
    } cases[] = {
        {{key::End, key::Enter}, 1, 60},           {{key::Enter}, 30, 30},
        {{key::PgDn, key::Enter}, 1, 1 + 0},  // replaced below by the list height
        {{key::Home, key::Up, key::Enter}, 40, 1}, {{'P', key::Enter}, 60, 1},
    };
    // The list height on a 25-row screen: the greatest client height (23) less the frame rows and the message.
    in().push_keys({kSnap, key::Esc});
    // This run is for measuring: it shows the bar and gives the row of the first item and of the
    // bar's last cell.
    hr::alert_list(c(), "Wybierz"_cp, items, 1);
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_NE(shots_[0].find("«"), std::string::npos);
    EXPECT_NE(shots_[0].find("»"), std::string::npos);
    EXPECT_NE(shots_[0].find("█"), std::string::npos);
    // The blank after the 1 keeps "Pozycja 10" and the like from matching.
    auto [top, tc] = find_shot("Pozycja 1 ");
    auto [last_row, lc] = find_shot("»");
    int rows = last_row - top + 1;
    // PgDn moves by a full list height. If 17 rows were visible, it would go from item 1 to item
    // 18.
    cases[2].result = 1 + rows;
    for (const auto& cs : cases) {
        for (int k : cs.keys) in().push_key(k);
        EXPECT_EQ(hr::alert_list(c(), "Wybierz"_cp, items, cs.start), cs.result);
    }
    // Clicking the "»" cell moves one option down.
    in().push_mouse(key::LeftDown, last_row, lc);
    in().push_key(key::Enter);
    EXPECT_EQ(hr::alert_list(c(), "Wybierz"_cp, items, 1), 2);
    // A right double click acts as Esc.
    in().push_mouse(key::RightDown, top, tc);
    in().push_mouse(key::RightDown, top, tc);
    EXPECT_EQ(hr::alert_list(c(), "Wybierz"_cp, items, 1), 0);
}

TEST_F(DialogTest, AChoiceListsDigitOrLetterTakesTheOnlyItemItStarts) {
    // Items with Polish letters are given in code page 852, the form in which the dialog takes its
    // text.
    const std::vector<std::string> numbered{"0 Rezygnacja z emisji", "1 Pełny dokument"_cp, "2 Dane",
                                            "3 Pusty formularz"};
    // "Z" begins three items and "D" one, which separates the two behaviours: a unique first
    // character answers at once, a shared one needs Enter.
    const std::vector<std::string> destinations{"Ekran", "Drukarka", "Zbiór"_cp, "Zbiór XML"_cp, "Zbiór CSV"_cp};
    struct Case {
        const char* what;
        const std::vector<std::string>& items;
        std::vector<int> keys;
        int result;
    } cases[] = {
        {"a digit alone takes its item", numbered, {'1'}, 2},
        {"so does a letter only one item starts with", destinations, {'d'}, 2},
        {"a shared letter only highlights the first", destinations, {'Z', key::Enter}, 3},
        {"and the next one on the second press", destinations, {'Z', 'Z', key::Enter}, 4},
        {"a letter no item starts with does nothing", numbered, {'x', key::Enter}, 1},
    };
    for (const Case& cs : cases) {
        for (int k : cs.keys) in().push_key(k);
        EXPECT_EQ(hr::alert_list(c(), "Wybierz"_cp, cs.items, 1), cs.result) << cs.what;
        // Matters most for the cases without Enter: the one key must both choose the item and
        // close the dialog.
        EXPECT_EQ(in().pending(), 0u) << cs.what;
    }
}

TEST_F(DialogTest, StartOptionIsAtMostHalfAListFromTheTop) {
    std::vector<std::string> items;
    for (int i = 1; i <= 60; ++i) items.push_back("Poz " + std::to_string(i));
    in().push_keys({kSnap, key::Enter});
    EXPECT_EQ(hr::alert_list(c(), "", items, 30), 30);
    auto [r30, c30] = find_shot("Poz 30");
    auto [rtop, ct] = find_shot("«");
    ASSERT_GE(r30, 0);
    auto [rbot, cb] = find_shot("»");
    // Both bar ends give the list height. In a list of 20 rows the start option may stand at most
    // 10 rows below the top one.
    EXPECT_LE(r30 - rtop, (rbot - rtop + 1) / 2);
}

TEST_F(DialogTest, TallMessageLeavesRoomForTheList) {
    std::string msg;
    // Forty lines are more than the screen has rows, so the message has to be cut for the list to
    // get a place.
    for (int i = 0; i < 40; ++i) msg += "Wiersz " + std::to_string(i) + ";";
    std::vector<std::string> items{"Opcja 1", "Opcja 2", "Opcja 3"};
    AlertArgs a;
    a.message = Value(msg);
    a.footer = Value("Stopka");
    rt::Array opts;
    for (const auto& i : items) opts.emplace_back(i);
    a.options = Value::array(opts);
    a.start = Value::integer(1);
    in().push_keys({kSnap, key::Down, key::Enter});
    EXPECT_EQ(myalert(c(), a), 2);
    // 25 rows: a client area of at most 23 rows, 21 inside its blank first and last rows; the message keeps 18
    // lines, then a separating row, the footer and one row of the list.
    auto [rw, cw] = find_shot("Wiersz 17");
    auto [rx, cx] = find_shot("Wiersz 18");
    auto [rs, cs] = find_shot("Stopka");
    auto [ro, co] = find_shot("Opcja 1");
    // Numbering starts at 0, so "Wiersz 17" is the eighteenth and last line kept, and "Wiersz 18"
    // must be missing.
    EXPECT_EQ(rx, -1);
    EXPECT_EQ(rs, rw + 2);
    EXPECT_EQ(ro, rs + 1);
    // Counting down the screen: frame on row 0, blank row 1, message on rows 2 to 19, separating
    // row 20, footer on row 21, the list on row 22. Below it are one blank row and the frame on
    // row 24.
    EXPECT_EQ(ro, 22);
}

// An empty text and a bare number leave nothing to choose, so the answer is 0. No key is queued,
// because the dialog must not wait for one.
TEST_F(DialogTest, EmptyChoiceListClosesAtOnce) {
    AlertArgs a;
    a.options = texts({Value(""), Value::integer(3)});
    a.start = Value::integer(1);
    EXPECT_EQ(myalert(c(), a), 0);
}

// ---------------------------------------------------------------- multi-select

TEST_F(DialogTest, MultiSelectRefusesAChoiceThatOverflowsTheSelection) {
    // Each item pairs a label with the value that goes into the selection. The nil value makes the
    // third line a heading that cannot be chosen.
    auto items =
        texts({hr::MYALCHADD(Value("Pierwszy"), Value::integer(12345)),
               hr::MYALCHADD(Value("Drugi"), Value::integer(67890)), hr::MYALCHADD(Value("Nagłówek"_cp), Value())});
    AlertArgs a;
    a.options = items;
    a.start = Value(std::string("12345     "));  // ten characters: "12345 67890" would need eleven
    // Down, Space: refused with a message (snapshot it, close it), then Enter on line 2.
    in().push_keys({key::Down, key::Space, kSnap, key::Enter, key::Enter});
    EXPECT_EQ(myalert(c(), a), 2);
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_NE(shots_[0].find("Zbyt dużo wybranych!"), std::string::npos);
    // The refused value leaves the selection as it was, trailing blanks included.
    EXPECT_EQ(a.start.text(), "12345     ");

    // Space on the line that cannot be chosen rings; the first line toggles off; Enter writes the padded result.
    a.start = Value(std::string("12345     "));
    // Drops tones from the first run, so that the count below covers the second one.
    in().clear_tones();
    in().push_keys(
        {key::Down, key::Down, key::Space, key::Up, key::Up, key::Space, key::Down, key::Space, kSnap, key::Enter});
    EXPECT_EQ(myalert(c(), a), 2);
    ASSERT_EQ(in().tones().size(), 1u);
    EXPECT_EQ(in().tones()[0], (std::pair<double, double>{100, 1}));
    // The result is padded to the ten characters passed in, as the length of the string is the
    // room the caller has.
    EXPECT_EQ(a.start.text(), "67890     ");
    // Marks: ">" chosen, blank not, "■" cannot be chosen.
    EXPECT_NE(shots_[1].find("  Pierwszy"), std::string::npos);
    EXPECT_NE(shots_[1].find("> Drugi"), std::string::npos);
    EXPECT_NE(shots_[1].find("■ Nagłówek"), std::string::npos);

    // Esc leaves the selection as it was.
    in().push_keys({key::Down, key::Space, key::Esc});
    EXPECT_EQ(myalert(c(), a), 0);
    EXPECT_EQ(a.start.text(), "67890     ");
}

TEST_F(DialogTest, MultiSelectEverythingLine) {
    auto items = texts({hr::MYALCHADD(Value("A"), Value("X1")), hr::MYALCHADD(Value("B"), Value("X2"))});
    AlertArgs a;
    a.options = items;
    // A text as the default adds a line on top that stands for all the items.
    a.deflt = Value("WSZYSTKIE");
    a.start = Value(std::string(20, ' '));
    in().push_keys({kSnap, key::Space, key::Enter});
    EXPECT_EQ(myalert(c(), a), 1);
    EXPECT_NE(shots_[0].find("»WSZYSTKIE"), std::string::npos);
    std::string sel = a.start.text();
    EXPECT_EQ(sel.size(), 20u);
    // Choosing that line stores a three-character marker instead of the values "X1" and "X2".
    EXPECT_EQ(sel.substr(0, 3), hr::everything_marker());
    EXPECT_TRUE(hr::MYALCHSED(sel, Value("X1")));
    // With the marker set, even a value that no item holds counts as chosen; nil still does not.
    EXPECT_TRUE(hr::MYALCHSED(sel, Value("anything")));
    EXPECT_FALSE(hr::MYALCHSED(sel, Value()));
    // Lines start chosen from the selection passed in.
    a.start = Value(std::string("X2        "));
    // Enter alone changes nothing, so getting "X2" back shows that the line was marked from the
    // passed string.
    in().push_keys({key::Enter});
    myalert(c(), a);
    EXPECT_EQ(rt::fmt::alltrim(a.start.text()), "X2");
}

// Values are turned into text before they are stored or compared: blanks trimmed, unneeded
// decimals dropped, dates as year, month, day. Matching goes by whole words, so 345 is found in
// "12 345 7" but not in "12 3456 7".
TEST(MultiSelect, SelectionTexts) {
    EXPECT_EQ(hr::selection_text(Value("  ab ")), "ab");
    EXPECT_EQ(hr::selection_text(Value::integer(12345)), "12345");
    EXPECT_EQ(hr::selection_text(Value::number(1.5, 2)), "1.5");
    EXPECT_EQ(hr::selection_text(Value(rt::Date::from_ymd(2024, 3, 7))), "20240307");
    EXPECT_TRUE(hr::MYALCHSED("12 345 7", Value::integer(345)));
    EXPECT_FALSE(hr::MYALCHSED("12 3456 7", Value::integer(345)));
    EXPECT_FALSE(hr::MYALCHSED("12 345", Value()));
    // The extra data is copied.
    Value extra = Value::array({Value::integer(1)});
    Value item = hr::MYALCHADD(Value("L"), Value("V"), extra);
    // Changing the caller's array after the call must not reach the item, which keeps 1 in its own
    // copy.
    extra.array_items()[0] = Value::integer(2);
    EXPECT_EQ(item.array_items()[2].array_items()[0].number(), 1);
}

// ---------------------------------------------------------------- form

TEST_F(DialogTest, FormDialogReadsItsFields) {
    // The length of the starting text is the width of the field: five cells and four.
    Value name(std::string(5, ' ')), city(std::string(4, ' '));
    // The "@!" picture turns typed letters into capitals, so "abc" is stored as "ABC  ".
    auto g1 = rt::Get::make(0, 0, rt::GetSetBlock::of(name), "NAME", "@!");
    auto g2 = rt::Get::make(0, 0, rt::GetSetBlock::of(city), "CITY");
    // A cargo record with a prompt and a description, as the form controls attach it.
    rt::Array rec(11);
    // Slot 3 of the record is drawn before the field and slot 4 after it.
    rec[3] = Value("Nazwa: ");
    rec[4] = Value(" (opis)");
    g1->cargo = Value::array({Value::array(rec)});
    AlertArgs a;
    a.message = Value("Podaj dane");
    a.options = texts({Value(rt::ObjectRef(g1)), Value(rt::ObjectRef(g2))});
    in().push_text("abc");
    in().push_keys({key::Enter, kSnap});
    // Four characters fill the last field, which ends the read with answer 1; no Enter is queued.
    in().push_text("Lodz");
    EXPECT_EQ(myalert(c(), a), 1);
    EXPECT_EQ(name.text(), "ABC  ");
    EXPECT_EQ(city.text(), "Lodz");
    ASSERT_EQ(shots_.size(), 1u);
    // One field per row: prompt, field, description; the second field under the first.
    auto [r1, c1] = find_shot("Nazwa: ABC   (opis)");
    ASSERT_GE(r1, 0);
    EXPECT_EQ(g1->row, 0);  // positions come back after the read
    // Both fields were made at row 0. One field per row puts the second on row 1, counted inside
    // the dialog and not on the screen.
    EXPECT_EQ(g2->row, 1);

    in().push_keys({key::Esc});
    EXPECT_EQ(myalert(c(), a), 0);
}

TEST_F(DialogTest, FormDialogWithFormControls) {
    Value amount = Value::number(0, 8, 2), note(std::string(6, ' ')), far(std::string(3, ' '));
    // The last two arguments are row and column within the content area; when the controls give
    // positions, the dialog keeps them instead of using one row per field.
    hr::FormFields f{
        hr::ALERTGET(rt::GetSetBlock::of(amount), "KWOTA", "99999.99", {}, {}, "Kwota: ", " zł"_cp, {}, {}, 1, 2),
        hr::ALERTGET(rt::GetSetBlock::of(note), "UWAGI", "", {}, {}, "Uwagi: ", "", {}, {}, 2, 2),
        // Wider than any dialog on this screen: left out.
        hr::ALERTGET(rt::GetSetBlock::of(far), "DALEKO", "", {}, {}, "", "", {}, {}, 3, 200),
        hr::BUTTONOK({}, {}, 4, 2)};
    rt::Array opts;
    for (auto& g : f) opts.emplace_back(rt::ObjectRef(g));
    AlertArgs a;
    a.message = Value("Podaj kwotę"_cp);
    a.footer = Value("Dane przelewu");
    a.options = Value::array(opts);
    in().push_keys({kSnap});
    in().push_text("12");
    in().push_keys({key::Enter});
    in().push_text("abc");
    // PgDn accepts the form from the middle, without visiting the OK button.
    in().push_keys({key::PgDn});
    EXPECT_EQ(myalert(c(), a), 1);
    EXPECT_EQ(amount.number(), 12);
    EXPECT_EQ(note.text(), "abc   ");
    ASSERT_EQ(shots_.size(), 1u);
    auto [rk, ck] = find_shot("Kwota: ");
    auto [ru, cu] = find_shot("Uwagi: ");
    auto [rf, cf] = find_shot("Dane przelewu");
    auto [rm, cm] = find_shot("Podaj kwotę");
    ASSERT_GE(rk, 0);
    EXPECT_EQ(ru, rk + 1);
    EXPECT_EQ(cu, ck);
    // The footer on the row above the content area, the message above it with its separating row.
    EXPECT_EQ(rk - rf, 2);  // content row 0 is empty: the first field stands on row 1
    // The separating row accounts for the 2: message, blank row, footer.
    EXPECT_EQ(rf - rm, 2);
    EXPECT_NE(shots_[0].find(" zł"), std::string::npos);
    EXPECT_NE(shots_[0].find("OK"), std::string::npos);

    in().push_keys({key::Esc});
    EXPECT_EQ(myalert(c(), a), 0);
}

// ---------------------------------------------------------------- timed message

TEST_F(DialogTest, ATimedMessageAndAChoiceListGoOnAfterAResize) {
    // Resizes reach the dialog through the same queue as keys, but must not count as an answer.
    in().push_resize(30, 100);  // queued before the message opens
    in().push_pause(1000);
    in().push_resize(25, 80);
    auto t0 = hc_.clock().now_ms();
    hr::alert_timed(c(), "Chwileczkę", 5);
    // The wait is given in seconds. The 1000 ms pause is part of the 5000, so the resizes neither
    // end the wait nor start it again.
    EXPECT_EQ(hc_.clock().now_ms() - t0, 5000);

    std::vector<std::string> items;
    for (int i = 1; i <= 40; ++i) items.push_back("Poz " + std::to_string(i));
    // One Down comes before the resize and one after it. Answer 3 means that the highlight
    // survived: 1, 2, then 3.
    in().push_keys({key::Down, kSnap});
    in().push_resize(30, 100);
    in().push_keys({key::Down, kSnap, key::Enter});
    EXPECT_EQ(hr::alert_list(c(), "Wybierz"_cp, items, 1), 3);
    ASSERT_EQ(shots_.size(), 2u);
    EXPECT_NE(shots_[1].find("Poz 3"), std::string::npos);
    // The resize must not stay behind as the last key.
    EXPECT_EQ(c().last_key(), key::Enter);
}

TEST_F(DialogTest, TimedMessageClosesByItself) {
    // The saved area covers the whole 25 by 80 screen, so equal strings mean that nothing of the
    // message was left behind.
    std::string before = c().save_screen(0, 0, 24, 79);
    auto t0 = hc_.clock().now_ms();
    hr::alert_timed(c(), "Chwileczkę", 2);
    EXPECT_GE(hc_.clock().now_ms() - t0, 2000);
    // Allows up to 100 ms over the two seconds for how often the wait looks at the clock.
    EXPECT_LT(hc_.clock().now_ms() - t0, 2100);
    EXPECT_EQ(c().save_screen(0, 0, 24, 79), before);

    // A key ends it earlier; 0 waits for a key without limit.
    in().push_pause(500);
    in().push_key('x');
    t0 = hc_.clock().now_ms();
    hr::alert_timed(c(), "Chwileczkę", 0);
    // The queued pause moves the console's clock on by 500 ms before the key arrives, so the wait
    // ends exactly then.
    EXPECT_EQ(hc_.clock().now_ms() - t0, 500);
    EXPECT_EQ(c().last_key(), 'x');
    // A negative wait closes at once.
    hr::alert_timed(c(), "Chwileczkę", -1);
    EXPECT_EQ(in().pending(), 0u);
}

// ---------------------------------------------------------------- the screen around dialogs

TEST_F(DialogTest, NestedDialogsRestoreTheScreenExactly) {
    c().set_color("GR+/B");
    // A different letter on each row, "A" to "Y", makes a row restored in the wrong place show up.
    for (int r = 0; r < 25; ++r) c().write_at(r, 0, std::string(80, static_cast<char>('A' + r)));
    c().write_at(24, 0, "Linia pomocy na dole");
    c().set_cursor(7, 9);
    std::string before = c().save_screen(0, 0, 24, 79);
    int mask = c().event_mask();
    std::string inner_shot, mid_shot;
    // Opens a second dialog from inside a key handler of the first. Both read the same queue, so
    // the keys that follow go to the inner dialog until it closes.
    c().set_key(kSnap, [&](const rt::KeyCallContext&) {
        mid_shot = screen();
        AlertArgs inner;
        inner.message = Value("Wewnętrzny"_cp);
        // The corner position leaves the outer message uncovered, so both texts can be found in
        // one shot.
        inner.row = 1;
        inner.col = 1;
        myalert(c(), inner);
    });
    c().set_key(key::F9, [&](const rt::KeyCallContext&) { inner_shot = screen(); });
    // The first key opens the inner dialog, F9 takes the shot with both open, Enter closes the
    // inner one, and Esc answers the outer one with 0.
    in().push_keys({kSnap, key::F9, key::Enter, key::Esc});
    EXPECT_EQ(hr::alert(c(), "Zewnętrzny"_cp, {"Tak", "Nie"}), 0);
    // This handler refers to a local string, and the fixture does not unbind F9.
    c().set_key(key::F9, {});
    // Both dialogs were open at once, and the bottom line was cleared meanwhile.
    EXPECT_NE(inner_shot.find("Wewnętrzny"), std::string::npos);
    EXPECT_NE(inner_shot.find("Zewnętrzny"), std::string::npos);
    EXPECT_EQ(mid_shot.find("Linia pomocy"), std::string::npos);
    EXPECT_EQ(c().save_screen(0, 0, 24, 79), before);
    EXPECT_EQ(c().row(), 7);
    EXPECT_EQ(c().col(), 9);
    // Compares just the first pair, as the colour string may go on with more of them.
    EXPECT_EQ(c().color().substr(0, 5), "GR+/B");
    EXPECT_EQ(c().event_mask(), mask);
    EXPECT_EQ(c().window_depth(), 0);
    EXPECT_EQ(hr::dialog_depth(), 0);
    EXPECT_EQ(c().last_key(), key::Esc);
}

TEST_F(DialogTest, DialogWindowStackByName) {
    auto& r = rt::functions();
    hr::register_dialog_functions(r);
    std::string before = c().save_screen(0, 0, 24, 79);
    // The arguments are row, column, height and width. Five rows and thirty columns give last
    // indexes of 4 and 29.
    r.call("DLGALERTPROLOG", {Value::integer(-1), Value::integer(-1), Value::integer(5), Value::integer(30)});
    EXPECT_EQ(c().window_tag(), hr::kDialogTag);
    EXPECT_EQ(c().maxrow(), 4);
    EXPECT_EQ(c().maxcol(), 29);
    r.call("DLGALERTPROLOG", {Value::integer(2), Value::integer(3), Value::integer(50), Value::integer(200)});
    EXPECT_EQ(hr::dialog_depth(), 2);
    // 80 columns less two for the frame leave 78, numbered 0 to 77.
    EXPECT_EQ(c().maxcol(), 77);  // made to fit the screen
    r.call("DLGALERTEPILOG");
    r.call("DLGALERTEPILOG");
    r.call("DLGALERTEPILOG");  // one too many does nothing
    EXPECT_EQ(c().save_screen(0, 0, 24, 79), before);
}

TEST_F(DialogTest, MyalertByNameWritesTheSelectionBack) {
    auto& r = rt::functions();
    hr::register_dialog_functions(r);
    // The vector goes in as a span, so the function can write the selection into the fifth
    // element. The arguments after it are left out.
    std::vector<Value> args{Value("Wybierz"),
                            texts({hr::MYALCHADD(Value("A"), Value("1")), hr::MYALCHADD(Value("B"), Value("2"))}),
                            Value(), Value(), Value(std::string("    "))};
    in().push_keys({key::Down, key::Space, key::Enter});
    Value res = r.call("MYALERT", std::span<Value>(args));
    EXPECT_EQ(res.number(), 2);
    EXPECT_EQ(args[4].text(), "2   ");
    // Called without arguments, it returns nil and does not wait for a key.
    EXPECT_TRUE(r.call("MSGYESNO").is_nil());
}

TEST_F(DialogTest, AlertSeamShowsTheDialog) {
    // Connects the common alert and list calls to the dialogs, so it must run before show_alert()
    // and choose_from_list().
    hr::install_dialog_hooks();
    in().push_keys({kSnap, key::Enter});
    hr::show_alert("Komunikat;z seamu"_cp);
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_NE(shots_[0].find("z seamu"), std::string::npos);
    in().push_keys({key::Down, key::Enter});
    EXPECT_EQ(hr::choose_from_list("Lista", {"a", "b", "c"}, 1), 2);
}

// ---------------------------------------------------------------- VACHOICE

TEST_F(DialogTest, VachoiceTakesOneTypedAheadCharacterPerMenu) {
    // The empty item takes no row but keeps its number, so "2 Urlopy" answers 3 and "3 Koniec"
    // answers 4.
    std::vector<std::string> items{"1 Kartoteka", "", "2 Urlopy", "3 Koniec"};
    // Each menu takes one character from the front: "3" answers the first, and "2" stays for the
    // second. No keys are queued for either call.
    hr::SETKBUFFER("32");
    EXPECT_EQ(hr::VACHOICE(c(), 3, 10, items, 1, "Menu"), 4);
    EXPECT_EQ(hr::kbuffer(), "2");
    EXPECT_EQ(hr::VACHOICE(c(), 3, 10, items, 1, "Menu"), 3);
    EXPECT_EQ(hr::kbuffer(), "");
    // With nothing typed ahead the menu waits for the user.
    in().push_keys({key::Up, key::Enter});
    EXPECT_EQ(hr::VACHOICE(c(), 3, 10, items, 1, "Menu"), 4);  // Up from the first wraps to the last
    in().push_keys({key::Esc});
    EXPECT_EQ(hr::VACHOICE(c(), 3, 10, items, 3, "Menu"), 0);
    // The box stays in the inactive single frame; the title on the top border.
    EXPECT_EQ(c().screen_text(3, 10, 1), "┌");
    EXPECT_NE(c().screen_text(3).find(" Menu "), std::string::npos);
    // The top border is on row 3 and the three visible items on rows 4 to 6. Text starts two
    // columns right of the corner, padded to the longest item, "1 Kartoteka", at 11 characters.
    EXPECT_EQ(c().screen_text(6, 12, 11), "3 Koniec   ");
    // Column 24 is the right border: the corner at 10, a blank, text in 12 to 22, and another
    // blank at 23.
    EXPECT_EQ(c().screen_text(6, 10 + 11 + 3, 1), "│");
}

// ---------------------------------------------------------------- context menus

TEST_F(DialogTest, ContextMenuRunsTheChosenBlock) {
    int ran = 0;
    Value b1(rt::make_native_block([&](std::span<Value>) {
        ran = 1;
        return Value();
    }));
    Value b2(rt::make_native_block([&](std::span<Value>) {
        ran = 2;
        return Value();
    }));
    Value rect = texts({Value::integer(5), Value::integer(5), Value::integer(10), Value::integer(40)});
    // Bad arguments are reported.
    in().push_keys({kSnap, key::Enter, kSnap, key::Enter});
    EXPECT_FALSE(hr::ADDCONTEXTMENU(c(), rect, Value("x")));
    EXPECT_FALSE(hr::ADDCONTEXTMENU(c(), texts({Value::integer(1)}), texts({})));
    ASSERT_EQ(shots_.size(), 2u);
    EXPECT_NE(shots_[0].find("Błędny drugi parametr."), std::string::npos);
    EXPECT_NE(shots_[1].find("Błędny pierwszy parametr."), std::string::npos);

    // The menu is two arrays side by side, texts and blocks, matched by position. Both calls use
    // the same rectangle, so their entries end up in one menu.
    EXPECT_TRUE(hr::ADDCONTEXTMENU(c(), rect, texts({texts({Value("Pierwsza")}), texts({b1})})));
    EXPECT_TRUE(hr::ADDCONTEXTMENU(c(), rect, texts({texts({Value("Druga")}), texts({b2})})));
    EXPECT_EQ(hr::context_menu_count(), 0);  // pending until SETCONTEXT
    hr::SETCONTEXT();
    EXPECT_EQ(hr::context_menu_count(), 1);
    // The point lies outside the rectangle, so the click is not handled and no menu opens to wait
    // for a key.
    EXPECT_FALSE(hr::context_menu_click(c(), 2, 2));
    in().push_keys({key::Down, key::Enter});
    EXPECT_TRUE(hr::context_menu_click(c(), 7, 20));
    // The entries stand in the order they were added, so Down reaches "Druga" and its block sets
    // 2.
    EXPECT_EQ(ran, 2);
    // The stored blocks refer to the local counter, so the menus are dropped before the test ends.
    hr::CLEARCONTEXT();
    EXPECT_EQ(hr::context_menu_count(), 0);
}

}  // namespace
