// The module's own form templates: the documents the personnel module prints through forms, laid out for an A4
// page of 80 columns, their fields reading the document variables of each document's dialog and the employee's
// tables by alias. A line's fields are marked with "^" where they start; the writer takes the marks out.
#include "system/install/form_templates.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "catalog/table_use.hpp"
#include "employees/dictionaries/form_catalogue.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memfile.hpp"

namespace hr::install {

using rt::Value;

namespace {

// ---- pieces several documents share (expression texts, UTF-8)

// Pan/Pani, and the words that follow the employee's sex.
std::string by_sex(const char* woman, const char* man) {
    // Returns the text of an expression, not the word itself; the choice is made when the form is
    // printed. by_sex("Pani ", "Pan ") gives IIF(PRACOW->PLEC='K','Pani ','Pan '). Any value other
    // than 'K' takes the man's form, and the words must hold no apostrophe, since that is the
    // quote around them.
    return std::string("IIF(PRACOW->PLEC='K','") + woman + "','" + man + "')";
}
// The second name brings its own leading blank, so an employee without one gets a single blank
// between first name and surname.
const std::string kNames =
    "ALLTRIM(PRACOW->IMIE)+IIF(EMPTY(PRACOW->IMIE2),'',' '+ALLTRIM(PRACOW->IMIE2))+' '+"
    "ALLTRIM(PRACOW->NAZWISKO)";
// The employer as the payer's data name it, else the data set's firm lines.
const std::string kFirm1 = "ALLTRIM(IIF(EMPTY(KADPLA(2)),SETDRVRPAR(7),KADPLA(2)))";
// All three firm lines switch on the same value, KADPLA(2), so name and address come from one
// source and are never mixed. Here street, house and flat join as "Polna 1/2", and the slash goes
// when the flat is empty.
const std::string kFirm2 =
    "ALLTRIM(IIF(EMPTY(KADPLA(2)),SETDRVRPAR(8),ALLTRIM(KADPLA(14))+' '+ALLTRIM(KADPLA(15))+"
    "IIF(EMPTY(KADPLA(16)),'','/'+ALLTRIM(KADPLA(16)))))";
// The '@R 99-999' picture inserts the hyphen, so a postal code kept as 00950 prints as 00-950.
const std::string kFirm3 =
    "ALLTRIM(IIF(EMPTY(KADPLA(2)),SETDRVRPAR(9),TRANSFORM(KADPLA(18),'@R 99-999')+' '+ALLTRIM(KADPLA(17))))";
// The three blanks after REGON keep it apart from NIP. With both numbers missing the whole text is
// empty, which is why letter_head gives this line the kEmpty kind.
const std::string kFirmNumbers =
    "IIF(EMPTY(KADPLA(11)),'','REGON: '+ALLTRIM(KADPLA(11))+'   ')+"
    "IIF(EMPTY(KADPLA(10)),'','NIP: '+ALLTRIM(KADPLA(10)))";
// The firm's town and a date: "Warszawa, dnia 2024.05.31".
std::string town_and_date(const std::string& date) {
    // The argument is the text of a date expression, such as a variable's name or DATE(), and is
    // placed inside DTOC() unchanged. Without a town the text starts at "dnia".
    return "IIF(EMPTY(KADPLA(17)),'',ALLTRIM(KADPLA(17))+', ')+'dnia '+DTOC(" + date + ")";
}
// The employee's current employment-history row, when the history stands on one of this employee's rows.
std::string history(const std::string& what) { return "IIF(POPS->NREWID==PRACOW->NREWID," + what + ",'')"; }
// Reads the POPS row wherever it stands, so the templates wrap it in history(); without that,
// another employee's position could be printed.
const std::string kPosition = "ALLTRIM(CZYTAJKOD(11,POPS->STANO,50))";
const std::string kAddress =
    "ALLTRIM(PRACOW->ULICA)+' '+ALLTRIM(PRACOW->NRDOM)+"
    "IIF(EMPTY(PRACOW->NRMIE),'','/'+ALLTRIM(PRACOW->NRMIE))+', '+"
    "TRANSFORM(PRACOW->KOD,'@R 99-999')+' '+ALLTRIM(PRACOW->MIASTO)";
// A text or a number written without blanks around it.
std::string plain(const std::string& var) { return "ALLTRIM(TRANSFORM(" + var + ",''))"; }
// The @E picture swaps the separators, so 1234.5 prints as 1.234,50. The picture has room for
// amounts below one million; a larger one does not fit it.
std::string amount(const std::string& var) { return "ALLTRIM(TRANSFORM(" + var + ",'@E 999,999.99'))"; }
// The first line of a point that may hold nothing: "nie" (or `none`) then.
std::string first_or(const std::vector<std::string>& vars, const char* none = "nie") {
    // The test joins all the variables, but only the first is printed; the others need lines of
    // their own. {"SWP_T1", "SWP_T2"} gives IIF(EMPTY(SWP_T1+SWP_T2),'nie',ALLTRIM(SWP_T1)), so
    // with only the second filled this line stays blank instead of denying the point. The list
    // must not be empty, and its variables must be texts.
    std::string all;
    for (const std::string& v : vars) all += (all.empty() ? "" : "+") + v;
    return "IIF(EMPTY(" + all + "),'" + none + "',ALLTRIM(" + vars.front() + "))";
}

// The kind given to fields whose text can come out empty. It fills exactly the three characters
// write_template keeps for a field's kind.
constexpr const char* kEmpty = "EMP";

// The year of the certificate's end less `back`, as 4 digits.
std::string year(int back) { return "STR(YEAR(SWP_ZWOL)-" + std::to_string(back) + ",4)"; }

// A heading has no fields and is bold. Its place on the page is set by its own leading blanks, and
// it needs at least one other character, because write_template puts the bold code at the first
// one.
TemplateLine heading(const char* text) { return {text, {}, true}; }

// The signature block of the employer at the right: the dots, and the words under them centred.
std::vector<TemplateLine> employer_signature(const std::string& below) {
    // The block covers 42 columns after 36 blanks, so the dots end at column 78 of 80. The length
    // is taken in code page 852, where a Polish letter is one byte; counted in UTF-8, such letters
    // would push the words to the left.
    constexpr std::size_t kAt = 36, kWidth = 42;
    const std::size_t length = rt::utf8_to_cp852(below).size();
    // "(podpis i pieczęć pracodawcy)" has 29 characters, so it gets 36 + (42 - 29) / 2 = 42
    // blanks. std::min keeps the unsigned difference from wrapping when the words are longer than
    // the dots; they then start where the dots do.
    return {{""},
            {""},
            {std::string(kAt, ' ') + std::string(kWidth, '.')},
            {std::string(kAt + (kWidth - std::min(length, kWidth)) / 2, ' ') + below}};
}

// The firm's stamp at the left with the town and date at the right, then REGON and NIP.
std::vector<TemplateLine> letter_head(const std::string& date) {
    // Fields pair with marks from left to right, so the firm's name takes the first mark and the
    // town with the date takes the second. The caller passes the date variable of its own
    // document, for example SWP_DATA or R_DATA.
    return {{"^                                                 ^", {{kFirm1}, {town_and_date(date)}}},
            {"^", {{kFirm2}}},
            {"^", {{kFirm3}}},
            {"^", {{kFirmNumbers, "", kEmpty}}},
            {"(pieczęć pracodawcy)"}};
}

// Lets a document be put together as head, body and signature in reading order. The left side is a
// copy, so the operand itself stays unchanged and callers assign the result.
std::vector<TemplateLine> operator+(std::vector<TemplateLine> a, const std::vector<TemplateLine>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- the work certificate ("SW", and its archive copies)

std::vector<TemplateLine> certificate_lines() {
    // Built in stages because some runs of similar lines come from loops. The order of appending
    // is the order on paper, and it also fixes the line numbers write_template stores for the
    // fields.
    std::vector<TemplateLine> l = letter_head("SWP_DATA");
    l = l + std::vector<TemplateLine>{
                {""},
                heading("                                ŚWIADECTWO PRACY"),
                {""},
                {"1. Stwierdza się, że ^", {{by_sex("Pani ", "Pan ") + "+" + kNames}}},
                {"   ^",
                 {{"IIF(EMPTY(PRACOW->IMIEO+PRACOW->IMIEM),'','imiona rodziców: '+ALLTRIM(PRACOW->IMIEO)+"
                   "IIF(EMPTY(PRACOW->IMIEM),'',' i '+ALLTRIM(PRACOW->IMIEM)))",
                   "", kEmpty}}},
                {"   ^",
                 {{by_sex("urodzona ", "urodzony ") +
                   "+DTOC(PRACOW->D_UR)+IIF(EMPTY(PRACOW->MIEJUR),'',' w '+ALLTRIM(PRACOW->MIEJUR))"}}},
                {"   numer PESEL: ^", {{"PRACOW->PESEL"}}},
                {"   ^", {{by_sex("była zatrudniona w ", "był zatrudniony w ") + "+" + kFirm1}}},
                {"   ^", {{"'w okresie od '+DTOC(SWP_DEZA)+' do '+DTOC(SWP_ZWOL)"}}},
                {"   ^", {{history("'na stanowisku: '+" + kPosition), "", kEmpty}}},
                {"   w wymiarze czasu pracy:"},
            };
    // Each pass reads three variables: k = 1 uses SWP_111 for the part of full time, SWP_112 for
    // the start and SWP_113 for the end. The start alone decides whether the line has any text.
    for (int k = 1; k <= 5; ++k) {
        const std::string n = "SWP_1" + std::to_string(k);
        l.push_back({"     ^",
                     {{"IIF(EMPTY(" + n + "2),'',ALLTRIM(" + n + "1)+' etatu od '+ALLTRIM(" + n + "2)+' do '+ALLTRIM(" +
                           n + "3))",
                       "", kEmpty}}});
    }
    // Where first_or gets several variables, its line answers for the whole point and the further
    // variables follow on kEmpty lines. A variable added to a point belongs in both places, or
    // "nie" could stand above a filled line. Point 13 counts years back from SWP_ZWOL: for an end
    // in 2024 its five values are the days before 2021, then those in 2021, 2022, 2023 and 2024.
    l = l + std::vector<TemplateLine>{
                {"2. Praca tymczasowa (pracodawcy użytkownicy i okresy skierowania): ^",
                 {{first_or({"SWP_T1", "SWP_T2", "SWP_T3"})}}},
                {"   ^", {{"ALLTRIM(SWP_T2)", "", kEmpty}}},
                {"   ^", {{"ALLTRIM(SWP_T3)", "", kEmpty}}},
                {"3. Stanowiska zajmowane wcześniej: ^", {{first_or({"SWP_21", "SWP_22", "SWP_23"}, "brak")}}},
                {"   ^", {{"ALLTRIM(SWP_22)", "", kEmpty}}},
                {"   ^", {{"ALLTRIM(SWP_23)", "", kEmpty}}},
                {"4. Stosunek pracy ustał w wyniku:"},
                {"   a) rozwiązania: ^", {{"ALLTRIM(SWP_31)"}}},
                {"      ^", {{"ALLTRIM(SWP_31A)", "", kEmpty}}},
                {"   b) wygaśnięcia: ^", {{"ALLTRIM(SWP_32)"}}},
                {"5. Skrócony okres wypowiedzenia: ^", {{first_or({"SWP_41"})}}},
                {"6. W okresie zatrudnienia pracownik:"},
                {"   1) wykorzystał urlop wypoczynkowy w wymiarze ^", {{plain("SWP_51") + "+' godzin,'"}}},
                {"      w tym urlop na żądanie: ^",
                 {{plain("SWP_51AA") + "+' dni ('+" + plain("SWP_51AB") + "+' godzin)'"}}},
                {"      ^", {{"ALLTRIM(SWP_51A)", "", kEmpty}}},
                {"   2) korzystał z urlopu bezpłatnego: ^", {{first_or({"SWP_521", "SWP_522", "SWP_523"})}}},
                {"      ^", {{"ALLTRIM(SWP_522)", "", kEmpty}}},
                {"      ^", {{"ALLTRIM(SWP_523)", "", kEmpty}}},
                {"   3) korzystał z urlopu ojcowskiego: ^", {{first_or({"SWP_531", "SWP_532", "SWP_533"})}}},
                {"      ^", {{"ALLTRIM(SWP_532)", "", kEmpty}}},
                {"      ^", {{"ALLTRIM(SWP_533)", "", kEmpty}}},
                {"   4) korzystał z urlopu rodzicielskiego: ^", {{first_or({"SWP_541", "SWP_542", "SWP_543"})}}},
                {"      ^", {{"ALLTRIM(SWP_542)", "", kEmpty}}},
                {"      ^", {{"ALLTRIM(SWP_543)", "", kEmpty}}},
                {"   5) korzystał z urlopu wychowawczego: ^", {{first_or({"SWP_551", "SWP_552", "SWP_553"})}}},
                {"      ^", {{"ALLTRIM(SWP_552)", "", kEmpty}}},
                {"      ^", {{"ALLTRIM(SWP_553)", "", kEmpty}}},
                // The second page starts with the rest of point 6.
                {"", {}, false, true},
                {"   6) korzystał z ochrony stosunku pracy (art. 186(8) § 1 pkt 2 KP): ^", {{first_or({"SWP_56"})}}},
                {"   7) wykorzystał zwolnienie od pracy (art. 188 KP): ^", {{first_or({"SWP_57"})}}},
                {"   8) otrzymał wynagrodzenie (art. 92 KP) za okres ^", {{plain("SWP_58") + "+' dni'"}}},
                {"   9) nie zachował prawa do wynagrodzenia za okres ^", {{plain("SWP_59") + "+' dni'"}}},
                {"  10) odbywał służbę wojskową: ^", {{first_or({"SWP_5101", "SWP_5102"})}}},
                {"      ^", {{"ALLTRIM(SWP_5102)", "", kEmpty}}},
                {"  11) wykonywał pracę w szczególnych warunkach lub o szczególnym charakterze:"},
                {"      ^", {{first_or({"SWP_5111", "SWP_5112", "SWP_5113"})}}},
                {"      ^", {{"ALLTRIM(SWP_5112)", "", kEmpty}}},
                {"      ^", {{"ALLTRIM(SWP_5113)", "", kEmpty}}},
                {"  12) wykorzystał urlop dodatkowy lub inne uprawnienia albo świadczenia:"},
                {"      ^", {{first_or({"SWP_5121", "SWP_5122", "SWP_5123"})}}},
                {"      ^", {{"ALLTRIM(SWP_5122)", "", kEmpty}}},
                {"      ^", {{"ALLTRIM(SWP_5123)", "", kEmpty}}},
                {"  13) okresy nieskładkowe (w dniach):"},
                {"      ^",
                 {{"'przed rokiem '+" + year(3) + "+': '+" + plain("SWP_5131") + "+'   w roku '+" + year(3) + "+': '+" +
                   plain("SWP_5132") + "+'   w roku '+" + year(2) + "+': '+" + plain("SWP_5133")}}},
                {"      ^",
                 {{"'w roku '+" + year(1) + "+': '+" + plain("SWP_5134") + "+'   w roku '+" + year(0) + "+': '+" +
                   plain("SWP_5135")}}},
                {"7. Zajęcie wynagrodzenia: ^", {{first_or({"SWP_611", "SWP_612", "SWP_621"}, "brak")}}},
                {"   ^", {{"IIF(EMPTY(SWP_612),'','sygnatura sprawy: '+ALLTRIM(SWP_612))", "", kEmpty}}},
                {"   ^", {{"IIF(EMPTY(SWP_621),'','potrącone kwoty: '+ALLTRIM(SWP_621))", "", kEmpty}}},
                {"8. Informacje uzupełniające: ^",
                 {{first_or({"SWP_71", "SWP_72", "SWP_73", "SWP_74", "SWP_75"}, "brak")}}},
            };
    // SWP_71 is already printed on the line of point 8, so only the four further texts are added
    // here; first_or above tests all five.
    for (const char* n : {"SWP_72", "SWP_73", "SWP_74", "SWP_75"})
        l.push_back({"   ^", {{std::string("ALLTRIM(") + n + ")", "", kEmpty}}});
    // In the last line the mark touches the word before it, because the value brings its own
    // start: " w " and the court's town with a full stop, or only the full stop when KADPLA(31) is
    // empty.
    l = l + employer_signature("(podpis pracodawcy lub osoby upoważnionej)") +
        std::vector<TemplateLine>{
            {""},
            heading("Pouczenie"),
            {"Pracownik może w ciągu 14 dni od otrzymania świadectwa pracy wystąpić do"},
            {"pracodawcy z wnioskiem o jego sprostowanie, a gdy pracodawca wniosku nie"},
            {"uwzględni, w ciągu 14 dni od zawiadomienia o tym wystąpić z żądaniem"},
            {"sprostowania do sądu pracy^", {{"IIF(EMPTY(KADPLA(31)),'.',' w '+ALLTRIM(KADPLA(31))+'.')"}}},
        };
    return l;
}

// ---- the leave card (printed for each chosen leave absence)

std::vector<TemplateLine> leave_card_lines() {
    // Reads no dialog variables: the dates, days and hours come from the current ABSENC row and
    // the head shows the day of printing, moved to the right edge by PADL. TYP_ABSEN picks the
    // wording: 'UO' gives "okolicznościowego", 'UZ' gives "wypoczynkowego na żądanie", and any
    // other type plain "wypoczynkowego".
    return {
        {"^", {{"PADL(" + town_and_date("DATE()") + ",80)"}}},
        {"^", {{kFirm1}}},
        {"^", {{kFirm2}}},
        {"^", {{kFirm3}}},
        {""},
        heading("                                 KARTA URLOPOWA"),
        {""},
        {"^", {{"PADR('Nr ewidencyjny: '+ALLTRIM(PRACOW->NREWID),32)+'Dział: '+ALLTRIM(PRACOW->DZIAL)"}}},
        {"^", {{history("'Stanowisko: '+" + kPosition), "", kEmpty}}},
        {""},
        {"^",
         {{by_sex("Pani ", "Pan ") + "+ALLTRIM(PRACOW->IMIE)+' '+ALLTRIM(PRACOW->NAZWISKO)+' korzysta z urlopu '+"
                                     "IIF(ABSENC->TYP_ABSEN='UO','okolicznościowego','wypoczynkowego')+"
                                     "IIF(ABSENC->TYP_ABSEN='UZ',' na żądanie','')"}}},
        {"^", {{"'w dniach od '+DTOC(ABSENC->DATA1)+' do '+DTOC(ABSENC->DATA2)+' włącznie,'"}}},
        {"^",
         {{"'w ilości '+LTRIM(STR(ABSENC->DNI))+' dni ('+ALLTRIM(TRANSFORM(ABSENC->ARBG,'@E 9999.99'))+' godzin).'"}}},
        {""},
        {""},
        {"          ....................                    .............................."},
        {"            podpis pracownika                     pieczęć i podpis pracodawcy"},
        {"--------------------------------------------------------------------------------"},
    };
}

// ---- the certificate of employment ("PR")

std::vector<TemplateLine> employment_certificate_lines() {
    // ZWOLN='T' turns the sentence into the past tense and adds the end date D_ZW; otherwise it is
    // in the present with the start only. Position and working time both go through history(), so
    // they vanish together when POPS stands on another employee. The switches R_PRZEC, R_OBCWYN
    // and R_CELZAS each blank their own lines, and those carry kEmpty.
    return letter_head("R_DATA") +
           std::vector<TemplateLine>{
               {""},
               heading("                          ZAŚWIADCZENIE O ZATRUDNIENIU"),
               {""},
               {"Zaświadcza się, że ^", {{by_sex("Pani ", "Pan ") + "+" + kNames}}},
               {"^",
                {{by_sex("urodzona ", "urodzony ") +
                  "+DTOC(PRACOW->D_UR)+IIF(EMPTY(PRACOW->MIEJUR),'',' w '+ALLTRIM(PRACOW->MIEJUR))+"
                  "', PESEL: '+PRACOW->PESEL"}}},
               {"^", {{by_sex("zamieszkała: ", "zamieszkały: ") + "+" + kAddress}}},
               {"^",
                {{"IIF(PRACOW->ZWOLN='T'," + by_sex("była zatrudniona", "był zatrudniony") + "+' w '+" + kFirm1 +
                  "+' od '+DTOC(PRACOW->D_DEZA)+' do '+DTOC(PRACOW->D_ZW)," +
                  by_sex("jest zatrudniona", "jest zatrudniony") + "+' w '+" + kFirm1 +
                  "+' od '+DTOC(PRACOW->D_DEZA))"}}},
               {"^",
                {{history("'na podstawie umowy o pracę '+LOWER(ALLTRIM(CZYTAJKOD(6,POPS->TYPUMOWY,20)))+"
                          "', na stanowisku: '+" +
                          kPosition),
                  "", kEmpty}}},
               {"^", {{history("'w wymiarze '+LTRIM(STR(POPS->ETAT,5,3))+' etatu.'"), "", kEmpty}}},
               {""},
               {"^",
                {{"IIF(R_PRZEC,'Przeciętne miesięczne wynagrodzenie z ostatnich '+LTRIM(STR(R_ILOSCMC))+"
                  "' miesięcy wynosi:','')",
                  "", kEmpty}}},
               {"^", {{"IIF(R_PRZEC,'   brutto: '+" + amount("R_WYNIKBR") + "+' zł','')", "", kEmpty}}},
               {"^", {{"IIF(R_PRZEC,'   netto:  '+" + amount("R_WYNIKNE") + "+' zł','')", "", kEmpty}}},
               {"^",
                {{"IIF(R_OBCWYN,'Wynagrodzenie jest obciążone kwotą '+" + amount("R_OBCKWO") + "+' zł.','')", "",
                  kEmpty}}},
               {""},
               {"^",
                {{"IIF(R_CELZAS.AND.!EMPTY(R_CEL1),'Zaświadczenie wydaje się w celu: '+ALLTRIM(R_CEL1),'')", "",
                  kEmpty}}},
               {"^", {{"IIF(R_CELZAS,ALLTRIM(R_CEL2),'')", "", kEmpty}}},
           } +
           employer_signature("(podpis i pieczęć pracodawcy)");
}

// ---- the contract of employment ("AN")

std::vector<TemplateLine> contract_lines() {
    std::vector<TemplateLine> l = letter_head("ED_DATAWYST");
    // The terms typed in the dialog come from ED_ variables, while position, working time and pay
    // come from POPS through history(); if that row is another employee's, the label stays with
    // nothing after it. ED_POWOD shows only together with ED_ZAST. SGM='G' makes the pay hourly,
    // anything else monthly.
    l = l + std::vector<TemplateLine>{
                {""},
                heading("                                 UMOWA O PRACĘ"),
                {""},
                {"^", {{"'zawarta w dniu '+DTOC(ED_DATA)+' pomiędzy:'"}}},
                {"^", {{kFirm1}}},
                {"reprezentowanym przez: ^", {{"ALLTRIM(ED_OSOBA)"}}},
                {"a ^", {{by_sex("Panią ", "Panem ") + "+" + kNames}}},
                {"^", {{by_sex("zamieszkałą: ", "zamieszkałym: ") + "+" + kAddress}}},
                {"numer PESEL: ^", {{"PRACOW->PESEL"}}},
                {""},
                {"1. Strony zawierają umowę o pracę"},
                {"   ^", {{"LOWER(ALLTRIM(ED_OK))+'.'"}}},
                {"   ^",
                 {{"IIF(EMPTY(ED_ZAST),'','w celu zastępstwa: '+ALLTRIM(ED_ZAST)+"
                   "IIF(EMPTY(ED_POWOD),'',', z powodu: '+ALLTRIM(ED_POWOD)))",
                   "", kEmpty}}},
                {"2. Warunki zatrudnienia:"},
                {"   a) rodzaj pracy (stanowisko): ^", {{history(kPosition)}}},
                {"   b) miejsce wykonywania pracy: ^", {{"ALLTRIM(ED_MIEJS1)"}}},
                {"      ^", {{"ALLTRIM(ED_MIEJS2)", "", kEmpty}}},
                {"   c) wymiar czasu pracy: ^", {{history("LTRIM(STR(POPS->ETAT,5,3))+' etatu'")}}},
                {"   d) wynagrodzenie: ^",
                 {{history(amount("POPS->WYNZAS") + "+' zł '+IIF(POPS->SGM='G','za godzinę','miesięcznie')")}}},
                {"   e) termin rozpoczęcia pracy: ^", {{"DTOC(ED_DATAR)"}}},
                {"   f) dopuszczalna liczba godzin ponad wymiar określony w umowie: ^",
                 {{"IIF(EMPTY(ED_DOPRBG),'-',ALLTRIM(ED_DOPRBG))"}}},
                {"3. Inne warunki zatrudnienia:"},
            };
    // These lines, like the three of point 4 below, are plain fields without the kEmpty kind and
    // without trimming, unlike the optional continuation lines elsewhere.
    for (int i = 1; i <= 4; ++i) l.push_back({"   ^", {{"ED_INNE" + std::to_string(i)}}});
    l.push_back({"4. Dodatkowe warunki zatrudnienia:"});
    for (int i = 1; i <= 3; ++i) l.push_back({"   ^", {{"ED_DODINF" + std::to_string(i)}}});
    // Both parties sign side by side here, so the block is written out instead of using
    // employer_signature, which has room for one signature at the right.
    return l + std::vector<TemplateLine>{
                   {"5. Przyczyny uzasadniające zawarcie umowy:"},
                   {"   ^", {{"ED_PRZYCZYNA"}}},
                   {"6. W sprawach, których umowa nie reguluje, stosuje się przepisy Kodeksu pracy."},
                   {"7. Umowę sporządzono w dwóch jednakowych egzemplarzach, po jednym dla każdej"},
                   {"   ze stron."},
                   {""},
                   {""},
                   {"   ................................          ................................"},
                   {"         (podpis pracownika)                 (podpis pracodawcy lub osoby"},
                   {"                                              reprezentującej pracodawcę)"},
               };
}

// ---- the leave application ("WU")

std::vector<TemplateLine> leave_application_lines() {
    // The employee is the sender, so his data stand at the left and the firm's lines at the right
    // as the addressee, which is why letter_head is not used. ED_TYTUL is printed only for
    // ED_RODZAJ='O'. The three hour balances are left untrimmed: the picture gives them one width,
    // so 26 becomes "  26,00" and the figures line up.
    return {
        {"^                                                 ^",
         {{"ALLTRIM(PRACOW->IMIE)+' '+ALLTRIM(PRACOW->NAZWISKO)"}, {town_and_date("ED_DATA3")}}},
        {"^", {{history(kPosition), "", kEmpty}}},
        {"Nr ewidencyjny: ^", {{"ALLTRIM(PRACOW->NREWID)"}}},
        {"(pracownik)"},
        {""},
        {"                                            ^", {{kFirm1}}},
        {"                                            ^", {{kFirm2}}},
        {"                                            ^", {{kFirm3}}},
        {""},
        heading("                               WNIOSEK URLOPOWY"),
        {""},
        {"Proszę o udzielenie mi urlopu ^",
         {{"IIF(ED_RODZAJ='O','okolicznościowego'+IIF(EMPTY(ED_TYTUL),'',' z tytułu '+ALLTRIM(ED_TYTUL)),"
           "'wypoczynkowego')"}}},
        {"^", {{"'w dniach od '+DTOC(ED_DATA1)+' do '+DTOC(ED_DATA2)+','"}}},
        {"^", {{"'w wymiarze '+ALLTRIM(TRANSFORM(ED_RBG,'@E 9999.99'))+' godzin pracy.'"}}},
        {"^", {{"IIF(EMPTY(ED_ZAST),'','Na czas urlopu zastępować mnie będzie: '+ALLTRIM(ED_ZAST))", "", kEmpty}}},
        {""},
        {""},
        {"                                                    ........................"},
        {"                                                       (podpis pracownika)"},
        {""},
        {"Informacja działu kadr:"},
        {"   urlop zaległy do wykorzystania:  ^", {{"TRANSFORM(ED_URLZAL,'@E 9999.99')+' godz.'"}}},
        {"   urlop bieżący do wykorzystania:  ^", {{"TRANSFORM(ED_URLBIEZ,'@E 9999.99')+' godz.'"}}},
        {"   dobowa norma czasu pracy:        ^", {{"TRANSFORM(ED_DOBRBG,'@E 9999.99')+' godz.'"}}},
        {""},
        {"Decyzja przełożonego:  wyrażam zgodę / nie wyrażam zgody (*)"},
        {""},
        {""},
        {"                                                    ........................"},
        {"                                                     (podpis przełożonego)"},
        {""},
        {"(*) niepotrzebne skreślić"},
    };
}

// ---- writing

constexpr int kWidth = 80;

// The printer's codes of a line, as the form printer reads them: a 3-digit column and 4 characters, the first two
// blank and the third the code's number.
std::string code_entry(int col, int code) {
    // The buffer holds three digits and the closing zero, so the column must stay between 0 and
    // 999. An entry is always 7 characters: code_entry(10, 12) gives "010", two blanks, the byte
    // 12 and a blank.
    char head[4];
    std::snprintf(head, sizeof head, "%03d", col);
    return std::string(head) + "  " + static_cast<char>(code) + " ";
}
constexpr int kBoldOn = 11, kBoldOff = 12, kNewPage = 6;

// The results are joined without separators, so every number must take exactly three characters;
// this holds for 0 to 999.
std::string three_digits(int n) {
    char b[12];
    std::snprintf(b, sizeof b, "%03d", n);
    return b;
}

}  // namespace

// The list is built on the first call and kept, so the returned reference stays valid until the
// program ends.
const std::vector<DemoTemplate>& demo_templates() {
    // Each entry gives the file name, the document kind, the title and the lines. Kinds keep their
    // trailing blank ("SW ") because write_form_templates compares them with the catalogue column
    // untrimmed. The leave card has no kind and so gets its files but no catalogue row.
    static const std::vector<DemoTemplate> all = {
        {"SWFORM", "SW ", "Świadectwo pracy", certificate_lines()},
        {"KUForm", "", "Karta urlopowa", leave_card_lines()},
        {"PRFORM1", "PR ", "Zaświadczenie o zatrudnieniu", employment_certificate_lines()},
        {"ANFORM1", "AN ", "Umowa o pracę", contract_lines()},
        {"WUFORM", "WU ", "Wniosek urlopowy", leave_application_lines()},
    };
    return all;
}

// Writes two files that belong together: "{SWFORM.dbf" with the fixed text line by line and
// "{SWFORM.mem" with the fields laid over it. The folder must end with its separator, since the
// names are simply appended. Every line is checked before a file is created, so a template with a
// wrong line throws without leaving anything behind.
void write_template(const DemoTemplate& t, const std::string& folder) {
    const std::string lines_file = folder + "{" + t.file + ".dbf";
    const std::string settings_file = folder + "{" + t.file + ".mem";
    // Five parallel lists packed into texts: expressions, pictures, line numbers, columns and
    // kinds. The n-th entry of each describes the n-th field, so every field must add to all five.
    std::string zm, pi, wi, ko, dr;
    int fields = 0;
    std::vector<std::pair<std::string, std::string>> records;  // LINIA, ZNAKI
    for (const TemplateLine& line : t.lines) {
        // Converted before the marks are looked for, so that a position counts printed characters.
        // In "   b) wygaśnięcia: ^" the mark is then at offset 19 and the field at column 20; in
        // UTF-8 the two Polish letters would move it to 22.
        std::string text = rt::utf8_to_cp852(line.text);
        std::size_t next = 0;
        for (const TemplateField& f : line.fields) {
            const std::size_t at = text.find('^', next);
            if (at == std::string::npos) throw std::logic_error("more fields than marks: " + line.text);
            // The mark gives way to a blank of the same width, so the rest of the line keeps its
            // columns and no "^" reaches the paper.
            text[at] = ' ';
            next = at + 1;
            // A value runs on over the line from its mark: only blanks may follow it up to the next mark.
            const std::size_t after = text.find_first_not_of(' ', next);
            // For this reason units and closing words, such as ' dni' or ' godzin,', are part of
            // the field's expression and not of the line's text.
            if (after != std::string::npos && text[after] != '^')
                throw std::logic_error("text after a field: " + line.text);
            // The byte 1 closes each entry, the last one included. A picture left empty still adds
            // its closing byte, which keeps the pictures in step with the expressions.
            zm += rt::utf8_to_cp852(f.expr) + '\x01';
            pi += rt::utf8_to_cp852(f.picture) + '\x01';
            // The line itself joins records only after its fields, hence the + 1; both lines and
            // columns count from 1.
            wi += three_digits(static_cast<int>(records.size()) + 1);
            ko += three_digits(static_cast<int>(at) + 1);
            // Kinds have no separator either, so a shorter one is filled with blanks to three
            // characters.
            dr += rt::fmt::padr(f.kind, 3);
            ++fields;
        }
        // The search goes on from the last mark used, so a "^" still found means fewer fields than
        // marks. A template therefore cannot print a "^" of its own.
        if (text.find('^', next) != std::string::npos) throw std::logic_error("a mark too many: " + line.text);
        // Only the fixed text is measured, in code page 852; the length of a field's value is
        // known only at printing.
        if (text.size() > kWidth) throw std::logic_error("a line wider than the form: " + line.text);
        std::string codes;
        // The code to start bold goes to the first character that is not blank and the code to end
        // it just past the last one: "Pouczenie" gets columns 1 and 10.
        if (line.bold) {
            const std::size_t first = text.find_first_not_of(' ');
            codes += code_entry(static_cast<int>(first) + 1, kBoldOn) +
                     code_entry(static_cast<int>(text.size()) + 1, kBoldOff);
        }
        // A line has at most three entries, bold on, bold off and new page, which makes 21 of the
        // 42 characters of ZNAKI.
        if (line.page_break) codes += code_entry(1, kNewPage);
        records.emplace_back(text, codes);
    }

    rt::dbf::Workspace& ws = rt::dbf::Workspace::instance();
    const std::string native = rt::fs::native_path(lines_file).string();
    // The widths follow from the code above: LINIA holds a full line of the form, and NRLINII with
    // its three digits matches the line numbers kept for the fields.
    rt::dbf::Workspace::create(native, {{"LINIA", 'C', kWidth, 0}, {"NRLINII", 'N', 3, 0}, {"ZNAKI", 'C', 42, 0}});
    // Taking a free area leaves the tables that are already open where they are, the form
    // catalogue of write_form_templates among them.
    const int area = ws.first_free();
    ws.use(area, native, "", {});
    rt::dbf::WorkArea& wa = ws.area(area);
    int n = 0;
    for (const auto& [text, codes] : records) {
        // The area is closed before throwing, because a plain area number is not given back when
        // the function is left.
        if (!wa.append_blank()) {
            ws.close(area);
            throw std::runtime_error("cannot append a template line");
        }
        wa.put("LINIA", Value(text));
        wa.put("NRLINII", Value::integer(++n));
        wa.put("ZNAKI", Value(codes));
    }
    wa.commit();
    ws.close(area);
    // F_ZMMAX tells how many entries the five packed texts hold. It is stored as text, while the
    // width F_SZER is a number.
    rt::write_mem_file(rt::fs::native_path(settings_file), {{"F_ZMMAX", Value(std::to_string(fields))},
                                                            {"F_ZM", Value(zm)},
                                                            {"F_PI", Value(pi)},
                                                            {"F_WI", Value(wi)},
                                                            {"F_KO", Value(ko)},
                                                            {"F_DR", Value(dr)},
                                                            {"F_SZER", Value::integer(kWidth)}});
}

// Can be run again on the same folder: a template whose lines file exists is not rewritten, and a
// form already in the catalogue is not added twice. The two checks are separate, so a missing
// catalogue row is added even when the files are there.
void write_form_templates(const std::string& folder) {
    rt::fs::make_dirs(folder);
    TableUse catalogue(kFormulId, "FORMUL", 0, "AE");
    if (!catalogue.ok()) throw std::runtime_error("cannot open the form catalogue");
    rt::dbf::WorkArea& wa = catalogue.wa();
    for (const DemoTemplate& t : demo_templates()) {
        // Only the .dbf is looked for; when it exists, neither it nor the .mem file is touched.
        if (!rt::fs::file_exists(folder + "{" + t.file + ".dbf")) write_template(t, folder);
        // Has to come after the writing above, so that a template without a kind still gets its
        // files.
        if (t.kind.empty()) continue;
        // The catalogue names it for its document, usable by the modules of its kind.
        bool listed = false;
        // A row counts only when both kind and file match, so one kind can have several forms. The
        // skip still runs after a match, so the table no longer stands on the row found; only the
        // flag is of use afterwards.
        for (wa.go_top(); !wa.eof() && !listed; wa.skip())
            listed = wa.get_text(wa.field_index("FORMULARZ")) == t.kind &&
                     rt::fmt::trim_blanks(wa.get_text(wa.field_index("PLIKF"))) == t.file;
        if (listed) continue;
        const FormKind* kind = nullptr;
        // When no fixed kind has this code the pointer stays null, and both module flags below are
        // written as false.
        for (const FormKind& k : fixed_form_kinds())
            if (k.code == t.kind) kind = &k;
        if (!wa.append_blank()) throw std::runtime_error("cannot add to the form catalogue");
        wa.put("FORMULARZ", Value(t.kind));
        // Only the title is converted: the kinds and file names in demo_templates are plain ASCII,
        // the same in both encodings.
        wa.put("NAZWAF", Value(rt::utf8_to_cp852(t.name)));
        wa.put("PLIKF", Value(t.file));
        // The letters in the kind's modules set the flags: 'K' for DOVUR and 'P' for PLACE, so a
        // kind with both letters sets both.
        wa.put("DOVUR", Value(kind && kind->modules.find('K') != std::string::npos));
        wa.put("PLACE", Value(kind && kind->modules.find('P') != std::string::npos));
        wa.commit();
        // The locks are released after every row, so none is held while the next template is
        // written.
        wa.unlock_all();
    }
}

}  // namespace hr::install
