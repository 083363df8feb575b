/*
 * Shows the rows of a source as a table in a screen rectangle and moves through it by key or
 * mouse. Movements change only the cursor or the column state and clear stable_; nothing is drawn
 * until stabilize() lays out the columns, settles the cursor and repaints. layout() leaves the
 * shown columns in visible_ and their screen cells in spans_, which the panning, Home/End and
 * mouse code read, so these work on the last layout. cur_col_, left_col_ and freeze_ count from 0,
 * while visible_ and set_col_pos() count columns from 1.
 */
#include "runtime/get/browse.hpp"

#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/xbase/sets.hpp"

#include <algorithm>

namespace rt {

// ---------------------------------------------------------------- browse

Browse::Browse(Console& c, int top, int left, int bottom, int right, BrowseSource& source)
    : c_(c), top_(top), left_(left), bottom_(bottom), right_(right), src_(source), cursor_(source) {}

void Browse::add_column(BrowseColumn col) {
    // Clearing widths_known_ makes layout() measure again, but only columns whose width is still
    // unset; widths found earlier stay.
    cols_.push_back(std::move(col));
    widths_known_ = false;
    stable_ = false;
}

void Browse::set_freeze(int n) {
    // The limit is the number of columns added so far, so a freeze set before add_column() becomes
    // 0.
    freeze_ = std::clamp(n, 0, col_count());
    stable_ = false;
}

int Browse::heading_rows() const {
    bool any = std::any_of(cols_.begin(), cols_.end(), [](const BrowseColumn& k) { return !k.heading.empty(); });
    return (any ? 1 : 0) + (head_sep.empty() ? 0 : 1);
}

int Browse::row_count() const { return std::max(0, bottom_ - top_ + 1 - heading_rows()); }

void Browse::down() {
    cursor_.move(1);
    stable_ = false;
}
void Browse::up() {
    cursor_.move(-1);
    stable_ = false;
}
void Browse::page_down() {
    cursor_.page(1);
    stable_ = false;
}
void Browse::page_up() {
    cursor_.page(-1);
    stable_ = false;
}
void Browse::go_top() {
    cursor_.go_top();
    stable_ = false;
}
void Browse::go_bottom() {
    cursor_.go_bottom();
    stable_ = false;
}
void Browse::refresh_all() { stable_ = false; }

void Browse::set_col_pos(int c) {
    // c counts from 1. Values out of range go to the nearest column, and with no columns the
    // position is 0.
    cur_col_ = std::clamp(c - 1, 0, std::max(col_count() - 1, 0));
    stable_ = false;
}
void Browse::left() {
    // The 0-based position passed as a 1-based one is the column to the left; right() adds 2 for
    // the same reason.
    if (cur_col_ > 0) set_col_pos(cur_col_);
}
void Browse::right() {
    if (cur_col_ + 1 < col_count()) set_col_pos(cur_col_ + 2);
}
void Browse::home() {
    if (!visible_.empty()) set_col_pos(visible_.front());
}
void Browse::end() {
    if (!visible_.empty()) set_col_pos(visible_.back());
}
void Browse::pan_home() {
    left_col_ = freeze_;
    set_col_pos(1);
}
// Only the position is set here; layout() then pans until the last column shows.
void Browse::pan_end() { set_col_pos(col_count()); }

void Browse::pan_left() {
    if (left_col_ > freeze_) {
        --left_col_;
        // A current column at the right edge moves along, because panning may push it off the
        // screen and layout() would then pan straight back to it.
        if (cur_col_ >= freeze_ && !visible_.empty() && cur_col_ + 1 >= visible_.back()) --cur_col_;
        cur_col_ = std::max(cur_col_, 0);
        stable_ = false;
    }
}

void Browse::pan_right() {
    // Panning stops once the last column is on screen. A current column that slides off on the
    // left is replaced by the first panned one.
    if (!visible_.empty() && visible_.back() < col_count()) {
        ++left_col_;
        if (cur_col_ >= freeze_ && cur_col_ < left_col_) cur_col_ = left_col_;
        stable_ = false;
    }
}

// Slot 0 is the normal colour, 1 the current cell, 2 the current row. With "W/B,N/W", slot 1
// starts at offset 4 and takes "N/W"; slot 2 finds no third entry and falls back to slot 0.
// Without a usable entry the console's colours apply.
Attr Browse::slot_attr(int slot) const {
    if (!color_spec.empty()) {
        std::size_t start = 0;
        for (int i = 0; i < slot && start != std::string::npos; ++i) {
            start = color_spec.find(',', start);
            if (start != std::string::npos) ++start;
        }
        if (start != std::string::npos) {
            auto end = color_spec.find(',', start);
            if (auto a =
                    parse_color_pair(std::string_view(color_spec)
                                         .substr(start, end == std::string::npos ? std::string::npos : end - start)))
                return *a;
        }
        if (slot == 2) return slot_attr(0);
    }
    if (slot == 1) return c_.color_attr(ClrEnhanced);
    return c_.color_attr(ClrStandard);
}

// Evaluates the column's block anew at each call, so the source must already stand on the row
// wanted. A column without a block, or a value of a type not listed, gives an empty text.
std::string Browse::cell_text(const BrowseColumn& col) const {
    if (!col.block) return {};
    Value v = col.block();
    const auto& s = settings();
    if (!col.picture.empty()) {
        switch (v.type()) {
            case Type::Text: return fmt::transform(v.text(), col.picture);
            case Type::Number: return fmt::transform(v.num(), col.picture, s);
            case Type::Date: return fmt::transform(v.date(), col.picture, s);
            case Type::Logical: return fmt::transform(v.logical(), col.picture);
            default: return {};
        }
    }
    switch (v.type()) {
        case Type::Text: return v.text();
        case Type::Number: return fmt::str(v.num(), s);
        case Type::Date: return fmt::dtoc(v.date(), s);
        case Type::Logical: return v.logical() ? "T" : "F";
        default: return {};
    }
}

void Browse::layout() {
    if (!widths_known_) {
        bool have_row = !src_.empty();
        // Unset widths come from the heading and the one row the source stands on now: heading 5
        // and text 10 give 10. Longer values in other rows are cut when drawn.
        for (auto& k : cols_)
            if (k.width <= 0)
                k.width = std::max<int>(static_cast<int>(k.heading.size()),
                                        have_row ? static_cast<int>(cell_text(k).size()) : 0);
        widths_known_ = true;
    }
    int sep = static_cast<int>(col_sep.size());
    left_col_ = std::max(left_col_, freeze_);
    // The current column must be on screen: move the first panned column until it is.
    for (;;) {
        visible_.clear();
        spans_.clear();
        int x = left_;
        auto place = [&](int i) {
            int w = cols_[static_cast<std::size_t>(i)].width;
            int need = (visible_.empty() ? 0 : sep) + w;
            // The first column is placed even when too wide, and cut at right_. With cells 0 to
            // 19, a separator of 1 and widths of 8, the columns take 0-7 and 9-16; a third would
            // end at 25 and is left out.
            if (!visible_.empty() && x + need - 1 > right_) return false;
            if (!visible_.empty()) x += sep;
            int to = std::min(x + w - 1, right_);
            visible_.push_back(i + 1);
            spans_.emplace_back(x, to);
            x = to + 1;
            return true;
        };
        for (int i = 0; i < freeze_ && i < col_count(); ++i)
            if (!place(i)) break;
        for (int i = left_col_; i < col_count(); ++i)
            if (!place(i)) break;
        // Frozen columns need no panning. Otherwise left_col_ jumps back to the current column or
        // steps towards it, and never passes it, so the loop ends at the latest when the two are
        // equal.
        if (cur_col_ < freeze_ || visible_.empty()) break;
        if (cur_col_ < left_col_) {
            left_col_ = cur_col_;
            continue;
        }
        if (cur_col_ + 1 > visible_.back() && left_col_ < cur_col_) {
            ++left_col_;
            continue;
        }
        break;
    }
}

void Browse::draw_headings() {
    Attr std_attr = slot_attr(0);
    int r = top_;
    bool any = std::any_of(cols_.begin(), cols_.end(), [](const BrowseColumn& k) { return !k.heading.empty(); });
    if (any) {
        c_.fill(r, left_, r, right_, ' ', std_attr);
        for (std::size_t i = 0; i < visible_.size(); ++i) {
            const auto& k = cols_[static_cast<std::size_t>(visible_[i] - 1)];
            int w = spans_[i].second - spans_[i].first + 1;
            std::string h = k.heading.substr(0, static_cast<std::size_t>(w));
            c_.write_at(r, spans_[i].first, h, std_attr);
            if (i + 1 < visible_.size()) c_.write_at(r, spans_[i].second + 1, col_sep, std_attr);
        }
        ++r;
    }
    // Only the first character of head_sep is used, repeated over the full width.
    if (!head_sep.empty()) c_.fill(r, left_, r, right_, static_cast<unsigned char>(head_sep[0]), std_attr);
}

void Browse::draw_row(int screen_row, bool current, bool blank) {
    Attr std_attr = slot_attr(0);
    Attr row_attr = current ? slot_attr(2) : std_attr;
    int r = top_ + heading_rows() + screen_row;
    c_.fill(r, left_, r, right_, ' ', blank ? std_attr : row_attr);
    // A blank row returns before any cell is evaluated, so it may be drawn when the source has no
    // row for it.
    if (blank) return;
    for (std::size_t i = 0; i < visible_.size(); ++i) {
        int ci = visible_[i] - 1;
        const auto& k = cols_[static_cast<std::size_t>(ci)];
        int w = spans_[i].second - spans_[i].first + 1;
        std::string t = cell_text(k);
        // A number without picture comes right-aligned in 10 columns: a narrower column drops the leading blanks,
        // not the digits.
        if (static_cast<int>(t.size()) > w) {
            // For w = 6, "     12.50" has 5 leading blanks and 5 characters of number, so 4 blanks
            // go and " 12.50" remains. Text that is too long even without its blanks is cut on the
            // right by resize().
            const auto lead = t.find_first_not_of(' ');
            if (lead != std::string::npos && static_cast<int>(t.size() - lead) <= w)
                t.erase(0, t.size() - static_cast<std::size_t>(w));
        }
        t.resize(static_cast<std::size_t>(w), ' ');
        Attr a = row_attr;
        // A column colour may hold two pairs, "cell,current cell". The first replaces the row
        // colour, even in the current row; the second applies only to the current cell. Without a
        // comma the current cell takes slot 1.
        if (!k.color.empty()) {
            auto comma = k.color.find(',');
            if (auto p = parse_color_pair(k.color.substr(0, comma))) a = *p;
            if (current && ci == cur_col_ && comma != std::string::npos)
                if (auto q = parse_color_pair(k.color.substr(comma + 1))) a = *q;
        }
        if (current && ci == cur_col_ && (k.color.empty() || k.color.find(',') == std::string::npos)) a = slot_attr(1);
        c_.write_at(r, spans_[i].first, t, a);
        if (i + 1 < visible_.size()) c_.write_at(r, spans_[i].second + 1, col_sep, row_attr);
    }
}

bool Browse::stabilize() {
    if (stable_) return true;
    layout();
    const int rows = row_count();
    c_.disp_begin();
    draw_headings();
    // The row count must reach the cursor before settle(), since headings may have changed it. The
    // cursor is given at least 1 row even when none fits.
    cursor_.set_rows(std::max(rows, 1));
    cursor_.settle();
    if (cursor_.empty() || rows == 0) {
        for (int i = 0; i < rows; ++i) draw_row(i, false, true);
        stable_ = true;
        c_.disp_end();
        return true;
    }
    // Draw from the row shown at the top, then back to the current one.
    const int cur = cursor_.page_row();
    // Drawing moves the source itself, so the moves must add up to zero: back by cur, forward by
    // last, then by cur - last. With cur = 2 and the data ending at row 3, the final skip is -1.
    src_.skip(-cur);
    int last = 0;
    for (int i = 0; i < rows; ++i) {
        // A skip that moves nothing means the data has ended; the remaining rows are blanked to
        // remove what stood there.
        if (i > 0 && src_.skip(1) == 0) {
            for (int j = i; j < rows; ++j) draw_row(j, false, true);
            break;
        }
        last = i;
        draw_row(i, i == cur, false);
    }
    src_.skip(cur - last);
    stable_ = true;
    c_.disp_end();
    return true;
}

// Row 0 means the headings and data rows count from 1: with top_ 2 and two heading lines, screen
// row 6 gives 3. Outside the rectangle the Hit keeps its defaults, and on a column separator its
// col does.
Browse::Hit Browse::hit_test(int row, int col) const {
    Hit h;
    int data_top = top_ + heading_rows();
    if (row < top_ || row > bottom_ || col < left_ || col > right_) return h;
    h.row = row < data_top ? 0 : row - data_top + 1;
    for (std::size_t i = 0; i < spans_.size(); ++i)
        if (col >= spans_[i].first && col <= spans_[i].second) h.col = visible_[i];
    return h;
}

bool Browse::apply_key(int k) {
    using namespace key;
    // The cursor sees the key first, so a key it accepts never reaches the column keys below.
    if (cursor_.apply_key(k)) {
        stable_ = false;
        return true;
    }
    switch (k) {
        case Right: right(); return true;
        case Left: left(); return true;
        case Home: home(); return true;
        case End: end(); return true;
        case CtrlLeft: pan_left(); return true;
        case CtrlRight: pan_right(); return true;
        case CtrlHome: pan_home(); return true;
        case CtrlEnd: pan_end(); return true;
        case LeftDown: {
            Hit h = hit_test(c_.mrow(), c_.mcol());
            if (h.row < 0) return false;
            // to_page_row() counts from 0, hence the - 1. A click on a heading leaves the row
            // alone but still selects the column.
            if (h.row >= 1 && cursor_.to_page_row(h.row - 1)) stable_ = false;
            if (h.col > 0) set_col_pos(h.col);
            return true;
        }
        default: return false;
    }
}

}  // namespace rt
