// The text path of every printer object: report text in code page 852 converted to the object's character set, cut
// at the printer control tokens ("~~" and a name, 8 characters), the pieces written with text_out and each token
// carried out as a call of the object.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "printing/printer_object.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// Character sets of the printer objects beside the Windows ones.
namespace charset {
inline constexpr int kHtml = 2, kWindowsEe = 238, kOem = 255, kMazovia = 256, kOverstrike = 257;
}

// Code page 852 text in the character set `set`: 255 and 2 unchanged, 256 Mazovia, 257 overstrike accents, any
// other Windows-1250.
std::string to_printer_charset(std::string_view cp852, int set);

struct TextPiece {
    std::string text;
    std::vector<std::string> tokens;
};
// WINCONVERT: the text before each run of tokens, with the tokens of that run; the text after the last token is a
// last piece without tokens (none when the text ends with a token). Every token has its 8 characters: one the end
// of the text cuts short is filled with blanks.
std::vector<TextPiece> WINCONVERT(std::string_view text);

// Carries out one token on `object` (the token table's rows; anything else does nothing).
void carry_out_token(PrinterObject& object, std::string_view token);
// Writes text already in the object's character set: pieces and their tokens.
void write_pieces(PrinterObject& object, std::string_view text);

// The object text goes to: the current printer object, else the PDF driver while it runs; nullptr for none.
PrinterObject* text_target();

// KS2METHOD: one token on the current object; nothing without one.
void KS2METHOD(std::string_view token);
// PRNDEVOUT: a value written on the current object (converted, cut, carried out); "Brak zdefiniowanej drukarki"
// when there is none.
void PRNDEVOUT(const rt::Value& value);
// PRNDEVOUTPICT: a value formatted with a picture; text is formatted in code page 852 before it is converted.
void PRNDEVOUTPICT(const rt::Value& value, std::string_view picture);
// FRMPRNDEVOUT: form text, already converted by the form printer.
void FRMPRNDEVOUT(std::string_view text);
// PRNOUTCODE: code n of the current code table through the token interpreter.
void PRNOUTCODE(int n);
// PRNDRAWBMP: a picture file on a rectangle of character cells (columns and rows from 1), on the page printer or the
// PDF driver; nothing on a raw printer.
void PRNDRAWBMP(std::string_view file, double col, double row, double width_cols, double height_rows);

}  // namespace hr
