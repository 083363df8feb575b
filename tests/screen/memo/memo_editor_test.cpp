// The memo editor: word wrap and the way back to the same bytes, and editing driven through the headless console.
#include "screen/memo/memo_editor.hpp"

#include <gtest/gtest.h>

#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/get.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "screen/forms/form_hooks.hpp"
#include "screen/memo/memo_by_name.hpp"

namespace {

using namespace hr;
using rt::operator""_cp;
namespace key = rt::key;

std::vector<std::string> texts(const std::vector<MemoLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
}

struct WrapCase {
    const char* name;
    std::string text;
    int line_length;
    std::vector<std::string> lines;
};

class MemoWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(MemoWrap, WrapsOnLoadingAndSavesTheSameBytes) {
    const auto& c = GetParam();
    auto lines = load_memo_lines(c.text, c.line_length, 3);
    EXPECT_EQ(texts(lines), c.lines);
    EXPECT_EQ(save_memo_lines(lines), c.text.find('\x8D') == std::string::npos ? c.text : remove_soft_breaks(c.text));
}

const std::string kZ = "Ź"_cp;  // byte 8D

const WrapCase kWrapCases[] = {
    {"a short line stays", "abc", 10, {"abc"}},
    {"a line longer than the window is cut after its last blank", "ala ma kota i psa", 10, {"ala ma ", "kota i psa"}},
    {"blanks at the cut stay with the first part", "abcdefghi  xyz", 10, {"abcdefghi  ", "xyz"}},
    {"a blank just past the length is used", "abcdefghij klm", 10, {"abcdefghij ", "klm"}},
    {"no blank: cut at the length", "abcdefghijklmnopqrstuvwxy", 10, {"abcdefghij", "klmnopqrst", "uvwxy"}},
    {"CR LF ends", "one\r\ntwo\r\n", 10, {"one", "two", ""}},
    {"LF-only ends", "one\ntwo", 10, {"one", "two"}},
    {"a line ending in the letter before LF keeps the letter", "x\nab" + kZ + "\ncd", 10, {"x", "ab" + kZ, "cd"}},
    {"alone, 8D LF is a soft break written elsewhere", "ab" + kZ + "\ncd", 10, {"abcd"}},
    {"mixed ends come back as they were", "a\r\nb\nc\rd", 10, {"a", "b", "c", "d"}},
    {"without wrap a long line stays whole", "abcdefghij klmnop", 0, {"abcdefghij klmnop"}},
};

INSTANTIATE_TEST_SUITE_P(Table, MemoWrap, ::testing::ValuesIn(kWrapCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(MemoText, SoftBreaksWrittenElsewhereAreTakenOutAndNeverWritten) {
    // CR LF text with the 8D 0A pairs of an earlier version: the pairs go, the text is wrapped again.
    std::string old = "ala ma \x8D\nkota\r\nkoniec";
    EXPECT_EQ(remove_soft_breaks(old), "ala ma kota\r\nkoniec");
    auto lines = load_memo_lines(old, 10, 3);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"ala ma ", "kota", "koniec"}));
    auto saved = save_memo_lines(lines);
    EXPECT_EQ(saved, "ala ma kota\r\nkoniec");
    EXPECT_EQ(saved.find('\x8D'), std::string::npos);
    // A text without any line end but a pair.
    EXPECT_EQ(remove_soft_breaks("ab \x8D\ncd"), "ab cd");
    // A bare-LF text: 8D before LF is a letter.
    EXPECT_EQ(remove_soft_breaks("x\nab\x8D\ncd"), "x\nab\x8D\ncd");
    EXPECT_EQ(line_end_of("abc"), "\r\n");
    EXPECT_EQ(line_end_of("a\nb"), "\n");
}

TEST(MemoText, TabsBecomeBlanks) {
    EXPECT_EQ(texts(load_memo_lines("a\tb", 0, 3)), std::vector<std::string>{"a   b"});
    EXPECT_EQ(texts(load_memo_lines("a\tb", 0, 0)), std::vector<std::string>{"a\tb"});
}

class MemoEdit : public ::testing::Test {
protected:
    rt::HeadlessConsole h;
    rt::ConsoleInstall install{h.console()};
    FormHooks old_hooks;
    void SetUp() override {
        rt::read_settings() = rt::ReadSettings{};
        old_hooks = set_form_hooks({});
    }
    void TearDown() override {
        set_form_hooks(old_hooks);
        rt::read_settings() = rt::ReadSettings{};
    }
    rt::HeadlessBackend& in() { return h.input(); }
    void ctrl(char letter) { in().push_key(key::ctrl(letter), rt::ModCtrl | rt::ModLetter); }
    MemoOptions window(int bottom = 10, int right = 19) {
        MemoOptions o;
        o.top = 1;
        o.left = 0;
        o.bottom = bottom;
        o.right = right;
        return o;
    }
    std::string edit(const std::string& text, MemoOptions o) { return MEMOEDIT(h.console(), text, o); }
    std::string row(int r, int len = 20) { return h->screen_bytes(r, 0, len); }
};

TEST_F(MemoEdit, SavingWithoutChangesGivesTheTextBackByteForByte) {
    std::string long_text = "Pierwsza linia jest dosyć długa i się zawija\r\n\r\nkoniec ab"_cp + kZ + " tekstu";
    ctrl('w');
    EXPECT_EQ(edit(long_text, window()), long_text);
    EXPECT_EQ(row(1), "Pierwsza linia jest ");
    EXPECT_EQ(row(2), "dosyć długa i się   "_cp);
}

TEST_F(MemoEdit, TypingInsertsAndWrapsAtTheLastBlank) {
    rt::read_settings().insert = true;
    in().push_text(" ma kota");
    ctrl('w');
    auto o = window(10, 9);
    o.text_col = 3;
    EXPECT_EQ(edit("ala", o), "ala ma kota");
    EXPECT_EQ(row(1, 10), "ala ma    ");
    EXPECT_EQ(row(2, 10), "kota      ");
}

TEST_F(MemoEdit, EnterSplitsInInsertModeAndMovesInOverwriteMode) {
    struct Case {
        bool insert;
        std::string expected;
    };
    for (const auto& c : {Case{true, "ab\r\nXcd\r\nef"}, Case{false, "abcd\r\nXf"}}) {
        rt::read_settings().insert = c.insert;
        in().push_keys({key::Right, key::Right, key::Enter, 'X'});
        ctrl('w');
        EXPECT_EQ(edit("abcd\r\nef", window()), c.expected) << c.insert;
    }
    // Enter on the last line in overwrite mode adds a line with the text's own line end.
    rt::read_settings().insert = false;
    in().push_keys({key::Down, key::Enter, 'z'});
    ctrl('w');
    EXPECT_EQ(edit("a\nb", window()), "a\nb\nz");
}

TEST_F(MemoEdit, CtrlYDeletesALineAndEmptiesTheLastOne) {
    ctrl('y');
    ctrl('w');
    EXPECT_EQ(edit("one\r\ntwo\r\nthree", window()), "two\r\nthree");
    in().push_key(key::CtrlPgDn, rt::ModCtrl);
    ctrl('y');
    ctrl('w');
    EXPECT_EQ(edit("one\r\ntwo", window()), "one\r\n");
    ctrl('y');
    ctrl('w');
    EXPECT_EQ(edit("only", window()), "");
}

TEST_F(MemoEdit, TabMovesToTheNextStopAndInsertsBlanksWhereItMay) {
    rt::read_settings().insert = true;
    in().push_keys({key::Right, key::Tab, 'x'});
    ctrl('w');
    EXPECT_EQ(edit("ab", window()), "a  xb");
    // At the line end blanks are added in overwrite mode too.
    rt::read_settings().insert = false;
    in().push_keys({key::End, key::Tab, 'x'});
    ctrl('w');
    EXPECT_EQ(edit("ab", window()), "ab x");
    // Overwrite mode inside a line only moves.
    rt::read_settings().insert = false;
    in().push_keys({key::Tab, 'x'});
    ctrl('w');
    EXPECT_EQ(edit("abcdef", window()), "abcxef");
}

TEST_F(MemoEdit, CtrlWSavesAndCtrlEndOnlyMoves) {
    rt::read_settings().insert = true;
    in().push_key(key::CtrlEnd, rt::ModCtrl);
    in().push_text("!");
    in().push_bytes("\x17");  // Ctrl+W from the terminal
    EXPECT_EQ(edit("one\r\ntwo", window()), "one\r\ntwo!");
    // Ctrl+B re-flows, Ctrl+Right moves a word.
    in().push_key(key::CtrlRight, rt::ModCtrl);
    in().push_text("X");
    ctrl('w');
    EXPECT_EQ(edit("ab cd", window()), "ab Xcd");
}

TEST_F(MemoEdit, EscReturnsTheTextAsGivenAfterChanges) {
    rt::read_settings().insert = true;
    in().push_text("zmiana");
    in().push_key(key::Esc);
    EXPECT_EQ(edit("a\tb", window()), "a\tb");
}

TEST_F(MemoEdit, NoWrapKeepsLongLinesAndScrollsSideways) {
    std::string longline(60, 'x');
    longline += "END";
    auto o = window(5, 19);
    o.line_length = -1;
    in().push_key(key::End);
    ctrl('w');
    EXPECT_EQ(edit(longline, o), longline);
    EXPECT_EQ(row(1), std::string(16, 'x') + "END ");
    // Typing stops at 255 characters.
    rt::read_settings().insert = true;
    in().push_key(key::End);
    in().push_text("abc");
    ctrl('w');
    auto full = edit(std::string(254, 'y'), o);
    EXPECT_EQ(full, std::string(254, 'y') + "a");
    EXPECT_FALSE(h.input().tones().empty());
}

TEST_F(MemoEdit, SelectionWithShiftCopyCutAndPaste) {
    rt::read_settings().insert = true;
    in().push_key(key::Right, rt::ModShift);
    in().push_key(key::Right, rt::ModShift);
    ctrl('x');
    in().push_key(key::End);
    ctrl('v');
    in().push_key(key::Ins, rt::ModShift);
    ctrl('w');
    EXPECT_EQ(edit("abcd", window()), "cdabab");
    EXPECT_EQ(form_hooks().clipboard_get(), "ab");
    // Ctrl+A selects everything across lines; a paste with line ends takes the text's line end; NUL is a blank.
    ctrl('a');
    ctrl('c');
    in().push_key(key::Esc);
    edit("x\ny", window());
    EXPECT_EQ(form_hooks().clipboard_get(), "x\ny");
    in().push_paste("1\r\n2");
    ctrl('w');
    EXPECT_EQ(edit("a\nb", window()), "1\n2a\nb");
    form_hooks().clipboard_set(std::string("p\0q", 3));
    ctrl('v');
    ctrl('w');
    EXPECT_EQ(edit("", window()), "p q");
}

TEST_F(MemoEdit, ReadOnlyIgnoresTypingAndLeavesWithEsc) {
    auto o = window();
    o.edit = false;
    in().push_text("abc");
    in().push_key(key::Del);
    in().push_key(key::Esc);
    EXPECT_EQ(edit("text", o), "text");
}

TEST_F(MemoEdit, UserFunctionModesAndResults) {
    std::vector<int> modes;
    int init_calls = 0;
    auto o = window();
    o.edit = false;
    o.user = [&](int mode, int, int, TextEditor& e) {
        modes.push_back(mode);
        if (mode == MemoInit) return ++init_calls < 3 ? MemoToggleScroll : 0;
        if (mode == MemoUnknownKey && e.last_key() == key::ctrl('t')) return key::CtrlPgDn;  // handled as that key
        if (mode == MemoUnknownKey && e.last_key() == key::F5) return 27;                    // a key code: Esc
        return 0;
    };
    in().push_pause(10);
    in().push_key(key::ctrl('t'), rt::ModCtrl | rt::ModLetter);
    in().push_pause(10);
    in().push_key(key::F5);
    EXPECT_EQ(edit("a\r\nb\r\nc", o), "a\r\nb\r\nc");
    // Mode 3 repeated until 0, idle before each wait, unknown keys with the text unchanged.
    EXPECT_EQ(modes, (std::vector<int>{3, 3, 3, 0, 1, 0, 1}));

    // Editing: a key left to the function after a change comes as mode 2; 33 types the key as data, 101 goes to
    // the end, 34 turns word wrap off.
    std::vector<int> seen;
    auto o2 = window();
    rt::read_settings().insert = true;
    o2.user = [&](int mode, int row, int col, TextEditor&) {
        if (mode == MemoUnknownKeyChanged) seen.push_back(row * 100 + col);
        if (mode == MemoInit) return 0;
        if (mode >= 1) return static_cast<int>(seen.size() == 1 ? MemoBottomRight : MemoIgnore);
        return 0;
    };
    in().push_text("x");
    in().push_key(key::F6);
    in().push_text("y");
    in().push_key(key::F6);
    ctrl('w');
    EXPECT_EQ(edit("ab\r\ncd", o2), "xab\r\ncdy");
    EXPECT_EQ(seen, (std::vector<int>{101, 203}));
}

// Down twice, then Up, in a three-row window over ten lines: the first shown line by the mode the text is in. A
// text only shown scrolls with its arrows (it has no visible cursor) and keeps its last page full; an edited one
// moves its cursor unless the user function turned scrolling on (35). 34 turns word wrap off: a line typed longer
// than the window is not broken onto the next row.
TEST_F(MemoEdit, ArrowsScrollAShownTextAndTheUserFunctionTogglesScrollingAndWrap) {
    std::string ten;
    for (int i = 1; i <= 10; ++i) ten += "linia " + std::to_string(i) + (i < 10 ? "\r\n" : "");
    const std::string b25(25, 'b');
    const struct {
        const char* what;
        bool edit;
        int init_result;  // returned once in mode 3
        std::string text;
        std::vector<int> keys;
        std::string typed;
        int row;  // the screen row checked
        std::string shown;
    } cases[] = {
        {"shown: Down scrolls", false, 0, ten, {key::Down, key::Down}, "", 1, "linia 3"},
        {"shown: Up scrolls back", false, 0, ten, {key::Down, key::Down, key::Up}, "", 1, "linia 2"},
        {"shown: the last page stays full", false, 0, ten, std::vector<int>(12, key::Down), "", 1, "linia 8"},
        {"edited: the cursor moves", true, 0, ten, {key::Down, key::Down}, "", 1, "linia 1"},
        {"edited, scrolling on (35)", true, MemoToggleScroll, ten, {key::Down, key::Down}, "", 1, "linia 3"},
        {"wrap on: a long typed line goes on below", true, 0, "a ", {key::End}, b25, 2, std::string(20, 'b')},
        {"wrap off (34): it stays on its row", true, MemoToggleWrap, "a ", {key::End}, b25, 2, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        h->clear();
        auto o = window(3, 19);
        o.edit = k.edit;
        bool first = true;
        o.user = [&](int mode, int, int, TextEditor&) {
            if (mode == MemoInit && first) {
                first = false;
                return k.init_result;
            }
            return 0;
        };
        for (int code : k.keys) in().push_key(code);
        in().push_text(k.typed);
        in().push_key(key::Esc);
        edit(k.text, o);
        EXPECT_EQ(std::string(rt::fmt::rtrim(row(k.row))), k.shown);
    }
}

TEST_F(MemoEdit, BoundKeysRunAndFreeKeysTakesTheEditorsOwnAway) {
    int ran = 0;
    h->set_key(key::F7, [&](const rt::KeyCallContext&) { ++ran; });
    h->set_key(key::CtrlW, [&](const rt::KeyCallContext&) { ++ran; });
    auto o = window();
    o.free_keys = true;
    in().push_key(key::F7);
    ctrl('w');
    EXPECT_EQ(edit("abc", o), "abc");
    EXPECT_EQ(ran, 1);  // F7 ran; Ctrl+W saved instead of running its block
    EXPECT_NE(h->key_block(key::CtrlW), nullptr);
    h->set_key(key::F7, {});
    h->set_key(key::CtrlW, {});
}

TEST_F(MemoEdit, CtrlBReflowsAParagraphAndDisplayOnlyReturnsAtOnce) {
    rt::read_settings().insert = false;
    auto o = window(10, 9);
    // Delete a word: the paragraph stays broken until Ctrl+B re-flows it.
    in().push_key(key::ctrl('t'), rt::ModCtrl | rt::ModLetter);
    ctrl('b');
    ctrl('w');
    EXPECT_EQ(edit("aaa bbb ccc ddd", o), "bbb ccc ddd");
    EXPECT_EQ(row(1, 10), "bbb ccc   ");
    EXPECT_EQ(row(2, 10), "ddd       ");
    EXPECT_EQ(MEMOEDIT(h.console(), "shown only", window(), true), "shown only");
    EXPECT_EQ(row(1, 10), "shown only");
    EXPECT_EQ(h->row(), 10);
}

TEST_F(MemoEdit, MouseWheelScrollsAndAClickPlacesTheCursor) {
    rt::read_settings().insert = true;
    auto o = window(2, 19);
    in().push_mouse(key::WheelBackward, 1, 1);
    in().push_mouse(key::LeftDown, 2, 1);
    in().push_text("!");
    ctrl('w');
    EXPECT_EQ(edit("l1\nl2\nl3\nl4", o), "l1\nl2\nl!3\nl4");
}

TEST_F(MemoEdit, ByNameChecksItsArgumentsAndCallsTheUserFunctionByName) {
    rt::FunctionRegistry reg;
    register_memo_functions(reg);
    using rt::Value;
    auto sub_code = [&](std::vector<Value> args) {
        try {
            reg.call("MEMOEDIT", args);
        } catch (const rt::Error& e) {
            return e.info().sub_code;
        }
        return 0;
    };
    const Value nil;
    EXPECT_EQ(sub_code({Value::integer(1)}), 1127);
    EXPECT_EQ(sub_code({Value("x"), Value("1")}), 1127);
    EXPECT_EQ(sub_code({Value("x"), nil, nil, nil, nil, Value::integer(1)}), 1127);
    EXPECT_EQ(sub_code({Value("x"), nil, nil, nil, nil, nil, Value::integer(5)}), 1127);
    EXPECT_EQ(sub_code({Value("x"), Value::integer(5), nil, Value::integer(4)}), 1127);
    EXPECT_EQ(sub_code({Value("x"), nil, Value::integer(9), nil, Value::integer(3)}), 1127);
    // .F. as the user function: shown, returned at once.
    EXPECT_EQ(reg.call("MEMOEDIT", std::vector<Value>{Value("tylko"), Value::integer(2), Value::integer(0),
                                                      Value::integer(4), Value::integer(9), Value(true), Value(false)})
                  .text(),
              "tylko");
    EXPECT_EQ(h->screen_bytes(2, 0, 5), "tylko");
    // A user function given by name gets the mode, the line, the column and the editor.
    std::vector<int> modes;
    rt::functions().add("MYMEMOFN", [&](std::span<Value> a) {
        modes.push_back(static_cast<int>(a[0].number()));
        EXPECT_TRUE(a[3].is_object());
        return Value::integer(a[0].number() == 1 || a[0].number() == 2 ? 23 : 0);  // an unknown key saves
    });
    in().push_text("Q");
    in().push_key(key::F9);
    EXPECT_EQ(reg.call("MEMOEDIT", std::vector<Value>{Value("abc"), nil, nil, nil, nil, Value(true), Value("MYMEMOFN")})
                  .text(),
              rt::read_settings().insert ? "Qabc" : "Qbc");
    rt::functions().remove("MYMEMOFN");
    EXPECT_EQ(modes.front(), 3);
    EXPECT_EQ(modes.back(), 2);
}

}  // namespace
