/*
 * Checks how raw terminal bytes become key, character, mouse and paste events. Bytes go in through
 * feed, which appends finished events to a vector and holds back an unfinished sequence; flush
 * says that the line went quiet and settles what is held. Two tables run single sequences through
 * the decode helper, one event for each row. The later tests cover input split between reads,
 * where the order of feed and flush matters, and bytes that must be dropped.
 */
#include "runtime/console/input_decoder.hpp"
#include "runtime/console/keys.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace rt;

namespace {

// Decodes one complete input. The flush is needed for input such as a lone Esc, which feed holds
// back because more bytes could turn it into a sequence.
std::vector<InputEvent> decode(std::string_view bytes, bool bs_ctrl_h = false) {
    InputDecoder d(bs_ctrl_h);
    std::vector<InputEvent> out;
    d.feed(bytes, out);
    d.flush(out);
    return out;
}

// One row of the key table: the bytes sent and the single key event they must give. The name
// labels a failure.
struct KeyCase {
    const char* name;
    std::string bytes;
    int code;
    int mods;
};

class KeySequences : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeySequences, DecodeToOneKey) {
    const auto& c = GetParam();
    auto evs = decode(c.bytes);
    ASSERT_EQ(evs.size(), 1u) << c.name;
    EXPECT_EQ(evs[0].kind, InputEvent::Kind::Key) << c.name;
    EXPECT_EQ(evs[0].code, c.code) << c.name;
    EXPECT_EQ(evs[0].mods, c.mods) << c.name;
}

// In the CSI forms the modifier number is 1 plus Shift 1, Alt 2 and Ctrl 4, so 5 is Ctrl and 6 is
// Ctrl with Shift. Control bytes that stand for a letter carry ModLetter, which separates Ctrl+W
// from Ctrl+End, both 23. Some rows split the string after the escape byte because a following a,
// A, 1 or 0 would be read as part of the hex number.
const KeyCase kKeys[] = {
    {"Enter", "\r", key::Enter, 0},
    {"Esc alone", "\x1b", key::Esc, 0},
    {"Tab", "\t", key::Tab, 0},
    {"Shift+Tab", "\x1b[Z", key::ShiftTab, ModShift},
    {"Backspace DEL byte", "\x7f", key::Backspace, 0},
    {"Ctrl+Backspace ^H", "\x08", key::CtrlBackspace, ModCtrl},
    {"Up CSI", "\x1b[A", key::Up, 0},
    {"Up SS3", "\x1bOA", key::Up, 0},
    {"Down", "\x1b[B", key::Down, 0},
    {"Right", "\x1b[C", key::Right, 0},
    {"Left", "\x1b[D", key::Left, 0},
    {"Shift+Left keeps the code", "\x1b[1;2D", key::Left, ModShift},
    {"Ctrl+Left", "\x1b[1;5D", key::CtrlLeft, ModCtrl},
    {"Ctrl+Right", "\x1b[1;5C", key::CtrlRight, ModCtrl},
    {"Ctrl+Up", "\x1b[1;5A", key::CtrlUp, ModCtrl},
    {"Alt+Down", "\x1b[1;3B", key::AltDown, ModAlt},
    {"Home CSI H", "\x1b[H", key::Home, 0},
    {"Home SS3", "\x1bOH", key::Home, 0},
    {"Home vt", "\x1b[1~", key::Home, 0},
    {"End", "\x1b[F", key::End, 0},
    {"End vt", "\x1b[4~", key::End, 0},
    {"Ctrl+Home", "\x1b[1;5H", key::CtrlHome, ModCtrl},
    {"Ctrl+End", "\x1b[1;5F", key::CtrlEnd, ModCtrl},
    {"Ins", "\x1b[2~", key::Ins, 0},
    {"Del", "\x1b[3~", key::Del, 0},
    {"Ctrl+Del", "\x1b[3;5~", key::CtrlDel, ModCtrl},
    {"PgUp", "\x1b[5~", key::PgUp, 0},
    {"PgDn", "\x1b[6~", key::PgDn, 0},
    {"Ctrl+PgUp", "\x1b[5;5~", key::CtrlPgUp, ModCtrl},
    {"Ctrl+PgDn", "\x1b[6;5~", key::CtrlPgDn, ModCtrl},
    {"F1 SS3", "\x1bOP", key::F1, 0},
    {"F1 linux console", "\x1b[[A", key::F1, 0},
    {"F2", "\x1bOQ", key::F2, 0},
    {"F4", "\x1bOS", key::F4, 0},
    {"F5", "\x1b[15~", key::F5, 0},
    {"F6", "\x1b[17~", key::F6, 0},
    {"F10", "\x1b[21~", key::F10, 0},
    {"F11", "\x1b[23~", key::F11, 0},
    {"F12", "\x1b[24~", key::F12, 0},
    {"Shift+F1", "\x1b[1;2P", -10, ModShift},
    {"Shift+F2 rxvt-style 11~", "\x1b[12;2~", -11, ModShift},
    {"Shift+F10", "\x1b[21;2~", -19, ModShift},
    {"Ctrl+F1", "\x1b[1;5P", -20, ModCtrl},
    {"Ctrl+F3", "\x1b[1;5R", -22, ModCtrl},
    {"Ctrl+F10", "\x1b[21;5~", -29, ModCtrl},
    {"Alt+F1", "\x1b[1;3P", -30, ModAlt},
    {"Alt+F5", "\x1b[15;3~", -34, ModAlt},
    {"Alt+F10", "\x1b[21;3~", -39, ModAlt},
    {"Shift+F11", "\x1b[23;2~", -42, ModShift},
    {"Ctrl+F12", "\x1b[24;5~", -45, ModCtrl},
    {"Alt+F12", "\x1b[24;3~", -47, ModAlt},
    {"Ctrl+Shift+F2 takes Ctrl", "\x1b[1;6Q", -21, ModCtrl | ModShift},
    {"Alt+x", "\x1bx", 301, ModAlt},
    {"Alt+a",
     "\x1b"
     "a",
     286, ModAlt},
    {"Alt+q", "\x1bq", 272, ModAlt},
    {"Alt+m", "\x1bm", 306, ModAlt},
    {"Alt+Shift+A",
     "\x1b"
     "A",
     286, ModAlt | ModShift},
    {"Alt+1",
     "\x1b"
     "1",
     376, ModAlt},
    {"Alt+0",
     "\x1b"
     "0",
     385, ModAlt},
    {"Alt+Enter", "\x1b\r", key::AltEnter, ModAlt},
    {"Alt+Backspace", "\x1b\x7f", key::AltBackspace, ModAlt},
    {"Ctrl+A", "\x01", 1, ModCtrl | ModLetter},
    {"Ctrl+C is 3 with Ctrl", "\x03", 3, ModCtrl | ModLetter},
    {"Ctrl+S arrives", "\x13", 19, ModCtrl | ModLetter},
    {"Ctrl+Q arrives", "\x11", 17, ModCtrl | ModLetter},
    {"Ctrl+Z arrives", "\x1a", 26, ModCtrl | ModLetter},
    {"Ctrl+Y", "\x19", 25, ModCtrl | ModLetter},
    {"Ctrl+W is 23 like Ctrl+End, marked as a letter", "\x17", 23, ModCtrl | ModLetter},
    {"CSI u Ctrl+B marked as a letter", "\x1b[98;5u", 2, ModCtrl | ModLetter},
    {"Ctrl+Enter (LF)", "\n", key::CtrlEnter, ModCtrl},
    {"CSI u Ctrl+Tab", "\x1b[9;5u", key::CtrlTab, ModCtrl},
    {"modifyOtherKeys Ctrl+Enter", "\x1b[27;5;13~", key::CtrlEnter, ModCtrl},
    {"modifyOtherKeys Alt+b", "\x1b[27;3;98~", 304, ModAlt},
};

INSTANTIATE_TEST_SUITE_P(Table, KeySequences, ::testing::ValuesIn(kKeys));

// One row of the mouse table. The expected row and column count from 0, while the terminal counts
// from 1.
struct MouseCase {
    const char* name;
    std::string bytes;
    int code;
    int mods;
    int row, col;
};

class MouseSequences : public ::testing::TestWithParam<MouseCase> {};

// Checks the position as well as the button, so a swapped row and column is caught.
TEST_P(MouseSequences, DecodeSgrMouse) {
    const auto& c = GetParam();
    auto evs = decode(c.bytes);
    ASSERT_EQ(evs.size(), 1u) << c.name;
    EXPECT_EQ(evs[0].kind, InputEvent::Kind::Mouse) << c.name;
    EXPECT_EQ(evs[0].code, c.code) << c.name;
    EXPECT_EQ(evs[0].mods, c.mods) << c.name;
    EXPECT_EQ(evs[0].row, c.row) << c.name;
    EXPECT_EQ(evs[0].col, c.col) << c.name;
}

// In the SGR form the button number is a sum: 0 left, 1 middle, 2 right, plus 4 Shift, 8 Alt, 16
// Ctrl, 32 motion and 64 wheel. So 72 is the wheel with Alt. The column comes before the row: 10;5
// means row 4, column 9. A final M is a press and m a release. The X10 form sends each number as
// one byte with 32 added, which cannot pass column 223; the SGR digits can.
const MouseCase kMouse[] = {
    {"left press", "\x1b[<0;10;5M", key::LeftDown, 0, 4, 9},
    {"left release", "\x1b[<0;10;5m", key::LeftUp, 0, 4, 9},
    {"right press", "\x1b[<2;1;1M", key::RightDown, 0, 0, 0},
    {"right release", "\x1b[<2;1;1m", key::RightUp, 0, 0, 0},
    {"middle press", "\x1b[<1;3;3M", key::MiddleDown, 0, 2, 2},
    {"drag with left", "\x1b[<32;20;7M", key::LeftDrag, 0, 6, 19},
    {"drag with right", "\x1b[<34;20;7M", key::RightDrag, 0, 6, 19},
    {"move without button", "\x1b[<35;80;25M", key::MouseMove, 0, 24, 79},
    {"wheel up is forward", "\x1b[<64;5;5M", key::WheelForward, 0, 4, 4},
    {"wheel down is backward", "\x1b[<65;5;5M", key::WheelBackward, 0, 4, 4},
    {"ctrl+left press", "\x1b[<16;2;2M", key::LeftDown, ModCtrl, 1, 1},
    {"shift+left press", "\x1b[<4;2;2M", key::LeftDown, ModShift, 1, 1},
    {"alt+wheel", "\x1b[<72;2;2M", key::WheelForward, ModAlt, 1, 1},
    {"column past 223", "\x1b[<0;300;40M", key::LeftDown, 0, 39, 299},
    {"X10 left press", std::string("\x1b[M") + char(32) + char(33 + 9) + char(33 + 4), key::LeftDown, 0, 4, 9},
};

INSTANTIATE_TEST_SUITE_P(Table, MouseSequences, ::testing::ValuesIn(kMouse));

// The three characters take one, two and three bytes, so the event count shows that bytes are
// joined into whole characters.
TEST(InputDecoder, TypedUtf8GivesCharacters) {
    auto evs = decode("aż€");
    ASSERT_EQ(evs.size(), 3u);
    EXPECT_EQ(evs[0].kind, InputEvent::Kind::Char);
    EXPECT_EQ(evs[0].ch, U'a');
    EXPECT_EQ(evs[1].ch, U'ż');
    EXPECT_EQ(evs[2].ch, U'€');
}

// The constructor flag swaps the meaning of the two bytes; the key table above covers the default.
TEST(InputDecoder, BackspaceFollowsTheTerminal) {
    // A terminal whose Backspace sends ^H: ^H is Backspace, DEL is Ctrl+Backspace.
    auto evs = decode("\x08\x7f", true);
    ASSERT_EQ(evs.size(), 2u);
    EXPECT_EQ(evs[0].code, key::Backspace);
    EXPECT_EQ(evs[1].code, key::CtrlBackspace);
}

// Between the paste markers the line break and the Esc byte are plain content. The markers
// themselves do not appear in the text, and typing resumes right after the end marker.
TEST(InputDecoder, BracketedPasteIsTextNotKeys) {
    auto evs = decode("x\x1b[200~line 1\r\nEsc\x1b here\x1b[201~y");
    ASSERT_EQ(evs.size(), 3u);
    EXPECT_EQ(evs[0].ch, U'x');
    EXPECT_EQ(evs[1].kind, InputEvent::Kind::Paste);
    EXPECT_EQ(evs[1].text, "line 1\r\nEsc\x1b here");
    EXPECT_EQ(evs[2].ch, U'y');
}

TEST(InputDecoder, PasteSplitAcrossReadsAndEndMarker) {
    InputDecoder d;
    std::vector<InputEvent> out;
    // The read stops inside the end marker. Its first bytes must be held apart from the text, or
    // the result would be longer than abc.
    d.feed("\x1b[200~abc\x1b[20", out);
    d.flush(out);  // a quiet line in the middle of a paste must not end it
    EXPECT_TRUE(out.empty());
    d.feed("1~", out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, "abc");
}

// Nothing is emitted until the final letter arrives, and pending tells the caller to go on
// waiting. The two reads together are the ordinary Ctrl+Left sequence.
TEST(InputDecoder, SequenceSplitAcrossReadsWaitsForTheRest) {
    InputDecoder d;
    std::vector<InputEvent> out;
    d.feed("\x1b[1;", out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(d.pending());
    d.feed("5D", out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].code, key::CtrlLeft);
    EXPECT_FALSE(d.pending());
}

// Esc may start a sequence or be the key itself, and the flush decides for the key. The decoder
// must then forget it, or the next letter would come out as Alt+a instead of a character.
TEST(InputDecoder, EscThenKeyWhenTheLineWentQuiet) {
    InputDecoder d;
    std::vector<InputEvent> out;
    d.feed("\x1b", out);
    EXPECT_TRUE(out.empty());
    d.flush(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].code, key::Esc);
    out.clear();
    d.feed("a", out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, InputEvent::Kind::Char);
}

// Parameters after Esc [ can only belong to a sequence, so a flush throws the piece away instead
// of typing its digits. Esc [ by itself could also be Alt+[ from the keyboard, so pending_sequence
// is false for it and the flush gives that key.
TEST(InputDecoder, SequenceCutOffAtAQuietLineIsDropped) {
    InputDecoder d;
    std::vector<InputEvent> out;
    d.feed("\x1b[1;", out);
    EXPECT_TRUE(d.pending_sequence());
    d.flush(out);
    EXPECT_TRUE(out.empty());
    d.feed("\x1b[", out);
    EXPECT_FALSE(d.pending_sequence());
    d.flush(out);
    ASSERT_EQ(out.size(), 1u);  // Esc [ alone: Alt+[
    EXPECT_EQ(out[0].mods, ModAlt);
}

// The second Esc neither joins the first as an Alt combination nor gets lost.
TEST(InputDecoder, DoubleEscIsTwoEscKeys) {
    auto evs = decode("\x1b\x1b");
    ASSERT_EQ(evs.size(), 2u);
    EXPECT_EQ(evs[0].code, key::Esc);
    EXPECT_EQ(evs[1].code, key::Esc);
}

// A terminal's reply about itself, a focus report and an unassigned key number. Each must be
// consumed up to its final byte, so that no tail is typed and the z after them survives.
TEST(InputDecoder, UnknownSequencesAreDroppedNotTyped) {
    auto evs = decode("\x1b[?1;2c\x1b[I\x1b[99~z");
    ASSERT_EQ(evs.size(), 1u);
    EXPECT_EQ(evs[0].ch, U'z');
}

// The byte C5 announces a two-byte character, but the a after it is no continuation: the lead byte
// is dropped and the a kept. The 80 is a continuation with nothing before it and is dropped too.
TEST(InputDecoder, MalformedUtf8IsDropped) {
    auto evs = decode(
        "\xc5"
        "a\x80"
        "b");
    ASSERT_EQ(evs.size(), 2u);
    EXPECT_EQ(evs[0].ch, U'a');
    EXPECT_EQ(evs[1].ch, U'b');
}

// F1 stands apart at 28. F2 to F10 are 1 minus the number, so F10 is -9. With Shift, Ctrl and Alt
// the first ten keys form unbroken runs from -10, -20 and -30, and F11 and F12 have codes of their
// own from -40 down.
TEST(Keys, FunctionKeyCodes) {
    EXPECT_EQ(key::fkey(1), 28);
    EXPECT_EQ(key::fkey(2), -1);
    EXPECT_EQ(key::fkey(10), -9);
    EXPECT_EQ(key::fkey(11), -40);
    EXPECT_EQ(key::fkey(12), -41);
    EXPECT_EQ(key::fkey(1, ModShift), -10);
    EXPECT_EQ(key::fkey(10, ModShift), -19);
    EXPECT_EQ(key::fkey(1, ModCtrl), -20);
    EXPECT_EQ(key::fkey(10, ModCtrl), -29);
    EXPECT_EQ(key::fkey(1, ModAlt), -30);
    EXPECT_EQ(key::fkey(10, ModAlt), -39);
    // The ends of the range are Alt+q at 272 and Alt+m at 306, as in the key table.
    for (char c = 'a'; c <= 'z'; ++c) {
        EXPECT_GE(key::alt_letter(c), 272);
        EXPECT_LE(key::alt_letter(c), 306);
    }
}

}  // namespace
