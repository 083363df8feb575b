// Numbers as the xBase runtime shows them: a double with a display width and decimals that travel with the value
// and decide what STR() with one argument gives. Rounding is always half away from zero on the decimal value of the
// double (1.005 -> 1.01, 2.675 -> 2.68), never on its binary artefact. The decimal value is the shortest text that
// reads back as the same double, cut to 15 significant digits (so 0.1 + 0.2 counts as 0.3), or to 16 when the
// decimals asked for reach further (STR(22/7, 25, 15) shows 3.142857142857143).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/format/settings.hpp"

namespace rt::fmt {

// Display shape of a number. width is the total width STR() gives (sign, digits, point and decimals); 0 means
// "automatic": the integer part takes max(10, digits + 1) places, followed by the point and `decimals` digits.
// Values from literals and arithmetic carry width 0; fields, VAL() and a few functions carry an explicit width.
struct NumFmt {
    int width = 0;
    int decimals = 0;
    friend bool operator==(NumFmt, NumFmt) = default;
};

// A number with its shape, the unit the helpers below compute on. A whole number beyond the 2^53 a double holds
// exactly is also kept as a 64-bit integer (exact), as the suite's other programs keep such numbers exact in
// + - * and VAL(); `value` is then its nearest double.
struct Num {
    double value = 0;
    NumFmt fmt{};
    bool exact = false;
    std::int64_t whole = 0;
};

// A whole number, kept exact when a double cannot hold it.
Num whole_number(std::int64_t v, NumFmt fmt = {});

// ---- text of numbers -------------------------------------------------------------------------------------------

// STR(n): the value in its own width and decimals (SET FIXED ON: SET DECIMALS decimals). Never asterisks: a value
// wider than its width widens the text (VAL(".5") shows "0.5").
std::string str(Num n, const Settings& s);
// STR(n, width) (no decimals) and STR(n, width, decimals). A width below 1 means 10, negative decimals 0. A value
// that does not fit gives `width` asterisks. Negative zero shows no sign.
std::string str(double v, int width);
std::string str(double v, int width, int decimals);
std::string str(const Num& n, int width, int decimals);  // exact whole numbers keep every digit
// STRZERO(n, width [, decimals]): STR with the leading blanks as zeros, the sign in front ("-005").
std::string strzero(double v, int width, int decimals = 0);
// The text of a number with its own decimals and no padding (1234.5 with 2 decimals -> "1234.50"); what PADL(n),
// "?" and the command-line tool show after trimming.
std::string str_trimmed(Num n, const Settings& s);

// The decimal digits of |v| rounded half away from zero to `decimals` places: integer digits (at least "0"), then
// the point and the decimals when decimals > 0. `negative` tells whether the rounded value is below zero.
// "" for infinity and NaN. The engine under STR, TRANSFORM and ROUND.
std::string round_digits(double v, int decimals, bool* negative);

// Half away from zero on the decimal value; negative decimals round to tens, hundreds...
double round_half_away(double v, int decimals);

// ---- literals and VAL -----------------------------------------------------------------------------------------

// The shape of a numeric literal in an expression ("123" -> {0,0}, "123.45" -> {0,2}); the text is digits with an
// optional point, as the compiler took it.
NumFmt literal_fmt(std::string_view literal);
// VAL(text): leading blanks, an optional sign, digits, one point, digits; the rest is ignored ("12abc" -> 12,
// "1e3" -> 1, "1,5" -> 1). Width is the length of the text (automatic for an empty text, 20 for an integer beyond 32
// bits), decimals the number of characters after the point ("  -3.7  " -> width 8, 3 decimals).
Num val(std::string_view text);

// ---- arithmetic shapes -----------------------------------------------------------------------------------------
// Each gives the value and the shape of the result. Division and modulus by zero are errors of the caller:
// check the divisor first (these functions do not throw).

Num add(Num a, Num b);                        // decimals max(a, b)
Num sub(Num a, Num b);                        // decimals max(a, b)
Num mul(Num a, Num b);                        // decimals a + b
Num div(Num a, Num b, const Settings& s);     // decimals SET DECIMALS
Num modulo(Num a, Num b, const Settings& s);  // the % operator: sign of the dividend (-7 % 3 = -1); integers stay
                                              // integers, otherwise SET DECIMALS
Num power(Num a, Num b, const Settings& s);   // ** and ^: decimals SET DECIMALS
Num negate(Num a);                            // unary minus keeps the shape
Num integer(double v);                        // a whole number with automatic width (LEN, AT, date - date ...)

// ---- numeric functions ------------------------------------------------------------------------------------------

Num int_(Num a);                           // INT: toward zero, decimals 0
Num round(Num a, int decimals);            // ROUND: decimals max(0, n)
Num mod(Num a, Num b, const Settings& s);  // MOD(): sign of the divisor (MOD(-7,3) = 2), SET DECIMALS decimals
Num abs(Num a);                            // ABS keeps the shape
Num descend(Num a, const Settings& s);     // DESCEND(n): -n with SET DECIMALS decimals

}  // namespace rt::fmt
