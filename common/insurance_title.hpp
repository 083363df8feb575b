// The six-character insurance title code: the four characters of the insurer's title, then the pension digit and
// the disability digit. The employee card, the table upgrade and the insurance forms all build it here.
#pragma once

#include <string>
#include <string_view>

namespace hr {

// Fifth character: "1" for a pensioner (EMERYT "T"), "2" for a disability pensioner ("R"), otherwise "0".
char pension_digit(std::string_view emeryt);
// Sixth character from the disability code (the degree codes of the disability history): "0" without a degree
// (0 or a code outside 1..7), "4" for code 7, otherwise 4 minus the code, codes 4 to 6 first reduced by 3
// (1 and 4 give "3", 2 and 5 give "2", 3 and 6 give "1").
char disability_digit(int code);
// The first four characters of `title` (padded with blanks) followed by the two digits.
std::string insurance_title_code(std::string_view title, std::string_view emeryt, int disability_code);

}  // namespace hr
