// Hiring on the headless console: the number read first, the five pages with PgUp and Esc ("Rezygnacja" /
// "Ustawienie"), the records of the new employee written together, a record another process holds bringing the
// pages back with every value, the number taken meanwhile, two stations hiring with one proposed number, and the
// supplementary registers by the HR parameter.
#include <gtest/gtest.h>

#include <cstdio>

#include "employees/card/card_numbers.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/container.hpp"
#include "hiring_fixture.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/sets.hpp"
#include "staffing/hiring.hpp"
#include "support/child_process.hpp"
#include "tests/employees/leave_runs.hpp"

namespace {

namespace key = rt::key;
using rt::Value;

constexpr int kPgDn = key::PgDn;

// Adds to the common fixture what a whole hire needs: four more tables, the code rows a valid card
// refers to, and helpers that run the wizard and compare what it did with the rows it left.
class Hiring : public HiringFixture {
protected:
    // The order matters: the base opens the code and calendar tables that wizard_setup() appends
    // to, and on_register() comes last so that PRACOW is the selected area when a test starts.
    void SetUp() override {
        HiringFixture::SetUp();
        for (int id : {167, 155, 304, 225}) {
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "ACE")) << id;
            ASSERT_TRUE(hr::KELPOPEN(id)) << id;
        }
        wizard_setup();
        on_register();
    }
    // For a test whose operation closed the tables; its next round needs them open again.
    void reopen() {
        for (int id : kHiringTables) ASSERT_TRUE(hr::KELPOPEN(id)) << id;
    }
    // The pages in the order they were shown, taken from the recorded calls. "PRACOWEKR" is nine
    // characters long, so call[9] is the page digit: "PRACOWEKR3 ..." gives 3. This works for
    // one-digit page numbers; other recorded calls are skipped.
    std::vector<int> pages() const {
        std::vector<int> out;
        for (const auto& call : calls)
            if (call.rfind("PRACOWEKR", 0) == 0) out.push_back(call[9] - '0');
        return out;
    }
    void dump() {
        std::fprintf(stderr, "%s\n", rt::cp852_to_utf8(screen()).c_str());
        for (auto& a : alerts) std::fprintf(stderr, "ALERT %s\n", rt::cp852_to_utf8(a).c_str());
    }
    // Runs the wizard on `v`, which is passed by reference, so a test can read back the number and
    // values it ended with. An exception is rethrown after the screen and alerts are printed, so
    // the test still fails but shows where the wizard stood.
    bool hire(hr::CardValue& v) {
        try {
            return hr::hire_employee(c(), v);
        } catch (...) {
            dump();
            throw;
        }
    }
    // Row totals of four tables a hire may write to, compared as a whole to prove that a refused
    // or abandoned hire added nothing. Deleted rows are not counted.
    struct Counts {
        std::size_t pracow, pops, daneroku, popi;
        bool operator==(const Counts&) const = default;
    };
    Counts counts() {
        return {record_count("PRACOW"), record_count("POPS"), record_count("DANEROKU"), record_count("POPI")};
    }
};

TEST_F(Hiring, TheFivePagesAreVisitedAndTheNewEmployeeWrittenWithItsFirstRows) {
    LeaveRuns leave;
    // Numbers are written right-aligned in six characters, because rows_of() and of() compare the
    // field's text exactly.
    hr::CardValue v = card("     7");
    v.disability = 2;
    // Seven keys for seven page displays: two PgDn lead from 1 to 3, PgUp returns to 2, three PgDn
    // lead to 5, and the last one, pressed on page 5, saves.
    in().push_keys({kPgDn, kPgDn, key::PgUp, kPgDn, kPgDn, kPgDn, kPgDn});
    ASSERT_TRUE(hire(v));
    EXPECT_EQ(pages(), (std::vector<int>{1, 2, 3, 2, 3, 4, 5}));
    EXPECT_EQ(of("     7", "ZWOLN").text(), " ");
    EXPECT_EQ(of("     7", "NAZWISKO").text(), rt::fmt::padr("NOWAK", 31));
    EXPECT_EQ(of("     7", "AKTYWNY").text(), "T");
    // DATAPOCZ takes the fixture's today, 14 June, whereas the history row below starts on the
    // card's hire date, 1 June.
    EXPECT_EQ(of("     7", "DATAPOCZ").date(), D(2024, 6, 14));
    const auto hist = rows_of("POPS", "     7");
    // Fatal on purpose, since hist[0] is read next.
    ASSERT_EQ(hist.size(), 1u);
    EXPECT_EQ(field_at("POPS", hist[0], "D_WYNZAS").date(), D(2024, 6, 1));
    EXPECT_EQ(field_at("POPS", hist[0], "STANO").text(), "KIER  ");
    const auto yearly = rows_of("DANEROKU", "     7");
    ASSERT_EQ(yearly.size(), 1u);
    EXPECT_EQ(field_at("DANEROKU", yearly[0], "ROK").number(), 2024);
    EXPECT_EQ(rows_of("POPI", "     7").size(), 1u);
    EXPECT_NE(std::find(leave.runs.begin(), leave.runs.end(), "     7 2024"), leave.runs.end());
    // Nothing stays locked.
    for (const char* alias : {"PRACOW", "POPS", "DANEROKU", "POPI"})
        for (std::uint32_t r : rows_of(alias, "     7")) EXPECT_FALSE(wa(alias).is_locked(r)) << alias;
}

TEST_F(Hiring, ADismissalDateOnPageOneMakesADismissedEmployee) {
    hr::CardValue v = card("     8");
    v.d_zw = D(2024, 6, 10);
    in().push_keys({kPgDn, kPgDn, kPgDn, kPgDn, kPgDn});
    ASSERT_TRUE(hire(v));
    EXPECT_EQ(of("     8", "ZWOLN").text(), "T");
    const auto hist = rows_of("POPS", "     8");
    ASSERT_EQ(hist.size(), 1u);
    EXPECT_EQ(field_at("POPS", hist[0], "D_ZW").date(), D(2024, 6, 10));
    // Listed among the dismissed: the register's order begins with the status letter.
    auto& p = wa("PRACOW");
    p.set_order(1);
    // The key is the status letter followed by the six-character number: "T" + "     8". An
    // employee saved with a blank status would not be found under it.
    EXPECT_TRUE(p.seek(Value("T     8")));
}

TEST_F(Hiring, EscAsksAndUstawienieGoesBackToPageOneWithEveryValueWhileRezygnacjaWritesNothing) {
    const Counts before = counts();
    hr::CardValue v = card("     9");
    // Page 4: Esc, "Ustawienie"; then page 1 again, the pages on, and Esc with "Rezygnacja" on page 2.
    in().push_keys({kPgDn, kPgDn, kPgDn, key::Esc, kSnap, 'U', kPgDn, key::Esc, 'R'});
    EXPECT_FALSE(hire(v));
    EXPECT_EQ(pages(), (std::vector<int>{1, 2, 3, 4, 1, 2}));
    // The snapshot is taken between Esc and the answer 'U', so shots[0] shows the question while
    // it is still open.
    ASSERT_FALSE(shots.empty());
    EXPECT_NE(shots[0].find("Rezygnacja"), std::string::npos);
    EXPECT_NE(shots[0].find("Ustawienie"), std::string::npos);
    // The card still holds its values after the trip back to page 1 and the final refusal.
    EXPECT_EQ(v.nazwisko, rt::fmt::padr("NOWAK", 31));
    EXPECT_EQ(v.stano, "KIER  ");
    EXPECT_EQ(counts(), before);
}

TEST_F(Hiring, ARecordHeldByAnotherProcessWritesNothingAndBringsThePagesBack) {
    // A yearly row left from an employee who had this number once; another station holds it.
    add("DANEROKU", {{"NREWID", Value("    11")}, {"ROK", Value::number(2024, 4, 0)}});
    const std::uint32_t left = rows_of("DANEROKU", "    11").at(0);
    auto other = hold("DANEROKU", "DANEROKU.DBF", left);
    // Without the lock really held, the hire below would have nothing to collide with.
    ASSERT_TRUE(other->taken());
    // Counted after the leftover row was added, so that row belongs to the expected totals.
    const Counts before = counts();
    hr::CardValue v = card("    11");
    // Five PgDn reach the save, which fails on the held row; the wizard then shows page 1 again,
    // where Esc and 'R' end it.
    in().push_keys({kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, key::Esc, 'R'});
    EXPECT_FALSE(hire(v));
    EXPECT_TRUE(has_alert("Błąd w przyjęciu pracownika;Proszę spróbować jeszcze raz"_cp))
        << ::testing::PrintToString(alerts);
    EXPECT_EQ(pages(), (std::vector<int>{1, 2, 3, 4, 5, 1}));
    EXPECT_EQ(counts(), before);
    EXPECT_TRUE(rows_of("PRACOW", "    11").empty());
    // The lock has to be gone before the second attempt, which needs the same row.
    other->release();

    // Released: the same values go in without retyping.
    calls.clear();
    in().push_keys({kPgDn, kPgDn, kPgDn, kPgDn, kPgDn});
    ASSERT_TRUE(hire(v));
    EXPECT_EQ(rows_of("PRACOW", "    11").size(), 1u);
    EXPECT_EQ(rows_of("DANEROKU", "    11"), (std::vector<std::uint32_t>{left}));  // the left row reused
}

TEST_F(Hiring, ANumberTakenMeanwhileIsAskedAboutBeforeAnythingIsWritten) {
    hr::CardValue v = card("    12");
    // The last page: another station takes 12. "Zmiana": the proposal 13 is taken.
    hr::set_page_frame_stand_in([this](int page, std::string_view mode) {
        record_page(page, mode);
        // The rival row appears as page 5 is shown, before the last PgDn saves: 12 is free when
        // the hire starts and taken when it writes. The check for an existing row keeps a second
        // showing of page 5 from adding another 12.
        if (page == 5 && rows_of("PRACOW", "    12").empty()) person("    12", " ", D(2020, 1, 1));
    });
    in().push_keys({kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kSnap, 'Z', key::Enter});
    ASSERT_TRUE(hire(v));
    ASSERT_FALSE(shots.empty());
    EXPECT_NE(shots[0].find("Ten numer ewidencyjny został w międzyczasie użyty"), std::string::npos);
    EXPECT_EQ(v.nrewid, "    13");
    EXPECT_EQ(rows_of("PRACOW", "    12").size(), 1u);
    EXPECT_EQ(rows_of("PRACOW", "    13").size(), 1u);
    EXPECT_EQ(of("    13", "NAZWISKO").text(), rt::fmt::padr("NOWAK", 31));
}

// Goes through PRZYJP(), which reads the number itself, instead of handing a ready card to
// hire_employee().
TEST_F(Hiring, TheNumberIsRefusedWhenZeroOrBlank) {
    const struct {
        const char* typed;
        const char* reason;
    } cases[] = {{"0", "Numer ewidencyjny musi być większy od zera"}, {"", "Pole musi być wypełnione!"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        alerts.clear();
        shots.clear();
        // Clears the number already in the field; otherwise the blank case would confirm the
        // proposal instead of an empty entry.
        in().push_keys({key::CtrlY});
        in().push_text(k.typed);
        in().push_keys({key::Enter, kSnap, key::Esc});
        hr::PRZYJP(c());
        ASSERT_EQ(shots.size(), 1u);
        // The reason may come as an alert or as text on the screen. Alerts are kept in CP852 and
        // snapshots in UTF-8, hence the conversion for one and not the other.
        const bool said = has_alert(rt::utf8_to_cp852(k.reason)) || shots[0].find(k.reason) != std::string::npos;
        EXPECT_TRUE(said) << shots[0] << ::testing::PrintToString(alerts);
        EXPECT_EQ(ws().area_of("PRACOW"), 0);  // the tables hiring opened are closed again
        reopen();
    }
}

TEST_F(Hiring, TheSupplementaryListOnlyWithItsParameter) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        hr::Items items = hr::INICKADUP();
        items[3] = Value::integer(2024);
        items[18] = Value(on);
        ASSERT_TRUE(hr::ZAPKADRYUP(items));
        // The check below reads whatever is on the screen afterwards, so text left from earlier
        // must not be there.
        c().clear();
        shots.clear();
        // "Rodzina" runs the family register (Esc leaves it), Esc leaves the list.
        if (on) in().push_keys({kSnap, key::End, key::Up, key::Enter, key::Esc, key::Esc});
        hr::after_hire(c());
        const std::string s = screen();
        EXPECT_EQ(s.find("KARTOTEKI DODATKOWE") != std::string::npos, on) << s;
        if (on) {
            ASSERT_EQ(shots.size(), 1u);
            EXPECT_NE(shots[0].find("Uzupełnianie Kartotek Dodatkowych"), std::string::npos) << shots[0];
            EXPECT_NE(shots[0].find("Parametry pracownika"), std::string::npos);
        }
    }
}

TEST_F(Hiring, TheRegistrationFormAfterHiringOnlyWithItsParameter) {
    person("     7", " ", D(2024, 6, 1));
    // after_hire() is given no number, so the new employee has to be the current record of PRACOW.
    on_employee("     7");
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        hr::Items items = hr::INICKADUP();
        items[3] = Value::integer(2024);
        items[18] = Value(false);  // no supplementary registers first
        items[20] = Value(on);
        ASSERT_TRUE(hr::ZAPKADRYUP(items));
        shots.clear();
        // The form's first page, left with Esc: nothing written.
        if (on) in().push_keys({kSnap, key::Esc});
        hr::after_hire(c());
        ASSERT_EQ(shots.size(), on ? 1u : 0u);
        if (on) {
            EXPECT_NE(shots[0].find("Pobranie danych do zgłoszenia do ubezpieczenia ZUS ZUA - str. 1"),
                      std::string::npos)
                << shots[0];
            EXPECT_NE(shots[0].find("NOWAK"), std::string::npos) << "the new employee's form";
        }
    }
}

// The contract after hiring (flag 12): its dialog for the new employee, and nothing without the flag.
TEST_F(Hiring, TheContractAfterHiringOnlyWithItsParameter) {
    person("     7", " ", D(2024, 6, 1));
    on_employee("     7");
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        hr::Items items = hr::INICKADUP();
        items[3] = Value::integer(2024);
        // Flag 12 counted from one is index 11 here. The other two follow-ups, 18 and 20, are
        // switched off so that the one snapshot can come from the contract alone.
        items[11] = Value(on);
        items[18] = Value(false);
        items[20] = Value(false);
        ASSERT_TRUE(hr::ZAPKADRYUP(items));
        shots.clear();
        alerts.clear();
        // The contract's form, left with Esc: nothing emitted.
        if (on) in().push_keys({kSnap, key::Esc});
        hr::after_hire(c());
        ASSERT_EQ(shots.size(), on ? 1u : 0u);
        if (on) {
            // The date is formatted with the current settings, so the expectation follows the
            // configured date format, then converted to UTF-8 to match the snapshot.
            const std::string hired = rt::cp852_to_utf8(rt::fmt::dtoc(D(2024, 6, 1), rt::settings()));
            EXPECT_NE(shots[0].find("Data rozpoczęcia pracy: " + hired), std::string::npos) << shots[0];
        }
        EXPECT_FALSE(has_alert("Ta funkcja nie jest jeszcze dostępna"_cp));
    }
}

// Two stations hire at once with the same proposed number, again and again: never two employees with one number.
TEST_F(Hiring, TwoStationsHiringWithOneNumberNeverSaveItTwice) {
    // Both child processes open the tables themselves, so none may be carried over open from the
    // parent.
    ws().close_all();
    for (int round = 0; round < 6; ++round) {
        // A fresh number for every round, "    20" to "    25", so earlier rounds cannot decide
        // the outcome.
        const std::string number = rt::fmt::padl(std::to_string(20 + round), 6);
        std::vector<pid_t> kids;
        for (int k = 0; k < 2; ++k)
            kids.push_back(testsupport::spawn([this, number] {
                // Exit codes: 0 hired, 1 gave up, 3 a table could not be opened. The parent
                // accepts the first two and stops on anything else.
                for (int id : kHiringTables)
                    if (!hr::KELPOPEN(id)) return 3;
                // Opening the tables does not leave PRACOW selected for certain, and the hire
                // works from it as the current area.
                ws().select(ws().area_of("PRACOW"));
                hr::CardValue v = card(number);
                // The loser is asked; it gives up.
                in().push_keys({kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, 'R'});
                const bool hired = hr::hire_employee(c(), v);
                return hired ? 0 : 1;
            }));
        int hired = 0;
        for (pid_t pid : kids) {
            const int st = testsupport::wait_for(pid);
            ASSERT_TRUE(st == 0 || st == 1) << st;
            hired += st == 0;
        }
        // Both stations giving up is a failure too. Whether the number was saved twice is judged
        // from the table below, not from the exit codes.
        EXPECT_GE(hired, 1);
        ASSERT_TRUE(hr::KELPOPEN(150));
        EXPECT_EQ(rows_of("PRACOW", number).size(), 1u) << number;
        // Closed again so that the next round's children start without inherited open tables.
        ws().close_all();
    }
}

}  // namespace
