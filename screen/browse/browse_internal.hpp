// What the browsers share and nothing else uses: the module state, small drawing helpers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/get/browse.hpp"
#include "runtime/get/browse_source.hpp"
#include "runtime/get/scope_source.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/browse/browse.hpp"

namespace hr::browse_detail {

// The records of a list over a work area (runtime/get/scope_source.hpp).
using rt::scope_prefix;
using rt::ScopeSource;

// Display width of a code page 852 text (one byte, one cell).
inline int width_of(const std::string& s) { return static_cast<int>(s.size()); }
// A text cut or padded to a width.
std::string fit(std::string s, int width);
// The line placed in a width: centred, right or left.
std::string aligned(const std::string& s, int width, Align a);
// Splits a title text at ";".
std::vector<std::string> split_lines(const std::string& s);

// Whether a key is a character typed into a search: 32..255 but 127 (from `first`).
inline bool typed_char(int k, int first = 32) { return k >= first && k <= 255 && k != 127; }

// The multi-select marks and the search texts kept between calls.
struct BrowseModule {
    struct Window {
        std::string color;
        int depth = 0;
    };
    std::vector<Window> windows;
    std::vector<std::uint32_t> marks;  // SETCHECK's records, in the order given
    std::string table_search, array_search;
    std::string last_folder;  // SZPERACZ's
};
BrowseModule& module();

// A block or text compiled to a function giving a value in the current work area.
std::function<rt::Value()> value_fn(const BrowserColumn& col);

}  // namespace hr::browse_detail

namespace hr::browse_detail {

// A cell's text as the browse shows it (the picture, else the value's own text).
std::string cell_text(const rt::Value& v, const std::string& picture);

// Where a browser's window goes: the given box, or one sized to its content (width: the columns, at most the
// screen width - 2, `cut` when narrower than they need; height: the rows plus `fixed` rows, at most the screen
// height - 7, centred below row 3). Outer rectangle, frame included.
struct Placement {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool cut = false;
};
Placement place_browser(const rt::Console& c, const BrowserBox& box, int content_width, int fixed_rows, long data_rows);
// The most data rows a computed window can show with `fixed` other rows.
int max_data_rows(const rt::Console& c, int fixed_rows);

// The left frame-column marks of the browsers: "«"/"»" (or the multi-select's arrows) where more rows lie above or
// below; the frame's own cell otherwise.
class MoreMarks {
public:
    MoreMarks(rt::Console& c, int top_row, int bottom_row, int col, std::string up, std::string down);
    void show(bool above, bool below);

private:
    rt::Console& c_;
    int top_, bottom_, col_;
    std::string up_, down_;
    rt::Cell top_cell_, bottom_cell_;
};

// The window of the table and the array browser: a title, header lines, the browse area, the typed-search line and
// footer lines. Measured first (the table browser counts its rows against `fixed_rows`), then opened.
class BrowserFrame {
public:
    struct Texts {
        std::string title;
        std::vector<std::string> header, footer;
        Align align = Align::Left;
        bool search_line = false;
    };
    BrowserFrame(rt::Console& c, Texts texts);
    // Rows of the window that are not data rows.
    int fixed_rows() const;
    // BROWSEPROLOG of a window placed for the columns' width and the rows; draws the texts. `up`/`down` mark more
    // rows above and below in the frame.
    void open(const BrowserBox& box, int columns_width, long data_rows, std::string up, std::string down);
    // BROWSEEPILOG.
    void close();

    int width() const { return width_; }
    int top() const { return top_; }
    int bottom() const { return bottom_; }
    rt::ViewRect view() const { return {top_, 0, bottom_, width_}; }
    // The marks, the search text (when the window has its line) and the message line, before each wait.
    void show(const rt::Browse& br, const std::string& search);
    // A click or a double click: on the frame's top or bottom data row it scrolls, else the browse moves to the cell.
    // True when a double click landed on a data row (the browse stabilized there).
    bool mouse(rt::Browse& br, int key);

private:
    rt::Console& c_;
    Texts t_;
    int width_ = 0, top_ = 0, bottom_ = 0, search_row_ = 0;
    std::optional<MoreMarks> marks_;
};

// A column of the runtime's browse: the heading's ";" line breaks shown as blanks.
rt::BrowseColumn browse_column(std::string heading, std::function<rt::Value()> value, int width, std::string picture);

}  // namespace hr::browse_detail
