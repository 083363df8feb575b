// The cursor of every list on screen: the choice lists and multi-select lists of the dialogs, the menus, the
// drop-down lists, the pick lists and the browse. It keeps which row is current and on which row of the page it
// stands; moves by rows, by pages and to either end; keeps the page as full as the rows allow (a page move that
// reaches an end shows the last full page with the highlight moved); passes over rows that cannot be current; maps
// a click on the page and the wheel to moves; and places the scroll thumb.
//
// The rows are those of a BrowseSource, counted or not (a table scoped by a condition); the source stands on the
// current row between calls. Moves take effect at settle().
#pragma once

#include "runtime/get/browse_source.hpp"

#include <functional>

namespace rt {

class ListCursor {
public:
    explicit ListCursor(BrowseSource& src, int rows = 1) : src_(src), rows_(rows < 1 ? 1 : rows) {}

    void set_rows(int rows) { rows_ = rows < 1 ? 1 : rows; }
    int rows() const { return rows_; }
    // Asked with the source on a row: whether it can be current (a disabled option cannot). Empty: every row.
    std::function<bool()> selectable;

    // n rows down (negative: up); with wrap, a move past an end goes to the other end.
    void move(long n, bool wrap = false);
    // A page down (dir > 0) or up: the current row keeps its place on the page unless an end is reached.
    void page(int dir);
    void go_top();
    void go_bottom();
    // Where the current row should stand on the page (a list starting on an option); kept within what the rows
    // allow at the next settle(). With keep_page the page is not filled up from above when fewer rows follow (a
    // text viewer showing a line found at its top), until the next move to an end or by a page.
    void place(int page_row, bool keep_page = false) {
        want_row_ = page_row;
        keep_page_ = keep_page;
    }
    // A click on row r of the page: that row becomes current. False when no row is there or it cannot be current.
    bool to_page_row(int r);
    // The usual keys of a list: Up, Down and the wheel, PgUp, PgDn, Ctrl+PgUp, Ctrl+PgDn. True when used.
    bool apply_key(int key);

    // Applies the moves asked for.
    void settle();
    // After settle(): the current row's place on the page (0-based), whether a move hit an end, whether rows lie
    // outside the page above or below.
    int page_row() const { return row_; }
    bool hit_top() const { return hit_top_; }
    bool hit_bottom() const { return hit_bottom_; }
    bool more_above() const { return more_above_; }
    bool more_below() const { return more_below_; }
    bool empty() const { return empty_; }
    // The scroll thumb's row within a bar of bar_rows rows whose first and last rows are the arrows: 1 for the
    // first row, bar_rows - 2 for the last; -1 when the source is not counted or the bar has no room.
    int thumb(int bar_rows) const;

private:
    // Moves on from an unselectable row in direction dir (then back the other way); the signed rows moved.
    long pass_unselectable(int dir);
    bool can_be_current() const { return !selectable || selectable(); }

    BrowseSource& src_;
    int rows_;
    int row_ = 0;
    long pending_ = 0;
    bool page_ = false;
    bool wrap_ = false;
    int go_ = 0;  // 1 top, 2 bottom
    int want_row_ = -1;
    bool keep_page_ = false;
    bool hit_top_ = false, hit_bottom_ = false;
    bool more_above_ = false, more_below_ = false;
    bool empty_ = false;
};

}  // namespace rt
