/*
 * Checks the text and amount helpers of the transfers against tables of inputs and expected
 * results, and the checksum against a second implementation. Polish text is converted to CP852
 * before it reaches a helper, where each letter is one byte, so widths counted in bytes match
 * columns. The checksum test writes a Python script and one typed line per value into a temporary
 * directory, runs the script and compares its printed number with that of CKONTMI. That test needs
 * python3 on the machine.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "runtime/text/codepage.hpp"
#include "support/test_support.hpp"
#include "transfers/transfer_text.hpp"

namespace {

using rt::Value;

// Several amounts lie just under their decimal value in binary: 1.15 * 100 gives
// 114.99999999999999, which truncation would turn into 114 instead of 115.
TEST(TransferText, GroszeRoundTheDecimalValueHalfAwayFromZero) {
    const struct {
        double amount;
        std::int64_t grosze;
    } cases[] = {{0.29, 29},
                 {1.15, 115},
                 {4.35, 435},
                 {1000000.07, 100000007},
                 {0.01, 1},
                 {0.005, 1},
                 {99999999.99, 9999999999},
                 {-1.15, -115},
                 {0, 0}};
    // The -999 stands for an empty result and equals no expected value, so a refused amount fails
    // here.
    for (const auto& c : cases) EXPECT_EQ(hr::grosze(c.amount).value_or(-999), c.grosze) << c.amount;
    // An amount too large for a 64-bit count has to come back empty, not as a wrapped number.
    EXPECT_FALSE(hr::grosze(1e300));
}

// In the combined TYTNETB case the quotes are doubled before the comma becomes "," with its own
// quotes. In the other order the quotes put in with the comma would be doubled too.
TEST(TransferText, QuoteAndCommaFunctions) {
    const struct {
        std::string got, want;
    } cases[] = {
        {hr::USZY2("a\"b\""), "a\"\"b\"\""},
        {hr::USZYKAS("a\"b\""), "ab"},
        {hr::USZYKAS("a\"b", "'"), "a'b"},
        {hr::USZYPRZEC("a,b"), "a\",\"b"},
        {hr::KASPRZEC("a,b,,c"), "abc"},
        {hr::TYTNETB("x \"y\", z"), "x \"\"y\"\"\",\" z"},
        {hr::TYTNETA("x \"y\", z", "'"), "x 'y' z"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(TransferText, TextLinesBreakAtWordsAndPad) {
    // The first line takes 18 characters and two spaces, because "numer" would not fit. The second
    // fills all 20 exactly, and a line number past the end gives a blank line of full width.
    const std::string t = rt::utf8_to_cp852("Przelew za fakturę numer 12/2026 z dnia 14 grudnia");
    EXPECT_EQ(hr::text_line(t, 20, 1), rt::utf8_to_cp852("Przelew za fakturę  "));
    EXPECT_EQ(hr::text_line(t, 20, 2), "numer 12/2026 z dnia");
    EXPECT_EQ(hr::text_line(t, 20, 3), "14 grudnia          ");
    EXPECT_EQ(hr::text_line(t, 20, 4), std::string(20, ' '));
    EXPECT_EQ(hr::text_line_trimmed(t, 20, 3), "14 grudnia");
    // A word longer than the line is cut.
    EXPECT_EQ(hr::text_line(std::string(25, 'x'), 10, 3), "xxxxx     ");
    // Empty text has no lines at all, not one blank line.
    EXPECT_EQ(hr::text_line_count("", 10), 0);
}

TEST(TransferText, AddressAndAccountParts) {
    // The town starts at the postal code and the space before it goes to neither part. Without a
    // postal code the whole text is the town.
    const struct {
        const char* address;
        const char* street;
        const char* town;
    } addresses[] = {{"ul. Długa 5 00-950 Warszawa", "ul. Długa 5", "00-950 Warszawa"},
                     {"00-950 Warszawa", "", "00-950 Warszawa"},
                     {"Gdańsk", "", "Gdańsk"},
                     {"", "", ""}};
    for (const auto& a : addresses) {
        const hr::AddressParts p = hr::split_address(rt::utf8_to_cp852(a.address));
        EXPECT_EQ(p.street, rt::utf8_to_cp852(a.street)) << a.address;
        EXPECT_EQ(p.town, rt::utf8_to_cp852(a.town)) << a.address;
    }
    // With the spaces dropped, the 26 digits divide into 2, 8, 12 and 4, which leaves nothing for
    // rest.
    const hr::NrbParts n = hr::DZIELKONTO("12 1020 1026 0000 1102 0000 0001");
    EXPECT_EQ(n.sort_code, "10201026");
    EXPECT_EQ(n.check, "12");
    EXPECT_EQ(n.middle, "000011020000");
    EXPECT_EQ(n.last, "0001");
    EXPECT_EQ(n.rest, "");
    // Two dashes in a row keep an empty part between them, so later parts hold their positions.
    EXPECT_EQ(hr::dash_parts("1-22--4"), (std::vector<std::string>{"1", "22", "", "4"}));
    EXPECT_EQ(hr::dash_part("1-22", 3), "");
}

// The checksum against an implementation of its own in Python (exact fractions, halves rounded away from zero).
TEST(TransferText, MinibankChecksumAgreesWithAnIndependentImplementation) {
    testsupport::TempDir tmp;
    // Each value adds the sum of its bytes times 2 to the power of its position, counted from 1.
    // The third list gives "1" (49 * 2) and "3" (51 * 4), and the empty text adds nothing: 302.
    const char* script =
        "import sys\n"
        "from fractions import Fraction\n"
        "from decimal import Decimal, ROUND_HALF_UP\n"
        "total = 0\n"
        "for i, line in enumerate(open(sys.argv[1], encoding='latin-1').read().split('\\n')[:-1], 1):\n"
        "    kind, value = line[0], line[2:]\n"
        "    if kind == 'T': text = bytes.fromhex(value)\n"
        "    elif kind == 'N': text = str(int(Decimal(value).quantize(Decimal(1), ROUND_HALF_UP))).encode()\n"
        "    elif kind == 'L': text = b'1' if value == 'T' else b'0'\n"
        "    elif kind == 'D': text = value.encode()\n"
        "    else: text = b''\n"
        "    total += sum(text) * 2 ** i\n"
        "t = Fraction(total)\n"
        "while t > 9999999999: t /= 10\n"
        "print(int(t))\n";
    testsupport::write_bytes(tmp / "ck.py", script);
    // Hex keeps any text on one line of the values file, whatever bytes it holds. The loop
    // variable is unsigned because a negative char would be widened and print as more than two
    // digits.
    auto hex = [](const std::string& s) {
        std::string out;
        char b[3];
        for (unsigned char ch : s) {
            std::snprintf(b, sizeof b, "%02x", ch);
            out += b;
        }
        return out;
    };
    // The amounts 0.5 and 2.5 tell the rounding rules apart: halves away from zero give 1 and 3,
    // halves to even would give 0 and 2.
    const std::vector<std::vector<Value>> lists{
        {Value::integer(1), Value::integer(7), Value("10201026"), Value(rt::utf8_to_cp852("Zapłata za fakturę")),
         Value::number(1234.5, 2), Value("PLN"), Value(true), Value(rt::Date::from_ymd(2026, 12, 14)), Value()},
        {Value(std::string(140, '\xa5')), Value::number(99999999.99, 2), Value(std::string(140, 'z')),
         Value(std::string(140, 'Z')), Value(std::string(140, '\xbe')), Value(std::string(140, 'y')),
         Value(std::string(140, 'x')), Value(std::string(140, 'w')), Value(std::string(140, 'v')),
         Value(std::string(140, 'u')), Value(std::string(140, 't')), Value(std::string(140, 's')),
         Value(std::string(140, 'r')), Value(std::string(140, 'q')), Value(std::string(140, 'p')),
         Value(std::string(140, 'o')), Value(false)},
        {Value::number(0.5, 2), Value::number(2.5, 2), Value("")},
    };
    for (const auto& values : lists) {
        std::string in;
        for (const Value& v : values) {
            // The date branch writes a fixed text that matches the one date in the lists, so
            // another date there needs its own text. An empty value still gets a line, as it takes
            // up a position.
            if (v.is_text()) {
                in += "T " + hex(v.text());
            } else if (v.is_number()) {
                char b[64];
                std::snprintf(b, sizeof b, "%.2f", v.number());
                in += std::string("N ") + b;
            } else if (v.is_logical()) {
                in += std::string("L ") + (v.logical() ? "T" : "F");
            } else if (v.is_date()) {
                in += "D 2026.12.14";
            } else {
                in += "U ";
            }
            in += "\n";
        }
        testsupport::write_bytes(tmp / "values.txt", in);
        const auto r = testsupport::run_command("python3 '" + (tmp / "ck.py").string() + "' '" +
                                                (tmp / "values.txt").string() + "'");
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(std::to_string(hr::CKONTMI(values)) + "\n", r.out);
    }
}

}  // namespace
