// Code-page text. Inside the system every text is code page 852 bytes in a std::string, one byte per character,
// exactly as in the data files. Conversion happens only at the edges (terminal, PDF/CSV/Excel, mail, XML).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rt {

namespace cp {
#include "codepage_tables.inc"
}  // namespace cp

enum class CodePage { Cp852, Cp1250, Iso8859_2 };

// Thrown where a character cannot be represented and the caller asked for strictness.
class EncodingError : public std::runtime_error {
public:
    EncodingError(const std::string& what, std::size_t offset) : std::runtime_error(what), offset_(offset) {}
    std::size_t offset() const { return offset_; }

private:
    std::size_t offset_;
};

namespace detail {

// Decodes one UTF-8 sequence at s[i]; returns the code point (or -1 when malformed) and advances i.
constexpr long decode_utf8(std::string_view s, std::size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    int len = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return -1;
    }
    long cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (int k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += len;
    return cp;
}

// The code page 852 byte of a code point, or -1. Control pictures map back to their control bytes.
constexpr int cp852_byte(long cp) {
    if (cp >= 0 && cp < 0x80 && cp != 0x7F) return static_cast<int>(cp);
    for (int b = 0; b < 256; ++b)
        if (cp::kCp852[b] == cp) return b;
    for (int b = 0; b < 256; ++b)
        if (cp::kCp852Glyphs[b] == cp) return b;
    return -1;
}

template <std::size_t N>
struct Utf8Literal {
    char text[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

template <Utf8Literal L>
struct Cp852Literal {
    static constexpr std::size_t count() {
        std::size_t n = 0;
        for (std::size_t i = 0; i < L.view().size();) {
            decode_utf8(L.view(), i);
            ++n;
        }
        return n;
    }
    static constexpr std::array<char, count()> make() {
        std::array<char, count()> out{};
        std::size_t n = 0;
        for (std::size_t i = 0; i < L.view().size();) {
            long c = decode_utf8(L.view(), i);
            int b = cp852_byte(c);
            if (b < 0) throw "character not in code page 852";  // a compile-time error in a constant expression
            out[n++] = static_cast<char>(b);
        }
        return out;
    }
    static constexpr std::array<char, count()> bytes = make();
};

}  // namespace detail

// "Ponowić dostęp"_cp: the code page 852 bytes of a UTF-8 literal, checked when compiling.
template <detail::Utf8Literal L>
std::string operator""_cp() {
    constexpr auto& b = detail::Cp852Literal<L>::bytes;
    return std::string(b.data(), b.size());
}

// Code page 852 to UTF-8. Text mode keeps control bytes as themselves (CR LF stay line breaks);
// glyph mode gives the console's pictures for 01-1F and 7F.
std::string cp852_to_utf8(std::string_view cp852);
std::string cp852_to_utf8_glyphs(std::string_view cp852);

// UTF-8 to code page 852. Both control bytes and their pictures are accepted. A character the code page lacks
// (or malformed UTF-8) throws EncodingError with its byte offset, or, in the lenient form, becomes `replacement`
// and is counted in *unmapped.
std::string utf8_to_cp852(std::string_view utf8);
std::string utf8_to_cp852(std::string_view utf8, char replacement, std::size_t* unmapped);

// One code point to its code page 852 byte; -1 when the code page lacks it.
int unicode_to_cp852(char32_t cp);
char32_t cp852_to_unicode(unsigned char b);
char32_t cp852_glyph(unsigned char b);

// Between code page 852 and the other eight-bit code pages through Unicode. Characters the target lacks become
// `replacement` and are counted in *unmapped (so a caller can report them); the strict form throws.
std::string convert(std::string_view text, CodePage from, CodePage to, char replacement, std::size_t* unmapped);
std::string convert(std::string_view text, CodePage from, CodePage to);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

// The Polish collation of code page 852: one weight per byte, no two bytes equal. Index keys and text comparison
// share it.
inline unsigned char collation_rank(unsigned char b) { return cp::kCollationRank[b]; }
// <0, 0, >0 comparing byte by byte by rank; a proper prefix is smaller.
int collate_compare(std::string_view a, std::string_view b);

// Case and letter tests of code page 852 (Polish letters included).
inline unsigned char to_upper(unsigned char b) { return cp::kUpper[b]; }
inline unsigned char to_lower(unsigned char b) { return cp::kLower[b]; }
inline bool is_alpha(unsigned char b) { return cp::kLetterFlags[b] & 1; }
inline bool is_upper(unsigned char b) { return cp::kLetterFlags[b] & 2; }
inline bool is_lower(unsigned char b) { return cp::kLetterFlags[b] & 4; }
std::string upper(std::string_view s);
std::string lower(std::string_view s);

}  // namespace rt
