// The window the table and the array browser share: texts around the browse, the search line, the more-marks and
// the mouse on the frame.
#include <algorithm>

#include "runtime/console/keys.hpp"
#include "runtime/get/message_line.hpp"
#include "screen/browse/browse_internal.hpp"
#include "screen/dialogs/dialog.hpp"

namespace hr::browse_detail {

BrowserFrame::BrowserFrame(rt::Console& c, Texts texts) : c_(c), t_(std::move(texts)) {}

// The lone 1 is the top row of the browse area, as data starts at top_ + 1. A title, two header
// lines, one footer line and the search line give 1 + 2 + 1 + 1 + 1 = 6.
int BrowserFrame::fixed_rows() const {
    return (t_.title.empty() ? 0 : 1) + static_cast<int>(t_.header.size()) + 1 + static_cast<int>(t_.footer.size()) +
           (t_.search_line ? 1 : 0);
}

void BrowserFrame::open(const BrowserBox& box, int columns_width, long data_rows, std::string up, std::string down) {
    int content = columns_width;
    for (const auto& l : t_.header) content = std::max(content, width_of(l));
    for (const auto& l : t_.footer) content = std::max(content, width_of(l));
    content = std::max(content, width_of(t_.title));

    Placement p = place_browser(c_, box, content, fixed_rows(), data_rows);
    BROWSEPROLOG(c_, p.top, p.left, p.bottom, p.right);
    // The new window is now the current one, so these are its inner sizes, which can be smaller
    // than the texts asked for.
    width_ = c_.maxcol() + 1;
    const int height = c_.maxrow() + 1;
    int row = 0;
    if (!t_.title.empty()) c_.write_at(row++, 0, aligned(t_.title, width_, Align::Centre));
    for (const auto& l : t_.header) c_.write_at(row++, 0, aligned(l, width_, t_.align));
    top_ = row;
    const int search_rows = t_.search_line ? 1 : 0;
    // With 15 inner rows, a title, two header lines, one footer line and the search line, top_ is
    // 3 and bottom_ is 12; the search goes to row 13 and the footer to row 14.
    bottom_ = std::max(top_, height - 1 - static_cast<int>(t_.footer.size()) - search_rows);
    search_row_ = bottom_ + 1;
    for (std::size_t i = 0; i < t_.footer.size(); ++i)
        c_.write_at(search_row_ + search_rows + static_cast<int>(i), 0, aligned(t_.footer[i], width_, t_.align));
    if (p.cut) c_.write_screen(p.bottom, std::max(p.left, p.right - 3), ">>", c_.color_attr());
    // Must come after the frame is drawn, because the constructor saves the cells it will cover.
    // Window positions are turned into screen positions here, and column width_ is the right frame
    // line.
    marks_.emplace(c_, c_.origin_row() + top_ + 1, c_.origin_row() + bottom_, c_.origin_col() + width_, std::move(up),
                   std::move(down));
}

void BrowserFrame::close() {
    marks_.reset();
    BROWSEEPILOG(c_);
}

void BrowserFrame::show(const rt::Browse& br, const std::string& search) {
    if (marks_) marks_->show(br.more_above(), br.more_below());
    if (t_.search_line) {
        // Writing blanks removes the search text shown before.
        if (search.empty())
            c_.write_at(search_row_, 0, std::string(static_cast<std::size_t>(width_), ' '), c_.color_attr());
        else
            c_.write_at(search_row_, 0, fit(search, width_), color_slot(color_var("C_I")));
    }
    rt::draw_message_line(c_);
}

bool BrowserFrame::mouse(rt::Browse& br, int key) {
    const int r = c_.mrow(), col = c_.mcol();
    // Column width_ lies on the frame, where the marks stand.
    if (col == width_ && r == top_ + 1) {
        br.up();
        return false;
    }
    if (col == width_ && r == bottom_) {
        br.down();
        return false;
    }
    // The hit is taken before apply_key, which can move the browse and so change what lies under
    // the pointer.
    const rt::Browse::Hit hit = br.hit_test(r, col);
    br.apply_key(rt::key::LeftDown);
    if (key != rt::key::LeftDouble || hit.row < 1) return false;
    // Finishes the move, so that the clicked row is the current one when the caller acts on the
    // double click.
    br.stabilize();
    return true;
}

rt::BrowseColumn browse_column(std::string heading, std::function<rt::Value()> value, int width, std::string picture) {
    rt::BrowseColumn bc;
    std::replace(heading.begin(), heading.end(), ';', ' ');
    bc.heading = std::move(heading);
    bc.block = std::move(value);
    bc.width = width;
    bc.picture = std::move(picture);
    return bc;
}

}  // namespace hr::browse_detail
