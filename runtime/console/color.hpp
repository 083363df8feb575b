// Colour attributes and colour strings. An attribute is one byte: foreground in the low four bits, background in the
// high four (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 white; +8 bright). A colour string is up
// to five "fg/bg" pairs separated by commas (standard, enhanced, border, background, unselected), each colour written
// with N B G BG R RB GR W, "+" for a bright foreground and "*" for a bright background.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

using Attr = std::uint8_t;

inline constexpr Attr make_attr(int fg, int bg) { return static_cast<Attr>((fg & 15) | ((bg & 15) << 4)); }
inline constexpr int attr_fg(Attr a) { return a & 15; }
inline constexpr int attr_bg(Attr a) { return (a >> 4) & 15; }

// Slots of a colour string.
enum ColorSlot : int { ClrStandard = 0, ClrEnhanced = 1, ClrBorder = 2, ClrBackground = 3, ClrUnselected = 4 };

// One "fg/bg" pair; nullopt when the text holds no colour (an empty pair).
std::optional<Attr> parse_color_pair(std::string_view pair);
// "W+/B" for 0x1F.
std::string color_pair_text(Attr a);

struct ColorSet {
    std::array<Attr, 5> slots{make_attr(7, 0), make_attr(0, 7), make_attr(0, 0), make_attr(0, 0), make_attr(0, 7)};

    // Applies a colour string: the pairs it gives replace the slots, empty ones keep them. An empty string resets
    // to the defaults.
    void apply(std::string_view spec);
    std::string text() const;
    Attr operator[](int slot) const { return slots[static_cast<std::size_t>(slot)]; }
};

}  // namespace rt
