#include "catalog/tables/row_functions.hpp"

#include <array>

namespace hr {

namespace {

constexpr std::array<std::string_view, 28> kUnion = {"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR",
                                                     "GR", "ES", "IE", "LT", "LU", "LV", "MT", "NL", "DE", "PL",
                                                     "PT", "RO", "SK", "SI", "SE", "HU", "GB", "IT"};

}  // namespace

bool TOUE(std::string_view code) {
    for (std::string_view c : kUnion)
        if (c == code) return true;
    return false;
}

}  // namespace hr
