// The sixteen Polish provinces with their one-letter codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/get/get.hpp"

namespace hr {

// The names, each padded to 20 characters, in list order.
const std::vector<std::string>& GETWOJ();
// The codes in the same order.
const std::vector<std::string>& GETWOJR();
// For a one-character value the (padded) name of that code; otherwise the code of that name (padded to 20
// before the look-up); "" when absent.
std::string JAKIEWOJ(std::string_view value);

// The province pick list for an input field: shows the names with the field's current province highlighted;
// a choice puts the padded name into the field (drawn again). The chosen position, or 0.
int PODAJWOJEW(rt::Get& field);

}  // namespace hr
