/*
 * Builds the help page of active function keys for the register in use and stores it under the
 * key-help topic. PODPKFUN supplies the register code and the view held in container slot 5;
 * key_help_text picks one of three line builders by the code, and each appends to a shared list
 * that is finally joined into one text. The lines are only descriptions, so a change to a key's
 * real action has to be repeated here by hand.
 */
#include "employees/key_help.hpp"

#include <vector>

#include "employees/container.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/help/help.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

using Lines = std::vector<std::string>;

// The character is appended 76 times after conversion by _cp, so the width is counted in
// characters and not in UTF-8 bytes.
std::string rule() {
    std::string r;
    for (int i = 0; i < 76; ++i) r += "─"_cp;
    return r;
}

// The order of the calls is the order on the page. A view other than PR, ZW or ZL, including an
// empty one, gets the common lines plus the two that only ZL drops. F9 and Ctrl+F6 mean different
// things in different views, so their lines must stay under separate conditions.
void employee_register(Lines& l, std::string_view view) {
    const bool pr = view == "PR", zw = view == "ZW", zl = view == "ZL";
    l.push_back(" Shift+F2  - Adres do korespondencji");
    l.push_back("       F3  - Rodzina pracownika");
    l.push_back("       F4  - Historia zatrudnienia w firmie");
    l.push_back("       F5  - Absencja");
    if (!zl) {
        l.push_back(" Shift+F5  - Urlopy");
        l.push_back("       F6  - Historia poprzedniego zatrudnienia");
    }
    l.push_back("       F7  - Historia stopni niepełnosprawności"_cp);
    l.push_back("    Alt+P  - Parametry pracownika");
    l.push_back("       F8  - Kolejna strona danych o pracowniku");
    if (zw) l.push_back("       F9  - Wydruk świadectwa pracy"_cp);
    if (pr) {
        l.push_back("       F9  - Wydruk angażu / przeszeregowania / zmiany angażu"_cp);
        l.push_back(" Shift+F4  - Przeszeregowanie  grupowe");
        l.push_back("  Ctrl+F5  - Sposób wyliczania wymiaru urlopu (w pierwszym roku)"_cp);
    }
    if (pr || zw) l.push_back(" Shift+F6  - Weryfikacja stażu pracownika"_cp);
    if (zl) l.push_back("       F9  - Formularz zgłoszeniowy ZUS ZZA"_cp);
    l.push_back(" Shift+F7  - Uwagi o pracowniku");
    if (pr) l.push_back("  Ctrl+F6  - Przeniesienie do kartoteki Zleceniobiorców"_cp);
    if (zw) {
        l.push_back("  Ctrl+F4  - Anulowanie zwolnienia");
        l.push_back("  Ctrl+F6  - Ponowne przyjęcie do pracy"_cp);
    }
    if (zl) {
        l.push_back("  Ctrl+F4  - Zakończenie współpracy ze zleceniobiorcą"_cp);
        l.push_back("  Ctrl+F6  - Przyjęcie do pracy"_cp);
    }
    l.push_back("  Ctrl+F8  - Wybór kolejności w kartotece "_cp);
    l.push_back("   Alt+F8  - Ewidencje definiowane");
    if (zw) l.push_back("  Ctrl+F9  - Wydruk archiwalnych świadectw pracy"_cp);
    // ZL gets the employment certificate alone; other views get the benefits certificate named
    // before it on the same line.
    l.push_back("   Alt+F9  - Wydruk "_cp + (zl ? "" : "zaświadczenia o zasiłkach / "_cp) + "zaświadczenia o pracy"_cp);
}

// A code listed here also needs its own entry in the switches table below if other registers are
// to show a key for it; KAPAR has none.
bool per_employee(std::string_view code) {
    for (const char* c : {"ABSENC", "RODZINA", "POPZ", "URLOP", "POPS", "POPI", "KZP", "EDEF", "KAPAR"})
        if (code == c) return true;
    return false;
}

void per_employee_register(Lines& l, std::string_view code) {
    l.push_back("       F2  - Kartoteka Pracowników"_cp);
    // Each entry pairs a register with the key that opens it, and the loop leaves out the register
    // already on screen. For POPS the F4 line is skipped and the other seven are shown; KAPAR
    // matches no entry and gets all eight.
    const struct {
        const char* code;
        std::string line;
    } switches[] = {{"RODZINA", "       F3  - Rodzina pracownika"},
                    {"POPS", "       F4  - Historia zatrudnienia w firmie"},
                    {"ABSENC", "       F5  - Absencja"},
                    {"URLOP", " Shift+F5  - Urlopy"},
                    {"POPZ", "       F6  - Poprzednie zatrudnienie"},
                    {"POPI", "       F7  - Historia stopni niepełnosprawności"_cp},
                    {"KZP", " Shift+F8  - Kasa zapomogowo-pożyczkowa"_cp},
                    {"EDEF", "   Alt+E   - Ewidencje definiowane"}};
    for (const auto& s : switches)
        if (code != s.code) l.push_back(s.line);
    if (code == "ABSENC") l.push_back("  Ctrl+F5  - Aktualizacja pola rozlicz");
    if (code == "POPI") l.push_back(" Shift+F7  - Opis stopnia niepełnosprawności"_cp);
    if (code == "EDEF") l.push_back(" Shift+F7  - Uwagi");
    if (code != "KAPAR") l.push_back("    Alt+P  - Parametry pracownika");
    l.push_back("  Ctrl+F8  - Wybór kolejności w kartotece pracowników"_cp);
    if (code == "ABSENC") l.push_back("       F9  - Wydruk okresów nieskładkowych, wydruk absencji, karty urlopowe"_cp);
    if (code == "EDEF") l.push_back("       F9  - Wydruki, formularze");
}

// The KO prefix takes in the whole family of code dictionaries, both those like KO11 and those
// with an inner space like "KO 2".
bool dictionary(std::string_view code) {
    return code == "USKARB" || code == "KALEN" || code == "FORMUL" || code.starts_with("KO");
}

void dictionary_register(Lines& l, std::string_view code) {
    if (code == "KALEN") {
        // Codes 0x18 and 0x19 are drawn as arrows in PC code pages. They are made one-character
        // strings so that + joins them to the literals; adding a plain char to a literal would
        // move a pointer instead.
        const std::string up(1, '\x18'), down(1, '\x19');
        l.push_back("     " + up + ", " + down + "  - Następny/Poprzedni dzień kalendarza"_cp);
        l.push_back("   Ctrl+" + down + "  - Ten sam dzień następnego tygodnia"_cp);
        l.push_back("   Ctrl+" + up + "  - Ten sam dzień poprzedniego tygodnia"_cp);
        l.push_back("PgDn, PgUp - Następny/Poprzedni miesiąc kalendarza"_cp);
        l.push_back(" Home, End - Pierwszy/Ostatni dzień roku w kalendarzu"_cp);
        l.push_back("   Ctrl+F2 - Następny rok w kalendarzu"_cp);
        l.push_back("   Ctrl+F3 - Poprzedni rok w kalendarzu");
        l.push_back("  Shift+F7 - Funkcje grupy (Dopisz grupę, Aktualizuj opis grupy,"_cp);
        l.push_back("             Kasuj grupę, Kasuj rok dla grupy)"_cp);
        l.push_back("  Shift+F8 - Funkcje wypełniające kalendarz (Generowanie, Globalna"_cp);
        l.push_back("             aktualizacja kalendarza)");
    } else {
        l.push_back("       F2  - Kalendarz");
    }
    // From here on a dictionary leaves out the key that leads to itself. KO11 drops the Alt+F2
    // line along with its own F3, while KALEN passes all these tests and gets the full set after
    // its calendar keys.
    if (code != "KO11") {
        l.push_back("   Alt+F2  - Drugi wiersz opisu");
        l.push_back("       F3  - Kody stanowisk");
    }
    if (code != "KO12") l.push_back("       F4  - Kody działów"_cp);
    if (code != "KO13") l.push_back("       F5  - Kody zawodów"_cp);
    if (code != "KO10") l.push_back("       F6  - Kody rodziny");
    // The inner space is part of the code: the caller trims trailing spaces only, so "KO2" would
    // not match.
    if (code != "KO 2") l.push_back("       F7  - Kody stanu cywilnego");
    if (code != "KO 7") l.push_back("       F8  - Kody korpusu wojskowego");
    if (code != "KO 8") l.push_back(" Shift+F2  - Kody zwolnienia");
    if (code != "KO 6") l.push_back(" Shift+F3  - Kody umowy o pracę"_cp);
    // The tax-office dictionary shows two operations of its own in place of the key that would
    // open it.
    if (code == "USKARB") {
        l.push_back("  Ctrl+F2  - Globalna zmiana symbolu urzędu"_cp);
        l.push_back("  Ctrl+F3  - Uzupełnienie bazy urzędów skarbowych "_cp);
    } else {
        l.push_back(" Shift+F4  - Kody urzędów skarbowych"_cp);
    }
    if (code != "FORMUL") l.push_back(" Shift+F5  - Definicje formularzy");
}

}  // namespace

// Trailing spaces are cut first because the comparisons are exact: "POPS  " becomes "POPS". An
// empty or unknown code still yields a valid page, with the heading, the F1 line and the closing
// rule.
std::string key_help_text(std::string_view code, std::string_view view) {
    while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
    Lines l{rule(), "Aktywne klawisze funkcyjne", rule(), "       F1  - pomoc"};
    if (code == "PRACOW")
        employee_register(l, view);
    else if (per_employee(code))
        per_employee_register(l, code);
    else if (dictionary(code))
        dictionary_register(l, code);
    l.push_back(rule());
    std::string text;
    // The last line also ends in CR LF, so the text closes with a line break.
    for (const auto& line : l) text += line + "\r\n";
    return text;
}

// A slot value that is not text counts as an empty view, which matters for PRACOW alone, since the
// other builders do not receive the view.
void PODPKFUN(std::string_view code) {
    rt::Value view = CONTAINER(5);
    HLPPUT(kKeyHelpTopic, key_help_text(code, view.is_text() ? std::string_view(view.text()) : std::string_view()));
}

}  // namespace hr
