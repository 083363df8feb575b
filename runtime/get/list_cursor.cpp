/*
 * Keeps a current row in a page of rows over a source. The move calls only record what is wanted;
 * settle() applies it, a jump to an end first and then the steps, and fits the row within the
 * page. Afterwards the source stands on the current row and row_ tells where that row lies on the
 * page.
 */
#include "runtime/get/list_cursor.hpp"

#include "runtime/console/keys.hpp"

#include <algorithm>

namespace rt {

void ListCursor::move(long n, bool wrap) {
    pending_ += n;
    wrap_ = wrap;
}

void ListCursor::page(int dir) {
    pending_ += dir > 0 ? rows_ : -rows_;
    page_ = true;
    keep_page_ = false;
}

// A jump drops the moves still waiting; moves asked for after it count from the end it reaches.
void ListCursor::go_top() {
    keep_page_ = false;
    go_ = 1;
    pending_ = 0;
    page_ = false;
}

void ListCursor::go_bottom() {
    keep_page_ = false;
    go_ = 2;
    pending_ = 0;
    page_ = false;
}

// Settles first so that row_ matches the source's row. If the wanted row does not exist or cannot
// be current, the source is put back.
bool ListCursor::to_page_row(int r) {
    settle();
    if (empty_ || r < 0 || r >= rows_) return false;
    long want = r - row_;
    long moved = src_.skip(want);
    if (moved != want || !can_be_current()) {
        src_.skip(-moved);
        return false;
    }
    row_ = r;
    return true;
}

bool ListCursor::apply_key(int k) {
    switch (k) {
        case key::Up:
        case key::WheelForward: move(-1); return true;
        case key::Down:
        case key::WheelBackward: move(1); return true;
        case key::PgUp: page(-1); return true;
        case key::PgDn: page(1); return true;
        case key::CtrlPgUp: go_top(); return true;
        case key::CtrlPgDn: go_bottom(); return true;
        default: return false;
    }
}

// Returns the net signed steps made. When no row can be current, the source is returned to its
// starting row and the result is 0.
long ListCursor::pass_unselectable(int dir) {
    if (can_be_current()) return 0;
    long moved = 0;
    while (!can_be_current()) {
        if (src_.skip(dir) == 0) break;
        moved += dir;
    }
    if (can_be_current()) return moved;
    // Nothing further that way: the nearest one back the other way, or where the move ended.
    long back = 0;
    while (!can_be_current()) {
        if (src_.skip(-dir) == 0) break;
        back -= dir;
    }
    if (can_be_current()) return moved + back;
    src_.skip(-(moved + back));
    return 0;
}

void ListCursor::settle() {
    if (go_ == 1) {
        src_.go_top();
        row_ = 0;
    } else if (go_ == 2) {
        src_.go_bottom();
        row_ = rows_ - 1;
    }
    empty_ = src_.empty();
    if (empty_) {
        row_ = 0;
        pending_ = 0;
        page_ = wrap_ = false;
        go_ = 0;
        more_above_ = more_below_ = false;
        return;
    }
    if (go_ != 0) pass_unselectable(go_ == 1 ? 1 : -1);
    go_ = 0;
    if (pending_ != 0) {
        hit_top_ = hit_bottom_ = false;
        const int dir = pending_ > 0 ? 1 : -1;
        long moved = src_.skip(pending_);
        if (moved != pending_) (dir > 0 ? hit_bottom_ : hit_top_) = true;
        if (moved == 0 && wrap_) {
            if (dir > 0) {
                src_.go_top();
                row_ = 0;
            } else {
                src_.go_bottom();
                row_ = rows_ - 1;
            }
            pass_unselectable(dir);
        } else {
            moved += pass_unselectable(dir);
            // A page move leaves row_ as it is, so the page's contents change under the same
            // screen row.
            if (!page_) row_ += static_cast<int>(moved);
        }
        pending_ = 0;
        page_ = wrap_ = false;
    }
    if (want_row_ >= 0) {
        row_ = want_row_;
        want_row_ = -1;
    }
    // As full a page as the rows allow: no empty rows under the last row while rows above are not shown. One row
    // past a page each way tells whether rows lie outside it even with the current row at the page's edge.
    long above = -src_.skip(-rows_);
    // Each probe is undone by exactly the steps it made, leaving the source on the current row.
    src_.skip(above);
    long below = src_.skip(rows_);
    src_.skip(-below);
    row_ = std::clamp(row_, 0, rows_ - 1);
    // With 10 rows, row_ 3 and 2 rows below, the row becomes 7; if only 4 rows lie above, the next
    // line lowers it to 4.
    if (!keep_page_) row_ = std::max<int>(row_, rows_ - 1 - static_cast<int>(below));
    row_ = static_cast<int>(std::min<long>(row_, above));
    more_above_ = above > row_;
    more_below_ = below > rows_ - 1 - row_;
}

int ListCursor::thumb(int bar_rows) const {
    auto p = src_.position();
    if (!p || bar_rows < 3 || p->second <= 0) return -1;
    const long last = std::max(p->second - 1, 1L);
    // Keeps the thumb between 1 and bar_rows - 2: index 50 of 101 rows on a bar of 10 gives 1 + 50
    // * 7 / 100 = 4.
    return 1 + static_cast<int>(std::min(p->first, last) * (bar_rows - 3) / last);
}

}  // namespace rt
