// Look-ups in the country table (KRAJP): a country's code from its name, its name and its citizenship from its code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hr {

// The two-letter code of a country name in any case ("PL" for "POLSKA" without opening anything), two blanks when
// not found. A name of 15 characters (a stored one, cut to that width) that names no country finds the first
// beginning with it.
std::string PODAJKODKR(std::string_view name);
// The country name of a code (either case) cut (or padded) to `width`, blanks when not found.
std::string PODAJOPISKR(std::string_view code, int width);
// The citizenship text of a code cut (or padded) to `width`, blanks when not found.
std::string PODAJOBYWKR(std::string_view code, int width);

struct Country {
    std::string code, name;  // as stored
};
// Every country of the table in its order; empty when there is no table.
std::vector<Country> country_list();

}  // namespace hr
