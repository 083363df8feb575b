// The runtime's SET values that change how values are formatted, parsed and compared. One live instance is kept
// by the expression runtime; the formatting functions take it by reference and never keep it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt::fmt {

struct Settings {
    // SET DATE: the pattern as set, letters y m d (any case) and separators. SET DATE ANSI gives "yy.mm.dd";
    // with century on a two-letter year shows four digits. The system's own format is "yyyy.mm.dd".
    std::string date_format = "yyyy.mm.dd";
    bool century = true;  // SET CENTURY
    int epoch = 1940;     // SET EPOCH: two-digit years fall in epoch .. epoch+99
    bool exact = false;   // SET EXACT: plain = and the orderings compare whole texts (trailing blanks ignored)
    int decimals = 2;     // SET DECIMALS: decimals of division, powers and most numeric functions
    bool fixed = false;   // SET FIXED: every number shows SET DECIMALS decimals

    // The defaults the suite runs with (date "yyyy.mm.dd", century on, epoch 1940, exact off, decimals 2).
    static Settings system_defaults() { return Settings{}; }
};

// The pattern of a named SET DATE format ("ANSI" -> "yy.mm.dd", "BRITISH" -> "dd/mm/yy", "GERMAN" -> "dd.mm.yy",
// "AMERICAN", "FRENCH", "ITALIAN", "JAPANESE", "USA"; any case); nullopt for an unknown name.
std::optional<std::string> named_date_format(std::string_view name);

// SET DATE TO <name> or SET DATE FORMAT TO <pattern>: stores the pattern. A named format keeps SET CENTURY as it
// is; an explicit pattern sets it from its year (yyyy on, yy off). False (nothing changed) when the text is neither
// a known name nor a pattern holding y, m and d once each.
bool set_date_format(Settings& s, std::string_view name_or_pattern);

// The pattern in effect: the stored one with its year widened to yyyy under SET CENTURY ON, or narrowed to yy when
// off ("yyyy.mm.dd" under ANSI with century on).
std::string effective_date_format(const Settings& s);

}  // namespace rt::fmt
