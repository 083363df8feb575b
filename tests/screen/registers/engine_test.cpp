/*
 * Runs whole registers against a small table and a scripted keyboard, then checks the screen, the
 * table and the callbacks that were called. The usual path is to fill the table, queue keys,
 * script the form's answers in steps and call run_register, which returns once Esc leaves the bar.
 * A probe key among the others records the current record, the cursor row, the first name and the
 * marks in seen at that moment. Further tests cover locks held elsewhere, absent callbacks, hooks
 * and a register opened inside another one's form.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include "register_fixture.hpp"

#include "runtime/console/keys.hpp"

namespace regtest {
namespace {

namespace key = rt::key;

// One paging run: the keys pressed from the start position and the state expected after the last
// of them. The test adds the probe and Esc itself, so keys must hold neither.
struct PagingCase {
    const char* what;
    std::vector<int> keys;
    const char* current;
    int cursor;         // screen row of ">"
    const char* first;  // the name on the first list row
};

class PagingTest : public RegisterTest, public ::testing::WithParamInterface<PagingCase> {};

// 30 records in scope between records of other groups; a page of 10 rows from row 4.
TEST_P(PagingTest, KeysMoveTheCursorAndThePage) {
    const PagingCase& c = GetParam();
    fill_table(30, 3, 3);
    std::vector<int> k = c.keys;
    k.push_back(kProbe);
    k.push_back(key::Esc);
    keys(k);
    hr::run_register(args());
    // Stops the test here if the probe did not run exactly once, since the lines below index seen.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].current, c.current) << c.what;
    EXPECT_EQ(seen[0].row, c.cursor) << c.what;
    EXPECT_EQ(seen[0].first, c.first) << c.what;
}

// Pages overlap by one record. The first PgDn only moves to the last row, A10 on row 13; the next
// makes A10 the first row and ends on A19, nine records on. After A28 the fourth PgDn is cut off
// at A30, and the page is filled upwards from there, so it starts at A21. PgUp mirrors this: from
// A21 on the first row it goes to A12. Eleven Downs reach A12, two past the page, so A03 is on
// top.
INSTANTIATE_TEST_SUITE_P(
    Register, PagingTest,
    ::testing::Values(
        PagingCase{"start", {}, "A01", 4, "A01"}, PagingCase{"down", {key::Down, key::Down}, "A03", 6, "A01"},
        PagingCase{"up at the start", {key::Up}, "A01", 4, "A01"},
        PagingCase{"page down to the last row", {key::PgDn}, "A10", 13, "A01"},
        PagingCase{"page down from the last row", {key::PgDn, key::PgDn}, "A19", 13, "A10"},
        PagingCase{"page down past the scope", {key::PgDn, key::PgDn, key::PgDn, key::PgDn}, "A30", 13, "A21"},
        PagingCase{"end", {key::End}, "A30", 13, "A21"},
        PagingCase{"end then down", {key::End, key::Down}, "A30", 13, "A21"},
        PagingCase{"end then home", {key::End, key::Home}, "A01", 4, "A01"},
        PagingCase{"page up to the first row", {key::End, key::PgUp}, "A21", 4, "A21"},
        PagingCase{"page up from the first row", {key::End, key::PgUp, key::PgUp}, "A12", 4, "A12"},
        PagingCase{"page up past the start", {key::PgDn, key::PgDn, key::PgUp, key::PgUp}, "A01", 4, "A01"},
        PagingCase{"down past the page scrolls", std::vector<int>(11, key::Down), "A12", 13, "A03"},
        PagingCase{
            "end from the middle of a short tail", {key::PgDn, key::PgDn, key::Down, key::End}, "A30", 13, "A21"}));

TEST_F(RegisterTest, EndWithAShortScopeKeepsTheRecordsAboveOnThePage) {
    fill_table(4, 3, 3);
    keys({key::End, kProbe, key::Esc});
    hr::run_register(args());
    ASSERT_EQ(seen.size(), 1u);
    // The last of four records stands on row 4 + 3 = 7. Row 8 must stay empty although the table
    // goes on with records of another group.
    EXPECT_EQ(seen[0].current, "A04");
    EXPECT_EQ(seen[0].row, 7);
    EXPECT_EQ(seen[0].first, "A01");
    EXPECT_EQ(screen(8), "");
}

TEST_F(RegisterTest, MarksShowMoreAboveAndBelow) {
    fill_table(30, 3, 3);
    keys({kProbe, key::PgDn, key::PgDn, kProbe, key::End, kProbe, key::Home, kProbe, key::Esc});
    hr::run_register(args());
    // The four snapshots are the start, the middle (A10 to A19), the end and the start again; a
    // mark shows only on a side where the scope has more records.
    ASSERT_EQ(seen.size(), 4u);
    std::vector<std::pair<std::string, std::string>> marks;
    for (const auto& v : seen) marks.emplace_back(v.above, v.below);
    EXPECT_EQ(marks,
              (std::vector<std::pair<std::string, std::string>>{{" ", "»"}, {"«", "»"}, {"«", " "}, {" ", "»"}}));
}

TEST_F(RegisterTest, TwoLinesPerRecordPageByRecords) {
    fill_table(12, 1, 1);
    keys({key::PgDn, key::PgDn, kProbe, key::Esc});
    hr::run_register(args(4, 13, 2));  // 5 records a page
    // Ten rows hold five records, so the first PgDn ends on A05 and the second starts the page
    // with it and ends on A09. The fifth record's first line is row 4 + 4 * 2 = 12.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].current, "A09");
    EXPECT_EQ(seen[0].row, 12);
    EXPECT_EQ(seen[0].first, "A05");
    EXPECT_EQ(screen(5), "");
}

TEST_F(RegisterTest, OneRecordWindowJumpsFifteenWithoutMarks) {
    fill_table(40);
    // PgDn jumps 15; "Następny" without PGDN moves one record; PgDn near the end stops at the last record.
    keys({key::PgDn, kProbe, 'N', 'N', kProbe, key::PgDn, key::PgDn, kProbe, key::Esc});
    hr::run_register(args(4, 4));
    // A01 + 15 is A16, and two single steps make A18. The next PgDn reaches A33, and the last
    // would pass record 40, so it stops at A40.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].current, "A16");
    EXPECT_EQ(seen[1].current, "A18");
    EXPECT_EQ(seen[2].current, "A40");
    for (const auto& v : seen) {
        EXPECT_EQ(v.row, 4);
        EXPECT_EQ(v.above, " ");
        EXPECT_EQ(v.below, " ");
        EXPECT_EQ(v.first, v.current);
    }
    EXPECT_EQ(h->screen_text(4, 0, 1), " ");  // no cursor mark in a one-record window
}

TEST_F(RegisterTest, EmptyScopeShowsTheFrameAndIgnoresUpdateAndDelete) {
    fill_table(0, 2, 2);
    keys({'A', 'K', key::Esc});
    hr::run_register(args());
    EXPECT_GE(reg->count("header"), 2);
    EXPECT_EQ(reg->count("fill"), 0);
    EXPECT_EQ(reg->count("delete"), 0);

    // "Dopisz" puts the first record on the first row.
    reg->steps = {{"NEW"}, {"", true}};
    // The form opens again after each saved record, so adding goes on until a step leaves it. That
    // is why the script ends with a second step flagged true.
    keys({'D', kProbe, key::Esc});
    hr::run_register(args());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].current, "NEW");
    EXPECT_EQ(seen[0].row, 4);
    EXPECT_EQ(seen[0].first, "NEW");
}

TEST_F(RegisterTest, DeletingTheLastRecordMovesUpAndTheOnlyOneEmptiesTheList) {
    fill_table(3, 0, 2);
    // End stands on A03 in row 6. K opens the question with refusal preselected, so Up has to come
    // before Enter to choose deletion. A03 was the last of its scope, so the cursor goes up to A02
    // on row 5.
    keys({key::End, 'K', key::Up, key::Enter, kProbe, key::Esc});
    hr::run_register(args());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].current, "A02");
    EXPECT_EQ(seen[0].row, 5);
    EXPECT_EQ(screen(6), "");

    // The only record of a scope.
    fill_table(1);
    reg->trail.clear();
    keys({'K', key::Up, key::Enter, key::Esc});
    hr::run_register(args());
    EXPECT_EQ(reg->count("delete"), 1);
    EXPECT_EQ(screen(4), "");
    // Deletion both marks the record and blanks its fields. The record is reached by number here,
    // as it is no longer in the scope.
    wa().go_to(1);
    EXPECT_TRUE(wa().deleted());
    EXPECT_EQ(wa().get_text(wa().field_index("NAME")), std::string(10, ' '));

    // "Dopisz" with reuse takes the blanked record instead of appending.
    reg->steps = {{"AGAIN"}, {"", true}};
    keys({'D', key::Esc});
    hr::run_register(args());
    // The count is still 1 because the new values went into the deleted record, whose mark was
    // taken off.
    EXPECT_EQ(wa().reccount(), 1u);
    wa().go_to(1);
    EXPECT_EQ(current_name(), "AGAIN");
    EXPECT_FALSE(wa().deleted());
}

TEST_F(RegisterTest, DeletionNeedsTheChoiceAndTheCallback) {
    fill_table(3);
    keys({'K', key::Enter, key::Esc});  // "Rezygnacja" is the default
    hr::run_register(args());
    EXPECT_EQ(reg->count("delete"), 0);
    EXPECT_FALSE(wa().deleted());

    // "Kasuj" pressed twice: the second K is no answer; the box stays until its own keys answer it (Esc here).
    keys({'K', 'K', 'k', key::Esc, key::Esc});
    // The first Esc closes the question and the second leaves the register. Had a repeated K
    // counted as an answer, the delete callback would have been called.
    hr::run_register(args());
    EXPECT_EQ(reg->count("delete"), 0);
    EXPECT_FALSE(wa().deleted());
}

TEST_F(RegisterTest, AddingOnAFullPageScrollsAndKeepsTheCursorOnTheLastRow) {
    fill_table(10);
    reg->steps = {{"NEW1"}, {"NEW2"}, {"", true}};
    keys({'D', kProbe, key::Esc});
    hr::run_register(args());
    ASSERT_EQ(seen.size(), 1u);
    // Ten records fill rows 4 to 13. Each new one scrolls the page by one: NEW1 leaves A02 on top,
    // NEW2 leaves A03 and pushes NEW1 up to row 12.
    EXPECT_EQ(seen[0].current, "NEW2");
    EXPECT_EQ(seen[0].row, 13);
    EXPECT_EQ(seen[0].first, "A03");
    EXPECT_EQ(h->screen_text(12, 1, 4), "NEW1");
    EXPECT_EQ(reg->count("write D"), 2);
}

TEST_F(RegisterTest, RefusedValuesAreOfferedAgainAsTyped) {
    fill_table(2);
    reg->steps = {{"  "}, {"OK1"}, {"", true}};
    keys({'D', key::Esc});
    hr::run_register(args());
    // The refused (blank) values came back to the form without a new fill; the accepted ones were written.
    EXPECT_EQ(reg->count("fill D"), 2);  // first pass, and the blank form after the saved record
    EXPECT_EQ(reg->count("check D refused"), 1);
    EXPECT_EQ(reg->count("write D"), 1);

    // "Aktualizuj" shows the form again with the edits.
    reg->trail.clear();
    reg->form_saw.clear();
    // The first answer empties the name and is refused, the second is accepted. form_saw keeps
    // what each pass of the form was given, so its second entry must be the emptied text and not
    // the stored name.
    reg->steps = {{""}, {"EDITED"}};
    keys({'A', key::Esc});
    hr::run_register(args());
    ASSERT_EQ(reg->form_saw.size(), 2u);
    EXPECT_EQ(reg->form_saw[1], "");
    EXPECT_EQ(current_name(), "EDITED");
}

TEST_F(RegisterTest, AppendHeldOffOffersTheTypedValuesAgain) {
    fill_table(2);
    // Another opening of the table holds the append lock.
    ws().use(41, table(), "REG2", {rt::dbf::OpenMode::Shared, false});
    ASSERT_TRUE(ws().area(41).table().lock_append());
    // The register has to start in its own area, not in the second opening made just above.
    ws().select(kArea);
    reg->steps = {{"TYPED"}, {"", true}};
    keys({'D', key::Esc});
    hr::run_register(args());
    // The first pass types TYPED, the append fails, and the second pass is given the same text
    // before it leaves the form. One fill shows that the values were not loaded anew, and no write
    // shows that the callback waits until there is a record to write to.
    ASSERT_EQ(reg->form_saw.size(), 2u);
    EXPECT_EQ(reg->form_saw[1], "TYPED");
    EXPECT_EQ(reg->count("fill D"), 1);
    EXPECT_EQ(reg->count("write"), 0);
    EXPECT_FALSE(ui->asked.empty());
    ws().area(41).table().unlock_append();
    ws().close(41);
}

TEST_F(RegisterTest, RenamedItemLetterReachesTheHooksAndEscCallsNoEndHook) {
    fill_table(3);
    std::string trail;
    auto hooks = hr::register_hooks();
    hooks.start_fun = [&](const Value& v) { trail += "S" + (v.is_text() ? v.text() : "-"); };
    hooks.end_fun = [&](const Value& v) { trail += "E" + (v.is_text() ? v.text() : "-"); };
    hr::set_register_hooks(hooks);

    keys({key::Esc});
    hr::run_register(args());
    EXPECT_EQ(trail, "");

    // The bar set-up renames "Grupa"; the new label's letter reaches both hooks.
    struct Renaming : RecordingRegister {
        // Only the label at index 6 changes, not the action behind it, so the item still calls the
        // group callback once.
        void bar_setup(char, Value&) override { rt::memvars().find("AM_K")->array_items()[6] = Value("Dział"_cp); }
    };
    auto renaming = std::make_shared<Renaming>();
    hr::add_register("R", renaming);
    auto a = args();
    a.code = "R";
    // Six steps to the right from the first item reach index 6. The letter D would not do, as
    // "Dopisz" has it too.
    std::vector<int> k(6, key::Right);
    k.push_back(key::Enter);
    k.push_back(key::Esc);
    keys(k);
    hr::run_register(a);
    // S and E come from the start and end hooks, each followed by the D of the new label.
    EXPECT_EQ(trail, "SDED");
    EXPECT_EQ(renaming->count("group"), 1);
    EXPECT_NE(h->screen_text(0).find("Dział"), std::string::npos);
}

TEST_F(RegisterTest, MissingCallbackIsReportedByName) {
    fill_table(2);
    reg->missing = {hr::Slot::Search};
    try {
        // No keys are queued, so the error has to be thrown before the register waits for one. It
        // names the absent callback, with the register's code as its argument.
        hr::run_register(args());
        FAIL() << "the engine started";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.info().operation, "SzukT");
        ASSERT_EQ(e.info().args.size(), 1u);
        EXPECT_EQ(e.info().args[0].text(), "T");
    }
    // A start that fails must not leave a register behind as the running one.
    EXPECT_EQ(hr::running_register(), nullptr);

    auto a = args();
    a.code = "NONE";
    try {
        hr::run_register(a);
        FAIL() << "the engine started";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.info().operation, "EWIDENGR");
        EXPECT_EQ(e.info().args[0].text(), "NONE");
    }
}

// The keys are shared out between two registers: A opens the outer form, which starts the inner
// register; D, the probe and the first Esc go to the inner one; the last Esc leaves the outer. In
// between, the outer form writes OUTER.
TEST_F(RegisterTest, NestedRegisterKeepsItsOwnValueArray) {
    fill_table(3);
    Value outer_after_inner, inner_values;
    struct Outer : RecordingRegister {
        std::function<void()> open_inner;
        void form(int row, char mode, Value& v) override {
            if (open_inner) {
                // The function is taken out and cleared before it runs, so a later pass of the
                // form does not open the inner register again. A moved-from std::function may
                // still hold something, hence the explicit nullptr.
                auto run = std::move(open_inner);
                open_inner = nullptr;
                run();
            }
            RecordingRegister::form(row, mode, v);
        }
    };
    auto outer = std::make_shared<Outer>();
    hr::add_register("O", outer);
    outer->steps = {{"OUTER"}};
    outer->open_inner = [&] {
        // The inner register's "Dopisz" fills its own array and leaves the form with Esc.
        reg->steps = {{"", true}};
        auto& c = rt::console();
        c.set_key(kProbe,
                  [&](const rt::KeyCallContext&) { inner_values = rt::clone_value(hr::running_register()->values()); });
        hr::run_register(args());
        // The probe key was given another handler for the inner run; this puts the fixture's own
        // back.
        bind_probe();
        outer_after_inner = rt::clone_value(hr::running_register()->values());
    };
    auto a = args();
    a.code = "O";
    keys({'A', 'D', kProbe, key::Esc, key::Esc});
    hr::run_register(a);
    ASSERT_TRUE(inner_values.is_array());
    EXPECT_EQ(inner_values.array_items()[0].text(), "");
    ASSERT_TRUE(outer_after_inner.is_array());
    EXPECT_EQ(outer_after_inner.array_items()[0].text(), "A01");
    wa().go_to(1);
    EXPECT_EQ(current_name(), "OUTER");
}

}  // namespace
}  // namespace regtest

namespace regtest {
namespace {

// Another process waiting for the record's lock reads the new values as soon as it has the lock.
TEST_F(RegisterTest, AnotherProcessReadsTheWrittenValuesOnceTheLockIsFree) {
    fill_table(2);
    // Closed before the fork, so that each process opens the table for itself and the two share no
    // open file.
    ws().close(kArea);
    // One pipe tells the child when to start trying for the lock, the other brings back the name
    // it read.
    int go[2], result[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(result), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(go[1]);
        close(result[0]);
        std::string seen = "none";
        try {
            ws().use(kArea, table(), "REG", {rt::dbf::OpenMode::Shared, false});
            char b;
            // Waits for the parent's byte. If the parent closes its end without sending one, read
            // returns 0 and the child reports "none"; this works only because the child has closed
            // its own copy of the writing end.
            if (read(go[0], &b, 1) == 1) {
                // At most 5000 tries with a millisecond between them, so a lock that is never
                // released ends the child after some five seconds or more instead of hanging it.
                for (int i = 0; i < 5000; ++i) {
                    wa().go_to(1);
                    if (wa().lock_record(1)) {
                        // Positions on the record again once the lock is held, so that the name is
                        // read under the lock and not taken from the earlier visit.
                        wa().go_to(1);
                        seen = std::string(rt::fmt::rtrim(wa().get_text(wa().field_index("NAME"))));
                        break;
                    }
                    usleep(1000);
                }
            }
        } catch (...) {
            seen = "error";
        }
        (void)!write(result[1], seen.data(), seen.size());
        // Leaves at once, without returning into the test runner, which would otherwise go on with
        // the tests in the child as well.
        _exit(0);
    }
    close(go[0]);
    close(result[1]);
    ws().use(kArea, table(), "REG", {rt::dbf::OpenMode::Shared, false});
    wa().order_add(index());
    ws().select(kArea);
    struct Signalling : RecordingRegister {
        int fd = -1;
        void write(char mode, Value& v) override {
            // The values are put first and the signal is sent after them, while the engine has yet
            // to finish with the record. The child thus meets a record that is changed but not yet
            // released.
            RecordingRegister::write(mode, v);
            (void)!::write(fd, "g", 1);
            usleep(200000);  // the other process is trying for the lock meanwhile
        }
    };
    auto sig = std::make_shared<Signalling>();
    sig->fd = go[1];
    hr::add_register("S", sig);
    sig->steps = {{"CHANGED"}};
    auto a = args();
    a.code = "S";
    keys({'A', key::Esc});
    hr::run_register(a);
    // If the write callback never ran, this close ends the child's wait, so the read below cannot
    // block for good.
    close(go[1]);
    std::string seen(64, '\0');
    ssize_t n = read(result[0], seen.data(), seen.size());
    seen.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    close(result[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(seen, "CHANGED");
}

}  // namespace
}  // namespace regtest

namespace regtest {
namespace {

// Slots that no shown item reaches need not be supplied: a read-only register hides the edit items in its set-up.
TEST_F(RegisterTest, HiddenItemsNeedNoCallbacks) {
    fill_table(2);
    struct ReadOnly : RecordingRegister {
        void bar_setup(char, Value&) override {
            auto& am_k = rt::memvars().find("AM_K")->array_items();
            // Indexes 3 to 5 are the items for adding, updating and deleting; the number 0 in
            // place of a label hides an item. This has to happen before the engine checks the
            // callbacks, or the slots listed as missing would stop the start.
            for (int i : {3, 4, 5}) am_k[static_cast<std::size_t>(i)] = Value::integer(0);
        }
    };
    auto ro = std::make_shared<ReadOnly>();
    ro->missing = {hr::Slot::Fill, hr::Slot::Form, hr::Slot::Check, hr::Slot::Write, hr::Slot::Delete};
    hr::add_register("RO", ro);
    auto a = args();
    a.code = "RO";
    keys({'D', 'A', 'K', key::Esc});  // no such items: the letters find nothing
    hr::run_register(a);
    EXPECT_EQ(ro->count("fill"), 0);
    EXPECT_EQ(h->screen_text(0).find("Dopisz"), std::string::npos);
}

}  // namespace
}  // namespace regtest
