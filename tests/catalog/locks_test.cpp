// The timed retry of the lock functions on a headless console with a manual clock, the budgets, the question and
// the holder seam; record blanking, reuse of deleted records and removal within one process.
#include "catalog/locks.hpp"

#include "catalog/retry.hpp"
#include "catalog_fixture.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/structure.hpp"
#include "screen/dialogs/opener_dialogs.hpp"

namespace {

using rt::Value;

std::string trimmed(const std::string& s) {
    auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

class LockLoop : public CatalogFixture {
protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        install_ = std::make_unique<rt::ConsoleInstall>(hc.console());
    }
    // Runs the loop with an attempt that never succeeds; the number of attempts made.
    int run_failing(double budget, bool ask, std::string_view deflt = "Zbior zajety") {
        int tries = 0;
        result = hr::LOOPTIMEOUTED(
            [&] {
                ++tries;
                return false;
            },
            "Czekam", budget, ask, deflt);
        return tries;
    }
    std::vector<std::string> countdown() const {
        std::vector<std::string> out;
        for (const auto& s : ui->statuses)
            if (!trimmed(s).empty()) out.push_back(trimmed(s));
        return out;
    }
    static std::vector<std::string> expected_countdown(const char* text = "Czekam") {
        std::vector<std::string> out;
        for (const char* s : {"5.0", "4.5", "4.0", "3.5", "3.0", "2.5", "2.0", "1.5", "1.0", "0.5"})
            out.push_back(std::string(text) + " (" + s + " s., ESC-rezygnacja)");
        return out;
    }

    rt::HeadlessConsole hc;
    bool result = true;

private:
    std::unique_ptr<rt::ConsoleInstall> install_;
};

TEST_F(LockLoop, DefaultBudgetCountsDownTenTimesInElevenAttemptsThenAsks) {
    ui->answers = {2};  // Rezygnacja
    EXPECT_EQ(run_failing(5, true), 11);
    EXPECT_FALSE(result);
    EXPECT_EQ(countdown(), expected_countdown());
    // The text is centred on the 80 columns of the last row.
    std::string first = ui->statuses.front();
    EXPECT_EQ(first.size() - trimmed(first).size(), (80 - trimmed(first).size()) / 2);
    // The row is cleared before the question, and put back at the end.
    EXPECT_EQ(ui->statuses.back(), "");
    EXPECT_EQ(ui->restores, 1);
    ASSERT_EQ(ui->asked.size(), 1u);
    EXPECT_EQ(ui->asked[0].text, "UWAGA!;Zbior zajety");
    EXPECT_EQ(ui->asked[0].buttons, (std::vector<std::string>{"Ponowić dostęp"_cp, "Rezygnacja"}));
    // The tone is the pause: ten tones of 200 Hz and 5.1 ticks, about 0.28 s each on the console's clock.
    const auto& tones = hc.input().tones();
    ASSERT_EQ(tones.size(), 10u);
    for (const auto& t : tones) EXPECT_EQ(t, (std::pair<double, double>{200, 5.1}));
    EXPECT_NEAR(static_cast<double>(hc.clock().slept_ms()), 10 * 5.1 * 1000 / 18.2, 10);
}

TEST_F(LockLoop, RetryStartsTheBudgetAgain) {
    ui->answers = {1, 2};  // Ponowić dostęp, then Rezygnacja
    EXPECT_EQ(run_failing(5, true), 21);
    EXPECT_EQ(ui->asked.size(), 2u);
    auto twice = expected_countdown();
    auto again = expected_countdown();
    twice.insert(twice.end(), again.begin(), again.end());
    EXPECT_EQ(countdown(), twice);
}

TEST_F(LockLoop, WithoutAskTheBudgetEndsTheLoopSilently) {
    EXPECT_EQ(run_failing(5, false), 11);
    EXPECT_TRUE(ui->asked.empty());
    EXPECT_EQ(countdown().size(), 10u);
}

TEST_F(LockLoop, EscGivesUpAtOnceAndKeysTypedMeanwhileStay) {
    hc.input().push_key(rt::key::Esc);
    EXPECT_EQ(run_failing(5, true), 1);
    EXPECT_TRUE(countdown().empty());
    EXPECT_TRUE(ui->asked.empty());
    EXPECT_TRUE(hc.input().tones().empty());

    // Esc behind other keys still ends the wait; what was typed before it is kept for what follows.
    hc.input().push_keys({'a', 'b', rt::key::Esc});
    ui->statuses.clear();
    EXPECT_EQ(run_failing(5, true), 1);
    EXPECT_EQ(hc.console().inkey(), 'a');
    EXPECT_EQ(hc.console().inkey(), 'b');
    EXPECT_EQ(hc.console().inkey(), 0);
}

TEST_F(LockLoop, TheQuestionClosesByItselfWhenTheLockComesFree) {
    // The dialogs' question on the console: the other station lets go while it waits.
    hr::set_opener_ui(hr::console_opener_ui());
    int tries = 0;
    // Free from the 15th attempt on (the countdown made 11, the question's looks take the next ones); the loop's
    // own attempt after the question then has the lock at once.
    EXPECT_TRUE(hr::LOOPTIMEOUTED([&] { return ++tries >= 15; }, "Czekam", 5, true, "Rekord chwilowo niedostępny"_cp));
    EXPECT_EQ(tries, 16);
    EXPECT_EQ(hc.input().pending(), 0u);
}

TEST_F(LockLoop, ZeroBudgetMakesOneSilentAttempt) {
    EXPECT_EQ(run_failing(0, true), 1);
    EXPECT_TRUE(ui->statuses.empty());
    EXPECT_TRUE(ui->asked.empty());
    EXPECT_TRUE(hc.input().tones().empty());
}

TEST_F(LockLoop, SuccessEndsTheLoopAndReturnsTrue) {
    int tries = 0;
    EXPECT_TRUE(hr::LOOPTIMEOUTED([&] { return ++tries == 3; }, "Czekam", 5, true, "x"));
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(countdown(), (std::vector<std::string>{expected_countdown()[0], expected_countdown()[1]}));
    EXPECT_TRUE(ui->asked.empty());
}

TEST_F(LockLoop, TheQuestionNamesTheHolderWhenTheRegistryKnowsOne) {
    hr::set_lock_holder_source([] { return std::string("Rekord zablokowany przez: ANNA"); });
    ui->answers = {2};
    run_failing(1, true);
    ASSERT_EQ(ui->asked.size(), 1u);
    EXPECT_EQ(ui->asked[0].text, "UWAGA!;Rekord zablokowany przez: ANNA");
}

TEST_F(LockLoop, CountdownKeepsTheBudgetsDecimals) {
    run_failing(1.25, false);
    EXPECT_EQ(countdown(),
              (std::vector<std::string>{"Czekam (1.25 s., ESC-rezygnacja)", "Czekam (0.75 s., ESC-rezygnacja)",
                                        "Czekam (0.25 s., ESC-rezygnacja)"}));
}

TEST_F(LockLoop, BudgetVariables) {
    struct Case {
        const char* name;
        Value value;
        bool declared;
        double budget;
    } cases[] = {
        {"PRNTR", Value(), false, 5},
        {"PRNTR", Value("3"), true, 5},
        {"PRNTR", Value(true), true, 5},
        {"PRNTR", Value::integer(0), true, 0},
        {"PRNTF", Value::number(2.5, 1), true, 2.5},
    };
    for (const auto& c : cases) {
        rt::memvars().clear();
        if (c.declared) rt::memvars().declare_public(c.name) = c.value;
        EXPECT_DOUBLE_EQ(hr::wait_budget(c.name), c.budget) << c.name << " " << rt::display_text(c.value);
    }
}

// ---- the lock functions on tables of this process

class LockFunctions : public LockLoop {
protected:
    void SetUp() override {
        LockLoop::SetUp();
        ws().set_hide_deleted(true);
        make_table(
            "C:\\WORK\\OSOBY.DBF",
            {fld("NAZW", 'C', 10), fld("KWOTA", 'N', 8, 2), fld("DATA", 'D', 8), fld("JEST", 'L', 1),
             fld("OPIS", 'M', 10)},
            {{Value(""), Value::integer(0)}, {Value("KOWAL"), Value::integer(5)}, {Value("NOWAK"), Value::integer(7)}});
        rt::dbf::OpenOptions o;
        ws().use(1, native("C:\\WORK\\OSOBY.DBF").string(), "OSOBY", o);
        ws().select(1);
        wa().go_to(1);
        ASSERT_TRUE(wa().lock_record(0));
        wa().delete_record();
        wa().go_to(2);
        ASSERT_TRUE(wa().lock_record(0));
        wa().put("DATA", Value(rt::Date::from_ymd(2020, 5, 1)));
        wa().put("JEST", Value(true));
        wa().put("OPIS", Value("stary opis"));
        wa().commit();
        wa().unlock_all();
    }
    static rt::dbf::WorkArea& wa() { return ws().area(1); }
};

TEST_F(LockFunctions, LockrecRefusesADeletedRecordOnlyWhenAsked) {
    ws().set_hide_deleted(false);
    wa().go_to(1);
    ASSERT_TRUE(wa().deleted());
    EXPECT_FALSE(hr::LOCKREC(false, true));
    EXPECT_TRUE(ui->asked.empty());
    EXPECT_FALSE(hr::LOCKREC(true, true));
    ASSERT_EQ(ui->asked.size(), 1u);
    EXPECT_EQ(ui->asked[0].text, "UWAGA !;Rekord skasowany.");
    EXPECT_FALSE(wa().is_locked(1));
    // Without the refusal the deleted record locks like any other.
    EXPECT_TRUE(hr::LOCKREC());
    EXPECT_TRUE(wa().is_locked(1));
    EXPECT_TRUE(ui->statuses.empty());
}

TEST_F(LockFunctions, LockrecReplacesOrKeepsTheOtherLocks) {
    wa().go_to(2);
    ASSERT_TRUE(hr::LOCKREC());
    wa().go_to(3);
    ASSERT_TRUE(hr::LOCKREC(false, false, true));
    EXPECT_TRUE(wa().is_locked(2));
    EXPECT_TRUE(wa().is_locked(3));
    wa().go_to(2);
    ASSERT_TRUE(hr::LOCKREC());
    EXPECT_TRUE(wa().is_locked(2));
    EXPECT_FALSE(wa().is_locked(3));
    EXPECT_TRUE(hr::LOCKFILE());
}

TEST_F(LockFunctions, CzyscrekBlanksEveryFieldAndLeavesNoMemoBlock) {
    wa().go_to(2);
    ASSERT_TRUE(hr::LOCKREC());
    hr::CZYSCREK();
    wa().commit();
    ws().close(1);
    ws().use(1, native("C:\\WORK\\OSOBY.DBF").string(), "OSOBY", {});
    wa().go_to(2);
    EXPECT_EQ(wa().get("NAZW"), Value("          "));
    EXPECT_EQ(wa().get_number(wa().field_index("KWOTA")), 0);
    EXPECT_TRUE(wa().get_date(wa().field_index("DATA")).empty());
    EXPECT_FALSE(wa().get_logical(wa().field_index("JEST")));
    EXPECT_EQ(wa().get_text(wa().field_index("OPIS")), "");
    // The memo pointer is blank, not a number still naming the old text's block.
    const auto& f = wa().field(wa().field_index("OPIS"));
    EXPECT_EQ(wa().record_buffer().substr(static_cast<std::size_t>(f.offset), 10), std::string(10, ' '));
}

TEST_F(LockFunctions, AddrecallReusesTheDeletedHeadRecord) {
    wa().set_filter("KWOTA > 1");
    wa().go_to(3);
    ASSERT_TRUE(hr::ADDRECALL());
    EXPECT_EQ(wa().recno(), 1u);
    EXPECT_FALSE(wa().deleted());
    EXPECT_TRUE(wa().is_locked(1));
    EXPECT_EQ(wa().get_number(wa().field_index("KWOTA")), 0);
    // The filter and the hiding of deleted records are as before.
    EXPECT_EQ(wa().filter(), "KWOTA > 1");
    EXPECT_TRUE(ws().hide_deleted());
    EXPECT_EQ(wa().reccount(), 3u);
    // Nothing deleted is left at the head: the next call appends.
    wa().set_filter("");
    ASSERT_TRUE(hr::ADDRECALL());
    EXPECT_EQ(wa().recno(), 4u);
    EXPECT_TRUE(wa().is_locked(4));
    EXPECT_FALSE(wa().is_locked(1));
}

TEST_F(LockFunctions, AddrecallTakesOnlyDeletedRecordsAtTheHead) {
    // A deleted record behind a live one is no candidate.
    wa().go_to(3);
    ASSERT_TRUE(hr::LOCKREC());
    wa().delete_record();
    wa().unlock_all();
    wa().go_to(1);
    ASSERT_TRUE(hr::LOCKREC());
    wa().recall();
    wa().unlock_all();
    ASSERT_TRUE(hr::ADDRECALL());
    EXPECT_EQ(wa().recno(), 4u);
}

TEST_F(LockFunctions, RemoverecBlanksAndDeletes) {
    wa().go_to(2);
    EXPECT_TRUE(hr::REMOVEREC());
    ws().set_hide_deleted(false);
    wa().go_to(2);
    EXPECT_TRUE(wa().deleted());
    EXPECT_EQ(wa().get_text(wa().field_index("OPIS")), "");
    EXPECT_EQ(wa().get_number(wa().field_index("KWOTA")), 0);
}

TEST_F(LockFunctions, ByName) {
    wa().go_to(2);
    EXPECT_EQ(rt::eval_text("LOCKREC()"), Value(true));
    EXPECT_EQ(rt::eval_text("LOCKFILE(.T.)"), Value(true));
    EXPECT_EQ(rt::eval_text("LOOPTIMEOUTED({|| 7 }, 'x', 0)"), Value::integer(7));
    EXPECT_EQ(rt::eval_text("ADDREC()"), Value(true));
    EXPECT_EQ(wa().recno(), 4u);
}

}  // namespace
