/*
 * Shows a scrolling list of labels and turns keys and mouse events into moves, a choice or an
 * escape. The position lives in src_ and the page in cursor_; the methods that move go through the
 * cursor, so drawing and input agree on what is current. A caller places the list with start_at,
 * then alternates draw and apply and acts on the returned Act. Letter searches only return an
 * index, which takes effect when passed to select.
 */
#include "screen/forms/list_view.hpp"

#include <algorithm>

#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

using rt::operator""_cp;
namespace key = rt::key;

// The source and the cursor hold lambdas that capture this, so the object has to stay at its
// address while in use. cursor_ is built from src_, which must therefore be declared before it.
ListView::ListView(std::vector<std::string> l, int top, int left, int rows, int width)
    : labels(std::move(l)),
      src_([this] { return labels.size(); }),
      cursor_(src_, rows),
      top_(top),
      left_(left),
      rows_(std::max(rows, 1)),
      width_(std::max(width, 1)) {
    cursor_.selectable = [this] { return can_choose(cur()); };
}

void ListView::start_at(int i, int page_row) {
    // With no labels the upper bound of the clamp would be -1, below the lower one, which
    // std::clamp does not allow.
    if (labels.empty()) return;
    src_.set_pos(static_cast<std::size_t>(std::clamp(i, 0, count() - 1)));
    cursor_.move(0);
    if (!can_choose(cur())) cursor_.move(1);  // passes on to the nearest label that can be chosen
    cursor_.place(page_row);
    cursor_.settle();
}

// The target is clamped and turned into a distance: with 5 labels, the current one 2 and i = 9,
// the move is 4 - 2 = 2.
void ListView::select(int i) {
    // A move like the arrows': the page scrolls only as far as needed.
    cursor_.move(std::clamp(i, 0, std::max(count() - 1, 0)) - cur());
    cursor_.settle();
}

// The right edge is inclusive. With left 10 and width 20 the labels take columns 10 to 29, and the
// bar extends it to 30.
rt::ViewRect ListView::rect() const { return {top_, left_, top_ + rows_ - 1, left_ + width_ - (has_bar() ? 0 : 1)}; }

void ListView::draw(rt::Console& c) {
    cursor_.settle();
    rt::Attr n = normal.value_or(c.color_attr(rt::ClrStandard));
    rt::Attr hi = current.value_or(c.color_attr(rt::ClrEnhanced));
    rt::Attr off = rt::make_attr(8, rt::attr_bg(n));
    // Index of the label on the top row: label 7 standing on page row 2 puts label 5 first.
    const int first = cur() - cursor_.page_row();
    for (int r = 0; r < rows_; ++r) {
        int i = first + r;
        // Rows without a label are still written as blanks, which wipes what an earlier page left
        // there.
        bool there = i >= 0 && i < count();
        std::string text = there ? labels[static_cast<std::size_t>(i)] : std::string();
        rt::Attr a = i == cur() ? hi : (there && !can_choose(i) ? off : n);
        c.write_at(top_ + r, left_, rt::fmt::padr(text, width_), a);
    }
    if (has_bar()) {
        int col = left_ + width_;
        for (int r = 0; r < rows_; ++r) c.write_at(top_ + r, col, "░"_cp, n);
        c.write_at(top_, col, "«"_cp, n);
        c.write_at(top_ + rows_ - 1, col, "»"_cp, n);
        // Drawn last, over the track and the arrows; a negative row means there is no thumb to
        // show.
        if (int t = cursor_.thumb(rows_); t >= 0) c.write_at(top_ + t, col, "█"_cp, n);
    }
    c.set_cursor(top_ + cursor_.page_row(), left_);
}

ListView::Act ListView::apply(const rt::ModalEvent& e, bool in_view) {
    switch (e.key) {
        case key::Home: cursor_.go_top(); return Act::None;
        case key::End: cursor_.go_bottom(); return Act::None;
        // The count is tested first because can_choose indexes enabled, which has no entry for an
        // empty list.
        case key::Enter: return count() > 0 && can_choose(cur()) ? Act::Choose : Act::None;
        case key::Esc:
        case key::RightDouble: return Act::Escape;
        case key::LeftDown:
        case key::LeftDouble: {
            if (!in_view) return Act::None;
            // Event coordinates are relative to the view, so column width_ is the bar, just right
            // of the labels.
            if (has_bar() && e.col == width_) {
                if (e.row == 0) cursor_.move(-1);
                if (e.row == rows_ - 1) cursor_.move(1);
                return Act::None;
            }
            // Even a single click makes the label current here; a double click chooses only if
            // that move succeeded.
            bool on_label = e.col < width_ && cursor_.to_page_row(e.row);
            return on_label && e.key == key::LeftDouble ? Act::Choose : Act::None;
        }
        default: cursor_.apply_key(e.key); return Act::None;
    }
}

namespace {
bool starts_with_letter(std::string_view label, unsigned char want, std::size_t skip) {
    // The skip is limited to the length, since substr throws beyond the end. A label used up by it
    // does not match.
    label = rt::fmt::ltrim(label.substr(std::min(skip, label.size())));
    return !label.empty() && rt::to_upper(static_cast<unsigned char>(label[0])) == want;
}
}  // namespace

int ListView::find_by_letter(int k, std::size_t skip) const {
    if (k <= 32 || k >= 256) return -1;
    unsigned char want = rt::to_upper(static_cast<unsigned char>(k));
    int n = count();
    for (int step = 1; step <= n; ++step) {
        // Starts after the current label, wraps round and tests the current one last: with 5
        // labels and current 3 the order is 4, 0, 1, 2, 3.
        int i = (cur() + step) % n;
        if (starts_with_letter(labels[static_cast<std::size_t>(i)], want, skip) && can_choose(i)) return i;
    }
    return -1;
}

// Uses the same test over the same labels as find_by_letter, the current one included, so 0 here
// goes with -1 there.
int ListView::count_by_letter(int k, std::size_t skip) const {
    if (k <= 32 || k >= 256) return 0;
    unsigned char want = rt::to_upper(static_cast<unsigned char>(k));
    int found = 0;
    for (int i = 0; i < count(); ++i)
        found += starts_with_letter(labels[static_cast<std::size_t>(i)], want, skip) && can_choose(i) ? 1 : 0;
    return found;
}

}  // namespace hr
