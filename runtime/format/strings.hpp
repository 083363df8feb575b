// The runtime's string functions on code page 852 bytes (one byte, one character). Positions and lengths are the
// xBase ones: 1-based starts, out-of-range arguments clamp rather than fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/format/settings.hpp"

namespace rt::fmt {

// SUBSTR(s, start [, count]): start 0 counts as 1, a negative start counts from the end (-2 = the last two, before
// the beginning = from the first), a start past the end or a count below 1 gives "".
std::string substr(std::string_view s, std::int64_t start);
std::string substr(std::string_view s, std::int64_t start, std::int64_t count);
std::string left(std::string_view s, std::int64_t n);   // n <= 0 -> ""
std::string right(std::string_view s, std::int64_t n);  // n <= 0 -> ""

// AT / RAT: 1-based position of the first / last occurrence, 0 when absent or when `needle` is empty.
std::size_t at(std::string_view needle, std::string_view hay);
std::size_t rat(std::string_view needle, std::string_view hay);
// The $ operator: needle occurs in hay; an empty needle is never contained.
bool contains(std::string_view needle, std::string_view hay);

// STRTRAN(s, search [, replace [, start [, count]]]): replaces the occurrences from the start-th on, at most `count`
// of them (count < 0: all). An empty search returns s; start < 1 returns ""; count 0 replaces nothing.
std::string strtran(std::string_view s, std::string_view search, std::string_view replace = {}, std::int64_t start = 1,
                    std::int64_t count = -1);
// STUFF(s, start, delete, insert): start clamps to 1..len+1, delete to what is left.
std::string stuff(std::string_view s, std::int64_t start, std::int64_t del, std::string_view insert);

// PADR / PADL / PADC to n bytes with a fill byte; a longer text is cut to its first n bytes (all three). n <= 0 -> "".
std::string padr(std::string_view s, std::int64_t n, char fill = ' ');
std::string padl(std::string_view s, std::int64_t n, char fill = ' ');
std::string padc(std::string_view s, std::int64_t n, char fill = ' ');  // the odd byte of fill goes right

// TRIM/RTRIM remove trailing blanks (0x20 only); LTRIM removes leading blanks, tabs, CR and LF; ALLTRIM both.
std::string_view rtrim(std::string_view s);
std::string_view ltrim(std::string_view s);
std::string_view alltrim(std::string_view s);
// Blanks (0x20) only, both sides: for fixed-width fields and names, where a tab is data.
std::string trim_blanks(std::string_view s);
// ALLTRIM and RTRIM as strings of their own.
inline std::string trimmed(std::string_view s) { return std::string(alltrim(s)); }
inline std::string rtrimmed(std::string_view s) { return std::string(rtrim(s)); }

std::string replicate(std::string_view s, std::int64_t n);  // n <= 0 -> ""
std::string space(std::int64_t n);                          // n <= 0 -> ""

// text - text: the left text with its trailing blanks moved to the end of the result ("A  " - "B" = "AB  ").
std::string minus(std::string_view a, std::string_view b);

// DESCEND of text: every byte b becomes 256 - b (0 stays 0). Its own inverse.
std::string descend(std::string_view s);

// EMPTY of text: only blanks, tabs, CR and LF (CHR(0) is not empty).
bool empty_text(std::string_view s);

// Text comparison with the collation of code page 852 (rt::collate_compare).
// compare(): <0, 0, >0 as the =, <, <=, >, >= operators see it. EXACT off: once the shorter length matches, a left
// text that is longer than the right one is equal ("ABC" = "AB", "X" = ""), a shorter left one is smaller.
// EXACT on: trailing blanks of the longer text are ignored and then a proper prefix is smaller.
int compare(std::string_view a, std::string_view b, bool exact);
inline int compare(std::string_view a, std::string_view b, const Settings& s) { return compare(a, b, s.exact); }
// The == operator: identical bytes, whatever EXACT says.
inline bool exact_equal(std::string_view a, std::string_view b) { return a == b; }

// UPPER / LOWER / ISALPHA / ISDIGIT / ISUPPER / ISLOWER of code page 852 (Polish letters included) live in
// runtime/text/codepage.hpp; the IS* functions look at the first byte only and are false for "".
bool isalpha_first(std::string_view s);
bool isdigit_first(std::string_view s);
bool isupper_first(std::string_view s);
bool islower_first(std::string_view s);

}  // namespace rt::fmt
