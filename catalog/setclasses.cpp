/*
 * Describes the archive's file sets: a class code leads to its text, subfolder, kind and members,
 * and a module number leads to the class codes that belong to it. KELPSETFILES finds the row in a
 * constant table and then calls members_of with the same code, so the two places are tied together
 * only by the spelling of the code. KELPSETSYSTEMS returns codes alone, each of which can be given
 * to KELPSETFILES. to_value turns a finished class into a nested array. No state is kept between
 * calls, and the results are copies the caller owns.
 */
#include "catalog/setclasses.hpp"

#include <array>

#include "runtime/text/codepage.hpp"

namespace hr {

namespace {

// Holds only literals and a number, so the whole table can be constexpr; KELPSETFILES copies the
// texts into owned strings. A null subfolder leaves the optional in SetClass empty, which is not
// the same as an empty string.
struct ClassRow {
    const char* code;
    const char* description;  // UTF-8
    const char* subfolder;    // nullptr: none
    // In this table 1 appears on exactly the rows whose subfolder is EKRANY\, and 0 on the others;
    // a new row should be checked against that pairing.
    int kind;
};

// The array's size is deduced from the rows, so adding one needs no count, but each must be
// written as a ClassRow for the deduction to work. Codes must stay unique, because the lookup
// stops at the first match and a second row with the same code would never be reached. Subfolders
// carry their closing backslash.
constexpr std::array kClasses{
    ClassRow{"00_000", "Instalacja", "INSTAL\\", 0},
    ClassRow{"05_WAL", "Informacje walutowe", "GM\\", 0},
    ClassRow{"00_FIN", "Finanse - Parametry", nullptr, 0},
    ClassRow{"01_BA1", "Finanse - Bazy", nullptr, 0},
    ClassRow{"01_DO2", "Finanse - paczki", nullptr, 0},
    ClassRow{"01_DO1", "Finanse - Korbo", nullptr, 0},
    ClassRow{"01_RA5", "Finanse - Algorytmy", nullptr, 0},
    ClassRow{"01_RA1", "Finanse - Raporty", nullptr, 0},
    ClassRow{"09_FIN", "Finanse - Archiwum", nullptr, 0},
    ClassRow{"00_MAG", "Magazyn - Parametry", nullptr, 0},
    ClassRow{"05_BA1", "Produkty", nullptr, 0},
    ClassRow{"05_BA2", "Magazyn - Kartoteka", nullptr, 0},
    ClassRow{"05_DO1", "Magazyn - Obroty", nullptr, 0},
    ClassRow{"08_KPR", "Magazyn - Kody", nullptr, 0},
    ClassRow{"08_KOP", "Magazyn - Operacje", nullptr, 0},
    ClassRow{"08_KJO", "Magazyn - Jednostki", nullptr, 0},
    ClassRow{"09_MAG", "Magazyn - Archiwum", nullptr, 0},
    ClassRow{"04_BA0", "Klienci", nullptr, 0},
    ClassRow{"04_BA1", "Klienci - Kontakty", nullptr, 0},
    ClassRow{"04_BA5", "Kontrahenci", nullptr, 0},
    ClassRow{"08_KBR", "Branże", nullptr, 0},
    ClassRow{"00_SE0", "Sprzedaż - Parametry", nullptr, 0},
    ClassRow{"03_BA2", "Dostawy", nullptr, 0},
    ClassRow{"06_DO1", "Oferty", nullptr, 0},
    ClassRow{"03_BA1", "Faktury", nullptr, 0},
    ClassRow{"03_BA5", "Noty korygujące", nullptr, 0},
    ClassRow{"03_BA4", "Umowy", nullptr, 0},
    ClassRow{"03_BA6", "Oferty-zlecenia", nullptr, 0},
    ClassRow{"04_KOD", "Grupy sprzedaży/zakupu", nullptr, 0},
    ClassRow{"06_KAS", "Kasy/banki", "SOT\\", 0},
    ClassRow{"06_BA6", "Zapłaty", nullptr, 0},
    ClassRow{"06_BA7", "Rozrachunki", nullptr, 0},
    ClassRow{"00_ZA2", "Zatrudnienie", "KADPLA\\", 0},
    ClassRow{"00_KAL", "Kalendarze", "KADPLA\\", 0},
    ClassRow{"00_ZA3", "Zatrudn.-Wydruki def.", "INSTAL\\", 0},
    ClassRow{"00_CEN", "Cennik", nullptr, 0},
    ClassRow{"ZE_EKR", "Ekrany", "EKRANY\\", 1},
    ClassRow{"ZR_FKA", "Dovur - formularze", "EKRANY\\", 1},
    ClassRow{"ZR_FFA", "Faktury - formularze", "EKRANY\\", 1},
    ClassRow{"ZR_FUM", "Umowy - formularze", "EKRANY\\", 1},
    ClassRow{"ZR_FRO", "Płatności - formularze", "EKRANY\\", 1},
    ClassRow{"ZR_FZA", "Zapłaty - formularze", "EKRANY\\", 1},
    ClassRow{"ZR_FFK", "Finanse - formularze", "EKRANY\\", 1},
    ClassRow{"ZR_FMG", "Magazyn - formularze", "EKRANY\\", 1},
    ClassRow{"ZR_FPL", "Płace - formularze", "EKRANY\\", 1},
    ClassRow{"ZR_FFZ", "Faktury zagr", "EKRANY\\", 1},
    ClassRow{"00_PRO", "Produkcja - Parametry", nullptr, 0},
    ClassRow{"13_BA1", "Produkcja - Bazy produkcji", nullptr, 0},
    ClassRow{"13_BA4", "Produkcja - Bazy napraw", nullptr, 0},
    ClassRow{"ZR_PRO", "Produkcja - formularze", "EKRANY\\", 1},
    ClassRow{"ST_DAT", "Środki trwałe ", nullptr, 0},
    ClassRow{"ZR_ST0", "Środki trwałe - formularze", "EKRANY\\", 1},
    ClassRow{"ST_ARC", "Środki trwałe - archiwum", nullptr, 0},
    ClassRow{"15_KPR", "Księga podatkowa - dane", nullptr, 0},
    ClassRow{"AR_KPR", "Księga podatkowa - archiwum", nullptr, 0},
    ClassRow{"KP_ALG", "Algorytmy Qor", "QORALG\\", 0},
    ClassRow{"17_KSI", "Księgi inwentarzowe - dane", nullptr, 0},
    ClassRow{"17_KIF", "Księgi inwentarzowe - formularze", "EKRANY\\", 1},
    ClassRow{"16_EPP", "Ewidencja przebiegu pojazdów", nullptr, 0},
    ClassRow{"AR_EPP", "Ewidencja przebiegu - archiwum", nullptr, 0},
    ClassRow{"KP_ARC", "Zatrudnienie - archiwum", "KADPLA\\ARCH\\", 0},
    ClassRow{"17_ARC", "Księgi inwentarzowe - archiwum", nullptr, 0},
    ClassRow{"03_BA3", "Zamówienia w zakupie", nullptr, 0},
    ClassRow{"ZZ_ZZZ", "Katalog bieżący", nullptr, 0},
};

// The variant holds an int here and a string in f below, and to_value tells the two apart by that.
// The middle 0 is the member's number, which is 0 for the members built here.
SetMember t(int id, int archive) { return {id, 0, archive}; }
SetMember f(const char* name, int archive) { return {std::string(name), 0, archive}; }

// Tries one code after another and returns at the first match, keeping the members in the order
// written. A class without a branch is not an error: 00_FIN has a row in kClasses but none here,
// so it falls through to the empty list at the end. A new class with members therefore needs both
// a row and a branch.
std::vector<SetMember> members_of(std::string_view code) {
    if (code == "00_000") {
        std::vector<SetMember> m;
        for (int id : {1, 3, 6, 7, 20, 21, 22, 23}) m.push_back(t(id, 1));
        m.push_back(f("ZAKRES.INS", 1));
        m.push_back(f("PRINTERS.CFG", 1));
        return m;
    }
    if (code == "00_ZA2") {
        std::vector<SetMember> m;
        // Naming std::pair on the first entry fixes the element type for the loop, and the bare
        // braces after it follow. The first number is the table id, the second the archive value,
        // so {157, 2} becomes t(157, 2).
        for (auto [id, a] : {std::pair{150, 1},
                             {164, 1},
                             {167, 1},
                             {156, 1},
                             {158, 1},
                             {179, 1},
                             {155, 1},
                             {157, 2},
                             {52, 2},
                             {226, 2},
                             {151, 1},
                             {163, 1},
                             {160, 2},
                             {153, 1},
                             {154, 1}})
            m.push_back(t(id, a));
        // Names are stored as masks and not expanded here; in DOS terms L*.DBF means the DBF files
        // beginning with L. They sit between two runs of ids, so merging the loops would change
        // the member order.
        m.push_back(f("L*.DBF", 2));
        m.push_back(f("ZASWYR.DBF", 2));
        for (auto [id, a] : {std::pair{152, 1}, {161, 1}, {175, 1}, {236, 1}, {237, 2}, {241, 1}})
            m.push_back(t(id, a));
        // The module's own parameter file follows its short name.
        for (const char* name : {"DEZAMEM.MEM", "PLA_.MEM", "KADRYUP.MEM", "KADRYZAS.MEM", "URLWYP.MEM", "ZAS.MEM",
                                 "POD????.MEM", "ZUS????.MEM", "NOMINAL.TXT", "ALGORYTM.TXT"})
            m.push_back(f(name, 2));
        m.push_back(t(304, 1));
        return m;
    }
    if (code == "00_KAL") return {t(171, 1), t(165, 1)};
    if (code == "00_ZA3") return {t(166, 1), t(215, 1)};
    if (code == "06_KAS") return {t(58, 1)};
    if (code == "05_WAL") return {t(15, 1), t(16, 1)};
    if (code == "KP_ALG") return {f("DS.DBF", 1), f("DT.DBF", 1), f("DR.DBF", 1), f("DA.DBF", 1)};
    if (code == "ZR_FKA") {
        // The brace inside the quotes is the first character of the file name, not C++ syntax.
        // These two masks carry archive value 2, while the ten names added below carry 1.
        std::vector<SetMember> m{f("{$*.DBF", 2), f("{$*.MEM", 2)};
        for (const char* name : {"{ANFORM?.DBF", "{ANFORM?.MEM", "{P1FORM?.DBF", "{P1FORM?.MEM", "{ZMFORM?.DBF",
                                 "{ZMFORM?.MEM", "{SWFORM.DBF", "{SWFORM.MEM", "{PRFORM?.DBF", "{PRFORM?.MEM"})
            m.push_back(f(name, 1));
        return m;
    }
    if (code == "ZR_FZA") return {f("{KPFORM.DBF", 1), f("{KPFORM.MEM", 1), f("{KWFORM.DBF", 1), f("{KWFORM.MEM", 1)};
    if (code == "ZR_FPL") {
        std::vector<SetMember> m;
        for (const char* name :
             {"LP",      "OP",      "PI04S1",  "PI04S2",  "PI74S1",  "PI74S2",  "PI840S1", "PI840S2", "PI840S3",
              "PI84S1",  "PI84S2",  "PI940S1", "PI940S2", "PI940S3", "PI94S1",  "PI94S2",  "PI02S1",  "PI04RS1",
              "PI04RS2", "PI04RS3", "PI04RS4", "PI14RS1", "PI14RS2", "PI14RS3", "PI14RS4", "PI011S1", "PI011S2",
              "PI111S1", "PI111S2", "PI012S1", "PI040S1", "PI040S2", "PI040S3", "PI140S1", "PI140S2", "PI140S3",
              "PI240S1", "PI240S2", "PI240S3", "PI340S1", "PI340S2", "PI340S3", "PI411S1", "PI411S2", "PI511S1",
              "PI511S2", "UDFORM",  "UDRFORM", "UZRFORM", "ZLFORM",  "ZLRFORM", "ZRFORM"}) {
            // Each base name yields a DBF and MEM pair, so LP gives {LP.DBF and {LP.MEM, and the
            // 52 names make 104 members. The member is built directly because f takes a C string
            // and the name is put together at run time.
            m.push_back({"{" + std::string(name) + ".DBF", 0, 1});
            m.push_back({"{" + std::string(name) + ".MEM", 0, 1});
        }
        return m;
    }
    return {};
}

}  // namespace

// The comparison is exact in case and length, so "05_wal" or a code with a trailing blank finds
// nothing. Callers must tell two results apart: nullopt means the code is unknown, while a class
// with an empty member list is known but has no members listed.
std::optional<SetClass> KELPSETFILES(std::string_view code) {
    for (const ClassRow& r : kClasses) {
        if (code != r.code) continue;
        SetClass c;
        c.code = r.code;
        // The conversion happens once, here, and to_value passes the text on unchanged. Byte
        // lengths can shrink: "Branże" takes 7 bytes in UTF-8 and 6 in code page 852.
        c.description = rt::utf8_to_cp852(r.description);
        if (r.subfolder) c.subfolder = r.subfolder;
        c.kind = r.kind;
        c.members = members_of(code);
        return c;
    }
    return std::nullopt;
}

// Covers modules 1 to 8, 11 to 15 and 17; other numbers, such as 9, 10 or 16, give nullopt. Codes
// are not checked against kClasses at run time, so a misspelt one would only show when
// KELPSETFILES fails to find it.
std::optional<std::vector<std::string>> KELPSETSYSTEMS(int module) {
    std::vector<std::string> c;
    switch (module) {
        case 1:
            c = {"08_KJO", "05_BA2", "08_KPR", "05_DO1", "08_KOP", "05_BA1", "00_SE0", "08_KBR", "ZE_EKR",
                 "03_BA1", "03_BA5", "ZR_FFA", "ZR_FFZ", "ZR_FRO", "ZR_FUM", "ZR_FZA", "04_BA0", "04_BA1",
                 "04_KOD", "03_BA4", "06_BA6", "06_KAS", "06_DO1", "03_BA3", "03_BA6"};
            break;
        case 2:
            c = {"08_KJO", "05_BA2", "08_KPR", "05_DO1", "08_KOP", "05_BA1", "00_SE0", "08_KBR",
                 "03_BA2", "03_BA5", "ZE_EKR", "ZR_FRO", "ZR_FUM", "ZR_FZA", "04_BA0", "04_BA1",
                 "04_KOD", "06_DO1", "06_BA6", "06_KAS", "ZR_FFA", "03_BA3"};
            break;
        case 3: c = {"00_SE0", "ZR_FRO", "ZR_FZA", "06_BA6", "06_KAS", "04_BA0"}; break;
        case 4: c = {"00_FIN", "01_RA5", "09_FIN", "01_BA1", "01_DO1", "ZR_FFK", "01_RA1"}; break;
        case 5:
            c = {"00_MAG", "09_MAG", "ZR_FMG", "08_KJO", "05_BA2", "08_KPR", "05_DO1",
                 "08_KOP", "05_BA1", "08_KBR", "04_BA0", "04_BA1", "03_BA4"};
            break;
        // Modules 6 and 7 share one list, so a change here affects both.
        case 6:
        case 7: c = {"00_ZA2", "ZR_FKA", "ZR_FZA", "06_KAS", "ZR_FPL", "00_ZA3", "00_KAL", "KP_ARC"}; break;
        case 8: c = {"00_CEN", "08_KPR", "05_BA1"}; break;
        case 11: c = {"00_SE0", "04_BA0", "04_BA1", "08_KBR", "ZE_EKR"}; break;
        case 12: c = {"08_KPR", "05_DO1", "05_BA1", "00_SE0", "ZE_EKR", "03_BA1", "03_BA2", "ZR_FFA", "04_BA0"}; break;
        case 13:
            c = {"00_PRO", "13_BA1", "13_BA4", "ZR_PRO", "08_KJO", "05_BA2", "08_KPR",
                 "05_DO1", "08_KOP", "05_BA1", "08_KBR", "04_BA0", "00_ZA2", "03_BA4"};
            break;
        case 14: c = {"ST_DAT", "ST_ARC", "ZR_ST0", "KP_ALG"}; break;
        case 15: c = {"15_KPR", "AR_KPR", "01_RA5", "04_BA0", "08_KBR", "04_BA1"}; break;
        case 17: c = {"17_KSI", "17_KIF", "17_ARC"}; break;
        default: return std::nullopt;
    }
    // The currency class closes the list of each known module, so the cases above leave it out;
    // naming it there too would list it twice. Module 17 thus gives 17_KSI, 17_KIF, 17_ARC,
    // 05_WAL.
    c.push_back("05_WAL");
    return c;
}

// The result is read by position, so the order is part of the contract: code, description,
// subfolder, kind, members, with each member as what, number, archive. For 05_WAL the last element
// is {{15, 0, 1}, {16, 0, 1}}.
rt::Value to_value(const SetClass& c) {
    rt::Array members;
    for (const SetMember& m : c.members) {
        rt::Value what = std::holds_alternative<int>(m.what) ? rt::Value::integer(std::get<int>(m.what))
                                                             : rt::Value(std::get<std::string>(m.what));
        members.push_back(rt::Value::array({what, rt::Value::integer(m.number), rt::Value::integer(m.archive)}));
    }
    // A missing subfolder still takes its place as a default-constructed Value, which keeps kind
    // and members at fixed positions.
    return rt::Value::array({rt::Value(c.code), rt::Value(c.description),
                             c.subfolder ? rt::Value(*c.subfolder) : rt::Value(), rt::Value::integer(c.kind),
                             rt::Value::array(std::move(members))});
}

}  // namespace hr
