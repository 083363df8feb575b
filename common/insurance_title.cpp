/*
 * Builds the code by mapping the pension mark and the disability degree to one digit each; title
 * "0110" with "R" and code 5 gives "011022".
 */
#include "common/insurance_title.hpp"

namespace hr {

char pension_digit(std::string_view emeryt) {
    if (emeryt.empty()) return '0';
    switch (emeryt.front()) {
        case 'T': return '1';
        case 'R': return '2';
        default: return '0';
    }
}

char disability_digit(int code) {
    if (code < 1 || code > 7) return '0';
    if (code == 7) return '4';
    if (code > 3) code -= 3;
    return static_cast<char>('0' + (4 - code));
}

std::string insurance_title_code(std::string_view title, std::string_view emeryt, int disability_code) {
    std::string out(title.substr(0, 4));
    // A short title is padded so the digits stay in positions five and six.
    out.resize(4, ' ');
    out += pension_digit(emeryt);
    out += disability_digit(disability_code);
    return out;
}

}  // namespace hr
