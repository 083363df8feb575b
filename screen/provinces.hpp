// The sixteen Polish provinces with their one-letter codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hr {

// The names, each padded to 20 characters, in list order.
const std::vector<std::string>& GETWOJ();
// The codes in the same order.
const std::vector<std::string>& GETWOJR();
// For a one-character value the (padded) name of that code; otherwise the code of that name (padded to 20
// before the look-up); "" when absent.
std::string JAKIEWOJ(std::string_view value);

}  // namespace hr
