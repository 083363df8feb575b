// What the browsers share and nothing else uses: the rows of a work area within a key prefix (and a condition),
// the module state, small drawing helpers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/get/browse_source.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/browse/browse.hpp"

namespace hr::browse_detail {

// The records of a work area, in its controlling order, whose index key begins with a prefix and for which a
// condition holds. The prefix is sought, so a scope at the end of a large table opens as fast as one at its start.
class ScopeSource final : public rt::BrowseSource {
public:
    // prefix: NIL or "" for the whole order; otherwise the value sought (text: by its beginning).
    ScopeSource(rt::dbf::WorkArea& wa, const rt::Value& prefix, std::function<bool()> condition = {});
    void go_top() override;
    void go_bottom() override;
    long skip(long n) override;
    bool empty() override;

    // The current record is one of the rows.
    bool in_scope();
    // The current record's key (controlling order) begins with these bytes.
    bool key_begins(const std::string& bytes);
    // The key bytes a value is sought by (a text: its own bytes, as the order pads and compares them).
    std::string bytes_of(const rt::Value& v) const;
    const std::string& prefix_bytes() const { return prefix_bytes_; }
    bool has_prefix() const { return has_prefix_; }
    rt::dbf::WorkArea& area() { return wa_; }

private:
    bool prefix_holds();
    bool condition_holds() { return !cond_ || cond_(); }
    bool step(int dir);

    rt::dbf::WorkArea& wa_;
    rt::Value prefix_;
    bool has_prefix_ = false;
    std::string prefix_bytes_;
    std::function<bool()> cond_;
    bool empty_ = false;
};

// The value of a scope argument: a block's result, a text as it is, NIL for none.
rt::Value scope_prefix(const rt::Value& scope);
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

}  // namespace hr::browse_detail
