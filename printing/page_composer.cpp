/*
 * Draws documents as PDF pages in memory with libharu. A face is first resolved to a file by
 * font_file; text and pictures then go onto the page added last, and finish hands over the bytes
 * and leaves the composer empty. Text is turned from UTF-8 into one-byte codes, so a face may be
 * needed in two encodings; Doc keeps those fonts and the loaded pictures for the life of one
 * document. The face and metrics caches last for the whole process and share one mutex. Positions
 * are measured from the top, while PDF counts from the bottom, so drawing subtracts them from the
 * page height.
 */
#include "printing/page_composer.hpp"

#include <fontconfig/fontconfig.h>
#include <hpdf.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "runtime/text/codepage.hpp"

namespace hr {

namespace {

// libharu reports errors through a handler; the composer looks at the codes its calls return instead.
void ignore_error(HPDF_STATUS, HPDF_STATUS, void*) {}

// Only s is folded, and only its ASCII letters, so tail must be given in lower case: "Arial CE"
// ends with " ce", but nothing ends with " CE".
bool ends_with_ci(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char a = s[s.size() - tail.size() + i];
        if ((a >= 'A' && a <= 'Z' ? a + 32 : a) != tail[i]) return false;
    }
    return true;
}

// Both sides are folded, ASCII letters only; bytes of accented letters must be equal as they
// stand.
bool same_family(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

// The Polish letters a face must have.
constexpr char32_t kPolish[] = {0x105, 0x107, 0x119, 0x142, 0x144, 0xF3, 0x15B, 0x17A, 0x17C,
                                0x104, 0x106, 0x118, 0x141, 0x143, 0xD3, 0x15A, 0x179, 0x17B};

// The first TrueType face fontconfig sorts for the pattern that has the Polish letters; with `exact` only a face of
// that family.
std::optional<std::string> find_face(const std::string& family, bool bold, bool italic, bool exact) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The configured aliases and the defaults have to be in the pattern before sorting; a generic
    // name such as "monospace" finds real families through them.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult res = FcResultNoMatch;
    // The whole sorted list is needed, not just the best match, because the loop below may have to
    // pass over many unfit faces.
    FcFontSet* set = FcFontSort(nullptr, p, FcFalse, nullptr, &res);
    std::optional<std::string> found;
    for (int i = 0; set && i < set->nfont && !found; ++i) {
        FcPattern* f = set->fonts[i];
        FcChar8* file = nullptr;
        FcChar8* fam = nullptr;
        FcChar8* format = nullptr;
        FcCharSet* chars = nullptr;
        int weight = 0, slant = 0;
        if (FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch) continue;
        // The extension is tested as well as the format, since a .ttc collection also reports
        // "TrueType" but holds several faces, which HPDF_LoadTTFontFromFile does not take.
        if (FcPatternGetString(f, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            std::string_view(reinterpret_cast<char*>(format)) != "TrueType" ||
            !ends_with_ci(reinterpret_cast<char*>(file), ".ttf"))
            continue;
        // The sorted list also holds substitutes from other families, so an exact search compares
        // the face's first family name.
        if (exact && (FcPatternGetString(f, FC_FAMILY, 0, &fam) != FcResultMatch ||
                      !same_family(reinterpret_cast<char*>(fam), family)))
            continue;
        if (FcPatternGetCharSet(f, FC_CHARSET, 0, &chars) != FcResultMatch) continue;
        bool polish = true;
        for (char32_t c : kPolish) polish = polish && FcCharSetHasChar(chars, c);
        if (!polish) continue;
        // A property the face does not state stays 0, which counts as neither bold nor italic.
        // Oblique faces count as italic.
        FcPatternGetInteger(f, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(f, FC_SLANT, 0, &slant);
        // The face asked for: a regular face does not stand in for a bold one.
        if ((weight >= FC_WEIGHT_DEMIBOLD) != bold || (slant != FC_SLANT_ROMAN) != italic) continue;
        // The string belongs to the font set, so it is copied here, before the set is destroyed.
        found = reinterpret_cast<char*>(file);
    }
    if (set) FcFontSetDestroy(set);
    FcPatternDestroy(p);
    return found;
}

// Guards the caches of font_file and font_metrics and the fontconfig calls. The mutex is not
// recursive: neither function may call the other while holding it.
std::mutex& font_lock() {
    static std::mutex m;
    return m;
}

}  // namespace

// Tries the exact family in the style, then any monospaced face in the style, then the regular
// faces. The answer is cached under the trimmed name, with its case kept, and the style.
std::string font_file(std::string_view family_in, bool bold, bool italic) {
    std::string family(family_in);
    while (!family.empty() && family.back() == ' ') family.pop_back();
    // Trailing blanks must be gone by now for the suffix to be seen: "Courier New CE  " becomes
    // "Courier New".
    if (ends_with_ci(family, " ce")) family.resize(family.size() - 3);
    std::lock_guard lock(font_lock());
    static std::map<std::tuple<std::string, bool, bool>, std::string> cache;
    const auto key = std::make_tuple(family, bold, italic);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // Runs once, before the first search; later calls skip it.
    static const bool ready = [] {
        FcInit();
        // The configuration fontconfig read is freed at exit, so leak checkers see none of its own allocations.
        std::atexit(FcFini);
        return true;
    }();
    (void)ready;
    std::optional<std::string> file;
    if (!family.empty()) file = find_face(family, bold, italic, true);
    // Not exact, because "monospace" is an alias and the faces found carry their real family
    // names.
    if (!file) file = find_face("monospace", bold, italic, false);
    // A family without the style asked for: its regular face rather than nothing.
    if (!file && (bold || italic)) file = find_face(family.empty() ? "monospace" : family, false, false, true);
    if (!file) file = find_face("monospace", false, false, false);
    // Thrown before anything is cached, so a later call searches again.
    if (!file) throw std::runtime_error("no TrueType face with the Polish letters for " + family);
    cache.emplace(key, *file);
    return *file;
}

namespace {

// The upper half of KOI8-R up to its Cyrillic letters: box drawing, blocks and a few signs.
constexpr char32_t kKoi8[0x40] = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524, 0x252C, 0x2534, 0x253C, 0x2580, 0x2584,
    0x2588, 0x258C, 0x2590, 0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248, 0x2264, 0x2265,
    0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7, 0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555,
    0x2556, 0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E, 0x255F, 0x2560, 0x2561, 0x0401,
    0x2562, 0x2563, 0x2564, 0x2565, 0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9};

}  // namespace

// Windows-1250 is tried first, so a character found in both tables, such as the degree sign, stays
// out of KOI8-R and does not split a run of text. U+2550 is only in the second table, at index 32,
// and gives byte 0xA0.
FontChar font_char(char32_t c) {
    if (c < 0x80) return {false, static_cast<unsigned char>(c)};
    for (int b = 0x80; b < 0x100; ++b)
        if (rt::cp::kCp1250[b] == c) return {false, static_cast<unsigned char>(b)};
    for (int i = 0; i < 0x40; ++i)
        if (kKoi8[i] == c) return {true, static_cast<unsigned char>(0x80 + i)};
    return {};
}

// Measures the face in a throwaway document. When the face cannot be loaded, the defaults of
// FontMetrics are returned and cached for that file too.
FontMetrics font_metrics(const std::string& file) {
    std::lock_guard lock(font_lock());
    static std::map<std::string, FontMetrics> cache;
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    FontMetrics m;
    HPDF_Doc pdf = HPDF_New(ignore_error, nullptr);
    if (pdf) {
        // Has to come before HPDF_GetFont, which knows "UTF-8" only once these encodings are
        // enabled.
        HPDF_UseUTFEncodings(pdf);
        const char* name = HPDF_LoadTTFontFromFile(pdf, file.c_str(), HPDF_FALSE);
        HPDF_Font font = name ? HPDF_GetFont(pdf, name, "UTF-8") : nullptr;
        if (font) {
            m.ascent = HPDF_Font_GetAscent(font) / 1000.0;
            // libharu gives lengths in thousandths of the size and the descent as a negative
            // number: -200 becomes 0.2.
            m.descent = -HPDF_Font_GetDescent(font) / 1000.0;
            const HPDF_INT w = HPDF_Font_GetUnicodeWidth(font, '0');
            if (w > 0) m.advance = w / 1000.0;
        }
        HPDF_Free(pdf);
    }
    cache.emplace(file, m);
    return m;
}

namespace {

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads a little-endian number, highest byte first, so 36 00 00 00 (hex) gives 54. There is no
// range check: the caller makes sure that at + bytes lies within b.
std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// Rows follow each other without padding, as HPDF_LoadRawImageFromMem expects them.
struct Rgb {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // rows top to bottom, 3 bytes a pixel
};

// An uncompressed Windows bitmap of 1, 4, 8, 24 or 32 bits a pixel.
std::optional<Rgb> decode_bmp(const std::string& b) {
    // 54 bytes are the 14-byte file header and the 40-byte info header; the fixed fields read
    // below all lie within them.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    const std::uint32_t offset = le(b, 10, 4);
    const std::uint32_t header = le(b, 14, 4);
    if (header < 40) return std::nullopt;
    const std::int32_t w = static_cast<std::int32_t>(le(b, 18, 4));
    const std::int32_t h_raw = static_cast<std::int32_t>(le(b, 22, 4));
    const int bits = static_cast<int>(le(b, 28, 2));
    const std::uint32_t compression = le(b, 30, 4);
    if (compression != 0 && !(compression == 3 && bits == 32)) return std::nullopt;
    const bool top_down = h_raw < 0;
    // Widened before the sign is changed, because the lowest 32-bit number has no positive
    // counterpart.
    const std::int64_t h = top_down ? -static_cast<std::int64_t>(h_raw) : h_raw;
    if (w <= 0 || h <= 0 || w > 30000 || h > 30000) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    std::uint32_t colours = le(b, 46, 4);
    // A count of zero means a full palette: 16 colours at 4 bits.
    if (bits <= 8 && colours == 0) colours = 1u << bits;
    const std::size_t palette = 14 + header;
    if (bits <= 8 && palette + 4ull * colours > b.size()) return std::nullopt;
    // Stored rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits use 15 bytes and take
    // (120 + 31) / 32 * 4 = 16.
    const std::size_t stride = ((static_cast<std::size_t>(w) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
    // Checked once for all rows, so the pixel loop reads them without further checks.
    if (offset + stride * static_cast<std::size_t>(h) > b.size()) return std::nullopt;
    Rgb img{w, static_cast<int>(h), std::vector<unsigned char>(static_cast<std::size_t>(w) * h * 3)};
    for (std::int64_t y = 0; y < h; ++y) {
        // Rows are normally stored bottom first: with 10 rows, the top one (y = 0) is stored row
        // 9.
        const std::size_t row = offset + stride * static_cast<std::size_t>(top_down ? y : h - 1 - y);
        for (std::int32_t x = 0; x < w; ++x) {
            unsigned char r = 0, g = 0, bl = 0;
            if (bits >= 24) {
                const std::size_t at = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(bits / 8);
                bl = static_cast<unsigned char>(b[at]);
                g = static_cast<unsigned char>(b[at + 1]);
                r = static_cast<unsigned char>(b[at + 2]);
            } else {
                const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits);
                const unsigned byte = static_cast<unsigned char>(b[row + bit / 8]);
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 starts at bit 8
                // and shifts by 4, x = 3 starts at bit 12 and shifts by 0.
                const unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // The file may declare fewer colours than the bits allow; an index beyond them
                // rejects the whole picture.
                if (index >= colours) return std::nullopt;
                const std::size_t at = palette + 4 * index;
                bl = static_cast<unsigned char>(b[at]);
                g = static_cast<unsigned char>(b[at + 1]);
                r = static_cast<unsigned char>(b[at + 2]);
            }
            unsigned char* px = &img.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 3];
            px[0] = r;
            px[1] = g;
            px[2] = bl;
        }
    }
    return img;
}

}  // namespace

// The state of one document. The page, font and image handles belong to pdf and die with it, so
// they are kept here and never carried over to another document.
struct PageComposer::Doc {
    HPDF_Doc pdf = nullptr;
    HPDF_Page page = nullptr;
    double height = 0;
    int pages = 0;
    std::map<std::pair<std::string, bool>, HPDF_Font> fonts;  // by file and KOI8-R
    std::map<std::string, HPDF_Image> images;                 // a picture drawn on many pages is stored once
    ~Doc() {
        if (pdf) HPDF_Free(pdf);
    }
    std::map<std::string, std::string> loaded;  // the face's name in the document, by file
    // A file is loaded into the document once and can then serve both encodings; the handles are
    // kept by file and encoding.
    HPDF_Font font(const std::string& file, bool koi8) {
        if (auto it = fonts.find({file, koi8}); it != fonts.end()) return it->second;
        auto face = loaded.find(file);
        if (face == loaded.end()) {
            // HPDF_TRUE embeds the face, so the document shows the same where the font is not
            // installed.
            const char* name = HPDF_LoadTTFontFromFile(pdf, file.c_str(), HPDF_TRUE);
            if (!name) throw std::runtime_error("cannot load the font " + file);
            face = loaded.emplace(file, name).first;
        }
        HPDF_Font f = HPDF_GetFont(pdf, face->second.c_str(), koi8 ? "KOI8-R" : "CP1250");
        if (!f) throw std::runtime_error("cannot load the font " + file);
        fonts.emplace(std::pair{file, koi8}, f);
        return f;
    }
};

PageComposer::PageComposer() = default;
PageComposer::~PageComposer() = default;

void PageComposer::begin() {
    doc_ = std::make_unique<Doc>();
    doc_->pdf = HPDF_New(ignore_error, nullptr);
    if (!doc_->pdf) throw std::runtime_error("cannot start a PDF document");
    HPDF_SetCompressionMode(doc_->pdf, HPDF_COMP_ALL);
}

bool PageComposer::active() const { return doc_ != nullptr; }

// Starts a document when there is none. The new page becomes the target of text and image, which
// draw nothing before the first page.
void PageComposer::add_page(double width_pt, double height_pt) {
    if (!doc_) begin();
    doc_->page = HPDF_AddPage(doc_->pdf);
    if (!doc_->page) throw std::runtime_error("cannot add a page");
    HPDF_Page_SetWidth(doc_->page, static_cast<HPDF_REAL>(width_pt));
    HPDF_Page_SetHeight(doc_->page, static_cast<HPDF_REAL>(height_pt));
    doc_->height = height_pt;
    ++doc_->pages;
}

int PageComposer::pages() const { return doc_ ? doc_->pages : 0; }

void PageComposer::text(const std::string& file, double size_pt, double x_pt, double top_pt, std::string_view utf8,
                        std::size_t chars, double cell_pt, bool underline) {
    if (!doc_ || !doc_->page || utf8.empty() || size_pt <= 0) return;
    HPDF_Page pg = doc_->page;
    const FontMetrics m = font_metrics(file);
    // On a page 842 high, a line at 100 in size 10 with ascent 0.8 has its baseline at 842 - 100 -
    // 8 = 734.
    const double baseline = doc_->height - top_pt - m.ascent * size_pt;
    // A percentage: a digit 0.6 wide is 6 points at size 10, so a 7.2 point cell needs 120.
    const double scale = m.advance > 0 ? cell_pt / (m.advance * size_pt) * 100 : 100;
    // Runs of one encoding, each set at its first character's cell.
    std::vector<FontChar> text;
    // decode_utf8 moves i forward; a negative result becomes "?", so it still fills a cell.
    for (std::size_t i = 0; i < utf8.size();) {
        const long c = rt::detail::decode_utf8(utf8, i);
        text.push_back(c < 0 ? FontChar{} : font_char(static_cast<char32_t>(c)));
    }
    // Two letters, two box characters and a letter make three runs, starting at cells 0, 2 and 4.
    // Placing each run by its cell keeps width differences from adding up along the line.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t j = i;
        std::string run;
        while (j < text.size() && text[j].koi8 == text[i].koi8) run += static_cast<char>(text[j++].byte);
        HPDF_Page_BeginText(pg);
        HPDF_Page_SetFontAndSize(pg, doc_->font(file, text[i].koi8), static_cast<HPDF_REAL>(size_pt));
        HPDF_Page_SetHorizontalScalling(pg, static_cast<HPDF_REAL>(scale));
        HPDF_Page_TextOut(pg, static_cast<HPDF_REAL>(x_pt + cell_pt * static_cast<double>(i)),
                          static_cast<HPDF_REAL>(baseline), run.c_str());
        HPDF_Page_EndText(pg);
        i = j;
    }
    if (underline) {
        // Half the descent below the baseline: 1 point at size 10 with descent 0.2. The length
        // follows the caller's chars, not the number of characters decoded.
        const double y = baseline - m.descent * size_pt / 2;
        HPDF_Page_SetLineWidth(pg, static_cast<HPDF_REAL>(size_pt / 16));
        HPDF_Page_MoveTo(pg, static_cast<HPDF_REAL>(x_pt), static_cast<HPDF_REAL>(y));
        HPDF_Page_LineTo(pg, static_cast<HPDF_REAL>(x_pt + cell_pt * static_cast<double>(chars)),
                         static_cast<HPDF_REAL>(y));
        HPDF_Page_Stroke(pg);
    }
}

// The format is told by the first bytes, not by the file name. A loaded picture is kept by path,
// so a file changed meanwhile is still drawn as first read; a failed one is tried again at the
// next call.
bool PageComposer::image(const std::string& path, double x_pt, double top_pt, double width_pt, double height_pt) {
    if (!doc_ || !doc_->page || width_pt <= 0 || height_pt <= 0) return false;
    HPDF_Image img = nullptr;
    if (auto it = doc_->images.find(path); it != doc_->images.end()) {
        img = it->second;
    } else {
        const std::optional<std::string> bytes = read_file(path);
        if (!bytes || bytes->size() < 4) return false;
        const std::string& b = *bytes;
        if (b.starts_with("BM")) {
            if (std::optional<Rgb> rgb = decode_bmp(b))
                img = HPDF_LoadRawImageFromMem(doc_->pdf, rgb->pixels.data(), static_cast<HPDF_UINT>(rgb->width),
                                               static_cast<HPDF_UINT>(rgb->height), HPDF_CS_DEVICE_RGB, 8);
        } else if (b.starts_with("\x89PNG")) {
            img = HPDF_LoadPngImageFromMem(doc_->pdf, reinterpret_cast<const HPDF_BYTE*>(b.data()),
                                           static_cast<HPDF_UINT>(b.size()));
        } else if (b.starts_with("\xFF\xD8")) {
            img = HPDF_LoadJpegImageFromMem(doc_->pdf, reinterpret_cast<const HPDF_BYTE*>(b.data()),
                                            static_cast<HPDF_UINT>(b.size()));
        }
        if (!img) {
            // libharu keeps the error in the document and would refuse later calls, so one bad
            // picture would spoil the pages after it.
            HPDF_ResetError(doc_->pdf);
            return false;
        }
        doc_->images.emplace(path, img);
    }
    // libharu places a picture by its lower left corner, hence the height is subtracted as well.
    HPDF_Page_DrawImage(doc_->page, img, static_cast<HPDF_REAL>(x_pt),
                        static_cast<HPDF_REAL>(doc_->height - top_pt - height_pt), static_cast<HPDF_REAL>(width_pt),
                        static_cast<HPDF_REAL>(height_pt));
    return true;
}

std::string PageComposer::finish() {
    if (!doc_) return {};
    // Taken out of the composer first, so the document is freed and the composer empty even when
    // saving throws.
    std::unique_ptr<Doc> doc = std::move(doc_);
    if (HPDF_SaveToStream(doc->pdf) != HPDF_OK) throw std::runtime_error("cannot write the PDF document");
    std::string out;
    out.resize(HPDF_GetStreamSize(doc->pdf));
    HPDF_ResetStream(doc->pdf);
    std::size_t at = 0;
    while (at < out.size()) {
        // n carries the room left into the call and the number of bytes read out of it.
        HPDF_UINT32 n = static_cast<HPDF_UINT32>(out.size() - at);
        const HPDF_STATUS st = HPDF_ReadFromStream(doc->pdf, reinterpret_cast<HPDF_BYTE*>(&out[at]), &n);
        at += n;
        // The last read may report the end of the stream and still deliver bytes, so they are
        // counted before the status is looked at.
        if (n == 0 || (st != HPDF_OK && st != HPDF_STREAM_EOF)) break;
    }
    out.resize(at);
    return out;
}

// Frees the unfinished document; does nothing when there is none.
void PageComposer::abandon() { doc_.reset(); }

}  // namespace hr
