// Employee numbers and the card's own field checks: the next free number, the refusals of a number, namesakes,
// age bounds at hiring, previous employment overlapping the hire date, and the PESEL warnings and rewrite.
#include <gtest/gtest.h>

#include "card_form_fixture.hpp"
#include "employees/card/card_fields.hpp"

namespace {

using cardtest::D;
using rt::Value;

// Runs the card's checks one at a time against tables the fixture opens. Most tests go through a
// list of cases: each case empties the collected alerts, calls one hr:: check, and compares its
// verdict and messages with the expected ones. Rows added at the start of a test serve all its
// cases, so several tests also verify that a check puts the record position and order back. Some
// checks refuse by returning false, while others only warn and still return true.
class CardNumbers : public CardFormFixture {};

TEST_F(CardNumbers, TheNextFreeNumberFollowsTheHighestAndWraps) {
    struct Case {
        std::vector<std::string> taken;
        const char* expected;
    };
    // The number after the highest is taken, not the first gap: 41 and 7 give 42, although 1 is
    // free. After 999999 the six digits are used up, so the count starts again at 1, which is free
    // in the third case.
    const Case cases[] = {{{}, "     1"}, {{"41", "7"}, "    42"}, {{"999999", "5"}, "     1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The areas are closed before the file is removed, and open_tables() then starts with no
        // employees, so each case holds only its own taken numbers.
        ws().close_all();
        std::filesystem::remove(native("C:\\WORK\\PERSONEL.DBF"));
        open_tables();
        for (const auto& nr : c.taken) employee(nr, " ", "X", "Y");
        auto& p = area("PRACOW");
        // Order 2 and the first record stand for a caller in the middle of its work. The search
        // for the highest number has to hand both back; with no employees the position compared is
        // that of an empty table.
        p.set_order(2);
        p.go_top();
        const auto rec = p.recno();
        EXPECT_EQ(hr::NPIERWSZY(), c.expected);
        EXPECT_EQ(p.order(), 2);
        EXPECT_EQ(p.recno(), rec);
    }
}

TEST_F(CardNumbers, ANumberIsRefusedWithWhoHoldsIt) {
    employee("1", " ", "KOWALSKI", "JAN");
    employee("2", "T", "NOWAK", "ANNA");
    employee("3", "P", "ZIELINSKI", "PIOTR");
    employee("4", "Z", "WOJCIK", "EWA");
    struct Case {
        const char* number;
        bool ok;
        std::string message;
    };
    // Numbers are compared by value: "000001" meets the holder of "     1", and "000000" counts as
    // zero. A blank between digits is refused as not a number, while leading blanks are accepted.
    // The holder's status T or P changes the message; a contractor (Z) gets the same wording as an
    // employed person.
    const Case cases[] = {
        {"     0", false, "Numer ewidencyjny musi być większy od zera"_cp},
        {"      ", false, "Numer ewidencyjny musi być większy od zera"_cp},
        {"     1", false, "Numer już użyty dla pracownika:;KOWALSKI JAN"_cp},
        {"     2", false, "Numer już użyty dla pracownika zwolnionego:;NOWAK ANNA"_cp},
        {"     3", false, "Numer już użyty dla pracownika przeniesionego:;ZIELINSKI PIOTR"_cp},
        {"     4", false, "Numer już użyty dla pracownika:;WOJCIK EWA"_cp},
        {"000001", false, "Numer już użyty dla pracownika:;KOWALSKI JAN"_cp},
        {"  0004", false, "Numer już użyty dla pracownika:;WOJCIK EWA"_cp},
        {"000000", false, "Numer ewidencyjny musi być większy od zera"_cp},
        {" 3   1", false, "Numer ewidencyjny może zawierać tylko cyfry"_cp},  // "3" typed over "     1"
        {"  12 5", false, "Numer ewidencyjny może zawierać tylko cyfry"_cp},
        {"     5", true, ""},
        {"000005", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        alerts.clear();
        EXPECT_EQ(hr::NOWYN(c.number), c.ok);
        if (c.ok) {
            EXPECT_TRUE(alerts.empty());
        } else {
            // The count is asserted so that alerts[0] is not read from an empty list.
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0], c.message);
        }
    }
}

TEST_F(CardNumbers, ANamesakeIsWarnedAboutOnceAndAccepted) {
    employee("1", " ", "KOWALSKI", "JAN");
    employee("2", "T", "NOWAK", "ANNA");
    employee("3", "Z", "WOJCIK", "EWA");
    struct Case {
        char mode;
        const char* current;  // the card being updated
        const char* surname;
        const char* first;
        std::string message;  // "" none
    };
    // In mode D any namesake counts, whereas in mode A the card being updated is skipped: card 1
    // does not meet itself, but card 2 renamed to KOWALSKI JAN meets card 1. Surname and first
    // name must both agree, so KOWALSKI ADAM passes without a message.
    const Case cases[] = {
        {'D', nullptr, "KOWALSKI", "JAN",
         "Pracownik o podanym imieniu i nazwisku;już istnieje w Kartotece Pracowników;     1 KOWALSKI JAN"_cp},
        {'D', nullptr, "NOWAK", "ANNA",
         "Pracownik o podanym imieniu i nazwisku;już istnieje w Kartotece Byłych Pracowników;     2 NOWAK ANNA"_cp},
        {'A', "1", "KOWALSKI", "JAN", ""},  // the card itself
        {'A', "2", "KOWALSKI", "JAN",
         "Pracownik o podanym imieniu i nazwisku;już istnieje w Kartotece Pracowników;     1 KOWALSKI JAN"_cp},
        {'D', nullptr, "WOJCIK", "EWA", ""},  // contractors are not looked at
        {'D', nullptr, "KOWALSKI", "ADAM", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.surname) + " " + c.first);
        alerts.clear();
        // Only the update cases move to a card; the others run from wherever the area already
        // stands, and the check must return there.
        if (c.current) go_employee(c.current);
        auto& p = area("PRACOW");
        const auto rec = p.recno();
        // A namesake never blocks the card: the result is true with and without a message.
        EXPECT_TRUE(hr::SPRNAZWISKO(c.mode, c.surname, c.first));
        EXPECT_EQ(p.recno(), rec);
        EXPECT_EQ(p.order(), 1);
        if (c.message.empty())
            EXPECT_TRUE(alerts.empty());
        else
            EXPECT_EQ(alerts, std::vector<std::string>{c.message});
    }
}

TEST(CardAge, AgeAtHiringCountsTheBirthday) {
    struct Case {
        rt::Date birth, on;
        int age;
    };
    // The difference of the years is lowered by one until the birthday is reached: born
    // 2000-06-14, on 2016-06-13 gives 16 - 1 = 15. Someone born on 29 February becomes a year
    // older on 1 March of a common year, so 2017-02-28 still gives 16.
    const Case cases[] = {
        {D(2000, 6, 14), D(2016, 6, 14), 16}, {D(2000, 6, 14), D(2016, 6, 13), 15}, {D(2000, 6, 14), D(2016, 7, 1), 16},
        {D(2000, 2, 29), D(2016, 2, 28), 15}, {D(2000, 2, 29), D(2016, 2, 29), 16}, {D(2000, 2, 29), D(2017, 3, 1), 17},
        {D(2000, 2, 29), D(2017, 2, 28), 16},
    };
    for (const Case& c : cases) EXPECT_EQ(hr::age_on(c.birth, c.on), c.age) << hr::age_on(c.birth, c.on);
}

TEST_F(CardNumbers, TheAgeAtHiringStaysWithinTheBounds) {
    struct Case {
        rt::Date birth, hire;
        bool ok;
        std::string message;
    };
    // Both bounds are inclusive: 16 and 70 are accepted, 15 and 71 refused. Born 1950-01-01, the
    // person is 70 on 2020-12-31 and 71 a day later. When either date is empty there is no age to
    // judge, and the check passes.
    const Case cases[] = {
        {D(2000, 6, 14), D(2016, 6, 14), true, ""},
        {D(2000, 6, 14), D(2016, 6, 13), false,
         "Wiek pracownika poniżej dolnej granicy zatrudnienia;określonej w Administracji Systemu (16)"_cp},
        {D(2000, 2, 29), D(2016, 2, 28), false,
         "Wiek pracownika poniżej dolnej granicy zatrudnienia;określonej w Administracji Systemu (16)"_cp},
        {D(2000, 2, 29), D(2016, 2, 29), true, ""},
        {D(1950, 1, 1), D(2020, 12, 31), true, ""},
        {D(1950, 1, 1), D(2021, 1, 1), false,
         "Wiek pracownika powyżej górnej granicy zatrudnienia;określonej w Administracji Systemu (70)"_cp},
        {{}, D(2021, 1, 1), true, ""},
        {D(2015, 1, 1), {}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        alerts.clear();
        EXPECT_EQ(hr::SPRD_DEZA(false, c.birth, c.hire), c.ok);
        if (!c.ok) {
            EXPECT_EQ(alerts, std::vector<std::string>{c.message});
        }
    }
}

TEST_F(CardNumbers, PreviousEmploymentEndingOnOrAfterTheHireDateIsWarned) {
    add("POPZ", {{"NREWID", Value("     7")}, {"DATAP", Value(D(2001, 1, 1))}, {"DATAZ", Value(D(2005, 12, 31))}});
    add("POPZ", {{"NREWID", Value("     7")}, {"DATAP", Value(D(2006, 1, 1))}, {"DATAZ", Value(D(2010, 2, 28))}});
    // Another person's row, ending later than every hire date below; it would cause a warning in
    // each case if the number were ignored.
    add("POPZ", {{"NREWID", Value("     8")}, {"DATAP", Value(D(2006, 1, 1))}, {"DATAZ", Value(D(2030, 1, 1))}});
    struct Case {
        rt::Date hire;
        std::string message;
    };
    // An end on the hire date itself already warns. For 2005-06-01 both rows of number 7 end
    // later, yet there is one message, and it names the earlier end, 2005.12.31.
    const Case cases[] = {
        {D(2010, 3, 1), ""},
        {D(2010, 2, 28),
         "Data zatrudnienia jest wcześniejsza niż data;zakończenia pracy w poprzednim zakładzie (2010.02.28)"_cp},
        {D(2005, 6, 1),
         "Data zatrudnienia jest wcześniejsza niż data;zakończenia pracy w poprzednim zakładzie (2005.12.31)"_cp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        alerts.clear();
        // The number is passed without padding although the rows hold "     7". The overlap only
        // warns, so the result stays true.
        EXPECT_TRUE(hr::SPRPOPZ("7", c.hire));
        if (c.message.empty())
            EXPECT_TRUE(alerts.empty());
        else
            EXPECT_EQ(alerts, std::vector<std::string>{c.message});
    }
}

TEST_F(CardNumbers, PeselWarningsAndTheBirthDateRewrite) {
    // A valid number of someone born 1985-03-07; the birth date changed to 2001-03-07 rewrites the date code.
    const std::string valid = "85030712349";
    ASSERT_TRUE(hr::pesel_check_digit_fits(valid));
    // For births from 2000 to 2099 PESEL adds 20 to the month, so 2001-03-07 is coded 012307. The
    // last five digits are kept, and the old check digit 9 no longer fits: the weighted sum is now
    // 105, which calls for 5.
    const std::string rewritten = hr::pesel_for_birth_date(valid, D(2001, 3, 7));
    EXPECT_EQ(rewritten, "01230712349");
    EXPECT_FALSE(hr::pesel_check_digit_fits(rewritten));
    alerts.clear();
    EXPECT_TRUE(hr::pesel_check_digit_warning(rewritten));
    EXPECT_EQ(alerts, std::vector<std::string>{"Nieprawidłowa cyfra kontrolna numeru PESEL"_cp});

    struct Case {
        const char* pesel;
        rt::Date birth;
        std::vector<std::string> messages;
    };
    // An incomplete number gets only the message about filling the field. For a complete one the
    // birth date and the check digit are judged separately, date first: 85030812346 has a fitting
    // digit but the wrong day, 85030812349 fails both.
    const Case cases[] = {
        {"85030712349", D(1985, 3, 7), {}},
        {"8503071234 ", D(1985, 3, 7), {"Pole powinno być wypełnione całkowicie!"_cp}},
        {"85030712345", D(1985, 3, 7), {"Nieprawidłowa cyfra kontrolna numeru PESEL"_cp}},
        {"85030812346", D(1985, 3, 7), {"PESEL niezgodny z datą urodzenia pracownika"_cp}},
        {"85030812349",
         D(1985, 3, 7),
         {"PESEL niezgodny z datą urodzenia pracownika"_cp, "Nieprawidłowa cyfra kontrolna numeru PESEL"_cp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pesel);
        alerts.clear();
        hr::pesel_warnings(c.pesel, c.birth);
        EXPECT_EQ(alerts, c.messages);
    }
}

}  // namespace

namespace {

// The lock of the employee numbers is a file beside the employee table while somebody holds it, and only then:
// nesting keeps it, the outermost release takes it away.
TEST_F(CardNumbers, TheNumbersLockFileGoesWithTheLock) {
    const std::filesystem::path lck = area("PRACOW").table().path() + ".LCK";
    {
        hr::NumberLock outer;
        ASSERT_TRUE(outer.held());
        EXPECT_TRUE(std::filesystem::exists(lck));
        {
            // A second lock taken while the first is held must succeed at once, and its end must
            // leave the file in place for the outer one.
            hr::NumberLock inner;
            EXPECT_TRUE(inner.held());
        }
        EXPECT_TRUE(std::filesystem::exists(lck));
        // The question about a number can be asked while the lock is held; there are no employees
        // here, so 77 is free.
        EXPECT_TRUE(hr::number_is_free("77"));
    }
    EXPECT_FALSE(std::filesystem::exists(lck));
}

}  // namespace
