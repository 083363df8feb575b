/*
 * Builds, on first call, the table of insurance-title codes with their Polish descriptions and
 * hands it out as a read-only view. A row with a text of its own goes out unchanged; a row without
 * one gets the text of its group, looked up by the first two digits, followed by a mark that
 * repeats the code. The order of the source rows is the order the caller sees.
 */
#include "employees/dictionaries/insurance_titles.hpp"

#include <vector>

#include "runtime/text/codepage.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

// The titles whose whole text was checked against the insurer's published list; for every other code only its
// group (the first two digits) is known, and the code shows the group's text, marked as such.
struct TitleRow {
    // Points at a string literal, so the pointer can be copied into the finished table and stays
    // valid for the whole run.
    const char* code;
    std::string text;  // code page 852; empty: not confirmed
};

// The groups' texts as published; a group without a confirmed one is called by the kind of code alone.
std::string group_text(std::string_view group) {
    // Group texts have 30 characters at most to fill: the mark takes 20 of the 50 a description
    // may have. The longest here has 28.
    static const struct {
        const char* group;
        std::string text;
    } groups[] = {
        {"01", "PRACOWNICY"_cp},
        {"04", "UMOWA AGENCYJNA LUB ZLECENIA"_cp},
        {"05", "POZAROLNICZA DZIAŁALNOŚĆ"_cp},
        {"09", "POSŁOWIE, SENATOROWIE, RADNI"_cp},
        {"10", "DUCHOWNI"_cp},
        {"11", "ŻOŁNIERZE"_cp},
    };
    for (const auto& g : groups)
        if (group == g.group) return g.text;
    // Reached by groups such as 06 or 12, so 0610 becomes "TYTUŁ UBEZPIECZENIA - 0610 (OPIS
    // GRUPY)".
    return "TYTUŁ UBEZPIECZENIA"_cp;
}

}  // namespace

// For a four-digit code the mark is 20 characters long: 3 for the dash and its blanks, 4 for the
// code, 13 for the rest.
std::string group_only_marker(std::string_view code) { return " - " + std::string(code) + " (OPIS GRUPY)"; }

// The span looks into a static vector that is filled once and not changed afterwards, so callers
// may keep it, and the code pointers in it, without copying.
std::span<const InsuranceTitle> insurance_titles() {
    static const std::vector<InsuranceTitle> titles = [] {
        // A row confirmed later needs only its text filled in here: the empty text alone decides
        // that the group's text is used. Keep a new text within 50 characters, counted in code
        // page 852.
        static const TitleRow rows[] = {
            {"0110", "UMOWA O PRACĘ - UBEZPIECZ. SPOŁECZNE I ZDROWOTNE  "_cp},
            {"0111", "UMOWA O PRACĘ - UB.SPOŁECZNE, BEZ UB.ZDROWOTNEGO"_cp},
            {"0112", "ŚWIADCZENIE SZKOLENIOWE PO USTANIU ZATRUDNIENIA"_cp},
            {"0120", "PRACOWNIK MŁODOCIANY"_cp},
            {"0124", "BYŁY PRAC.MIANOWANY - ŚWIADCZ.PO USTANIU ZATRUDN."_cp},
            {"0125", "PRACOWNIK OPŁACAJĄCY SKŁADKI NA WŁASNE UBEZPIECZ."_cp},
            {"0126", "PRAC.OPŁAC.SKŁ.NA WŁASNE UB., BEZ UB.ZDROWOTNEGO"_cp},
            {"0200", "OSOBA WYKONUJĄCA PRACĘ NAKŁADCZĄ"_cp},
            {"0310", "CZŁONEK ROLNICZEJ SPÓŁDZIELNI PRODUKCYJNEJ"_cp},
            {"0320", "OSOBA PRACUJĄCA W SPÓŁDZIELNI, NIEBĘDĄCA CZŁONKIEM"_cp},
            {"0411", "UMOWY ZLECENIA - W SIEDZIBIE, UB.SPOŁECZNE I ZDROW"_cp},
            {"0412", "UMOWY ZLECENIA - POZA SIEDZIBĄ, UB.SPOŁ. I ZDROW."_cp},
            {"0417", {}},
            {"0418", {}},
            {"0421", {}},
            {"0422", {}},
            {"0424", {}},
            {"0425", {}},
            {"0426", {}},
            {"0427", "UMOWY ZLECENIA - POZA SIEDZIBĄ, BEZ UB.WYPADKOWEGO"_cp},
            {"0428", {}},
            {"0429", {}},
            {"0510", "POZAROLNICZA DZIAŁALNOŚĆ GOSPODARCZA"_cp},
            {"0511", {}},
            {"0512", {}},
            {"0520", {}},
            {"0530", {}},
            {"0540", {}},
            {"0543", {}},
            {"0544", {}},
            {"0545", {}},
            {"0570", {}},
            {"0572", "DZIAŁALNOŚĆ GOSPOD. - PREFERENCJE, PRAWO DO RENTY"_cp},
            {"0610", {}},
            {"0710", {}},
            {"0720", {}},
            {"0800", {}},
            {"0910", {}},
            {"0911", {}},
            {"0920", {}},
            {"0940", {}},
            {"0941", {}},
            {"1010", "DUCHOWNY"_cp},
            {"1012", {}},
            {"1020", {}},
            {"1040", {}},
            {"1050", {}},
            {"1110", "ŻOŁNIERZ NIEZAWODOWY W SŁUŻBIE CZYNNEJ"_cp},
            {"1111", {}},
            {"1112", {}},
            {"1113", {}},
            {"1114", {}},
            {"1120", {}},
            {"1130", {}},
            {"1131", {}},
            {"1132", {}},
            {"1133", {}},
            {"1134", {}},
            {"1135", {}},
            {"1140", {}},
            {"1150", {}},
            {"1151", {}},
            {"1152", {}},
            {"1153", {}},
            {"1211", {}},
            {"1240", "OSOBA POBIERAJĄCA ZASIŁEK MACIERZYŃSKI"_cp},
            {"1310", {}},
            {"1320", {}},
            {"1321", {}},
            {"1322", {}},
            {"1422", {}},
            {"1500", {}},
            {"1610", {}},
            {"1700", {}},
            {"1810", {}},
            {"1811", "STUDENT LUB DOKTORANT - BEZ SKŁADKI ZDROWOTNEJ"_cp},
            {"1830", {}},
            {"1900", {}},
            {"2010", {}},
            {"2020", {}},
            {"2030", {}},
            {"2110", {}},
            {"2120", {}},
            {"2210", {}},
            {"2230", {}},
            {"2240", {}},
            {"2410", {}},
            {"2500", {}},
            {"2501", {}},
            {"2510", {}},
            {"2511", {}},
            {"3000", {}},
            {"5000", "INNY TYTUŁ DO UBEZPIECZEŃ"_cp},
        };
        std::vector<InsuranceTitle> out;
        for (const auto& r : rows) {
            // A confirmed text goes out without the mark and with group_only false, even where
            // neighbours of the same group have none: 0427 keeps its own words while 0426 gets the
            // group's.
            if (!r.text.empty()) {
                out.push_back({r.code, r.text, false});
                continue;
            }
            // For 0417 the key is "04", which gives "UMOWA AGENCYJNA LUB ZLECENIA - 0417 (OPIS
            // GRUPY)", 48 characters. The flag set here must go with the mark in the text, as the
            // header promises both together.
            const std::string_view code(r.code);
            out.push_back({r.code, group_text(code.substr(0, 2)) + group_only_marker(code), true});
        }
        return out;
    }();
    return titles;
}

}  // namespace hr
