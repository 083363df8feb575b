/*
 * Converts between colour strings and one-byte attributes. ColorSet::apply cuts a string at its
 * commas and has each pair parsed into a slot, while text() writes the slots back in the same
 * notation. Parsing is lenient: case does not matter and unknown characters are skipped.
 */
#include "runtime/console/color.hpp"

#include <cctype>

namespace rt {

namespace {

// One side of a pair: letters B=1 G=2 R=4 add up, W is all three, N none; "+" and "*" are handled by the caller.
std::optional<int> parse_side(std::string_view s, bool& plus, bool& star) {
    int v = 0;
    bool any = false;
    for (char ch : s) {
        switch (std::toupper(static_cast<unsigned char>(ch))) {
            case 'B':
                v |= 1;
                any = true;
                break;
            case 'G':
                v |= 2;
                any = true;
                break;
            case 'R':
                v |= 4;
                any = true;
                break;
            case 'W':
                v |= 7;
                any = true;
                break;
            case 'N': any = true; break;
            case '+': plus = true; break;
            case '*': star = true; break;
            default: break;
        }
    }
    // Black also has the value 0, so a side without letters must be told apart from an explicit N.
    if (!any) return std::nullopt;
    return v;
}

std::string side_text(int v) {
    // Indexed by the colour bits, so 6 (green 2 plus red 4) gives GR.
    static constexpr const char* kNames[8] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};
    return kNames[v & 7];
}

}  // namespace

std::optional<Attr> parse_color_pair(std::string_view pair) {
    auto slash = pair.find('/');
    std::string_view fg_text = pair.substr(0, slash);
    std::string_view bg_text = slash == std::string_view::npos ? std::string_view{} : pair.substr(slash + 1);
    bool plus = false, star = false;
    auto fg = parse_side(fg_text, plus, star);
    auto bg = parse_side(bg_text, plus, star);
    // A sign alone still counts as a colour: "+" gives bright black on black. Signs work from
    // either side of the slash, so "W/B+" equals "W+/B".
    if (!fg && !bg && !plus && !star) return std::nullopt;
    int f = fg.value_or(0) | (plus ? 8 : 0);
    int b = bg.value_or(0) | (star ? 8 : 0);
    return make_attr(f, b);
}

std::string color_pair_text(Attr a) {
    std::string s = side_text(attr_fg(a));
    if (attr_fg(a) & 8) s += '+';
    s += '/';
    s += side_text(attr_bg(a));
    if (attr_bg(a) & 8) s += '*';
    return s;
}

void ColorSet::apply(std::string_view spec) {
    if (spec.find_first_not_of(' ') == std::string_view::npos) {
        *this = ColorSet{};
        return;
    }
    // Empty parts still use up a slot: "W+/B,,R/N" sets slots 0 and 2 and keeps slot 1. Slots past
    // the last pair keep their values, and pairs beyond the fifth are ignored.
    std::size_t slot = 0;
    std::size_t pos = 0;
    while (slot < slots.size()) {
        auto comma = spec.find(',', pos);
        auto part = spec.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        if (auto a = parse_color_pair(part)) slots[slot] = *a;
        ++slot;
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
}

std::string ColorSet::text() const {
    std::string s;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (i) s += ',';
        s += color_pair_text(slots[i]);
    }
    return s;
}

}  // namespace rt
