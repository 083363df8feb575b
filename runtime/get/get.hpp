// The field editor (GET) and the modal reader (READ). A Get edits one value through a picture (the same engine as
// TRANSFORM) in a text buffer: insert and overwrite, cursor moves by character and word, deletes, undo, numbers
// with their decimal position, dates checked on leaving. The reader walks a list of Gets with the usual keys; the
// system's form controls build on both (their own keys go through ReadOptions::on_key).
#pragma once

#include "runtime/console/console.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/xbase/value.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// How an edit ended; the reader moves on from it.
enum class ExitState { None = 0, Up = 1, Down = 2, Top = 3, Bottom = 4, Enter = 5, Write = 6, Escape = 7, When = 8 };

// The runtime's reader settings: SET CONFIRM, SET BELL, SET ESCAPE, READEXIT() and READINSERT().
struct ReadSettings {
    bool confirm = false;       // a field typed full does not end by itself
    bool bell = false;          // a tone when a field is typed full
    bool escape = true;         // Esc ends the read
    bool exit_at_ends = false;  // Up on the first field and Down on the last end the read
    bool insert = false;        // insert mode (Ins toggles it)
};
ReadSettings& read_settings();

// The value a Get edits: read with get(), written with set(). Either C++ callables or a code block Value called
// with no argument to read and with the new value to write (the runtime's get/set block convention).
class GetSetBlock {
public:
    GetSetBlock() = default;
    GetSetBlock(std::function<Value()> get, std::function<void(const Value&)> set)
        : get_(std::move(get)), set_(std::move(set)) {}
    explicit GetSetBlock(Value block);
    // A block over a C++ variable that outlives the Get.
    static GetSetBlock of(Value& var);
    Value get() const;
    void set(const Value& v) const;

private:
    std::function<Value()> get_;
    std::function<void(const Value&)> set_;
};

class Get;
// WHEN and VALID: true lets the reader in (WHEN) or out (VALID).
using GetCheck = std::function<bool(Get&)>;
// A code block used as a check, called with the Get (an object value); any result but .F. lets through.
GetCheck block_check(Value block);
// A code block as a SET KEY binding, called with the routine's name, the line and the variable's name.
KeyBlock key_block_of(Value block);

class Get : public Object, public std::enable_shared_from_this<Get> {
public:
    Get(int row, int col, GetSetBlock block, std::string name, std::string picture = {}, std::string color = {});
    static std::shared_ptr<Get> make(int row, int col, GetSetBlock block, std::string name, std::string picture = {},
                                     std::string color = {}) {
        return std::make_shared<Get>(row, col, std::move(block), std::move(name), std::move(picture), std::move(color));
    }
    std::string_view class_name() const override { return "GET"; }

    // --- properties
    int row = 0, col = 0;
    std::string name;
    GetCheck when, valid;
    Value cargo;
    const std::string& picture() const { return picture_text_; }
    void set_picture(std::string picture);
    // Colour string: unselected, selected (defaults: the console's unselected and enhanced colours).
    std::string color;
    const GetSetBlock& block() const { return block_; }

    Value var_get() const { return block_.get(); }
    void var_put(const Value& v) { block_.set(v); }

    // --- editing state (meaningful while focused)
    void set_focus();
    void kill_focus();
    bool has_focus() const { return focus_; }
    const std::string& buffer() const { return buffer_; }
    int pos() const { return pos_; }
    bool changed() const { return changed_; }
    bool bad_date() const;
    bool type_out() const { return type_out_; }
    fmt::ValueKind kind() const { return kind_; }
    ExitState exit_state = ExitState::None;
    // The value the buffer stands for now.
    Value buffer_value() const;
    // Writes the buffer to the variable (when changed).
    void assign();
    // The buffer again from the variable, cursor home.
    void reset();
    // The buffer again from the variable, cursor kept (after a key block or a check changed the variable).
    void update_buffer();
    // Back to the value on entry.
    void undo();
    // The variable's value shown with the picture (TRANSFORM), as the form shows it without focus.
    std::string display_text() const;
    // Width on screen.
    int width() const;

    // --- buffer editing; each returns false when the key was refused
    bool insert(unsigned char c);
    bool overstrike(unsigned char c);
    void home();
    void end();
    void left();
    void right();
    void word_left();
    void word_right();
    void to_decpos();
    void back_space();
    void del();
    void del_word_left();
    void del_word_right();
    void del_end();
    // Cursor to a column of the field (a mouse click), on the nearest editable place.
    void set_pos(int offset);
    // A field typed full has its cursor past the last cell: back on the last cell, so that typing goes on there
    // (when the field stays after a refusal). A date goes back to its first cell: typed over from its end, it would
    // show a date that is none ("2026.11.32").
    void keep_cursor_in_field();

    // Draws the field: the buffer while focused (selected colour), the display text otherwise.
    void display(Console& c) const;
    // Puts the console cursor on the editing position.
    void place_cursor(Console& c) const;

private:
    bool editable(int i) const;
    int first_editable() const;
    int last_editable() const;
    int next_editable(int i) const;  // -1 when none
    int prev_editable(int i) const;
    // The run of editable positions around i (the part of the template insert and delete shift within).
    std::pair<int, int> run_of(int i) const;
    std::string make_buffer(const Value& v) const;
    bool put_char(unsigned char c, bool ins);
    void clear_buffer();

    GetSetBlock block_;
    std::string picture_text_;
    fmt::Picture pic_;
    fmt::ValueKind kind_ = fmt::ValueKind::Text;
    std::string templ_;
    std::string buffer_;
    Value original_;
    fmt::NumFmt shape_{};
    int pos_ = 0;
    mutable int scroll_ = 0;  // @S: first buffer position shown
    bool focus_ = false;
    bool changed_ = false;
    bool clear_ = false;  // the first typed character replaces the buffer (numbers, @K)
    bool type_out_ = false;
    int decpos_ = -1;  // index of the decimal point in the template, numbers
};

using GetList = std::vector<std::shared_ptr<Get>>;

struct ReadOptions {
    // Called first with every key read in a field; true when it handled the key (look-ups, the system's own keys).
    std::function<bool(Get&, int key)> on_key{};
    // A left click outside every field (row, col relative to the current window).
    std::function<void(int row, int col)> on_click{};
    // Routine and line handed to SET KEY blocks.
    std::string proc = "READMODAL";
    int line = 0;
};

// READMODAL: reads the fields; true when any variable was assigned. Reads nest (a field's key block may read).
bool read_modal(Console& c, GetList& gets, const ReadOptions& opts = {});
// The plain-field reader: edits one focused field until its exit state is set. Exposed for readers built on it.
void get_reader(Console& c, Get& g, const ReadOptions& opts = {});
// Applies one key to a focused field as the plain-field reader does (true when the key was used).
bool get_apply_key(Console& c, Get& g, int key, const ReadOptions& opts = {});
// Types a pasted text (code page 852) into a focused field exactly as typing its characters would, never acting
// on them as keys: a line break ends it and other control bytes are dropped. A field typed full is left as by
// typing (unless CONFIRM is on), and the rest of the text is not typed into the next field.
void get_type_text(Console& c, Get& g, std::string_view cp852);

// The innermost running read: READKILL(), GETACTIVE(), UPDATED().
void read_kill();
Get* get_active();
bool read_updated();

}  // namespace rt
