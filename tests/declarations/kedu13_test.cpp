/*
 * Checks the converters that turn fractions, amounts and dates into fixed-width text fields, and
 * the builders and writers that assemble such lines into a KEDU 1.3 file. The functions are called
 * directly from C++ first; the last test reaches them by name through the expression evaluator.
 * The fixture supplies the installation paths and the list of alerts raised.
 */
#include "declarations/kedu13.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "support/installation.hpp"
#include "system/system_by_name.hpp"

namespace {

using rt::operator""_cp;

class Kedu13Test : public InstallationFixture {};

TEST_F(Kedu13Test, WorkTimeFractions) {
    // The field is a three-digit numerator followed by a three-digit denominator: 1.833 gives
    // 011006, which is 11/6. Precision matters: 0.167 is taken as 1/6, but 0.1667 becomes 83/500.
    // Zero gives six blanks and, unlike an unknown form, raises no alert.
    struct Case {
        double fraction;
        const char* field;
    } cases[] = {
        {0.5, "001002"},   {0.333, "001003"},  {0.667, "002003"}, {1.833, "011006"}, {0.167, "001006"},
        {1.667, "005003"}, {0.1667, "083500"}, {1.005, "201200"}, {0.25, "001004"},  {0.75, "003004"},
        {1, "001001"},     {0.4, "002005"},    {2.5, "005002"},   {0, "      "},
    };
    for (const auto& c : cases) EXPECT_EQ(hr::LICZET(c.fraction), c.field) << c.fraction;
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Kedu13Test, FractionThatComesOutInNoKnownFormWarnsAndStaysEmpty) {
    EXPECT_EQ(hr::LICZET(0.001), "      ");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "; Nie przeliczono poprawnie etatu;Jest:0.001;Pole pozostało puste"_cp);
}

// Amounts are scaled by the decimals, two by default, and written without a point: 12.34 becomes
// 1234. LICZBA0 pads with zeros and counts the minus sign in the width; LICZBA1 aligns left and
// LICZBA2 right, both leaving zero blank unless the fourth argument is true. Halves round away
// from zero, so -2.125 gives -213.
TEST_F(Kedu13Test, NumberFields) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {hr::LICZBA0(12.34, 8), "00001234"}, {hr::LICZBA0(-1.5, 6), "-00150"},
        {hr::LICZBA0(1.005, 5), "00101"},  // the decimal value's half rounds up
        {hr::LICZBA0(0.285, 4), "0029"},     {hr::LICZBA0(0, 3), "000"},
        {hr::LICZBA0(-0.001, 3), "000"},  // rounds to zero: no sign
        {hr::LICZBA1(12.5, 8), "1250    "},  {hr::LICZBA1(-2.125, 8), "-213    "},
        {hr::LICZBA1(3, 5, 0), "3    "},     {hr::LICZBA1(0.123, 6, 3), "123   "},
        {hr::LICZBA1(0, 4), "    "},         {hr::LICZBA1(0, 4, 2, true), "0   "},
        {hr::LICZBA2(12.5, 8), "    1250"},  {hr::LICZBA2(-2.125, 8), "    -213"},
        {hr::LICZBA2(0, 4), "    "},         {hr::LICZBA2(0, 4, 2, true), "   0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// An empty date keeps the field's full width in blanks, eight or four.
TEST_F(Kedu13Test, Dates) {
    EXPECT_EQ(hr::DOBRADATA(rt::Date::from_ymd(2024, 3, 7)), "07032024");
    EXPECT_EQ(hr::D2DDMM(rt::Date::from_ymd(2024, 3, 7)), "0703");
    EXPECT_EQ(hr::DOBRADATA(rt::Date()), "        ");
    EXPECT_EQ(hr::D2DDMM(rt::Date()), "    ");
}

TEST_F(Kedu13Test, TextFileHeadBlocksAndFootInIso8859_2) {
    std::string path = native("C:\\WORK\\K13.TXT").string();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    hr::Kedu13Lines body, out;
    hr::BLOK("ZUA", {"Łódź"_cp, "x"}, body);
    hr::BLODIPL({"1"}, out);
    hr::BLODAU({}, out);
    body.insert(body.end(), out.begin(), out.end());
    // Head, body and foot go to one descriptor in turn, so the call order is the file's layout.
    EXPECT_TRUE(hr::ZAPBEG(fd));
    EXPECT_TRUE(hr::ZAPBLO(fd, body));
    EXPECT_TRUE(hr::ZAPEND(fd));
    ::close(fd);
    const std::string zeros(16, '0');
    // The d is written as \x64 because a plain d after \xF3 would be read as another hex digit.
    std::string expected =
        "<!DOCTYPE KEDU PUBLIC '-//ZUS//DTD KEDU 1.3//PL'[\r\n<!ENTITY wersja '001.300' >\r\n"
        "<!ENTITY strona.kodowa 'ISO 8859-2'>]>\r\n<KEDU>\r\n<naglowek.KEDU>\r\n" +
        std::string(51, ' ') + "\r\n" + std::string(8, ' ') + "\r\n" + std::string(24, ' ') + "\r\n" +
        std::string(24, ' ') + "\r\n" + std::string(32, ' ') +
        "\r\n</naglowek.KEDU>\r\n"
        "<ZUA>\r\n\xA3\xF3\x64\xBC\r\nx\r\n</ZUA>\r\n"
        "<DIPL>\r\n1\r\n" +
        zeros + "\r\n" + zeros +
        "\r\n00\r\n</DIPL>\r\n"
        "<DAU>\r\n" +
        zeros + "\r\n" + zeros +
        "\r\n00\r\n</DAU>\r\n"
        "<stopka.KEDU>\r\n</stopka.KEDU>\r\n</KEDU>\r\n";
    EXPECT_EQ(testsupport::read_bytes(path), expected);
}

TEST_F(Kedu13Test, ByName) {
    hr::register_system_functions();
    rt::PrivateScope scope;
    EXPECT_EQ(rt::eval_text("LICZET(0.5) + LICZBA0(1.5, 5) + LICZBA1(1, 4) + LICZBA2(1, 4, 0)").text(),
              "00100200150100    1");
    EXPECT_EQ(rt::eval_text("DOBRADATA(STOD('20240307')) + D2DDMM(STOD('20240307'))").text(), "070320240703");
    rt::eval_text("O := {}");
    rt::eval_text("BLOK('A', {'x'}, O)");
    rt::eval_text("BLODIPL({}, O)");
    rt::eval_text("BLODAU({'y'}, O)");
    // BLOK adds its line between two tags, 3 in all; an empty DIPL still has two tags and three
    // closing lines, 5; DAU has one more for its y, 6.
    EXPECT_EQ(rt::eval_text("LEN(O)").number(), 3 + 5 + 6);
    EXPECT_EQ(rt::eval_text("O[1] + O[2] + O[3] + O[4] + O[8] + O[9] + O[10]").text(), "<A>x</A><DIPL></DIPL><DAU>y");
}

}  // namespace
