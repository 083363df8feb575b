// The documents of a fresh demo installation in the real program, as a clerk prints them: the work certificate of a
// dismissed employee (F9) and a leave card (F5, F9) into print files, each from the installation's own template, and
// a form registered in "F Definicje formularzy" with its kind chosen from the list Tab and Space open.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/text/codepage.hpp"
#include "runtime/xbase/value.hpp"
#include "support/demo_program.hpp"

namespace {

using rt::Value;
using testsupport::Tmux;

// Each test runs the real program in its own tmux session over tables filled before it starts.
// SetUp adds one dismissed and one employed person; the tests then send keys, wait for screen
// texts, and judge the result from the files and tables left in the work directory.
class DocumentsInProgram : public testsupport::DemoProgramTest {
protected:
    bool bare() const override { return false; }
    void SetUp() override {
        DemoProgramTest::SetUp();
        // A fatal failure or skip in the base SetUp returns only from that function, so without
        // this check the appends would still run on an installation that may not have been set up.
        if (HasFatalFailure() || IsSkipped()) return;
        const rt::Date hired = rt::Date::from_ymd(2015, 3, 2), left = rt::Date::from_ymd(2023, 9, 30);
        // NREWID is right-aligned to six characters and must be spelt the same in all three
        // tables, as it ties an employee's rows together. ZWOLN "T" with a D_ZW date makes 7 the
        // dismissed one; 8 has a blank ZWOLN and no leaving date.
        append("PERSONEL.DBF", {{{"NREWID", Value("     7")},
                                 {"ZWOLN", Value("T")},
                                 {"NAZWISKO", Value("KOWALSKA")},
                                 {"IMIE", Value("EWA")},
                                 {"PLEC", Value("K")},
                                 {"D_UR", Value(rt::Date::from_ymd(1985, 4, 12))},
                                 {"D_DEZA", Value(hired)},
                                 {"D_ZW", Value(left)},
                                 {"KODZWOLN", Value("PS")},
                                 {"KALEN", Value("S")}},
                                {{"NREWID", Value("     8")},
                                 {"ZWOLN", Value(" ")},
                                 {"AKTYWNY", Value("T")},
                                 {"NAZWISKO", Value("NOWAK")},
                                 {"IMIE", Value("ADAM")},
                                 {"PLEC", Value("M")},
                                 {"D_DEZA", Value(hired)},
                                 {"KALEN", Value("S")}}});
        // ETAT carries three decimals, which is how the certificate prints it: 1 comes out as
        // "1.000 etatu".
        append("POPS.DBF",
               {{{"NREWID", Value("     7")},
                 {"D_WYNZAS", Value(hired)},
                 {"ETAT", Value::number(1, 5, 3)},
                 {"D_ZW", Value(left)}},
                {{"NREWID", Value("     8")}, {"D_WYNZAS", Value(hired)}, {"ETAT", Value::number(1, 5, 3)}}});
        // Monday to Friday, 5 days of 8 hours, hence ARBG 40; the card must repeat both figures.
        append("ABSENC.DBF", {{{"NREWID", Value("     8")},
                               {"TYP_ABSEN", Value("UW")},
                               {"DATA1", Value(rt::Date::from_ymd(2024, 8, 5))},
                               {"DATA2", Value(rt::Date::from_ymd(2024, 8, 9))},
                               {"DNI", Value::integer(5)},
                               {"ARBG", Value::number(40, 7, 2)}}});
    }
    // The print file is in code page 852, so it is converted before being compared with the UTF-8
    // Polish literals of this source.
    std::string print_file(const std::string& name) const {
        return rt::cp852_to_utf8(testsupport::read_bytes(work() / name));
    }
    // "Zbiór" of the destination menu into the print file `name`.
    static void to_file(Tmux& t, const std::string& name) {
        // A failed ASSERT leaves only this helper, not the test that called it, so callers check
        // HasFatalFailure() afterwards.
        ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
        t.keys("Down Down Enter", 800);
        ASSERT_TRUE(t.wait_for("chcesz skierować wydruk")) << t.pane();
        t.keys("C-y", 200);
        // The name is typed without an extension; the program adds one, so "SWIAD" is read back as
        // SWIAD.PRN.
        t.keys(name + " Enter", 1500);
    }
};

TEST_F(DocumentsInProgram, WorkCertificateAndLeaveCardFromTheInstallationsTemplates) {
    Tmux t("dovur_documents");
    ASSERT_TRUE(start(t));
    login(t);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();

    // The dismissed employee's certificate: its four pages, the full document, into a file.
    t.keys("2", 1000);
    ASSERT_TRUE(t.wait_for("KOWALSKA")) << t.pane();
    t.keys("F9", 800);
    ASSERT_TRUE(t.wait_for("Świadectwo pracy")) << t.pane();
    t.keys("Down Enter", 1000);
    // Each page is awaited before PgDn is sent; the fourth PgDn leaves the last page and brings up
    // the question about what to print.
    for (int page = 1; page <= 4; ++page) {
        ASSERT_TRUE(t.wait_for("str. " + std::to_string(page))) << t.pane();
        t.keys("PgDn", 600);
    }
    ASSERT_TRUE(t.wait_for("1 Pełny dokument")) << t.pane();
    t.keys("Enter", 1000);
    to_file(t, "SWIAD");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("0 Rezygnacja z emisji")) << "the question again" << t.pane();
    t.keys("Escape", 800);
    const std::string certificate = print_file("SWIAD.PRN");
    // The wording follows the row: PLEC "K" gives "Pani" and "urodzona", and the dates come from
    // D_UR, D_DEZA and D_ZW.
    for (const char* part : {"ŚWIADECTWO PRACY", "Stwierdza się, że Pani EWA KOWALSKA", "urodzona 1985.04.12",
                             "w okresie od 2015.03.02 do 2023.09.30", "1.000 etatu od 2015.03.02 do 2023.09.30",
                             "6) korzystał z ochrony stosunku pracy", "Pouczenie"})
        EXPECT_NE(certificate.find(part), std::string::npos) << part << "\n" << certificate;
    // A form feed stands only between pages, so two printed pages hold one, although the preview
    // showed four screens.
    EXPECT_EQ(std::count(certificate.begin(), certificate.end(), '\f'), 1) << "two pages\n" << certificate;
    t.keys("Escape", 1000);

    // The employed one's leave: the absence register, F9, the leave cards of the current absence.
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    t.keys("1", 1000);
    ASSERT_TRUE(t.wait_for("NOWAK")) << t.pane();
    t.keys("F5", 1000);
    ASSERT_TRUE(t.wait_for("2024.08.05")) << t.pane();
    t.keys("F9", 800);
    ASSERT_TRUE(t.wait_for("1 Karty urlopowe")) << t.pane();
    t.keys("Down Enter", 800);
    // Here the destination is asked before the preview, the reverse of the certificate's order.
    to_file(t, "KARTA");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(t.wait_for("Wydruk kart urlopowych")) << t.pane();
    t.keys("PgDn", 800);
    ASSERT_TRUE(t.wait_for("KARTA URLOPOWA")) << t.pane();
    t.keys("Enter", 1500);  // "1 Pełny dokument"
    ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
    t.keys("Escape", 800);
    const std::string card = print_file("KARTA.PRN");
    // PLEC "M" gives "Pan", and the hours are printed with a decimal comma, unlike the
    // certificate's "1.000".
    for (const char* part : {"KARTA URLOPOWA", "Pan ADAM NOWAK korzysta z urlopu wypoczynkowego",
                             "w dniach od 2024.08.05 do 2024.08.09 włącznie,", "w ilości 5 dni (40,00 godzin)."})
        EXPECT_NE(card.find(part), std::string::npos) << part << "\n" << card;
    quit(t);
}

TEST_F(DocumentsInProgram, AFormIsRegisteredWithItsKindFromTheList) {
    Tmux t("dovur_formul");
    ASSERT_TRUE(start(t));
    login(t);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    t.keys("A", 600);
    t.keys("7", 600);
    t.keys("F", 1000);
    ASSERT_TRUE(t.wait_for("EWIDENCJA FORMULARZY")) << t.pane();
    ASSERT_TRUE(t.wait_for("SWFORM")) << "the installation's own templates are listed\n" << t.pane();
    t.keys("D", 800);
    // Tab opens the list of kinds, Esc closes it; Space opens it again and Enter takes the kind.
    t.keys("Tab", 800);
    ASSERT_TRUE(t.wait_for("Przeszeregowanie")) << t.pane();
    t.keys("Escape", 600);
    // Escape closed the list without a choice, so it has to be opened again before a kind can be
    // taken.
    t.keys("Space", 800);
    ASSERT_TRUE(t.wait_for("Przeszeregowanie")) << t.pane();
    t.keys("Down Enter", 600);
    // The closed field shows the chosen kind padded to 20 characters: 16 of text and 4 spaces.
    ASSERT_TRUE(t.wait_for("[Wniosek urlopowy    ]v")) << t.pane();
    t.keys("Enter", 400);
    t.keys("Krotki Enter", 400);
    t.keys("WUKROT Enter", 1000);
    t.keys("Escape", 1000);
    ASSERT_TRUE(t.wait_for("WUKROT")) << t.pane();
    // The program is ended before the table is read, so the check rests on what was stored rather
    // than on the screen.
    quit(t);
    // The local variable already hides the fixture's method of the same name here, so the call
    // needs "this->".
    const std::vector<std::string> rows = this->rows("KAFORMUL.DBF", {"FORMULARZ", "NAZWAF", "PLIKF", "DOVUR"});
    // Fields are joined with "|" in the order asked for. The row is searched for because the
    // installation's own forms are in the table too; the chosen kind is stored as "WU", and DOVUR
    // is true without having been typed.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "WU|Krotki|WUKROT|.T."), rows.end())
        << ::testing::PrintToString(rows);
}

}  // namespace
