// The legacy checksum against its closed form, the Argon2id pair, and the rights digits and print flags.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "runtime/text/codepage.hpp"
#include "startup/state.hpp"
#include "startup/users/password_hash.hpp"
#include "startup/users/user.hpp"

using rt::operator""_cp;

namespace {

// sum over the 11 padded positions of i * (code - 23), times (number + 1)
long closed_form(const std::string& pw, long number) {
    long sum = 0;
    for (int i = 1; i <= 11; ++i) {
        unsigned char c = i <= static_cast<int>(pw.size()) ? static_cast<unsigned char>(pw[i - 1]) : ' ';
        sum += i * (c - 23);
    }
    return sum * (number + 1);
}

TEST(LegacyChecksum, MatchesTheClosedForm) {
    struct Case {
        std::optional<std::string> pw;
        std::string number;
        long expected;
    };
    const Case cases[] = {
        {std::nullopt, " 0", 0},
        {std::nullopt, "12", 0},
        {std::string(), " 0", 594},
        {std::string(), " 7", 594 * 8},
        {std::string("ab"), " 3", closed_form("ab", 3)},
        {std::string("tajne"), "12", closed_form("tajne", 12)},
        {std::string("abcdefghijkl"), " 1", closed_form("abcdefghijk", 1)},  // the 12th character does not count
        // code page 852: a 0xA5, s 0x98, c 0x86; blanks at positions 4 to 11
        {"ąść"_cp, " 2", 3 * ((0xA5 - 23) + 2 * (0x98 - 23) + 3 * (0x86 - 23) + 9 * (4 + 5 + 6 + 7 + 8 + 9 + 10 + 11))},
    };
    for (const Case& c : cases) {
        std::optional<std::string_view> pw;
        if (c.pw) pw = *c.pw;
        EXPECT_EQ(hr::H_CHKSUM(pw, c.number), c.expected) << (c.pw ? *c.pw : "NIL") << " / " << c.number;
    }
    // Its weakness, kept for the shared files: these collide, and the number changes the value.
    EXPECT_EQ(hr::H_CHKSUM(std::string_view("ab"), " 1"), hr::H_CHKSUM(std::string_view("ca"), " 1"));
    EXPECT_EQ(hr::H_CHKSUM(std::string_view("abcdefghijkX"), " 1"),
              hr::H_CHKSUM(std::string_view("abcdefghijkY"), " 1"));
    EXPECT_NE(hr::H_CHKSUM(std::string_view("ab"), " 1"), hr::H_CHKSUM(std::string_view("ab"), " 2"));
    // No password gives the value kept for "no legacy password".
    EXPECT_GT(hr::H_CHKSUM(std::string_view(" "), " 0"), hr::kNoLegacyHash);
}

TEST(Argon2id, HashVerifiesOnlyItsOwnWholeText) {
    auto h = hr::password_hash("abcdefghijkl");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->rfind("$argon2id$", 0), 0u);
    EXPECT_LE(h->size(), 128u);  // fits HASLO_A2
    EXPECT_TRUE(hr::password_verify(*h, "abcdefghijkl"));
    EXPECT_FALSE(hr::password_verify(*h, "abcdefghijk"));  // not cut to 11
    EXPECT_FALSE(hr::password_verify(*h, "abcdefghijkm"));
    EXPECT_FALSE(hr::password_verify("", ""));
    EXPECT_FALSE(hr::password_verify("garbage", "garbage"));
    auto again = hr::password_hash("abcdefghijkl");
    EXPECT_NE(*again, *h);  // salted
    auto empty = hr::password_hash("");
    EXPECT_TRUE(hr::password_verify(*empty, ""));
    EXPECT_FALSE(hr::password_verify(*empty, " "));
}

class Rights : public ::testing::Test {};

TEST_F(Rights, DefaultsBeforeLoginGiveNothing) {
    EXPECT_EQ(hr::USER_STR(), " 0");
    EXPECT_EQ(hr::USER_IDENT(), "");
    hr::USER_SYSTEM(6);
    EXPECT_EQ(hr::USER_LEVEL(), 6);
    EXPECT_FALSE(hr::USER_RIGHT(5));
    EXPECT_TRUE(hr::USER_WYDR());  // print flags default to "1"
    auto a = hr::H_SETGET().to_array();
    ASSERT_EQ(a.array_items().size(), 10u);
    EXPECT_EQ(a.array_items()[4].text(), std::string(25, '6'));
    EXPECT_EQ(a.array_items()[6].number(), 5);
}

TEST_F(Rights, DigitsByPosition) {
    const std::string rights = "0125 6x4";  // module 5 blank, 7 a letter
    struct Case {
        double n;
        int level;
    };
    const Case cases[] = {{1, 0}, {2, 1},  {3, 2},  {4, 5}, {5, 6}, {6, 6}, {7, 6}, {8, 4}, {9, 6},  // beyond the text
                          {0, 6}, {-1, 6}, {NAN, 6}};
    for (const Case& c : cases) EXPECT_EQ(hr::H_MODLEVEL(rights, c.n), c.level) << c.n;
}

TEST_F(Rights, UserRightBounds) {
    hr::LoggedUser u;
    u.rights = "3333346";
    u.print_flags = "10000000000000100000000000";
    hr::H_SETGET(u);
    hr::USER_SYSTEM(6);  // level 4
    EXPECT_TRUE(hr::USER_RIGHT(5));
    EXPECT_TRUE(hr::USER_RIGHT(4));
    EXPECT_FALSE(hr::USER_RIGHT(3));
    EXPECT_FALSE(hr::USER_RIGHT(0));
    EXPECT_FALSE(hr::USER_RMOD(5, 7));  // 6: no access whatever the level asked
    EXPECT_FALSE(hr::USER_RMOD(9, 7));
    EXPECT_TRUE(hr::USER_RMOD(3, 1));
    EXPECT_FALSE(hr::USER_RMOD(5, 8));  // beyond the text
    // Print at position n, e-mail at n + 13.
    EXPECT_TRUE(hr::H_WYDLEVEL(1));
    EXPECT_FALSE(hr::H_WYDLEVEL(2));
    EXPECT_FALSE(hr::H_WYDLEVEL(27));
    EXPECT_FALSE(hr::USER_WYDR());
    hr::USER_SYSTEM(2);
    EXPECT_FALSE(hr::USER_WYDR());
    EXPECT_TRUE(hr::USER_EMI());  // position 15
}

}  // namespace
