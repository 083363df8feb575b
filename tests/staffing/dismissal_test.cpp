// Dismissal and its cancellation, the end of a contractor's cooperation and its cancellation: the questions, the
// date checks, the records written together or not at all (also against a second process holding one of them).
#include <gtest/gtest.h>

#include "catalog/opener_ui.hpp"
#include "hiring_fixture.hpp"
#include "staffing/dismissal.hpp"

namespace {

namespace key = rt::key;
using rt::Value;

// Each test builds its own employees, queues the keys the dialogs will read, then runs the
// operation, which takes them as they come, so the order of the keys is also the expected order of
// the questions. The setup starts the recording of leave recounts in `calls`; the tests use it to
// tell operations that recompute the entitlement from those that must not.
class Dismissal : public HiringFixture {
protected:
    void SetUp() override {
        HiringFixture::SetUp();
        record_leave_recount();
    }
};

// The first two rows fix where the proposed date comes from: D_ROZWUM when it is filled, otherwise
// the current day, 2024-06-14 here. The next two fix the lower bound: a date equal to the hire
// date 2024-02-01 passes, one day earlier is refused.
TEST_F(Dismissal, TheDateIsProposedCheckedAgainstTheHireDateAndWrittenWithTheHistoryRow) {
    const struct {
        const char* name;
        rt::Date notice;  // D_ROZWUM
        std::vector<int> keys;
        bool dismissed;
        rt::Date expected;
        // Kept as UTF-8 and converted to CP852 for the comparison, since the alerts are collected
        // in the program's own code page. Null means the case expects no refusal.
        const char* refusal;
    } cases[] = {
        {"today without a notice date", {}, {key::PgDn, 'Z', 'T'}, true, D(2024, 6, 14), nullptr},
        {"the notice date proposed", D(2024, 5, 31), {key::PgDn, 'Z', 'T'}, true, D(2024, 5, 31), nullptr},
        {"equal to the hire date", D(2024, 2, 1), {key::PgDn, 'Z', 'T'}, true, D(2024, 2, 1), nullptr},
        {"before the hire date",
         D(2024, 1, 31),
         {key::PgDn, key::Esc},
         false,
         {},
         "Data zwolnienia musi być większa;lub równa dacie przyjęcia"},
        {"left at the question", D(2024, 5, 31), {key::PgDn, 'R'}, false, {}, nullptr},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The key is right-aligned on six characters: five here and one digit, giving "    10" to
        // "    14". An eleventh case would make it seven characters long and no longer a valid
        // number.
        const std::string number = "    1" + std::to_string(n++);
        Row more;
        if (!k.notice.empty()) more.push_back({"D_ROZWUM", Value(k.notice)});
        person(number, " ", D(2024, 2, 1), more);
        history(number, D(2024, 2, 1), {{"ETAT", Value::number(1, 3)}});
        on_employee(number);
        // Both lists keep growing across the loop, so a refusal left from an earlier case could
        // satisfy a later one.
        alerts.clear();
        calls.clear();
        for (int code : k.keys) in().push_key(code);
        hr::ZWOLNP(c());
        EXPECT_EQ(of(number, "ZWOLN").text(), k.dismissed ? "T" : " ");
        // For the cases not dismissed the expected date is empty, so this line and the history
        // check below also prove that a refused or abandoned dialog wrote neither record.
        EXPECT_EQ(of(number, "D_ZW").date(), k.expected);
        const auto hist = rows_of("POPS", number);
        // Still one row afterwards: the dismissal ends the existing history row and does not
        // append another.
        ASSERT_EQ(hist.size(), 1u);
        EXPECT_EQ(field_at("POPS", hist[0], "D_ZW").date(), k.expected);
        if (k.dismissed) {
            EXPECT_EQ(of(number, "KODZWOLN").text(), "PS");
        }
        // The leave rows stay as they were: a dismissal recomputes no entitlement.
        EXPECT_TRUE(calls.empty()) << ::testing::PrintToString(calls);
        if (k.refusal) {
            EXPECT_TRUE(has_alert(rt::utf8_to_cp852(k.refusal))) << ::testing::PrintToString(alerts);
        }
        // Holds for every outcome, the refused and the abandoned ones too: a lock kept here would
        // block other stations from the employee.
        EXPECT_FALSE(wa("PRACOW").is_locked(wa("PRACOW").recno()));
    }
}

// The order of the rows matters because the code list grows. With 03, 01 and 02 added in that
// order the proposal is 01, so "first" means lowest code, not first entered. Once PS is in the
// list it wins, although 01 sorts before it.
TEST_F(Dismissal, TheProposedReasonIsOneTheCodeListHolds) {
    // Each case adds its codes to the dismissal reasons (type 8) of the ones before.
    const struct {
        const char* name;
        std::vector<const char*> added;
        const char* stored;
    } cases[] = {
        {"no list at all", {}, "PS"},
        {"a list without it: its first code", {"03", "01", "02"}, "01"},
        {"the list's own code for an agreement", {"PS"}, "PS"},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        for (const char* code : k.added)
            add("KODY", {{"TYPKO", Value::integer(8)}, {"KOD", Value(code)}, {"OPIS", Value("PRZYCZYNA")}});
        const std::string number = "    3" + std::to_string(n++);
        person(number, " ", D(2024, 2, 1));
        history(number, D(2024, 2, 1));
        on_employee(number);
        // Accepted as proposed.
        in().push_keys({key::PgDn, 'Z', 'T'});
        hr::ZWOLNP(c());
        EXPECT_EQ(of(number, "ZWOLN").text(), "T");
        EXPECT_EQ(of(number, "KODZWOLN").text(), k.stored);
    }
}

TEST_F(Dismissal, TheDeregistrationFormOnlyWithItsParameter) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        // The parameters are read as a whole set, changed and stored back; element 24 is the
        // switch under test. Each pass needs its own employee, as the first one ends up dismissed.
        hr::Items items = hr::INICKADUP();
        items[3] = Value::integer(2024);
        items[24] = Value(on);
        ASSERT_TRUE(hr::ZAPKADRYUP(items));
        const std::string number = on ? "    21" : "    20";
        person(number, " ", D(2024, 2, 1));
        history(number, D(2024, 2, 1));
        on_employee(number);
        shots.clear();
        in().push_keys({key::PgDn, 'Z', 'T'});
        // The form opens after the dismissal's own questions, so its keys come last: one takes the
        // screen, Esc leaves the form. The employee must still be dismissed after that Esc.
        if (on) in().push_keys({kSnap, key::Esc});
        hr::ZWOLNP(c());
        EXPECT_EQ(of(number, "ZWOLN").text(), "T");
        ASSERT_EQ(shots.size(), on ? 1u : 0u);
        if (on) {
            EXPECT_NE(shots[0].find("Pobranie danych do wyrejestrowania z ubezpieczeń ZUS ZWUA"), std::string::npos)
                << shots[0];
            // The form starts on the day after the dismissal: dismissed on 2024-06-14,
            // deregistered from 2024-06-15.
            EXPECT_NE(shots[0].find("Od dnia 2024.06.15"), std::string::npos) << shots[0];
        }
    }
}

// The certificate follows the dismissal when its parameter is on: its first page comes up for the dismissed
// employee (Esc leaves it unprinted); off, nothing is shown.
TEST_F(Dismissal, TheWorkCertificateOnlyWithItsParameter) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        hr::Items items = hr::INICKADUP();
        items[3] = Value::integer(2024);
        // Element 12 switches the certificate, independently of element 24, which switches the
        // deregistration form.
        items[12] = Value(on);
        ASSERT_TRUE(hr::ZAPKADRYUP(items));
        const std::string number = on ? "    23" : "    22";
        person(number, " ", D(2024, 2, 1));
        history(number, D(2024, 2, 1), {{"ETAT", Value::number(1, 3)}});
        on_employee(number);
        shots.clear();
        alerts.clear();
        in().push_keys({key::PgDn, 'Z', 'T'});
        if (on) in().push_keys({kSnap, key::Esc});
        hr::ZWOLNP(c());
        EXPECT_EQ(of(number, "ZWOLN").text(), "T");
        EXPECT_TRUE(alerts.empty()) << ::testing::PrintToString(alerts);
        ASSERT_EQ(shots.size(), on ? 1u : 0u);
        if (on) {
            EXPECT_NE(shots[0].find("Pobranie danych do świadectwa pracy  - str. 1"), std::string::npos) << shots[0];
            EXPECT_NE(shots[0].find("Zwolniony pracownik: NOWAK ANNA"), std::string::npos) << shots[0];
        }
    }
}

// An active employee raises the question: T keeps the mark, N blanks it. One already inactive is
// not asked and stays blank. These employees get no history row, and the dismissal still goes
// through.
TEST_F(Dismissal, StayingActiveInPayrollIsAskedBeforeAnyRecordIsTaken) {
    const struct {
        const char* active;
        int answer;
        const char* after;
        bool asked;
    } cases[] = {{"T", 'T', "T", true}, {"T", 'N', " ", true}, {" ", 0, " ", false}};
    bool locked_while_asked = false;
    // Replaces the snapshot key's handler with one that also notes whether the employee is locked
    // at that moment. It has to push the screen itself, and the check for one screen below proves
    // that it ran before the flag is read.
    c().set_key(kSnap, [&](const rt::KeyCallContext&) {
        locked_while_asked = wa("PRACOW").is_locked(wa("PRACOW").recno());
        shots.push_back(screen());
    });
    int n = 0;
    for (const auto& k : cases) {
        const std::string number = "    2" + std::to_string(n++);
        person(number, " ", D(2020, 1, 1), {{"AKTYWNY", Value(k.active)}});
        on_employee(number);
        shots.clear();
        in().push_keys({key::PgDn, 'Z'});
        if (k.asked) in().push_keys({kSnap, k.answer});
        hr::ZWOLNP(c());
        EXPECT_EQ(of(number, "AKTYWNY").text(), k.after);
        EXPECT_EQ(of(number, "ZWOLN").text(), "T");
        if (k.asked) {
            ASSERT_EQ(shots.size(), 1u);
            EXPECT_NE(shots[0].find("Czy pracownik ma pozostać aktywny w płacach ?"), std::string::npos);
            EXPECT_FALSE(locked_while_asked);  // payroll never waits on the question
        }
    }
}

// The loan is compared on two decimals: repaid to the grosz asks nothing.
TEST_F(Dismissal, AnUnpaidLoanAsksAndAFullyRepaidOneDoesNot) {
    // The debt is the loan plus its percentage, rounded to two decimals. 100 with 10% is 110.00,
    // so 109.99 still leaves 0.01 and asks. 33.33 with 3% is 34.3299, rounded to 34.33, so a
    // repayment of 34.33 settles it; unrounded values would not compare equal.
    const struct {
        double value, percent, repaid;
        bool asked;
    } cases[] = {{100, 10, 110.00, false}, {100, 10, 109.99, true}, {0.1, 0, 0.1, false}, {33.33, 3, 34.33, false}};
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(n);
        const std::string number = "    3" + std::to_string(n++);
        // Inactive in payroll, so that question does not come up and the keys below meet only the
        // loan question or the dialog.
        person(number, " ", D(2020, 1, 1), {{"AKTYWNY", Value(" ")}});
        add("KZP", {{"NREWID", Value(number)},
                    {"DPOZOD", Value(D(2023, 1, 1))},
                    {"WARTPOZ", Value::number(k.value, 2)},
                    {"PROCPOZ", Value::number(k.percent, 1)},
                    {"SPLACONO", Value::number(k.repaid, 2)}});
        on_employee(number);
        shots.clear();
        // Asked: Enter takes the default "Nie" and nothing happens. Not asked: the dialog takes the keys.
        if (k.asked)
            in().push_keys({kSnap, key::Enter});
        else
            in().push_keys({key::PgDn, 'Z'});
        hr::ZWOLNP(c());
        EXPECT_EQ(of(number, "ZWOLN").text(), k.asked ? " " : "T");
        if (k.asked) {
            ASSERT_EQ(shots.size(), 1u);
            EXPECT_NE(shots[0].find("niespłaconą pożyczkę"), std::string::npos) << shots[0];
        }
    }
}

// The warning comes after PgDn accepts the form and before the confirmation with Z. That is why Z
// is queued only after the answer T; N ends the operation with nothing written.
TEST_F(Dismissal, UntakenLeaveWarnsInTheFinalPassAndNieLeavesTheEmployeeEmployed) {
    const struct {
        int answer;
        const char* status;
    } cases[] = {{'N', " "}, {'T', "T"}};
    int n = 0;
    for (const auto& k : cases) {
        const std::string number = "    4" + std::to_string(n++);
        // URLDODRBG gives this employee leave still to be taken; the 2020 hires in the tests
        // above, set up without it, are dismissed with no such warning.
        person(number, " ", D(2020, 1, 1), {{"AKTYWNY", Value(" ")}, {"URLDODRBG", Value::number(10, 2)}});
        on_employee(number);
        shots.clear();
        in().push_keys({key::PgDn, kSnap, k.answer});
        if (k.answer == 'T') in().push_key('Z');
        hr::ZWOLNP(c());
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_NE(shots[0].find("UWAGA!!! Na dzień 2024.06.14 pracownik ma niewykorzystany"), std::string::npos)
            << shots[0];
        EXPECT_EQ(of(number, "ZWOLN").text(), k.status);
    }
    // Employee 40 is the one who answered N and is still employed, so the hours behind the warning
    // can be computed here for the same day.
    EXPECT_GT(hr::untaken_leave_hours("    40", D(2024, 6, 14)), 0);
}

// The employee's own record is free and only the history row is held, so this catches a dismissal
// that writes the first record before it has secured the second.
TEST_F(Dismissal, AHistoryRowHeldByAnotherProcessStopsTheWholeDismissal) {
    person("    50", " ", D(2024, 2, 1));
    history("    50", D(2024, 2, 1));
    const std::uint32_t hist = rows_of("POPS", "    50").at(0);
    auto other = hold("POPS", "POPS.DBF", hist);
    // Without the lock really taken in the other process the dismissal would succeed, and the
    // checks below would fail for the wrong reason.
    ASSERT_TRUE(other->taken());
    on_employee("    50");
    in().push_keys({key::PgDn, 'Z', 'N'});
    hr::ZWOLNP(c());
    EXPECT_TRUE(has_alert("Nie udało się zwolnić pracownika"_cp)) << ::testing::PrintToString(alerts);
    EXPECT_EQ(of("    50", "ZWOLN").text(), " ");
    EXPECT_TRUE(of("    50", "D_ZW").date().empty());
    // The answer queued above was N, which would have blanked the mark; T shows that this change
    // was dropped together with the date and the status.
    EXPECT_EQ(of("    50", "AKTYWNY").text(), "T");
    EXPECT_TRUE(field_at("POPS", hist, "D_ZW").date().empty());
    other->release();
    EXPECT_TRUE(wa("PRACOW").lock_record(0));  // the employee was released too
    wa("PRACOW").unlock_all();
}

// The employee's record held by another station (a card open for update there): the dismissal and its cancelling
// ask whether to try again, saying that the record is unavailable, before they give up and change nothing.
TEST_F(Dismissal, AnEmployeeHeldElsewhereIsNamedAsTheReasonOfTheRefusal) {
    // Stands in for the dialog of the file opener: it keeps a copy of each question and answers at
    // once with giving up, so no keys are needed for it.
    struct Questions : hr::BasicOpenerUi {
        std::vector<std::string> asked;
        int ask(std::string_view text, const std::vector<std::string>&) override {
            asked.emplace_back(text);
            return 0;  // "Rezygnacja"
        }
    };
    auto questions = std::make_shared<Questions>();
    // The opener's dialog is shared by the whole program. The destructor puts the previous one
    // back even when a failed ASSERT leaves the test early.
    struct Restore {
        std::shared_ptr<hr::OpenerUi> previous;
        ~Restore() { hr::set_opener_ui(previous); }
    } restore{hr::set_opener_ui(questions)};
    rt::memvars().declare_public("PRNTR") = Value::number(0.5, 1);  // one attempt, then the question
    person("    55", " ", D(2024, 2, 1));
    person("    56", "T", D(2022, 3, 1), {{"D_ZW", Value(D(2024, 4, 30))}, {"AKTYWNY", Value(" ")}});
    const struct {
        const char* number;
        std::vector<int> keys;
        void (*run)(rt::Console&);
        std::string failure;
        const char* status;
    } cases[] = {
        {"    55", {key::PgDn, 'Z', 'N'}, hr::ZWOLNP, "Nie udało się zwolnić pracownika"_cp, " "},
        {"    56", {'A'}, hr::ANULZWOL, "Nie udało się przywrócić pracownika"_cp, "T"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.number);
        alerts.clear();
        questions->asked.clear();
        const std::uint32_t rec = rows_of("PRACOW", k.number).at(0);
        // The alias and the file differ for this table: PRACOW is opened from PERSONEL.DBF, and
        // the other process needs the file name to lock the same record.
        auto other = hold("PRACOW", "PERSONEL.DBF", rec);
        ASSERT_TRUE(other->taken());
        on_employee(k.number);
        for (int key : k.keys) in().push_key(key);
        k.run(c());
        other->release();
        // Exactly one question: after giving up the operation makes no further attempt, and the
        // single alert checked below is its own failure message.
        ASSERT_EQ(questions->asked.size(), 1u);
        EXPECT_NE(questions->asked[0].find("Rekord chwilowo niedostępny"_cp), std::string::npos)
            << rt::cp852_to_utf8(questions->asked[0]);
        EXPECT_EQ(alerts, std::vector<std::string>{k.failure});
        EXPECT_EQ(of(k.number, "ZWOLN").text(), k.status);
    }
}

// Enter takes the default and leaves the employee dismissed; only A cancels. Cancelling clears the
// date and sets the active mark again, but the reason code stays on the card.
TEST_F(Dismissal, CancellingRestoresTheEmployeeAndClearsTheHistoryRowsDate) {
    person("    60", "T", D(2022, 3, 1),
           {{"D_ZW", Value(D(2024, 4, 30))}, {"KODZWOLN", Value("PS")}, {"AKTYWNY", Value(" ")}});
    history("    60", D(2022, 3, 1), {{"D_ZW", Value(D(2024, 4, 30))}});
    history("    60", D(2024, 5, 10));  // a later row: its place stays
    person("    61", "T", D(2021, 1, 1), {{"D_ZW", Value(D(2023, 1, 1))}});
    on_employee("    60");
    const struct {
        int answer;
        bool restored;
    } cases[] = {{key::Enter, false}, {'A', true}};
    for (const auto& k : cases) {
        on_employee("    60");
        in().push_key(k.answer);
        hr::ANULZWOL(c());
        EXPECT_EQ(of("    60", "ZWOLN").text(), k.restored ? " " : "T");
    }
    EXPECT_TRUE(of("    60", "D_ZW").date().empty());
    EXPECT_EQ(of("    60", "AKTYWNY").text(), "T");
    EXPECT_EQ(of("    60", "KODZWOLN").text(), "PS");
    for (std::uint32_t r : rows_of("POPS", "    60")) EXPECT_TRUE(field_at("POPS", r, "D_ZW").date().empty());
    // One entry for two runs: the declined one recomputes nothing. The recount starts in the year
    // of hire, 2022, and reaches 2024.
    EXPECT_EQ(calls, (std::vector<std::string>{"WERYURLOP .T. .T. 2022 2024"}));
}

// A contractor keeps status Z throughout, so only D_ZW and the active mark tell an ended
// cooperation from a running one. PgDn accepts the proposed D_ROZWUM and N answers the question on
// payroll; there is no confirmation with Z as in an employee's dismissal.
TEST_F(Dismissal, AContractorsCooperationEndsAndIsCancelledKeepingTheStatus) {
    person("    70", "Z", D(2024, 1, 10), {{"D_ROZWUM", Value(D(2024, 3, 31))}});
    history("    70", D(2024, 1, 10));
    on_employee("    70");
    in().push_keys({key::PgDn, 'N'});
    hr::ZWOLNZLEC(c());
    EXPECT_EQ(of("    70", "ZWOLN").text(), "Z");
    EXPECT_EQ(of("    70", "D_ZW").date(), D(2024, 3, 31));
    EXPECT_EQ(of("    70", "AKTYWNY").text(), " ");
    const std::uint32_t hist = rows_of("POPS", "    70").at(0);
    EXPECT_EQ(field_at("POPS", hist, "D_ZW").date(), D(2024, 3, 31));
    EXPECT_TRUE(calls.empty());  // a contractor has no leave to recompute

    on_employee("    70");
    in().push_key('A');
    hr::ANULZLEC(c());
    EXPECT_EQ(of("    70", "ZWOLN").text(), "Z");
    EXPECT_TRUE(of("    70", "D_ZW").date().empty());
    // The mark returns to T although N was answered at the end of the cooperation: cancelling does
    // not depend on that answer.
    EXPECT_EQ(of("    70", "AKTYWNY").text(), "T");
    EXPECT_TRUE(field_at("POPS", hist, "D_ZW").date().empty());

    // The end before the start is refused.
    on_employee("    70");
    alerts.clear();
    // The notice date is moved before the start of 2024-01-10 directly in the table. The record is
    // locked for the write and released before the operation, which has to lock it itself.
    wa("PRACOW").lock_record(0);
    wa("PRACOW").put("D_ROZWUM", Value(D(2023, 12, 31)));
    wa("PRACOW").commit();
    wa("PRACOW").unlock_all();
    in().push_keys({key::PgDn, key::Esc});
    hr::ZWOLNZLEC(c());
    EXPECT_TRUE(has_alert("Data zwolnienia musi być większa;lub równa dacie przyjęcia"_cp));
    EXPECT_TRUE(of("    70", "D_ZW").date().empty());
}

// The reverse of the test with a held history row: here the employee's record is taken elsewhere.
// The history row must get no date and must not stay locked by this process after the refusal.
TEST_F(Dismissal, AnEmployeeHeldByAnotherProcessIsNotEndedAndTheHistoryRowStaysFree) {
    person("    80", "Z", D(2024, 1, 10));
    history("    80", D(2024, 1, 10));
    on_employee("    80");
    auto other = hold("PRACOW", "PERSONEL.DBF", wa("PRACOW").recno());
    ASSERT_TRUE(other->taken());
    in().push_keys({key::PgDn, 'T'});
    hr::ZWOLNZLEC(c());
    EXPECT_TRUE(has_alert(
        "Nie udało się zarejestrować zakończenia współpracy;ze zleceniobiorcą w Kartotece Zleceniobiorców"_cp));
    const std::uint32_t hist = rows_of("POPS", "    80").at(0);
    EXPECT_TRUE(field_at("POPS", hist, "D_ZW").date().empty());
    EXPECT_FALSE(wa("POPS").is_locked(hist));
}

}  // namespace
