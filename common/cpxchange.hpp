// Conversion of the Polish letters and the two box-drawing lines between code page 852 and the other eight-bit
// tables in use where text leaves the system (Windows, e-mail, dot-matrix printers).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hr {

// Table numbers of CPXCHANGE.
enum CpTable : int {
    kCpWin1250 = 1,
    kCp852 = 2,
    kCpOverstrike = 3,  // plain letter, backspace, mark: a printer overstrikes the letter
    kCpAscii = 4,
    kCpIso8859_2 = 5,
    kCpMazovia = 6,
};

// Converts text from table `from` to table `to` (1..6). `to` 0 (or an empty text) returns the text unchanged.
// *added receives the number of bytes added (only table 3 adds). Other table numbers throw std::invalid_argument.
std::string CPXCHANGE(std::string_view text, int from, int to, std::ptrdiff_t* added = nullptr);

// The table itself (positions 1..20: ą ć ę ł ń ó ś ź ż ─ │ Ą Ć Ę Ł Ń Ó Ś Ź Ż), for callers that print it.
unsigned char cpxchange_table_byte(int table, int position);

}  // namespace hr
