// The older text form of KEDU 1.3 (ISO-8859-2, CR LF lines, fixed-width number fields). Nothing in the module
// writes it any more; it is kept with its number and date fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format/date.hpp"

namespace hr {

using Kedu13Lines = std::vector<std::string>;  // code page 852

// The file head and foot, each written in one piece; true when every byte was written.
bool ZAPBEG(int fd);
bool ZAPEND(int fd);
// Each line with its Polish letters in ISO-8859-2, followed by CR LF; true when every byte was written.
bool ZAPBLO(int fd, const Kedu13Lines& lines);

// Block wrappers appending to `output`: "<name>", the lines, "</name>"; DIPL and DAU add two lines of sixteen "0"
// and one of "00" before their end tag.
void BLOK(std::string_view name, const Kedu13Lines& lines, Kedu13Lines& output);
void BLODIPL(const Kedu13Lines& lines, Kedu13Lines& output);
void BLODAU(const Kedu13Lines& lines, Kedu13Lines& output);

// Number fields, rounded half away from zero on the decimal value.
// LICZBA0: "-" for a negative n, then the hundredths of |n| zero-filled on the left to the width (sign included).
std::string LICZBA0(double n, int width);
// LICZBA1: "-" for a negative n and |n| x 10^decimals as a whole number, blanks on the right to the width; a zero
// gives blanks unless keep_zero. LICZBA2: the same, blanks on the left.
std::string LICZBA1(double n, int width, int decimals = 2, bool keep_zero = false);
std::string LICZBA2(double n, int width, int decimals = 2, bool keep_zero = false);
// LICZET: a work-time fraction as three digits of numerator and three of denominator ("001002" for one half);
// six blanks for zero. A fraction that does not come out in thousandths, thirds or sixths warns with the
// employee's surname and gives six blanks.
std::string LICZET(double fraction);
// "DDMMYYYY" and "DDMM"; blanks for the empty date.
std::string DOBRADATA(rt::Date d);
std::string D2DDMM(rt::Date d);

}  // namespace hr
