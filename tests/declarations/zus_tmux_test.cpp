// The registration form in the real program on a fresh demo installation: from the employee register's document
// menu through the three pages and the file's dialog to the file in the installation's export folder, with the demo
// payer and the profession's occupation code in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/format/date.hpp"
#include "support/demo_program.hpp"

namespace {

using testsupport::Tmux;

// Drives the real program through a terminal session. One employee row goes into the personnel
// table before the program starts; then keys are sent one screen at a time, and a text of the next
// screen is awaited before more keys follow. The XML file is opened only after the program has
// been left.
class ZusInProgram : public testsupport::DemoProgramTest {
protected:
    // The checks at the end look for a payer and an occupation code that the test does not write
    // itself, so the demo data has to be there.
    bool bare() const override { return false; }
};

TEST_F(ZusInProgram, ZuaForTheCurrentEmployeeIsWrittenToTheExportFolder) {
    // The number is right-aligned in six characters. ZAWODWYK holds the letters EKON while the
    // file is expected to hold 263106, so the code has to be looked up on the way.
    append("PERSONEL.DBF", {{{"NREWID", rt::Value("     1")},
                             {"ZWOLN", rt::Value(" ")},
                             {"AKTYWNY", rt::Value("T")},
                             {"NAZWISKO", rt::Value("KOWALSKA")},
                             {"IMIE", rt::Value("ANNA")},
                             {"PESEL", rt::Value("85030712345")},
                             {"D_UR", rt::Value(rt::Date::from_ymd(1985, 3, 7))},
                             {"D_DEZA", rt::Value(rt::Date::from_ymd(2020, 2, 1))},
                             {"TYTUB", rt::Value("011000")},
                             {"ZAWODWYK", rt::Value("EKON")},
                             {"KRAJ", rt::Value("POLSKA")}}});
    const std::filesystem::path exports = dir / "root" / "C" / "TQ" / "EXPL";

    Tmux t("dovur_zus");
    ASSERT_TRUE(start(t));
    to_employees(t);
    // An ASSERT inside a helper returns only from that helper, so its failure is asked for here
    // before keys go to a screen that did not come up.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(t.wait_for("KOWALSKA")) << t.pane();
    t.keys("F9", 600);
    ASSERT_TRUE(t.wait_for("Formularze ZUS")) << t.pane();
    t.keys("Down Down Enter", 600);
    ASSERT_TRUE(t.wait_for("ZUS ZUA")) << t.pane();
    t.keys("Enter", 600);
    ASSERT_TRUE(t.wait_for("Dla bieżącego pracownika")) << t.pane();
    t.keys("Enter", 600);
    ASSERT_TRUE(t.wait_for("ZUS ZUA - str. 1")) << t.pane();
    EXPECT_NE(t.pane().find("KOWALSKA ANNA"), std::string::npos) << t.pane();
    t.keys("PgDn", 400);
    ASSERT_TRUE(t.wait_for("ZUS ZUA - str. 2")) << t.pane();
    t.keys("PgDn", 400);
    ASSERT_TRUE(t.wait_for("ZUS ZUA - str. 3")) << t.pane();
    t.keys("PgDn", 600);
    ASSERT_TRUE(t.wait_for("Adres zbioru tekstowego (xml)")) << t.pane();
    t.keys("Enter Enter", 600);
    ASSERT_TRUE(t.wait_for("Utworzono zbiór")) << t.pane();
    t.keys("Enter", 600);
    ASSERT_TRUE(t.wait_for("KARTOTEKA PRACOWNIKÓW")) << t.pane();
    quit(t);

    const std::filesystem::path file = exports / "ZUA.xml";
    ASSERT_TRUE(std::filesystem::exists(file));
    // xmllint tests only that the file is well-formed. A missing xmllint gives a non-zero status
    // too and fails the test in the same way.
    EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "' 2>/dev/null").c_str()), 0);
    const std::string xml = testsupport::read_bytes(file);
    EXPECT_NE(xml.find("<p5>KOWALSKA</p5>"), std::string::npos);
    // The match includes the CR LF line ends and the order of the tags, so indentation or a field
    // between them would break it.
    EXPECT_NE(xml.find("<II>\r\n<p1>5250001003</p1>\r\n<p2>015000103</p2>\r\n"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<X>\r\n<p1>263106</p1>\r\n</X>"), std::string::npos) << xml;
}

}  // namespace
