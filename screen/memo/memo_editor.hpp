// The memo editor: a text edited in a window of the screen, lines with word wrap, selection with Shift, the
// clipboard of the form hooks, and an optional user function called when idle and on keys the editor leaves to it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/memo/memo_text.hpp"

namespace hr {

class TextEditor;

// User-function modes and results.
enum MemoMode : int { MemoIdle = 0, MemoUnknownKey = 1, MemoUnknownKeyChanged = 2, MemoInit = 3 };
enum MemoResult : int {
    MemoDefault = 0,
    MemoRedisplay = 32,
    MemoAsData = 33,
    MemoToggleWrap = 34,
    MemoToggleScroll = 35,
    MemoWordRight = 100,
    MemoBottomRight = 101,
    MemoIgnore = 110,
};

// Called with the mode, the text line (from 1), the column (from 0) and the editor; the result is one of
// MemoResult or a key code to handle.
using MemoUserFunction = std::function<int(int mode, int row, int col, TextEditor& editor)>;

struct MemoOptions {
    int top = 0, left = 0, bottom = 0, right = 0;  // window, inclusive, in the current console window
    bool edit = true;
    // Line length: nullopt the window width; negative 255 without word wrap; otherwise at least 6.
    std::optional<int> line_length;
    int tab_size = 3;
    int text_row = 1, text_col = 0;      // cursor in the text (row from 1)
    int window_row = 0, window_col = 0;  // cursor in the window
    MemoUserFunction user;
    bool free_keys = false;  // the editor's Ctrl keys and the extended keys lose their SET KEY blocks meanwhile
    // Asked on Esc after a change (editing allowed): true leaves without saving. None: Esc leaves at once.
    std::function<bool()> confirm_escape;
};

class TextEditor {
public:
    TextEditor(rt::Console& c, std::string_view text, const MemoOptions& o);

    // Runs until saved or left; true when saved.
    bool run();
    // Draws the text and returns at once (the display-only call).
    void display();

    std::string text() const { return save_memo_lines(lines_); }
    const std::vector<MemoLine>& lines() const { return lines_; }
    bool changed() const { return changed_; }
    bool saved() const { return saved_; }
    int row() const { return row_; }
    int col() const { return col_; }
    bool insert_mode() const;
    bool word_wrap() const { return wrap_; }
    int line_length() const { return line_length_; }
    // The selected text ("" without a selection).
    std::string selection() const;
    // Where the last key came from; the help window reads it.
    int last_key() const { return last_key_; }

    // One key as the editor handles it; false when it leaves the key to the user function.
    bool handle_key(int key, int mods);

private:
    struct Pos {
        int row = 0, col = 0;
        friend auto operator<=>(const Pos&, const Pos&) = default;
    };
    int height() const { return bottom_ - top_ + 1; }
    int width() const { return right_ - left_ + 1; }
    MemoLine& cur() { return lines_[static_cast<std::size_t>(row_)]; }
    int cur_len() const { return static_cast<int>(lines_[static_cast<std::size_t>(row_)].text.size()); }
    void draw();
    void place_cursor();
    void follow_cursor();
    void handle_event(const rt::ModalEvent& e);
    void handle_result(int result, int key, int mods);
    int call_user(int mode);
    // The keys by kind, as handle_key hands them on.
    bool ctrl_letter_key(int letter);
    bool movement_key(int key, bool shift);  // false: not a movement key
    void delete_key();
    void backspace_key();
    void tab_key();
    void enter_key();

    // Movement.
    void move_to(int r, int c, bool extend);
    void word_right(bool extend);
    void word_left(bool extend);
    // Editing.
    void type_char(unsigned char ch);
    void insert_text(std::string_view text);
    void delete_range(Pos a, Pos b);
    bool delete_selection();
    void split_line();
    void join_next();
    void rewrap(int r);
    void reflow_paragraph();
    void delete_word_right();
    void delete_line();
    void insert_line_above();
    void mark_changed() { changed_ = true; }
    bool has_selection() const { return sel_active_ && anchor_ != Pos{row_, col_}; }
    std::pair<Pos, Pos> sel_range() const;
    std::string text_between(Pos a, Pos b) const;

    rt::Console& c_;
    std::vector<MemoLine> lines_;
    std::string line_end_;
    int top_, left_, bottom_, right_;
    bool edit_;
    int line_length_;
    int tab_size_ = 3;
    bool free_keys_ = false;
    bool wrap_;
    bool scroll_mode_ = false;
    MemoUserFunction user_;
    std::function<bool()> confirm_escape_;
    int row_ = 0, col_ = 0;
    int first_row_ = 0, first_col_ = 0;
    bool sel_active_ = false;
    Pos anchor_;
    bool changed_ = false, saved_ = false, exit_ = false;
    int last_key_ = 0;
    int want_col_ = -1;
};

// MEMOEDIT: the edited text when the user saved, otherwise the text as given. Without a user function and with
// display_only the text is only shown.
std::string MEMOEDIT(rt::Console& c, std::string_view text, MemoOptions o, bool display_only = false);

// The editor as a value handed to user functions called by name.
class MemoEditorObject : public rt::Object {
public:
    explicit MemoEditorObject(TextEditor& e) : editor(&e) {}
    std::string_view class_name() const override { return "MEMOTEXTEDITOR"; }
    TextEditor* editor;
};

}  // namespace hr
