// The parts of a form template that are pure text work: the fields split out of the settings, the control codes of
// a line (ZNAKI) turned into printer bytes and put before their columns, a value written over a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hr {

// One field of a template: expression, picture, line (record number of the form line), column (from 1) and kind
// ("SPE", "EMP" or anything else for a plain field).
struct FormField {
    std::string expr;
    std::string picture;
    int line = 0;
    int col = 0;
    std::string kind;
};

// The n-th CHR(1)-terminated part of a text ("" beyond the last).
std::string form_part(std::string_view text, int n);
// The n-th 3-character group as a number (0 when missing or not a number).
int form_group_number(std::string_view text, int n);
// Fields 1..count out of F_ZM, F_PI, F_WI, F_KO and F_DR; kinds padded to 3 characters.
std::vector<FormField> split_form_fields(int count, std::string_view zm, std::string_view pi, std::string_view wi,
                                         std::string_view ko, std::string_view dr);

// EXCODENUM: a form control code (the 4 characters after the column, trailing blanks cut) as printer bytes. Two
// leading blanks: the printer code numbered by the byte value of the third character. Otherwise the printer code
// numbered by the byte value of the first character followed by the code's remaining characters (the size and
// density bytes of "~~SF", the colour bytes of "~~CF"); a token result is padded with blanks to 8 characters. An
// empty printer code gives nothing, its parameter bytes included.
std::string EXCODENUM(std::string_view code);

// The control codes of one line: each ZNAKI entry (3-digit column from 1, 4-character code) up to a column of 0,
// inserted before its column, shifted right by the codes inserted before it. A code equal to the new-page code is
// left out and reported through `new_page`.
std::string insert_form_codes(std::string line, std::string_view znaki, bool& new_page);

// A value written over a line from column `col` (from 1); the line keeps its length.
void overwrite_form_line(std::string& line, int col, std::string_view value);

}  // namespace hr
