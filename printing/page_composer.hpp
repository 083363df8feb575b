// The page composer of the page printer: a document drawn as PDF pages in memory (libharu), text in TrueType faces
// found by family name through fontconfig, pictures from BMP, PNG and JPEG files. Positions are in points from the
// top left corner of the page.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace hr {

// A TrueType face of the family that has the Polish letters; the monospaced one when the family has none. A
// trailing " CE" of the old Windows family names is dropped. Throws std::runtime_error when not even the monospaced
// family has such a face.
std::string font_file(std::string_view family, bool bold, bool italic);

// A character as the one-byte fonts of the documents draw it: its byte in Windows-1250 or, for the box and block
// characters that code page lacks, in KOI8-R; any other character is "?" in Windows-1250. Such fonts need no map
// to Unicode: readers (pdftotext, search, copy) take each character from the glyph names of the font's encoding,
// where libharu's Unicode fonts carry a map that is not valid.
struct FontChar {
    bool koi8 = false;
    unsigned char byte = '?';
};
FontChar font_char(char32_t c);

// A face's metrics for a size of 1 point: ascent and descent (both positive) and the advance of a digit.
struct FontMetrics {
    double ascent = 0.8, descent = 0.2, advance = 0.6;
};
FontMetrics font_metrics(const std::string& file);

class PageComposer {
public:
    PageComposer();
    ~PageComposer();
    PageComposer(const PageComposer&) = delete;
    PageComposer& operator=(const PageComposer&) = delete;

    // A new document (an unfinished one is dropped).
    void begin();
    bool active() const;
    void add_page(double width_pt, double height_pt);
    int pages() const;
    // UTF-8 text of `chars` characters, each scaled into a cell `cell_pt` wide; `top_pt` is the top of the line.
    void text(const std::string& font_file, double size_pt, double x_pt, double top_pt, std::string_view utf8,
              std::size_t chars, double cell_pt, bool underline);
    // A picture stretched into the rectangle; false (nothing drawn) when the file cannot be read.
    bool image(const std::string& path, double x_pt, double top_pt, double width_pt, double height_pt);
    // The finished document; the composer is empty again.
    std::string finish();
    void abandon();

private:
    struct Doc;
    std::unique_ptr<Doc> doc_;
};

}  // namespace hr
