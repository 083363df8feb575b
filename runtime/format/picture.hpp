// Picture masks: TRANSFORM() and the pieces the field editor needs. A picture is an optional function part
// ("@" letters, several "@" allowed: "@!K@S20", "@KR 99-999") ended by a blank, then a template.
// Functions: ! upper case, E European number (decimal comma, thousands dot) and British date, Z blank when zero,
// R template literals are shown but not part of the value, K (editor) clear the field on the first key,
// S<n> show n characters (the editor scrolls; TRANSFORM cuts), X " DB" after negatives, C " CR" after positives,
// ( negatives in parentheses, B numbers left-justified, D date in the SET DATE format, A letters only (editor).
// Template characters: 9 # digits (and sign for numbers), ! any character in upper case, X any, A letters,
// N letters and digits, L T/F/Y/N, Y Y/N; for numbers "." is the decimal point and "," a thousands separator shown
// only between digits; every other character is a literal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/format/date.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/settings.hpp"

namespace rt::fmt {

enum class ValueKind { Text, Number, Date, Logical };

struct Picture {
    bool upper = false;            // @!
    bool european = false;         // @E
    bool zero_blank = false;       // @Z
    bool insert_literals = false;  // @R
    bool clear_on_key = false;     // @K
    bool left_justify = false;     // @B
    bool debit = false;            // @X
    bool credit = false;           // @C
    bool parens = false;           // @(
    bool date = false;             // @D
    bool letters = false;          // @A
    int scroll = 0;                // @S<n>, 0 when absent
    std::string templ;             // the template, may be empty
    bool has_functions = false;
};

// Never fails: unknown function letters are ignored, as the runtime does.
Picture parse_picture(std::string_view picture);

// TRANSFORM(value, picture). A number without a template shows as STR() does (with @E the point and comma swap);
// a date shows as DTOC (British dd/mm/yy[yy] under @E) whatever its template; a logical as T/F, or Y/N under a Y.
std::string transform(std::string_view text, const Picture& p);
std::string transform(Num n, const Picture& p, const Settings& s);
std::string transform(Date d, const Picture& p, const Settings& s);
std::string transform(bool b, const Picture& p);
// The same with the picture text (parsed on each call; cache a Picture in hot paths).
std::string transform(std::string_view text, std::string_view picture);
std::string transform(Num n, std::string_view picture, const Settings& s);
std::string transform(Date d, std::string_view picture, const Settings& s);
std::string transform(bool b, std::string_view picture);
// A text literal must not pick the logical overload (const char* converts to bool before string_view).
inline std::string transform(const char* text, const Picture& p) { return transform(std::string_view(text), p); }
inline std::string transform(const char* text, std::string_view picture) {
    return transform(std::string_view(text), picture);
}

// ---- for the field editor ---------------------------------------------------------------------------------------

// The template the editor works with: the picture's own, or the one the runtime makes when it has none (text:
// one X per character, or ! under @!; number: 9s in its STR shape with the point, "999999.99"; date: 9s in the
// SET DATE shape "9999.99.99"; logical: "L"). `width` is the text's length or the number's STR width, `decimals`
// the number's decimals (ignored otherwise).
std::string edit_template(const Picture& p, ValueKind kind, int width, int decimals, const Settings& s);

// True when the template character takes input for the kind (9 # ! X A N L Y, and for numbers also the sign
// places); false for literals, the decimal point and thousands separators.
bool is_edit_position(char templ_char, ValueKind kind);

// The byte stored when `c` is typed at a template position, after the case rules (! and @! turn to upper case,
// L and Y to T/F and Y/N upper case); nullopt when the position refuses it (a letter under 9, a digit under A,
// anything at a literal).
std::optional<char> accept_char(char templ_char, unsigned char c, ValueKind kind, const Picture& p);

// The edited buffer back to a value. A number: digits, the sign ("-" anywhere, or "(" under @( ), the decimal point
// ("," under @E), thousands separators skipped; the shape keeps `shape`. Text: under @R the literal positions of
// the template are dropped; otherwise the buffer as is. A date: CTOD of the buffer. Logical: T/Y true.
Num number_from_buffer(std::string_view buffer, const Picture& p, NumFmt shape);
std::string text_from_buffer(std::string_view buffer, const Picture& p);
Date date_from_buffer(std::string_view buffer, const Settings& s);
bool logical_from_buffer(std::string_view buffer);

}  // namespace rt::fmt
