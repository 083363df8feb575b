// Re-hiring a dismissed employee, hiring a contractor as an employee, and the transfer to the contractors: the
// previous-employment row, the shift of the seniority dates, the history row of the new hire date, the refusals,
// and nothing written when the employee is held by another process.
#include <gtest/gtest.h>

#include "hiring_fixture.hpp"
#include "staffing/dismissal.hpp"
#include "startup/datasets/datasets.hpp"

namespace {

namespace key = rt::key;
using rt::Value;

// Each test stores an employee, sets today's date, makes his record current, queues the keys and
// only then calls the staffing function, which reads them as it runs. The outcome is read back
// from the PRACOW, POPZ and POPS tables and from the recorded alerts, screens and calls.
class Rehiring : public HiringFixture {
protected:
    void SetUp() override {
        HiringFixture::SetUp();
        // With the recount recorded, a test can compare the request itself through calls instead
        // of the leave rows it would lead to.
        record_leave_recount();
        add("KODY", {{"TYPKO", Value::number(11, 2, 0)}, {"KOD", Value("KIER")}, {"OPIS", Value("KIEROWNIK")}});
        for (const char* t : {"0110", "0410"})
            add("KODY",
                {{"TYPKO", Value::number(21, 2, 0)}, {"KOD", Value(t)}, {"DODAT", Value(t)}, {"OPIS", Value("TYTUL")}});
        hr::Items pla = hr::INICKADPLA();
        // The name is longer than the 20 characters that the NAZWA column of POPZ keeps, so the
        // tests also see it cut.
        pla[5] = Value(std::string("PRZEDSIEBIORSTWO USLUGOWE SP. Z O.O."));
        ASSERT_TRUE(hr::ZAPKADPLA(pla));
    }
    void today(rt::Date d) {
        // The date is captured by value because the source is called later, after this method has
        // returned.
        hr::set_today_source([d] { return d; });
    }
    // A dismissed employee with his history row (position KIER, FTE 1).
    void dismissed(const std::string& number, rt::Date hired, rt::Date ended) {
        // D_ST and D_ST_Z differ on purpose: a shift applied to one of them, or one copied over
        // the other, shows up in the checks. The end date goes both here and into the history row,
        // as the two are checked separately after a re-hiring.
        person(number, "T", hired,
               {{"D_ZW", Value(ended)},
                {"KODZWOLN", Value("PS")},
                {"D_ST", Value(D(2010, 1, 1))},
                {"D_ST_Z", Value(D(2015, 1, 1))},
                {"AKTYWNY", Value(" ")}});
        history(number, hired,
                {{"STANO", Value("KIER")},
                 {"ETAT", Value::number(1, 3)},
                 {"SGM", Value("M")},
                 {"WYNZAS", Value::number(5000, 2)},
                 {"D_ZW", Value(ended)}});
    }
};

// The shift is the new hire date less the dismissal date less one. From 31 March to 10 April is 10
// days, so the dates move by 9 and D_ST goes from 2010-01-01 to 2010-01-10. Hiring on 1 April
// leaves no break and moves nothing.
TEST_F(Rehiring, TheSeniorityDatesShiftByTheGapLessOneDay) {
    const struct {
        rt::Date hire;
        int shift;
    } cases[] = {{D(2024, 4, 1), 0}, {D(2024, 4, 10), 9}};  // the day after, ten days later
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.shift);
        // Each case gets its own employee, so the row counts below are not raised by the case
        // before. The numbers are six characters wide, padded on the left.
        const std::string number = "    1" + std::to_string(n++);
        dismissed(number, D(2020, 5, 4), D(2024, 3, 31));
        today(k.hire);
        on_employee(number);
        // The list is shared by both passes; without clearing it the exact comparison at the end
        // of the second pass would also see the first pass's call.
        calls.clear();
        // The letter answers the question that comes before the dialog, and PgDn accepts the
        // dialog with the values it opened with, so the hire date is today's date.
        in().push_keys({'A', key::PgDn});
        hr::PONOPRZYJ(c());
        ASSERT_EQ(of(number, "ZWOLN").text(), " ") << ::testing::PrintToString(alerts);
        EXPECT_EQ(of(number, "D_ST").date(), D(2010, 1, 1) + k.shift);
        EXPECT_EQ(of(number, "D_ST_Z").date(), D(2015, 1, 1) + k.shift);
        EXPECT_EQ(of(number, "D_DEZA").date(), k.hire);
        EXPECT_TRUE(of(number, "D_ZW").date().empty());
        EXPECT_EQ(of(number, "AKTYWNY").text(), "T");
        // The period just ended, in this firm.
        const auto popz = rows_of("POPZ", number);
        // This must be an ASSERT: the lines below index popz[0], which does not exist when no row
        // was written.
        ASSERT_EQ(popz.size(), 1u);
        EXPECT_EQ(field_at("POPZ", popz[0], "DATAP").date(), D(2020, 5, 4));
        EXPECT_EQ(field_at("POPZ", popz[0], "DATAZ").date(), D(2024, 3, 31));
        EXPECT_EQ(field_at("POPZ", popz[0], "PRZYCZYNA").text(), "PS");
        EXPECT_EQ(field_at("POPZ", popz[0], "NAZWA").text(), "PRZEDSIEBIORSTWO USL");
        EXPECT_EQ(field_at("POPZ", popz[0], "STAZ").text(), "F");
        // The new history row carries the old row's terms.
        const auto hist = rows_of("POPS", number);
        ASSERT_EQ(hist.size(), 2u);
        bool found = false;
        // The rows are told apart by their D_WYNZAS date, so the test does not depend on the order
        // in which rows_of gives them.
        for (std::uint32_t r : hist)
            if (field_at("POPS", r, "D_WYNZAS").date() == k.hire) {
                found = true;
                EXPECT_EQ(field_at("POPS", r, "STANO").text(), "KIER  ");
                EXPECT_DOUBLE_EQ(field_at("POPS", r, "WYNZAS").number(), 5000);
                EXPECT_TRUE(field_at("POPS", r, "D_ZW").date().empty());
            } else {
                EXPECT_EQ(field_at("POPS", r, "D_ZW").date(), D(2024, 3, 31));  // the old row keeps its end
            }
        // Without this check two old-looking rows would pass, since the loop alone does not demand
        // a row with the new date.
        EXPECT_TRUE(found);
        // Comparing the whole list also proves that the recount was asked for exactly once.
        EXPECT_EQ(calls,
                  (std::vector<std::string>{"WERYURLOP .T. .T. " + std::to_string(rt::fmt::year(k.hire)) + " 2024"}));
    }
}

// Takes the boundary case: the new date equals the dismissal date, 31 March, so the gap less one
// day would be -1.
TEST_F(Rehiring, ANewHireDateOnOrBeforeTheOldDismissalIsRefused) {
    dismissed("    20", D(2020, 5, 4), D(2024, 3, 31));
    today(D(2024, 3, 31));
    on_employee("    20");
    // The refusal leaves the dialog waiting for input, and Esc then ends it without a re-hiring.
    in().push_keys({'A', key::PgDn, key::Esc});
    hr::PONOPRZYJ(c());
    EXPECT_TRUE(has_alert(
        "Nowa data zatrudnienia jest wcześniejsza lub równa;od daty zwolnienia poprzedniego zatrudnienia (2024.03.31)"_cp))
        << ::testing::PrintToString(alerts);
    EXPECT_EQ(of("    20", "ZWOLN").text(), "T");
    EXPECT_TRUE(rows_of("POPZ", "    20").empty());
}

// The position's description stands beside its field (it was written on the dialog's empty top line).
TEST_F(Rehiring, ThePositionsDescriptionStandsBesideItsField) {
    dismissed("    21", D(2020, 5, 4), D(2024, 3, 31));
    today(D(2024, 4, 2));
    on_employee("    21");
    // The two Enters move through the fields before the screen is taken, so this checks the
    // description after editing has passed over them; the test of the opening dialog takes it at
    // once.
    in().push_keys({'A', key::Enter, key::Enter, kSnap, key::Esc});
    hr::PONOPRZYJ(c());
    ASSERT_EQ(shots.size(), 1u);
    const std::string& shot = shots[0];
    std::size_t line_start = 0;
    // Walks the screen line by line and leaves line_start at the line holding the field. If no
    // line matches, line_start ends at the last one and the check on field_line fails.
    for (std::size_t at = 0; at < shot.size();) {
        const std::size_t nl = shot.find('\n', at);
        const std::string line = shot.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        if (line.find("Stanowisko: KIER") != std::string::npos) break;
        if (nl == std::string::npos) break;
        at = nl + 1;
        line_start = at;
    }
    // When the line is the last one, find gives npos and the length becomes huge; substr cuts it
    // to what is left.
    const std::string field_line = shot.substr(line_start, shot.find('\n', line_start) - line_start);
    // Three blanks are expected: the code fills six characters, "KIER  ", and one more blank
    // separates it from the description.
    EXPECT_NE(field_line.find("Stanowisko: KIER   KIEROWNIK"), std::string::npos) << shot;
    // The search over the whole screen returns the first occurrence, so a description standing on
    // any earlier line would give a smaller position and fail.
    EXPECT_EQ(shot.find("KIEROWNIK"), line_start + field_line.find("KIEROWNIK")) << shot;  // nowhere else
    EXPECT_EQ(of("    21", "ZWOLN").text(), "T");
}

// Status Z takes the same PONOPRZYJ call as a dismissed employee, but there is no ended employment
// to record, so POPZ stays empty while POPS still gains a row.
TEST_F(Rehiring, AContractorGetsNoPreviousEmploymentRowAndTheInsuranceTitleWithItsDigits) {
    person("    30", "Z", D(2023, 1, 1), {{"EMERYT", Value("T")}});
    history("    30", D(2023, 1, 1), {{"STANO", Value("KIER")}});
    today(D(2024, 6, 3));
    on_employee("    30");
    in().push_keys({'A', key::PgDn});
    hr::PONOPRZYJ(c());
    EXPECT_EQ(of("    30", "ZWOLN").text(), " ") << ::testing::PrintToString(alerts);
    EXPECT_EQ(of("    30", "D_DEZA").date(), D(2024, 6, 3));
    // The code 0110 is followed by two more digits. This person has EMERYT set; the people
    // transferred further down do not, and there the expected ending is 00.
    EXPECT_EQ(of("    30", "TYTUB").text(), "011010");
    EXPECT_TRUE(rows_of("POPZ", "    30").empty());
    EXPECT_TRUE(has_alert("Proszę uzupełnić stawki FP, FGŚP w kartotece pracowników w PŁACACH"_cp));
    EXPECT_EQ(rows_of("POPS", "    30").size(), 2u);  // the row of the new hire date added
}

// Both kinds of hiring must fail as a whole: when the PRACOW record cannot be taken, the status,
// POPZ and POPS all stay as they were.
TEST_F(Rehiring, AnEmployeeHeldByAnotherProcessLeavesNoPreviousEmploymentRow) {
    const struct {
        const char* status;
        const char* failure;
    } cases[] = {{"T", "Nie udało się ponownie przyjąć pracownika"}, {"Z", "Nie udało się  przyjąć pracownika"}};
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.status);
        const std::string number = "    4" + std::to_string(n++);
        dismissed(number, D(2020, 5, 4), D(2024, 3, 31));
        // dismissed() stores status T, so the contractor's case changes it afterwards. The lock
        // has to be given up again here, or the other process could not take the record.
        if (std::string(k.status) == "Z") {
            on_employee(number);
            wa("PRACOW").lock_record(0);
            wa("PRACOW").put("ZWOLN", Value("Z"));
            wa("PRACOW").commit();
            wa("PRACOW").unlock_all();
        }
        today(D(2024, 5, 1));
        on_employee(number);
        // Counts the whole table, so a history row added under any number would be noticed.
        const std::size_t pops_before = record_count("POPS");
        // The record number is read from the current position, which is why on_employee comes
        // first. The lock is kept through the call and released before the results are read.
        auto other = hold("PRACOW", "PERSONEL.DBF", wa("PRACOW").recno());
        ASSERT_TRUE(other->taken());
        alerts.clear();
        in().push_keys({'A', key::PgDn});
        hr::PONOPRZYJ(c());
        other->release();
        EXPECT_TRUE(has_alert(rt::utf8_to_cp852(k.failure))) << ::testing::PrintToString(alerts);
        EXPECT_EQ(of(number, "ZWOLN").text(), k.status);
        EXPECT_TRUE(rows_of("POPZ", number).empty());
        EXPECT_EQ(record_count("POPS"), pops_before);
    }
}

// The date of the history row, 1 March 2024, is the change that leave is measured against: a leave
// on 6 May refuses the transfer, one on 6 February does not. An employee with no history row at
// all passes.
TEST_F(Rehiring, TheTransferToTheContractorsNeedsAHistoryWithoutWorkTimeOrPayAndNoLeaveSinceTheChange) {
    const struct {
        const char* name;
        double fte;
        double wage;
        rt::Date leave;  // a leave row of 3 days when set
        bool with_history;
        // Null means that the transfer must succeed; otherwise this is only the start of the
        // expected alert.
        const char* refusal;
    } cases[] = {
        {"FTE 0.5", 0.5, 0, {}, true, "W Historii Zatrudnienia istnieje zapis dyskwalifikujący"},
        {"a wage", 0, 100, {}, true, "W Historii Zatrudnienia istnieje zapis dyskwalifikujący"},
        {"leave after the change", 0, 0, D(2024, 5, 6), true, "W kartotece Urlopów istnieje zapis zawierający dane"},
        {"leave before the change", 0, 0, D(2024, 2, 6), true, nullptr},
        {"no history row", 0, 0, {}, false, nullptr},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string number = "    5" + std::to_string(n++);
        person(number, " ", D(2023, 1, 1));
        if (k.with_history)
            history(number, D(2024, 3, 1), {{"ETAT", Value::number(k.fte, 3)}, {"WYNZAS", Value::number(k.wage, 2)}});
        // An empty date marks a case without leave, and then no URLOP row is added.
        if (!k.leave.empty())
            add("URLOP", {{"NREWID", Value(number)},
                          {"DURLOD", Value(k.leave)},
                          {"KODU", Value("UW ")},
                          {"DNIU", Value::number(3, 4, 0)},
                          {"OPISU", Value("WCZASY")}});
        on_employee(number);
        alerts.clear();
        in().push_keys({'T', key::PgDn});
        hr::PRZENZLEC(c());
        if (k.refusal) {
            ASSERT_EQ(alerts.size(), 1u);
            // rfind with position 0 tests for a prefix only, because the details of the offending
            // row follow the refusal text.
            EXPECT_EQ(alerts[0].rfind(rt::utf8_to_cp852(k.refusal), 0), 0u) << alerts[0];
            EXPECT_NE(alerts[0].find(";;Pracownik nie został przeniesiony"_cp), std::string::npos);
            EXPECT_EQ(of(number, "ZWOLN").text(), " ");
        } else {
            EXPECT_TRUE(alerts.empty()) << ::testing::PrintToString(alerts);
            EXPECT_EQ(of(number, "ZWOLN").text(), "Z");
            EXPECT_EQ(of(number, "TYTUB").text(), "041000");
        }
    }
    // The new title's dialog left with Esc: nothing moves and no failure is reported.
    {
        // After five cases n is 5, so this employee is number 55 and clashes neither with those
        // above nor with 59 below.
        const std::string number = "    5" + std::to_string(n++);
        person(number, " ", D(2023, 1, 1));
        on_employee(number);
        alerts.clear();
        in().push_keys({'T', key::Esc});
        hr::PRZENZLEC(c());
        EXPECT_TRUE(alerts.empty()) << ::testing::PrintToString(alerts);
        EXPECT_EQ(of(number, "ZWOLN").text(), " ");
    }
    // The disqualifying row is spelt out.
    person("    59", " ", D(2023, 1, 1));
    // Each value has a visible form in the alert: 0.5 becomes "0,500" and 1234.5 becomes
    // "1.234,50", with a comma for decimals and a point between thousands.
    history("    59", D(2024, 3, 1),
            {{"ETAT", Value::number(0.5, 3)}, {"GRWYNZAS", Value("A1 ")}, {"WYNZAS", Value::number(1234.5, 2)}});
    on_employee("    59");
    alerts.clear();
    // No key for the dialog is needed, since the history is checked before the new title is asked
    // for.
    in().push_keys({'T'});
    hr::PRZENZLEC(c());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("Data deza. 2024.03.01 Etat 0,500;Wynagrodzenie zasadnicze Grupa A1          Stawka "
                             "  1.234,50;"),
              std::string::npos)
        << rt::cp852_to_utf8(alerts[0]);
}

}  // namespace

namespace {

// The screen is taken before any key reaches the fields, so the description must be drawn on
// opening and not only after the position is edited.
TEST_F(Rehiring, TheDialogOpensWithThePositionsDescription) {
    dismissed("    22", D(2020, 5, 4), D(2024, 3, 31));
    today(D(2024, 4, 2));
    on_employee("    22");
    in().push_keys({'A', kSnap, key::Esc});
    hr::PONOPRZYJ(c());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Stanowisko: KIER   KIEROWNIK"), std::string::npos) << shots[0];
}

// Without the employer's short name the row still names the firm: its register refuses a row without a name.
TEST_F(Rehiring, ThePreviousEmploymentRowNamesTheFirmFromWhatTheEmployerDataHold) {
    // The record is taken, changed and made current again before the loop, so the last fallback
    // has a name to give in every case.
    hr::DataSetRecord set = hr::SETDRVRTAKE();
    set.text(7) = "FIRMA Z ZESTAWU DANYCH";
    hr::SETDRVRNEW(set);
    // The cases go down the order of preference: item 5, then item 1, then text 7 of the data set.
    // The first fills both items to show that item 5 wins. Each result is exactly 20 characters,
    // so "SKROT" is padded with 15 blanks and "NAZWA PLATNIKA LINIA 1" loses its last two
    // characters.
    const struct {
        const char* short_name;
        const char* payer_line;
        const char* expected;
    } cases[] = {
        {"SKROT", "NAZWA PLATNIKA", "SKROT               "},
        {"", "NAZWA PLATNIKA LINIA 1", "NAZWA PLATNIKA LINIA"},
        {"", "", "FIRMA Z ZESTAWU DANY"},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.expected);
        // The items are built anew on each pass, so a name from the case before cannot hide a
        // fallback that does not work.
        hr::Items pla = hr::INICKADPLA();
        pla[5] = Value(std::string(k.short_name));
        pla[1] = Value(std::string(k.payer_line));
        ASSERT_TRUE(hr::ZAPKADPLA(pla));
        hr::KADPLA(6, true);
        const std::string number = "    3" + std::to_string(n++);
        dismissed(number, D(2020, 5, 4), D(2024, 3, 31));
        today(D(2024, 4, 10));
        on_employee(number);
        in().push_keys({'A', key::PgDn});
        hr::PONOPRZYJ(c());
        ASSERT_EQ(of(number, "ZWOLN").text(), " ") << ::testing::PrintToString(alerts);
        const auto popz = rows_of("POPZ", number);
        ASSERT_EQ(popz.size(), 1u);
        EXPECT_EQ(field_at("POPZ", popz[0], "NAZWA").text(), k.expected);
    }
}

}  // namespace
