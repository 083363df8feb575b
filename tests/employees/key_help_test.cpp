// The key help of the registers, compared with the lines written out for each code and view; the text goes into
// the help store under "KLAWISZEFUNKCYJNE". Also the small helpers: S2C and the save and restore of the group
// tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "employees/container.hpp"
#include "employees/dispatch/key_help.hpp"
#include "employees/dispatch/maintenance.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/help/help.hpp"
#include "screen/registers/groups.hpp"
#include "system/system_by_name.hpp"

namespace {

using rt::operator""_cp;
using rt::Value;
using Lines = std::vector<std::string>;

const std::string kRule = [] {
    std::string r;
    for (int i = 0; i < 76; ++i) r += "\xC4";  // "─" in code page 852
    return r;
}();

std::string text_of(const Lines& body) {
    std::string t = kRule + "\r\nAktywne klawisze funkcyjne\r\n" + kRule + "\r\n       F1  - pomoc\r\n";
    for (const auto& l : body) t += rt::utf8_to_cp852(l) + "\r\n";
    return t + kRule + "\r\n";
}

const Lines kEmployedPR = {
    " Shift+F2  - Adres do korespondencji",
    "       F3  - Rodzina pracownika",
    "       F4  - Historia zatrudnienia w firmie",
    "       F5  - Absencja",
    " Shift+F5  - Urlopy",
    "       F6  - Historia poprzedniego zatrudnienia",
    "       F7  - Historia stopni niepełnosprawności",
    "    Alt+P  - Parametry pracownika",
    "       F8  - Kolejna strona danych o pracowniku",
    "       F9  - Wydruk angażu / przeszeregowania / zmiany angażu",
    " Shift+F4  - Przeszeregowanie  grupowe",
    "  Ctrl+F5  - Sposób wyliczania wymiaru urlopu (w pierwszym roku)",
    " Shift+F6  - Weryfikacja stażu pracownika",
    " Shift+F7  - Uwagi o pracowniku",
    "  Ctrl+F6  - Przeniesienie do kartoteki Zleceniobiorców",
    "  Ctrl+F8  - Wybór kolejności w kartotece ",
    "   Alt+F8  - Ewidencje definiowane",
    "   Alt+F9  - Wydruk zaświadczenia o zasiłkach / zaświadczenia o pracy",
};
const Lines kEmployedZW = {
    " Shift+F2  - Adres do korespondencji",
    "       F3  - Rodzina pracownika",
    "       F4  - Historia zatrudnienia w firmie",
    "       F5  - Absencja",
    " Shift+F5  - Urlopy",
    "       F6  - Historia poprzedniego zatrudnienia",
    "       F7  - Historia stopni niepełnosprawności",
    "    Alt+P  - Parametry pracownika",
    "       F8  - Kolejna strona danych o pracowniku",
    "       F9  - Wydruk świadectwa pracy",
    " Shift+F6  - Weryfikacja stażu pracownika",
    " Shift+F7  - Uwagi o pracowniku",
    "  Ctrl+F4  - Anulowanie zwolnienia",
    "  Ctrl+F6  - Ponowne przyjęcie do pracy",
    "  Ctrl+F8  - Wybór kolejności w kartotece ",
    "   Alt+F8  - Ewidencje definiowane",
    "  Ctrl+F9  - Wydruk archiwalnych świadectw pracy",
    "   Alt+F9  - Wydruk zaświadczenia o zasiłkach / zaświadczenia o pracy",
};
const Lines kEmployedZL = {
    " Shift+F2  - Adres do korespondencji",
    "       F3  - Rodzina pracownika",
    "       F4  - Historia zatrudnienia w firmie",
    "       F5  - Absencja",
    "       F7  - Historia stopni niepełnosprawności",
    "    Alt+P  - Parametry pracownika",
    "       F8  - Kolejna strona danych o pracowniku",
    "       F9  - Formularz zgłoszeniowy ZUS ZZA",
    " Shift+F7  - Uwagi o pracowniku",
    "  Ctrl+F4  - Zakończenie współpracy ze zleceniobiorcą",
    "  Ctrl+F6  - Przyjęcie do pracy",
    "  Ctrl+F8  - Wybór kolejności w kartotece ",
    "   Alt+F8  - Ewidencje definiowane",
    "   Alt+F9  - Wydruk zaświadczenia o pracy",
};
const Lines kAbsences = {
    "       F2  - Kartoteka Pracowników",
    "       F3  - Rodzina pracownika",
    "       F4  - Historia zatrudnienia w firmie",
    " Shift+F5  - Urlopy",
    "       F6  - Poprzednie zatrudnienie",
    "       F7  - Historia stopni niepełnosprawności",
    " Shift+F8  - Kasa zapomogowo-pożyczkowa",
    "   Alt+E   - Ewidencje definiowane",
    "  Ctrl+F5  - Aktualizacja pola rozlicz",
    "    Alt+P  - Parametry pracownika",
    "  Ctrl+F8  - Wybór kolejności w kartotece pracowników",
    "       F9  - Wydruk okresów nieskładkowych, wydruk absencji, karty urlopowe",
};
const Lines kDisability = {
    "       F2  - Kartoteka Pracowników",
    "       F3  - Rodzina pracownika",
    "       F4  - Historia zatrudnienia w firmie",
    "       F5  - Absencja",
    " Shift+F5  - Urlopy",
    "       F6  - Poprzednie zatrudnienie",
    " Shift+F8  - Kasa zapomogowo-pożyczkowa",
    "   Alt+E   - Ewidencje definiowane",
    " Shift+F7  - Opis stopnia niepełnosprawności",
    "    Alt+P  - Parametry pracownika",
    "  Ctrl+F8  - Wybór kolejności w kartotece pracowników",
};
const Lines kUserRegisters = {
    "       F2  - Kartoteka Pracowników",
    "       F3  - Rodzina pracownika",
    "       F4  - Historia zatrudnienia w firmie",
    "       F5  - Absencja",
    " Shift+F5  - Urlopy",
    "       F6  - Poprzednie zatrudnienie",
    "       F7  - Historia stopni niepełnosprawności",
    " Shift+F8  - Kasa zapomogowo-pożyczkowa",
    " Shift+F7  - Uwagi",
    "    Alt+P  - Parametry pracownika",
    "  Ctrl+F8  - Wybór kolejności w kartotece pracowników",
    "       F9  - Wydruki, formularze",
};
const Lines kParameters = {
    "       F2  - Kartoteka Pracowników",
    "       F3  - Rodzina pracownika",
    "       F4  - Historia zatrudnienia w firmie",
    "       F5  - Absencja",
    " Shift+F5  - Urlopy",
    "       F6  - Poprzednie zatrudnienie",
    "       F7  - Historia stopni niepełnosprawności",
    " Shift+F8  - Kasa zapomogowo-pożyczkowa",
    "   Alt+E   - Ewidencje definiowane",
    "  Ctrl+F8  - Wybór kolejności w kartotece pracowników",
};
const Lines kCalendar = {
    "     \x18, \x19  - Następny/Poprzedni dzień kalendarza",
    "   Ctrl+\x19  - Ten sam dzień następnego tygodnia",
    "   Ctrl+\x18  - Ten sam dzień poprzedniego tygodnia",
    "PgDn, PgUp - Następny/Poprzedni miesiąc kalendarza",
    " Home, End - Pierwszy/Ostatni dzień roku w kalendarzu",
    "   Ctrl+F2 - Następny rok w kalendarzu",
    "   Ctrl+F3 - Poprzedni rok w kalendarzu",
    "  Shift+F7 - Funkcje grupy (Dopisz grupę, Aktualizuj opis grupy,",
    "             Kasuj grupę, Kasuj rok dla grupy)",
    "  Shift+F8 - Funkcje wypełniające kalendarz (Generowanie, Globalna",
    "             aktualizacja kalendarza)",
    "   Alt+F2  - Drugi wiersz opisu",
    "       F3  - Kody stanowisk",
    "       F4  - Kody działów",
    "       F5  - Kody zawodów",
    "       F6  - Kody rodziny",
    "       F7  - Kody stanu cywilnego",
    "       F8  - Kody korpusu wojskowego",
    " Shift+F2  - Kody zwolnienia",
    " Shift+F3  - Kody umowy o pracę",
    " Shift+F4  - Kody urzędów skarbowych",
    " Shift+F5  - Definicje formularzy",
};
const Lines kPositions = {
    "       F2  - Kalendarz",
    "       F4  - Kody działów",
    "       F5  - Kody zawodów",
    "       F6  - Kody rodziny",
    "       F7  - Kody stanu cywilnego",
    "       F8  - Kody korpusu wojskowego",
    " Shift+F2  - Kody zwolnienia",
    " Shift+F3  - Kody umowy o pracę",
    " Shift+F4  - Kody urzędów skarbowych",
    " Shift+F5  - Definicje formularzy",
};
const Lines kMaritalStatus = {
    "       F2  - Kalendarz",
    "   Alt+F2  - Drugi wiersz opisu",
    "       F3  - Kody stanowisk",
    "       F4  - Kody działów",
    "       F5  - Kody zawodów",
    "       F6  - Kody rodziny",
    "       F8  - Kody korpusu wojskowego",
    " Shift+F2  - Kody zwolnienia",
    " Shift+F3  - Kody umowy o pracę",
    " Shift+F4  - Kody urzędów skarbowych",
    " Shift+F5  - Definicje formularzy",
};
const Lines kTaxOffices = {
    "       F2  - Kalendarz",
    "   Alt+F2  - Drugi wiersz opisu",
    "       F3  - Kody stanowisk",
    "       F4  - Kody działów",
    "       F5  - Kody zawodów",
    "       F6  - Kody rodziny",
    "       F7  - Kody stanu cywilnego",
    "       F8  - Kody korpusu wojskowego",
    " Shift+F2  - Kody zwolnienia",
    " Shift+F3  - Kody umowy o pracę",
    "  Ctrl+F2  - Globalna zmiana symbolu urzędu",
    "  Ctrl+F3  - Uzupełnienie bazy urzędów skarbowych ",
    " Shift+F5  - Definicje formularzy",
};
const Lines kForms = {
    "       F2  - Kalendarz",
    "   Alt+F2  - Drugi wiersz opisu",
    "       F3  - Kody stanowisk",
    "       F4  - Kody działów",
    "       F5  - Kody zawodów",
    "       F6  - Kody rodziny",
    "       F7  - Kody stanu cywilnego",
    "       F8  - Kody korpusu wojskowego",
    " Shift+F2  - Kody zwolnienia",
    " Shift+F3  - Kody umowy o pracę",
    " Shift+F4  - Kody urzędów skarbowych",
};

TEST(KeyHelp, TextsByCodeAndView) {
    const struct {
        const char* code;
        const char* view;
        const Lines& body;
    } cases[] = {
        {"PRACOW", "PR", kEmployedPR}, {"PRACOW", "ZW", kEmployedZW}, {"PRACOW", "ZL", kEmployedZL},
        {"ABSENC", "PR", kAbsences},   {"POPI", "ZW", kDisability},   {"EDEF", "PR", kUserRegisters},
        {"KAPAR", "PR", kParameters},  {"KALEN", "", kCalendar},      {"KO11", "", kPositions},
        {"KO 2", "", kMaritalStatus},  {"USKARB", "", kTaxOffices},   {"FORMUL", "", kForms},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.code) + " " + k.view);
        EXPECT_EQ(hr::key_help_text(k.code, k.view), text_of(k.body));
    }
}

TEST(KeyHelp, OtherCodesHaveOnlyTheFrame) {
    for (const char* code : {"KRAJ", "DEFES", ""}) EXPECT_EQ(hr::key_help_text(code, "PR"), text_of({})) << code;
}

TEST(KeyHelp, LinesEndInCrLfAndTheRulesAre76Wide) {
    const std::string t = hr::key_help_text("POPS", "PR");
    std::size_t lines = 0, from = 0;
    for (std::size_t at; (at = t.find("\r\n", from)) != std::string::npos; from = at + 2) {
        const std::string line = t.substr(from, at - from);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        if (line[0] == '\xC4') EXPECT_EQ(line, kRule);
        ++lines;
    }
    EXPECT_EQ(from, t.size());
    EXPECT_EQ(lines, 4u + 10u + 1u);
}

TEST(KeyHelp, StoredUnderTheKeyHelpTopicForTheViewInSlot5) {
    hr::register_system_functions();
    hr::CONTAINER(5, Value("ZL"));
    rt::eval_text("PODPKFUN('PRACOW')");
    EXPECT_EQ(hr::HLPGET("KLAWISZEFUNKCYJNE"), text_of(kEmployedZL));
    hr::PODPKFUN("KRAJ");
    EXPECT_EQ(hr::HLPGET("KLAWISZEFUNKCYJNE"), text_of({}));
}

TEST(KeyText, S2C) {
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"27 80 abc",
         "\x1B"
         "Pabc"},
        {"", ""},
        {"abc", "abc"},
        {"ab cd", "abcd"},
        {"65 66", "AB"},
        {"27  69",
         "\x1B"
         "E"},
        {"15x", "\x0F"},
        {"x15", "x15"},
    };
    hr::register_system_functions();
    for (const auto& k : cases) {
        EXPECT_EQ(hr::S2C(k.in), k.out) << k.in;
        EXPECT_EQ(rt::eval_text(std::string("S2C('") + k.in + "')").text(), k.out) << k.in;
    }
}

TEST(GroupTables, SavedAndPutBackByName) {
    hr::register_system_functions();
    hr::EWGRADD(-1, {.label = std::string("Pracownicy")});
    hr::HKEYADD(-7, {.label = std::string("Strona")});
    rt::PrivateScope frame;
    frame.declare("G");
    frame.declare("K");
    rt::eval_text("GETFSPEC(@G, @K)");
    hr::EWGRCLEAR();
    hr::HKEYADD(-8, {.label = std::string("Inny")});
    ASSERT_EQ(hr::GETFUNC(-7), nullptr);
    rt::eval_text("SETFSPEC(G, K)");
    ASSERT_NE(hr::GETEWID(-1), nullptr);
    ASSERT_NE(hr::GETFUNC(-7), nullptr);
    EXPECT_EQ(hr::GETFUNC(-8), nullptr);
    EXPECT_EQ(hr::GETFUNC(-7)->label.value_or("").substr(0, 6), "Strona");
}

}  // namespace
