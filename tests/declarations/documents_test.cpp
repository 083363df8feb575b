// Documents from form templates on the headless console: the emission loop of DRUK_DOK with its question, the
// template chosen from the form catalogue, missing or outside template files, the print code and document handed
// to the destination, a document printed end to end into a print file, and the values the dialogs compute.
#include <gtest/gtest.h>

#include <filesystem>

#include "../employees/card/card_form_fixture.hpp"
#include "../printing/form_templates.hpp"
#include "declarations/documents/document_dialogs.hpp"
#include "declarations/documents/documents.hpp"
#include "employees/container.hpp"
#include "employees/dictionaries/form_catalogue.hpp"
#include "employees/utilities.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/sets.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/generation.hpp"

namespace {

namespace key = rt::key;
using rt::Value;

class Documents : public CardFormFixture {
protected:
    Documents() : install_console_(hc_.console()) {}
    void SetUp() override {
        CardFormFixture::SetUp();
        rt::memvars().declare_public("PRNTF") = Value::integer(0);
        ASSERT_TRUE(hr::KELPOPEN(hr::kFormulId, std::nullopt, "AE"));
        employee("1", " ", "NOWAK", "ANNA");
        ASSERT_TRUE(go_employee("1"));
        ws().select(area("PRACOW").number());
    }
    rt::HeadlessBackend& in() { return hc_.input(); }
    rt::Console& c() { return hc_.console(); }

    static void catalogue(const std::string& kind, const std::string& name, const std::string& file) {
        add("FORMUL", {{"FORMULARZ", Value(kind)},
                       {"NAZWAF", Value(name)},
                       {"PLIKF", Value(file)},
                       {"DOVUR", Value(true)},
                       {"PLACE", Value(false)}});
    }
    // A template in the current folder (the forms folder of an installation without data sets).
    void write_template(const formtest::Template& t) {
        formtest::Writer w;
        w.add_template(t, native("C:\\WORK"));
        ASSERT_TRUE(w.write(scratch_.path()));
    }
    void simple_template(const std::string& name) {
        formtest::Template t;
        t.name = name;
        t.lines = {"Stała"};
        write_template(t);
    }
    // Emissions recorded instead of the destination menu: the mode, the print code and the document.
    void record_emissions(bool ran = true) {
        hr::set_document_destination([this, ran](const std::string& code, const Value& document) {
            const Value* mode = rt::memvars().find("S_PCH1");
            const auto& d = document.array_items();
            emitted.push_back(mode->text() + " " + code + " " + std::to_string(static_cast<int>(d[0].number())) + " " +
                              d[1].text());
            return ran;
        });
    }

    rt::HeadlessConsole hc_{25, 80};
    rt::ConsoleInstall install_console_;
    testsupport::TempDir scratch_;
    std::vector<std::string> emitted;
};

// The question starts on "1 Pełny dokument": Enter takes it, Down the data, Down Down the empty form, Up the end.
TEST_F(Documents, TheQuestionRepeatsUntilTheEndAndPrintedFollowsTheMode) {
    catalogue("$", "Formularz testowy", "$TEST");
    simple_template("$TEST");
    record_emissions();
    const std::string rec = std::to_string(area("PRACOW").recno());
    in().push_keys({key::Enter, key::Down, key::Enter, key::Down, key::Down, key::Enter, key::Esc});
    EXPECT_TRUE(hr::DRUK_DOK(c(), "$", "FORMULARZE WŁASNE"_cp));
    EXPECT_EQ(emitted,
              (std::vector<std::string>{"1 $TEST " + rec + " $", "2 $TEST " + rec + " $", "3 $TEST " + rec + " $"}));
    EXPECT_EQ(hr::CONTAINER(1).text(), "PRACOW");
    EXPECT_EQ(rt::memvars().find("S_PCH1"), nullptr);

    // Only the empty form, then "0 Rezygnacja z emisji": nothing printed.
    emitted.clear();
    in().push_keys({key::Down, key::Down, key::Enter, key::Up, key::Enter});
    EXPECT_FALSE(hr::DRUK_DOK(c(), "$", "FORMULARZE WŁASNE"_cp));
    EXPECT_EQ(emitted.size(), 1u);
    // A destination menu left without printing does not count either.
    record_emissions(false);
    in().push_keys({key::Enter, key::Esc});
    EXPECT_FALSE(hr::DRUK_DOK(c(), "$", "FORMULARZE WŁASNE"_cp));

    // By name with @printed, as the certificates call it; the F9 menus' two arguments work as well.
    record_emissions();
    rt::PrivateScope scope;
    scope.declare("X", Value(false));
    in().push_keys({key::Enter, key::Esc});
    EXPECT_TRUE(rt::compile("DRUK_DOK('$', 'T', @X)")->eval().logical());
    EXPECT_TRUE(rt::memvars().find("X")->logical());
    in().push_keys({key::Esc});
    EXPECT_FALSE(rt::compile("DRUK_DOK('$', 'T')")->eval().logical());
}

TEST_F(Documents, OneTemplateIsTakenSeveralAreOfferedByNameNoneEnds) {
    catalogue("AN", "Angaż B"_cp, "ANFORM2");
    catalogue("AN", "Angaż A"_cp, "ANFORM1");
    simple_template("ANFORM1");
    simple_template("ANFORM2");
    catalogue("E1", "Rejestr 1", "E1FORM");
    simple_template("E1FORM");
    record_emissions();
    // Two templates: offered by name (A first), the second taken.
    in().push_keys({key::Enter, key::Down, key::Enter, key::Esc});
    hr::DRUK_DOK(c(), "AN", "ANGAŻ"_cp);
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_TRUE(emitted[0].find(" ANFORM2 ") != std::string::npos) << emitted[0];
    // Esc in the choice goes back to the question.
    emitted.clear();
    in().push_keys({key::Enter, key::Esc, key::Esc});
    hr::DRUK_DOK(c(), "AN", "ANGAŻ"_cp);
    EXPECT_TRUE(emitted.empty());
    // A user-defined register's form: "&" before the path.
    in().push_keys({key::Enter, key::Esc});
    hr::DRUK_DOK(c(), "E1", "FORMULARZ EWIDENCJI DEFINIOWANEJ;Rejestr 1");
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_TRUE(emitted[0].find(" &E1FORM ") != std::string::npos) << emitted[0];
    // None: said, and the emission ends.
    in().push_keys({key::Enter});
    EXPECT_FALSE(hr::DRUK_DOK(c(), "UD", "UMOWA O DZIEŁO"_cp));
    EXPECT_TRUE(alerted("Brak formularzy do wyboru"));
}

TEST_F(Documents, MissingOrOutsideTemplateFilesGoBackToTheQuestion) {
    simple_template("$NOMEM");
    std::filesystem::remove(native("C:\\WORK\\{$NOMEM.mem"));
    // A template outside the forms folder, reachable only by a name that climbs out of it.
    formtest::Template outside;
    outside.name = "$OUT";
    outside.lines = {"obca"};
    formtest::Writer w;
    w.add_template(outside, native("C:\\"));
    ASSERT_TRUE(w.write(scratch_.path()));
    record_emissions();
    const struct {
        const char* file;
        std::string message;
    } cases[] = {
        {"$BRAK", "Brak zbioru {$BRAK.dbf. Emisja niemożliwa."_cp},
        {"$NOMEM", "Brak zbioru {$NOMEM.MEM. Emisja niemożliwa."_cp},
        {"..\\$OUT", "Brak zbioru {..\\$OUT.dbf. Emisja niemożliwa."_cp},
        {"\\$OUT", "Brak zbioru {\\$OUT.dbf. Emisja niemożliwa."_cp},
        {"C:$OUT", "Brak zbioru {C:$OUT.dbf. Emisja niemożliwa."_cp},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.file);
        ASSERT_TRUE(area("FORMUL").used());
        catalogue("$", "Formularz", cs.file);
        alerts.clear();
        in().push_keys({key::Enter, key::Enter, key::Esc});  // the full document twice, then the end
        EXPECT_FALSE(hr::DRUK_DOK(c(), "$", "FORMULARZE WŁASNE"_cp));
        EXPECT_EQ(alerts, (std::vector<std::string>{cs.message, cs.message}));
        EXPECT_TRUE(emitted.empty());
        auto& f = area("FORMUL");
        f.go_top();
        ASSERT_TRUE(f.lock_record(0));
        f.delete_record();
        f.commit();
        f.unlock_all();
    }
}

TEST_F(Documents, TemplateNamesAndPaths) {
    EXPECT_EQ(hr::NAZWADOK("C:\\FORMY\\{ANFORM1.dbf"), "C:\\FORMY\\ANFORM1");
    EXPECT_EQ(hr::NAZWADOK("{$TEST.DBF"), "$TEST");
    for (const char* bad : {"", "..", "A\\B", "A/B", "C:A", "..X"}) EXPECT_FALSE(hr::safe_template_name(bad)) << bad;
    for (const char* good : {"$TEST", "ANFORM1", "A.B"}) EXPECT_TRUE(hr::safe_template_name(good)) << good;
    catalogue("$", "Formularz", "$TEST");
    EXPECT_EQ(rt::compile("NAZWAPLIKU('X\\', '$')")->eval().text(), "X\\{$TEST.dbf");
}

// "Zbiór" with its default name: WYDRUK.PRN in the working folder holds the template filled from the employee and
// the document variables; the empty form only its fixed text.
TEST_F(Documents, ADocumentPrintedEndToEndIntoAPrintFile) {
    formtest::Template t;
    t.name = "$UMOWA";
    t.width = 30;
    t.lines = {"Pracownik: ..........", "Liczba: ....", "Stała linia"_cp};
    t.fields = {{"PRACOW->NAZWISKO", "", 1, 12}, {"STR(ED_LICZBA, 2)", "", 2, 9}};
    write_template(t);
    catalogue("$", "Umowa", "$UMOWA");
    rt::PrivateScope scope;
    scope.declare("ED_LICZBA", Value::integer(42));
    const std::string prn = "C:\\WORK\\WYDRUK.PRN";
    // "1 Pełny dokument", "Zbiór" with its name, Esc from the destination menu, Esc from the question.
    // (The pause keeps the print's checks for Esc from taking the keys meant for the menus.)
    in().push_keys({key::Enter, key::Down, key::Down, key::Enter, key::Enter});
    in().push_pause(10);
    in().push_keys({key::Esc, key::Esc});
    EXPECT_TRUE(hr::DRUK_DOK(c(), "$", "FORMULARZE WŁASNE"_cp));
    std::string out = bytes_of(prn);
    EXPECT_NE(out.find("Pracownik: NOWAK"), std::string::npos) << out;
    EXPECT_NE(out.find("Liczba: 42"), std::string::npos) << out;
    EXPECT_NE(out.find("Stała linia"_cp), std::string::npos) << out;

    std::filesystem::remove(native(prn));
    // The menu opens again on the destination taken last.
    in().push_keys({key::Down, key::Down, key::Enter, key::Home, key::Down, key::Down, key::Enter, key::Enter});
    in().push_pause(10);
    in().push_keys({key::Esc, key::Esc});
    EXPECT_FALSE(hr::DRUK_DOK(c(), "$", "FORMULARZE WŁASNE"_cp));
    out = bytes_of(prn);
    EXPECT_NE(out.find("Pracownik: .........."), std::string::npos) << out;
    EXPECT_EQ(out.find("NOWAK"), std::string::npos) << out;
}

TEST(DocumentValues, MandateNumberAndMonthBounds) {
    EXPECT_EQ(hr::mandate_number(D(2024, 6, 14)), std::string(21, ' ') + "1/24");
    EXPECT_EQ(hr::mandate_number(D(2007, 1, 1)), std::string(21, ' ') + "1/07");
    const struct {
        rt::Date day, first, last;
    } cases[] = {
        {D(2024, 2, 10), D(2024, 2, 1), D(2024, 2, 29)},
        {D(2023, 2, 28), D(2023, 2, 1), D(2023, 2, 28)},
        {D(2024, 12, 31), D(2024, 12, 1), D(2024, 12, 31)},
        {D(2024, 4, 1), D(2024, 4, 1), D(2024, 4, 30)},
    };
    for (const auto& cs : cases) {
        EXPECT_EQ(hr::month_first(cs.day), cs.first);
        EXPECT_EQ(hr::month_last(cs.day), cs.last);
    }
}

// The document dialogs on a 25-row screen: every field and the buttons shown, and the title where it fits (the
// mandate contract's eighteen rows leave it no room); the employment contract also with the substitute's row.
TEST_F(Documents, TheDialogsFitTheScreen) {
    const struct {
        const char* name;
        const char* contract;  // the employee's contract type, from the newest history row
        bool (*dialog)(rt::Console&);
        const char* title;  // "" when it gives way
        const char* last;   // the last field's prompt
    } cases[] = {
        {"umowa", "N ", hr::ANGAZYK, "WYDRUK ANGA", "Przyczyny uzasadniaj"},
        {"zastepstwo", "S ", hr::ANGAZYK, "WYDRUK ANGA", "Przyczyny uzasadniaj"},
        {"wniosek", "N ", hr::WNIOSEKURL, "WNIOSEK URLOPOWY", "Zast"},
        {"wlasne", "N ", hr::FORM_WLASNE, "FORMULARZE W", "Liczba:"},
        {"zlecenie", "N ", hr::ZLECFORM, "", "Postanowienia dodatkowe:"},
        {"dzielo", "N ", hr::UMOWAFORM, "Podaj dane do umowy o dzie", "Maksymalny okres zw"},
    };
    int month = 1;
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        add("POPS",
            {{"NREWID", Value("     1")}, {"D_WYNZAS", Value(D(2024, month++, 1))}, {"TYPUMOWY", Value(cs.contract)}});
        ASSERT_TRUE(go_employee("1"));
        // Alt+F10, bound to nothing the forms use: a snapshot while the form is open.
        std::string screen;
        c().set_key(key::AltF1 - 9, [&](const rt::KeyCallContext&) {
            for (int r = 0; r < 25; ++r) screen += c().screen_text(r, 0, 80) + "\n";
        });
        in().push_keys({key::AltF1 - 9, key::Esc});
        cs.dialog(c());
        if (*cs.title) {
            EXPECT_NE(screen.find(rt::utf8_to_cp852(cs.title)), std::string::npos) << screen;
        }
        EXPECT_NE(screen.find("Przerwij"), std::string::npos) << screen;
        EXPECT_NE(screen.find(rt::utf8_to_cp852(cs.last)), std::string::npos) << screen;
        EXPECT_EQ(screen.find("Zast") != std::string::npos,
                  cs.dialog == hr::WNIOSEKURL || std::string(cs.contract) == "S ")
            << screen;
    }
}

TEST_F(Documents, TheContractTypeText) {
    ASSERT_TRUE(hr::KELPOPEN(hr::kKodyId, std::nullopt, "AE"));
    add("KODY", {{"TYPKO", Value::integer(6)},
                 {"KOD", Value("O ")},
                 {"OPIS", Value("czas określony"_cp)},
                 {"DODAT", Value("T")}});
    add("KODY",
        {{"TYPKO", Value::integer(6)}, {"KOD", Value("Z ")}, {"OPIS", Value("ZADANIOWO")}, {"DODAT", Value("N")}});
    add("KODY", {{"TYPKO", Value::integer(6)}, {"KOD", Value("N ")}, {"OPIS", Value("czas nieokreślony"_cp)}});
    add("KODY", {{"TYPKO", Value::integer(6)}, {"KOD", Value("NO")}, {"OPIS", Value("NA CZAS NIEOKREŚLONY"_cp)}});
    const std::string start = rt::fmt::dtoc(D(2024, 6, 1), rt::settings());
    const std::string end = rt::fmt::dtoc(D(2024, 12, 31), rt::settings());
    const struct {
        const char* type;
        std::string text;
    } cases[] = {
        {"O ", "na czas określony od dnia "_cp + start + " do dnia " + end},
        {"Z ", "ZADANIOWO od dnia " + start},
        {"N ", "na czas nieokreślony od dnia "_cp + start},
        {"NO", "NA CZAS NIEOKREŚLONY od dnia "_cp + start},  // a text that says "na" itself
    };
    for (const auto& cs : cases)
        EXPECT_EQ(hr::contract_type_text(cs.type, D(2024, 6, 1), D(2024, 12, 31)), cs.text) << cs.type;
}

// A leave from Thursday 30 May (Corpus Christi) over the weekend to Tuesday 4 June 2024: three working days of 7.5
// hours; the leave figures of the employee as the formulas give them.
TEST_F(Documents, TheLeaveApplicationsHours) {
    for (int id : {hr::kUrlopId, hr::kKalengrId, hr::kKalenId, hr::kAbsencId})
        ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "AE"));
    ASSERT_TRUE(hr::add_group("S", "Biuro", 7.30));
    hr::YearSettings s;
    s.hours = {7, 14.30, 0, 0, 0, 0, 0, 0};
    ASSERT_GT(hr::generate_year("S", 2024, s), 0);
    employee("2", " ", "KOWAL", "JAN",
             {{"D_DEZA", Value(D(2020, 1, 1))}, {"KALEN", Value("S")}, {"POZOSTAJE", Value::integer(2)}});
    add("URLOP", {{"NREWID", Value("     2")},
                  {"DURLOD", Value(D(2024, 1, 1))},
                  {"KODU", Value("UN")},
                  {"DNIU", Value::integer(26)},
                  {"RBGU", Value::number(195, 2)}});
    add("URLOP", {{"NREWID", Value("     2")},
                  {"DURLOD", Value(D(2023, 12, 31))},
                  {"KODU", Value("BZ")},
                  {"DNIU", Value::integer(4)},
                  {"RBGU", Value::number(30, 2)},
                  {"SPROZL", Value("G")}});
    ASSERT_TRUE(go_employee("2"));
    ws().select(area("PRACOW").number());
    const hr::LeaveApplicationHours h = hr::leave_application_hours(D(2024, 5, 30), D(2024, 6, 4));
    EXPECT_DOUBLE_EQ(h.working, 22.5);
    // (26 - 2) x 7.5 + 30 = 210 remaining; above 26 x 7.5 = 195: 15 overdue, 195 current.
    EXPECT_DOUBLE_EQ(h.overdue, 15);
    EXPECT_DOUBLE_EQ(h.current, 195);
}

}  // namespace
