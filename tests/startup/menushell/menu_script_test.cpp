// The menu script: the tree it reads, where the reading stops, the pruning by rights, the built-in functions, and
// the user's script the editor writes and the shell reads back.
#include <gtest/gtest.h>

#include "runtime/text/codepage.hpp"
#include "startup/menushell/menu_script.hpp"
#include "tests/startup/startup_fixture.hpp"

namespace {

using rt::operator""_cp;
using hr::ScriptItem;
using hr::ScriptKind;

// ACTION and SHELL take two lines: label, key and module first, then folder, command and three
// yes-no flags. A SUBMENU runs to its END, and a FUNCTION is one line with its name last. The text
// is UTF-8 here and is turned into CP852 before parsing.
const char* kScript =
    "# the main menu\r\n"
    "POSITION;4;6\r\n"
    "OFFSET;2;12\r\n"
    "SUBMENU;Kadry;K;6;kadry\r\n"
    "ACTION;Program kadrowy;P;6;prog\r\n"
    "C:\\TQ;dovur -x;T;N;Tak\r\n"
    "END\r\n"
    "\r\n"
    "SUBMENU;Place;L;2;place\r\n"
    "ACTION;Lista płac;L;2;lp\r\n"
    "C:\\TQ;place;N;N;N\r\n"
    "END\r\n"
    "SHELL;Lista plików;S;0;ls\r\n"
    ";ls -l > lista.txt;N;T;N\r\n"
    "FUNCTION;;M;MODULY\r\n"
    "FUNCTION;Zegar;Z;CLOCK\r\n"
    "FUNCTION;;U;DEFUSER\r\n"
    "FUNCTION;;E;ENDMENU\r\n"
    "MENU;Nieznane\r\n"
    "FUNCTION;;R;REJESTR\r\n";

TEST(MenuScript, ReadsTheTreeUpToTheFirstUnknownKeyword) {
    const hr::MenuScript m =
        hr::parse_menu_script(rt::utf8_to_cp852(kScript), {.user_script = "U.SCR", .under_shell = false});
    EXPECT_EQ(m.row, 4);
    EXPECT_EQ(m.col, 6);
    EXPECT_EQ(m.offset_rows, 2);
    EXPECT_EQ(m.offset_cols, 12);
    // CLOCK gives no item outside the shell; REJESTR comes after the unknown keyword.
    ASSERT_EQ(m.items.size(), 6u);
    const ScriptItem& kadry = m.items[0];
    EXPECT_EQ(kadry.kind, ScriptKind::Submenu);
    EXPECT_EQ(kadry.key, 'K');
    EXPECT_EQ(kadry.module, 6);
    ASSERT_EQ(kadry.items.size(), 1u);
    const ScriptItem& prog = kadry.items[0];
    EXPECT_EQ(prog.kind, ScriptKind::Action);
    EXPECT_EQ(prog.folder, "C:\\TQ");
    EXPECT_EQ(prog.command, "dovur -x");
    // The flags come from "T;N;Tak" in the order polish, clear, pause; the short and the long yes
    // both count as true.
    EXPECT_TRUE(prog.polish);
    EXPECT_FALSE(prog.clear);
    EXPECT_TRUE(prog.pause);
    // Lines are counted from one with the comment line included: the ACTION header is the fifth
    // line of the text.
    EXPECT_EQ(prog.line, "5");
    EXPECT_EQ(m.items[1].items.at(0).label, "Lista płac"_cp);
    EXPECT_EQ(m.items[2].kind, ScriptKind::Shell);
    // The item's second line starts with a semicolon, so its first field, the folder, is empty.
    EXPECT_EQ(m.items[2].folder, "");
    EXPECT_TRUE(m.items[2].clear);
    // Blank labels take the function's own.
    EXPECT_EQ(m.items[3].label, "Otwarte moduły"_cp);
    EXPECT_EQ(m.items[3].code, hr::menu_fn::kModules);
    EXPECT_EQ(m.items[4].code, hr::menu_fn::kUserMenu);
    // DEFUSER brings the editor with it and takes its file from the user_script option, not from
    // the script line.
    EXPECT_TRUE(m.items[4].with_editor);
    EXPECT_EQ(m.items[4].script, "U.SCR");
    EXPECT_EQ(m.items[5].label, "Koniec pracy");

    // Under the shell the clock is offered.
    const hr::MenuScript s =
        hr::parse_menu_script(rt::utf8_to_cp852(kScript), {.user_script = {}, .under_shell = true});
    EXPECT_EQ(s.items.size(), 7u);
}

TEST(MenuScript, ItemsOfModulesWithoutRightsGoAndSoDoTheSubmenusLeftEmpty) {
    hr::MenuScript m = hr::parse_menu_script(rt::utf8_to_cp852(kScript), {});
    // Module 2 denied (digit 6), module 6 allowed; module 0 is never checked.
    std::string rights(25, '5');
    // The digit at index i belongs to module i + 1: index 1 is module 2, while index 5 keeps the 5
    // of module 6.
    rights[1] = '6';
    // The list is pruned in place. Only Place goes, so five of six items stay and the shell item
    // moves from index 2 to 1; positions taken before no longer hold.
    hr::PRZESZUKAJ(m.items, rights);
    ASSERT_EQ(m.items.size(), 5u);
    EXPECT_EQ(m.items[0].label, "Kadry");
    EXPECT_EQ(m.items[1].kind, ScriptKind::Shell);

    // A submenu whose own module is allowed but every item denied goes as well.
    hr::MenuScript n = hr::parse_menu_script("SUBMENU;A;A;0;\r\nACTION;B;B;2;\r\n;b;N;N;N\r\nEND\r\n", {});
    hr::PRZESZUKAJ(n.items, rights);
    EXPECT_TRUE(n.items.empty());
}

class UserScript : public StartupFixture {};

TEST_F(UserScript, TheEditorsLinesAreReadBackAsTheyWereWritten) {
    ScriptItem a;
    a.kind = ScriptKind::Action;
    a.label = "Edytor tekstu";
    a.key = 'E';
    a.folder = "C:\\TQ";
    a.command = "vi notatki.txt";
    a.pause = true;
    // This item leaves key and folder unset. They are written as a blank and an empty field and
    // must come back the same.
    ScriptItem b;
    b.kind = ScriptKind::Shell;
    b.label = "Wykaz";
    b.command = "ls | sort";
    b.polish = true;
    b.clear = true;
    // The text is compared byte for byte: flags go out as the long Tak and Nie, and the module as
    // 0, which the pruning never checks.
    EXPECT_EQ(hr::user_script_text({a, b}),
              "ACTION;Edytor tekstu;E;0;;\r\nC:\\TQ;vi notatki.txt;Nie;Nie;Tak;\r\n"
              "SHELL;Wykaz; ;0;;\r\n;ls | sort;Tak;Tak;Nie;\r\n");
    const std::string file = hr::user_script_file(" 1");
    // The number " 1" is filled up to 001 behind the shell script's full name, which makes exactly
    // these 16 characters at the end of the path.
    EXPECT_EQ(file.substr(file.size() - 16), "wmenu.scr001.scr");
    ASSERT_TRUE(hr::ZAPISZ({a, b}, file));
    const hr::MenuScript back = hr::parse_menu_script(hr::read_script(file).value(), {});
    ASSERT_EQ(back.items.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const ScriptItem& x = back.items[i];
        const ScriptItem& y = i == 0 ? a : b;
        // The fields are compared one by one without line: the parser sets it from the place in
        // the file, and the items made here never had one.
        EXPECT_EQ(x.kind, y.kind);
        EXPECT_EQ(x.label, y.label);
        EXPECT_EQ(x.key, y.key);
        EXPECT_EQ(x.folder, y.folder);
        EXPECT_EQ(x.command, y.command);
        EXPECT_EQ(x.polish, y.polish);
        EXPECT_EQ(x.clear, y.clear);
        EXPECT_EQ(x.pause, y.pause);
    }
}

TEST_F(UserScript, AMissingScriptStopsTheStartAndStructmenuGivesTheRawLines) {
    std::vector<std::string> said;
    hr::set_alert_hook([&](std::string_view m) { said.emplace_back(m); });
    EXPECT_FALSE(hr::MAKE_MENU("C:\\TQ\\INSTAL\\brak.scr").has_value());
    // The size is asserted because said[0] below needs an entry; it also shows that the alert came
    // only once.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Brak skryptu zawierjącego menu (C:\\TQ\\INSTAL\\brak.scr).; Dalsza praca nie jest możliwa."_cp);

    put_bytes("C:\\TQ\\INSTAL\\wmenu.scr", "# x\r\nACTION;A;A;1\r\n;a\r\nEND\r\nXYZ;1\r\nEND\r\n");
    const rt::Value raw = hr::STRUCTMENU("C:\\TQ\\INSTAL\\wmenu.scr");
    // The comment line gives no row and XYZ ends the reading, so the END after it is not reached.
    // The header, its second line and the first END are left.
    ASSERT_EQ(raw.array_items().size(), 3u);
    // The header has four fields, yet its row has nine: a short line is filled up, so the later
    // places can be read as well.
    EXPECT_EQ(raw.array_items()[0].array_items().size(), 9u);
    EXPECT_EQ(raw.array_items()[0].array_items()[0].text(), "ACTION");
    EXPECT_EQ(raw.array_items()[1].array_items()[1].text(), "a");
    EXPECT_EQ(raw.array_items()[2].array_items()[0].text(), "END");
    // A row equals itself, while these two differ from the first field on: "ACTION" against an
    // empty one.
    EXPECT_TRUE(hr::ACOMP(raw.array_items()[0], raw.array_items()[0]));
    EXPECT_FALSE(hr::ACOMP(raw.array_items()[0], raw.array_items()[1]));
}

}  // namespace
