// The card form on the headless console: the contractor add wizard's page order, its Esc and the number check,
// the birth date rewriting the PESEL, the fixed-term contract without an end date, a percent and an amount of one
// pay component, and a new tax office added through its dialog.
#include <gtest/gtest.h>

#include <functional>

#include "card_form_fixture.hpp"
#include "employees/card/pages.hpp"
#include "employees/card_register/card_form.hpp"
#include "employees/container.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "screen/registers/engine.hpp"
#include "worktime/generation.hpp"

namespace {

namespace key = rt::key;
using cardtest::D;
using rt::Value;

class CardForm : public CardFormFixture {
protected:
    CardForm() : install_console_(hc_.console()) {}
    void SetUp() override {
        CardFormFixture::SetUp();
        ASSERT_TRUE(hr::KELPOPEN(164, std::nullopt, "AE"));  // KODY
        // The pages drawn, in order.
        hr::set_page_frame_stand_in([this](int p, std::string_view) { pages.push_back(p); });
        hr::CONTAINER(4, Value::integer(2));
        // The tax office and the calendar group a card must name.
        ASSERT_TRUE(hr::KELPOPEN(171, std::nullopt, "AE"));
        ASSERT_TRUE(hr::add_group("S", "Zmiana stała", 8));
        add("USKARB", {{"KODUS", Value("1234")}, {"NAZWAUS", Value("URZAD")}});
    }
    // The screen and the messages when a test runs out of keys.
    void dump() {
        for (int r = 0; r < c().screen_rows(); ++r) std::fprintf(stderr, "%s\n", c().screen_text(r).c_str());
        for (auto& a : alerts) std::fprintf(stderr, "ALERT %s\n", rt::cp852_to_utf8(a).c_str());
    }
    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }
    // The codes a card names in its coded fields, for the tests that pass them.
    static void add_known_codes() {
        for (int type : {11, 12, 13})
            add("KODY", {{"TYPKO", Value::integer(type)}, {"KOD", Value("ZZ")}, {"OPIS", Value("ZZZ")}});
        add("KODY", {{"TYPKO", Value::integer(21)}, {"DODAT", Value("0411")}, {"OPIS", Value("ZLECENIE")}});
    }
    // An employee's row with the known codes in the coded fields, and more.
    static cardtest::Row coded(cardtest::Row more) {
        for (const char* name : {"DZIAL", "ZAWODUCZ", "ZAWODWYK"}) more.emplace_back(name, Value("ZZ"));
        more.emplace_back("TYTUB", Value("0411"));
        return more;
    }
    // A new card with the known codes.
    static hr::CardValue coded(char mode, const hr::CardView& view) {
        hr::CardValue v = hr::US_PRACOW(mode, view);
        v.dzial = v.stano = v.zawoducz = v.zawodwyk = "ZZ    ";
        v.tytub = "0411";
        return v;
    }
    // A valid card of a contractor.
    hr::CardValue contractor() {
        hr::CardValue v = coded('D', where);
        v.nazwisko = rt::fmt::padr("NOWAK", 31);
        v.imie = rt::fmt::padr("ANNA", 15);
        v.d_ur = D(1985, 3, 7);
        v.kodus = "1234  ";
        v.kalen = "S  ";
        return v;
    }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
    hr::CardView where{"ZL", false};
    std::vector<int> pages;
};

TEST_F(CardForm, TheWizardGoesOverPagesOneTwoFourFive) {
    add_known_codes();
    hr::CardValue v = contractor();
    // The number as proposed, then each page left forward; on page 4 once back (to page 2).
    in().push_keys({key::Enter});
    in().push_keys({key::PgDn, key::PgDn, key::PgUp, key::PgDn, key::PgDn, key::PgDn});
    try {
        hr::GT_PRACOW(c(), 'D', v, where);
    } catch (...) {
        dump();
        throw;
    }
    EXPECT_NE(c().last_key(), key::Esc);
    EXPECT_EQ(pages, (std::vector<int>{1, 1, 2, 4, 2, 4, 5}));
    EXPECT_EQ(v.nrewid, "     1");
    EXPECT_EQ(hr::CONTAINER(4).number(), 2);  // the page before the wizard
}

TEST_F(CardForm, EscAnywhereInTheWizardAddsNothing) {
    add_known_codes();
    for (int steps : {0, 1, 2}) {
        SCOPED_TRACE(steps);
        pages.clear();
        hr::CardValue v = contractor();
        if (steps > 0) in().push_keys({key::Enter});
        if (steps > 1) in().push_keys({key::PgDn});
        in().push_keys({key::Esc});
        hr::GT_PRACOW(c(), 'D', v, where);
        EXPECT_EQ(c().last_key(), key::Esc);
        EXPECT_EQ(hr::CONTAINER(4).number(), 2);
    }
}

TEST_F(CardForm, TheNumberIsCheckedOnTheFirstScreenAndAgainAtTheEnd) {
    add_known_codes();
    employee("5", "T", "KOWALSKI", "JAN");
    hr::CardValue v = contractor();
    // 5 is taken: refused with who holds it; 6 is free.
    in().push_keys({key::CtrlY});
    in().push_text("5");
    in().push_keys({key::Enter, key::CtrlY});
    in().push_text("6");
    in().push_keys({key::Enter, key::PgDn, key::PgDn, key::PgDn});
    // Before the last page is left, another station takes 6: the person changes to the proposal.
    hr::set_page_frame_stand_in([this](int p, std::string_view) {
        pages.push_back(p);
        if (p == 5 && !go_employee("6")) employee("6", "Z", "INNY", "ZLECENIOBIORCA");
    });
    in().push_keys({key::PgDn, key::Enter, key::Enter});
    hr::GT_PRACOW(c(), 'D', v, where);
    EXPECT_TRUE(alerted("Numer już użyty dla pracownika zwolnionego:;KOWALSKI JAN"_cp));
    EXPECT_EQ(v.nrewid, "     7");
    EXPECT_NE(c().last_key(), key::Esc);
}

TEST_F(CardForm, ANewBirthDateRewritesThePeselAndWarnsAboutItsCheckDigit) {
    add_known_codes();
    employee(
        "7", " ", "KOWALSKI", "JAN",
        coded({{"D_UR", Value(D(1985, 3, 7))}, {"PESEL", Value("85030712349")}, {"D_DEZA", Value(D(2020, 3, 1))}}));
    go_employee("7");
    hr::CONTAINER(4, Value::integer(1));
    hr::CardView pr{"PR", true};
    hr::CardValue v = hr::US_PRACOW('A', pr);
    // Header: surname, first name, department, pensioner, hire date; page 1 to the birth date (its 22nd field).
    for (int i = 0; i < 26; ++i) in().push_keys({key::Down});
    in().push_text("20010307");
    in().push_keys({key::Enter, key::PgDn});
    try {
        hr::GT_PRACOW(c(), 'A', v, pr);
    } catch (...) {
        dump();
        throw;
    }
    EXPECT_EQ(v.d_ur, D(2001, 3, 7));
    EXPECT_EQ(v.pesel, "01230712349");
    EXPECT_TRUE(alerted("Nieprawidłowa cyfra kontrolna numeru PESEL"_cp));
}

TEST_F(CardForm, ThePeselIsEnteredOnItsSeventhDigitOrTypedWhole) {
    add_known_codes();
    employee(
        "7", " ", "KOWALSKI", "JAN",
        coded({{"D_UR", Value(D(1985, 3, 7))}, {"PESEL", Value("85030700000")}, {"D_DEZA", Value(D(2020, 3, 1))}}));
    const struct {
        const char* typed;  // past the birth date and the birthplace, into the PESEL
        bool enter;         // then Enter
        const char *pesel, *id_card;
    } cases[] = {
        {"12349", true, "85030712349", ""},         // the five digits typed follow the date's six
        {"85030712349", true, "85030712349", ""},   // the whole number, from its first digit
        {"12349ABC", false, "85030712349", "ABC"},  // the five, then the identity card's number
        {"85030712349ABC", false, "85030712349", "ABC"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        alerts.clear();
        go_employee("7");
        hr::CONTAINER(4, Value::integer(1));
        hr::CardView pr{"PR", true};
        hr::CardValue v = hr::US_PRACOW('A', pr);
        for (int i = 0; i < 28; ++i) in().push_keys({key::Down});
        in().push_text(k.typed);
        if (k.enter) in().push_keys({key::Enter});
        in().push_keys({key::PgDn});
        hr::GT_PRACOW(c(), 'A', v, pr);
        EXPECT_EQ(v.pesel, k.pesel);
        EXPECT_EQ(rt::fmt::trim_blanks(v.do_nr), k.id_card);
        EXPECT_TRUE(alerts.empty()) << rt::cp852_to_utf8(alerts.front());
    }
}

TEST_F(CardForm, APeselIsKeptWholeOrNotAtAll) {
    add_known_codes();
    const struct {
        const char* what;
        const char* stored;     // the card's PESEL before
        std::vector<int> keys;  // in the PESEL field
        const char* id_card;    // the identity document's number
        const char* pesel;      // saved
        bool said;              // the clerk is told the PESEL stays empty
    } cases[] = {
        {"only the birth date's digits: emptied, said", "850307     ", {key::Enter}, "", "", true},
        {"with an identity document: emptied silently", "850307     ", {key::Enter}, "AB123", "", false},
        {"typed in part: refused, even by the save, until cleared",
         "850307     ",
         {'1', '2', key::Enter, key::PgDn, key::Home, key::CtrlY, key::Enter},
         "",
         "",
         false},
        {"an empty one gets the date's digits back to go on from",
         "",
         {'1', '2', '3', '4', '9'},
         "",
         "85030712349",
         false},
    };
    int number = 10;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string nr = std::to_string(++number);
        employee(nr.c_str(), " ", "KOWALSKI", "JAN",
                 coded({{"D_UR", Value(D(1985, 3, 7))},
                        {"PESEL", Value(k.stored)},
                        {"DO_NR", Value(k.id_card)},
                        {"D_DEZA", Value(D(2020, 3, 1))}}));
        alerts.clear();
        go_employee(nr.c_str());
        hr::CONTAINER(4, Value::integer(1));
        hr::CardView pr{"PR", true};
        hr::CardValue v = hr::US_PRACOW('A', pr);
        for (int i = 0; i < 28; ++i) in().push_keys({key::Down});
        for (int key : k.keys) in().push_key(key);
        in().push_keys({key::PgDn});
        hr::GT_PRACOW(c(), 'A', v, pr);
        EXPECT_EQ(rt::fmt::trim_blanks(v.pesel), k.pesel);
        EXPECT_EQ(alerted("Numer PESEL nie zostanie zapisany."_cp), k.said);
        EXPECT_EQ(in().pending(), 0u);
    }
}

TEST_F(CardForm, AFixedTermContractNeedsItsEndDate) {
    add_known_codes();
    add("KODY", {{"TYPKO", Value::integer(6)},
                 {"KOD", Value("UO")},
                 {"OPIS", Value("NA OKRES PROBNY")},
                 {"DODAT", Value("T")}});
    hr::CardView pr{"PR", true};
    hr::CardValue v = coded('D', pr);
    v.nazwisko = rt::fmt::padr("NOWAK", 31);
    v.imie = rt::fmt::padr("ANNA", 15);
    v.d_ur = D(1985, 3, 7);
    v.typumowy = "UO";
    in().push_keys({key::PgDn, key::Esc});
    hr::GTPRACOW(c(), 'D', v, 1, pr);
    EXPECT_TRUE(alerted("Wymagana data końca umowy"_cp));
    EXPECT_TRUE(v.d_um.empty());
}

TEST_F(CardForm, APercentAndAnAmountOfOnePayComponentExcludeEachOther) {
    add_known_codes();
    hr::CardView pr{"PR", true};
    hr::CardValue v = coded('D', pr);
    v.nazwisko = rt::fmt::padr("NOWAK", 31);
    v.imie = rt::fmt::padr("ANNA", 15);
    v.d_ur = D(1985, 3, 7);
    v.dodfun = 300;
    // Up to the allowance percent: the header of a hiring (the work card skipped under the monthly pay system),
    // then page 1 (the contract end skipped without a fixed-term contract).
    const int before = 10 + 31;
    for (int i = 0; i < before; ++i) in().push_keys({key::Down});
    in().push_keys({key::CtrlY});
    in().push_text("10");
    in().push_keys({key::Enter, key::Esc});
    try {
        hr::GTPRACOW(c(), 'D', v, 1, pr);
    } catch (...) {
        dump();
        throw;
    }
    EXPECT_EQ(v.prdodfun, 10) << "the fields before the percent changed in number";
    EXPECT_EQ(v.dodfun, 0);
}

TEST_F(CardForm, ABlankTaxOfficeIsRefusedWithoutAnOfferToAddIt) {
    Value code("      ");
    auto g = hr::BGet::make(8, 38, rt::GetSetBlock::of(code), "KODUS", "@!K");
    in().push_keys({key::Enter});  // would answer "Tak" to a question
    EXPECT_FALSE(hr::SPRKODUS(c(), *g, [](bool) {}));
    EXPECT_EQ(in().pending(), 1u);             // nothing was asked
    EXPECT_EQ(area("USKARB").reccount(), 1u);  // the fixture's office alone
}

TEST_F(CardForm, ANewTaxOfficeIsAddedThroughItsDialog) {
    Value code("4321  ");
    auto g = hr::BGet::make(8, 38, rt::GetSetBlock::of(code), "KODUS", "@!K");
    std::vector<bool> shown;
    // "Tak", then the office's name and town; the form ends with PgDn.
    in().push_keys({key::Enter, key::Down});
    in().push_text("URZAD PIERWSZY");
    in().push_keys({key::Enter, key::Enter});
    in().push_text("RADOM");
    in().push_keys({key::PgDn});
    EXPECT_TRUE(hr::SPRKODUS(c(), *g, [&](bool s) { shown.push_back(s); }));
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
    auto& u = area("USKARB");
    u.set_order(1);
    ASSERT_TRUE(u.seek(Value("4321  ")));
    EXPECT_EQ(rt::fmt::trim_blanks(u.get("NAZWAUS").text()), "URZAD PIERWSZY");
    EXPECT_EQ(rt::fmt::trim_blanks(u.get("MIASTO").text()), "RADOM");
    // Known now: accepted at once.
    shown.clear();
    EXPECT_TRUE(hr::SPRKODUS(c(), *g, [&](bool s) { shown.push_back(s); }));
    EXPECT_EQ(shown, std::vector<bool>{true});
    // "Nie": refused.
    Value other("9999  ");
    auto g2 = hr::BGet::make(8, 38, rt::GetSetBlock::of(other), "KODUS", "@!K");
    in().push_keys({key::Right, key::Enter});
    EXPECT_FALSE(hr::SPRKODUS(c(), *g2, {}));
}

}  // namespace

namespace {

TEST_F(CardForm, TheTaxOfficeListSwitchesToTownOrderWithTab) {
    add("USKARB", {{"KODUS", Value("0201")}, {"NAZWAUS", Value("URZAD B")}, {"MIASTO", Value("BIALYSTOK")}});
    add("USKARB", {{"KODUS", Value("0301")}, {"NAZWAUS", Value("URZAD C")}, {"MIASTO", Value("AUGUSTOW")}});
    const struct {
        const char* what;
        std::vector<int> keys;
        const char* taken;
    } cases[] = {
        {"by code", {key::Home, key::Enter}, "0201  "},
        {"by town (the office without a town first)", {key::Tab, key::Home, key::Down, key::Enter}, "0301  "},
        {"by town and back by code", {key::Tab, key::Tab, key::End, key::Enter}, "1234  "},
        {"Esc", {key::Tab, key::Esc}, "      "},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Value code("      ");
        auto g = hr::BGet::make(8, 38, rt::GetSetBlock::of(code), "KODUS", "@!K");
        std::vector<std::string> titles;
        c().set_key(key::F10, [&](const rt::KeyCallContext&) {
            for (int r = 0; r < c().screen_rows(); ++r) titles.push_back(c().screen_text(r));
        });
        for (int key : k.keys) in().push_keys({key::F10, key});
        hr::PODPUS(c(), *g);
        c().set_key(key::F10, {});
        EXPECT_EQ(code.text(), k.taken);
        auto shown = [&](const std::string& t) {
            for (const auto& row : titles)
                if (row.find(t) != std::string::npos) return true;
            return false;
        };
        EXPECT_TRUE(shown("Podpowiedź dla pola Kod Urzędu skarbowego wg kodu (TAB-wg miasta):"));
        if (k.keys.front() == key::Tab) {
            EXPECT_TRUE(shown("Podpowiedź dla pola Kod Urzędu skarbowego wg miasta (TAB-wg kodu):"));
        }
    }
}

TEST_F(CardForm, PageFoursListsOfferTheirOwnCodes) {
    add("KODY", {{"TYPKO", Value::integer(21)}, {"DODAT", Value("0411")}, {"OPIS", Value("ZLECENIE")}});
    add("KODY", {{"TYPKO", Value::integer(21)}, {"DODAT", Value("0110")}, {"OPIS", Value("PRACOWNIK")}});
    add("KODY", {{"TYPKO", Value::integer(22)}, {"DODAT", Value("07R")}, {"OPIS", Value("MAZOWIECKI")}});
    add("KODY", {{"TYPKO", Value::integer(12)}, {"KOD", Value("07R")}, {"OPIS", Value("DZIAL")}});
    ASSERT_TRUE(hr::add_group("Z", "Zmiana druga", 8));
    const struct {
        const char* what;
        std::string start;
        std::vector<int> keys;
        std::function<void(hr::BGet&)> pick;
        std::string taken;
    } cases[] = {
        {"insurance title: the second of list 21",
         "    ",
         {key::Down, key::Enter},
         [this](hr::BGet& g) { hr::pick_insurance_code(c(), g, 21); },
         "0411"},
        {"health fund branch: list 22 only",
         "   ",
         {key::Enter},
         [this](hr::BGet& g) { hr::pick_insurance_code(c(), g, 22); },
         "07R"},
        {"calendar group",
         "   ",
         {key::Down, key::Enter},
         [this](hr::BGet& g) { hr::pick_calendar_group(c(), g); },
         "Z  "},
        {"Esc keeps the field",
         "0110",
         {key::Esc},
         [this](hr::BGet& g) { hr::pick_insurance_code(c(), g, 21); },
         "0110"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Value v(k.start);
        auto g = hr::BGet::make(19, 67, rt::GetSetBlock::of(v), "X", "@K!");
        for (int key : k.keys) in().push_keys({key});
        k.pick(*g);
        EXPECT_EQ(v.text(), k.taken);
    }
}

// The drop-downs over the code table offer the codes of their own type, in code order.
TEST_F(CardForm, ACodeDropDownOffersTheCodesOfItsType) {
    add_known_codes();
    add("KODY", {{"TYPKO", Value::integer(2)}, {"KOD", Value("Z")}, {"OPIS", Value("ZONATY")}});
    add("KODY", {{"TYPKO", Value::integer(2)}, {"KOD", Value("K")}, {"OPIS", Value("KAWALER")}});
    add("KODY", {{"TYPKO", Value::integer(3)}, {"KOD", Value("W")}, {"OPIS", Value("WYZSZE")}});
    employee("7", " ", "KOWALSKI", "JAN", coded({{"D_UR", Value(D(1985, 3, 7))}, {"D_DEZA", Value(D(2020, 3, 1))}}));
    struct Case {
        std::vector<int> pick;
        const char* taken;
    } cases[] = {{{key::Enter}, "K"}, {{key::Down, key::Enter}, "Z"}, {{key::Down, key::Down, key::Enter}, "Z"}};
    for (const Case& k : cases) {
        go_employee("7");
        hr::CONTAINER(4, Value::integer(2));
        hr::CardView pr{"PR", true};
        hr::CardValue v = hr::US_PRACOW('A', pr);
        // Past the header and the first four fields of page 2 to the marital status; its list opened.
        for (int i = 0; i < 9; ++i) in().push_keys({key::Down});
        in().push_keys({key::Space});
        for (int key : k.pick) in().push_keys({key});
        in().push_keys({key::Esc});
        try {
            hr::GT_PRACOW(c(), 'A', v, pr);
        } catch (...) {
            dump();
            throw;
        }
        EXPECT_EQ(v.stancyw, k.taken);
    }
}

TEST_F(CardForm, TheDepartmentIsPickedFromItsCodes) {
    add("KODY", {{"TYPKO", Value::integer(12)}, {"KOD", Value("KS")}, {"OPIS", Value("KSIEGOWOSC")}});
    add("KODY", {{"TYPKO", Value::integer(12)}, {"KOD", Value("PR")}, {"OPIS", Value("PRODUKCJA")}});
    add("KODY", {{"TYPKO", Value::integer(11)}, {"KOD", Value("XX")}, {"OPIS", Value("STANOWISKO")}});
    employee("7", " ", "KOWALSKI", "JAN", {{"D_UR", Value(D(1985, 3, 7))}, {"D_DEZA", Value(D(2020, 3, 1))}});
    // Free keys, and the keys as the register holds them while it updates (the form takes them and gives them
    // back).
    for (bool held : {false, true}) {
        SCOPED_TRACE(held);
        go_employee("7");
        hr::CONTAINER(4, Value::integer(2));
        hr::CardView pr{"PR", true};
        hr::CardValue v = hr::US_PRACOW('A', pr);
        std::optional<hr::TabKeys> before;
        if (held) before = hr::SETTABKLAW();
        // To the department, its look-up (only the departments listed), the second one taken.
        in().push_keys({key::Down, key::Down, held ? key::Tab : key::AltF1, key::Down, key::Enter, key::Esc});
        try {
            hr::GT_PRACOW(c(), 'A', v, pr);
        } catch (...) {
            dump();
            throw;
        }
        EXPECT_EQ(rt::fmt::trim_blanks(v.dzial), "PR");
        if (held) {
            EXPECT_NE(c().key_block(key::Tab), nullptr);  // the register's again
            hr::SETTABKLAW(*before);
        }
    }
}

}  // namespace
