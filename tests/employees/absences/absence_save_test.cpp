// Saving and deleting absences: nothing written on a refusal, the leave settlement, the used-leave counters of the
// reference year, the payroll marks, and two processes adding overlapping absences at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "absence_fixture.hpp"
#include "catalog/opener.hpp"
#include "employees/absences/absence_save.hpp"
#include "runtime/format/date_functions.hpp"

namespace {

const std::string kOtherYear = "UWAGA! Zmiana absencji dotyczy roku innego niż bieżący."_cp;
const std::string kShiftF5 =
    ";Proszę zmienić ręcznie ilość urlopu do wykorzystania;w ubiegłych latach, w ewidencji urlopów (Shift+F5)"_cp;

class AbsenceSave : public AbsenceFixture {
protected:
    bool add(rt::Date from, rt::Date to, const std::string& kind, const std::string& kodch = "  ") {
        return hr::save_absence(kEmp, 0, {from, to, kind, kodch, {}, {}}, false, *ui);
    }
    bool change(std::uint32_t rec, rt::Date from, rt::Date to, const std::string& kind) {
        return hr::save_absence(kEmp, rec, {from, to, kind, "  ", {}, {}}, false, *ui);
    }
    std::uint32_t reccount() { return area(hr::kAbsencId).reccount(); }
    double used_hours() { return employee_field("POZOSTRBG").number(); }
};

TEST_F(AbsenceSave, ALimitAnsweredRezygnacjaWritesNothingAkceptacjaWritesTheRow) {
    stored(D(2024, 1, 1), D(2024, 6, 9), "CD", -1, 0, "A ");  // 161 days
    const auto before = reccount();
    ui->answers = {"Rezygnacja"};
    EXPECT_FALSE(hr::save_absence(kEmp, 0, {D(2024, 6, 10), D(2024, 7, 9), "CD", "A ", {}, {}}, false, *ui));
    EXPECT_EQ(reccount(), before);
    EXPECT_EQ(rows().size(), 1u);
    ASSERT_EQ(ui->questions.size(), 1u);
    EXPECT_NE(ui->questions[0].find("182 dni okresu"_cp), std::string::npos);

    ui->answers = {"Akceptacja"};
    EXPECT_TRUE(hr::save_absence(kEmp, 0, {D(2024, 6, 10), D(2024, 7, 9), "CD", "A ", {}, {}}, false, *ui));
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].start, D(2024, 6, 10));
    EXPECT_EQ(r[1].days, 30);
    EXPECT_EQ(r[1].unsettled, 30);
    EXPECT_EQ(r[1].hours, 22 * 8);  // the working days of 10 June .. 9 July
    EXPECT_EQ(r[1].kodch, "A ");
}

TEST_F(AbsenceSave, AnAbsenceWithoutAKindIsRefusedNewOrChanged) {
    const auto rec = stored(D(2024, 6, 3), D(2024, 6, 7), "CD", 5, 40);
    const auto before = reccount();
    EXPECT_FALSE(add(D(2024, 6, 10), D(2024, 6, 11), "  "));
    EXPECT_FALSE(change(rec, D(2024, 6, 3), D(2024, 6, 7), ""));
    EXPECT_EQ(reccount(), before);
    ASSERT_EQ(ui->refusals.size(), 2u);
    EXPECT_EQ(ui->refusals[0], "Nie podano rodzaju absencji"_cp);
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, "CD");
}

TEST_F(AbsenceSave, ShorteningBelowTheSettledDaysIsRefusedAndTheRowStays) {
    const auto rec = stored(D(2024, 6, 3), D(2024, 6, 7), "CD", 5, 40, "  ", 1);  // 4 days settled
    EXPECT_FALSE(change(rec, D(2024, 6, 3), D(2024, 6, 5), "CD"));
    ASSERT_EQ(ui->refusals.size(), 1u);
    EXPECT_EQ(ui->refusals[0],
              "Część absencji została już rozliczona w płacach;Nie można przeprowadzić takiej modyfikacji"_cp);
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].end, D(2024, 6, 7));
    EXPECT_EQ(r[0].days, 5);
    // Lengthening keeps the settled days: the new days are unsettled.
    EXPECT_TRUE(change(rec, D(2024, 6, 3), D(2024, 6, 9), "CD"));
    EXPECT_EQ(rows()[0].unsettled, 3);
}

TEST_F(AbsenceSave, AMissingCalendarIsSaidThroughTheAbsenceSeam) {
    // The calendar of group S ends with 2024; the days after it count as working days.
    const std::string missing = "Brak pełnego kalendarza dla grupy S!!!"_cp;
    alerts.clear();
    EXPECT_TRUE(add(D(2024, 12, 27), D(2025, 1, 3), "NN"));
    EXPECT_NE(std::find(ui->notices.begin(), ui->notices.end(), missing), ui->notices.end());
    EXPECT_EQ(std::find(alerts.begin(), alerts.end(), missing), alerts.end());
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].days, 6);
}

TEST_F(AbsenceSave, HiringModeTakesTheSettledDaysEntered) {
    EXPECT_TRUE(hr::save_absence(kEmp, 0, {D(2024, 6, 3), D(2024, 6, 7), "CD", "  ", 2, {}}, true, *ui));
    EXPECT_EQ(rows()[0].unsettled, 3);
}

TEST_F(AbsenceSave, LeaveUsedInFullIsRefused) {
    entitlement(D(2024, 1, 1), 26);
    set_employee_field("POZOSTRBG", rt::Value::number(208, 2));
    EXPECT_FALSE(add(D(2024, 6, 3), D(2024, 6, 4), "UW"));
    ASSERT_EQ(ui->refusals.size(), 1u);
    EXPECT_EQ(ui->refusals[0],
              "Pracownik wykorzystał już urlop w całości.;Proszę zweryfikować urlop należny;w ewidencji urlopów "
              "należnych;(Limit nieobecności) - Shift+F6"_cp);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(used_hours(), 208);
    // More than due already: said with the hours.
    set_employee_field("POZOSTRBG", rt::Value::number(212, 2));
    EXPECT_FALSE(add(D(2024, 6, 3), D(2024, 6, 4), "UW"));
    EXPECT_EQ(ui->refusals.back(),
              "Pracownik wykorzystał już więcej urlopu niż mu;przysługuje (-4 rbg). Proszę zweryfikować urlop "
              "należny;w ewidencji urlopów należnych (Limit nieobecności) - Shift+F6"_cp);
    // Giving leave back is never refused, however little is left.
    const auto rec = stored(D(2024, 5, 6), D(2024, 5, 7), "UW", 2, 16);
    EXPECT_TRUE(change(rec, D(2024, 5, 6), D(2024, 5, 6), "UW"));
    EXPECT_EQ(used_hours(), 204);
    EXPECT_TRUE(change(rec, D(2024, 5, 6), D(2024, 5, 6), "CD"));
    EXPECT_EQ(used_hours(), 196);
}

TEST_F(AbsenceSave, LeaveBeyondTheBalanceAcceptedStoresTheHoursAvailable) {
    entitlement(D(2024, 1, 1), 26);
    set_employee_field("POZOSTRBG", rt::Value::number(200, 2));
    ui->answers = {"Rezygnacja"};
    EXPECT_FALSE(add(D(2024, 6, 3), D(2024, 6, 4), "UW"));
    EXPECT_TRUE(rows().empty());
    ASSERT_EQ(ui->questions.size(), 1u);
    EXPECT_EQ(ui->questions[0], "Urlop przysługujący: 8;Urlop wprowadzony:   16"_cp);
    ui->answers = {"Akceptacja urlopu"};
    EXPECT_TRUE(add(D(2024, 6, 3), D(2024, 6, 4), "UW"));
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].hours, 8);
    EXPECT_EQ(rows()[0].days, 2);
    EXPECT_EQ(used_hours(), 208);
}

TEST_F(AbsenceSave, BeforeTwoThousandFourLeaveIsAskedInDays) {
    set_employee_field("ZWOLN", rt::Value("T"));
    set_employee_field("D_ZW", rt::Value(D(2003, 12, 31)));
    set_employee_field("D_DEZA", rt::Value(D(2000, 1, 1)));
    set_employee_field("POZOSTAJE", rt::Value::number(18, 0));
    entitlement(D(2003, 1, 1), 20);
    ui->answers = {"Rezygnacja"};
    EXPECT_FALSE(add(D(2003, 6, 2), D(2003, 6, 6), "UW"));
    ASSERT_EQ(ui->questions.size(), 1u);
    EXPECT_EQ(ui->questions[0],
              "Urlop przysługujący:   2;Urlop wprowadzony:     5;Różnica:              -3;Taka ilość urlopu nie "
              "przysługuje pracownikowi."_cp);
    EXPECT_TRUE(rows().empty());
    ui->answers = {"Akceptacja urlopu"};
    EXPECT_TRUE(add(D(2003, 6, 2), D(2003, 6, 6), "UW"));
    EXPECT_EQ(employee_field("POZOSTAJE").number(), 23);  // the dismissal year is the reference year
    EXPECT_EQ(used_hours(), 0);
}

TEST_F(AbsenceSave, CountersFollowLeaveOfTheReferenceYear) {
    entitlement(D(2024, 1, 1), 26);
    ASSERT_TRUE(add(D(2024, 6, 3), D(2024, 6, 4), "UW"));
    EXPECT_EQ(used_hours(), 16);
    ASSERT_TRUE(add(D(2024, 6, 5), D(2024, 6, 5), "UZ"));
    EXPECT_EQ(used_hours(), 24);
    EXPECT_EQ(employee_field("URLOPZ").number(), 1);
    EXPECT_EQ(employee_field("URLOPZRBG").number(), 8);
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    ASSERT_TRUE(change(r[0].recno, D(2024, 6, 3), D(2024, 6, 3), "UW"));
    EXPECT_EQ(used_hours(), 16);
    ASSERT_TRUE(hr::delete_absence(r[1].recno, *ui));
    EXPECT_EQ(used_hours(), 8);
    EXPECT_EQ(employee_field("URLOPZ").number(), 0);
    EXPECT_EQ(employee_field("URLOPZRBG").number(), 0);
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_TRUE(ui->notices.empty());

    // Outside the reference year: the counters stay and the user is told; an earlier year with the Shift+F5 hint.
    // (2023 and 2025 lie outside the fixture's calendar: that warning reaches the user too, and is not counted here.)
    auto no_calendar_warnings = [&] {
        std::erase_if(ui->notices, [](const std::string& n) { return n.starts_with("Brak pełnego kalendarza"_cp); });
    };
    ASSERT_TRUE(add(D(2023, 6, 5), D(2023, 6, 6), "UW"));
    no_calendar_warnings();
    EXPECT_EQ(used_hours(), 8);
    ASSERT_EQ(ui->notices.size(), 1u);
    EXPECT_EQ(ui->notices[0], kOtherYear + kShiftF5);
    ASSERT_TRUE(add(D(2025, 1, 7), D(2025, 1, 7), "UW"));
    no_calendar_warnings();
    EXPECT_EQ(used_hours(), 8);
    ASSERT_EQ(ui->notices.size(), 2u);
    EXPECT_EQ(ui->notices[1], kOtherYear);
    // Moved from last year into this one: taken off nowhere, said once, added now.
    r = rows();
    ASSERT_TRUE(change(r[0].recno, D(2024, 7, 1), D(2024, 7, 1), "UW"));
    no_calendar_warnings();
    EXPECT_EQ(used_hours(), 16);
    EXPECT_EQ(ui->notices.size(), 3u);
}

TEST_F(AbsenceSave, TheHoursCounterIsHeldInItsRangeWithAWarning) {
    const auto rec = stored(D(2024, 6, 3), D(2024, 6, 4), "UW", 2, 16);
    set_employee_field("POZOSTRBG", rt::Value::number(-990, 2));
    ASSERT_TRUE(hr::delete_absence(rec, *ui));
    EXPECT_EQ(used_hours(), -999);
    ASSERT_EQ(ui->notices.size(), 1u);
    EXPECT_EQ(ui->notices[0],
              "UWAGA! Został przekroczony limit minimalnej wielkości;określającej ilość urlopu pozostałego do "
              "wykorzystania.;Ilość urlopu pozostałego do wykorzystania;może nie być naliczona prawidłowo."_cp);
}

TEST_F(AbsenceSave, AnOverlapFoundUnderTheLockIsRefused) {
    stored(D(2024, 6, 3), D(2024, 6, 7), "CD");
    EXPECT_FALSE(add(D(2024, 6, 5), D(2024, 6, 10), "CD"));
    ASSERT_EQ(ui->refusals.size(), 1u);
    EXPECT_EQ(ui->refusals[0], "Data początku zawarta wewnątrz innej absencji"_cp);
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(AbsenceSave, PayrollMarks) {
    const auto rec = stored(D(2024, 6, 3), D(2024, 6, 9), "CD");
    auto& wa = area(hr::kAbsencId);
    wa.go_to(rec);
    EXPECT_FALSE(hr::set_settled_days(wa, -1, *ui));
    EXPECT_FALSE(hr::set_settled_days(wa, 8, *ui));
    EXPECT_EQ(ui->refusals, (std::vector<std::string>{"Wartość pola Rozlicz nie może być ujemna"_cp,
                                                      "Do rozliczenia jest więcej niż dni absencji"_cp}));
    EXPECT_TRUE(hr::set_settled_days(wa, 3, *ui));
    EXPECT_EQ(rows()[0].unsettled, 4);

    // Acknowledged up to 5 June: the days from the start to then count as settled.
    const auto uw = stored(D(2024, 6, 10), D(2024, 6, 14), "UW", 5, 40);
    EXPECT_EQ(hr::acknowledge_settled("", "", D(2024, 6, 11), "UW"), 0);
    EXPECT_EQ(rows()[1].unsettled, 3);
    EXPECT_EQ(rows()[0].unsettled, 4) << "another kind";
    EXPECT_EQ(hr::acknowledge_settled("", "", D(2024, 6, 30), ""), 0);
    EXPECT_EQ(rows()[0].unsettled, 0);
    EXPECT_EQ(rows()[1].unsettled, 0);
    (void)uw;
}

TEST_F(AbsenceSave, TwoProcessesAddingOverlappingAbsencesOneIsRefused) {
    ws().close_all();
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    auto child = [&](rt::Date from, rt::Date to) {
        pid_t pid = fork();
        if (pid != 0) return pid;
        close(go[1]);
        int status = 2;
        try {
            for (int id : {150, 151, 155, 157, 165, 171, 179}) hr::KELPOPEN(id, std::nullopt, "E");
            rt::memvars().declare_public("PRNTR") = rt::Value::number(5, 1);
            char x;
            (void)!read(go[0], &x, 1);
            ScriptedAbsenceUi quiet;
            status = hr::save_absence(kEmp, 0, {from, to, "CD", "  ", {}, {}}, false, quiet) ? 1 : 0;
        } catch (...) {}
        _exit(status);
    };
    pid_t a = child(D(2024, 6, 3), D(2024, 6, 7));
    pid_t b = child(D(2024, 6, 5), D(2024, 6, 12));
    close(go[0]);
    close(go[1]);  // both start
    int sa = 0, sb = 0;
    waitpid(a, &sa, 0);
    waitpid(b, &sb, 0);
    ASSERT_TRUE(WIFEXITED(sa) && WIFEXITED(sb));
    EXPECT_EQ(WEXITSTATUS(sa) + WEXITSTATUS(sb), 1) << WEXITSTATUS(sa) << " " << WEXITSTATUS(sb);
    ASSERT_TRUE(hr::KELPOPEN(hr::kAbsencId, std::nullopt, "E"));
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(ws().area(ws().area_of("ABSENC")).reccount(), 1u);
}

}  // namespace
