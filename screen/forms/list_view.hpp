// A list of labels on screen, one a row, with the current one highlighted, the ones that cannot be chosen in grey
// and, when it is longer than its rows, a scroll bar in the column to its right ("«" and "»" at the ends, "░"
// between, "█" the thumb). Its cursor is the runtime's list cursor; its keys and mouse come from the modal loop.
// The choice and multi-select lists of the dialogs, the menus and the drop-down lists are this view.
#pragma once

#include <string>
#include <vector>

#include "runtime/console/modal_loop.hpp"
#include "runtime/get/list_cursor.hpp"

namespace hr {

class ListView {
public:
    // rows and width of the label column; the bar takes one more column when it is on and needed.
    ListView(std::vector<std::string> labels, int top, int left, int rows, int width);

    std::vector<std::string> labels;
    std::vector<bool> enabled;  // empty: every label can be chosen
    bool scroll_bar = true;
    // Colours of the labels; by default the console's standard and enhanced ones, grey for disabled labels.
    std::optional<rt::Attr> normal, current;

    int count() const { return static_cast<int>(labels.size()); }
    int rows() const { return rows_; }
    bool has_bar() const { return scroll_bar && count() > rows_; }
    int cur() const { return static_cast<int>(src_.pos()); }
    bool can_choose(int i) const { return enabled.empty() || enabled[static_cast<std::size_t>(i)]; }
    // Starts on label i (or the nearest that can be chosen), standing at most on `page_row` of the page.
    void start_at(int i, int page_row);
    void select(int i);
    // Row r of the page becomes current (a click); false when no label there can be chosen.
    bool to_page_row(int r) { return cursor_.to_page_row(r); }
    // The rectangle the mouse is hit-tested against (labels and bar).
    rt::ViewRect rect() const;

    void draw(rt::Console& c);

    enum class Act { None, Choose, Escape };
    // Keys and mouse of every list: arrows, PgUp, PgDn, Home, End, the wheel, a click on a label or on the bar's
    // arrows, a double click chooses, Enter chooses an enabled label, Esc and a right double click leave.
    // `in_view`: the mouse event was on this view (ModalEvent::view).
    Act apply(const rt::ModalEvent& e, bool in_view);
    // The next label after the current one whose text (trimmed, from `skip` characters on) starts with the
    // character; -1 when none.
    int find_by_letter(int k, std::size_t skip) const;
    // How many lines that can be chosen start with the key's letter (after `skip` characters, blanks left out).
    int count_by_letter(int k, std::size_t skip) const;

private:
    rt::ArraySource src_;
    rt::ListCursor cursor_;
    int top_, left_, rows_, width_;
};

}  // namespace hr
