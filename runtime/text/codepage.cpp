/*
 * Converts text between eight-bit code pages, UTF-8 and Unicode code points, and compares and
 * changes the case of code page 852 text. From byte to character it is a direct table lookup; the
 * other way goes through reverse arrays that are built on first use and only read afterwards. A -1
 * there means that the code page has no such character, and the conversions turn it into a counted
 * replacement or an EncodingError.
 */
#include "runtime/text/codepage.hpp"

#include <cstring>

namespace rt {

namespace {

// Reverse maps from Unicode (BMP) to bytes, built once.
struct Reverse {
    // Code points below 0x2700 cover every character of the four code pages and the pictures.
    static constexpr std::size_t kSize = 0x2700;
    // Sixteen bits signed, because an entry must hold any byte from 0 to 255 and also -1 for "no
    // such character".
    std::array<int16_t, kSize> cp852{}, cp1250{}, iso{};
    Reverse() {
        cp852.fill(-1);
        cp1250.fill(-1);
        iso.fill(-1);
        auto put = [](std::array<int16_t, kSize>& t, char16_t c, int b) {
            if (c < kSize) t[c] = static_cast<int16_t>(b);
        };
        // Pictures first, so that a real character (0xF5 "§") wins over a picture that looks the same.
        for (int b = 255; b >= 0; --b) put(cp852, cp::kCp852Glyphs[b], b);
        // Counting down lets the lowest byte win when a table gives the same character twice, as
        // the last write stays.
        for (int b = 255; b >= 0; --b) {
            put(cp852, cp::kCp852[b], b);
            put(cp1250, cp::kCp1250[b], b);
            put(iso, cp::kIso8859_2[b], b);
        }
    }
    static int find(const std::array<int16_t, kSize>& t, char32_t c) { return c < kSize ? t[c] : -1; }
};

const Reverse& reverse() {
    static const Reverse r;
    return r;
}

const std::array<char16_t, 256>& table_of(CodePage p) {
    switch (p) {
        case CodePage::Cp852: return cp::kCp852;
        case CodePage::Cp1250: return cp::kCp1250;
        case CodePage::Iso8859_2: return cp::kIso8859_2;
    }
    return cp::kCp852;
}

// Code page 852 goes through unicode_to_cp852 and not straight to its array, so that the special
// handling of 7F applies here too.
int byte_in(CodePage p, char32_t c) {
    const auto& r = reverse();
    switch (p) {
        case CodePage::Cp852: return unicode_to_cp852(c);
        case CodePage::Cp1250: return Reverse::find(r.cp1250, c);
        case CodePage::Iso8859_2: return Reverse::find(r.iso, c);
    }
    return -1;
}

std::string to_utf8(std::string_view s, const std::array<char16_t, 256>& t) {
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (unsigned char b : s) append_utf8(out, t[b]);
    return out;
}

}  // namespace

// The lead byte carries the length and the top bits, each following byte six more bits. For
// example 0x142 takes the second branch: 0x142 >> 6 is 5, giving C5, and the low six bits are 2,
// giving 82.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

int unicode_to_cp852(char32_t c) {
    if (c < 0x80 && c != 0x7F) return static_cast<int>(c);
    // Both the control code and its picture, U+2302, give the byte 7F; the test above leaves 7F
    // out so that it is decided here.
    if (c == 0x7F || c == 0x2302) return 0x7F;
    return Reverse::find(reverse().cp852, c);
}

char32_t cp852_to_unicode(unsigned char b) { return cp::kCp852[b]; }
char32_t cp852_glyph(unsigned char b) { return cp::kCp852Glyphs[b]; }

std::string cp852_to_utf8(std::string_view s) { return to_utf8(s, cp::kCp852); }
std::string cp852_to_utf8_glyphs(std::string_view s) { return to_utf8(s, cp::kCp852Glyphs); }

// A malformed sequence moves the decoder on by one byte, so each stray byte counts and is replaced
// separately: E2 82 at the end of the text, a three-byte form cut short, gives two replacements.
std::string utf8_to_cp852(std::string_view utf8, char replacement, std::size_t* unmapped) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t bad = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        long c = detail::decode_utf8(utf8, i);
        int b = c < 0 ? -1 : unicode_to_cp852(static_cast<char32_t>(c));
        if (b < 0) {
            ++bad;
            out.push_back(replacement);
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
    if (unmapped) *unmapped = bad;
    return out;
}

std::string utf8_to_cp852(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // The decoder advances i, so the start is kept for the error's offset and for cutting the
        // whole character out of the input.
        std::size_t at = i;
        long c = detail::decode_utf8(utf8, i);
        if (c < 0) throw EncodingError("malformed UTF-8 at byte " + std::to_string(at), at);
        int b = unicode_to_cp852(static_cast<char32_t>(c));
        if (b < 0) {
            std::string ch(utf8.substr(at, i - at));
            throw EncodingError("character '" + ch + "' is not in code page 852", at);
        }
        out.push_back(static_cast<char>(b));
    }
    return out;
}

namespace {
std::string convert_impl(std::string_view text, CodePage from, CodePage to, char replacement, std::size_t* unmapped,
                         std::size_t* first_bad) {
    std::size_t bad = 0;
    std::string out;
    out.reserve(text.size());
    const auto& src = table_of(from);
    for (unsigned char b : text) {
        char16_t c = src[b];
        // 0xFFFF in a table marks a byte with no character, which counts as bad even when both
        // code pages are the same. Otherwise equal pages pass the byte through unchanged, without
        // the reverse lookup.
        int t = c == 0xFFFF ? -1 : (from == to ? b : byte_in(to, c));
        if (t < 0) {
            // Each input byte gives exactly one output byte, so the output size is also the offset
            // of the bad byte in the input. Only the first one is recorded.
            if (bad++ == 0 && first_bad) *first_bad = out.size();
            out.push_back(replacement);
        } else {
            out.push_back(static_cast<char>(t));
        }
    }
    if (unmapped) *unmapped = bad;
    return out;
}
}  // namespace

std::string convert(std::string_view text, CodePage from, CodePage to, char replacement, std::size_t* unmapped) {
    return convert_impl(text, from, to, replacement, unmapped, nullptr);
}

// The whole text is converted before throwing, so the message gives the full count while the
// offset points at the first bad character.
std::string convert(std::string_view text, CodePage from, CodePage to) {
    std::size_t bad = 0, at = 0;
    std::string out = convert_impl(text, from, to, '?', &bad, &at);
    if (bad) throw EncodingError("text holds " + std::to_string(bad) + " character(s) the target code page lacks", at);
    return out;
}

// The first differing rank decides, and the result is that difference, so callers may rely on its
// sign but not on -1 or 1. When "AB" meets "ABC" the loop finds no difference and the lengths 2
// and 3 give -1.
int collate_compare(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        int d = int(cp::kCollationRank[static_cast<unsigned char>(a[i])]) -
                int(cp::kCollationRank[static_cast<unsigned char>(b[i])]);
        if (d) return d;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string upper(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: where char is signed, a byte from 80 up would otherwise
    // become a negative index.
    for (auto& c : out) c = static_cast<char>(cp::kUpper[static_cast<unsigned char>(c)]);
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(cp::kLower[static_cast<unsigned char>(c)]);
    return out;
}

}  // namespace rt
