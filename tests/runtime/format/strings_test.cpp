/*
 * Checks the text functions against fixed results, mostly at the edges: positions before the start
 * or past the end, zero and negative counts, empty text and text that is too long. Positions count
 * from 1 and, like lengths, are in bytes. Literals with Polish letters are therefore turned into
 * CP852 first, by the _cp suffix or by utf8_to_cp852. The comparison tests cover both EXACT
 * settings and then hold compare to the collation used for index keys. The tests share no state
 * and can run in any order.
 */
#include "runtime/format/strings.hpp"

#include <gtest/gtest.h>

#include "runtime/text/codepage.hpp"

namespace {

using namespace rt::fmt;
using rt::operator""_cp;

// A start of 0 counts as 1, and a negative one counts back from the end. Start -7 in a text of 6
// falls before the first character and is moved up to it, so a count of 2 gives "ab". A count that
// is too long stops at the end of the text.
TEST(Substr, StartAndCountEdges) {
    struct Case {
        std::int64_t start, count;
        const char* out;
    } cases[] = {
        {1, 3, "abc"}, {0, 3, "abc"}, {-1, 5, "f"}, {-6, 2, "ab"}, {-7, 2, "ab"},    {-100, 1, "a"},
        {6, 5, "f"},   {7, 1, ""},    {2, 0, ""},   {2, -1, ""},   {3, 100, "cdef"},
    };
    for (const auto& c : cases) EXPECT_EQ(substr("abcdef", c.start, c.count), c.out) << c.start << "," << c.count;
    EXPECT_EQ(substr("abcdef", -3), "def");
    EXPECT_EQ(substr("", 1), "");
    EXPECT_EQ(substr("", -1, 1), "");
}

TEST(Substr, LeftAndRight) {
    EXPECT_EQ(left("abc", 0), "");
    EXPECT_EQ(left("abc", -2), "");
    EXPECT_EQ(left("abc", 5), "abc");
    EXPECT_EQ(right("abc", -1), "");
    EXPECT_EQ(right("abc", 9), "abc");
    EXPECT_EQ(right("abc", 1), "c");
}

// Results are positions from 1, which leaves 0 free to mean not found. An empty search text is not
// found anywhere, so contains is false even for two empty texts.
TEST(Search, AtRatAndContains) {
    EXPECT_EQ(at("b", "abcb"), 2u);
    EXPECT_EQ(rat("b", "abcb"), 4u);
    EXPECT_EQ(at("x", "abc"), 0u);
    EXPECT_EQ(rat("", "abc"), 0u);
    EXPECT_EQ(at("abcd", "abc"), 0u);
    EXPECT_TRUE(contains("", "") == false);
    EXPECT_TRUE(contains("c", "abc"));
    EXPECT_FALSE(contains("abcd", "abc"));
}

// The start is the number of an occurrence and not a position: from the 3rd on, "aaaa" keeps its
// first two letters and becomes "aabb". A start past the last occurrence changes nothing, while a
// start of 0 gives empty text.
TEST(Strtran, StartCountAndEmptySearch) {
    EXPECT_EQ(strtran("a.b.c", "."), "abc");  // no replacement text: the occurrences go
    EXPECT_EQ(strtran("aaaa", "a", "b", 3), "aabb");
    EXPECT_EQ(strtran("aaaa", "a", "b", 5), "aaaa");
    EXPECT_EQ(strtran("aaaa", "a", "b", 1, 1), "baaa");
    EXPECT_EQ(strtran("aaaa", "a", "b", 1, 0), "aaaa");
    EXPECT_EQ(strtran("aaaa", "a", "b", 0), "");
    EXPECT_EQ(strtran("abc", "", "x"), "abc");
    EXPECT_EQ(strtran("aaa", "aa", "b"), "ba");    // occurrences do not overlap
    EXPECT_EQ(strtran("xax", "a", "aa"), "xaax");  // replacement is not searched again
}

// A start below 1 is taken as 1 and one past the end appends. A negative delete count removes
// nothing, and one that is too large removes up to the end.
TEST(Stuff, ClampsStartAndDelete) {
    EXPECT_EQ(stuff("abcdef", 2, 3, "XY"), "aXYef");
    EXPECT_EQ(stuff("abcdef", 0, 1, "X"), "Xbcdef");
    EXPECT_EQ(stuff("abcdef", -5, 0, "X"), "Xabcdef");
    EXPECT_EQ(stuff("abcdef", 7, 2, "X"), "abcdefX");
    EXPECT_EQ(stuff("abcdef", 50, 2, "X"), "abcdefX");
    EXPECT_EQ(stuff("abcdef", 5, 99, ""), "abcd");
    EXPECT_EQ(stuff("abcdef", 3, -2, "X"), "abXcdef");
}

TEST(Pad, FillCutAndCentre) {
    EXPECT_EQ(padl("abcdef", 3), "abc");  // all three keep the first characters
    EXPECT_EQ(padc("abcdef", 3), "abc");
    // Three fill characters are shared as 3 / 2 = 1 on the left and 2 on the right: the odd one
    // goes to the right.
    EXPECT_EQ(padc("ab", 5, '*'), "*ab**");
    EXPECT_EQ(padc("ab", 4), " ab ");
    EXPECT_EQ(padr("ab", 0), "");
    EXPECT_EQ(padl("ab", -1), "");
}

TEST(Trim, WhichBytesAreBlanks) {
    EXPECT_EQ(rtrim("a \t "), "a \t");  // trailing: spaces only
    EXPECT_EQ(ltrim("\t\r\n a "), "a ");
    EXPECT_EQ(alltrim(" \ta\t "), "a\t");
    // The length is given so that the zero byte becomes part of the text; without it both sides
    // would be just "a".
    EXPECT_EQ(rtrim(std::string("a\0", 2)), std::string("a\0", 2));
    EXPECT_EQ(alltrim("   "), "");
}

TEST(Text, ReplicateSpaceMinus) {
    EXPECT_EQ(replicate("ab", 3), "ababab");
    EXPECT_EQ(replicate("", 5), "");
    EXPECT_EQ(replicate("ab", -1), "");
    EXPECT_EQ(space(-4), "");
    // The trailing blanks of the left side move to the end, so no length is lost: "AB", then the 2
    // blanks of the left and the 2 of the right.
    EXPECT_EQ(minus("A  ", "B  "), "AB    ");
    EXPECT_EQ(minus("   ", "B"), "B   ");
    EXPECT_EQ(minus("A", ""), "A");
}

// A byte b becomes 256 - b, and 0 stays 0. So 1 and 255 change places, 128 is its own mirror, and
// a second pass restores the text.
TEST(Descend, BytesAndRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string d = descend(all);
    EXPECT_EQ(static_cast<unsigned char>(d[0]), 0);
    EXPECT_EQ(static_cast<unsigned char>(d[1]), 255);
    EXPECT_EQ(static_cast<unsigned char>(d[128]), 128);
    EXPECT_EQ(static_cast<unsigned char>(d[255]), 1);
    EXPECT_EQ(descend(d), all);
}

TEST(Empty, Text) {
    EXPECT_TRUE(empty_text(" \t\r\n"));
    EXPECT_FALSE(empty_text("\f"));
    EXPECT_FALSE(empty_text(std::string(" \0", 2)));
}

TEST(Compare, ExactOffComparesUpToTheRightLength) {
    EXPECT_EQ(compare("ABC", "AB", false), 0);
    EXPECT_LT(compare("AB", "ABC", false), 0);
    EXPECT_EQ(compare("", "", false), 0);
    EXPECT_EQ(compare("X", "", false), 0);
    EXPECT_LT(compare("", "X", false), 0);
    EXPECT_EQ(compare("AB  ", "AB", false), 0);
    EXPECT_LT(compare("AB", "AB  ", false), 0);  // trailing blanks of the right side count
    EXPECT_GT(compare("ABD", "ABC", false), 0);
}

TEST(Compare, ExactOnIgnoresTrailingBlanksOnly) {
    EXPECT_EQ(compare("AB  ", "AB", true), 0);
    EXPECT_EQ(compare("AB", "AB  ", true), 0);
    EXPECT_GT(compare("ABC", "AB", true), 0);
    EXPECT_LT(compare("AB", "ABC", true), 0);
    EXPECT_LT(compare(" AB", "AB", true), 0);  // leading blanks matter
    EXPECT_LT(compare("", "A", true), 0);
    EXPECT_EQ(compare("", "   ", true), 0);
    EXPECT_GT(compare("AB\t", "AB", true), 0);  // only 0x20 is a trailing blank
}

TEST(Compare, CollationNotBytes) {
    // Ł (0x9D) sorts after L and before M although its byte is above every ASCII letter; lower case after upper.
    EXPECT_LT(compare("Łódź"_cp, "Mazur"_cp, false), 0);
    EXPECT_GT(compare("Łódź"_cp, "Lublin"_cp, false), 0);
    EXPECT_GT(compare("adam", "Zenon", false), 0);
    EXPECT_LT(compare("Ź"_cp, "Ż"_cp, true), 0);
    // The same verdict as the collation that orders index keys.
    const char* words[] = {"Kowalski", "KOWALSKI", "Łukasz", "Lis", "żak", "Żak", "Ćma", "Cyr", "a", "Z"};
    for (const char* a : words)
        for (const char* b : words) {
            std::string x = rt::utf8_to_cp852(a), y = rt::utf8_to_cp852(b);
            // Words of unequal length are left out, so the two functions are compared on letter
            // order alone. Lengths are taken after the conversion, when a Polish letter is one
            // byte.
            if (x.size() == y.size()) {
                EXPECT_EQ(compare(x, y, true) < 0, rt::collate_compare(x, y) < 0) << a << " " << b;
            }
        }
}

TEST(CharacterTests, FirstByteOnly) {
    EXPECT_FALSE(isalpha_first(""));
    EXPECT_TRUE(isalpha_first("ł1"_cp));
    EXPECT_FALSE(isdigit_first("a1"));
    EXPECT_TRUE(isupper_first("Ś"_cp));
    EXPECT_FALSE(isupper_first("ś"_cp));
    EXPECT_TRUE(islower_first("ń"_cp));
    EXPECT_FALSE(islower_first("1"));
}

}  // namespace
