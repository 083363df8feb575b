// The form templates of the demo installation, each printed through the form printer into a print file with the
// variables its document declares: every field gives its value (no field prints its own text), the document holds
// the employee's data, and the work certificate has its two pages.
#include <gtest/gtest.h>

#include <algorithm>

#include "certificate_fixture.hpp"
#include "employees/dictionaries/form_catalogue.hpp"
#include "printing/forms/form_print.hpp"
#include "printing/printer_module.hpp"
#include "runtime/console/device.hpp"
#include "startup/program/program.hpp"
#include "system/install/form_templates.hpp"

namespace {

using rt::operator""_cp;
using rt::Value;

// Installs the demo form templates in the WORK folder and prints them for employee 501, checking
// the finished text rather than the template files. The set-up adds the dictionary texts, the
// employee and one closed employment row. A test then places the tables on the right records or
// declares the variables the form reads, calls print() and hands the UTF-8 text to holds(). The
// variables live in a PrivateScope, which must still exist while the form prints.
class DemoTemplates : public CertificateFixture {
protected:
    void SetUp() override {
        CertificateFixture::SetUp();
        // Besides the template files this fills the form catalogue: the first test finds its four
        // rows without adding one.
        hr::install::write_form_templates("C:\\WORK\\");
        // The forms must print these texts and not the codes: "KSIEG" in the employment row comes
        // out as KSIĘGOWA.
        add("KODY", {{"TYPKO", Value::integer(11)}, {"KOD", Value("KSIEG ")}, {"OPIS", Value("KSIĘGOWA"_cp)}});
        add("KODY", {{"TYPKO", Value::integer(6)}, {"KOD", Value("NO")}, {"OPIS", Value("NA CZAS NIEOKREŚLONY"_cp)}});
        // The tests expect these values in changed shape: PLEC "K" goes with the feminine wording
        // ("Pani", "urodzona"), and the postal code 90001 is printed as 90-001.
        dismissed("   501", {{"IMIE", Value("ANNA")},
                             {"IMIE2", Value("MARIA")},
                             {"PLEC", Value("K")},
                             {"D_UR", Value(D(1980, 3, 4))},
                             {"MIEJUR", Value("Łódź"_cp)},
                             {"PESEL", Value("80030412345")},
                             {"ULICA", Value("Polna")},
                             {"NRDOM", Value("5")},
                             {"KOD", Value("90001")},
                             {"MIASTO", Value("Łódź"_cp)}});
        history("   501", D(2015, 1, 1),
                {{"ETAT", Value::number(1, 5, 3)},
                 {"D_ZW", Value(D(2020, 6, 30))},
                 {"STANO", Value("KSIEG")},
                 {"TYPUMOWY", Value("NO")}});
        on_employee("   501");
    }

    // The template printed into a print file; its text (UTF-8). A field that prints its own text is a failure.
    std::string print(const std::string& file) {
        // A test may print more than once, as the contract test does. Removing the old file keeps
        // an earlier document from being read as the result of this print.
        std::filesystem::remove(native("C:\\WORK\\WYNIK.prn"));
        // Cleared here so that the check below sees only what this print raised.
        alerts.clear();
        EXPECT_TRUE(hr::USTAW_SETPRN(Value("wynik")));
        EXPECT_TRUE(hr::W_FORM(Value("C:\\WORK\\" + file)));
        // The output is switched away from the file before its bytes are read back.
        hr::USTAW_SETPRN(Value(""));
        EXPECT_TRUE(alerts.empty()) << file << ": " << rt::cp852_to_utf8(alerts.empty() ? "" : alerts.front());
        return rt::cp852_to_utf8(bytes_of("C:\\WORK\\WYNIK.prn"));
    }
    // A missing part does not stop the loop, so one run reports each of them together with the
    // whole document. The order of the parts in the text is not checked.
    static void holds(const std::string& text, std::initializer_list<const char*> parts) {
        for (const char* p : parts) EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
    }
};

TEST_F(DemoTemplates, TheCatalogueNamesEachDocumentsTemplate) {
    ASSERT_TRUE(hr::KELPOPEN(hr::kFormulId));
    auto& f = wa("FORMUL");
    std::vector<std::string> rows;
    // Order 0 walks the records as they were written, which is the order of the expected list.
    f.set_order(0);
    for (f.go_top(); !f.eof(); f.skip())
        rows.push_back(f.get_text(f.field_index("FORMULARZ")) + f.get_text(f.field_index("PLIKF")) +
                       (f.get_logical(f.field_index("DOVUR")) ? " K" : "") +
                       (f.get_logical(f.field_index("PLACE")) ? " P" : ""));
    // Fields are joined with no separator, so the spaces inside the expected strings are the
    // fields' own padding: "SW " and "SWFORM " followed by " K" give "SW SWFORM  K".
    EXPECT_EQ(rows, (std::vector<std::string>{"SW SWFORM  K", "PR PRFORM1 K P", "AN ANFORM1 K", "WU WUFORM  K"}));
    // Written again, nothing is doubled and a template already there is kept.
    testsupport::write_bytes(native("C:\\WORK\\{WUFORM.mem"), "");
    hr::install::write_form_templates("C:\\WORK\\");
    EXPECT_EQ(record_count("FORMUL"), 4u);
    EXPECT_EQ(bytes_of("C:\\WORK\\{WUFORM.mem"), "");
}

TEST_F(DemoTemplates, WorkCertificateOnTwoPages) {
    // Added before certificate() is called, so that the computed variables include it. The five
    // days from 4 to 8 February appear twice in the document: as unpaid leave with both dates, and
    // as "w roku 2019: 5" among the non-contributory periods.
    absence("   501", "UB", D(2019, 2, 4), D(2019, 2, 8));
    hr::WorkCertificate cert = certificate();
    rt::PrivateScope scope;
    // The form's fields read these values by name, so each computed variable is declared under its
    // own name before printing.
    for (const auto& [name, value] : cert.vars) scope.declare(name, value);
    const std::string text = print("SWFORM");
    holds(text, {"ŚWIADECTWO PRACY", "1. Stwierdza się, że Pani ANNA MARIA NOWAK", "urodzona 1980.03.04 w Łódź",
                 "numer PESEL: 80030412345", "w okresie od 2015.01.01 do 2020.06.30",
                 "1.000 etatu od 2015.01.01 do 2020.06.30", "na stanowisku: KSIĘGOWA",
                 "2) korzystał z urlopu bezpłatnego: 2019.02.04 - 2019.02.08", "13) okresy nieskładkowe (w dniach):",
                 "w roku 2019: 5", "8. Informacje uzupełniające: brak", "Pouczenie"});
    // A form feed stands between pages, so one of them means two pages. The two checks below fix
    // the break between points 5 and 6.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << "two pages";
    EXPECT_LT(text.find("5) korzystał z urlopu wychowawczego"), text.find('\f'));
    EXPECT_GT(text.find("6) korzystał z ochrony"), text.find('\f'));
}

TEST_F(DemoTemplates, LeaveCardOfTheChosenLeave) {
    // One day and eight hours, printed on the card as "1 dni (8,00 godzin)".
    absence("   501", "UZ", D(2020, 5, 4), D(2020, 5, 4), 1, 0, 8);
    wa("POPS").set_order(1);
    wa("POPS").go_top();
    // No variables are declared for this form, so the leave comes from the tables. ABSENC is made
    // the current area and moved to its last record, the leave added above.
    ws().select(wa("ABSENC").number());
    wa("ABSENC").go_bottom();
    const std::string text = print("KUForm");
    holds(text, {"KARTA URLOPOWA", "Nr ewidencyjny: 501", "Stanowisko: KSIĘGOWA",
                 "Pani ANNA NOWAK korzysta z urlopu wypoczynkowego na żądanie",
                 "w dniach od 2020.05.04 do 2020.05.04 włącznie,", "w ilości 1 dni (8,00 godzin)."});
}

TEST_F(DemoTemplates, CertificateOfEmploymentWithItsAverage) {
    wa("POPS").set_order(1);
    wa("POPS").go_top();
    rt::PrivateScope scope;
    // The amounts have to come out in Polish notation, 5123.45 as "5.123,45" and 3700 as
    // "3.700,00". R_OBCWYN is false, and the last check of the test expects the sentence about
    // charges to be absent.
    const Row vars{{"R_DATA", Value(D(2020, 7, 1))},
                   {"R_PRZEC", Value(true)},
                   {"R_ILOSCMC", Value::integer(3)},
                   {"R_WYNIKBR", Value::number(5123.45, 2)},
                   {"R_WYNIKNE", Value::number(3700, 2)},
                   {"R_CELZAS", Value(true)},
                   {"R_CEL1", Value("banku")},
                   {"R_CEL2", Value("")},
                   {"R_OBCWYN", Value(false)},
                   {"R_OBCKWO", Value::number(0, 2)}};
    for (const auto& [name, v] : vars) scope.declare(name, v);
    const std::string text = print("PRFORM1");
    holds(text, {"ZAŚWIADCZENIE O ZATRUDNIENIU", "Zaświadcza się, że Pani ANNA MARIA NOWAK",
                 "zamieszkała: Polna 5, 90-001 Łódź", "była zatrudniona w", "od 2015.01.01 do 2020.06.30",
                 "na podstawie umowy o pracę na czas nieokreślony", "na stanowisku: KSIĘGOWA", "z ostatnich 3 miesięcy",
                 "brutto: 5.123,45 zł", "netto:  3.700,00 zł", "Zaświadczenie wydaje się w celu: banku"});
    EXPECT_EQ(text.find("obciążone"), std::string::npos) << "no charge stated";
}

TEST_F(DemoTemplates, ContractAndLeaveApplication) {
    wa("POPS").set_order(1);
    wa("POPS").go_top();
    rt::PrivateScope scope;
    // The dates differ on purpose of the check: the contract is concluded on 2015.01.01 while work
    // starts on 2015.01.02, so a field printing ED_DATA as the start would be noticed. ED_OK
    // carries a ready phrase without a full stop; the expected text has one, which the template
    // supplies.
    const Row contract{{"ED_DATA", Value(D(2015, 1, 1))},
                       {"ED_DATAR", Value(D(2015, 1, 2))},
                       {"ED_DATAU", Value(D(2015, 1, 2))},
                       {"ED_DATAWYST", Value(D(2014, 12, 30))},
                       {"ED_OSOBA", Value("Jan Prezes")},
                       {"ED_ZAST", Value("")},
                       {"ED_POWOD", Value("")},
                       {"ED_MIEJS1", Value("Łódź"_cp)},
                       {"ED_MIEJS2", Value("")},
                       {"ED_INNE1", Value("....")},
                       {"ED_INNE2", Value("")},
                       {"ED_INNE3", Value("")},
                       {"ED_INNE4", Value("")},
                       {"ED_DODINF1", Value("")},
                       {"ED_DODINF2", Value("")},
                       {"ED_DODINF3", Value("")},
                       {"ED_DOPRBG", Value("")},
                       {"ED_PRZYCZYNA", Value("")},
                       {"ED_OK", Value("na czas nieokreślony od dnia 2015.01.02"_cp)}};
    for (const auto& [name, v] : contract) scope.declare(name, v);
    holds(print("ANFORM1"), {"UMOWA O PRACĘ", "zawarta w dniu 2015.01.01 pomiędzy:",
                             "reprezentowanym przez: Jan Prezes", "a Panią ANNA MARIA NOWAK",
                             "na czas nieokreślony od dnia 2015.01.02.", "a) rodzaj pracy (stanowisko): KSIĘGOWA",
                             "c) wymiar czasu pracy: 1.000 etatu", "e) termin rozpoczęcia pracy: 2015.01.02"});

    // These names do not repeat any of the contract's, so both sets can stay declared in the one
    // scope. The leave runs from Monday to Friday, five days of 8 hours, which agrees with the 40
    // hours in ED_RBG.
    const Row application{{"ED_DATA3", Value(D(2020, 4, 20))},
                          {"ED_DATA1", Value(D(2020, 5, 4))},
                          {"ED_DATA2", Value(D(2020, 5, 8))},
                          {"ED_RODZAJ", Value("W")},
                          {"ED_TYTUL", Value("")},
                          {"ED_RBG", Value::number(40, 2)},
                          {"ED_URLZAL", Value::number(16, 2)},
                          {"ED_URLBIEZ", Value::number(160, 2)},
                          {"ED_DOBRBG", Value::number(8, 2)}};
    for (const auto& [name, v] : application) scope.declare(name, v);
    // ED_URLZAL is 16 and is expected right-aligned, so the spaces before "16,00" are part of the
    // check.
    holds(print("WUFORM"), {"ANNA NOWAK", "WNIOSEK URLOPOWY", "Proszę o udzielenie mi urlopu wypoczynkowego",
                            "w dniach od 2020.05.04 do 2020.05.08,", "w wymiarze 40,00 godzin pracy.",
                            "urlop zaległy do wykorzystania:    16,00 godz."});
}

}  // namespace
