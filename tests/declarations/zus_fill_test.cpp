// The values the insurance forms take from the card, the histories, the family and the payer's stores.
#include <gtest/gtest.h>

#include "declarations/zus_forms.hpp"
#include "runtime/text/codepage.hpp"
#include "zus_fixture.hpp"

namespace {

class ZusFill : public ZusFixture {};

// WYPELZUA0 runs alone here, so these values come without any call to WYPELZUA. The expected texts
// fix the exact field content, padding included, because the comparisons use the raw fields and
// not text().
TEST_F(ZusFill, PayerFieldsAreCutCleanedAndUpperCased) {
    person("     1");
    on("     1");
    hr::ZuaForm f;
    hr::WYPELZUA0(f);
    EXPECT_EQ(f.ZUA2[1], "1234567890");
    EXPECT_EQ(f.ZUA2[2], "12345678901234");
    EXPECT_EQ(f.ZUA2[3], "70010112345");
    EXPECT_EQ(f.ZUA2[4], "1");
    EXPECT_EQ(f.ZUA2[5], "ABC12345 ");
    // The name is cut to 31 characters, which ends it inside a word and after an opening quote
    // that stays. The _cp literal matters: the field counts one byte for Ę, while the UTF-8
    // literal would be one byte longer and never match.
    EXPECT_EQ(f.ZUA2[6], "PRZEDSIĘBIORSTWO HANDLOWE \"ZORZ"_cp);
    EXPECT_EQ(f.ZUA2[7], rt::fmt::padr("ŻAK"_cp, 31));
    EXPECT_EQ(f.ZUA2[8], rt::fmt::padr("MAŁGORZATA"_cp, 22));
    EXPECT_EQ(f.ZUA2[9], "1970-01-01");
    EXPECT_EQ(f.ZUA15[1], "2024-06-14");
    EXPECT_EQ(f.ZUA1[1], "true");
    for (int i = 3; i <= 6; ++i) EXPECT_EQ(f.ZUA6[i], "true");
}

TEST_F(ZusFill, InsuredFieldsAndWidthCuts) {
    // The registered address is emptied so that the home address moves into ZUA12 and brings the
    // phone with it; with a registered address present, ZUA12[7] stays blank and the phone is
    // found in ZUA13[7].
    person("     1", {{"TELEFON", V("+48 22 123 45 67 wew. 89")},
                      {"ZKOD", V("")},
                      {"ZMIASTO", V("")},
                      {"ZGMINA", V("")},
                      {"ZULICA", V("")},
                      {"ZNRDOM", V("")}});
    on("     1");
    hr::ZuaForm f;
    hr::WYPELZUA0(f);
    hr::WYPELZUA(f, false);
    EXPECT_EQ(f.ZUA3[1], "85030712345");
    EXPECT_EQ(text(f.ZUA3[5]), "KOWALSKA");
    // The raw size shows the padding that text() leaves out of the comparison: KOWALSKA has 8
    // characters, yet the field keeps its full width of 31.
    EXPECT_EQ(f.ZUA3[5].size(), 31u);
    EXPECT_EQ(f.ZUA3[6].size(), 22u);
    EXPECT_EQ(f.ZUA3[7], "1985-03-07");
    EXPECT_EQ(text(f.ZUA4[1]), "MARIA");
    EXPECT_EQ(f.ZUA4[4], "K");
    EXPECT_EQ(f.ZUA11[1], "07R");
    EXPECT_EQ(f.ZUA12[7], "+48 22 123 4");  // the phone cut to 12
    EXPECT_EQ(f.ZUA12[1], "00950");
}

// The six characters are the card's four from TYTUB, then a digit for EMERYT (T gives 1, R gives
// 2, N gives 0), then a digit for the disability degree. Degree 5 gives 2, 7 gives 4 and 1 gives
// 3; the unknown degree 9 gives 0, just like no disability row. So N with degree 5 turns 0110 into
// 011002.
TEST_F(ZusFill, TitleCodeDigits) {
    struct Case {
        const char* emeryt;
        int degree;  // 0: no disability row
        const char* code;
    } cases[] = {{"T", 0, "011010"}, {"R", 0, "011020"}, {"N", 0, "011000"}, {"N", 5, "011002"},
                 {"N", 7, "011004"}, {"N", 1, "011003"}, {"N", 9, "011000"}};
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own employee, numbered from 1 and padded on the left to the
        // six-character key, so a disability row added for one case cannot affect the next.
        const std::string number = rt::fmt::padl(std::to_string(++n), 6);
        person(number, {{"EMERYT", V(c.emeryt)}, {"TYTUB", V("0110")}});
        if (c.degree != 0) disability(number, D(2020, 1, 1), {}, c.degree);
        on(number);
        hr::ZuaForm f;
        hr::WYPELZUA(f, false);
        EXPECT_EQ(f.ZUA5[1], c.code) << c.emeryt << " " << c.degree;
    }
}

TEST_F(ZusFill, DismissedEmployeesDegreeIsTheOneValidOnTheDismissalDate) {
    person("     1", {{"ZWOLN", V("T")}, {"D_ZW", V(D(2022, 3, 31))}, {"TYTUB", V("0110")}});
    disability("     1", D(2021, 1, 1), D(2022, 12, 31), 2);  // valid on the dismissal date
    disability("     1", D(2023, 1, 1), {}, 1);               // valid today
    on("     1");
    hr::ZuaForm zua;
    // Both disability rows belong to this employee, so the last digit tells which date was used:
    // degree 2 on 2022-03-31 gives 2, while the row open from 2023 has degree 1 and would give 3.
    hr::WYPELZUA(zua, false);
    EXPECT_EQ(zua.ZUA5[1], "011002");
    hr::ZwuaForm zwua;
    hr::WYPELZWUA(zwua);
    EXPECT_EQ(zwua.ZWUA4[1], "011002");
    // ZWUA takes the dismissal date whenever one is set, also for an employee not (yet) marked dismissed.
    person("     2", {{"D_ZW", V(D(2022, 3, 31))}, {"TYTUB", V("0110")}});
    disability("     2", D(2021, 1, 1), D(2022, 12, 31), 2);
    on("     2");
    hr::WYPELZWUA(zwua);
    EXPECT_EQ(zwua.ZWUA4[1], "011002");
    // Without ZWOLN the dismissal date does not count for ZUA. The only row ended on 2022-12-31,
    // so no degree is valid and the last digit is 0, although ZWUA has just given 2 for the same
    // employee.
    hr::WYPELZUA(zua, false);
    EXPECT_EQ(zua.ZUA5[1], "011000");
}

// The first matching rule decides, so the order is part of the result. A passport marked T wins
// even with NIP and PESEL present; a card counts only when both are missing; an unmarked passport
// needs just a missing PESEL and goes before the card. Otherwise, or with the flag off, the type
// is one space and the number nine spaces. Spaces and hyphens are dropped before the number is cut
// or padded to nine: XYZ 999-1 becomes XYZ9991 and two spaces.
TEST_F(ZusFill, AdditionalIdentifierRulesInTheirOrder) {
    struct Case {
        const char *paspwzus, *passport, *card, *nip, *pesel;
        bool flag;
        const char *type, *number;
    } cases[] = {
        {"T", "AB 12-34", "XYZ 999", "1234567890", "85030712345", true, "2", "AB1234   "},  // rule 1
        {"", "", "XYZ 999-1", "", "", true, "1", "XYZ9991  "},                              // rule 2
        {"", "AB 12-34", "XYZ 999", "1234567890", "", true, "2", "AB1234   "},              // rule 3
        {"", "", "XYZ 999", "1234567890", "", true, " ", "         "},                      // rule 4
        {"", "AB 12-34", "", "1234567890", "85030712345", true, " ", "         "},          // rule 4
        {"T", "AB 12-34", "XYZ", "", "", false, " ", "         "},                          // no flag
        {"", "", "ABCDEFGHIJ", "", "", true, "1", "ABCDEFGHI"},                             // cut to 9
    };
    for (const auto& c : cases) {
        // The five strings are set by position, so the order paspwzus, passport, card, nip, pesel
        // must match the struct's fields; a swap would still compile.
        const hr::IdentifierSource s{c.paspwzus, c.passport, c.card, c.nip, c.pesel};
        const auto [type, number] = hr::additional_identifier(s, c.flag);
        EXPECT_EQ(type, c.type) << c.passport << "|" << c.card << "|" << c.flag;
        EXPECT_EQ(number, c.number) << c.passport << "|" << c.card << "|" << c.flag;
    }
    // The box: a document without NIP and PESEL, or a passport the insurer accepts.
    EXPECT_TRUE((hr::IdentifierSource{"", "", "XYZ", "", ""}.box_enabled()));
    EXPECT_TRUE((hr::IdentifierSource{"T", "AB1", "", "1", "2"}.box_enabled()));
    // An unmarked passport does not open the box once a NIP is present, even though the PESEL is
    // missing.
    EXPECT_FALSE((hr::IdentifierSource{"", "AB1", "", "1", ""}.box_enabled()));
    // The T mark alone is not enough: without a passport number the card is judged by its own
    // condition, and NIP and PESEL rule it out.
    EXPECT_FALSE((hr::IdentifierSource{"T", "", "XYZ", "1", "2"}.box_enabled()));
}

TEST_F(ZusFill, ZzaAndZwuaFillWithTheRulesAsIfFlagged) {
    person("     1", {{"PESEL", V("")}, {"DO_NR", V("XYZ 123")}});
    on("     1");
    hr::ZzaForm zza;
    hr::WYPELZZA(zza);
    EXPECT_EQ(zza.ZZA3[3], "1");
    EXPECT_EQ(zza.ZZA3[4], "XYZ123   ");
    hr::ZwuaForm zwua;
    hr::WYPELZWUA(zwua);
    EXPECT_EQ(zwua.ZWUA3[3], "1");
    hr::ZuaForm zua;
    // Passing false leaves the type blank on ZUA for the same person whose ZZA and ZWUA carry type
    // 1; those two fills take no such argument.
    hr::WYPELZUA(zua, false);
    EXPECT_EQ(zua.ZUA3[3], " ");
}

// The two floors differ by one day: social insurance starts no earlier than 1998-12-31, health
// insurance no earlier than 1999-01-01. Someone hired on 1998-12-31 therefore keeps that date for
// the first and gets the next day for the second. An empty hiring date stays empty and is not
// raised to the floor.
TEST_F(ZusFill, FloorsOfTheObligationDates) {
    struct Case {
        rt::Date hired;
        const char *social, *health;
    } cases[] = {{D(1998, 6, 1), "1998-12-31", "1999-01-01"},
                 {D(1998, 12, 31), "1998-12-31", "1999-01-01"},
                 {D(1999, 1, 1), "1999-01-01", "1999-01-01"},
                 {{}, "", ""}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string number = rt::fmt::padl(std::to_string(++n), 6);
        person(number, {{"D_DEZA", V(c.hired)}});
        on(number);
        hr::ZuaForm zua;
        hr::WYPELZUA(zua, false);
        EXPECT_EQ(zua.ZUA6[2], c.social) << n;
        EXPECT_EQ(zua.ZUA7[1], c.health) << n;
        hr::ZzaForm zza;
        hr::WYPELZZA(zza);
        // ZZA carries the hiring date as it stands, without a floor, so 1998-06-01 is expected
        // there unchanged.
        EXPECT_EQ(zza.ZZA6[1], hr::DDATAXML(c.hired)) << n;
    }
}

TEST_F(ZusFill, EmptyRegisteredAddressTakesTheHomeAddressWithThePhone) {
    person("     1");
    person("     2", {{"ZKOD", V("")}, {"ZMIASTO", V("")}, {"ZGMINA", V("")}, {"ZULICA", V("")}, {"ZNRDOM", V("")}});
    on("     1");
    hr::ZuaForm f;
    hr::WYPELZUA(f, false);
    EXPECT_EQ(text(f.ZUA12[2]), "PIASECZNO");
    EXPECT_EQ(text(f.ZUA12[7]), "");
    EXPECT_EQ(text(f.ZUA13[2]), "WARSZAWA");
    EXPECT_EQ(text(f.ZUA13[7]), "+48 22 123 4");
    on("     2");
    // The form still holds the first person's values, so the blank ZUA13 checks below also prove
    // that a fill clears what an earlier one left, WARSZAWA and the phone included.
    hr::WYPELZUA(f, false);
    EXPECT_EQ(text(f.ZUA12[2]), "WARSZAWA");
    EXPECT_EQ(text(f.ZUA12[4]), "MARSZAŁKOWSKA"_cp);
    EXPECT_EQ(text(f.ZUA12[7]), "+48 22 123 4");
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(text(f.ZUA13[i]), "") << i;
    // The correspondence address.
    EXPECT_EQ(f.ZUA14[1], "00001");
    EXPECT_EQ(text(f.ZUA14[3]), "SKRYTKA");
    EXPECT_EQ(text(f.ZUA14[9]), "");
}

// The country is matched without regard to case or surrounding spaces. An empty one counts as
// Poland, but an unknown one gives a blank citizenship instead of a default. A name cut to 15
// characters must still find its entry, as Korea Południow does.
TEST_F(ZusFill, CitizenshipOnZuaAndZza) {
    struct Case {
        std::string country, citizenship;
    } cases[] = {
        {"polska ", "POLSKIE"},
        {"  POLSKA", "POLSKIE"},
        {"", "POLSKIE"},                                    // the card shows an empty one as Poland
        {"Niemcy", "NIEMIECKIE"},                           // as the card stores the table's name
        {"NIEMCY", "NIEMIECKIE"},                           // typed upper case in the register's form
        {"Korea Południow"_cp, "POŁUDNIOWOKOREAŃSKIE"_cp},  // the name cut to the field's 15
        {"ATLANTYDA", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The trace is converted to UTF-8 because the country is held in code page 852 and would
        // print garbled on failure.
        SCOPED_TRACE(rt::cp852_to_utf8(c.country));
        const std::string number = rt::fmt::padl(std::to_string(++n), 6);
        person(number, {{"KRAJ", V(c.country)}});
        on(number);
        hr::ZuaForm f;
        hr::WYPELZUA(f, false);
        EXPECT_EQ(text(f.ZUA4[3]), c.citizenship);
        EXPECT_EQ(f.ZUA4[3].size(), 22u);
        hr::ZzaForm zza;
        hr::WYPELZZA(zza);
        EXPECT_EQ(text(zza.ZZA4[3]), c.citizenship);
    }
}

TEST_F(ZusFill, CodeTextsComeFromTheInsurersCodeBesideTheFirmsCode) {
    person("     1", {{"ZWOLN", V("T")}, {"D_ZW", V(D(2020, 12, 31))}, {"KODZWOLN", V("01")}});
    person("     2", {{"ZAWODWYK", V("BRAK")}, {"KODZWOLN", V("99")}});
    member("     1", "KOWALSKA", "EWA", D(2010, 5, 5), {{"POKREW", V("C")}});
    member("     2", "NOWAK", "JAN", D(2010, 5, 5), {{"POKREW", V("X")}});
    on("     1");
    hr::ZuaForm zua;
    hr::WYPELZUA(zua, false);
    EXPECT_EQ(zua.ZUA10[5], "123456");
    hr::ZwuaForm zwua;
    hr::WYPELZWUA(zwua);
    EXPECT_EQ(zwua.ZWUA4[4], "100");
    EXPECT_EQ(zwua.ZWUA4[3], "2021-01-01");  // the day after the dismissal, over the year end
    auto members = hr::WYPELZCNA(hr::family_rows("     1"));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0][10], "11");
    on("     2");
    hr::WYPELZUA(zua, false);
    // A code without an insurer's counterpart gives blanks at the full width of its field, six
    // here and three and two below, so the firm's own code never reaches the form.
    EXPECT_EQ(zua.ZUA10[5], "      ");
    hr::WYPELZWUA(zwua);
    EXPECT_EQ(zwua.ZWUA4[4], "   ");
    EXPECT_EQ(zwua.ZWUA4[3], "");  // no dismissal date: nothing invented
    members = hr::WYPELZCNA(hr::family_rows("     2"));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0][10], "  ");
}

TEST_F(ZusFill, FamilyMemberRecords) {
    person("     1", {{"ZWOLN", V("T")}, {"D_ZW", V(D(2023, 1, 31))}});
    person("     2");
    member("     1", "KOWALSKI", "PIOTR", D(1995, 8, 20), {{"RPESEL", V("95082012345")}, {"RNIP", V("111-222-33-44")}});
    member("     1", "KOWALSKA", "ZOFIA", D(2005, 2, 3));
    member("     2", "NOWAK", "ADAM", {});
    on("     1");
    auto m = hr::WYPELZCNA(hr::family_rows("     1"));
    ASSERT_EQ(m.size(), 2u);
    // The first field depends on the employee and not on the family member: both relatives of the
    // dismissed employee get 2, and the relative of the one still employed gets 1 further down.
    EXPECT_EQ(m[0][1], "2");
    EXPECT_EQ(m[1][1], "2");
    // The entitlement date is the birth date, but no earlier than 1999-01-01: 1995-08-20 is raised
    // to the floor, while 2005-02-03 is kept.
    EXPECT_EQ(m[0][2], "1999-01-01");
    EXPECT_EQ(m[1][2], "2005-02-03");
    EXPECT_EQ(m[0][3], "95082012345");
    EXPECT_EQ(m[0][4], "1112223344");
    EXPECT_EQ(text(m[0][7]), "KOWALSKI");
    EXPECT_EQ(text(m[0][8]), "PIOTR");
    EXPECT_EQ(m[0][9], "1995-08-20");
    EXPECT_EQ(m[0][11], "false");
    EXPECT_EQ(m[0][13], "00950");
    EXPECT_EQ(text(m[0][14]), "WARSZAWA");
    EXPECT_EQ(text(m[0][16]), "MARSZAŁKOWSKA"_cp);
    on("     2");
    m = hr::WYPELZCNA(hr::family_rows("     2"));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0][1], "1");
    EXPECT_EQ(m[0][2], "");  // no birth date: no entitlement date invented
}

TEST_F(ZusFill, ZuaAddsTheMissingHistoryRowBeforeItFills) {
    person("     1");
    on("     1");
    // Counts the employee's rows by walking the whole of POPS, which leaves the table at its end,
    // so the second fill has to find the existing row from there.
    auto rows = [this] {
        auto& h = wa("POPS");
        int n = 0;
        for (h.go_top(); !h.eof(); h.skip())
            if (h.get("NREWID").text() == "     1") ++n;
        return n;
    };
    EXPECT_EQ(rows(), 0);
    hr::ZuaForm f;
    hr::WYPELZUA(f, false);
    EXPECT_EQ(rows(), 1);
    // A second fill must find the row added by the first; adding another would give the employee a
    // duplicate history entry.
    hr::WYPELZUA(f, false);
    EXPECT_EQ(rows(), 1);
}

// Acceptance turns the boxes into true or false: X counts as true and empty as false. ZUA1[1]
// stays true only if its box is set and the choice in ZUA1[3] is blank; choice 1 or 2 makes it
// false.
TEST_F(ZusFill, AcceptanceConversions) {
    struct Case {
        const char* box;
        const char* choice;
        const char* registration;
    } cases[] = {{"true", " ", "true"},   {"true", "1", "false"}, {"true", "2", "false"},
                 {"false", " ", "false"}, {"X", " ", "true"},     {"", "1", "false"}};
    for (const auto& c : cases) {
        // A new form is needed for each case because accept_zua overwrites ZUA1[1], the same field
        // it reads the box from.
        hr::ZuaForm f;
        f.ZUA1[1] = c.box;
        f.ZUA1[3] = c.choice;
        f.ZUA8[1] = "X";
        f.ZUA6[3] = "";
        hr::accept_zua(f, false, D(2020, 1, 2), D(2020, 3, 4));
        EXPECT_EQ(f.ZUA1[1], c.registration) << c.box << "|" << c.choice;
        EXPECT_EQ(f.ZUA8[1], "true");
        EXPECT_EQ(f.ZUA8[3], "false");
        EXPECT_EQ(f.ZUA6[3], "false");
        // The period is kept as two ten-character dates joined without a separator, and zua_period
        // has to split the text back into the same pair.
        EXPECT_EQ(f.ZUA10[10], "2020-01-022020-03-04");
        EXPECT_EQ(hr::zua_period(f), std::make_pair(D(2020, 1, 2), D(2020, 3, 4)));
    }
    hr::ZzaForm zza;
    for (auto [choice, yes] : {std::pair{" ", "true"}, std::pair{"1", "false"}, std::pair{"2", "false"}}) {
        zza.ZZA1[2] = choice;
        hr::accept_zza(zza, false);
        EXPECT_EQ(zza.ZZA1[1], yes);
    }
    hr::ZwuaForm zwua;
    hr::accept_zwua(zwua, false, false);
    EXPECT_EQ(zwua.ZWUA1[1] + zwua.ZWUA1[4], "truefalse");
    // Accepting the same form again with the first argument changed must rewrite both fields, so
    // neither may keep its value from the earlier call.
    hr::accept_zwua(zwua, true, false);
    EXPECT_EQ(zwua.ZWUA1[1] + zwua.ZWUA1[4], "falsetrue");
}

}  // namespace
