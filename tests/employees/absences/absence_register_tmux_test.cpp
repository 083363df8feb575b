// The absence register in the real program: F5 from the employee register; a start inside another absence is
// refused and nothing is written; a sickness absence that makes a chain of more than 182 days asks, "Rezygnacja"
// writes nothing, "Akceptacja" writes the row and the list shows it; "6 Kartoteki dodatkowe", "5 Absencje" reaches
// the same register.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/format/date_functions.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/value.hpp"
#include "support/dates.hpp"
#include "support/demo_program.hpp"
#include "worktime/calendar_tables.hpp"

namespace {

using rt::operator""_cp;
using rt::Value;
using testsupport::Tmux;

class AbsenceRegisterInProgram : public testsupport::DemoProgramTest {
protected:
    void SetUp() override {
        DemoProgramTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        append("PERSONEL.DBF", {{{"NREWID", Value("     1")},
                                 {"ZWOLN", Value(" ")},
                                 {"NAZWISKO", Value("KOWALSKI")},
                                 {"IMIE", Value("JAN")},
                                 {"KALEN", Value("1")},
                                 {"D_DEZA", Value(D(2010, 1, 4))}}});
        append("KALENGR.DBF",
               {{{"GRUPA", Value(hr::group_key("1"))}, {"NAZWA", Value("Etatowi")}, {"DOBRBG", Value::number(8, 2)}}});
        // June and July 2024: Monday to Friday 8-16, weekends free.
        std::vector<Row> days;
        for (rt::Date d = D(2024, 6, 1); d <= D(2024, 7, 31); d = d + 1) {
            const bool weekend = rt::fmt::dow(d) == 1 || rt::fmt::dow(d) == 7;
            days.push_back({{"GRUPA", Value(hr::group_key("1"))},
                            {"DZIEN", Value(d)},
                            {"GODZOD", Value::number(weekend ? 0 : 8, 2)},
                            {"GODZDO", Value::number(weekend ? 0 : 16, 2)},
                            {"TYP", Value(weekend ? "O" : " ")}});
        }
        append("KALEN.DBF", days);
        append("KODY.DBF", {{{"TYPKO", Value::integer(9)},
                             {"KOD", Value("CD")},
                             {"OPIS", Value("CHOROBA")},
                             {"LP", Value("001")},
                             {"AKTYWNY", Value(" ")}},
                            {{"TYPKO", Value::integer(9)},
                             {"KOD", Value("UW")},
                             {"OPIS", Value("URLOP WYPOCZYNKOWY")},
                             {"LP", Value("002")},
                             {"AKTYWNY", Value(" ")}},
                            // The kinds the program adds to a data set that lacks them, here at the end of the list.
                            {{"TYPKO", Value::integer(9)},
                             {"KOD", Value("KR")},
                             {"OPIS", Value("KREW/KRWIODAWSTWO")},
                             {"LP", Value("098")},
                             {"AKTYWNY", Value(" ")}},
                            {{"TYPKO", Value::integer(9)},
                             {"KOD", Value("WS")},
                             {"OPIS", Value("ODBIÓR ZA DZIEŃ WOLNY"_cp)},
                             {"LP", Value("099")},
                             {"AKTYWNY", Value(" ")}}});
        // A sickness absence of 161 days up to 9 June.
        append("ABSENC.DBF", {{{"NREWID", Value("     1")},
                               {"DATA1", Value(D(2024, 1, 1))},
                               {"DATA2", Value(D(2024, 6, 9))},
                               {"TYP_ABSEN", Value("CD")},
                               {"KODCH", Value("A ")},
                               {"DNI", Value::integer(161)},
                               {"ROZLICZ", Value::integer(0)}}});
    }
    int absences() { return static_cast<int>(records("ABSENC.DBF").size()); }
    // ROZLICZ of the first absence.
    std::string unsettled() { return records("ABSENC.DBF").at(0).at("ROZLICZ"); }
};

TEST_F(AbsenceRegisterInProgram, RefusalsWriteNothingAndAnAcceptedChainIsWritten) {
    Tmux t("dovur_absenc");
    ASSERT_TRUE(start(t));
    to_employees(t);
    if (HasFatalFailure()) return;
    t.keys("F5", 800);
    ASSERT_TRUE(t.wait_for("ABSENCJA PRACOWNIKA")) << t.pane();
    ASSERT_TRUE(t.wait_for("2024.01.01  2024.06.09  CHOROBA")) << t.pane();

    // A start inside the other absence.
    t.keys("D", 800);
    ASSERT_TRUE(t.wait_for("Dopisanie absencji")) << t.pane();
    EXPECT_NE(t.pane().find("│  Rodzaj absencji: [CD CHOROBA"), std::string::npos) << "under the dates\n" << t.pane();
    t.keys("20240305 Enter", 800);
    ASSERT_TRUE(t.wait_for("Data początku zawarta wewnątrz innej absencji")) << t.pane();
    t.keys("Enter", 400);
    EXPECT_EQ(absences(), 1);
    t.keys("Home", 200);

    // 10 June .. 9 July makes a chain of 191 days: asked; "Rezygnacja" keeps the form, nothing written.
    t.keys("20240610 Enter", 400);
    t.keys("20240709 Enter", 400);
    ASSERT_TRUE(t.wait_for("CD CHOROBA")) << t.pane();  // the kind: CD is the first
    t.keys("Down", 400);
    t.keys("A", 400);
    t.keys("PgDn", 800);
    ASSERT_TRUE(t.wait_for("182 dni okresu zasiłkowego")) << t.pane();
    EXPECT_NE(t.pane().find("miał 191 dni chorobowego."), std::string::npos) << t.pane();
    t.keys("Enter", 800);  // "Rezygnacja" is the default
    EXPECT_EQ(absences(), 1);
    ASSERT_TRUE(t.wait_for("Dopisanie absencji")) << t.pane();
    t.keys("PgDn", 800);
    ASSERT_TRUE(t.wait_for("182 dni okresu zasiłkowego")) << t.pane();
    t.keys("Right Enter", 800);  // "Akceptacja"
    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("2024.06.10  2024.07.09  CHOROBA")) << t.pane();
    EXPECT_NE(t.pane().find("A   30  176.00"), std::string::npos) << t.pane();
    EXPECT_EQ(absences(), 2);

    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("KARTOTEKA PRACOWNIKÓW")) << t.pane();
    quit(t);
}

// Child care kept in hours in 2024: the hours field comes into the form with the kind OZ, refuses 0, goes with
// the kind UW and comes back with OZ; the hours entered are the ones written.
TEST_F(AbsenceRegisterInProgram, ChildCareHoursFieldFollowsTheKind) {
    append("KODY.DBF", {{{"TYPKO", Value::integer(9)},
                         {"KOD", Value("OZ")},
                         {"OPIS", Value("OPIEKA NAD DZIECKIEM")},
                         {"LP", Value("003")},
                         {"AKTYWNY", Value(" ")}}});
    append("DANEROKU.DBF", {{{"NREWID", Value("     1")}, {"ROK", Value::integer(2024)}, {"ROPIEKADZ", Value("G")}}});
    append("POPS.DBF",
           {{{"NREWID", Value("     1")}, {"D_WYNZAS", Value(D(2010, 1, 4))}, {"ETAT", Value::number(1, 3)}}});
    Tmux t("dovur_abshours");
    ASSERT_TRUE(start(t));
    to_employees(t);
    if (HasFatalFailure()) return;
    t.keys("F5", 800);
    ASSERT_TRUE(t.wait_for("2024.01.01  2024.06.09  CHOROBA")) << t.pane();
    t.keys("D", 800);
    ASSERT_TRUE(t.wait_for("Dopisanie absencji")) << t.pane();
    t.keys("20240611 Enter", 400);
    t.keys("20240611 Enter", 400);
    ASSERT_TRUE(t.wait_for("CD CHOROBA")) << t.pane();
    EXPECT_EQ(t.pane().find("Ilość godzin"), std::string::npos) << t.pane();
    t.keys("Space Down Down Enter", 800);
    ASSERT_TRUE(t.wait_for("Ilość godzin:    0")) << t.pane();
    t.keys("Down 0 Enter", 800);
    ASSERT_TRUE(t.wait_for("Ilość godzin musi być większa od 0")) << t.pane();
    t.keys("Enter", 400);  // the reason read
    t.keys("Home C-y 6 Enter", 400);
    t.keys("Up Up", 400);
    t.keys("Space Up Enter", 800);  // UW: the field goes
    ASSERT_TRUE(t.wait_for("UW URLOP WYPOCZYNKOWY")) << t.pane();
    EXPECT_EQ(t.pane().find("Ilość godzin"), std::string::npos) << t.pane();
    t.keys("Space Down Enter", 800);  // OZ again: back with the hours the form began with
    ASSERT_TRUE(t.wait_for("Ilość godzin:    0")) << t.pane();
    t.keys("Down 6 Enter PgDn", 1200);
    t.keys("Escape", 800);  // the next row's form
    ASSERT_TRUE(t.wait_for("2024.06.11  2024.06.11  OPIEKA NAD DZIECKIEM")) << t.pane();
    const auto rows = this->rows("ABSENC.DBF", {"TYP_ABSEN", "DNI", "ARBG"});
    EXPECT_EQ(rows.back(), "OZ|1|6.00");
    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("KARTOTEKA PRACOWNIKÓW")) << t.pane();
    quit(t);
}

// The payroll-settlement keys in the program: Ctrl+F5 edits the settled days in the row, Alt+F5 takes a range
// picked with the number look-up.
TEST_F(AbsenceRegisterInProgram, SettlementKeys) {
    Tmux t("dovur_absroz");
    ASSERT_TRUE(start(t));
    to_employees(t);
    if (HasFatalFailure()) return;
    t.keys("F5", 800);
    ASSERT_TRUE(t.wait_for("2024.01.01  2024.06.09  CHOROBA")) << t.pane();
    // 100 of the 161 days settled: 61 left.
    t.keys("C-F5", 800);
    t.keys("C-u 100 Enter", 800);
    ASSERT_TRUE(t.wait_for("A  161    0.00     100")) << t.pane();
    EXPECT_EQ(unsettled(), "61");
    // Alt+F5 up to the end of last month, from the employee picked with Tab: the whole absence is settled.
    t.keys("M-F5", 800);
    ASSERT_TRUE(t.wait_for("Uznanie absencji za rozliczone:")) << t.pane();
    t.keys("Tab", 800);
    ASSERT_TRUE(t.wait_for("Podpowiedź dla pola Nr Ewidencyjny:")) << t.pane();
    ASSERT_TRUE(t.wait_for("     1 KOWALSKI             JAN")) << t.pane();
    t.keys("Enter", 800);
    ASSERT_TRUE(t.wait_for("Od nr ewid:      1")) << t.pane();
    t.keys("PgDn", 1500);
    ASSERT_TRUE(t.wait_for("A  161    0.00     161")) << t.pane();
    EXPECT_EQ(unsettled(), "0");
    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("KARTOTEKA PRACOWNIKÓW")) << t.pane();
    quit(t);
}

}  // namespace
