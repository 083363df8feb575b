/*
 * Tests the editing of a single field first, then the reading of a list of fields from queued
 * input. A Get edits a text buffer, and its variable changes when the buffer is assigned.
 * read_modal takes keys from the console's queue, asks a field's when block before entering it and
 * its valid block before leaving it. So the reader tests queue the input first, run the read, and
 * then compare variables, screen and the order of visits. The settings are shared by the whole
 * program, so the fixture sets them up and puts them back around each test.
 */
#include "runtime/get/get.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/sets.hpp"

#include <gtest/gtest.h>

using namespace rt;

namespace {

Value num(double v, int width, int dec) { return Value::number(v, width, dec); }

// A focused Get over its own variable.
struct Field {
    Value var;
    std::shared_ptr<Get> get;
    // The block refers to this object's var, so a Field must stay where it was built: the Get of a
    // copy would still write to the first one's variable.
    Field(Value v, std::string picture = {}) : var(std::move(v)) {
        get = Get::make(0, 0, GetSetBlock::of(var), "F", std::move(picture));
        get->set_focus();
    }
    void type(std::string_view cp852, bool ins = false) {
        // Going through unsigned char keeps code page bytes above 127 from turning into negative
        // key codes. A refused character is passed over in silence.
        for (unsigned char ch : cp852) ins ? get->insert(ch) : get->overstrike(ch);
    }
};

class GetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests change the century and the date format, so the old settings are kept for TearDown;
        // the read settings simply start from their defaults.
        saved_ = settings();
        read_settings() = ReadSettings{};
    }
    void TearDown() override {
        settings() = saved_;
        read_settings() = ReadSettings{};
    }
    fmt::Settings saved_;
};

TEST_F(GetTest, TextOverwriteInsertAndDeletes) {
    Field f(Value("Kowalski  "));
    EXPECT_EQ(f.get->buffer(), "Kowalski  ");
    f.type("Nowak");
    EXPECT_EQ(f.get->buffer(), "Nowakski  ");
    EXPECT_EQ(f.get->pos(), 5);
    f.get->del_end();
    // Deleting fills up with blanks: the buffer keeps the ten characters of the value it was made
    // from.
    EXPECT_EQ(f.get->buffer(), "Nowak     ");
    f.get->home();
    f.type("Żó"_cp, true);
    // Inserting pushes the text to the right, and what passes the tenth place is lost; here those
    // were blanks.
    EXPECT_EQ(f.get->buffer(), "ŻóNowak   "_cp);
    f.get->undo();
    EXPECT_EQ(f.get->buffer(), "Kowalski  ");
    EXPECT_FALSE(f.get->changed());
    f.get->end();
    // End goes behind the last character that is not blank, 8 for "Kowalski", and not to the end
    // of the buffer.
    EXPECT_EQ(f.get->pos(), 8);
    f.get->back_space();
    EXPECT_EQ(f.get->buffer(), "Kowalsk   ");
    f.get->home();
    f.get->del();
    EXPECT_EQ(f.get->buffer(), "owalsk    ");
    f.get->assign();
    EXPECT_EQ(f.var, Value("owalsk    "));
}

TEST_F(GetTest, WordMovesAndWordDeletes) {
    Field f(Value("ala ma kota    "));
    f.get->word_right();
    // The words start at 0, 4 and 7.
    EXPECT_EQ(f.get->pos(), 4);
    f.get->word_right();
    EXPECT_EQ(f.get->pos(), 7);
    f.get->word_right();  // no further word: stays
    EXPECT_EQ(f.get->pos(), 7);
    f.get->word_left();
    EXPECT_EQ(f.get->pos(), 4);
    f.get->del_word_right();
    // From 4 the word goes together with the blank after it, so "kota" moves up to the place of
    // "ma".
    EXPECT_EQ(f.get->buffer(), "ala kota       ");
    f.get->end();
    f.get->del_word_left();
    // End stands at 8, behind "kota", and the word before the cursor is removed.
    EXPECT_EQ(f.get->buffer(), "ala            ");
}

TEST_F(GetTest, UpperCaseAndTemplatesRefuseWhatTheyCannotHold) {
    Field f(Value("      "), "@! AA9999");
    f.type("ab12cd");
    // Letters at A, digits at 9: "c" and "d" are refused at digit places.
    EXPECT_EQ(f.get->buffer(), "AB12  ");
    // A refused character does not move the cursor, so "34" below still lands on the two open
    // places.
    EXPECT_FALSE(f.get->overstrike('x'));
    f.type("34");
    // type_out reports that the last place has been filled; with this the reader can tell when a
    // field is typed full.
    EXPECT_TRUE(f.get->type_out());
    EXPECT_EQ(f.get->buffer(), "AB1234");
    EXPECT_EQ(f.get->buffer_value(), Value("AB1234"));
    Field pl(Value("     "), "@!");
    pl.type("łódź"_cp);
    // Upper case has to work on code page 852 bytes, not just on the letters A to Z.
    EXPECT_EQ(pl.get->buffer(), "ŁÓDŹ "_cp);
}

TEST_F(GetTest, RLiteralsAreShownButNotStored) {
    Field f(Value("     "), "@R 99-999");
    // Five characters are stored and six shown: typing jumps over the hyphen, and assign leaves it
    // out.
    EXPECT_EQ(f.get->buffer(), "  -   ");
    f.type("00950");
    EXPECT_EQ(f.get->buffer(), "00-950");
    f.get->assign();
    EXPECT_EQ(f.var, Value("00950"));
    EXPECT_EQ(f.get->display_text(), "00-950");
}

TEST_F(GetTest, NumbersClearOnFirstKeyAndJumpToTheDecimals) {
    Field f(num(123.45, 9, 2), "@E 999999.99");
    EXPECT_EQ(f.get->buffer(), "   123,45");
    f.type("75");
    // The first digit clears the old number but not the decimal comma; digits then go in from the
    // left.
    EXPECT_EQ(f.get->buffer(), "75    ,  ");
    f.type(",");
    // The separator moves the typed digits right up against the comma, "75" into the last two of
    // six places, and puts the cursor on the decimals.
    EXPECT_EQ(f.get->buffer(), "    75,  ");
    f.type("5");
    EXPECT_EQ(f.get->buffer(), "    75,5 ");
    f.get->assign();
    ASSERT_TRUE(f.var.is_number());
    EXPECT_DOUBLE_EQ(f.var.number(), 75.5);
    // The value keeps its two decimals although only one was typed.
    EXPECT_EQ(f.var.num().fmt.decimals, 2);
}

TEST_F(GetTest, NumbersWithThousandsAndAMovedCursorKeepTheirDigits) {
    Field f(num(1234.5, 10, 2), "@E 999,999.99");
    EXPECT_EQ(f.get->buffer(), "  1.234,50");
    // Had a digit come first, the whole number would have been cleared; any move before it turns
    // that off.
    f.get->right();  // moving first: no clearing
    f.get->end();    // on the last place, the field being full
    f.get->del();
    f.type("7");
    // del takes away the last 0 and the 7 fills its place: 1234.50 becomes 1234.57.
    EXPECT_EQ(f.get->buffer(), "  1.234,57");
    f.get->assign();
    EXPECT_DOUBLE_EQ(f.var.number(), 1234.57);
    Field neg(num(0, 6, 0));
    neg.type("-42");
    neg.get->assign();
    EXPECT_DOUBLE_EQ(neg.var.number(), -42);
}

TEST_F(GetTest, ZeroBlankNumbersEditFromBlanks) {
    Field f(num(0, 9, 2), "@EZ 999999.99");
    // With Z a zero is blank. The buffer keeps the comma as a guide for typing, while the text for
    // display has none.
    EXPECT_EQ(f.get->buffer(), "      ,  ");
    EXPECT_EQ(f.get->display_text(), "         ");
    f.type("12,5");
    f.get->assign();
    EXPECT_DOUBLE_EQ(f.var.number(), 12.5);
}

TEST_F(GetTest, DatesTypedAndCheckedWithTheEpoch) {
    Field f{Value(Date())};
    EXPECT_EQ(f.get->buffer(), "    .  .  ");
    f.type("20240230");
    // The digits are accepted one by one, so a day that does not exist can stand in the buffer;
    // bad_date is what finds it.
    EXPECT_EQ(f.get->buffer(), "2024.02.30");
    EXPECT_TRUE(f.get->bad_date());
    f.get->home();
    f.type("20240229");
    EXPECT_FALSE(f.get->bad_date());
    f.get->assign();
    EXPECT_EQ(f.var, Value(Date::from_ymd(2024, 2, 29)));

    // Set before the next Field is built, so that its buffer gets a year of two digits.
    settings().century = false;
    Field y{Value(Date())};
    EXPECT_EQ(y.get->buffer(), "  .  .  ");
    y.type("390101");
    y.get->assign();
    // The two-digit years change century between 39 and 40: 39 is read as 2039 and 40 as 1940.
    EXPECT_EQ(y.var, Value(Date::from_ymd(2039, 1, 1)));
    Field z{Value(Date())};
    z.type("400101");
    z.get->assign();
    EXPECT_EQ(z.var, Value(Date::from_ymd(1940, 1, 1)));
}

TEST_F(GetTest, LogicalFields) {
    Field f(Value(false), "Y");
    EXPECT_EQ(f.get->buffer(), "N");
    EXPECT_FALSE(f.get->overstrike('x'));
    // "t" is taken as true, but the picture shows it as Y.
    f.type("t");
    EXPECT_EQ(f.get->buffer(), "Y");
    f.get->assign();
    EXPECT_EQ(f.var, Value(true));
}

TEST_F(GetTest, ScrollingFieldShowsAWindowOfTheBuffer) {
    HeadlessConsole h;
    Value v("abcdefghij");
    auto g = Get::make(2, 3, GetSetBlock::of(v), "S", "@S4");
    g->display(h.console());
    EXPECT_EQ(h->screen_text(2, 3, 5), "abcd ");
    g->set_focus();
    for (int i = 0; i < 6; ++i) g->right();
    g->display(h.console());
    // The window moves only as far as the cursor needs: at position 6, "g", it shows positions 3
    // to 6.
    EXPECT_EQ(h->screen_text(2, 3, 5), "defg ");
    g->place_cursor(h.console());
    // The field starts at column 3 and the cursor is on the window's fourth place: 3 + 3 = 6.
    EXPECT_EQ(h->col(), 6);
}

TEST_F(GetTest, CodeBlocksAsGetSetAndValid) {
    Value holder = Value::array(1);
    holder.array_items()[0] = Value("x  ");
    // A code block of the runtime as the get/set block: {|v| IIF(v == NIL, a[1], a[1] := v)} over a C++ array.
    auto arr = holder;
    // The block is called without a value, or with NIL, to read and with a value to write. It
    // holds a copy of the array value, but copies share their items, so holder sees the write.
    Value gs(make_native_block([arr](std::span<Value> a) -> Value {
        if (a.empty() || a[0].is_nil()) return arr.array_items()[0];
        arr.array_items()[0] = a[0];
        return a[0];
    }));
    auto g = Get::make(0, 0, GetSetBlock(gs), "A");
    // block_check hands the Get to the block as its first argument; the check reads the buffer
    // through it, before anything is assigned.
    g->valid = block_check(Value(make_native_block([](std::span<Value> a) -> Value {
        auto* get = dynamic_cast<Get*>(a[0].object().get());
        // An argument that is not a Get gives a null pointer and counts as refused.
        return Value(get != nullptr && get->buffer_value().text() != "bad");
    })));
    g->set_focus();
    g->overstrike('b');
    g->overstrike('a');
    g->overstrike('d');
    EXPECT_FALSE(g->valid(*g));
    g->home();
    g->overstrike('o');
    EXPECT_TRUE(g->valid(*g));
    g->assign();
    // The "o" replaced the "b" of "bad", which the check then let through.
    EXPECT_EQ(holder.array_items()[0], Value("oad"));
}

// ---------------------------------------------------------------- the reader

class ReaderTest : public GetTest {
protected:
    HeadlessConsole h;
    Value a{"aaaa"}, b{"bbbb"}, c{"cccc"};
    GetList gets;
    void SetUp() override {
        // This SetUp replaces the inherited one, so it has to be called here or the settings would
        // not be saved and reset.
        GetTest::SetUp();
        // The fields stand on rows 1 to 3 from column 10, four characters wide; the mouse and
        // screen checks count on these places.
        gets = {Get::make(1, 10, GetSetBlock::of(a), "A"), Get::make(2, 10, GetSetBlock::of(b), "B"),
                Get::make(3, 10, GetSetBlock::of(c), "C")};
    }
    std::vector<std::string> visits;
    // Logs a name each time a field is asked for entry, even when it then refuses. A test that
    // sets its own when must do so before this call: the old block is wrapped here, while a later
    // assignment would throw the log away.
    void track() {
        for (auto& g : gets) {
            auto prev = g->when;
            g->when = [this, prev](Get& x) {
                visits.push_back(x.name);
                return prev ? prev(x) : true;
            };
        }
    }
    bool read(const ReadOptions& o = {}) { return read_modal(h.console(), gets, o); }
};

TEST_F(ReaderTest, EnterMovesOnAndEndsAfterTheLastField) {
    track();
    h.input().push_keys({key::Enter, key::Enter, key::Enter});
    // No text was typed, so the read reports no change, although it ran to its end.
    EXPECT_FALSE(read());
    EXPECT_EQ(visits, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(h.input().pending(), 0u);
}

TEST_F(ReaderTest, ArrowsTabAndShiftTabNavigateAndStayAtTheEnds) {
    track();
    h.input().push_keys({key::Up, key::Down, key::Tab, key::Down, key::ShiftTab, key::Up, key::Up, key::CtrlEnd,
                         key::CtrlHome, key::PgDn});
    read();
    // Up on the first field stays; Down on the last stays.
    EXPECT_EQ(visits, (std::vector<std::string>{"A", "A", "B", "C", "C", "B", "A", "A", "C", "A"}));
}

TEST_F(ReaderTest, ExitAtEndsLetsArrowsLeave) {
    read_settings().exit_at_ends = true;
    track();
    h.input().push_keys({key::Down, key::Down, key::Down});
    read();
    // The third Down leaves the read from C; without the setting it would stay there and the input
    // would run out.
    EXPECT_EQ(visits, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ReaderTest, TypingAssignsAndPgUpWrites) {
    h.input().push_text("xy");
    h.input().push_key(key::Down);
    // The letter is pushed as it is written in the source; the variable gets its code page 852
    // byte, and screen_text gives it back as written here.
    h.input().push_text("Ź");
    h.input().push_key(key::PgUp);
    // True because variables were written. PgUp ends the read from B, so C is never entered.
    EXPECT_TRUE(read());
    EXPECT_EQ(a, Value("xyaa"));
    EXPECT_EQ(b, Value("Źbbb"_cp));
    EXPECT_EQ(h->screen_text(2, 10, 4), "Źbbb");
}

TEST_F(ReaderTest, EscUndoesTheFieldAndEnds) {
    h.input().push_text("zz");
    h.input().push_key(key::Enter);
    h.input().push_text("qq");
    h.input().push_key(key::Esc);
    EXPECT_TRUE(read());  // the first field was assigned before Esc
    EXPECT_EQ(a, Value("zzaa"));
    // The typed "qq" was only in the buffer, so Esc has nothing to take back from the variable.
    EXPECT_EQ(b, Value("bbbb"));
    EXPECT_EQ(h->screen_text(2, 10, 4), "bbbb");
}

TEST_F(ReaderTest, EscIgnoredWhenEscapeIsOff) {
    read_settings().escape = false;
    h.input().push_text("zz");
    h.input().push_keys({key::Esc, key::PgDn});
    // Esc neither undoes nor ends: the typed value is written when PgDn ends the read.
    EXPECT_TRUE(read());
    EXPECT_EQ(a, Value("zzaa"));
    EXPECT_EQ(h.input().pending(), 0u);
}

TEST_F(ReaderTest, WhenRefusingEntrySkipsTheFieldInTheDirectionOfTravel) {
    gets[1]->when = [](Get&) { return false; };
    track();
    h.input().push_keys({key::Down, key::Up, key::Enter, key::Enter});
    read();
    // Down from A asks B, is refused and goes on to C; Up from C asks B again and goes on to A.
    // Then Enter takes the same way to C, and the last Enter ends the read.
    EXPECT_EQ(visits, (std::vector<std::string>{"A", "B", "C", "B", "A", "B", "C"}));
}

TEST_F(ReaderTest, NoEnterableFieldEndsTheRead) {
    for (auto& g : gets) g->when = [](Get&) { return false; };
    // The search for a field has to stop once all have refused, or the read would never return.
    EXPECT_FALSE(read());
}

TEST_F(ReaderTest, ValidRefusingKeepsTheField) {
    int checks = 0;
    gets[0]->valid = [&](Get& g) {
        ++checks;
        return g.buffer_value().text() != "xaaa";
    };
    track();
    h.input().push_text("x");
    h.input().push_key(key::Enter);  // refused: stays on A
    h.input().push_text("y");        // the buffer now "xyaa"
    h.input().push_key(key::Enter);
    h.input().push_key(key::PgDn);
    read();
    // Both checks come from the two Enters on A; PgDn is pressed on B, which has no check.
    EXPECT_EQ(checks, 2);
    // A refusal does not ask for entry again, so A is logged once.
    EXPECT_EQ(visits, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(a, Value("xyaa"));
}

// A refused date keeps the field, shows what the field will store and is typed over from its start: typing on
// from the end of a refused "2026.11.30" showed "2026.11.32".
TEST_F(ReaderTest, RefusedDateIsTypedOverFromItsStart) {
    settings().date_format = "yyyy.mm.dd";
    read_settings().confirm = true;  // a date typed full stays until PgDn
    struct Case {
        const char* name;
        Date start;
        std::string refused;  // typed first, then PgDn: refused
        std::string typed;    // typed next, then PgDn
        Date stored;
        std::string shown_after_refusal;
    };
    const Date limit = Date::from_ymd(2026, 11, 30);
    const Case cases[] = {
        {"not a date", Date::from_ymd(2023, 1, 15), "20231301", "2024", Date::from_ymd(2024, 1, 15), "2023.01.15"},
        {"refused by the check", Date(), "20261201", "20261130", limit, "2026.12.01"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Value d = Value(k.start);
        gets = {Get::make(1, 10, GetSetBlock::of(d), "D"), Get::make(2, 10, GetSetBlock::of(b), "B")};
        // The check reads the variable and not the buffer, so it depends on the value being
        // assigned before valid is asked.
        gets[0]->valid = [&](Get& g) { return g.var_get().date().empty() || g.var_get().date() <= limit; };
        visits.clear();
        track();
        h.input().push_text(k.refused);
        h.input().push_key(key::PgDn);
        h.input().push_text(k.typed);
        h.input().push_key(key::PgDn);
        // The buffer when the first key after the refusal arrives.
        std::size_t keys = 0;
        std::string after_refusal;
        read({.on_key = [&](Get& g, int) {
            // Eight digits and PgDn make nine keys, so the tenth is the first after the refusal.
            // The hook runs before the key acts, so the buffer is still as the refusal left it.
            if (++keys == k.refused.size() + 2) after_refusal = g.buffer();
            return false;
        }});
        EXPECT_EQ(d, Value(k.stored));
        EXPECT_EQ(visits, (std::vector<std::string>{"D"}));
        EXPECT_EQ(after_refusal, k.shown_after_refusal);
    }
}

TEST_F(ReaderTest, FieldTypedFullMovesOnUnlessConfirm) {
    track();
    h.input().push_text("1234");  // fills A: on to B
    h.input().push_key(key::PgDn);
    read();
    // The fourth character fills A and moves on without Enter.
    EXPECT_EQ(visits, (std::vector<std::string>{"A", "B"}));
    visits.clear();
    read_settings().confirm = true;
    read_settings().bell = true;
    h.input().push_text("5678");
    h.input().push_key(key::PgDn);
    read();
    EXPECT_EQ(visits, (std::vector<std::string>{"A"}));
    EXPECT_EQ(a, Value("5678"));
    // The bell sounds once, when the last place is filled, and not for each character.
    EXPECT_EQ(h.input().tones().size(), 1u);
}

TEST_F(ReaderTest, InsToggleAndInsertMode) {
    h.input().push_key(key::Ins);
    h.input().push_text("x");
    h.input().push_key(key::PgDn);
    read();
    // The insert pushes the last "a" out of the four places.
    EXPECT_EQ(a, Value("xaaa"));
    // The key changes the shared setting, so insert mode outlasts the read until TearDown resets
    // it.
    EXPECT_TRUE(read_settings().insert);
}

TEST_F(ReaderTest, MouseClickGoesToAnotherField) {
    track();
    h.input().push_mouse(key::LeftDown, 3, 12);
    h.input().push_text("Q");
    h.input().push_key(key::PgDn);
    read();
    EXPECT_EQ(visits, (std::vector<std::string>{"A", "C"}));
    // The click also places the cursor: column 12 is the third character of a field that starts at
    // 10. B is jumped over without being asked.
    EXPECT_EQ(c, Value("ccQc"));
}

TEST_F(ReaderTest, PasteIsTypedWithoutActingAsKeys) {
    // Byte 3 is also the code of PgDn and the next one that of Esc; acting on either would end the
    // read early. The "r" after the line break must not be typed.
    h.input().push_paste(
        "p\x03\x1b"
        "q\r\nr");
    h.input().push_key(key::PgDn);
    read();
    EXPECT_EQ(a, Value("pqaa"));  // Ctrl+C and Esc did not act, and the line break ended the paste
}

// A paste that fills a field leaves it as typing does (CONFIRM off); the rest is not typed into the next field.
TEST_F(ReaderTest, PasteFillingAFieldMovesOnAsTypingDoes) {
    track();
    h.input().push_paste("123456");
    h.input().push_text("x");  // into B
    h.input().push_key(key::PgDn);
    read();
    EXPECT_EQ(visits, (std::vector<std::string>{"A", "B"}));
    // "1234" fills A and "56" is dropped, so the next typed character is the first to reach B.
    EXPECT_EQ(a, Value("1234"));
    EXPECT_EQ(b, Value("xbbb"));
}

// With CONFIRM on a full field stays, and a paste goes on as typing would: the characters a full field refuses
// are passed over, and a decimal separator still moves to the decimals.
TEST_F(ReaderTest, PasteShowsWhatTypingTheSameCharactersShows) {
    struct Case {
        Value start;
        const char* picture;
        const char* text;
    };
    // The cases cover a decimal comma after too many digits, a thousands dot, a letter among
    // digits and a text longer than its field.
    const Case cases[] = {
        {num(1.5, 5, 3), "@E 9.999", "1234,56"},
        {num(0, 11, 2), "@E 99999999.99", "1.234,56"},
        {num(7, 6, 0), "999999", "12a3"},
        {Value("aaaa"), "", "xyz12"},
    };
    read_settings().confirm = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        struct Seen {
            std::string shown, value;
            int col;
        };
        // Runs one case as typed keys or as a paste. What is compared is copied into Seen before v
        // goes out of scope, because the Get in gets is still bound to v.
        auto edit = [&](bool paste) {
            Value v = k.start;
            gets = {Get::make(1, 10, GetSetBlock::of(v), "V", k.picture)};
            paste ? h.input().push_paste(k.text) : h.input().push_text(k.text);
            // No key that ends the read is queued, so it stops by running out of input. That
            // leaves the field in the middle of editing, as the user would see it.
            EXPECT_THROW(read(), InputExhausted);  // still in the field
            return Seen{h->screen_text(1, 10, 14), display_text(gets[0]->buffer_value()), h->col()};
        };
        const Seen typed = edit(false), pasted = edit(true);
        EXPECT_EQ(pasted.shown, typed.shown);
        EXPECT_EQ(pasted.value, typed.value);
        EXPECT_EQ(pasted.col, typed.col);
    }
}

TEST_F(ReaderTest, SetKeyRunsANestedReadAndTheOuterGoesOn) {
    Value inner("iii");
    h->set_key(key::F2, [&](const KeyCallContext& ctx) {
        // The key's block is told the name of the field it was pressed in.
        EXPECT_EQ(ctx.var, "A");
        GetList nested{Get::make(10, 10, GetSetBlock::of(inner), "I")};
        read_modal(h.console(), nested);
        // The nested read makes its own field the active one and must give the place back, or the
        // outer read would go on with the wrong Get.
        EXPECT_EQ(get_active(), gets[0].get());  // the outer read again
    });
    track();
    // Both reads take from the same queue: "x" and F2 go to the outer one, "N" and the first Enter
    // to the nested one.
    h.input().push_text("x");
    h.input().push_key(key::F2);
    h.input().push_text("N");
    h.input().push_key(key::Enter);  // ends the nested read
    h.input().push_key(key::Enter);  // outer: A -> B
    h.input().push_key(key::PgDn);
    read();
    EXPECT_EQ(inner, Value("Nii"));
    EXPECT_EQ(a, Value("xaaa"));  // assigned before the key's block ran
    EXPECT_EQ(visits, (std::vector<std::string>{"A", "B"}));
}

TEST_F(ReaderTest, CodeBlockAsSetKeyGetsTheVariableName) {
    std::string seen;
    h->set_key(key::F4, key_block_of(Value(make_native_block([&](std::span<Value> a) -> Value {
                   // The first argument is the procedure name from the options and the third the
                   // variable's name, B after the Down.
                   seen = a[0].text() + "/" + a[2].text();
                   return Value();
               }))));
    h.input().push_keys({key::Down, key::F4, key::PgDn});
    ReadOptions o;
    o.proc = "FORM";
    read(o);
    EXPECT_EQ(seen, "FORM/B");
}

TEST_F(ReaderTest, PgDnAsSetKeyCountsOnlyWithCtrl) {
    int copies = 0;
    h->set_key(key::PgDn, [&](const KeyCallContext&) { ++copies; });
    // Both keys have code 3, so only the Ctrl modifier tells the bound key from the one that ends
    // the read.
    h.input().push_key(3, ModCtrl);  // Ctrl+C: the bound block
    h.input().push_key(3);           // PgDn: ends the read
    read();
    EXPECT_EQ(copies, 1);
}

TEST_F(ReaderTest, ReadKillFromAKeyBlockEndsTheRead) {
    h->set_key(key::F3, [&](const KeyCallContext&) { read_kill(); });
    track();
    // No other key follows: if read_kill did not end the read, it would run out of input and
    // throw.
    h.input().push_key(key::F3);
    read();
    EXPECT_EQ(visits, (std::vector<std::string>{"A"}));
}

TEST_F(ReaderTest, OnKeyHookTakesKeysFirst) {
    ReadOptions o;
    int lookups = 0;
    o.on_key = [&](Get& g, int k) {
        // False hands the key on to the reader; true means it is used up, so Tab does not move to
        // the next field here.
        if (k != key::Tab) return false;
        ++lookups;
        g.var_put(Value("LOOK"));
        // var_put changes the variable behind the buffer. Without reset the old text would stay in
        // the field and could be written back over "LOOK".
        g.reset();
        return true;
    };
    h.input().push_keys({key::Tab, key::PgDn});
    read(o);
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(a, Value("LOOK"));
}

}  // namespace

// A refusal written for a box ("line;line") is shown on the one message line with blanks for its breaks.
TEST(MessageLine, BoxLineBreaksBecomeBlanks) {
    HeadlessConsole h;
    // The message is shared by the whole program, so the test clears it before and after.
    reset_message_line();
    refuse_value("Numer już użyty dla pracownika:;KOWALSKI JAN"_cp, true);
    // The refusal is only noted until it is announced; drawing then puts the text on the screen.
    announce_refusal(h.console(), "");
    draw_message_line(h.console());
    EXPECT_EQ(message_line_text(), "Numer już użyty dla pracownika: KOWALSKI JAN"_cp);
    // The message line is row 24, the last of 25, and is read over its full width of 80.
    const std::string row = h->screen_text(24, 0, 80);
    EXPECT_NE(row.find("pracownika: KOWALSKI JAN"_cp), std::string::npos) << row;
    reset_message_line();
}
