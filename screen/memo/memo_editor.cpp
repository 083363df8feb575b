/*
 * Edits a text held as a list of lines, each marked soft when it was only wrapped and runs on in
 * the next, or hard with its own line end. run() draws, waits for an event and passes it to
 * handle_event, from where keys go to the movement and editing methods. These change the lines and
 * the cursor (row_, col_) directly; those that can make a line too long call rewrap, and draw()
 * then scrolls the window to the cursor. Keys nobody handles go to the user function, whose answer
 * is carried out by handle_result.
 */
#include "screen/memo/memo_editor.hpp"

#include <algorithm>
#include <map>

#include "runtime/console/modal_loop.hpp"
#include "runtime/get/get.hpp"
#include "screen/forms/form_hooks.hpp"

namespace hr {

namespace {

using namespace rt::key;

// The line length taken when wrapping is off; type_char then refuses to insert into a line that
// has reached it.
constexpr int kMaxLine = 255;

// The Ctrl+letter a key stands for (1 = A ... 26 = Z), 0 when it is another key. Codes shared with cursor keys
// are letters only when typed as letters; without any modifier (a code typed into the keyboard buffer or returned
// by the user function) they are the cursor keys, except 23, which only Ctrl+End shares.
int ctrl_letter(int key, int mods) {
    // A second range of codes for the same letters: 513 is 1 (A) and 538 is 26 (Z).
    if (key >= 513 && key <= 538) return key - 512;
    if (key < 1 || key > 26 || key == Backspace || key == Tab || key == Enter || key == CtrlEnter) return 0;
    if (mods & rt::ModLetter) return key;
    // With Ctrl held but no letter reported, these three codes are the cursor keys pressed with
    // Ctrl; the rest of the range can only be letters.
    if (mods & rt::ModCtrl) return key == CtrlRight || key == CtrlEnd || key == CtrlLeft ? 0 : key;
    switch (key) {
        case Home:
        case CtrlRight:
        case PgDn:
        case Right:
        case Up:
        case End:
        case Del:
        case PgUp:
        case Left:
        case Ins:
        case Down:
        case CtrlLeft: return 0;
        default: return key;
    }
}

// Replaces NUL by a blank, one for one, so the length stays.
std::string clean_pasted(std::string_view t) {
    std::string s(t);
    std::replace(s.begin(), s.end(), '\0', ' ');
    return s;
}

// SET KEY blocks taken away for the editor's run and given back afterwards.
class FreeKeys {
public:
    FreeKeys(rt::Console& c, bool on) : c_(c), on_(on) {
        if (!on_) return;
        for (auto [from, to] : kRanges) {
            // Saved in the order of kRanges; the destructor walks the same list, which is how each
            // saved set finds its range again.
            saved_.push_back(c_.save_keys(from, to));
            c_.restore_keys(from, to, {});
        }
    }
    ~FreeKeys() {
        if (!on_) return;
        std::size_t i = 0;
        for (auto [from, to] : kRanges) c_.restore_keys(from, to, std::move(saved_[i++]));
    }
    FreeKeys(const FreeKeys&) = delete;
    FreeKeys& operator=(const FreeKeys&) = delete;

private:
    // Ctrl+N, Ctrl+Y, Ctrl+T, Ctrl+B, Ctrl+W, Ctrl+J and the extended keys.
    static constexpr std::pair<int, int> kRanges[] = {{14, 14}, {25, 25}, {20, 20},  {2, 2},
                                                      {23, 23}, {10, 10}, {256, 511}};
    rt::Console& c_;
    bool on_;
    std::vector<std::map<int, rt::KeyBlock>> saved_;
};

}  // namespace

// The order of the steps counts: the window is cut to the screen first because width() gives the
// default line length, the lines are loaded with that length, and only then can the cursor be
// clamped to them.
TextEditor::TextEditor(rt::Console& c, std::string_view text, const MemoOptions& o)
    : c_(c),
      line_end_(line_end_of(text)),
      top_(std::max(o.top, 0)),
      left_(std::max(o.left, 0)),
      bottom_(std::min(o.bottom, c.maxrow())),
      right_(std::min(o.right, c.maxcol())),
      edit_(o.edit),
      user_(o.user),
      confirm_escape_(o.confirm_escape) {
    bottom_ = std::max(bottom_, top_);
    right_ = std::max(right_, left_);
    int len = o.line_length.value_or(width());
    wrap_ = len >= 0;
    // A negative length turns wrapping off, and lengths from 0 to 5 are raised to 6.
    line_length_ = len < 0 ? kMaxLine : std::max(len, 6);
    tab_size_ = o.tab_size;
    free_keys_ = o.free_keys;
    lines_ = load_memo_lines(text, wrap_ ? line_length_ : 0, tab_size_);
    // text_row counts from 1, text_col from 0. The clamp needs at least one line, a rule that the
    // editing methods keep too.
    row_ = std::clamp(o.text_row - 1, 0, static_cast<int>(lines_.size()) - 1);
    col_ = std::clamp(o.text_col, 0, cur_len());
    // Puts the cursor window_row rows below the top: text row 10 with window row 3 gives row_ 9
    // and first_row_ 6, so the window starts at the seventh line.
    first_row_ = std::max(row_ - std::max(o.window_row, 0), 0);
    // Wrapped lines fit the window: no sideways scrolling then.
    if (!wrap_ || line_length_ > width()) first_col_ = std::max(col_ - std::max(o.window_col, 0), 0);
}

bool TextEditor::insert_mode() const { return rt::read_settings().insert; }

// The anchor stays where the selection began, so it may lie after the cursor; callers get the two
// in text order, the end not included.
std::pair<TextEditor::Pos, TextEditor::Pos> TextEditor::sel_range() const {
    Pos cur{row_, col_};
    return anchor_ < cur ? std::pair{anchor_, cur} : std::pair{cur, anchor_};
}

std::string TextEditor::text_between(Pos a, Pos b) const {
    std::string out;
    for (int r = a.row; r <= b.row && r < static_cast<int>(lines_.size()); ++r) {
        const auto& l = lines_[static_cast<std::size_t>(r)];
        std::size_t from = r == a.row ? static_cast<std::size_t>(a.col) : 0;
        std::size_t to = r == b.row ? static_cast<std::size_t>(b.col) : l.text.size();
        from = std::min(from, l.text.size());
        to = std::min(to, l.text.size());
        if (to > from) out += l.text.substr(from, to - from);
        // A soft break adds nothing, so a copied paragraph comes out as one line. A hard one gives
        // its own line end, or the text's usual one when it has none.
        if (r < b.row && !l.soft) out += l.end.empty() ? line_end_ : l.end;
    }
    return out;
}

std::string TextEditor::selection() const {
    if (!has_selection()) return {};
    auto [a, b] = sel_range();
    return text_between(a, b);
}

// ------------------------------------------------------------------ drawing

void TextEditor::follow_cursor() {
    if (row_ < first_row_) first_row_ = row_;
    if (row_ >= first_row_ + height()) first_row_ = row_ - height() + 1;
    if (wrap_ && line_length_ <= width()) {
        first_col_ = 0;  // the cursor after a full line stays on the window's last column
        return;
    }
    if (col_ < first_col_) first_col_ = col_;
    if (col_ >= first_col_ + width()) first_col_ = col_ - width() + 1;
}

void TextEditor::place_cursor() {
    // After a full line the cursor is one column past the window, so it is held on the last one.
    c_.set_cursor(top_ + row_ - first_row_, std::min(left_ + col_ - first_col_, right_));
    if (edit_) c_.set_cursor_shape(insert_mode() ? rt::CursorShape::Insert : rt::CursorShape::Normal);
}

void TextEditor::draw() {
    follow_cursor();
    c_.disp_begin();
    rt::Attr normal = c_.color_attr(rt::ClrStandard), marked = c_.color_attr(rt::ClrEnhanced);
    bool sel = has_selection();
    auto [a, b] = sel_range();
    for (int i = 0; i < height(); ++i) {
        int r = first_row_ + i;
        // Each row is written at full width with blanks after the text, which wipes what stood
        // there before.
        std::string s(static_cast<std::size_t>(width()), ' ');
        if (r < static_cast<int>(lines_.size())) {
            const auto& t = lines_[static_cast<std::size_t>(r)].text;
            if (static_cast<int>(t.size()) > first_col_)
                s.replace(0, std::min(t.size() - static_cast<std::size_t>(first_col_), s.size()),
                          t.substr(static_cast<std::size_t>(first_col_), s.size()));
        }
        c_.write_at(top_ + i, left_, s, normal);
        if (!sel || r < a.row || r > b.row || r >= static_cast<int>(lines_.size())) continue;
        int from = r == a.row ? a.col : 0;
        // On rows before the last selected one the marking ends with the text, so an empty line
        // shows none.
        int to = r == b.row ? b.col : static_cast<int>(lines_[static_cast<std::size_t>(r)].text.size());
        for (int col = std::max(from, first_col_); col < to && col < first_col_ + width(); ++col)
            c_.write_at(top_ + i, left_ + col - first_col_, s.substr(static_cast<std::size_t>(col - first_col_), 1),
                        marked);
    }
    c_.disp_end();
    place_cursor();
}

void TextEditor::display() { draw(); }

// ------------------------------------------------------------------ movement

void TextEditor::move_to(int r, int c, bool extend) {
    // The anchor is the position before the move, and it is set only when a selection starts. Row
    // and column are clamped below, so callers may pass targets outside the text, such as row_ +
    // height().
    if (extend && !sel_active_) {
        anchor_ = {row_, col_};
        sel_active_ = true;
    }
    if (!extend) sel_active_ = false;
    row_ = std::clamp(r, 0, static_cast<int>(lines_.size()) - 1);
    col_ = std::clamp(c, 0, cur_len());
}

void TextEditor::word_right(bool extend) {
    // Skips the rest of the word and the blanks after it: in "ab  cd" column 0 leads to 4. From a
    // line's end it goes to the first word of the next line.
    int r = row_, c = col_;
    const auto* t = &lines_[static_cast<std::size_t>(r)].text;
    if (c >= static_cast<int>(t->size())) {
        if (r + 1 >= static_cast<int>(lines_.size())) return;
        ++r;
        c = 0;
        t = &lines_[static_cast<std::size_t>(r)].text;
    } else {
        while (c < static_cast<int>(t->size()) && (*t)[static_cast<std::size_t>(c)] != ' ') ++c;
    }
    while (c < static_cast<int>(t->size()) && (*t)[static_cast<std::size_t>(c)] == ' ') ++c;
    move_to(r, c, extend);
}

void TextEditor::word_left(bool extend) {
    // Skips blanks and then the word before them: in "ab  cd" column 4 leads to 0. From column 0
    // it starts at the end of the line above.
    int r = row_, c = col_;
    if (c == 0) {
        if (r == 0) return;
        --r;
        c = static_cast<int>(lines_[static_cast<std::size_t>(r)].text.size());
    }
    const auto& t = lines_[static_cast<std::size_t>(r)].text;
    while (c > 0 && t[static_cast<std::size_t>(c - 1)] == ' ') --c;
    while (c > 0 && t[static_cast<std::size_t>(c - 1)] != ' ') --c;
    move_to(r, c, extend);
}

// ------------------------------------------------------------------ editing

void TextEditor::rewrap(int r) {
    // Pushes the overflow of a line down, line by line, until one fits. Text is never pulled up
    // from the following lines; reflow_paragraph does that.
    if (!wrap_) return;
    auto row = static_cast<std::size_t>(r);
    while (row < lines_.size()) {
        auto cut = wrap_cut(lines_[row].text, line_length_);
        if (cut == std::string::npos || cut >= lines_[row].text.size()) break;
        std::string rest = lines_[row].text.substr(cut);
        lines_[row].text.resize(cut);
        const int irow = static_cast<int>(row);
        if (lines_[row].soft && row + 1 < lines_.size()) {
            // The overflow goes in front of the next line of the same paragraph, so a cursor there
            // moves right by its length. That line may now be too long itself, hence the loop.
            if (row_ == irow + 1) col_ += static_cast<int>(rest.size());
            lines_[row + 1].text.insert(0, rest);
        } else {
            // The last line of a paragraph gets a new line after it, which takes over its line
            // end; the cut line becomes soft.
            MemoLine next{std::move(rest), lines_[row].soft, lines_[row].end};
            lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(row) + 1, std::move(next));
            lines_[row].soft = true;
            lines_[row].end.clear();
            if (row_ > irow) ++row_;
        }
        // A cursor at or behind the cut goes along with its text: cut 10 and column 12 become
        // column 2 of the next line.
        if (row_ == irow && col_ >= static_cast<int>(cut)) {
            ++row_;
            col_ -= static_cast<int>(cut);
        }
        ++row;
    }
}

void TextEditor::type_char(unsigned char ch) {
    delete_selection();
    auto& t = cur().text;
    // At the end of a line there is nothing to overwrite, so the character is inserted in
    // overwrite mode too.
    bool ins = insert_mode() || col_ >= static_cast<int>(t.size());
    // Without wrapping a full line takes no more characters, only a tone sounds; overwriting
    // inside it still works. With wrapping rewrap moves the excess down.
    if (!wrap_ && ins && static_cast<int>(t.size()) >= line_length_) {
        c_.tone(100, 1);
        return;
    }
    if (ins)
        t.insert(static_cast<std::size_t>(col_), 1, static_cast<char>(ch));
    else
        t[static_cast<std::size_t>(col_)] = static_cast<char>(ch);
    // The cursor advances before rewrap, so that it follows a character that is moved to the next
    // line.
    ++col_;
    mark_changed();
    rewrap(row_);
}

void TextEditor::insert_text(std::string_view text) {
    delete_selection();
    std::string t = clean_pasted(text);
    std::vector<std::string> pieces{""};
    for (std::size_t i = 0; i < t.size(); ++i) {
        char ch = t[i];
        // CR LF, a lone CR and a lone LF are each one break. A break at the very end leaves an
        // empty last piece, so the cursor lands on a new line.
        if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
            pieces.emplace_back();
        } else if (ch == '\t') {
            pieces.back().append(static_cast<std::size_t>(std::max(tab_size_, 1)), ' ');
        } else {
            pieces.back() += ch;
        }
    }
    if (t.empty()) return;
    mark_changed();
    const int start = row_;
    MemoLine& l = cur();
    std::string after = l.text.substr(static_cast<std::size_t>(col_));
    l.text.resize(static_cast<std::size_t>(col_));
    l.text += pieces[0];
    if (pieces.size() == 1) {
        l.text += after;
        col_ += static_cast<int>(pieces[0].size());
        rewrap(row_);
        return;
    }
    // The rest of the split line goes behind the last piece together with its break, so a
    // paragraph that ran on below still does.
    MemoLine last{pieces.back() + after, l.soft, l.end};
    l.soft = false;
    l.end = line_end_;
    std::vector<MemoLine> added;
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) added.push_back({pieces[i], false, line_end_});
    added.push_back(std::move(last));
    // Inserting may move the whole list in memory, so the reference l must not be used from here
    // on.
    lines_.insert(lines_.begin() + start + 1, added.begin(), added.end());
    row_ = start + static_cast<int>(pieces.size()) - 1;
    col_ = static_cast<int>(pieces.back().size());
    int end_row = row_;
    // Wraps every inserted line. Lines added by rewrap are stepped over and push the end down: for
    // rows 4 to 6, if row 4 becomes two lines, row 6 is next and the end is 7.
    for (int r = start; r <= end_row; ++r) {
        auto before = lines_.size();
        rewrap(r);
        int grew = static_cast<int>(lines_.size() - before);
        r += grew;
        end_row += grew;
    }
}

void TextEditor::delete_range(Pos a, Pos b) {
    if (!(a < b)) return;
    auto& first = lines_[static_cast<std::size_t>(a.row)];
    if (a.row == b.row) {
        first.text.erase(static_cast<std::size_t>(a.col), static_cast<std::size_t>(b.col - a.col));
    } else {
        const auto& last = lines_[static_cast<std::size_t>(b.row)];
        first.text = first.text.substr(0, static_cast<std::size_t>(a.col)) +
                     last.text.substr(std::min(static_cast<std::size_t>(b.col), last.text.size()));
        // The joined line ends the way the last one did. This has to be read before the erase
        // removes that line.
        first.soft = last.soft;
        first.end = last.end;
        lines_.erase(lines_.begin() + a.row + 1, lines_.begin() + b.row + 1);
    }
    row_ = a.row;
    col_ = a.col;
    sel_active_ = false;
    mark_changed();
    rewrap(row_);
}

bool TextEditor::delete_selection() {
    if (!has_selection()) {
        // Clears a selection that was started but is empty, so the next Shift move sets a new
        // anchor.
        sel_active_ = false;
        return false;
    }
    auto [a, b] = sel_range();
    delete_range(a, b);
    return true;
}

void TextEditor::split_line() {
    MemoLine& l = cur();
    // The right part keeps the old break; the left one gets a hard break even if the line was
    // soft, so Enter splits the paragraph there.
    MemoLine next{l.text.substr(static_cast<std::size_t>(col_)), l.soft, l.end};
    l.text.resize(static_cast<std::size_t>(col_));
    l.soft = false;
    l.end = line_end_;
    lines_.insert(lines_.begin() + row_ + 1, std::move(next));
    ++row_;
    col_ = 0;
    mark_changed();
}

// Del at the end of a line: a hard break goes (the lines join); at a wrap point the next character goes instead,
// since joining there would change nothing.
void TextEditor::join_next() {
    if (row_ + 1 >= static_cast<int>(lines_.size())) return;
    auto& l = cur();
    auto& next = lines_[static_cast<std::size_t>(row_ + 1)];
    if (l.soft) {
        if (!next.text.empty()) {
            next.text.erase(0, 1);
            mark_changed();
        }
        return;
    }
    l.text += next.text;
    l.soft = next.soft;
    l.end = next.end;
    lines_.erase(lines_.begin() + row_ + 1);
    mark_changed();
    rewrap(row_);
}

void TextEditor::reflow_paragraph() {
    // A paragraph reaches up as long as the line above is soft, and down as long as the line
    // itself is.
    int p0 = row_, p1 = row_;
    while (p0 > 0 && lines_[static_cast<std::size_t>(p0 - 1)].soft) --p0;
    while (lines_[static_cast<std::size_t>(p1)].soft && p1 + 1 < static_cast<int>(lines_.size())) ++p1;
    // Becomes the cursor's place in the joined paragraph: with lines of 10 and 8 characters above
    // it and column 3, it is 21. rewrap then carries the cursor back down to the line where that
    // character lands.
    int offset = col_;
    std::string joined;
    for (int r = p0; r <= p1; ++r) {
        if (r < row_) offset += static_cast<int>(lines_[static_cast<std::size_t>(r)].text.size());
        joined += lines_[static_cast<std::size_t>(r)].text;
    }
    MemoLine para{std::move(joined), lines_[static_cast<std::size_t>(p1)].soft,
                  lines_[static_cast<std::size_t>(p1)].end};
    lines_.erase(lines_.begin() + p0 + 1, lines_.begin() + p1 + 1);
    lines_[static_cast<std::size_t>(p0)] = std::move(para);
    row_ = p0;
    col_ = offset;
    rewrap(p0);
}

void TextEditor::delete_word_right() {
    auto& t = cur().text;
    // At the end of a line there is no word to delete, so the key acts as Del does there.
    // Otherwise the word goes with the blanks after it: "ab  cd" at column 0 leaves "cd".
    if (col_ >= static_cast<int>(t.size())) {
        join_next();
        return;
    }
    auto c = static_cast<std::size_t>(col_);
    while (c < t.size() && t[c] != ' ') ++c;
    while (c < t.size() && t[c] == ' ') ++c;
    t.erase(static_cast<std::size_t>(col_), c - static_cast<std::size_t>(col_));
    mark_changed();
}

void TextEditor::delete_line() {
    mark_changed();
    if (row_ + 1 >= static_cast<int>(lines_.size())) {
        // The last line is emptied, not removed, so the list never becomes empty.
        cur().text.clear();
        col_ = 0;
        return;
    }
    // Kept aside because its break is still needed after it has left the list.
    MemoLine gone = std::move(cur());
    lines_.erase(lines_.begin() + row_);
    if (!gone.soft && row_ > 0 && lines_[static_cast<std::size_t>(row_ - 1)].soft) {
        // The paragraph that went on in the deleted line ends where it ended.
        lines_[static_cast<std::size_t>(row_ - 1)].soft = false;
        lines_[static_cast<std::size_t>(row_ - 1)].end = gone.end;
    }
    col_ = std::min(col_, cur_len());
}

void TextEditor::insert_line_above() {
    // Otherwise the paragraph above would run on into the new empty line; it now ends where it was
    // wrapped.
    if (row_ > 0 && lines_[static_cast<std::size_t>(row_ - 1)].soft) {
        lines_[static_cast<std::size_t>(row_ - 1)].soft = false;
        lines_[static_cast<std::size_t>(row_ - 1)].end = line_end_;
    }
    lines_.insert(lines_.begin() + row_, MemoLine{"", false, line_end_});
    col_ = 0;
    mark_changed();
}

// ------------------------------------------------------------------ keys

bool TextEditor::handle_key(int key, int mods) {
    last_key_ = key;
    const bool shift = (mods & rt::ModShift) != 0;
    // Letters come first because several share their code with a cursor key; ctrl_letter has
    // already sorted out which one is meant. A false result here sends the key to the user
    // function.
    if (int letter = ctrl_letter(key, mods)) return ctrl_letter_key(letter);
    if (key == rt::key::alt_letter('w')) {
        saved_ = exit_ = true;
        return true;
    }
    // Only Up and Down keep the wanted column, so the cursor returns to it after passing a shorter
    // line.
    if (key != Up && key != Down) want_col_ = -1;
    if (movement_key(key, shift)) return true;
    switch (key) {
        case Esc:
            // Asked only after changes. A refusal still returns true: the key is done with and
            // editing goes on.
            if (edit_ && changed_ && confirm_escape_ && !confirm_escape_()) return true;
            exit_ = true;
            return true;
        case Ins:
            if (shift) {
                if (!edit_) return false;
                insert_text(form_hooks().clipboard_get());
                return true;
            }
            // Switches the runtime's setting, not one of this editor, so it stays changed after
            // the editor ends.
            rt::read_settings().insert = !rt::read_settings().insert;
            return true;
        case Del:
            if (!edit_) return false;
            delete_key();
            return true;
        case Backspace: backspace_key(); return true;
        case Tab: tab_key(); return true;
        case Enter: enter_key(); return true;
        default: break;
    }
    if (key >= 32 && key <= 255 && !(mods & (rt::ModCtrl | rt::ModAlt))) {
        if (!edit_) return false;
        type_char(static_cast<unsigned char>(key));
        return true;
    }
    return false;
}

bool TextEditor::ctrl_letter_key(int letter) {
    switch (letter) {
        case 1:  // Ctrl+A
            anchor_ = {0, 0};
            sel_active_ = true;
            row_ = static_cast<int>(lines_.size()) - 1;
            col_ = cur_len();
            return true;
        case 3:  // Ctrl+C
            if (has_selection()) form_hooks().clipboard_set(selection());
            return true;
        case 24:  // Ctrl+X
            if (has_selection()) {
                form_hooks().clipboard_set(selection());
                // In a text only shown, Ctrl+X copies and leaves the text alone.
                if (edit_) delete_selection();
            }
            return true;
        case 22:  // Ctrl+V
            if (!edit_) return false;
            insert_text(form_hooks().clipboard_get());
            return true;
        case 23:  // Ctrl+W
            saved_ = exit_ = true;
            return true;
        case 2:  // Ctrl+B
            if (!edit_) return false;
            reflow_paragraph();
            return true;
        case 14:  // Ctrl+N
            if (!edit_) return false;
            insert_line_above();
            return true;
        case 20:  // Ctrl+T
            if (!edit_) return false;
            delete_word_right();
            return true;
        case 25:  // Ctrl+Y
            if (!edit_) return false;
            delete_line();
            return true;
        default: return false;
    }
}

bool TextEditor::movement_key(int key, bool shift) {
    const int last = static_cast<int>(lines_.size()) - 1;
    switch (key) {
        case CtrlEnd: move_to(last, static_cast<int>(lines_.back().text.size()), false); return true;
        case CtrlPgUp: move_to(0, 0, false); return true;
        case CtrlPgDn: move_to(last, static_cast<int>(lines_.back().text.size()), false); return true;
        // Goes to the first line in the window, not of the text.
        case CtrlHome: move_to(first_row_, 0, false); return true;
        case CtrlLeft: word_left(shift); return true;
        case CtrlRight: word_right(shift); return true;
        case Up:
        case Down: {
            if (want_col_ < 0) want_col_ = col_;
            int step = key == Up ? -1 : 1;
            // Scrolling moves the text with the cursor; a text only shown always scrolls (its cursor is not seen),
            // keeping its last page full.
            if (scroll_mode_) first_row_ = std::clamp(first_row_ + step, 0, last);
            // With 30 lines in 10 rows the window stops at first_row_ 20; in scroll mode above it
            // may go on to 29, the last line.
            if (!edit_ && !scroll_mode_)
                first_row_ = std::clamp(first_row_ + step, 0, std::max(last - height() + 1, 0));
            move_to(row_ + step, want_col_, shift);
            return true;
        }
        case Left:
            if (col_ > 0)
                move_to(row_, col_ - 1, shift);
            else if (row_ > 0)
                move_to(row_ - 1, static_cast<int>(lines_[static_cast<std::size_t>(row_ - 1)].text.size()), shift);
            return true;
        case Right:
            if (col_ < cur_len())
                move_to(row_, col_ + 1, shift);
            else if (row_ < last)
                move_to(row_ + 1, 0, shift);
            return true;
        case Home: move_to(row_, 0, shift); return true;
        case End: move_to(row_, cur_len(), shift); return true;
        case PgUp:
            // Window and cursor move by the same height, so the cursor keeps its screen row except
            // near the start of the text.
            first_row_ = std::max(first_row_ - height(), 0);
            move_to(row_ - height(), col_, shift);
            return true;
        case PgDn:
            first_row_ = std::clamp(first_row_ + height(), 0, std::max(last - height() + 1, 0));
            move_to(row_ + height(), col_, shift);
            return true;
        default: return false;
    }
}

void TextEditor::delete_key() {
    // A selection goes alone, without the character behind it.
    if (delete_selection()) return;
    if (col_ < cur_len()) {
        cur().text.erase(static_cast<std::size_t>(col_), 1);
        mark_changed();
    } else {
        join_next();
    }
}

void TextEditor::backspace_key() {
    if (!edit_) {
        // In a text only shown, Backspace is a step left that stops at column 0.
        move_to(row_, col_ - 1, false);
        return;
    }
    if (delete_selection()) return;
    if (col_ > 0) {
        cur().text.erase(static_cast<std::size_t>(--col_), 1);
        mark_changed();
    } else if (row_ > 0) {
        // At column 0 the cursor goes to the end of the line above. A hard break there is removed;
        // a soft one is no character, so the last character of that line goes instead.
        --row_;
        col_ = cur_len();
        if (!cur().soft) {
            join_next();
        } else if (col_ > 0) {
            cur().text.erase(static_cast<std::size_t>(--col_), 1);
            mark_changed();
        }
    }
}

void TextEditor::tab_key() {
    const int ts = std::max(tab_size_, 1);
    // The next multiple of the tab size: size 3 at column 4 gives 6, and at column 6 gives 9.
    const int stop = (col_ / ts + 1) * ts;
    if (edit_ && (insert_mode() || col_ >= cur_len())) {
        sel_active_ = false;
        cur().text.insert(static_cast<std::size_t>(col_), static_cast<std::size_t>(stop - col_), ' ');
        col_ = stop;
        mark_changed();
        rewrap(row_);
    } else {
        // Overwrite mode inside a line only moves the cursor, at most to the line's end.
        move_to(row_, stop, false);
    }
}

void TextEditor::enter_key() {
    const int last = static_cast<int>(lines_.size()) - 1;
    sel_active_ = false;
    if (!edit_) {
        move_to(row_ + 1, 0, false);
    } else if (insert_mode()) {
        split_line();
    } else if (row_ < last) {
        move_to(row_ + 1, 0, false);
    } else {
        // Overwrite mode only steps down a line, so on the last one a new empty line has to be
        // added first, after a hard break.
        lines_.back().soft = false;
        lines_.back().end = line_end_;
        lines_.push_back({});
        row_ = last + 1;
        col_ = 0;
        mark_changed();
    }
}

// The row is passed counted from 1, the column from 0; without a user function the answer is 0.
int TextEditor::call_user(int mode) { return user_ ? user_(mode, row_ + 1, col_, *this) : 0; }

void TextEditor::handle_result(int result, int key, int /*mods*/) {
    switch (result) {
        case MemoDefault:
        case MemoIgnore: return;
        case MemoRedisplay: place_cursor(); return;
        case MemoAsData:
            if (edit_ && key >= 32 && key <= 255) type_char(static_cast<unsigned char>(key));
            return;
        case MemoToggleWrap:
            wrap_ = !wrap_;
            if (wrap_)
                for (int r = 0; r < static_cast<int>(lines_.size()); ++r) {
                    auto before = lines_.size();
                    // Wraps the lines loaded while wrapping was off; the ones each call adds are
                    // already cut and are skipped.
                    rewrap(r);
                    r += static_cast<int>(lines_.size() - before);
                }
            return;
        case MemoToggleScroll: scroll_mode_ = !scroll_mode_; return;
        case MemoWordRight: word_right(false); return;
        case MemoBottomRight: handle_key(CtrlEnd, rt::ModCtrl); return;
        default:
            // Other answers are carried out as keys pressed without modifiers; the printable codes
            // 32 to 255 do nothing.
            if (result < 32 || result > 255) handle_key(result, 0);
            return;
    }
}

void TextEditor::handle_event(const rt::ModalEvent& e) {
    if (e.key == Paste) {
        if (edit_) insert_text(c_.paste_text());
        return;
    }
    if (e.is_mouse()) {
        last_key_ = e.key;
        if (e.key == WheelForward || e.key == WheelBackward) {
            int step = e.key == WheelForward ? -1 : 1;
            int last = static_cast<int>(lines_.size()) - 1;
            first_row_ = std::clamp(first_row_ + step, 0, std::max(last - height() + 1, 0));
            // Takes the cursor along into the scrolled window; left outside, it would make draw()
            // scroll back.
            move_to(std::clamp(row_, first_row_, first_row_ + height() - 1), col_, false);
            return;
        }
        // View 0 is the text window added in run(); the click's place plus the scroll offsets
        // gives the place in the text.
        if (e.key == LeftDown && e.view == 0) {
            move_to(first_row_ + e.row, first_col_ + e.col, (e.mods & rt::ModShift) != 0);
            return;
        }
        if (user_) handle_result(call_user(changed_ ? MemoUnknownKeyChanged : MemoUnknownKey), e.key, e.mods);
        return;
    }
    if (handle_key(e.key, e.mods)) return;
    if (user_) handle_result(call_user(changed_ ? MemoUnknownKeyChanged : MemoUnknownKey), e.key, e.mods);
}

bool TextEditor::run() {
    // Gives the key blocks back when run() is left, after the loop below has ended.
    FreeKeys free(c_, free_keys_);
    rt::ModalLoop loop(c_);
    loop.context = {"MEMOEDIT", 0, ""};
    loop.add_view({top_, left_, bottom_, right_});
    loop.on_resize = [this] { draw(); };
    draw();
    if (user_) {
        // Mode 3 until the function lets the editor go on; a function that never does is cut off.
        for (int i = 0; i < 1000 && !exit_; ++i) {
            int r = call_user(MemoInit);
            if (r == 0) break;
            handle_result(r, 0, 0);
        }
    }
    while (!exit_) {
        draw();
        // Only looks whether an event is waiting. If none is, the user function gets one idle call
        // and next() then waits, so a pause brings a single call, not a stream of them.
        auto e = loop.next_within(0);
        if (e.timed_out()) {
            if (user_) {
                handle_result(call_user(MemoIdle), 0, 0);
                // The idle call may have ended the editor through its answer; waiting for another
                // key would then hold it open.
                if (exit_) break;
                draw();
            }
            e = loop.next();
        }
        handle_event(e);
    }
    return saved_;
}

std::string MEMOEDIT(rt::Console& c, std::string_view text, MemoOptions o, bool display_only) {
    TextEditor e(c, text, o);
    if (display_only) {
        e.display();
        // Leaves the cursor on the window's last row, so that later output goes on from there.
        c.set_cursor(std::min(o.bottom, c.maxrow()), c.col());
        return std::string(text);
    }
    auto shape = c.cursor_shape();
    bool saved = e.run();
    c.set_cursor_shape(shape);
    // Without a save the caller gets the text exactly as passed in, not one rebuilt from the
    // lines.
    return saved ? e.text() : std::string(text);
}

}  // namespace hr
