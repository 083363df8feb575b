/*
 * Checks decimal rounding, the conversion of numbers to fixed-width text and back, and arithmetic
 * on Num, a value carried together with its display shape: a width and a count of decimals. The
 * str tests build on the same halves-away rule as the rounding tests and add padding, widening and
 * asterisks. The val and arithmetic tests also check the shape of a result, because that shape
 * decides how it prints later. Settings supplies the decimals of quotients and moduli, and of
 * printed numbers once fixed is set.
 */
#include "runtime/format/number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using namespace rt::fmt;

TEST(NumberRounding, HalvesAwayFromZeroOnTheDecimalValue) {
    // Each of these lies just below the half in binary; the decimal value decides.
    struct Case {
        double v;
        int dec;
        const char* text;
    } cases[] = {
        {0.285, 2, "0.29"},
        {-0.285, 2, "0.29"},
        {2.125, 2, "2.13"},
        {1.015, 2, "1.02"},
        {8.345, 2, "8.35"},
        {1.0049999, 2, "1.00"},
        {0.5, 0, "1"},
        {1.5, 0, "2"},
        {0.45, 1, "0.5"},
        {1e-9, 2, "0.00"},
        {0.005, 2, "0.01"},
        {0.0049, 2, "0.00"},
        {9.995, 2, "10.00"},
        {999999.995, 2, "1000000.00"},
        {123456789.125, 2, "123456789.13"},
        {0, 3, "0.000"},
        {7, 0, "7"},
    };
    for (const auto& c : cases) {
        bool neg = false;
        // The digits come back without a sign, which is reported through neg: -0.285 yields "0.29"
        // and true.
        EXPECT_EQ(round_digits(c.v, c.dec, &neg), c.text) << c.v;
        EXPECT_EQ(neg, c.v < 0) << c.v;
    }
}

TEST(NumberRounding, AgreesWithIntegerRoundingOfDecimalValues) {
    // k / 1000 is the double nearest to a three-decimal value; rounded to two decimals it must be (k + 5) / 10
    // hundredths, halves included, whichever internal path the value takes.
    std::uint64_t seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        // The fixed seed gives the same values on each run; the shift below drops the low bits,
        // which repeat with short periods in a generator modulo 2^64.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        std::int64_t k = static_cast<std::int64_t>((seed >> 20) % 2000000000000ULL);
        if (i % 3 == 0) k = k / 10 * 10 + 5;  // plenty of exact halves
        if (i % 7 == 0) k = -k;
        double v = static_cast<double>(k) / 1000.0;
        // Working on the magnitude sends halves away from zero for both signs: k = 1235 becomes
        // 1240, then 124 hundredths, printed as "1.24".
        std::int64_t h = (k < 0 ? -k : k) + 5;
        h /= 10;
        std::string expect = std::to_string(h / 100) + "." + std::to_string(h % 100 / 10) + std::to_string(h % 10);
        bool neg = false;
        ASSERT_EQ(round_digits(v, 2, &neg), expect) << k;
        // A negative value that rounds to 0.00 must not report a sign: k = -4 gives h = 9 / 10 =
        // 0.
        ASSERT_EQ(neg, k < 0 && h != 0) << k;
    }
}

TEST(NumberRounding, ArithmeticArtefactsDoNotLeak) {
    // 0.1 + 0.2 is 0.30000000000000004, 1.1 * 3 is 3.3000000000000003; 0.15 * 1.5 is 0.22499999999999998 and
    // 0.09 * 7.5 is 0.6749999999999999 although the amounts are 0.225 and 0.675: halves all the same.
    EXPECT_EQ(str(0.1 + 0.2, 20, 17), " 0.30000000000000000");
    EXPECT_EQ(str(1.1 * 3, 6, 2), "  3.30");
    EXPECT_EQ(str(0.15 * 1.5, 6, 2), "  0.23");
    EXPECT_EQ(str(-(0.15 * 1.5), 6, 2), " -0.23");
    EXPECT_EQ(str(0.09 * 7.5, 6, 2), "  0.68");
    EXPECT_EQ(str(22.0 / 7, 25, 15), "        3.142857142857143");  // decimals past 15 digits: the 16th shown
    EXPECT_EQ(round_half_away(0.15 * 1.5, 2), 0.23);
    EXPECT_EQ(round_half_away(0.05 * 0.7, 2), 0.04);
}

TEST(NumberRounding, RoundHalfAwayGivesTheNearestDouble) {
    EXPECT_EQ(round_half_away(1.005, 2), 1.01);
    EXPECT_EQ(round_half_away(-1.005, 2), -1.01);
    EXPECT_EQ(round_half_away(2.675, 2), 2.68);
    // Negative decimals round to the left of the point: -2 means hundreds, so 1250 is an exact
    // half and goes to 1300, while 49 falls to 0.
    EXPECT_EQ(round_half_away(1234.5678, -2), 1200);
    EXPECT_EQ(round_half_away(1250, -2), 1300);
    EXPECT_EQ(round_half_away(-1250, -2), -1300);
    EXPECT_EQ(round_half_away(49, -2), 0);
    EXPECT_EQ(round_half_away(50, -2), 100);
    EXPECT_EQ(round_half_away(0.0004, 3), 0);
    // EXPECT_EQ cannot tell -0.0 from 0.0, so the sign bit is checked separately.
    EXPECT_FALSE(std::signbit(round_half_away(-0.0004, 3)));
    EXPECT_EQ(round_half_away(1e300, 2), 1e300);
    EXPECT_TRUE(std::isnan(round_half_away(std::nan(""), 2)));
}

TEST(Str, WidthsDecimalsAndOverflow) {
    EXPECT_EQ(str(-0.004, 6, 2), "  0.00");  // a negative value rounding to zero shows no sign
    EXPECT_EQ(str(-0.0, 5), "    0");
    EXPECT_EQ(str(12, 0), "        12");  // width below 1 means 10
    EXPECT_EQ(str(12, -3), "        12");
    EXPECT_EQ(str(1.5, 5, -1), "    2");  // negative decimals mean none
    EXPECT_EQ(str(0.5, 3, 2), "***");     // "0.50" does not fit three places
    EXPECT_EQ(str(-99.5, 3), "***");      // "-100"
    EXPECT_EQ(str(-99.4, 3), "-99");
    // Infinity and NaN have no digits to show, so they fill the width with asterisks like a number
    // that is too wide.
    EXPECT_EQ(str(std::numeric_limits<double>::infinity(), 4), "****");
    EXPECT_EQ(str(std::nan(""), 6, 2), "******");
    EXPECT_EQ(str(1e15, 17), " 1000000000000000");
}

TEST(Str, OneArgumentUsesTheValuesShape) {
    Settings s;
    EXPECT_EQ(str(Num{4500, {10, 2}}, s), "   4500.00");  // a field N(10,2)
    EXPECT_EQ(str(Num{-2500, {10, 2}}, s), "  -2500.00");
    EXPECT_EQ(str(Num{5, {3, 0}}, s), "  5");
    EXPECT_EQ(str(Num{123456, {3, 0}}, s), "123456");  // wider than its width: widened, never asterisks
    // Automatic width: ten places, twenty once more than ten are needed.
    EXPECT_EQ(str(Num{-1234567890.0, {0, 0}}, s), "-1234567890");
    // The integer digits decide, not the minus: the ten digits above still print 11 characters
    // wide, while eleven digits move to twenty places.
    EXPECT_EQ(str(Num{-12345678901.0, {0, 0}}, s), "        -12345678901");
    // Decimals come on top of the automatic width: 20 places, the point and two decimals make 23
    // characters.
    EXPECT_EQ(str(Num{1e10, {0, 2}}, s), "         10000000000.00");
    EXPECT_EQ(str(Num{12345678901.0, literal_fmt("12345678901")}, s), " 12345678901");  // a literal's own width
    EXPECT_EQ(str(Num{2.5, {0, 1}}, s), "         2.5");
}

TEST(Str, SetFixedShowsSetDecimals) {
    Settings s;
    s.fixed = true;
    s.decimals = 3;
    EXPECT_EQ(str(Num{5, {0, 0}}, s), "         5.000");
    // A shape of {10, 2} has 10 - 3 = 7 integer places; the point and three decimals add 4, so the
    // text is 11 wide.
    EXPECT_EQ(str(Num{4500, {10, 2}}, s), "   4500.000");  // the integer places of the field stay
    EXPECT_EQ(str(Num{1.23456, {0, 5}}, s), "         1.235");
    EXPECT_EQ(str_trimmed(Num{2, {0, 0}}, s), "2.000");
    s.decimals = 0;
    EXPECT_EQ(str(Num{4500.5, {10, 2}}, s), "   4501");
}

TEST(Str, StrZeroAndTrimmed) {
    Settings s;
    EXPECT_EQ(strzero(0, 4), "0000");
    // The zeros go between the minus and the digits, and the sign counts towards the width of 5.
    EXPECT_EQ(strzero(-0.5, 5, 1), "-00.5");
    EXPECT_EQ(strzero(12345, 3), "***");
    EXPECT_EQ(strzero(-5, 2), "-5");
    EXPECT_EQ(str_trimmed(Num{1234.5, {0, 2}}, s), "1234.50");
    EXPECT_EQ(str_trimmed(Num{-0.001, {0, 2}}, s), "0.00");
    EXPECT_EQ(str_trimmed(Num{3, {10, 0}}, s), "3");
}

TEST(Val, ShapeFollowsTheText) {
    struct Case {
        const char* text;
        double v;
        // The width is normally the length of the text, blanks included, and the decimals are the
        // characters after the first point: "  -3.7  " is 8 long with "7  " after the point, hence
        // {8, 3}. A whole number above 2147483647, the largest 32-bit signed integer, gets width
        // 20 instead.
        NumFmt fmt;
    } cases[] = {
        {"12.50", 12.5, {5, 2}},
        {"  -3.7  ", -3.7, {8, 3}},
        {"1e3", 1, {3, 0}},
        {"abc", 0, {3, 0}},
        {"", 0, {0, 0}},
        {".5", 0.5, {2, 1}},
        {"-0", 0, {2, 0}},
        {"+7", 7, {2, 0}},
        {"-", 0, {1, 0}},
        {".", 0, {1, 0}},
        {"1.2.3", 1.2, {5, 3}},
        {"  ", 0, {2, 0}},
        {"2147483647", 2147483647, {10, 0}},
        {"2147483648", 2147483648.0, {20, 0}},
        {"-99999999999.5", -99999999999.5, {14, 1}},
    };
    for (const auto& c : cases) {
        // Reading stops at the first character that cannot continue a plain decimal number, so
        // "1e3" gives 1 and "1.2.3" gives 1.2.
        Num n = val(c.text);
        EXPECT_EQ(n.value, c.v) << c.text;
        EXPECT_EQ(n.fmt, c.fmt) << c.text;
        if (c.v == 0) {
            EXPECT_FALSE(std::signbit(n.value)) << c.text << " gives no negative zero";
        }
    }
}

TEST(Literal, DecimalsOfTheLiteral) {
    // Width 0 stands for the automatic width, so a short literal passes on just its count of
    // decimals.
    EXPECT_EQ(literal_fmt("123"), (NumFmt{0, 0}));
    EXPECT_EQ(literal_fmt("0.00"), (NumFmt{0, 2}));
    EXPECT_EQ(literal_fmt("1."), (NumFmt{0, 0}));
    EXPECT_EQ(literal_fmt(".125"), (NumFmt{0, 3}));
}

TEST(Arithmetic, ShapesOfResults) {
    Settings s;
    Num a{1.5, {0, 1}}, b{2.25, {0, 2}}, field{100, {10, 2}}, i{7, {0, 0}};
    // Sums and differences keep the larger count of decimals, products add the counts: 1 + 2 = 3.
    EXPECT_EQ(add(a, b).fmt, (NumFmt{0, 2}));
    EXPECT_EQ(sub(i, a).fmt, (NumFmt{0, 1}));
    EXPECT_EQ(add(field, i).fmt, (NumFmt{0, 2}));  // the field's width does not travel
    EXPECT_EQ(mul(a, b).fmt, (NumFmt{0, 3}));
    EXPECT_EQ(mul(a, b).value, 3.375);
    EXPECT_EQ(div(i, Num{7, {0, 0}}, s).fmt, (NumFmt{0, 2}));  // even a whole quotient shows SET DECIMALS
    EXPECT_EQ(power(i, Num{2, {0, 0}}, s).value, 49);
    EXPECT_EQ(modulo(Num{7.5, {0, 1}}, Num{2, {0, 0}}, s).fmt, (NumFmt{0, 2}));
    EXPECT_EQ(modulo(Num{7.5, {0, 1}}, Num{2, {0, 0}}, s).value, 1.5);
    EXPECT_EQ(negate(field).fmt, field.fmt);
    // A plain minus on zero would give -0.0, which compares equal to 0 and shows up just in the
    // sign bit.
    EXPECT_FALSE(std::signbit(negate(Num{0, {}}).value));
    s.decimals = 4;
    EXPECT_EQ(div(i, Num{3, {0, 0}}, s).fmt, (NumFmt{0, 4}));
    EXPECT_EQ(mod(i, Num{3, {0, 0}}, s).fmt, (NumFmt{0, 4}));
    EXPECT_EQ(descend(Num{4500, {10, 2}}, s).fmt, (NumFmt{0, 4}));
}

TEST(Arithmetic, NumericFunctions) {
    Settings s;
    EXPECT_EQ(int_(Num{-0.5, {0, 1}}).value, 0);
    EXPECT_FALSE(std::signbit(int_(Num{-0.5, {0, 1}}).value));
    EXPECT_EQ(int_(Num{1e15 + 0.5, {0, 1}}).value, 1e15);
    EXPECT_EQ(round(Num{2.5, {0, 1}}, -1).value, 0);  // 2.5 to tens
    EXPECT_EQ(round(Num{5, {0, 0}}, -1).value, 10);
    EXPECT_EQ(round(Num{1.23456, {0, 5}}, 3).fmt, (NumFmt{0, 3}));
    EXPECT_EQ(mod(Num{6, {}}, Num{3, {}}, s).value, 0);
    EXPECT_EQ(mod(Num{-6, {}}, Num{3, {}}, s).value, 0);  // no "3" for an exact multiple
    // A negative dividend wraps into the divisor's range: -0.5 + 2 = 1.5, where std::fmod would
    // give -0.5.
    EXPECT_EQ(mod(Num{-0.5, {0, 1}}, Num{2, {}}, s).value, 1.5);
    EXPECT_EQ(abs(Num{-3, {5, 0}}).value, 3);
    EXPECT_EQ(abs(Num{-3, {5, 0}}).fmt, (NumFmt{5, 0}));
    EXPECT_EQ(descend(Num{-999999.99, {13, 2}}, s).value, 999999.99);
}

}  // namespace

namespace {

TEST(Val, DigitsBeyondADouble) {
    using namespace rt::fmt;
    // A 1 with 400 zeros exceeds the largest double, about 1.8e308, so val gives infinity and str
    // then prints asterisks.
    std::string big = "1" + std::string(400, '0');
    EXPECT_TRUE(std::isinf(val(big).value));
    EXPECT_EQ(str(val(big).value, 5), "*****");
    std::string tiny = "0." + std::string(400, '0') + "1";
    EXPECT_EQ(val(tiny).value, 0);
    // The value underflows to zero, yet the shape still counts 400 zeros and the final 1.
    EXPECT_EQ(val(tiny).fmt.decimals, 401);
}

}  // namespace
