// The insurance title code: four characters of the title, the pension digit and the disability digit.
#include <gtest/gtest.h>

#include "common/insurance_title.hpp"

namespace {

TEST(InsuranceTitle, PensionDigit) {
    const std::pair<const char*, char> cases[] = {{"T", '1'}, {"R", '2'}, {"N", '0'},
                                                  {" ", '0'}, {"", '0'},  {"t", '0'}};
    for (const auto& [emeryt, digit] : cases) EXPECT_EQ(hr::pension_digit(emeryt), digit) << '"' << emeryt << '"';
}

// Disability history codes 3, 2, 1 are the degrees "1", "2", "3"; 6, 5, 4 the same degrees of the second scale;
// 7 the degree "4". The digit is the degree; no degree gives 0.
TEST(InsuranceTitle, DisabilityDigitIsTheDegree) {
    const std::pair<int, char> cases[] = {{0, '0'}, {1, '3'}, {2, '2'}, {3, '1'}, {4, '3'}, {5, '2'},
                                          {6, '1'}, {7, '4'}, {8, '0'}, {9, '0'}, {-1, '0'}};
    for (const auto& [code, digit] : cases) EXPECT_EQ(hr::disability_digit(code), digit) << code;
}

TEST(InsuranceTitle, FourCharactersThenTheDigits) {
    struct Case {
        const char* title;
        const char* emeryt;
        int code;
        const char* out;
    };
    const Case cases[] = {
        {"0110", "T", 2, "011012"}, {"0110", "N", 0, "011000"}, {"011012", "N", 0, "011000"},  // recomputed
        {"0411", "R", 5, "041122"}, {"1240", "T", 7, "124014"}, {"01", "N", 3, "01  01"},     {"", "R", 0, "    20"},
    };
    for (const Case& c : cases) EXPECT_EQ(hr::insurance_title_code(c.title, c.emeryt, c.code), c.out) << c.title;
}

}  // namespace
