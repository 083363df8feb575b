// Look-ups in the country table (KRAJP): a country's code from its name, its name and its citizenship from its code.
#pragma once

#include <string>
#include <string_view>

namespace hr {

// The two-letter code of a country name ("PL" for "POLSKA" without opening anything), two blanks when not found.
std::string PODAJKODKR(std::string_view name);
// The country name of a code cut (or padded) to `width`, blanks when not found.
std::string PODAJOPISKR(std::string_view code, int width);
// The citizenship text of a code cut (or padded) to `width`, blanks when not found.
std::string PODAJOBYWKR(std::string_view code, int width);

}  // namespace hr
