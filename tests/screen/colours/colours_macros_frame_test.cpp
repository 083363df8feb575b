// The colour scheme and COLOR.CFG, the function-key macros and their file, the title rows.
#include <gtest/gtest.h>

#include "runtime/console/headless.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/colours/colours.hpp"
#include "screen/frame/frame.hpp"
#include "screen/macros/macros.hpp"
#include "screen/session_facts.hpp"
#include "support/installation.hpp"
#include "system/system_by_name.hpp"

namespace {

using namespace hr;
using rt::operator""_cp;
using rt::Value;

// A text for COLOR.CFG and the slots it should leave when applied over the defaults.
struct CfgCase {
    const char* what;
    std::string file;
    ColourSlots expected;
};

TEST(Colours, ColorCfgLines) {
    const ColourSlots d = default_colour_slots();
    // Slots are numbered from 1 here and from 0 in the array, hence the i - 1. Slots not named
    // keep their default.
    auto with = [&](std::initializer_list<std::pair<int, const char*>> changes) {
        ColourSlots s = d;
        for (auto [i, v] : changes) s[static_cast<std::size_t>(i - 1)] = v;
        return s;
    };
    // A line counts only with at least 8 fields; the comma at its end does no harm. In the second
    // case fields 7 and 8 equal the defaults, so they are not listed. In the third, slot 3 comes
    // back as W+/W although the file says N/W. In the fourth the short "X, Y" line does not
    // displace the G/N line before it.
    const CfgCase cases[] = {
        {"7 fields are ignored", "W/B, W/B, W/B, W/B, W/B, W/B, W/B\r\n", d},
        {"an empty third field keeps its default", "W/B, GR/B, , N/BG, W/N, B/GR, N/W, B+/W, \r\n",
         with({{1, "W/B"}, {2, "GR/B"}, {4, "N/BG"}, {5, "W/N"}, {6, "B/GR"}})},
        {"both field colours N/W", "N/W, N/W, N/W, N/W, N/W, N/W, N/W, N/W, \r\n",
         with({{1, "N/W"}, {2, "N/W"}, {3, "W+/W"}, {4, "N/W"}, {5, "N/W"}, {6, "N/W"}, {7, "N/W"}, {8, "N/W"}})},
        {"the last line of 8 fields wins",
         "R/N, R/N, R/N, R/N, R/N, R/N, R/N, R/N\r\nG/N, G/N, G/N, G/N, G/N, G/N, G/N, G/N\r\nX, Y\r\n",
         with({{1, "G/N"}, {2, "G/N"}, {3, "G/N"}, {4, "G/N"}, {5, "G/N"}, {6, "G/N"}, {7, "G/N"}, {8, "G/N"}})},
        {"comments are skipped", "; R/N, R/N, R/N, R/N, R/N, R/N, R/N, R/N\r\n", d},
        {"the default file reads back as the defaults", color_cfg_line(d), d},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, because apply_color_cfg changes the slots in place
        // and a skipped line must leave them as they were.
        ColourSlots s = d;
        apply_color_cfg(c.file, s);
        EXPECT_EQ(s, c.expected) << c.what;
    }
    EXPECT_EQ(color_cfg_line(d), "N+/W*, B+/W*, W+/N, N/BG*, B+/W, B/GR*, N/W, B+/W, \r\n");
}

TEST(Colours, VariablesOfTheDefaults) {
    auto vars = colour_variables(default_colour_slots());
    EXPECT_EQ(std::string(vars[0].first), "C_S");
    // Built from several slots: slot 1 first, slot 3 second and slot 4 last, with N/N twice
    // between them.
    EXPECT_EQ(vars[0].second, "N+/W*, W+/N, N/N, N/N, N/BG*");
    EXPECT_EQ(vars[1].second, "B+/W*, W+/N, N/N, N/N, N/BG*");
    // Here the first colour is slot 4 itself, and in the next string slot 3. In both, the second
    // and last places take slot 1, so that neither repeats the first colour.
    EXPECT_EQ(vars[2].second, "N/BG*, N+/W*, N/N, N/N, N+/W*");
    EXPECT_EQ(vars[3].second, "W+/N, N+/W*, N/N, N/N, N+/W*");
    EXPECT_EQ(vars[4].second, "B+/W, W+/N, N/N, N/N, N/BG*");
    EXPECT_EQ(vars[5].second, "N/W, W+/N, N/N, N/N, N/BG*");
    EXPECT_EQ(vars[6].second, "B+/W, W+/N, N/N, N/N, N/BG*");
    EXPECT_EQ(vars[7].second, "B/GR*, W+/N, N/N, N/N, N/BG*");
    EXPECT_EQ(COLORGET(), "N/BG*, W+/N");
}

class Files : public InstallationFixture {
protected:
    rt::HeadlessConsole h;
    rt::ConsoleInstall console_install{h.console()};
    void SetUp() override {
        InstallationFixture::SetUp();
        // The macro test needs WRITEARRAY in the function table: a block calling it has to be
        // refused because it is forbidden, not because the name is unknown.
        register_system_functions();
    }
};

TEST_F(Files, ColorCfgWrittenWholeAndReadAtStart) {
    ColourSlots s = default_colour_slots();
    s[0] = "W/B";
    ASSERT_TRUE(write_color_cfg(s));
    EXPECT_EQ(bytes_of("C:\\WORK\\COLOR.CFG"), color_cfg_line(s));
    // Reads the file just written, then sets the slots, the memory variables and the console
    // colour, which is why the three checks below come after it.
    UST_KOLORC();
    EXPECT_EQ(colour_slots()[0], "W/B");
    EXPECT_EQ(rt::memvars().find("C_S")->text(), "W/B, W+/N, N/N, N/N, N/BG*");
    // The console gives the colours back without the blanks after the commas that the variable
    // has.
    EXPECT_EQ(h->color(), "W/B,W+/N,N/N,N/N,N/BG*");
    // Exactly one file in the folder: no temporary left.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(native("C:\\WORK"))) ++files;
    EXPECT_EQ(files, 1);
}

// The picker: the cell of the given colour first (W/N when none matches), the arrows without wrapping, Enter the
// cell's colour, Esc the given one upper-cased.
TEST_F(Files, ColourPickerMovesWithinTheGridAndGivesTheCellsColour) {
    // Backgrounds run across and foregrounds down. From N+/W*, Left gives background W and Down
    // gives foreground B, hence B/W. N/N is the top left corner, so Up and Left do nothing there.
    // After Esc the Right is forgotten and only the given colour comes back.
    const struct {
        const char* what;
        std::string given;
        std::vector<int> keys;
        std::string result, names;  // names: the bottom line while the picker waits at the end
    } cases[] = {
        {"the given cell", "n+/w*", {rt::key::Enter}, "N+/W*", "szary/jasno-biały"},
        {"one left, one down", "N+/W*", {rt::key::Left, rt::key::Down, rt::key::Enter}, "B/W", "niebieski/biały"},
        {"no wrap at the corner", "N/N", {rt::key::Up, rt::key::Left, rt::key::Enter}, "N/N", "czarny/czarny"},
        {"an unknown colour starts on W/N", "X/Y", {rt::key::Enter}, "W/N", "biały/czarny"},
        {"Esc: the given colour", "gr+/b", {rt::key::Right, rt::key::Esc}, "GR+/B", ""},
    };
    std::string shown;
    const int look = rt::key::alt_letter('q');
    h->set_key(look, [&](const rt::KeyCallContext&) { shown = h->screen_text(22); });
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        shown.clear();
        for (std::size_t i = 0; i < k.keys.size(); ++i) {
            // The look key goes in just before the last key: the moves are done by then, and the
            // picker is still on the screen.
            if (i + 1 == k.keys.size()) h.input().push_key(look);
            h.input().push_key(k.keys[i]);
        }
        EXPECT_EQ(MYCOLOR(3, 0, k.given, "Tytuł"_cp), k.result);
        // The Esc case gives no names, so its bottom line is not compared.
        if (!k.names.empty()) {
            EXPECT_NE(shown.find(k.names), std::string::npos) << shown;
        }
    }
    // The block holds references to locals of this test, so it is taken off before they go.
    h->set_key(look, {});
}

// One role's colour picked and saved ("Tak"), or kept for the run ("Nie"); an item outside the dialog does nothing.
TEST_F(Files, OneRolesColourPickedAndSaved) {
    UST_KOLORC();
    // Left goes from N+/W* to N+/W and the first Enter takes it. The second Enter accepts "Tak",
    // the answer the question starts on, and the file is written.
    h.input().push_keys({rt::key::Left, rt::key::Enter, rt::key::Enter});
    RUNCOLORS("1");
    EXPECT_EQ(colour_slots()[0], "N+/W");
    EXPECT_EQ(bytes_of("C:\\WORK\\COLOR.CFG").substr(0, 6), "N+/W, ");
    EXPECT_EQ(rt::memvars().find("C_S")->text(), "N+/W, W+/N, N/N, N/N, N/BG*");

    // Down from B+/W* gives G/W*. Right then moves the question to "Nie", so the slot changes for
    // this run while the file keeps its earlier contents.
    h.input().push_keys({rt::key::Down, rt::key::Enter, rt::key::Right, rt::key::Enter});
    RUNCOLORS(" 2");
    EXPECT_EQ(colour_slots()[1], "G/W*");
    EXPECT_EQ(bytes_of("C:\\WORK\\COLOR.CFG").substr(0, 6), "N+/W, ");  // not saved
    // No keys are queued for these two calls, so they have to return without opening the picker.
    RUNCOLORS("9");
    RUNCOLORS("x");
    EXPECT_EQ(colour_slots()[1], "G/W*");
}

TEST_F(Files, MacrosCompileOnlyPureBlocks) {
    ASSERT_TRUE(rt::functions().contains("WRITEARRAY"));
    ASSERT_TRUE(rt::functions().contains("UPPER"));
    READTKLAW();  // no file: all empty
    // Definitions are numbered from 1 and the array from 0: defs[1] is definition 2, the one for
    // F2.
    auto& defs = rt::memvars().find("TKLAWSTRING")->array_items();
    struct Case {
        const char* what;
        std::string definition, typed;
    };
    // A refused definition is not an error: the key then types the text of the block itself. That
    // goes for a syntax error, a forbidden function and a macro operator alike. Only a block that
    // passes is evaluated, as UPPER('ab') + 'c' giving ABc.
    const Case cases[] = {
        {"empty", "   ", ""},
        {"plain text", "Kowalski", "Kowalski"},
        {"an allowed block", "{|| UPPER('ab') + 'c'}", "ABc"},
        {"a block that does not compile", "{|| UPPER('ab' }", "{|| UPPER('ab' }"},
        {"a block calling a forbidden function", "{|| WRITEARRAY('X.TXT', 'zle')}", "{|| WRITEARRAY('X.TXT', 'zle')}"},
        {"no & macro", "{|| &('UPPER(\"a\")')}", "{|| &('UPPER(\"a\")')}"},
    };
    for (const auto& c : cases) {
        defs[1] = Value(c.definition);
        CMPTKLAW(2);
        EXPECT_EQ(macro_text(2), c.typed) << c.what;
    }
    // Had the forbidden block run even once, while being compiled or typed, this file would be
    // there.
    EXPECT_FALSE(std::filesystem::exists(native("C:\\WORK\\X.TXT")));

    // F2 and F11 bound: a key types its macro; an empty one types nothing.
    defs[1] = Value("abc");
    defs[10] = Value("");
    for (int n : {2, 11}) CMPTKLAW(n);
    CZYT_DEF_KLAW();
    // F2 to F10 have the codes -1 to -9, but F11 and F12 are -40 and -41, so the code cannot be
    // had by subtraction alone.
    EXPECT_EQ(macro_key(11), -40);
    EXPECT_EQ(macro_key(12), -41);
    h->run_key(-40, {});
    EXPECT_EQ(h->inkey(), 0);
    h->run_key(-1, {});
    EXPECT_EQ(h->inkey(), 'a');
    // Only the "a" of "abc" has been read; the rest must go, or later reads would get it.
    h->clear_typeahead();
    ZER_DEF_KLAW();
    EXPECT_EQ(h->key_block(-1), nullptr);
    // A key another piece bound stays its own through both.
    int own = 0;
    // -4 is F5. Binding the macros must not replace this block and unbinding them must not remove
    // it, so it still counts one call afterwards.
    h->set_key(-4, [&](const rt::KeyCallContext&) { ++own; });
    CZYT_DEF_KLAW();
    ZER_DEF_KLAW();
    h->run_key(-4, {});
    EXPECT_EQ(own, 1);
    h->set_key(-4, {});

    // The file keeps the texts, uncompiled.
    defs[2] = Value("{|| WRITEARRAY('X.TXT', 'zle')}");
    ASSERT_TRUE(SAVETKLAW());
    // Emptied in memory, so that the texts found below can only have come from the file.
    for (std::size_t i = 1; i < 12; ++i) defs[i] = Value("");
    READTKLAW();
    // Fetched anew after READTKLAW and not read through defs, which refers to the items of the
    // array as it was before.
    auto& back = rt::memvars().find("TKLAWSTRING")->array_items();
    EXPECT_EQ(back[1].text(), "abc");
    EXPECT_EQ(back[2].text(), "{|| WRITEARRAY('X.TXT', 'zle')}");
    // The forbidden block is refused again when read back, so a definition in the file gets no
    // more rights than one typed in.
    EXPECT_EQ(macro_text(3), "{|| WRITEARRAY('X.TXT', 'zle')}");
    EXPECT_FALSE(std::filesystem::exists(native("C:\\WORK\\X.TXT")));
}

// The definition form shows its eleven fields whatever the width (at 80 columns a prompt and 70 columns do not fit
// a form), and only a confirmed form is compiled and saved.
TEST_F(Files, DefinitionFormShowsEveryFieldAndSavesOnlyWhenConfirmed) {
    const struct {
        const char* what;
        int cols;
        bool confirm;
    } cases[] = {{"80 columns, confirmed", 80, true}, {"132 columns, confirmed", 132, true}, {"Esc", 80, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Removes what the case before saved. Otherwise the Esc case would find a file and a
        // definition that are not its own.
        std::filesystem::remove(native("C:\\WORK\\DEZADEF.MEM"));
        // Its own console of the width under test, installed over the fixture's until the end of
        // the pass.
        rt::HeadlessConsole hc(25, k.cols);
        rt::ConsoleInstall install(hc.console());
        READTKLAW();
        std::string shot;
        hc.console().set_key(-41, [&](const rt::KeyCallContext&) {
            for (int r = 0; r < 25; ++r) shot += hc.console().screen_text(r) + "\n";
        });
        // The picture is taken before anything is typed. Down then goes from the F2 field to F3,
        // so the text becomes definition 3; PgDn confirms the form and Esc drops it.
        hc.input().push_key(-41);
        hc.input().push_key(rt::key::Down);
        hc.input().push_text("Kowalski Jan");
        hc.input().push_key(k.confirm ? rt::key::PgDn : rt::key::Esc);
        DEFF();
        // The block refers to shot, which lives only for this pass.
        hc.console().set_key(-41, {});
        EXPECT_NE(shot.find("Podaj definicje klawiszy funkcyjnych:"), std::string::npos) << shot;
        for (const char* prompt : {" F2: ", " F9: ", "F10: ", "F12: "})
            EXPECT_NE(shot.find(prompt), std::string::npos) << prompt << "\n" << shot;
        EXPECT_EQ(std::filesystem::exists(native("C:\\WORK\\DEZADEF.MEM")), k.confirm);
        EXPECT_EQ(macro_text(3), k.confirm ? "Kowalski Jan" : "");
        // Checked a second time after reading the file: the first check shows what is in memory,
        // this one what was saved.
        READTKLAW();
        EXPECT_EQ(macro_text(3), k.confirm ? "Kowalski Jan" : "");
    }
}

class Frame : public InstallationFixture {
protected:
    rt::HeadlessConsole h;
    rt::ConsoleInstall console_install{h.console()};
};

TEST_F(Frame, TitleRowsAt80Columns) {
    rt::memvars().declare_public("S");
    rt::memvars().assign("S", Value("FIRMA"));
    std::string row0 = title_row0("KARTOTEKA", std::nullopt, 80);
    // The widths add up to 80: 6 for the opening word and its blank, 68 for the centred title, 1
    // blank and 5 for FIRMA. With "Kadry " put in, the title gives up 6 columns and has 62.
    EXPECT_EQ(row0, "DOVUR " + rt::fmt::padc("KARTOTEKA", 68) + " FIRMA");
    EXPECT_EQ(title_row0("KARTOTEKA", std::string("Kadry"), 80),
              "DOVUR Kadry " + rt::fmt::padc("KARTOTEKA", 62) + " FIRMA");
    EXPECT_EQ(title_row1(80), std::string(80, ' '));
    // A data set chosen and a subtitle, as the start-up gives them.
    SessionFacts facts;
    // Item 2 is the data set and item 3 the department. The stray blanks are deliberate: runs
    // inside the name shrink to one and those at the ends go.
    facts.dataset_item = [](int n) { return std::string(n == 2 ? "Firma   Testowa  " : n == 3 ? " Centrala " : ""); };
    facts.module_subtitle = [] { return std::string("PODTYTUL"); };
    // The facts are shared by the whole program, so the old ones are kept here and put back below.
    // RAMA0 also needs them back, as row0 was built without a subtitle.
    const SessionFacts before = set_session_facts(facts);
    std::string dept = " Oddział:Centrala"_cp;
    // The department with its leading blank takes 17 bytes in the code page and stands at the
    // right edge; the data set is padded to the 63 columns before it.
    EXPECT_EQ(title_row1(80), rt::fmt::padr("Zestaw danych:Firma Testowa", 80 - 17) + dept);
    // With no subtitle passed, the one from module_subtitle is used.
    EXPECT_EQ(title_row0("T", std::nullopt, 80).substr(0, 15), "DOVUR PODTYTUL ");
    set_session_facts(before);
    RAMA0("KARTOTEKA");
    EXPECT_EQ(h->screen_bytes(0), row0);
    rt::memvars().declare_public("MEMMEMO");
    rt::memvars().assign("MEMMEMO", Value(true));
    EXPECT_EQ(S().back(), 'k');
    EXPECT_GE(S().size(), 5u);
}

}  // namespace
