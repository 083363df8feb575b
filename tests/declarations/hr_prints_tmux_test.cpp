// "Wydrukuj" of the employee register in the real program on a demo installation: the list of employees into the
// print file WYDRUK.PRN and on the screen through the viewer, which leaves no temporary file behind; into a CSV
// file, an XML spreadsheet and a workbook, each opened in LibreOffice with a column per list column.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../printing/libreoffice.hpp"
#include "../printing/list_output.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "support/demo_program.hpp"

namespace {

using rt::operator""_cp;
using rt::Value;
using testsupport::Tmux;

class PrintsInProgram : public testsupport::DemoProgramTest {
protected:
    void employees() {
        auto d = [](int y, int m, int day) { return Value(rt::Date::from_ymd(y, m, day)); };
        append("PERSONEL.DBF", {{{"NREWID", Value("     2")},
                                 {"ZWOLN", Value(" ")},
                                 {"AKTYWNY", Value("T")},
                                 {"NAZWISKO", Value("NOWAK")},
                                 {"IMIE", Value("ADAM")},
                                 {"D_DEZA", d(2020, 3, 2)}},
                                {{"NREWID", Value("     1")},
                                 {"ZWOLN", Value(" ")},
                                 {"AKTYWNY", Value("T")},
                                 {"NAZWISKO", Value("KOWALSKI")},
                                 {"IMIE", Value("JAN")},
                                 {"D_DEZA", d(2019, 1, 7)}},
                                {{"NREWID", Value("     3")},
                                 {"ZWOLN", Value("T")},
                                 {"AKTYWNY", Value("N")},
                                 {"NAZWISKO", Value("ZWOLNIONY")},
                                 {"IMIE", Value("PIOTR")},
                                 {"D_DEZA", d(2018, 1, 1)},
                                 {"D_ZW", d(2021, 1, 1)}}});
    }
    int temp_prints() const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(work()))
            n += e.path().filename().string().rfind("$ps", 0) == 0;
        return n;
    }
};

TEST_F(PrintsInProgram, TheEmployeeListIntoTheFileAndOnTheScreen) {
    employees();
    Tmux t("dovur_hr_prints");
    ASSERT_TRUE(start(t));
    to_employees(t);
    if (HasFatalFailure()) return;

    t.keys("W", 600);  // "Wydrukuj"
    ASSERT_TRUE(t.wait_for("Ekran")) << t.pane();
    t.keys("Down Down Enter", 400);  // "Zbiór"
    ASSERT_TRUE(t.wait_for("chcesz skierować wydruk:")) << t.pane();
    // The name offered, taken (again while the prompt has not yet taken the key).
    for (int i = 0; i < 3 && t.pane().find("Wybór wydruku:") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (t.pane().find("chcesz skierować wydruk:") != std::string::npos) t.keys("Enter", 800);
    }
    ASSERT_TRUE(t.wait_for("Wybór wydruku:")) << t.pane();
    t.keys("Down Enter", 1000);  // "Lista pracowników"
    for (int i = 0; i < 40 && !std::filesystem::exists(work() / "WYDRUK.PRN"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const std::string out = rt::cp852_to_utf8(testsupport::read_bytes(work() / "WYDRUK.PRN"));
    const std::size_t title = out.find("Lista pracowników"), first = out.find("KOWALSKI"), second = out.find("NOWAK");
    EXPECT_NE(title, std::string::npos) << out;
    EXPECT_LT(title, first) << out;
    EXPECT_LT(first, second) << out;
    EXPECT_EQ(out.find("ZWOLNIONY"), std::string::npos) << out;
    EXPECT_NE(out.find("WYKONAŁ: Administrator"), std::string::npos) << out;

    // Back to the register from whatever the print file's destination leaves open.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    for (int i = 0; i < 4 && t.pane().find("Obsługa zbiorów wydrukowych") != std::string::npos; ++i)
        t.keys("Escape", 600);
    t.keys("W", 600);
    ASSERT_TRUE(t.wait_for("Ekran")) << t.pane();
    t.keys("Enter", 600);  // "Ekran"
    ASSERT_TRUE(t.wait_for("Wybór wydruku:")) << t.pane();
    t.keys("Down Enter", 1000);
    ASSERT_TRUE(t.wait_for("Przeglądanie zbioru: $ps")) << t.pane();
    EXPECT_NE(t.pane().find("KOWALSKI"), std::string::npos) << t.pane();
    EXPECT_EQ(temp_prints(), 1);
    t.keys("Escape", 600);
    for (int i = 0; i < 20 && temp_prints() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(temp_prints(), 0);
}

TEST_F(PrintsInProgram, TheEmployeeListIntoSpreadsheetsAColumnPerListColumn) {
    employees();
    Tmux t("dovur_hr_sheets");
    ASSERT_TRUE(start(t));
    to_employees(t);
    if (HasFatalFailure()) return;

    // Each destination: the date format offered, a name typed over the one offered, and for CSV the separator.
    struct Destination {
        const char* keys;  // from "Ekran" to the destination
        const char* dialog;
        const char* name;
    } destinations[] = {{"Down Down Down Enter", "Wybór pliku XML", "LISTA_X"},
                        {"Down Down Down Down Enter", "Wybór pliku CSV", "LISTA_C"},
                        {"Down Down Down Down Down Enter", "Wybór pliku XLSX", "LISTA_E"}};
    for (const Destination& d : destinations) {
        t.keys("W", 600);  // "Wydrukuj"
        ASSERT_TRUE(t.wait_for("Ekran")) << t.pane();
        t.keys(d.keys, 600);
        ASSERT_TRUE(t.wait_for("Format daty:")) << t.pane();
        t.keys("Enter", 600);
        ASSERT_TRUE(t.wait_for(d.dialog)) << t.pane();
        t.keys(std::string(d.name) + " Enter", 800);
        if (std::string(d.dialog).find("CSV") != std::string::npos) {
            ASSERT_TRUE(t.wait_for("Wybierz separator:")) << t.pane();
            t.keys("'\\;' Enter", 600);
        }
        ASSERT_TRUE(t.wait_for("Wybór wydruku:")) << t.pane();
        t.keys("Down Enter", 1500);  // "Lista pracowników"
        if (std::string(d.dialog).find("XLSX") != std::string::npos) answer_no(t, "Otworzyć MS Excel ?");
        ASSERT_TRUE(t.wait_for("Dostosowanie...")) << t.pane();
        t.keys("Escape", 600);
    }
    const auto csv = printtest::split_lines(testsupport::read_bytes(work() / "LISTA_C.CSV"));
    const auto cp1250 = [](const std::string& cp852) {
        return rt::convert(cp852, rt::CodePage::Cp852, rt::CodePage::Cp1250);
    };
    // The column heads and the rows; no title.
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[0], cp1250("LP;Nr ewid;Nazwisko;Imię;Dział;Data deza."_cp));
    EXPECT_TRUE(csv[1].starts_with("1;1;KOWALSKI;JAN;") && csv[1].ends_with(";19-01-07")) << csv[1];
    EXPECT_TRUE(csv[2].starts_with("2;2;NOWAK;ADAM;") && csv[2].ends_with(";20-03-02")) << csv[2];
    quit(t);

    if (!lotest::have_soffice()) GTEST_SKIP() << "soffice";
    std::vector<lotest::Sheet> sheets = lotest::open_in_libreoffice(work(), {"LISTA_X.XML", "LISTA_E.XLSX"});
    sheets.push_back(lotest::open_in_libreoffice(work(), {"LISTA_C.CSV"}, lotest::kCsvFilter).at(0));
    // A workbook's and an XML file's text cells keep the blanks of the column layout; the CSV cells are trimmed.
    const auto trimmed = [](const std::string& t) { return std::string(rt::fmt::alltrim(t)); };
    for (const lotest::Sheet& s : sheets) {
        ASSERT_GE(s.size(), 3u);
        ASSERT_EQ(s[0].size(), 6u);
        EXPECT_EQ(trimmed(s[0][3].text), "Imię");
        for (std::size_t r : {1u, 2u}) {
            ASSERT_GE(s[r].size(), 4u) << r;
            EXPECT_EQ(s[r][0].type, "float") << r;
            EXPECT_EQ(s[r][1].type, "float") << r;
            EXPECT_EQ(s[r][2].type, "string") << r;
        }
        EXPECT_EQ(trimmed(s[1][2].text), "KOWALSKI");
        EXPECT_EQ(trimmed(s[2][2].text), "NOWAK");
        // Nothing of the paper: no title, no page heading, no end line.
        for (const auto& row : s)
            for (const lotest::Cell& c : row) {
                EXPECT_EQ(c.text.find("KONIEC"), std::string::npos) << c.text;
                EXPECT_EQ(c.text.find("Str."), std::string::npos) << c.text;
                EXPECT_EQ(c.text.find("Lista"), std::string::npos) << c.text;
            }
    }
}

}  // namespace
