// Functions that catalogue rows call by name in their keys and fills.
#pragma once

#include <string_view>

namespace hr {

// Whether a two-letter country code is on the European Union list the customer catalogue marks its countries by
// (the list keeps GB: the fill only marks rows of tables made before the field existed).
bool TOUE(std::string_view code);

}  // namespace hr
