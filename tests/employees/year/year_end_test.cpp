// The year-end balance rows worked out by hand, the additional leave carried over as a state table, the copy that
// is never written twice, and the seniority and leave verifications of one employee.
#include <gtest/gtest.h>

#include "catalog/locks.hpp"
#include "employees/year/year_end.hpp"
#include "support/rows.hpp"
#include "worktime/generation.hpp"
#include "year_fixture.hpp"

namespace {

// Checks the year functions on small tables: person(), row() and absence() put the input into
// PRACOW, URLOP and ABSENC, a function runs, and the resulting rows are compared whole. Employees
// share the tables within a test, so a case takes its own number or removes what the case before
// it wrote. WERYURLOP() and WERYSTAZ() are given no number and work on the employee PRACOW stands
// on, so go_to() has to come before them. DOPISZBZ(), DOPISZURLDOD() and carry_additional() get
// the number as an argument.
class YearEnd : public YearFixture {};

// Input for row(). Days and hours are stored as given, so a case can make them disagree, like the
// balance of 2 days and 20 hours.
struct LeaveIn {
    rt::Date date;
    const char* code;
    int days;
    double hours;
    bool by_hand = false;
};
// Input for absence(). Days and hours stand for the whole span, also when it crosses the end of a
// year.
struct AbsenceIn {
    rt::Date from, to;
    const char* kind;
    int days;
    double hours;
};

TEST_F(YearEnd, BalanceRowsWorkedOutByHand) {
    ASSERT_GT(hr::generate_year("S", 2004, {}), 0);
    ASSERT_GT(hr::generate_year("S", 2005, {}), 0);
    using S = std::vector<Short>;
    struct Case {
        const char* name;
        rt::Date hire, dismissed;
        std::vector<LeaveIn> leave;
        std::vector<AbsenceIn> absences;
        // Balances are written for first up to last - 1: 2005 and 2006 give the row of 2005-12-31
        // and none for 2006.
        int first, last;
        S expected;  // every BZ row of the employee afterwards
    };
    const rt::Date hired = D(2000, 3, 1);
    // Before 2004 the sum is in days: 5 + 40 + 3 - 10 = 38. From 2004 it is in hours, and the days
    // follow at 8 hours each, cut toward zero: 10 days become 80 hours, and 80 + 320 - 16 = 384
    // gives 48; 20 + 208 + 16 - 40 = 204 gives 25, not 25.5; 208 - 300 = -92 gives -11. EU is
    // added in 2005 and subtracted in 2009: 20 + 320 - 16 = 324.
    const Case cases[] = {
        {"days before 2004: balance + greater UN + additional - used days",
         hired,
         {},
         {{D(2001, 12, 31), "BZ", 5, 0}, {D(2002, 1, 1), "UN", 40, 0}, {D(2002, 5, 1), "UD", 3, 0}},
         {{D(2002, 6, 3), D(2002, 6, 14), "UW", 10, 0}},
         2002,
         2003,
         S{{D(2001, 12, 31), 5, 0, false}, {D(2002, 12, 31), 38, 0, false}}},
        {"a 2003 balance in days becomes hours in 2004",
         hired,
         {},
         {{D(2003, 12, 31), "BZ", 10, 0}, {D(2004, 1, 1), "UN", 40, 320}},
         {{D(2004, 3, 1), D(2004, 3, 2), "UZ", 2, 16}},
         2004,
         2005,
         S{{D(2003, 12, 31), 10, 0, false}, {D(2004, 12, 31), 48, 384, false}}},
        {"UN as 26 days x 8 above its own hours; EU raises it in 2005",
         hired,
         {},
         {{D(2004, 12, 31), "BZ", 2, 20}, {D(2005, 1, 1), "UN", 1, 8}, {D(2005, 6, 1), "EU", 2, 16}},
         {{D(2005, 7, 4), D(2005, 7, 8), "UW", 5, 40}},
         2005,
         2006,
         S{{D(2004, 12, 31), 2, 20, false}, {D(2005, 12, 31), 25, 204, false}}},
        {"EU lowers it from 2009",
         hired,
         {},
         {{D(2008, 12, 31), "BZ", 2, 20}, {D(2009, 1, 1), "UN", 40, 320}, {D(2009, 6, 1), "EU", 2, 16}},
         {},
         2009,
         2010,
         S{{D(2008, 12, 31), 2, 20, false}, {D(2009, 12, 31), 40, 324, false}}},
        {"a negative balance is kept",
         hired,
         {},
         {{D(2005, 1, 1), "UN", 1, 8}},
         {{D(2005, 1, 3), D(2005, 3, 4), "UW", 45, 300}},
         2005,
         2006,
         S{{D(2005, 12, 31), -11, -92, false}}},
        {"a negative balance is 0 with months of unpaid leave",
         hired,
         {},
         {{D(2005, 1, 1), "UN", 1, 8}},
         {{D(2005, 1, 3), D(2005, 3, 4), "UW", 45, 300}, {D(2005, 6, 1), D(2005, 9, 30), "UB", 88, 0}},
         2005,
         2006,
         S{{D(2005, 12, 31), 0, 0, false}}},
        {"a BZ row entered by hand stays",
         hired,
         {},
         {{D(2005, 1, 1), "UN", 40, 320}, {D(2005, 12, 31), "BZ", 99, 792, true}},
         {},
         2005,
         2006,
         S{{D(2005, 12, 31), 99, 792, true}}},
        {"hired in the year: no opening balance, a row before the hire ignored",
         D(2005, 3, 1),
         {},
         {{D(2004, 12, 31), "BZ", 10, 80}, {D(2005, 3, 1), "UN", 40, 320}},
         {},
         2004,
         2006,
         S{{D(2004, 12, 31), 10, 80, false}, {D(2005, 12, 31), 40, 320, false}}},
        {"an absence from the year before counts with its days in the year",
         hired,
         {},
         {{D(2005, 1, 1), "UN", 40, 320}},
         {{D(2004, 12, 27), D(2005, 1, 7), "UW", 9, 72}},
         2005,
         2006,
         S{{D(2005, 12, 31), 35, 280, false}}},
        {"nothing from the dismissal year on",
         hired,
         D(2005, 6, 30),
         {{D(2004, 1, 1), "UN", 40, 320}, {D(2005, 1, 1), "UN", 40, 320}},
         {},
         2004,
         2006,
         S{{D(2004, 12, 31), 40, 320, false}}},
    };
    int n = 100;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Three blanks and three digits, the full width of NREWID: rows_of() compares the number
        // as stored, blanks included.
        const std::string number = "   " + std::to_string(++n);
        person(number, k.hire, D(1990, 1, 1), "M", k.dismissed);
        for (const LeaveIn& l : k.leave) row(number, l.date, l.code, l.days, l.hours, l.by_hand);
        // Of the absence over New Year the days from 3 to 7 January 2005 count, 5 days and 40
        // hours, which leaves 35 and 280. The 9 days stored in the row are not what is deducted.
        for (const AbsenceIn& a : k.absences) absence(number, a.from, a.to, a.kind, a.days, a.hours);
        // True also when there is nothing to write, as with the BZ row entered by hand: its 99
        // days stay although the entitlement alone would give 40.
        EXPECT_TRUE(hr::DOPISZBZ(number, k.hire, k.dismissed, k.first, k.last, 8));
        EXPECT_EQ(rows_of(number, "BZ "), k.expected);
    }
}

// The second run meets the rows of the first, so a repeat that appended them again or carried a
// balance twice would show as a difference.
TEST_F(YearEnd, ALeaveVerificationRunTwiceGivesTheSameRows) {
    person("   301", D(2020, 3, 1), D(2010, 1, 1));
    row("   301", D(2023, 12, 31), "BZ", 3, 24);
    absence("   301", D(2024, 7, 1), D(2024, 7, 5), "UW", 5, 40);
    go_to("   301");
    // The entitlement is written for both years but the balance for 2024 alone, since 2025 is the
    // last year given.
    ASSERT_TRUE(hr::WERYURLOP(true, true, 2024, 2025));
    const std::vector<Row> once = rows();
    go_to("   301");
    ASSERT_TRUE(hr::WERYURLOP(true, true, 2024, 2025));
    EXPECT_EQ(rows(), once);
    // 26 days of 2024 and of 2025; the BZ of 2024: 24 + 208 - 40.
    EXPECT_EQ(rows_of("   301", "UN "),
              (std::vector<Short>{{D(2024, 1, 1), 26, 208, false}, {D(2025, 1, 1), 26, 208, false}}));
    EXPECT_EQ(rows_of("   301", "BZ "),
              (std::vector<Short>{{D(2023, 12, 31), 3, 24, false}, {D(2024, 12, 31), 24, 192, false}}));
}

TEST_F(YearEnd, ACopyIsWrittenOnceIntoADeletedRecord) {
    person("   401", D(2020, 1, 1), D(2020, 1, 1));
    row("   499", D(2020, 1, 1), "UD", 1, 0);
    auto& wa = area("URLOP");
    // row() leaves URLOP on the record it has just appended, so this is the record of employee
    // 499.
    const std::uint32_t freed = wa.recno();
    ASSERT_TRUE(wa.lock_record(freed));
    hr::CZYSCREK();
    wa.delete_record();
    wa.commit();
    wa.unlock_all();
    // Taken after the deletion: a DBF table counts its deleted records too, so the same number
    // later means that the freed record was used and none was appended.
    const std::uint32_t count = wa.reccount();

    const hr::LeaveCopy copy{"UD", 3, 0, "urlop szkoleniowy"};
    EXPECT_TRUE(hr::DOPISZURLDOD("   401", D(2025, 1, 1), copy));
    // The employee, date, code and days are already there, so the second call returns false and
    // writes nothing.
    EXPECT_FALSE(hr::DOPISZURLDOD("   401", D(2025, 1, 1), copy));
    EXPECT_EQ(wa.reccount(), count);
    EXPECT_EQ(record_of("   401", D(2025, 1, 1), "UD "), freed);
    // The row of 499 is gone from the list because its record now holds the copy, description
    // included.
    EXPECT_EQ(rows(), (std::vector<Row>{{"   401", "UD ", D(2025, 1, 1), 3, 0, false, "urlop szkoleniowy"}}));
    // Another number of days is another row.
    EXPECT_TRUE(hr::DOPISZURLDOD("   401", D(2025, 1, 1), {"UD", 2, 0, "urlop szkoleniowy"}));
    EXPECT_EQ(rows_of("   401", "UD ").size(), 2u);
}

TEST_F(YearEnd, AdditionalLeaveCarriedOverByTheAnswers) {
    // A woman and a man, each with 3 days of additional leave of 2024 to carry; rows that are not carried: the
    // entitlement, the balance, the cash equivalent, a row settled in hours, one before the hire, one of 2023.
    for (const auto& [number, sex] : {std::pair{"   201", "K"}, std::pair{"   202", "M"}}) {
        // Four of the rows below have the code UD and one of them qualifies, hence 4 UD rows
        // without a copy and 5 with it in the checks at the end.
        person(number, D(2024, 3, 1), D(2015, 1, 1), sex);
        row(number, D(2024, 5, 1), "UD", 3, 0);
        row(number, D(2024, 3, 1), "UN", 20, 160);
        row(number, D(2024, 12, 31), "BZ", 2, 16);
        row(number, D(2024, 6, 1), "EU", 1, 8);
        row(number, D(2024, 7, 1), "UD", 2, 16, false, "G");
        row(number, D(2024, 2, 1), "UD", 4, 0);
        row(number, D(2023, 5, 1), "UD", 5, 0);
    }
    // The employee number appears without its leading blanks, and the opening word follows PLEC.
    const std::string woman =
        "Pracownicy 201 NOWAK ANNA;przysługiwał urlop dodatkowy w wysokości 3 dni.;Czy przenieść wartość tego "
        "urlopu na następny rok?"_cp;
    const std::string man =
        "Pracownikowi 202 NOWAK JAN;przysługiwał urlop dodatkowy w wysokości 3 dni.;Czy przenieść wartość tego "
        "urlopu na następny rok?"_cp;
    struct Case {
        const char* name;
        // The answer in force: 1 yes, 2 yes for all, 3 no, 4 no for all, 0 stopped. With 1 or 3 it
        // is offered as the default of the next question and replaced by the reply; with 2, 4 or 0
        // no question is asked.
        int mode;
        std::vector<int> answers;
        std::vector<std::string> asked;  // the questions, with their default answer
        std::vector<int> modes;          // after each employee
        std::vector<bool> carried;
    };
    const Case cases[] = {
        {"yes, then no", 1, {1, 3}, {"1 " + woman, "1 " + man}, {1, 3}, {true, false}},
        {"yes for all", 1, {2}, {"1 " + woman}, {2, 2}, {true, true}},
        {"no, then yes", 3, {3, 1}, {"3 " + woman, "3 " + man}, {3, 1}, {false, true}},
        {"no for all", 1, {4}, {"1 " + woman}, {4, 4}, {false, false}},
        {"Esc stops", 1, {0}, {"1 " + woman}, {0, 0}, {false, false}},
        {"carrying for all already", 2, {}, {}, {2, 2}, {true, true}},
        {"stopped already", 0, {}, {}, {0, 0}, {false, false}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Removes the copies dated 1 January 2025 that the previous case left, so the row counts
        // start from 4 again. The search begins anew after each deletion, because record_of()
        // passes over deleted records and ends the loop with 0.
        for (const char* number : {"   201", "   202"})
            for (std::uint32_t rec = record_of(number, D(2025, 1, 1), "UD "); rec != 0;
                 rec = record_of(number, D(2025, 1, 1), "UD ")) {
                auto& wa = area("URLOP");
                wa.go_to(rec);
                ASSERT_TRUE(wa.lock_record(rec));
                wa.delete_record();
                wa.commit();
                wa.unlock_all();
            }
        std::vector<std::string> asked;
        std::size_t next = 0;
        int mode = k.mode;
        std::vector<int> modes;
        for (const char* number : {"   201", "   202"}) {
            // The result is true for a refusal and for Esc as well. What was decided is seen in
            // mode, which is passed on from the woman to the man.
            EXPECT_TRUE(hr::carry_additional(2025, number, mode, [&](const std::string& text, int deflt) {
                asked.push_back(std::to_string(deflt) + " " + text);
                // Once the answers run out the reply is -1. The question is recorded before that,
                // so one too many fails the comparison of asked.
                return next < k.answers.size() ? k.answers[next++] : -1;
            }));
            modes.push_back(mode);
        }
        EXPECT_EQ(asked, k.asked);
        EXPECT_EQ(modes, k.modes);
        EXPECT_EQ(rows_of("   201", "UD ").size(), k.carried[0] ? 5u : 4u);
        EXPECT_EQ(rows_of("   202", "UD ").size(), k.carried[1] ? 5u : 4u);
        // The counts say nothing about the date, so this checks that the copy lies on the first
        // day of the new year.
        if (k.carried[0]) {
            EXPECT_EQ(record_of("   201", D(2025, 1, 1), "UD ") != 0, true);
        }
    }
}

TEST_F(YearEnd, SeniorityFromThePreviousEmployment) {
    struct Job {
        rt::Date from, to;
        // Stored in STAZ: "F" moves both start dates back, "O" the total one alone.
        const char* kind;
    };
    struct Case {
        const char* name;
        std::vector<Job> jobs;
        rt::Date total, in_firm;
    };
    const rt::Date hire = D(2026, 3, 1);
    // The start is the hire moved back by the length of the job: 2020 has 366 days, so 2026-03-01
    // becomes 2025-02-28. The job ending on 2026-02-28 touches the hire, so its own first day
    // comes out.
    const Case cases[] = {
        {"none", {}, hire, hire},
        {"counted in total only", {{D(2010, 9, 1), D(2026, 2, 28), "O"}}, D(2010, 9, 1), hire},
        {"counted in the firm too", {{D(2020, 1, 1), D(2020, 12, 31), "F"}}, hire - 366, hire - 366},
    };
    int n = 500;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string number = "   " + std::to_string(++n);
        person(number, hire, {});
        auto& popz = area("POPZ");
        for (const Job& j : k.jobs) {
            testsupport::append_row(popz, {{"NREWID", rt::Value(number)},
                                           {"DATAP", rt::Value(j.from)},
                                           {"DATAZ", rt::Value(j.to)},
                                           {"STAZ", rt::Value(j.kind)}});
        }
        go_to(number);
        EXPECT_TRUE(hr::WERYSTAZ());
        auto& wa = area("PRACOW");
        EXPECT_EQ(wa.get_date(wa.field_index("D_ST")), k.total);
        EXPECT_EQ(wa.get_date(wa.field_index("D_ST_Z")), k.in_firm);
        // The record must not stay locked after the dates are written, or other stations could not
        // change the employee.
        EXPECT_FALSE(wa.is_locked(wa.recno()));
    }
}

TEST_F(YearEnd, SeniorityOfAnEmployeeAnotherStationHoldsStaysAsItWas) {
    person("   601", D(2026, 3, 1), D(2026, 3, 1));
    auto& popz = area("POPZ");
    testsupport::append_row(popz, {{"NREWID", rt::Value("   601")},
                                   {"DATAP", rt::Value(D(2010, 9, 1))},
                                   {"DATAZ", rt::Value(D(2026, 2, 28))},
                                   {"STAZ", rt::Value("O")}});
    go_to("   601");
    // The record to hold is the current one, so this has to follow go_to().
    auto other = hold("PRACOW", area("PRACOW").recno());
    ASSERT_TRUE(other->taken());
    // The job would move D_ST to 2010-09-01. With the record held, the caller gets false, the user
    // one message, and the old date stays.
    EXPECT_FALSE(hr::WERYSTAZ());
    EXPECT_EQ(alerts, std::vector<std::string>{"Nie udało się zaktualizować stażu pracownika"_cp});
    other.reset();
    auto& wa = area("PRACOW");
    wa.go_to(wa.recno());
    EXPECT_EQ(wa.get_date(wa.field_index("D_ST")), D(2026, 3, 1));
}

}  // namespace
