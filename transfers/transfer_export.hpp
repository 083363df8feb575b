// The transfer list's export to the bank files and the small helpers of the transfer records.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "runtime/xbase/value.hpp"

namespace hr {

// PREPPRZ: in every text item of every record runs of blanks become one blank and the text is trimmed. The
// records are changed in place (the export relies on it).
void PREPPRZ(const rt::Value& transfers);

// CONV: runs the writer of the standard assigned to the bank of the first transfer; the count written (0 when the
// bank has no standard).
int CONV(const rt::Value& transfers, const rt::Value& mode = {}, const rt::Value& extra = {});

// PRZTOFILE: the export. With mode 1 every run of consecutive transfers of the same payer bank and account is
// prepared and written on its own; otherwise the whole list is one run. Ends with the number written.
int PRZTOFILE(const rt::Value& transfers, const rt::Value& mode = {}, const rt::Value& extra = {});

// TRANSFDEC: the amount through the picture; with `swap` commas become points and the decimal point a comma.
std::string TRANSFDEC(double amount, std::string_view picture, bool swap);

// SEEKACCOUNT: the longest run of digits and dashes (the first of equal ones) and the rest of the text (what was
// before it, a blank, what was after it); both empty for a text without digits.
std::pair<std::string, std::string> SEEKACCOUNT(std::string_view text);

// LONG2SHORT: the first n lines of the text at the width, each padded to the width, one after another.
std::string LONG2SHORT(std::string_view text, int width, int n);

}  // namespace hr
