// The browse object: columns of blocks over a data source, drawn in a rectangle of the console with headings,
// frozen columns, sideways panning, the current row and cell in their colours, and mouse hits mapped back to a row
// and column. The data source is an interface: an array (here) or a work area (the table layer implements it).
#pragma once

#include "runtime/console/console.hpp"
#include "runtime/get/browse_source.hpp"
#include "runtime/get/list_cursor.hpp"
#include "runtime/xbase/value.hpp"

#include <functional>
#include <string>
#include <vector>

namespace rt {

struct BrowseColumn {
    std::string heading;           // code page 852
    std::function<Value()> block;  // the cell's value on the current row
    int width = 0;                 // 0: the wider of the heading and the first value shown
    std::string picture;           // TRANSFORM picture; empty: the value's own text
    std::string color;             // "standard,current" for this column's cells; empty: the browse's
};

class Browse {
public:
    // The rectangle is in the coordinates of the current console window.
    Browse(Console& c, int top, int left, int bottom, int right, BrowseSource& source);

    void add_column(BrowseColumn col);
    int col_count() const { return static_cast<int>(cols_.size()); }
    BrowseColumn& column(int i) { return cols_[static_cast<std::size_t>(i - 1)]; }

    // Columns 1..n stay at the left while the rest pan.
    void set_freeze(int n);
    int freeze() const { return freeze_; }
    std::string col_sep = " ";
    std::string head_sep;  // a line drawn under the headings with this character (empty: none)
    // "standard,current cell[,current row]"; empty: the console's standard and enhanced colours.
    std::string color_spec;

    // Moves; they take effect at the next stabilize().
    void down();
    void up();
    void page_down();
    void page_up();
    void go_top();
    void go_bottom();
    void left();
    void right();
    void home();  // first column on screen
    void end();   // last column on screen
    void pan_left();
    void pan_right();
    void pan_home();  // first column
    void pan_end();   // last column
    void refresh_all();

    // Brings the screen and the source up to date with the moves asked for; true when stable (one call does it).
    bool stabilize();
    bool stable() const { return stable_; }
    bool hit_top() const { return cursor_.hit_top(); }
    bool hit_bottom() const { return cursor_.hit_bottom(); }
    int row_pos() const { return cursor_.page_row() + 1; }  // 1-based row of the current record on screen
    // More rows above or below the page (the browsers' marks).
    bool more_above() const { return cursor_.more_above(); }
    bool more_below() const { return cursor_.more_below(); }
    int col_pos() const { return cur_col_ + 1; }  // 1-based current column
    void set_col_pos(int c);
    int row_count() const;  // data rows on screen
    // Columns on screen after the last stabilize (1-based), frozen ones first.
    const std::vector<int>& visible_columns() const { return visible_; }

    // A position (window coordinates, as MROW()/MCOL()) on the browse: row 1.. a data row, 0 the headings, -1
    // outside; col the 1-based column, 0 a separator or outside.
    struct Hit {
        int row = -1;
        int col = 0;
    };
    Hit hit_test(int row, int col) const;

    // The usual keys and the mouse (arrows, PgUp/PgDn, Ctrl+PgUp/PgDn, Home/End, Ctrl+Left/Right, Ctrl+Home/End,
    // wheel, a left click on a cell). False when the key is not a browse key.
    bool apply_key(int key);

private:
    void layout();
    int heading_rows() const;
    std::string cell_text(const BrowseColumn& col) const;
    void draw_row(int screen_row, bool current, bool blank);
    void draw_headings();
    Attr slot_attr(int slot) const;

    Console& c_;
    int top_, left_, bottom_, right_;
    BrowseSource& src_;
    std::vector<BrowseColumn> cols_;
    int freeze_ = 0;
    int left_col_ = 0;  // first non-frozen column shown (0-based)
    int cur_col_ = 0;
    ListCursor cursor_;
    bool stable_ = false;
    bool widths_known_ = false;
    std::vector<int> visible_;
    std::vector<std::pair<int, int>> spans_;  // screen columns [from, to] of each visible column
};

}  // namespace rt
