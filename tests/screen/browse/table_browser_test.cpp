// The table browser and the multi-select: scope, start, typing, marks and their limit.
#include "browse_fixture.hpp"

#include "runtime/xbase/memvar.hpp"

namespace browsetest {
namespace {

// Adds a ready-made browser and a list for the alert texts to the shared browse fixture.
// ChooseTest derives from it, so the multi-select tests run on the same two columns and the same
// scope.
class TableBrowserTest : public BrowseTest {
protected:
    // The scope goes in twice: as search.prefix, which is put before what the user types, and as
    // search.scope, which bounds the rows. Columns count from 1: the one-column browser in the
    // Polish-letter test also passes 1.
    hr::TableBrowser browser(const std::string& scope) {
        hr::TableBrowser b;
        b.columns = {{.heading = "Kod", .expr = "KOD"}, {.heading = "Nazwa", .expr = "NAZWA", .picture = "@!"}};
        b.titles.title = "Przeglądanie"_cp;
        b.search.prefix = scope;
        b.search.scope = Value(scope);
        b.search.column = 1;
        return b;
    }
    std::vector<std::string> alerts;
    void SetUp() override {
        BrowseTest::SetUp();
        // The lambda keeps this, so the hook has to be set again for each test: GoogleTest builds
        // a new fixture object every time.
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
    }
};

TEST_F(TableBrowserTest, EnterGivesTheRecordEscPutsTheOldOneBack) {
    make_table(join(join(codes("01", 3), codes("11", 10)), codes("21", 3)));
    // Record 1 is a "01" row, outside the scope. The browse therefore starts on the first "11"
    // row, and two Downs reach 003, not the third record of the table.
    wa().go_to(1);
    keys({key::Down, key::Down, key::Enter});
    EXPECT_EQ(hr::KELPBROWSE(h.console(), browser("11")), rec_of("11", "003"));
    EXPECT_EQ(wa().recno(), rec_of("11", "003"));
    wa().go_to(1);
    keys({key::Down, key::Esc});
    // Esc gives 0 and moves the work area back to record 1, though the browse itself had gone on
    // to the second "11" row.
    EXPECT_EQ(hr::KELPBROWSE(h.console(), browser("11")), 0u);
    EXPECT_EQ(wa().recno(), 1u);
    EXPECT_EQ(h.console().window_depth(), 0);
}

TEST_F(TableBrowserTest, EmptyScopeSaysSoAndGivesZero) {
    make_table(join(codes("01", 3), codes("21", 3)));
    keys({key::Enter});  // the message box
    EXPECT_EQ(hr::KELPBROWSE(h.console(), browser("11")), 0u);
    EXPECT_EQ(h.console().window_depth(), 0);
}

TEST_F(TableBrowserTest, ScopeBoundsEveryMove) {
    make_table(join(join(codes("01", 3), codes("11", 30)), codes("21", 3)));
    // Each probe follows a jump to an end and two further moves past it. If Down or PgDn left the
    // scope, the first probe would stand on a "21" row; if Up or PgUp did, the second would stand
    // on a "01" row.
    keys({key::CtrlPgDn, key::Down, key::PgDn, kProbe, key::CtrlPgUp, key::Up, key::PgUp, kProbe, key::Esc});
    hr::KELPBROWSE(h.console(), browser("11"));
    ASSERT_EQ(probe_recs.size(), 2u);
    EXPECT_EQ(probe_recs[0], rec_of("11", "030"));
    EXPECT_EQ(probe_recs[1], rec_of("11", "001"));
    EXPECT_FALSE(shows(shots[0], "N001"));
}

TEST_F(TableBrowserTest, StartsOnTheStartKeyOrAtTheBottom) {
    make_table(join(codes("11", 30), codes("21", 3)));
    struct Case {
        const char* name;
        std::optional<Value> start;
        bool bottom;
        std::string kod;
    };
    // start_key is the whole index key, scope included: "11" and "020" make "11020". A key that is
    // not found falls back to the first row of the scope, just as when nothing is given; it does
    // not go to the nearest row or to the end.
    const std::vector<Case> cases = {{"start key", Value("11020"), false, "020"},
                                     {"start key not found", Value("11099"), false, "001"},
                                     {"bottom", std::nullopt, true, "030"},
                                     {"neither", std::nullopt, false, "001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hr::TableBrowser b = browser("11");
        b.search.start_key = c.start;
        b.search.start_bottom = c.bottom;
        // Enter with no move before it, so the record returned is the row the browse started on.
        keys({key::Enter});
        EXPECT_EQ(hr::KELPBROWSE(h.console(), b), rec_of("11", c.kod));
    }
}

TEST_F(TableBrowserTest, ConditionPassesOverRecords) {
    make_table(codes("11", 10));
    hr::TableBrowser b = browser("11");
    b.condition = [this] { return std::stoi(field("KOD")) % 3 == 0; };  // 003, 006, 009
    // The browse opens on 003, the first row that meets the condition. Two Downs pass to 006 and
    // 009; the third finds no further row and stays there.
    keys({key::Down, key::Down, key::Down, key::Enter});
    EXPECT_EQ(hr::KELPBROWSE(h.console(), b), rec_of("11", "009"));
}

// Typing seeks search prefix + text; what is not there says so and leaves the record.
TEST_F(TableBrowserTest, TypingSeeksAndSaysWhenNothingIsThere) {
    make_table(join(codes("11", 60), codes("21", 3)));
    // 045 is sought as "11045". The 9 after it finds nothing, as no code of the sixty starts with
    // 9 or with 0459, so the cursor stays on 045 and only the message changes.
    keys({'0', '4', '5', kProbe, '9', kProbe, key::Enter});
    EXPECT_EQ(hr::KELPBROWSE(h.console(), browser("11")), rec_of("11", "045"));
    ASSERT_EQ(probe_recs.size(), 2u);
    EXPECT_EQ(probe_recs[0], rec_of("11", "045"));
    EXPECT_EQ(probe_msgs[0], "");
    EXPECT_EQ(probe_recs[1], rec_of("11", "045"));
    EXPECT_EQ(probe_msgs[1], "Brak szukanej wartości."_cp);
}

TEST_F(TableBrowserTest, MarksShowWhereMoreRowsLie) {
    make_table(codes("11", 40));
    keys({kProbe, key::CtrlPgDn, kProbe, key::Esc});
    hr::TableBrowser b = browser("11");
    // The right frame is column 40, the last number here. Only six data rows fit, so with 40
    // records there are rows out of view at either end of the scope.
    b.box = {5, 10, 15, 40};
    hr::KELPBROWSE(h.console(), b);
    ASSERT_EQ(shots.size(), 2u);
    // The shots hold one code-page byte per cell, so the byte at index 40 is screen column 40,
    // even in rows with Polish letters.
    auto col = [&](int s, int r) { return shots[s][static_cast<std::size_t>(r)].substr(40, 1); };
    // data rows 8..13 (title and headings above, the search row below): the right frame column.
    EXPECT_EQ(col(0, 8), "\xB3");
    // On the first row of the scope only the lower mark shows, and the upper end keeps the plain
    // frame line. After CtrlPgDn it is the other way round.
    EXPECT_EQ(col(0, 13), "»"_cp);
    EXPECT_EQ(col(1, 8), "«"_cp);
    EXPECT_EQ(col(1, 13), "\xB3");
}

TEST_F(TableBrowserTest, WiderThanTheScreenIsCutWithAMark) {
    make_table(codes("11", 5));
    hr::TableBrowser b = browser("11");
    // A column of 100 characters cannot fit a screen 80 wide, whatever the other two take.
    b.columns.push_back({.heading = "Szeroka", .expr = "REPLICATE('x', 100)"});
    keys({kProbe, key::Esc});
    hr::KELPBROWSE(h.console(), b);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shows(shots[0], ">>"));
}

// ---- the multi-select

class ChooseTest : public TableBrowserTest {};

TEST_F(ChooseTest, MarksComeBackInTheOrderChosen) {
    make_table(codes("11", 10));
    // Space leaves the cursor on its row, so the moves add up: down 2 to 003, up 2 to 001, down 3
    // to 004, up 1 to 003 again, where the second Space releases the mark.
    keys({key::Down, key::Down, ' ', key::Up, key::Up, ' ', key::Down, key::Down, key::Down, ' ', key::Up, ' ', kProbe,
          key::Enter});
    auto got = hr::MYLISTCHOOSE(h.console(), browser("11"));
    // 003, 001 and 004 marked, then 003 released.
    EXPECT_EQ(got, (std::vector<std::uint32_t>{rec_of("11", "001"), rec_of("11", "004")}));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shows(shots[0], "Spacja zaznacz/ odwołaj"_cp));
    EXPECT_TRUE(shows(shots[0], "> 001"));
    EXPECT_TRUE(shows(shots[0], "> 004"));
    EXPECT_FALSE(shows(shots[0], "> 003"));
}

// Space ends a typed search like any other key: the next characters start a search of their own.
TEST_F(ChooseTest, EachTypedSearchAfterAMarkStartsAnew) {
    make_table(codes("11", 10));
    // Were the text carried over the Space, the second search would look for 003007, find nothing
    // and leave the cursor on 003, and the next Space would release that mark.
    keys({'0', '0', '3', ' ', '0', '0', '7', ' ', key::Enter});
    EXPECT_EQ(hr::MYLISTCHOOSE(h.console(), browser("11")),
              (std::vector<std::uint32_t>{rec_of("11", "003"), rec_of("11", "007")}));
}

TEST_F(ChooseTest, PlusMinusAndEsc) {
    make_table(join(codes("11", 6), codes("21", 3)));
    // Plus marks the rows of the scope only: six, not the nine in the table.
    keys({'+', key::Enter});
    EXPECT_EQ(hr::MYLISTCHOOSE(h.console(), browser("11")).size(), 6u);
    // Plus and minus leave the cursor on the first row, so one Down leads to 002. The single
    // result shows that minus released all six marks.
    keys({'+', '-', key::Down, ' ', key::Enter});
    EXPECT_EQ(hr::MYLISTCHOOSE(h.console(), browser("11")), (std::vector<std::uint32_t>{rec_of("11", "002")}));
    // Esc gives an empty list even with every row marked, so a caller cannot tell it from no
    // choice.
    keys({'+', key::Esc});
    EXPECT_TRUE(hr::MYLISTCHOOSE(h.console(), browser("11")).empty());
}

TEST_F(ChooseTest, SetCheckPresetsTheMarksForOneCall) {
    make_table(codes("11", 6));
    // The presets are out of record order on purpose: they must come back as given, 004 before
    // 002, like marks made by hand.
    hr::SETCHECK({rec_of("11", "004"), rec_of("11", "002")});
    keys({key::Enter});
    EXPECT_EQ(hr::MYLISTCHOOSE(h.console(), browser("11")),
              (std::vector<std::uint32_t>{rec_of("11", "004"), rec_of("11", "002")}));
    // Both lots of keys are queued before the one call below. The preset was used up by the first
    // call, so this Enter finds no marks and does not close the browse; the Space and Enter that
    // follow do.
    keys({key::Enter});  // nothing chosen: the browse stays
    keys({' ', key::Enter});
    EXPECT_EQ(hr::MYLISTCHOOSE(h.console(), browser("11")).size(), 1u);
}

TEST_F(ChooseTest, TheRecordPastTheLimitIsRefused) {
    std::vector<std::vector<std::string>> rows;
    // One row more than the limit of 4096, so that plus meets the limit on the last record.
    for (int i = 1; i <= 4097; ++i) {
        std::string k = std::to_string(i);
        // Zeros pad the code to six characters, since character keys sort as text: unpadded, "10"
        // would come before "2".
        rows.push_back({"11", std::string(6 - k.size(), '0') + k, "N" + k});
    }
    make_table(rows);
    // Plus stops after 4096 marks and gives the message. CtrlPgDn then goes to row 4097, the one
    // left unmarked, where Space is refused with the same message. Enter still returns the marks
    // made so far.
    keys({'+', kProbe, key::CtrlPgDn, ' ', kProbe, key::Enter});
    auto got = hr::MYLISTCHOOSE(h.console(), browser("11"));
    ASSERT_EQ(got.size(), hr::kMaxChosen);
    EXPECT_EQ(got.front(), rec_of("11", "000001"));
    EXPECT_EQ(got.back(), rec_of("11", "004096"));
    ASSERT_EQ(probe_msgs.size(), 2u);
    EXPECT_EQ(probe_msgs[0], "Została przekroczona maksymalna liczba rekordów do zaznaczenia."_cp);
    EXPECT_EQ(probe_msgs[1], "Została przekroczona maksymalna liczba rekordów do zaznaczenia."_cp);
}

// Every Polish capital and small letter starts a search: the names sort by the upper-cased name.
TEST_F(ChooseTest, NamesBeginningWithPolishLettersAreFound) {
    const std::vector<std::string> names = {"ADAM", "ŻAK", "ŹREBIEC", "ÓLSKI", "ŃKOWSKI", "ŁUKASZ", "ŚLĄSKI", "ZENON"};
    std::vector<std::vector<std::string>> rows;
    int i = 0;
    // The names are stored in code page 852, where each Polish letter is one byte, so one typed
    // key can match one character of the index key.
    for (const auto& n : names) rows.push_back({"11", std::to_string(++i), rt::utf8_to_cp852(n)});
    make_table(rows);
    struct Case {
        const char* typed;  // UTF-8
        const char* want;
    };
    // Small and capital letters lead to the same name, which works only if the typed letter is
    // upper-cased by the code page's rules before the seek.
    const std::vector<Case> cases = {{"ż", "ŻAK"},     {"Ż", "ŻAK"},     {"Ó", "ÓLSKI"},  {"Ń", "ŃKOWSKI"},
                                     {"ń", "ŃKOWSKI"}, {"ź", "ŹREBIEC"}, {"ł", "ŁUKASZ"}, {"ś", "ŚLĄSKI"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Order 2 is the one by name. This browser sets no scope or prefix, so the typed letter
        // alone is the key sought.
        wa().set_order(2);
        hr::TableBrowser b;
        b.columns = {{.heading = "Nazwisko", .expr = "NAZWA", .picture = "@!"}};
        b.search.column = 1;
        type(rt::utf8_to_cp852(c.typed));
        // Space marks the row the search reached, which turns the cursor's place into a record
        // number the test can read back.
        keys({' ', key::Enter});
        auto got = hr::MYLISTCHOOSE(h.console(), b);
        ASSERT_EQ(got.size(), 1u);
        wa().go_to(got[0]);
        EXPECT_EQ(field("NAZWA"), rt::utf8_to_cp852(c.want));
    }
}

}  // namespace
}  // namespace browsetest
