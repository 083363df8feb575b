// The statutory limits of an absence: benefit-period chains and the yearly sums, as SPRLIMABS reports them.
#include <gtest/gtest.h>

#include "absence_fixture.hpp"
#include "employees/absences/absence_limits.hpp"
#include "runtime/format/date_functions.hpp"

namespace {

// Checks which limit texts SPRLIMABS returns for a new absence beside those already stored, and
// tests the chain counter benefit_chain_days on its own. The small functions build the expected
// texts, so a case gives little more than the number of days or hours. run empties the absence
// table, stores the rows of one case, makes the call and compares the whole list, including its
// order. An empty list means that there is nothing to say.
std::string period(const std::string& text, int days, const std::string& tail) {
    return "Pracownik przekroczył "_cp + text + ";Po wprowadzeniu tej absencji pracownik będzie;miał "_cp +
           std::to_string(days) + " dni " + tail + ".";
}
std::string sick182(int d) { return period("182 dni okresu zasiłkowego"_cp, d, "chorobowego"); }
std::string sick270(int d) { return period("270 dni okresu zasiłkowego"_cp, d, "chorobowego"); }
// This text has no letters outside ASCII, so it needs no conversion to the code page, unlike the
// others.
std::string paternity(int d) { return period("2 tygodnie urlopu ojcowskiego", d, "urlopu ojcowskiego"); }
std::string care_days(int d) {
    return "W roku kalendarzowym przysługują 2 dni opieki nad dzieckiem.;Po wprowadzeniu tej absencji pracownik "
           "będzie;miał "_cp +
           std::to_string(d) + " dni opieki nad dzieckiem."_cp;
}
// The hours come as text because they may have a fraction: the cases expect "8.5" but "10",
// without trailing zeros.
std::string care_hours(int limit, const std::string& h) {
    return "W roku kalendarzowym przysługuje "_cp + std::to_string(limit) +
           " godz. opieki nad dzieckiem.;Po wprowadzeniu tej absencji pracownik będzie;miał "_cp + h +
           " godz. opieki nad dzieckiem."_cp;
}
std::string on_demand(int d) {
    return "W roku kalendarzowym przysługują tylko 4 dni;urlopu na żądanie.;Po wprowadzeniu tej absencji pracownik "
           "będzie;miał "_cp +
           std::to_string(d) + " dni urlopu na żądanie."_cp;
}
std::string care_allowance(int d) {
    return "W roku kalendarzowym przysługują tylko 60 dni;zasiłku opiekuńczego.;Po wprowadzeniu tej absencji "
           "pracownik będzie;miał "_cp +
           std::to_string(d) + " dni zasiłku opiekuńczego."_cp;
}
// Not a limit but a notice about the span itself; it comes before the text of a limit that is
// passed as well.
const std::string kMonthTurn =
    "Absencja nie powinna obejmować przełomu miesiąca;ze względu na trudność rozliczenia. Proszę zarejestrować;"
    "absencję oddzielnie na każdy miesiąc."_cp;

// The defaults suit the sickness cases: the code "A " in its two characters, and -1 days, which
// lets the fixture count calendar days. Other kinds give a blank code.
struct Stored {
    rt::Date from, to;
    const char* kind;
    const char* kodch = "A ";
    int days = -1;
    double hours = 0;
};
// from and to are the new absence, which is not stored itself. hours stays empty where the absence
// is counted in days.
struct Case {
    const char* what;
    std::vector<Stored> stored;
    rt::Date from, to;
    const char* kind;
    const char* kodch;
    std::optional<double> hours;
    std::vector<std::string> texts;
};

class AbsenceLimits : public AbsenceFixture {
protected:
    void run(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            auto& wa = area(hr::kAbsencId);
            // The table is shared by all cases of a test, so the rows of the case before are
            // deleted first, each under its own lock; otherwise they would count in the next sum.
            for (wa.go_top(); !wa.eof(); wa.skip()) {
                ASSERT_TRUE(wa.lock_record(0));
                wa.delete_record();
                wa.commit();
                wa.unlock_all();
            }
            for (const Stored& s : c.stored) stored(s.from, s.to, s.kind, s.days, s.hours, s.kodch);
            EXPECT_EQ(hr::SPRLIMABS(kEmp, c.from, c.to, c.kind, c.kodch, c.hours), c.texts) << c.what;
        }
    }
};

// Sickness chains allow a gap, while paternity leave has to adjoin: 1 to 10 June and 11 to 15 June
// make 15 days, but a start on 12 June begins anew. For maternity leave, 1 January to 19 May 2024
// is 140 days, exactly 20 weeks, and 6 more make 146.
TEST_F(AbsenceLimits, BenefitPeriods) {
    const rt::Date jan1 = D(2024, 1, 1), jun29 = D(2024, 6, 29);  // 181 days
    // Here the stored absence lies after the new one. The 10 days ending at may1 - 11 join its 180
    // days and make 190, while those ending at may1 - 91 are more than 60 days away and stand
    // alone.
    const rt::Date may1 = D(2024, 5, 1);
    // The distance runs from the end of one absence to the start of the next. A start 60 days
    // after 29 June continues the chain, 181 + 10 = 191 days, and one 61 days after does not. A
    // limit has to be exceeded: 181 + 1 = 182 brings no text. From 1 July 2023 to 16 March 2024
    // are 260 days, and 20 more make 280, for which only the higher limit is reported.
    run({
        {"a CD absence 60 days after the chain continues it",
         {{jan1, jun29, "CD"}},
         jun29 + 60,
         jun29 + 69,
         "CD",
         "A ",
         {},
         {sick182(191)}},
        {"61 days after: a new benefit period", {{jan1, jun29, "CD"}}, jun29 + 61, jun29 + 70, "CD", "A ", {}, {}},
        {"another sickness code breaks the chain", {{jan1, jun29, "CD"}}, jun29 + 1, jun29 + 10, "CD", "B ", {}, {}},
        {"CS chains with CD", {{jan1, jun29, "CS"}}, jun29 + 1, jun29 + 10, "CD", "A ", {}, {sick182(191)}},
        {"exactly 182 days asks nothing", {{jan1, jun29, "CD"}}, jun29 + 1, jun29 + 1, "CD", "A ", {}, {}},
        {"a CW chain of 200 days passes", {{jan1, jun29, "CW"}}, jun29 + 1, jun29 + 19, "CW", "A ", {}, {}},
        {"a CD chain of 200 days asks about 182",
         {{jan1, jun29, "CD"}},
         jun29 + 1,
         jun29 + 19,
         "CD",
         "A ",
         {},
         {sick182(200)}},
        {"above 270 only the 270 text",
         {{D(2023, 7, 1), D(2024, 3, 16), "CD"}},
         D(2024, 3, 17),
         D(2024, 4, 5),
         "CD",
         "A ",
         {},
         {sick270(280)}},
        {"a CW chain above 270",
         {{D(2023, 7, 1), D(2024, 3, 16), "CW"}},
         D(2024, 3, 17),
         D(2024, 4, 5),
         "CW",
         "A ",
         {},
         {sick270(280)}},
        {"a 10-day CD absence 90 days before a 200-day one stands alone",
         {{may1, may1 + 199, "CD"}},
         may1 - 100,
         may1 - 91,
         "CD",
         "A ",
         {},
         {}},
        {"the new absence before a chain it joins",
         {{may1, may1 + 179, "CD"}},
         may1 - 20,
         may1 - 11,
         "CD",
         "A ",
         {},
         {sick182(190)}},
        {"UT adjoining",
         {{D(2024, 6, 1), D(2024, 6, 10), "UT", "  "}},
         D(2024, 6, 11),
         D(2024, 6, 15),
         "UT",
         "  ",
         {},
         {paternity(15)}},
        {"UT one day apart",
         {{D(2024, 6, 1), D(2024, 6, 10), "UT", "  "}},
         D(2024, 6, 12),
         D(2024, 6, 16),
         "UT",
         "  ",
         {},
         {}},
        {"maternity of another kind does not chain",
         {{D(2024, 1, 1), D(2024, 5, 19), "M8", "  "}},
         D(2024, 5, 20),
         D(2024, 5, 25),
         "MZ",
         "  ",
         {},
         {}},
        {"maternity over 20 weeks",
         {{D(2024, 1, 1), D(2024, 5, 19), "MZ", "  "}},
         D(2024, 5, 20),
         D(2024, 5, 25),
         "MZ",
         "  ",
         {},
         {period("20 tygodni urlopu macierzyńskiego"_cp, 146, "urlopu macierzyńskiego"_cp)}},
    });
}

// The year of the new absence's start decides which days count. Of an OP absence from 2 December
// 2023 to 30 January 2024 the 30 days of January count; with 30 in March and the new one that
// makes 61.
TEST_F(AbsenceLimits, YearlySums) {
    // Friday 7 to Sunday 9 June 2024 holds one working day, so with the stored one the OZ sum is 2
    // and nothing is said. In the last case only 31 December falls in 2024: 59 + 1 = 60, just
    // within the limit.
    run({
        {"the third OZ day",
         {{D(2024, 3, 4), D(2024, 3, 5), "OZ", "  ", 2}},
         D(2024, 6, 3),
         D(2024, 6, 3),
         "OZ",
         "  ",
         {},
         {care_days(3)}},
        {"the second OZ day",
         {{D(2024, 3, 4), D(2024, 3, 4), "OZ", "  ", 1}},
         D(2024, 6, 3),
         D(2024, 6, 3),
         "OZ",
         "  ",
         {},
         {}},
        {"OZ of last year does not count",
         {{D(2023, 3, 6), D(2023, 3, 7), "OZ", "  ", 2}},
         D(2024, 6, 3),
         D(2024, 6, 3),
         "OZ",
         "  ",
         {},
         {}},
        {"OZ over a weekend counts working days",
         {{D(2024, 3, 4), D(2024, 3, 4), "OZ", "  ", 1}},
         D(2024, 6, 7),
         D(2024, 6, 9),
         "OZ",
         "  ",
         {},
         {}},
        {"the fifth UZ day",
         {{D(2024, 3, 4), D(2024, 3, 7), "UZ", "  ", 4}},
         D(2024, 6, 3),
         D(2024, 6, 3),
         "UZ",
         "  ",
         {},
         {on_demand(5)}},
        {"the 61st OP day",
         {{D(2024, 2, 1), D(2024, 3, 31), "OP", "  ", 60}},
         D(2024, 6, 3),
         D(2024, 6, 3),
         "OP",
         "  ",
         {},
         {care_allowance(61)}},
        {"OP begun the year before counts its days in this year",
         {{D(2023, 12, 2), D(2024, 1, 30), "OP", "  ", 60}, {D(2024, 3, 1), D(2024, 3, 30), "OP", "  ", 30}},
         D(2024, 6, 3),
         D(2024, 6, 3),
         "OP",
         "  ",
         {},
         {care_allowance(61)}},
        {"the new OP absence counts its part in its start's year",
         {{D(2024, 2, 1), D(2024, 3, 30), "OP", "  ", 59}},
         D(2024, 12, 31),
         D(2025, 1, 10),
         "OP",
         "  ",
         {},
         {}},
    });
}

TEST_F(AbsenceLimits, ChildCareInHoursByTheFte) {
    child_care_in_hours(2024);
    // Half time gives 16 x 0.5 = 8 hours for the year. With 5 stored, 3 more reach 8 and pass;
    // with 6 stored, 2.5 more make 8.5 and are reported.
    history(D(2020, 1, 1), 0.5);
    run({
        {"within 16 x 0.5",
         {{D(2024, 3, 4), D(2024, 3, 4), "OZ", "  ", 1, 5}},
         D(2024, 6, 3),
         D(2024, 6, 3),
         "OZ",
         "  ",
         3.0,
         {}},
        {"over 16 x 0.5",
         {{D(2024, 3, 4), D(2024, 3, 4), "OZ", "  ", 1, 6}},
         D(2024, 6, 3),
         D(2024, 6, 3),
         "OZ",
         "  ",
         2.5,
         {care_hours(8, "8.5")}},
        {"over a month's turn: the notice first",
         {{D(2024, 3, 4), D(2024, 3, 4), "OZ", "  ", 1, 6}},
         D(2024, 5, 31),
         D(2024, 6, 3),
         "OZ",
         "  ",
         4.0,
         {kMonthTurn, care_hours(8, "10")}},
    });
    // This row is valid from a later date than the one with 0.5 and so decides for June 2024. It
    // is added only now because the cases above need the 0.5.
    history(D(2024, 1, 1), 0.3);  // 4.8 hours, rounded up to 5
    // Nothing is stored in these cases, so the new hours stand alone against the limit: 5 reach it
    // and pass, 6 exceed it.
    run({
        {"16 x 0.3 is 5", {}, D(2024, 6, 3), D(2024, 6, 3), "OZ", "  ", 5.0, {}},
        {"6 hours of 5", {}, D(2024, 6, 3), D(2024, 6, 3), "OZ", "  ", 6.0, {care_hours(5, "6")}},
    });
}

// The arguments are the spans, the position of the new absence counted from 0, and the greatest
// distance at which two spans still chain. No tables are needed, so the test runs without the
// fixture.
TEST(BenefitChain, TheChainHoldingTheNewAbsence) {
    const rt::Date d = D(2024, 1, 1);
    // Newest first or not, overlapping or not: the chain is counted from the spans in start order.
    EXPECT_EQ(hr::benefit_chain_days({{d, d + 9}, {d + 20, d + 29}}, 1, 60), 20);
    EXPECT_EQ(hr::benefit_chain_days({{d + 20, d + 29}, {d, d + 9}}, 1, 60), 20);
    // The second span starts 11 days after the first ends. With 60 allowed the two make 20 days,
    // as above; with 1 allowed the new one stands alone with its 10.
    EXPECT_EQ(hr::benefit_chain_days({{d, d + 9}, {d + 20, d + 29}}, 1, 1), 10);
    // The second span starts the day after the first ends, so 10 + 2 = 12; the third is far off
    // and does not count.
    EXPECT_EQ(hr::benefit_chain_days({{d, d + 9}, {d + 10, d + 11}, {d + 200, d + 201}}, 0, 1), 12);
    // A position beyond the end of the list gives 0.
    EXPECT_EQ(hr::benefit_chain_days({{d, d + 9}}, 3, 1), 0);
}

}  // namespace
