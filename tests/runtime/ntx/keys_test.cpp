// Key bytes of numbers, dates and logicals, and the key order.
#include "runtime/ntx/ntx.hpp"
#include "runtime/text/codepage.hpp"

#include <gtest/gtest.h>

using namespace rt::ntx;
using rt::operator""_cp;

namespace {

struct NumCase {
    double value;
    int size, dec;
    const char* key;
};

// Stored keys of PRPENN.NTX (N 10,2), PRDPEN.NTX (N 13,2), PRETAT.NTX (N 5,3) and STR() edge cases.
const NumCase kNumbers[] = {
    {-999999.99, 10, 2, ",######.##"},
    {-4400, 10, 2, ",,,((,,.,,"},
    {-2500, 10, 2, ",,,*',,.,,"},
    {-150.25, 10, 2, ",,,,+',.*'"},
    {-0.01, 10, 2, ",,,,,,,.,+"},
    {0, 10, 2, "0000000.00"},
    {0.01, 10, 2, "0000000.01"},
    {2.68, 10, 2, "0000002.68"},
    {4500, 10, 2, "0004500.00"},
    {9999999.99, 10, 2, "9999999.99"},
    {-9999999.99, 13, 2, ",,,#######.##"},
    {-4499.99, 13, 2, ",,,,,,((##.##"},
    {-2850.75, 13, 2, ",,,,,,*$',.%'"},
    {999999.99, 13, 2, "0000999999.99"},
    {1.0 / 3, 5, 3, "0.333"},
    {2.0 / 3, 5, 3, "0.667"},
    {1.5, 5, 3, "1.500"},
    // halves away from zero on the decimal value, not the binary one
    {4500.005, 10, 2, "0004500.01"},
    {1234.565, 10, 2, "0001234.57"},
    {100.005, 10, 2, "0000100.01"},
    {-2.675, 10, 2, ",,,,,,*.&$"},
    // too wide: asterisks, which sort before every number
    {100000000, 10, 2, "**********"},
    {12.5, 5, 3, "*****"},
    {-1000000, 10, 2, "**********"},
    // a negative value that rounds to zero is zero
    {-0.001, 10, 2, "0000000.00"},
    {42, 4, 0, "0042"},
    {-42, 4, 0, ",,(*"},
};

TEST(NtxKeys, NumericKeysAreStrWithTheNegativeDigitsTurned) {
    for (const auto& c : kNumbers) {
        EXPECT_EQ(numeric_key(c.value, c.size, c.dec), c.key) << c.value << " " << c.size << "," << c.dec;
        if (c.key[0] != '*' && c.value != -0.001) {
            EXPECT_NEAR(numeric_key_value(c.key), c.value, 0.006) << c.key;
        }
    }
    EXPECT_EQ(numeric_key_from_str("   -150.25"), ",,,,+',.*'");
    EXPECT_EQ(numeric_key_from_str("  4500.00"), "004500.00");
    EXPECT_EQ(numeric_key_from_str("*****"), "*****");
}

TEST(NtxKeys, NumericKeysSortByValue) {
    std::vector<double> values = {-999999.99, -4400, -2500.5, -150.25, -1, -0.01, 0, 0.01, 1, 99.5, 4500, 9999999.99};
    for (std::size_t i = 1; i < values.size(); ++i) {
        auto a = numeric_key(values[i - 1], 10, 2), b = numeric_key(values[i], 10, 2);
        EXPECT_LT(compare_keys(KeyType::Numeric, a, b), 0) << values[i - 1] << " " << values[i];
    }
    EXPECT_LT(compare_keys(KeyType::Numeric, numeric_key(1e12, 10, 2), numeric_key(-999999.99, 10, 2)), 0);
}

TEST(NtxKeys, DatesAndLogicals) {
    EXPECT_EQ(date_key("20240229"), "20240229");
    EXPECT_EQ(date_key(""), "        ");
    EXPECT_EQ(date_key("        "), "        ");
    EXPECT_LT(compare_keys(KeyType::Date, date_key(""), date_key("19000101")), 0);
    EXPECT_EQ(logical_key(true), "T");
    EXPECT_EQ(logical_key(false), "F");
    EXPECT_LT(compare_keys(KeyType::Logical, "F", "T"), 0);
}

TEST(NtxKeys, CharacterKeysFollowTheCollationOthersTheBytes) {
    // Ł after every L, capitals before small letters; by bytes 'a' (0x61) < 'Ł' (0x9D) the other way round
    EXPECT_GT(compare_keys(KeyType::Character, "Łoś"_cp, "Lz"_cp), 0);
    EXPECT_LT(compare_keys(KeyType::Character, "NOWAK", "Nowak"), 0);
    EXPECT_LT(compare_keys(KeyType::Character, "Żak"_cp, "van"_cp), 0);
    EXPECT_GT(compare_keys(KeyType::Numeric, "\x9D", "a"), 0);
    EXPECT_LT(compare_keys(KeyType::Character, "AB", "ABC"), 0);
    EXPECT_EQ(compare_keys(KeyType::Date, "20240101", "20240101"), 0);
}

TEST(NtxKeys, PageCapacityFollowsTheReferenceFormula) {
    struct {
        int size, max;
    } cases[] = {{1, 90},  {3, 76},  {5, 66},  {6, 62},  {8, 54},  {10, 50}, {13, 42},
                 {15, 38}, {25, 28}, {40, 18}, {41, 18}, {43, 18}, {100, 8}, {256, 2}};
    for (auto c : cases) EXPECT_EQ(max_keys_for(c.size), c.max) << c.size;
}

}  // namespace
