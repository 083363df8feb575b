// The date checks of the absence form, in their order, and the overlap test.
#include <gtest/gtest.h>

#include "absence_fixture.hpp"
#include "employees/absences/absence_checks.hpp"
#include "employees/absences/absence_limits.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/xbase/sets.hpp"

namespace {

// Tries the date rules of an absence on one employee hired on 2020-01-01, with a contract up to
// 2024-12-31 and one stored absence from 10 to 15 March 2024. The rules are called directly, where
// they return their texts, and then by name as KONDAB, which shows the text as an alert and
// answers with a logical value. A refusal rejects the date, while a warning lets it stand. The
// other absences are compared too, except for the row being changed, which is passed by its record
// number.
class AbsenceDates : public AbsenceFixture {
protected:
    void SetUp() override {
        AbsenceFixture::SetUp();
        history(D(2020, 1, 1), 1, D(2024, 12, 31));
        other = stored(D(2024, 3, 10), D(2024, 3, 15), "CD");
    }
    // Record number of the March absence. Passed as the row being changed, it is left out of the
    // overlap test; 0 in its place leaves nothing out.
    std::uint32_t other = 0;
};

TEST_F(AbsenceDates, EachCheckWithItsTextInOrder) {
    // Formatted with the settings in force, so the expected texts are not tied to one date format.
    const std::string hire = rt::fmt::dtoc(D(2020, 1, 1), rt::settings());
    const std::string contract = rt::fmt::dtoc(D(2024, 12, 31), rt::settings());
    // which is 1 for the start date and 2 for the end date; start matters only beside an end date.
    // An empty text means that no such answer is expected.
    struct Case {
        int which;
        rt::Date date, start;
        bool final_pass;
        std::string refusal, warning;
    } cases[] = {
        {1, {}, {}, false, "Pole musi byc wypełnione"_cp, ""},
        {2, {}, D(2024, 5, 1), false, "Pole musi byc wypełnione"_cp, ""},
        {2, D(2024, 4, 30), D(2024, 5, 1), false, "Data końca nie może być mniejsza od daty początku absencji"_cp, ""},
        // before the hire date: said before the end-before-start check would matter and before the overlaps
        {1, D(2019, 12, 31), {}, false, "Absencja przed przyjęciem do pracy ("_cp + hire + ")", ""},
        {2, D(2019, 12, 31), D(2019, 12, 1), false, "Absencja przed przyjęciem do pracy ("_cp + hire + ")", ""},
        {1, D(2020, 1, 1), {}, false, "", ""},
        // after the contract: a warning, the date stands; not in the final pass; an end date is not asked about
        {1, D(2025, 1, 2), {}, false, "", "Absencja po ukończeniu okresu obowiązywania umowy ("_cp + contract + ")"},
        {1, D(2025, 1, 2), {}, true, "", ""},
        {2, D(2025, 1, 2), D(2025, 1, 2), false, "", ""},
        // the other absence 10..15 March
        {1, D(2024, 3, 10), {}, false, "Data początku zawarta wewnątrz innej absencji"_cp, ""},
        {1, D(2024, 3, 15), {}, true, "Data początku zawarta wewnątrz innej absencji"_cp, ""},
        {1, D(2024, 3, 16), {}, false, "", ""},
        {2, D(2024, 3, 12), D(2024, 3, 1), false, "Data końca zawarta wewnątrz innej absencji"_cp, ""},
        {2, D(2024, 3, 20), D(2024, 3, 1), false, "Absencja obejmuje inną absencję"_cp, ""},
        {2, D(2024, 3, 9), D(2024, 3, 1), false, "", ""},
    };
    for (const Case& c : cases) {
        // The row number 0 lets the March absence count against every case. From 1 to 20 March
        // neither end lies within 10 to 15 March, yet the span encloses it, and that has a text of
        // its own. A missing text is turned into an empty one for the comparison.
        hr::DateCheck r = hr::check_absence_date(c.which, c.date, c.start, emp(), rows(), 0, c.final_pass);
        EXPECT_EQ(r.refusal.value_or(""), c.refusal) << c.which << " " << rt::fmt::dtos(c.date);
        EXPECT_EQ(r.warning.value_or(""), c.warning) << c.which << " " << rt::fmt::dtos(c.date);
    }
}

// 12 March lies inside the stored absence and 1 to 20 March encloses it, so these dates would be
// refused if the row were compared with itself. The last call passes 0 and gets that refusal.
TEST_F(AbsenceDates, TheRowBeingChangedIsNotAnotherAbsence) {
    EXPECT_FALSE(hr::check_absence_date(1, D(2024, 3, 12), {}, emp(), rows(), other, false).refusal);
    EXPECT_FALSE(hr::check_absence_date(2, D(2024, 3, 20), D(2024, 3, 1), emp(), rows(), other, false).refusal);
    EXPECT_EQ(hr::overlap_refusal(D(2024, 3, 1), D(2024, 3, 20), rows(), other), std::nullopt);
    EXPECT_EQ(hr::overlap_refusal(D(2024, 3, 1), D(2024, 3, 20), rows(), 0), "Absencja obejmuje inną absencję"_cp);
}

TEST_F(AbsenceDates, ByNameTheRefusalIsSaidAndTheWarningAccepts) {
    // The arguments name no employee, so the employee table has to stand on the right row before
    // KONDAB is called.
    auto& pw = area(150);
    pw.go_top();
    // Texts left from earlier steps would spoil the count of alerts below.
    alerts.clear();
    EXPECT_FALSE(call("KONDAB",
                      {rt::Value::integer(1), rt::Value(D(2024, 3, 11)), rt::Value(), rt::Value("D"), rt::Value(false)})
                     .logical());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Data początku zawarta wewnątrz innej absencji"_cp);
    alerts.clear();
    EXPECT_TRUE(
        call("KONDAB", {rt::Value::integer(1), rt::Value(D(2025, 2, 3)), rt::Value(), rt::Value("D"), rt::Value(false)})
            .logical());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("Absencja po ukończeniu okresu obowiązywania umowy"_cp), std::string::npos);
    // In mode "A" the current absence row is the one being changed.
    area(hr::kAbsencId).go_to(other);
    EXPECT_TRUE(
        call("KONDAB", {rt::Value::integer(1), rt::Value(D(2024, 3, 11)), rt::Value(), rt::Value("A"), rt::Value(true)})
            .logical());
}

TEST_F(AbsenceDates, ARightAlignedNumberFindsItsAbsences) {
    // The number is padded with five blanks on the left, and the absence below carries the same
    // padding; the two match only if the blanks are kept.
    employee("     7", D(2020, 1, 1));
    append(hr::kAbsencId, {{"NREWID", rt::Value("     7")},
                           {"DATA1", rt::Value(D(2024, 5, 6))},
                           {"DATA2", rt::Value(D(2024, 5, 10))},
                           {"TYP_ABSEN", rt::Value("UT")}});
    auto& pw = area(150);
    // The loop has no body: it only moves the table to the row of employee 7. The assertion after
    // it catches a run to the end of the table.
    for (pw.go_top(); !pw.eof() && pw.get("NREWID").text() != "     7"; pw.skip()) {}
    ASSERT_FALSE(pw.eof());
    // 8 May lies within 6 to 10 May, the only absence stored for this employee, so the refusal
    // shows that the padded number was matched.
    EXPECT_FALSE(
        call("KONDAB", {rt::Value::integer(1), rt::Value(D(2024, 5, 8)), rt::Value(), rt::Value("D"), rt::Value(false)})
            .logical());
    // 5 days of paternity leave and 10 adjoining make 15.
    EXPECT_EQ(hr::SPRLIMABS("     7", D(2024, 5, 11), D(2024, 5, 20), "UT", "  ").size(), 1u);
}

}  // namespace
