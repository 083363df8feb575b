/*
 * Checks the conversion of text between UTF-8, code page 852, Windows-1250 and ISO 8859-2, and the
 * ordering and letter case of code page 852 text. Most inputs are written as UTF-8 literals that
 * _cp turns into 852 bytes, so the later tests lean on the first one, which compares those bytes
 * with fixed values. Conversions are checked in both directions and with characters the target
 * lacks, which either throw or are replaced and counted. The order of single bytes is compared
 * with a fixture file.
 */
#include "runtime/text/codepage.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

using namespace rt;

namespace {
// The string is built by size because it contains a zero byte, which would end a plain C string.
std::string all_bytes() {
    std::string s(256, '\0');
    for (int b = 0; b < 256; ++b) s[b] = static_cast<char>(b);
    return s;
}
}  // namespace

TEST(Codepage, LiteralGivesCp852Bytes) {
    EXPECT_EQ("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"_cp, "\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD");
    EXPECT_EQ("Ponowić dostęp"_cp, "Ponowi\x86 dost\xA9p");
    EXPECT_EQ(""_cp, "");
    EXPECT_EQ("§"_cp, "\xF5");  // the real character, not the picture of 0x15
    EXPECT_EQ("╔═╗"_cp, "\xC9\xCD\xBB");
}

TEST(Codepage, AllBytesRoundTripThroughUtf8InBothModes) {
    std::string bytes = all_bytes();
    EXPECT_EQ(utf8_to_cp852(cp852_to_utf8(bytes)), bytes);
    // Control byte 0x15 is drawn as "§", the same character as byte 0xF5, so on screen it reads back as 0xF5.
    std::string drawn = bytes;
    drawn[0x15] = '\xF5';
    EXPECT_EQ(utf8_to_cp852(cp852_to_utf8_glyphs(bytes)), drawn);
}

TEST(Codepage, TextModeKeepsControlBytesGlyphModeDrawsThem) {
    EXPECT_EQ(cp852_to_utf8("a\r\nb"), "a\r\nb");
    EXPECT_EQ(cp852_to_utf8_glyphs("\x01\x10\x7F"), "☺►⌂");
    // The literal is split because a hex escape takes every hex digit that follows it, so "\xA2d"
    // would be read as one escape.
    EXPECT_EQ(cp852_to_utf8("\x9D\xA2"
                            "d\xBE"),
              "Łódż");
}

TEST(Codepage, MissingCharactersAreReportedNotDropped) {
    EXPECT_THROW(utf8_to_cp852("za€"), EncodingError);
    EXPECT_THROW(utf8_to_cp852("\xC3"), EncodingError);  // truncated sequence
    std::size_t bad = 0;
    // With a substitute nothing is thrown. Each missing character gives one '?', not one per UTF-8
    // byte, so the three-byte "€" and "✓" leave "a?b?" and a count of 2.
    EXPECT_EQ(utf8_to_cp852("a€b✓", '?', &bad), "a?b?");
    EXPECT_EQ(bad, 2u);
    try {
        utf8_to_cp852("ab€");
        FAIL();
    } catch (const EncodingError& e) {
        // The offset counts from zero: "a" and "b" take 0 and 1, so the failing character is at 2.
        EXPECT_EQ(e.offset(), 2u);
    }
}

TEST(Codepage, PolishLettersToWindows1250AndIso8859_2AndBack) {
    std::string pl = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"_cp;
    std::string w = convert(pl, CodePage::Cp852, CodePage::Cp1250);
    EXPECT_EQ(w, "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF");
    // Among these letters the two code pages differ only in ą, ś, ź and their capitals, so a
    // mix-up of the tables would show in just six of the eighteen bytes.
    std::string i = convert(pl, CodePage::Cp852, CodePage::Iso8859_2);
    EXPECT_EQ(i, "\xB1\xE6\xEA\xB3\xF1\xF3\xB6\xBC\xBF\xA1\xC6\xCA\xA3\xD1\xD3\xA6\xAC\xAF");
    EXPECT_EQ(convert(w, CodePage::Cp1250, CodePage::Cp852), pl);
    EXPECT_EQ(convert(i, CodePage::Iso8859_2, CodePage::Cp852), pl);
}

TEST(Codepage, ConversionReportsWhatTheTargetLacks) {
    // Box drawing exists in code page 852 but not in Windows-1250.
    std::size_t bad = 0;
    EXPECT_EQ(convert("a\xC9", CodePage::Cp852, CodePage::Cp1250, '?', &bad), "a?");
    EXPECT_EQ(bad, 1u);
    EXPECT_THROW(convert("a\xC9", CodePage::Cp852, CodePage::Cp1250), EncodingError);
    // A byte undefined in Windows-1250 is reported too.
    EXPECT_THROW(convert("\x81", CodePage::Cp1250, CodePage::Cp852), EncodingError);
}

TEST(Collation, MatchesTheReferenceOrderOfAllBytes) {
    std::ifstream in(testsupport::fixtures_dir() / "collation.txt");
    std::string line;
    std::vector<unsigned char> order;
    bool section1 = false;
    while (std::getline(in, line)) {
        if (line.rfind("# [1]", 0) == 0)
            section1 = true;
        else if (line.rfind("# [2]", 0) == 0)
            break;
        else if (section1 && !line.empty() && line[0] != '#') {
            // Only the hex byte in the second column is used. The rank is read to step over it,
            // and the order comes from the position of the line.
            std::istringstream ss(line);
            std::string rank, hex;
            ss >> rank >> hex;
            order.push_back(static_cast<unsigned char>(std::stoi(hex, nullptr, 16)));
        }
    }
    // A fixture that cannot be opened also ends here, with a size of 0, instead of passing an
    // empty loop.
    ASSERT_EQ(order.size(), 256u);
    // Comparing neighbours is enough for a transitive order, and the strict "less" means that no
    // two bytes may rank as equal.
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(collate_compare(std::string(1, char(order[i - 1])), std::string(1, char(order[i]))), 0) << i;
}

// The pairs fix three rules: a Polish letter follows its base letter and precedes the next one,
// capitals come before all small letters ("Żak" before "abc"), and a prefix comes before the
// longer word.
TEST(Collation, PolishAlphabetAndPrefixes) {
    struct Case {
        std::string a, b;
    } cases[] = {
        {"L"_cp, "Ł"_cp}, {"Łz"_cp, "M"_cp},        {"A"_cp, "Ą"_cp},     {"Ą"_cp, "B"_cp},       {"Z"_cp, "Ź"_cp},
        {"Ź"_cp, "Ż"_cp}, {"NOWAK"_cp, "Nowak"_cp}, {"Żak"_cp, "abc"_cp}, {"Kow"_cp, "Kowal"_cp},
    };
    for (const auto& c : cases) {
        EXPECT_LT(collate_compare(c.a, c.b), 0) << cp852_to_utf8(c.a) << " < " << cp852_to_utf8(c.b);
        EXPECT_GT(collate_compare(c.b, c.a), 0);
    }
    EXPECT_EQ(collate_compare("Abc", "Abc"), 0);
}

TEST(Case, PolishLettersChangeCase) {
    EXPECT_EQ(upper("zażółć gęślą jaźń"_cp), "ZAŻÓŁĆ GĘŚLĄ JAŹŃ"_cp);
    EXPECT_EQ(lower("ZAŻÓŁĆ GĘŚLĄ JAŹŃ"_cp), "zażółć gęślą jaźń"_cp);
    // The cast matters because "ł" is byte 0x88, which is negative where char is signed.
    EXPECT_TRUE(is_alpha(static_cast<unsigned char>("ł"_cp[0])));
    EXPECT_TRUE(is_lower(static_cast<unsigned char>("ł"_cp[0])));
    EXPECT_TRUE(is_upper(static_cast<unsigned char>("Ł"_cp[0])));
    EXPECT_FALSE(is_alpha('1'));
}
