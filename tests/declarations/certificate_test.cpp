// The work certificate's content on small data sets: the refusals, the start of a common certificate, the
// work-time rows and earlier positions, leaves counted in parts, used leave, childcare release, payroll sums,
// non-contributory days, the user-defined registers' lines and the employment periods.
#include <gtest/gtest.h>

#include "certificate_fixture.hpp"
#include "runtime/format/number.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"

namespace {

using rt::operator""_cp;
using rt::Value;

// Adds two row builders to the certificate fixture; the tests below fill small tables, ask for a
// certificate and compare its SWP_ variables.
class CertificateContent : public CertificateFixture {
protected:
    // The history rows carry just a code; the certificate prints the OPIS text of the KODY row
    // that has this code under type 11.
    void position(const char* code, const char* text) {
        add("KODY",
            {{"TYPKO", Value::integer(11)}, {"KOD", Value(code)}, {"OPIS", Value(text)}, {"AKTYWNY", Value(" ")}});
    }
    // Days and hours are stored side by side, because the used leave is counted from days before
    // 2004 and from hours after that.
    void leave_row(const std::string& number, const char* code, rt::Date at, int days, double hours) {
        add("URLOP", {{"NREWID", Value(number)},
                      {"KODU", Value(code)},
                      {"DURLOD", Value(at)},
                      {"DNIU", Value::integer(days)},
                      {"RBGU", Value::number(hours, 2)}});
    }
};

// A missing row and a row with a wrong end are told apart by the message, whereas an empty
// dismissal date and a different one, such as 2020-05-31, share the same message.
TEST_F(CertificateContent, TheEndDateNeedsAHistoryRowThatEndsTheEmploymentOnIt) {
    const struct {
        const char* name;
        bool row;
        rt::Date row_end;
        const char* refusal;
    } cases[] = {
        {"no history row", false, {}, "W historii zatrudnienia brak danych na dzień 2020.06.30"},
        {"no dismissal date",
         true,
         {},
         "W historii zatrudnienia brak informacji o dacie zwolnienia na dzień 2020.06.30"},
        {"another dismissal date", true, D(2020, 5, 31),
         "W historii zatrudnienia brak informacji o dacie zwolnienia na dzień 2020.06.30"},
        {"the dismissal date", true, D(2020, 6, 30), nullptr},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case has its own employee, so a history row of one case cannot satisfy the next.
        const std::string number = "    1" + std::to_string(n++);
        dismissed(number);
        if (k.row) row(number, D(2015, 1, 1), 1, k.row_end);
        // With both dates empty the end is taken from the employee, which is why the messages and
        // SWP_ZWOL name 2020.06.30.
        const hr::PreparedCertificate p = hr::prepare_certificate({}, {});
        if (k.refusal) {
            // Checked with ASSERT because the next line dereferences the refusal.
            ASSERT_TRUE(p.refusal);
            EXPECT_EQ(rt::cp852_to_utf8(*p.refusal), k.refusal);
        } else {
            EXPECT_FALSE(p.refusal);
            EXPECT_EQ(var(p.certificate, "SWP_ZWOL"), "2020.06.30");
            EXPECT_EQ(var(p.certificate, "SWP_DATA"), "2020.06.30");
        }
    }
}

// The common certificate walks back over a period that ended the day before the hire and over rows without a
// dismissal date, and stops at a gap; a single period starts where it is told.
TEST_F(CertificateContent, ACommonCertificateWalksBackOverAdjoiningPeriods) {
    const std::string number = "     1";
    dismissed(number);
    // Ends on 2009-06-30, half a year before the next row, so the walk back stops short of it.
    row(number, D(2008, 1, 1), 1, D(2009, 6, 30));
    // Has no dismissal date, so it is taken to last until the day before the next row: 2012-02-29,
    // as 2012 is a leap year.
    row(number, D(2010, 1, 1), 1);
    row(number, D(2012, 3, 1), 0.5, D(2014, 12, 31));
    row(number, D(2015, 1, 1), 1, D(2020, 6, 30));

    const hr::WorkCertificate common = certificate();
    EXPECT_EQ(var(common, "SWP_DEZA"), "2010.01.01");
    // In SWP_1kf the k is the row, newest first, and f is the fraction, the start or the end. The
    // fourth row is asked for to show that it stays empty.
    const std::vector<std::string> rows = {var(common, "SWP_111"), var(common, "SWP_112"), var(common, "SWP_113"),
                                           var(common, "SWP_121"), var(common, "SWP_122"), var(common, "SWP_123"),
                                           var(common, "SWP_131"), var(common, "SWP_132"), var(common, "SWP_133"),
                                           var(common, "SWP_141")};
    EXPECT_EQ(rows, (std::vector<std::string>{"1.000", "2015.01.01", "2020.06.30", "0.500", "2012.03.01", "2014.12.31",
                                              "1.000", "2010.01.01", "2012.02.29", ""}));

    // Given a start date, the certificate covers that period alone, so the second work-time row is
    // empty although an adjoining period exists.
    const hr::WorkCertificate single = certificate(D(2015, 1, 1));
    EXPECT_EQ(var(single, "SWP_DEZA"), "2015.01.01");
    EXPECT_EQ(var(single, "SWP_121"), "");
    // An employee hired again: the common certificate of the earlier periods walks back from the day after the
    // end it is given.
    const std::string again = "    12";
    // The employee is employed again since 2016-03-01, so the end of the earlier periods cannot
    // come from the personal record and is passed in.
    person(again, " ", D(2016, 3, 1));
    on_employee(again);
    row(again, D(2010, 1, 1), 1, D(2014, 12, 31));
    row(again, D(2015, 1, 1), 1, D(2016, 1, 31));
    row(again, D(2016, 3, 1), 1);
    // From the day after 2016-01-31 the walk meets the row of 2015, then the one ending on
    // 2014-12-31, and stops at 2010-01-01. The row starting on 2016-03-01 lies after the given end
    // and plays no part.
    EXPECT_EQ(var(certificate({}, D(2016, 1, 31)), "SWP_DEZA"), "2010.01.01");
}

// Six changes of the fraction: five rows, a change back to a fraction seen before opens a row of its own; the
// earlier positions are collected from the same rows, oldest first.
TEST_F(CertificateContent, FiveWorkTimeRowsAndThreeEarlierPositionsInTimeOrder) {
    position("A", "ASYSTENT");
    position("B", "SPECJALISTA");
    position("C", "KIEROWNIK");
    position("D", "DYREKTOR");
    const std::string number = "     2";
    dismissed(number);
    row(number, D(2015, 1, 1), 0.25, {}, "A");
    row(number, D(2016, 1, 1), 0.5, {}, "A");
    row(number, D(2017, 1, 1), 0.75, {}, "B");
    // The same fraction and position as the row before, so both merge into one stretch, 2017-01-01
    // to 2017-12-31.
    row(number, D(2017, 6, 1), 0.75, {}, "B");
    row(number, D(2018, 1, 1), 1, {}, "C");
    row(number, D(2019, 1, 1), 0.5, {}, "C");
    row(number, D(2019, 6, 1), 0.25, D(2020, 6, 30), "D");
    const hr::WorkCertificate c = certificate(D(2015, 1, 1));
    std::vector<std::string> rows;
    for (int k = 1; k <= 5; ++k)
        for (int f = 1; f <= 3; ++f) rows.push_back(var(c, "SWP_1" + std::to_string(k) + std::to_string(f)));
    // Newest first, each end being the day before the next change, such as 2019.05.31 before
    // 2019-06-01. There are six stretches for five rows, so the oldest, 0.25 from 2015, is
    // dropped. The two of 0.5 stay apart.
    EXPECT_EQ(rows, (std::vector<std::string>{"0.250", "2019.06.01", "2020.06.30", "0.500", "2019.01.01", "2019.05.31",
                                              "1.000", "2018.01.01", "2018.12.31", "0.750", "2017.01.01", "2017.12.31",
                                              "0.500", "2016.01.01", "2016.12.31"}));
    // Positions run the other way, oldest first, and the last one held, DYREKTOR, is not among the
    // earlier ones. KIEROWNIK appears once although two rows carry its code.
    EXPECT_EQ(trimmed(c, "SWP_21"), "ASYSTENT");
    EXPECT_EQ(trimmed(c, "SWP_22"), "SPECJALISTA");
    EXPECT_EQ(trimmed(c, "SWP_23"), "KIEROWNIK");
    // The line is padded with blanks to 72 characters, which is why the comparisons above trim it.
    EXPECT_EQ(var(c, "SWP_21").size(), 72u);
}

TEST_F(CertificateContent, LeavesCountedInPartsAndTheFlagsOfWhatTheLinesCannotShow) {
    const std::string number = "     3";
    dismissed(number);
    row(number, D(2015, 1, 1), 1, D(2020, 6, 30));
    // Parental: two adjoining absences are one part; one started before the period is clipped.
    absence(number, "RO", D(2020, 1, 1), D(2020, 1, 31));
    // Starts the day after the RO absence ends, so the two codes make one part of 31 + 29 = 60
    // days; 2020 is a leap year.
    absence(number, "R8", D(2020, 2, 1), D(2020, 2, 29));
    // Childcare: three separate periods.
    absence(number, "UY", D(2016, 1, 1), D(2016, 3, 31));
    absence(number, "YZ", D(2017, 1, 1), D(2017, 1, 31));
    absence(number, "UY", D(2018, 5, 1), D(2018, 5, 10));
    // Paternity: one part clipped to the period's start.
    absence(number, "UT", D(2014, 12, 25), D(2015, 1, 7));
    // Four unpaid leaves and three military periods.
    for (int m = 1; m <= 4; ++m) absence(number, m % 2 ? "UB" : "UC", D(2019, m, 1), D(2019, m, 2));
    for (int y = 2016; y <= 2018; ++y) absence(number, "SW", D(y, 9, 1), D(y, 9, 3));

    const hr::WorkCertificate c = certificate(D(2015, 1, 1));
    EXPECT_EQ(trimmed(c, "SWP_531"), "w wymiarze 7 dni, w 1 części");
    EXPECT_EQ(trimmed(c, "SWP_541"), "na podstawie");
    EXPECT_EQ(trimmed(c, "SWP_542"), "w wymiarze 60 dni, w 1 części");
    EXPECT_EQ(trimmed(c, "SWP_543"), "w tym na podstawie art.182(1C)$3 KP w    częściach");
    EXPECT_EQ(trimmed(c, "SWP_551"), "na podstawie");
    EXPECT_EQ(trimmed(c, "SWP_552"),
              "w okresach 2016.01.01 - 2016.03.31, 2017.01.01 - 2017.01.31, 2018.05.01 - 2018.05.10");
    // 91 days in 2016, 31 in 2017 and 10 in 2018 make the 132.
    EXPECT_EQ(trimmed(c, "SWP_553"), "w wymiarze 132 dni, w 3 częściach");
    // The newest leave comes first: April in SWP_521, February in SWP_523. January no longer has a
    // line and is found only in the array.
    EXPECT_EQ(trimmed(c, "SWP_521"), "2019.04.01 - 2019.04.02");
    EXPECT_EQ(trimmed(c, "SWP_523"), "2019.02.01 - 2019.02.02");
    ASSERT_TRUE(c.vars.at("SWP_52").is_array());
    // The array holds all four leaves, including the one without a line, so the data behind the
    // flag is not lost.
    EXPECT_EQ(c.vars.at("SWP_52").array_items().size(), 4u);
    EXPECT_EQ(trimmed(c, "SWP_5101"), "2018.09.01 - 2018.09.03");
    // Two lines show 2018 and 2017; the period of 2016 does not fit, which sets more_military.
    EXPECT_EQ(trimmed(c, "SWP_5102"), "2017.09.01 - 2017.09.03");
    EXPECT_TRUE(c.more_unpaid);
    EXPECT_TRUE(c.more_childcare);
    EXPECT_TRUE(c.more_military);

    // Without any: blank lines and no flags.
    const std::string other = "     4";
    dismissed(other);
    row(other, D(2015, 1, 1), 1, D(2020, 6, 30));
    // One childcare period is kept on purpose, to see the singular "w okresie" in place of "w
    // okresach" and the flag staying off.
    absence(other, "UY", D(2016, 1, 1), D(2016, 1, 5));
    const hr::WorkCertificate none = certificate(D(2015, 1, 1));
    for (const char* n : {"SWP_531", "SWP_541", "SWP_542", "SWP_543", "SWP_521", "SWP_5101"})
        EXPECT_EQ(var(none, n), "") << n;
    EXPECT_EQ(trimmed(none, "SWP_552"), "w okresie 2016.01.01 - 2016.01.05");
    EXPECT_FALSE(none.more_unpaid || none.more_childcare || none.more_military);
}

// Used leave in hours: before 2004 days times the group's norm, from 2004 the hours; less the year-end balance of
// the year before, plus the equivalent rows of the end year; never below 0.
TEST_F(CertificateContent, UsedLeaveBeforeAndFrom2004NeverBelowZero) {
    // Worked through: 10 days less 2, at a norm of 8 hours, is 64, plus 4 gives 68. From 2004 it
    // is 120 - 40 + 8 = 88. The last case would be 10 - 40 = -30 and is raised to 0.
    const struct {
        const char* name;
        rt::Date hired, end;
        double days, hours, balance_days, balance_hours, equivalent;
        const char* expected;
    } cases[] = {
        {"before 2004", D(2001, 1, 1), D(2003, 6, 30), 10, 0, 2, 0, 4, "68.00"},
        {"from 2004", D(2015, 1, 1), D(2020, 6, 30), 0, 120, 0, 40, 8, "88.00"},
        {"below zero", D(2015, 1, 1), D(2020, 6, 30), 0, 10, 0, 40, 0, "0.00"},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string number = "    5" + std::to_string(n++);
        person(number, "T", k.hired,
               {{"D_ZW", Value(k.end)},
                {"KALEN", Value("S  ")},
                {"POZOSTAJE", Value::integer(static_cast<long long>(k.days))},
                {"POZOSTRBG", Value::number(k.hours, 2)},
                {"URLOPZ", Value::integer(3)},
                {"URLOPZRBG", Value::number(24, 2)}});
        on_employee(number);
        row(number, k.hired, 1, k.end);
        const int y = k.end.ymd().year;
        // The balance must be dated the last day of the year before the end: for an end on
        // 2003-06-30 that is 2002-12-31.
        leave_row(number, "BZ ", D(y - 1, 12, 31), static_cast<int>(k.balance_days), k.balance_hours);
        // Dated inside the end year, as rows of the equivalent count only there. With zero hours
        // no row is added at all.
        if (k.equivalent != 0) leave_row(number, "EU ", D(y, 3, 1), 0, k.equivalent);
        const hr::WorkCertificate c = certificate(k.hired);
        EXPECT_EQ(std::string(rt::fmt::alltrim(var(c, "SWP_51"))), k.expected);
        // These two come straight from URLOPZ and URLOPZRBG and are the same in the three cases,
        // whichever way the used leave is counted.
        EXPECT_EQ(var(c, "SWP_51AA"), "3");
        EXPECT_EQ(std::string(rt::fmt::alltrim(var(c, "SWP_51AB"))), "24.00");
    }
}

TEST_F(CertificateContent, ChildcareReleaseInDaysOrInHours) {
    const struct {
        const char* name;
        // "G" asks for hours, a blank for days.
        const char* counted;  // ROPIEKADZ of the end year
        // The settled days are taken off first: 2 - 1 leaves "1 dzień". With 2 of 2 settled
        // nothing remains and the line is empty, even though 16 hours are on the row.
        int days, settled;
        double hours;
        const char* expected;
    } cases[] = {
        {"days", " ", 2, 0, 16, "2 dni"},
        {"one day", " ", 2, 1, 16, "1 dzień"},
        {"hours", "G", 2, 0, 16, "16 godz."},
        {"settled", "G", 2, 2, 16, ""},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string number = "    6" + std::to_string(n++);
        dismissed(number);
        row(number, D(2015, 1, 1), 1, D(2020, 6, 30));
        // The way of counting is kept per employee and year, so the row must carry 2020, the year
        // in which the employment ends.
        add("DANEROKU", {{"NREWID", Value(number)}, {"ROK", Value::integer(2020)}, {"ROPIEKADZ", Value(k.counted)}});
        absence(number, "OZ", D(2020, 3, 2), D(2020, 3, 3), k.days, k.settled, k.hours);
        // Another year's release is not this certificate's.
        absence(number, "OZ", D(2019, 3, 4), D(2019, 3, 4), 1, 0, 8);
        EXPECT_EQ(var(certificate(D(2015, 1, 1)), "SWP_57"), k.expected);
    }
}

TEST_F(CertificateContent, SicknessDaysAndTheLeaveEquivalentFromThePayrollSums) {
    const std::string number = "     7";
    dismissed(number);
    row(number, D(2015, 1, 1), 1, D(2020, 6, 30));
    // Asked before make_plasum creates the table: without payroll the count is "0", not an error.
    EXPECT_EQ(var(certificate(D(2015, 1, 1)), "SWP_58"), "0");  // a data set without payroll

    make_plasum();
    // The helper sets two further sickness fields to fixed values, 2 and 1, so each month adds 3
    // days to SWP_58 beyond its paid argument. Only the unpaid argument goes to SWP_59.
    auto sums = [&](const char* month, int paid, int unpaid, double hours, double amount) {
        add("PLASUM", {{"NREWID", Value(number)},
                       {"STU", Value("2")},
                       {"RRMM", Value(month)},
                       {"DNIZCHORF", Value::integer(paid)},
                       {"DNINZCHORF", Value::integer(2)},
                       {"DNIWCHORF", Value::integer(1)},
                       {"DNINPCHORF", Value::integer(unpaid)},
                       {"EKWURLIL", Value::number(hours, 2)},
                       {"EKWURLKW", Value::number(amount, 2)}});
    };
    sums("1912", 9, 9, 0, 0);  // the year before
    sums("2003", 5, 3, 0, 0);
    // The text is year and month, so "2005" is May 2020, not the year 2005.
    sums("2005", 4, 0, 16, 480.5);
    const hr::WorkCertificate whole = certificate(D(2015, 1, 1));
    // March gives 5 + 2 + 1 = 8 and May 4 + 2 + 1 = 7, together 15. December 2019 would add
    // another 12 and is left out as not of the end year.
    EXPECT_EQ(var(whole, "SWP_58"), "15");
    EXPECT_EQ(var(whole, "SWP_59"), "3");
    EXPECT_EQ(trimmed(whole, "SWP_51A"), "Wypłacono ekwiwalent za urlop za 16.00 godzin w wysokości 480.50 zł");
    // A period starting in the end year reads from its month.
    const hr::WorkCertificate april = certificate(D(2020, 4, 1));
    // From April only May is left: 4 + 2 + 1 = 7 days of sickness and no unpaid ones.
    EXPECT_EQ(var(april, "SWP_58"), "7");
    EXPECT_EQ(var(april, "SWP_59"), "0");
}

TEST_F(CertificateContent, NonContributoryDaysByYearSplitAtTheYearEnd) {
    const std::string number = "     8";
    dismissed(number);
    row(number, D(2015, 1, 1), 1, D(2020, 6, 30));
    absence(number, "CD", D(2019, 12, 20), D(2020, 1, 10));
    absence(number, "CD", D(2015, 2, 1), D(2015, 2, 5));
    absence(number, "UB", D(2016, 3, 1), D(2016, 3, 3));
    absence(number, "CS", D(2018, 4, 1), D(2018, 4, 4), 4, 4);  // settled
    absence(number, "UW", D(2018, 5, 1), D(2018, 5, 4));        // not such a kind
    const hr::WorkCertificate c = certificate(D(2015, 1, 1));
    const std::vector<std::string> days = {var(c, "SWP_5131"), var(c, "SWP_5132"), var(c, "SWP_5133"),
                                           var(c, "SWP_5134"), var(c, "SWP_5135")};
    // The first figure gathers the years before 2017: 5 days of 2015 and 3 of 2016. Then come 2017
    // to 2020 one by one: 2018 is 0 because its 4 days are settled and UW does not count, and the
    // long absence splits into 12 and 10.
    EXPECT_EQ(days, (std::vector<std::string>{"8", "0", "0", "12", "10"}));
}

// Entries of the user-defined registers replace a point's lines from the first, as far as their text reaches.
TEST_F(CertificateContent, UserRegisterEntriesReplaceOnlyTheLinesTheyReach) {
    const std::string number = "     9";
    dismissed(number);
    // NRWSWPRES names the point of the certificate: "6" fills the SWP_7x lines and "5" the SWP_6xx
    // ones. DATA2DE and KODDE switch on the end date and the code in the entry's text.
    add("DEFES", {{"NRES", Value("01")},
                  {"NAZWAES", Value("SZKOLENIA")},
                  {"DATA2DE", Value(true)},
                  {"KODDE", Value(true)},
                  {"NRWSWPRES", Value("6")}});
    // Without DATA2DE and KODDE the entry's text has just the start date and the description.
    add("DEFES", {{"NRES", Value("02")}, {"NAZWAES", Value("KOMORNIK")}, {"NRWSWPRES", Value("5")}});
    // Point 7 has no lines to fill, so the entry of this register must change nothing.
    add("DEFES", {{"NRES", Value("03")}, {"NAZWAES", Value("INNE")}, {"NRWSWPRES", Value("7")}});
    auto entry = [&](const char* reg, rt::Date from, rt::Date to, const char* code, const std::string& text) {
        add("EWIDEF", {{"NRES", Value(reg)},
                       {"NREWID", Value(number)},
                       {"DATA1ES", Value(from)},
                       {"DATA2ES", Value(to)},
                       {"KODES", Value(code)},
                       {"OPISES", Value(text)}});
    };
    entry("01", D(2016, 5, 10), D(2016, 5, 12), "BHP  ", std::string("SZKOLENIE OKRESOWE BHP"));
    entry("01", D(2018, 2, 1), D(2018, 2, 3), "KURS", "KURS OBSŁUGI WÓZKÓW WIDŁOWYCH"_cp);
    // This entry and the next lie outside the employment, one before it and one after, and neither
    // may show up in the text.
    entry("01", D(2014, 1, 1), D(2014, 1, 2), "STARY", std::string("PRZED ZATRUDNIENIEM"));
    entry("01", D(2020, 7, 1), D(2020, 7, 2), "PO", std::string("PO ZWOLNIENIU"));
    // Two blanks are added at the end to show that the description is trimmed.
    entry("02", D(2019, 1, 1), rt::Date{}, "", std::string(50, 'K') + "  ");
    entry("03", D(2019, 1, 1), rt::Date{}, "", "PUNKT, KTÓREGO NIE MA"_cp);

    hr::CertificateVars v;
    // The lines start with a marker text, so a line POBEDEF does not write can be told from one it
    // writes as blank.
    for (const char* n : {"SWP_71", "SWP_72", "SWP_73", "SWP_74", "SWP_611", "SWP_612", "SWP_621"})
        v[n] = Value(std::string("zostaje"));
    hr::POBEDEF(v, D(2020, 6, 30));
    // The newer entry comes first although it was added second, and the code "BHP  " loses its
    // blanks. A comma and a blank join the two.
    const std::string text =
        "od 2018.02.01 do 2018.02.03 - KURS KURS OBSŁUGI WÓZKÓW WIDŁOWYCH, "_cp
        "od 2016.05.10 do 2016.05.12 - BHP SZKOLENIE OKRESOWE BHP"_cp;
    // Guards the sample itself: its 122 characters need a second line of 72 but not a third. A
    // shorter or longer text would make the checks below meaningless.
    ASSERT_GT(text.size(), 72u);
    ASSERT_LE(text.size(), 144u);
    EXPECT_EQ(v["SWP_71"].text(), text.substr(0, 72));
    // The remaining 50 characters are padded to the full width, so nothing of the old line shows
    // behind them.
    EXPECT_EQ(v["SWP_72"].text(), rt::fmt::padr(text.substr(72), 72));
    EXPECT_EQ(v["SWP_73"].text(), "zostaje");
    EXPECT_EQ(v["SWP_74"].text(), "zostaje");
    // Point 5 in lines of 48.
    const std::string bailiff = "od 2019.01.01 - " + std::string(50, 'K');
    EXPECT_EQ(v["SWP_611"].text(), bailiff.substr(0, 48));
    // The text has 16 + 50 = 66 characters: 48 in the first line and 18, padded, in the second.
    EXPECT_EQ(v["SWP_612"].text(), rt::fmt::padr(bailiff.substr(48), 48));
    EXPECT_EQ(v["SWP_621"].text(), "zostaje");
    EXPECT_EQ(v.count("SWP_5101"), 0u);
}

TEST_F(CertificateContent, EmploymentPeriodsOfEmployedAndDismissedEmployees) {
    const struct {
        const char* name;
        const char* status;
        std::vector<std::pair<rt::Date, rt::Date>> rows;  // date, dismissal date
        // The expected result is not simply more than one listed period: the third case lists a
        // single one and still expects true, since the current employment comes on top of it.
        bool more;
        // Newest first. A row without a dismissal date runs on into the next, so those of 2010 and
        // 2012 make one period up to 2014.12.31. Employment still going on is not listed.
        std::vector<std::string> periods;
    } cases[] = {
        {"dismissed, two periods",
         "T",
         {{D(2010, 1, 1), {}}, {D(2012, 3, 1), D(2014, 12, 31)}, {D(2015, 1, 1), D(2020, 6, 30)}},
         true,
         {"2015.01.01   2020.06.30", "2010.01.01   2014.12.31"}},
        {"dismissed, one period", "T", {{D(2015, 1, 1), D(2020, 6, 30)}}, false, {"2015.01.01   2020.06.30"}},
        {"employed after an earlier period",
         " ",
         {{D(2010, 1, 1), D(2014, 12, 31)}, {D(2016, 1, 1), {}}},
         true,
         {"2010.01.01   2014.12.31"}},
        {"employed, first period", " ", {{D(2016, 1, 1), {}}}, false, {}},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string number = "   10" + std::to_string(n++);
        person(number, k.status, D(2015, 1, 1));
        for (const auto& [from, end] : k.rows) row(number, from, 1, end);
        on_employee(number);
        // Starts with an old entry, to show that CZYWIELESW replaces the list, even when the
        // result is empty.
        std::vector<std::string> periods{"stare"};
        EXPECT_EQ(hr::CZYWIELESW(periods), k.more);
        EXPECT_EQ(periods, k.periods);
    }
}

}  // namespace

namespace {

using rt::Value;

// By name the variables go to the caller (its own when declared, else new PRIVATEs of its frame) and the flags
// come back through the references.
TEST_F(CertificateContent, ByNameTheVariablesAndFlagsGoToTheCaller) {
    const std::string number = "    11";
    dismissed(number);
    row(number, D(2015, 1, 1), 1, D(2020, 6, 30));
    // Four unpaid leaves are one more than the lines hold, so only the first of the three flags
    // should come back true.
    for (int m = 1; m <= 4; ++m) absence(number, "UB", D(2019, m, 1), D(2019, m, 2));
    rt::PrivateScope scope;
    scope.declare("SWP_21", Value(std::string("stare")));
    // The flags start as the opposite of what is expected, so an untouched variable would fail the
    // checks.
    scope.declare("M1", Value(false));
    scope.declare("M2", Value(true));
    scope.declare("M3", Value(true));
    // The @ passes the variables by reference; without it the flags could not come back to the
    // caller.
    rt::compile("WYPSWP(CTOD('2015.01.01'), CTOD('2020.06.30'), @M1, @M2, @M3, .F.)")->eval();
    EXPECT_TRUE(rt::memvars().find("M1")->logical());
    EXPECT_FALSE(rt::memvars().find("M2")->logical());
    EXPECT_FALSE(rt::memvars().find("M3")->logical());
    // The variable declared above is overwritten, not hidden by a new one: "stare" is gone, and
    // with a single history row there is no earlier position.
    EXPECT_EQ(rt::memvars().find("SWP_21")->text(), "");
    // SWP_521 was not declared here, so finding it after the call shows that it was created in the
    // caller's frame and outlived the function.
    ASSERT_NE(rt::memvars().find("SWP_521"), nullptr);
    EXPECT_EQ(std::string(rt::fmt::rtrim(rt::memvars().find("SWP_521")->text())), "2019.04.01 - 2019.04.02");
    // Kept as a date and not as text, unlike the lines around it.
    EXPECT_EQ(rt::memvars().find("SWP_ZWOL")->date(), D(2020, 6, 30));
}

}  // namespace
