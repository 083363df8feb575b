// The code lists, countries, tax offices, calendar group and help texts of a new installation. Every row is an
// ordinary row of its table: the clerk changes or deletes it in the codes menu like any other.
#include <algorithm>
#include <string>
#include <vector>

#include "catalog/opener.hpp"
#include "employees/dictionaries/code_checks.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/stores/stores.hpp"
#include "system/install/demo_install.hpp"
#include "worktime/generation.hpp"

namespace hr::install {

using rt::Value;

namespace {

constexpr int kCodes = 164;
constexpr int kTaxOffices = 167;
constexpr int kCountries = 225;
// The help table with all four of its indexes, so that every one of them holds the rows.
constexpr int kHelp = 2;
constexpr int kFieldCatalogue = 166;

std::string cp(const char* utf8) { return rt::utf8_to_cp852(utf8); }

// Opens a table of the installation exclusively; closed by the destructor.
class Exclusive {
public:
    explicit Exclusive(int id, const std::optional<std::string>& folder = std::nullopt) : id_(id) {
        if (!hr::KELPOPEN(id, std::nullopt, "AE", std::nullopt, folder))
            throw Failure{1, "nie można otworzyć tabeli nr " + std::to_string(id)};
        wa_ = &rt::dbf::Workspace::instance().current();
    }
    ~Exclusive() {
        try {
            wa_->commit();
            hr::KELPCLOSE(id_);
        } catch (...) {}
    }
    Exclusive(const Exclusive&) = delete;
    Exclusive& operator=(const Exclusive&) = delete;
    void append(const std::vector<std::pair<const char*, Value>>& fields) {
        if (!wa_->append_blank()) throw Failure{1, "nie można dopisać rekordu do tabeli nr " + std::to_string(id_)};
        for (const auto& [name, v] : fields) wa_->put(name, v);
    }

private:
    int id_;
    rt::dbf::WorkArea* wa_ = nullptr;
};

struct Country {
    const char* code;
    const char* name;
    const char* citizenship;  // as the insurance forms write it
    bool eu;
};

// ISO 3166 codes with the Polish names: the Union's members, the neighbours and the usual countries of origin.
constexpr Country kCountryList[] = {
    {"PL", "Polska", "POLSKIE", true},
    {"AT", "Austria", "AUSTRIACKIE", true},
    {"BE", "Belgia", "BELGIJSKIE", true},
    {"BG", "Bułgaria", "BUŁGARSKIE", true},
    {"HR", "Chorwacja", "CHORWACKIE", true},
    {"CY", "Cypr", "CYPRYJSKIE", true},
    {"CZ", "Czechy", "CZESKIE", true},
    {"DK", "Dania", "DUŃSKIE", true},
    {"EE", "Estonia", "ESTOŃSKIE", true},
    {"FI", "Finlandia", "FIŃSKIE", true},
    {"FR", "Francja", "FRANCUSKIE", true},
    {"GR", "Grecja", "GRECKIE", true},
    {"ES", "Hiszpania", "HISZPAŃSKIE", true},
    {"NL", "Holandia", "HOLENDERSKIE", true},
    {"IE", "Irlandia", "IRLANDZKIE", true},
    {"LT", "Litwa", "LITEWSKIE", true},
    {"LU", "Luksemburg", "LUKSEMBURSKIE", true},
    {"LV", "Łotwa", "ŁOTEWSKIE", true},
    {"MT", "Malta", "MALTAŃSKIE", true},
    {"DE", "Niemcy", "NIEMIECKIE", true},
    {"PT", "Portugalia", "PORTUGALSKIE", true},
    {"RO", "Rumunia", "RUMUŃSKIE", true},
    {"SK", "Słowacja", "SŁOWACKIE", true},
    {"SI", "Słowenia", "SŁOWEŃSKIE", true},
    {"SE", "Szwecja", "SZWEDZKIE", true},
    {"HU", "Węgry", "WĘGIERSKIE", true},
    {"IT", "Włochy", "WŁOSKIE", true},
    {"BY", "Białoruś", "BIAŁORUSKIE", false},
    {"RU", "Rosja", "ROSYJSKIE", false},
    {"UA", "Ukraina", "UKRAIŃSKIE", false},
    {"MD", "Mołdawia", "MOŁDAWSKIE", false},
    {"GE", "Gruzja", "GRUZIŃSKIE", false},
    {"AM", "Armenia", "ORMIAŃSKIE", false},
    {"KZ", "Kazachstan", "KAZACHSKIE", false},
    {"TR", "Turcja", "TURECKIE", false},
    {"NO", "Norwegia", "NORWESKIE", false},
    {"IS", "Islandia", "ISLANDZKIE", false},
    {"CH", "Szwajcaria", "SZWAJCARSKIE", false},
    {"GB", "Wielka Brytania", "BRYTYJSKIE", false},
    {"US", "Stany Zjednoczone", "AMERYKAŃSKIE", false},
    {"CA", "Kanada", "KANADYJSKIE", false},
    {"CN", "Chiny", "CHIŃSKIE", false},
    {"IN", "Indie", "INDYJSKIE", false},
    {"VN", "Wietnam", "WIETNAMSKIE", false},
    {"PH", "Filipiny", "FILIPIŃSKIE", false},
    {"JP", "Japonia", "JAPOŃSKIE", false},
    {"KR", "Korea Południowa", "POŁUDNIOWOKOREAŃSKIE", false},
};

struct TaxOffice {
    const char* code;
    const char* name;
    const char* postcode;
    const char* town;
    const char* province;
    const char* street;
    const char* house;
};

// Demonstration offices: change them to the firm's own in the codes menu.
constexpr TaxOffice kTaxOfficeList[] = {
    {"1401", "URZĄD SKARBOWY WARSZAWA (DEMO)", "00950", "WARSZAWA", "MAZOWIECKIE", "Przykładowa", "10"},
    {"1201", "URZĄD SKARBOWY KRAKÓW (DEMO)", "31000", "KRAKÓW", "MAŁOPOLSKIE", "Przykładowa", "20"},
    {"3001", "URZĄD SKARBOWY POZNAŃ (DEMO)", "60000", "POZNAŃ", "WIELKOPOLSKIE", "Przykładowa", "30"},
    {"2201", "URZĄD SKARBOWY GDAŃSK (DEMO)", "80000", "GDAŃSK", "POMORSKIE", "Przykładowa", "40"},
    {"0201", "URZĄD SKARBOWY WROCŁAW (DEMO)", "50000", "WROCŁAW", "DOLNOŚLĄSKIE", "Przykładowa", "50"},
};

}  // namespace

std::vector<SeedCode> seed_codes() {
    return {
        // Marital status.
        {2, "P", "PANNA/KAWALER"},
        {2, "Z", "ŻONATY/ZAMĘŻNA"},
        {2, "R", "ROZWIEDZIONY(A)"},
        {2, "W", "WDOWIEC/WDOWA"},
        {2, "S", "W SEPARACJI"},
        // Education: the letters give the school years counted for leave (Z, K 3; S 4; T 5; L 6; W 8).
        {3, "P", "PODSTAWOWE"},
        {3, "G", "GIMNAZJALNE"},
        {3, "Z", "ZASADNICZE ZAWODOWE"},
        {3, "K", "BRANŻOWE I STOPNIA"},
        {3, "S", "ŚREDNIE OGÓLNOKSZT."},
        {3, "T", "ŚREDNIE ZAWODOWE"},
        {3, "L", "POLICEALNE"},
        {3, "W", "WYŻSZE"},
        // Kind of work: F and U carry the foreman's and the function allowance.
        {5, "F", "FIZYCZNA"},
        {5, "U", "UMYSŁOWA"},
        // Employment contracts: "T" a fixed term (its end date is required).
        {6, "PR", "NA OKRES PRÓBNY", "T"},
        {6, "OK", "NA CZAS OKREŚLONY", "T"},
        {6, "NO", "NA CZAS NIEOKREŚLONY", "N"},
        // Military corps.
        {7, "O", "OFICEROWIE"},
        {7, "P", "PODOFICEROWIE"},
        {7, "S", "SZEREGOWI"},
        // Dismissal reasons of the Labour Code with the insurer's deregistration code.
        {8, "01", "POROZUMIENIE STRON (ART. 30 § 1 PKT 1 KP)", "100"},
        {8, "02", "WYPOWIEDZENIE PRZEZ PRACODAWCĘ (ART. 30 § 1 PKT 2)", "100"},
        {8, "03", "WYPOWIEDZENIE PRZEZ PRACOWNIKA (ART. 30 § 1 PKT 2)", "100"},
        {8, "04", "BEZ WYPOWIEDZENIA Z WINY PRACOWNIKA (ART. 52 KP)", "100"},
        {8, "05", "BEZ WYPOWIEDZENIA BEZ WINY PRACOWNIKA (ART. 53)", "100"},
        {8, "06", "BEZ WYPOWIEDZENIA PRZEZ PRACOWNIKA (ART. 55 KP)", "100"},
        {8, "07", "UPŁYW CZASU, NA KTÓRY UMOWA BYŁA ZAWARTA", "100"},
        {8, "08", "WYGAŚNIĘCIE UMOWY - ŚMIERĆ PRACOWNIKA", "500"},
        {8, "09", "WYGAŚNIĘCIE UMOWY - TYMCZASOWE ARESZTOWANIE", "100"},
        {8, "10", "Z PRZYCZYN NIEDOTYCZĄCYCH PRACOWNIKÓW", "100"},
        // Absence kinds (the order of the list is LP).
        {9, "UW", "URLOP WYPOCZYNKOWY"},
        {9, "UZ", "URLOP NA ŻĄDANIE"},
        {9, "UO", "URLOP OKOLICZNOŚC."},
        {9, "UB", "URLOP BEZPŁATNY"},
        {9, "UC", "URLOP BEZPŁATNY INNY"},
        {9, "SK", "URLOP SZKOLENIOWY"},
        {9, "PP", "POSZUKIWANIE PRACY"},
        {9, "CD", "CHOROBA-WYNAGRODZ."},
        {9, "CS", "CHOROBA-ZASIŁEK"},
        {9, "CW", "CHOROBA W CIĄŻY"},
        {9, "CZ", "CHOROBA ZAWODOWA"},
        {9, "WP", "WYPADEK PRZY PRACY"},
        {9, "WD", "WYPADEK W DRODZE"},
        {9, "OP", "ZASIŁEK OPIEKUŃCZY"},
        {9, "OZ", "OPIEKA NAD DZIECKIEM"},
        {9, "MZ", "URLOP MACIERZYŃSKI"},
        {9, "M8", "URL.MACIERZ. 80% ZUS"},
        {9, "RO", "DOD.URL.MACIERZ."},
        {9, "DM", "DOD.MACIERZ.100% ZUS"},
        {9, "D8", "DOD.MACIERZ. 80% ZUS"},
        {9, "R6", "URL.RODZICIELSKI 60%"},
        {9, "R8", "URL.RODZICIELSKI 80%"},
        {9, "UT", "URLOP OJCOWSKI"},
        {9, "UY", "URLOP WYCHOWAWCZY"},
        {9, "YZ", "URL.WYCHOWAWCZY-ZUS"},
        {9, "SW", "SŁUŻBA WOJSKOWA"},
        {9, "RH", "ŚWIADCZ.REHABILIT."},
        {9, "NU", "NIEOBECN.USPRAWIEDL."},
        {9, "NN", "NIEOBECN.NIEUSPRAW."},
        {9, "DL", "PODRÓŻ SŁUŻBOWA"},
        {9, "KR", "KREW/KRWIODAWSTWO    "},
        {9, "WS", "ODBIÓR ZA DZIEŃ WOLNY"},
        // Kinship with the insurer's code.
        {10, "M", "MAŁŻONEK", "11"},
        {10, "D", "DZIECKO WŁASNE", "21"},
        {10, "P", "DZIECKO PRZYSPOSOB.", "22"},
        {10, "O", "OJCIEC", "31"},
        {10, "K", "MATKA", "32"},
        // Positions.
        {11, "DYR", "DYREKTOR"},
        {11, "KIER", "KIEROWNIK DZIAŁU"},
        {11, "KSIEG", "KSIĘGOWY"},
        {11, "SPEC", "SPECJALISTA"},
        {11, "REF", "REFERENT"},
        {11, "SEKR", "SEKRETARKA"},
        {11, "MAGAZ", "MAGAZYNIER"},
        {11, "KIEROW", "KIEROWCA"},
        {11, "PROD", "PRACOWNIK PRODUKCJI"},
        // The demo department.
        {12, "DEMO", "DZIAŁ DEMONSTRACYJNY"},
        // Professions with the code of the classification of occupations the insurance forms carry.
        {13, "EKON", "EKONOMISTA", "263106"},
        {13, "TECHEK", "TECHNIK EKONOMISTA", "331403"},
        {13, "INFORM", "TECHNIK INFORMATYK", "351203"},
        {13, "MECH", "MECHANIK SAMOCHODOWY", "723103"},
        {13, "ELEKTR", "ELEKTRYK", "741103"},
        {13, "SPRZED", "SPRZEDAWCA", "522301"},
        {13, "MAGAZ", "MAGAZYNIER", "432102"},
        // The sixteen regional branches of the health fund.
        {22, "", "DOLNOŚLĄSKI", "01R"},
        {22, "", "KUJAWSKO-POMORSKI", "02R"},
        {22, "", "LUBELSKI", "03R"},
        {22, "", "LUBUSKI", "04R"},
        {22, "", "ŁÓDZKI", "05R"},
        {22, "", "MAŁOPOLSKI", "06R"},
        {22, "", "MAZOWIECKI", "07R"},
        {22, "", "OPOLSKI", "08R"},
        {22, "", "PODKARPACKI", "09R"},
        {22, "", "PODLASKI", "10R"},
        {22, "", "POMORSKI", "11R"},
        {22, "", "ŚLĄSKI", "12R"},
        {22, "", "ŚWIĘTOKRZYSKI", "13R"},
        {22, "", "WARMIŃSKO-MAZURSKI", "14R"},
        {22, "", "WIELKOPOLSKI", "15R"},
        {22, "", "ZACHODNIOPOMORSKI", "16R"},
    };
}

void seed_code_lists() {
    {
        Exclusive kody(kCodes);
        int lp = 0, last_type = 0;
        for (const SeedCode& s : seed_codes()) {
            lp = s.type == last_type ? lp + 1 : 1;
            last_type = s.type;
            kody.append(
                {{"TYPKO", Value::integer(s.type)},
                 {"KOD", Value(std::string(s.kod))},
                 {"OPIS", Value(cp(s.opis))},
                 {"DODAT", Value(std::string(s.dodat))},
                 {"LP", Value(rt::fmt::padl(std::to_string(lp), 3))},
                 {"AKTYWNY", Value(" ")},
                 {"MAXDL",
                  Value::integer(s.type == 9 && (std::string(s.kod) == "KR" || std::string(s.kod) == "WS") ? 20 : 0)}});
        }
    }
    // The insurance titles come from the built-in list, as Ctrl+F3 of their register adds them.
    hr::add_missing_insurance_titles(nullptr);
    {
        Exclusive offices(kTaxOffices);
        for (const TaxOffice& t : kTaxOfficeList)
            offices.append({{"KODUS", Value(std::string(t.code))},
                            {"NAZWAUS", Value(cp(t.name))},
                            {"KOD", Value(std::string(t.postcode))},
                            {"MIASTO", Value(cp(t.town))},
                            {"WOJEWOD", Value(cp(t.province))},
                            {"ULICA", Value(cp(t.street))},
                            {"NRDOM", Value(std::string(t.house))}});
    }
    {
        // The card file keeps the country table in the personnel data folder.
        std::string folder;
        for (const ClassFolder& c : use_data_classes())
            if (c.code == "00_ZA2") folder = c.folder;
        Exclusive countries(kCountries, folder);
        for (const Country& c : kCountryList)
            countries.append({{"KODKRAJU", Value(std::string(c.code))},
                              {"OPIS", Value(cp(c.name))},
                              {"OBYW", Value(cp(c.citizenship))},
                              {"UE", Value(c.eu)}});
    }
}

void seed_field_catalogue() {
    struct Row {
        const char* code;
        const char* description;  // UTF-8
        const char* field;
        const char* type;
        int width;
        const char* head1;
        const char* head2;
        const char* table;
        const char* sets;  // the offered ZBIOR numbers: "1".."9", "a" 10, "b" 11
        const char* formula;
    };
    // Employee fields for the employed (1), dismissed (2) and contractors (7); the history row valid today (6 as
    // extra data); the fields of each kind of extra data.
    static const Row rows[] = {
        {" 10", "Numer ewidencyjny", "NREWID", "C", 6, "Nr", "ewid.", "", "127", ""},
        {" 20", "Nazwisko", "NAZWISKO", "C", 20, "Nazwisko", "", "", "127", ""},
        {" 25", "Imię", "IMIE", "C", 15, "Imię", "", "", "127", ""},
        {" 30", "PESEL", "PESEL", "C", 11, "PESEL", "", "", "127", ""},
        {" 35", "Data urodzenia", "D_UR", "D", 10, "Data", "urodzenia", "", "127", ""},
        {" 40", "Płeć", "PLEC", "C", 1, "P", "", "", "127", ""},
        {" 45", "Miejscowość", "MIASTO", "C", 20, "Miejscowość", "", "", "127", ""},
        {" 50", "Ulica", "ULICA", "C", 25, "Ulica", "", "", "127", ""},
        {" 60", "Dział", "DZIAL", "K", 20, "Dział", "", "", "127", ""},
        {" 65", "Wykształcenie", "WYKSZT", "K", 20, "Wykształcenie", "", "", "127", ""},
        {" 70", "Rodzaj pracy", "TYPPRACY", "K", 20, "Rodzaj pracy", "", "", "127", ""},
        {" 75", "Rodzaj umowy", "TYPUMOWY", "K", 20, "Rodzaj umowy", "", "", "127", ""},
        {" 80", "Data zatrudnienia", "D_DEZA", "D", 10, "Data", "zatrudnienia", "", "127", ""},
        {" 85", "Data zwolnienia", "D_ZW", "D", 10, "Data", "zwolnienia", "", "2", ""},
        {" 90", "Staż pracy", "D_ST", "S", 26, "Staż pracy", "", "", "12", "PODAJSTAZ(D_ST,D_ZW)"},
        {" 95", "Stopień niepełnosprawności", "INWALIDA", "B", 3, "St.", "niep.", "", "12", "WYSWINW(INWALIDA)"},
        {"100", "Urlop należny (dni)", "URLNAL", "A", 4, "Urlop", "należny", "", "1", "LWDLICZUNAL()"},
        {"105", "Urlop bieżący (godz.)", "URLOP", "B", 8, "Urlop", "bieżący", "", "1", "WDLICZURLBIEZ()"},
        {"110", "Urlop zaległy (godz.)", "POZOSTAJE", "B", 8, "Urlop", "zaległy", "", "1", "WDLICZURLZAL()"},
        {"120", "Stanowisko", "STANO", "K", 20, "Stanowisko", "", "HIST.DEZA.", "1276", ""},
        {"125", "Wymiar etatu", "ETAT", "A", 5, "Etat", "", "HIST.DEZA.", "1276", "TRANSFORM(ETAT,'9.999')"},
        {"130", "Wynagrodzenie zasadnicze", "WYNZAS", "N", 12, "Wynagrodzenie", "zasadnicze", "HIST.DEZA.", "126", ""},
        {"135", "Obowiązuje od", "D_WYNZAS", "D", 10, "Obowiązuje", "od", "HIST.DEZA.", "6", ""},
        {"200", "Rodzaj absencji", "TYP_ABSEN", "K", 20, "Rodzaj", "absencji", "ABSENCJE", "5", ""},
        {"205", "Absencja od", "DATA1", "D", 10, "Absencja", "od", "ABSENCJE", "5", ""},
        {"210", "Absencja do", "DATA2", "D", 10, "Absencja", "do", "ABSENCJE", "5", ""},
        {"215", "Dni absencji", "DNI", "N", 4, "Dni", "", "ABSENCJE", "5", ""},
        {"220", "Nazwisko członka rodziny", "NAZWR", "C", 20, "Nazwisko", "członka rodziny", "RODZINA", "3", ""},
        {"225", "Imię członka rodziny", "IMIER", "C", 15, "Imię", "", "RODZINA", "3", ""},
        {"230", "Data urodzenia członka rodziny", "D_URR", "D", 10, "Data", "urodzenia", "RODZINA", "3", ""},
        {"235", "Pokrewieństwo", "POKREW", "K", 15, "Pokrewieństwo", "", "RODZINA", "3", ""},
        {"240", "Poprzedni pracodawca", "NAZWA", "C", 20, "Pracodawca", "", "POPRZ.ZATR", "4", ""},
        {"245", "Poprzednie zatrudnienie od", "DATAP", "D", 10, "Zatrudn.", "od", "POPRZ.ZATR", "4", ""},
        {"250", "Poprzednie zatrudnienie do", "DATAZ", "D", 10, "Zatrudn.", "do", "POPRZ.ZATR", "4", ""},
        {"260", "Urlop od dnia", "DURLOD", "D", 10, "Urlop", "od dnia", "URLOPY", "a", ""},
        {"265", "Dni urlopu", "DNIU", "N", 4, "Dni", "urlopu", "URLOPY", "a", ""},
        {"270", "Orzeczenie od", "DINVOD", "D", 10, "Orzeczenie", "od", "ST.NPSPR.", "8", ""},
        {"275", "Orzeczenie do", "DINVDO", "D", 10, "Orzeczenie", "do", "ST.NPSPR.", "8", ""},
        {"280", "Stopień z orzeczenia", "GINV", "B", 3, "St.", "", "ST.NPSPR.", "8", "WYSWINW(GINV)"},
        {"290", "Pożyczka od", "DPOZOD", "D", 10, "Pożyczka", "od", "KZP", "9", ""},
        {"295", "Kwota pożyczki", "WARTPOZ", "N", 12, "Kwota", "pożyczki", "KZP", "9", ""},
        {"300", "Ewidencja: data od", "DATA1ES", "D", 10, "Od", "", "EWID.DEF.", "b", ""},
        {"305", "Ewidencja: data do", "DATA2ES", "D", 10, "Do", "", "EWID.DEF.", "b", ""},
        {"310", "Ewidencja: kod", "KODES", "C", 15, "Kod", "", "EWID.DEF.", "b", ""},
        {"315", "Ewidencja: opis", "OPISES", "C", 30, "Opis", "", "EWID.DEF.", "b", ""},
    };
    Exclusive opisy(kFieldCatalogue);
    for (const Row& r : rows) {
        std::vector<std::pair<const char*, Value>> f = {
            {"KOLEJN", Value(std::string(r.code))},  {"OPIS", Value(cp(r.description))},
            {"POLE", Value(std::string(r.field))},   {"DLUG", Value::integer(r.width)},
            {"TYP", Value(std::string(r.type))},     {"NAGL1", Value(cp(r.head1))},
            {"NAGL2", Value(cp(r.head2))},           {"ZBIORR", Value(std::string(r.table))},
            {"ALGOL", Value(std::string(r.formula))}};
        static const char* const sets[] = {"ZBIOR1", "ZBIOR2", "ZBIOR3", "ZBIOR4",  "ZBIOR5", "ZBIOR6",
                                           "ZBIOR7", "ZBIOR8", "ZBIOR9", "ZBIOR10", "ZBIOR11"};
        for (const char* c = r.sets; *c; ++c) {
            const int n = *c >= 'a' ? *c - 'a' + 10 : *c - '0';
            f.push_back({sets[n - 1], Value("X")});
        }
        opisy.append(f);
    }
}

void seed_calendar(int year) {
    if (!hr::add_group("S", rt::utf8_to_cp852("STANDARDOWY"), 8))
        throw Failure{1, "nie można dopisać grupy kalendarza"};
    for (int y : {year - 1, year, year + 1})
        if (hr::generate_year("S", y, YearSettings{}) == 0)
            throw Failure{1, "nie można wygenerować kalendarza na rok " + std::to_string(y)};
}

void seed_help() {
    Exclusive help(kHelp);
    for (const SeedHelp& h : seed_help_entries())
        help.append({{"POLE", Value(rt::upper(rt::fmt::padr(cp(h.name), 10)))},
                     {"SYSTEM", Value::integer(0)},
                     {"LINIA", Value(cp(h.line))},
                     {"TEKST", Value(cp(h.text))}});
}

void seed_payer() {
    hr::Items p = hr::INICKADPLA();
    // Each text as wide as its item's default, as the parameter dialog edits it.
    auto put = [&p](int n, const char* utf8) {
        Value& item = p[static_cast<std::size_t>(n - 1)];
        const std::string text = cp(utf8);
        const std::size_t width = std::max(item.is_text() ? item.text().size() : 0, text.size());
        item = Value(rt::fmt::padr(text, static_cast<std::int64_t>(width)));
    };
    put(1, "POLSKA");
    put(2, "FIRMA DEMONSTRACYJNA SP. Z O.O.");
    put(6, "FIRMA DEMO SP. Z O.O.");
    put(10, kDemoNip);
    put(11, kDemoRegon);
    put(12, "MAZOWIECKIE");
    put(13, "ŚRÓDMIEŚCIE");
    put(14, "PRZYKŁADOWA");
    put(15, "1");
    put(17, "WARSZAWA");
    put(18, "00950");
    put(19, "WARSZAWA");
    put(24, "1401");
    put(34, "WARSZAWA");
    if (!hr::ZAPKADPLA(p)) throw Failure{1, "nie można zapisać danych płatnika"};
    hr::KADPLA(1, true);
}

}  // namespace hr::install
