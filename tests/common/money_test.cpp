/*
 * Checks rounding and comparison of money amounts held as doubles. XROUND is tested on its own
 * first, then the comparisons, N and to_hundredths, whose expected results follow the same decimal
 * rounding. Results are compared exactly, since a rounded value must be the very double that the
 * decimal literal denotes.
 */
#include "common/money.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using hr::XROUND;

// Negative decimals round to the left of the point: 1250 with -2 becomes 1300.
struct RoundCase {
    double value;
    int decimals;
    double want;
};

// Halves go away from zero on the decimal value, also where the nearest double lies just below the half.
TEST(Xround, HalvesAwayFromZero) {
    // Many of these halves have no exact double: 2.675 is stored slightly below itself, so
    // multiplying by 100 and rounding the plain way may give 2.67. The expected 2.68 follows the
    // decimal value. 1e17 checks that a number too large for cents passes unchanged.
    const RoundCase cases[] = {
        {1.005, 2, 1.01},        {0.285, 2, 0.29},
        {0.145, 2, 0.15},        {2.125, 2, 2.13},
        {2.675, 2, 2.68},        {1.015, 2, 1.02},
        {8.345, 2, 8.35},        {1234.5678, 2, 1234.57},
        {-1.005, 2, -1.01},      {-0.285, 2, -0.29},
        {-2.125, 2, -2.13},      {-2.675, 2, -2.68},
        {0.5, 0, 1.0},           {1.5, 0, 2.0},
        {2.5, 0, 3.0},           {-0.5, 0, -1.0},
        {-2.5, 0, -3.0},         {0.4999, 0, 0.0},
        {1.0049999, 2, 1.0},     {0.994999, 2, 0.99},
        {9.995, 2, 10.0},        {-9.995, 2, -10.0},
        {99.995, 2, 100.0},      {0.0005, 3, 0.001},
        {1.23456789, 4, 1.2346}, {1e-20, 2, 0.0},
        {3.0, 2, 3.0},           {0.1 + 0.2, 2, 0.3},
        {1234.0, -2, 1200.0},    {1250.0, -2, 1300.0},
        {-1250.0, -2, -1300.0},  {49.0, -2, 0.0},
        {50.0, -2, 100.0},       {123456789012.345, 2, 123456789012.35},
        {1e17, 2, 1e17},         {0.15, 1, 0.2},
        {0.35, 1, 0.4},          {0.45, 1, 0.5},
    };
    for (const auto& c : cases) EXPECT_EQ(XROUND(c.value, c.decimals), c.want) << c.value << " @" << c.decimals;
}

TEST(Xround, NoNegativeZeroAndNonFinite) {
    // Minus zero equals zero in a comparison, so only the sign bit can show that a tiny negative
    // amount lost its sign.
    EXPECT_FALSE(std::signbit(XROUND(-0.001, 2)));
    EXPECT_FALSE(std::signbit(XROUND(-0.0, 2)));
    EXPECT_TRUE(std::isnan(XROUND(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_EQ(XROUND(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
}

TEST(Xround, DecimalsCappedAt16) { EXPECT_EQ(XROUND(0.12345678901234567, 20), XROUND(0.12345678901234567, 16)); }

// Sums of rounded amounts stay exact multiples of a grosz when rounded again.
TEST(Xround, RepeatedRoundingIsStable) {
    double sum = 0;
    // Adding 0.01 a thousand times without rounding would let the binary error grow; rounding at
    // each step keeps the sum on whole cents, and it ends at exactly 10.
    for (int i = 0; i < 1000; ++i) sum = XROUND(sum + 0.01, 2);
    EXPECT_EQ(sum, 10.0);
    for (double v : {0.07, 1.1, 2.675, 1e9 + 0.01}) EXPECT_EQ(XROUND(XROUND(v, 2), 2), XROUND(v, 2));
}

// Both sides are rounded, to two decimals by default, before they are compared. So 0.004 equals 0
// while 0.006 counts as 0.01, and 1.005 equals 1.01. A third argument sets the decimals: at one
// decimal 1.05 becomes 1.1 and differs from 1.0.
TEST(MoneyCompare, EqGtGe) {
    EXPECT_TRUE(hr::EQ(0.004, 0));
    EXPECT_FALSE(hr::EQ(0.006, 0));
    EXPECT_TRUE(hr::EQ(0.1 + 0.2, 0.3));
    EXPECT_TRUE(hr::EQ(1.005, 1.01));
    EXPECT_TRUE(hr::EQ(-1.005, -1.01));
    EXPECT_FALSE(hr::GT(0.1 + 0.2, 0.3));
    EXPECT_TRUE(hr::GE(0.1 + 0.2, 0.3));
    EXPECT_TRUE(hr::GT(0.006, 0));
    EXPECT_FALSE(hr::GT(0.004, 0));
    EXPECT_TRUE(hr::GE(-0.004, 0));
    EXPECT_FALSE(hr::GE(-0.006, 0));
    EXPECT_TRUE(hr::EQ(1.4, 1.0, 0));
    EXPECT_TRUE(hr::EQ(1.04, 1.0, 1));
    EXPECT_FALSE(hr::EQ(1.05, 1.0, 1));
}

TEST(MoneyCompare, NRoundsToDecimals) {
    EXPECT_EQ(hr::N(2.125), 2.13);
    EXPECT_EQ(hr::N(2.5, 0), 3.0);
    EXPECT_EQ(hr::N(2.5, -3), 3.0);  // no decimals, not hundreds
    EXPECT_EQ(hr::N(1.23456, 3), 1.235);
}

// The count is rounded, not cut: 1.005 gives 101. The case of 999999999999 needs more than 32
// bits. Values that cannot be counted, such as 1e30 or NaN, give a result that tests false.
TEST(MoneyCompare, Hundredths) {
    EXPECT_EQ(hr::to_hundredths(12345.67), 1234567);
    EXPECT_EQ(hr::to_hundredths(1.005), 101);
    EXPECT_EQ(hr::to_hundredths(-0.285), -29);
    EXPECT_EQ(hr::to_hundredths(9999999999.99), 999999999999);
    EXPECT_EQ(hr::to_hundredths(0.0), 0);
    EXPECT_FALSE(hr::to_hundredths(1e30));
    EXPECT_FALSE(hr::to_hundredths(std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
