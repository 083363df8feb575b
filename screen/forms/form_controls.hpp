// The form controls: the system's field class BGet (the runtime's Get with a record of help name, prompt,
// description, key check, look-up value block and, for buttons, the button kind and action), the constructors
// NORMALGET, ALERTGET, BUTTONNEW, BUTTONOK and BUTTONCANCEL, and the drop-down lists over an array or a code table.
//
//   rt::Value name = rt::Value("          ");
//   hr::FormFields f{hr::ALERTGET(rt::GetSetBlock::of(name), "NAZW", "@!", {}, {}, "Nazwisko: "),
//                    hr::BUTTONOK()};
//   bool saved = hr::READMODAL(f, {.row_offset = 5, .col_offset = 10, .check_all = true});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/get/get.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

class BGet;
using BGetRef = std::shared_ptr<BGet>;
using FormFields = std::vector<BGetRef>;

enum class ButtonKind { Push = 0, Cancel = 1, Ok = 2, CheckBox = 3, DropDown = 4, Radio = 5, Combo = 6, Display = 7 };

// WHEN and VALID of a form field; the flag is .T. in the final check pass (and when a button is left).
using FieldCheck = std::function<bool(BGet&, bool flag)>;
// The key check, called after every editing key; false refuses the key.
using KeyCheck = std::function<bool(BGet&)>;
// The look-up value block: false for the look-up (Tab, Alt+F1), true for the default (Ctrl+F1).
using ValueFn = std::function<void(BGet&, bool is_default)>;
// A button's action; a combo box stays where it is when its action gives .F.
using ButtonAction = std::function<rt::Value(BGet&)>;
// The text a button shows (a check box's "[X]", a drop-down's "[label]v").
using DisplayFn = std::function<std::string()>;

// The field's record (the eleven-item cargo of name-based callers).
struct GetCargo {
    std::string help_name;             // 1; empty: the field's name
    rt::Value help_item;               // 2; NIL until looked up
    bool help_checked = false;         // 3
    std::string prompt;                // 4: written left of the field
    std::string description;           // 5: written right of the field
    KeyCheck key_check;                // 6
    std::optional<ButtonKind> button;  // 7: none for a plain field
    ValueFn value;                     // 8
    ButtonAction action;               // 9
    rt::Value button_value;            // 10: the value chosen in a drop-down list
    std::string combo_picture;         // 11
};

class BGet : public rt::Get {
public:
    using rt::Get::Get;
    static BGetRef make(int row, int col, rt::GetSetBlock block, std::string name, std::string picture = {},
                        std::string color = {}) {
        return std::make_shared<BGet>(row, col, std::move(block), std::move(name), std::move(picture),
                                      std::move(color));
    }
    std::string_view class_name() const override { return "BGET"; }

    GetCargo ext;
    FieldCheck when_check, valid_check;

    // HELPNAME: the record's help name, or the field's name.
    std::string help_name() const { return ext.help_name.empty() ? name : ext.help_name; }
    bool is_button() const { return ext.button.has_value(); }
    ButtonKind button_kind() const { return ext.button.value_or(ButtonKind::Push); }
    // WHEN and VALID with their flag (a plain when/valid of the runtime's Get is used when none is set).
    bool check_when(bool flag);
    bool check_valid(bool flag);
    // WIDTH: 0 for a NIL value, else the length of the value shown with the picture.
    int display_width() const;
    // PUTVALUE: the look-up (value block with .F.), then the buffer again from the variable.
    void put_value();
    // PUTDEFAULT: the default (value block with .T.; without one the edits are undone), then the buffer again.
    void put_default();
    // HELPDISPLINE, HELPDISPTXT, HELPEDIT: the help line, the help text (true when shown) and help editing of the
    // field's help name, through the help hooks (form_hooks.hpp); the help item is looked up first when it was not.
    void help_display_line();
    bool help_display_text();
    void help_edit();

    // The eleven-item array of name-based callers, and back (blocks become native blocks over the field and
    // back; anything else keeps its value).
    rt::Value cargo_array();
    void set_cargo_array(const rt::Value& record);

    // --- text selection (positions in the buffer; none while anchor < 0)
    bool has_selection() const { return sel_anchor_ >= 0 && sel_anchor_ != pos(); }
    std::pair<int, int> selection() const;  // [from, to)
    std::string selected_text() const;
    void start_selection() {
        if (sel_anchor_ < 0) sel_anchor_ = pos();
    }
    void clear_selection() { sel_anchor_ = -1; }
    // Removes the selected text (the rest of the field moves left).
    void delete_selection();
    // Types a pasted text into the field at the cursor (replacing a selection) as typing it would: printable
    // characters only, up to the first line break (rt::get_type_text). Control bytes never act as keys.
    void paste(rt::Console& c, std::string_view cp852);
    // Cursor to a buffer position.
    void move_to(int buffer_pos);
    // First buffer position shown (fields narrower than their buffer scroll).
    int first_shown(rt::Console& c) const;
    // Draws the field with its selection (nothing while it is hidden).
    void show(rt::Console& c) const;

    // Called when the reader enters the field, after it took the focus (it may place the cursor).
    std::function<void(BGet&)> on_focus;
    // Called with each key the reader gives the field, before the keys' usual meaning (after bound keys and a
    // selection); true when it took the key.
    std::function<bool(BGet&, int key)> on_key;
    // Set by the reader while editing: the variable changed under a key (look-up, key check, default).
    bool touched = false;
    // The form wrote a value to the variable since it started (checks that let an unchanged field pass ask it).
    bool changed_in_form = false;
    // The picture given, while the reader edits with a picture of its own (numbers with thousands separators).
    std::optional<std::string> saved_picture;
    // Not drawn (its place stays blank), passed over by the cursor and left out of the checks; its value stays.
    // Change it with set_field_hidden() (form_reader.hpp) while the form is read, so that the screen follows.
    bool hidden = false;

private:
    int sel_anchor_ = -1;
};

// The field's name as the forms keep it: upper case, alias ("X->") and subscript ("[...]") taken off, at most 10.
std::string form_field_name(std::string_view name);

// GETCARGOPREPARE: sets the help name (default the field's name), prompt, description, key check and value block.
BGet& GETCARGOPREPARE(BGet& g, std::string help_name = {}, std::string prompt = {}, std::string description = {},
                      KeyCheck key_check = {}, ValueFn value = {});

// NORMALGET: a field at the console cursor; the cursor moves right by the field's width.
BGetRef NORMALGET(rt::GetSetBlock block, std::string_view name, std::string picture = {}, FieldCheck valid = {},
                  FieldCheck when = {});

// ALERTGET: a field of a dialog form at (row, col) inside the dialog.
BGetRef ALERTGET(rt::GetSetBlock block, std::string_view name, std::string picture = {}, FieldCheck when = {},
                 FieldCheck valid = {}, std::string prompt = {}, std::string description = {},
                 std::string help_name = {}, KeyCheck key_check = {}, int row = 0, int col = 0);

// BUTTONNEW: a caption shows as "[caption]"; a display function shows its text. The action defaults to nothing,
// the when-check to true (a display-only button: false), a display-only button's colour to "N/N" (the form's).
struct ButtonSpec {
    std::string caption;  // used when display is empty
    DisplayFn display;
    ButtonAction action;
    std::string help_name;
    int row = 0, col = 0;
    ButtonKind kind = ButtonKind::Push;
    FieldCheck when, valid;
    rt::Value value;
    std::string color;
    std::string picture;                 // combo box
    std::optional<rt::GetSetBlock> var;  // combo box: the variable typed into (shown with the picture)
};
BGetRef BUTTONNEW(ButtonSpec spec);
// BUTTONOK: "OK", its action sets the exit state write and then runs the block; BUTTONCANCEL: "Przerwij", escape.
// A block that sets the exit state to None keeps the form open.
BGetRef BUTTONOK(std::function<void(BGet&)> block = {}, std::string help_name = {}, int row = 0, int col = 0,
                 FieldCheck when = {});
BGetRef BUTTONCANCEL(std::function<void(BGet&)> block = {}, std::string help_name = {}, int row = 0, int col = 0,
                     FieldCheck when = {});
// A check box over a logical variable (shown "[X]" or "[ ]", Space or Enter turns it over), with its text before
// the box (a prompt) or after it (a description).
enum class CheckBoxText { Before, After };
BGetRef check_box_field(rt::Value& var, int row, int col, std::string text, CheckBoxText where = CheckBoxText::Before,
                        FieldCheck when = {}, std::string name = {});
// WRITEDISPLAY: the text of a display-only button (a block's result, or the value as text).
std::string WRITEDISPLAY(const rt::Value& v);

// ---- drop-down list over an array --------------------------------------------------------------------------------

struct DropList {
    std::vector<std::string> labels;
    std::vector<rt::Value> values;
    std::optional<int> default_pos;  // 1-based

    // {labels, values[, default]} as name-based callers build it.
    rt::Value to_array() const;
    static DropList from_array(const rt::Value& v);
};
DropList DDARNEW(std::optional<int> default_pos = {});
void DDARADD(DropList& list, std::string label, rt::Value value);
void DDARDEFAULT(DropList& list, int position);
// "[" + the label of the variable's value (padded to the longest) + "]v"; an absent value takes the default
// position's value when there is one, else shows "?"s.
std::string DDARDISPLAY(const DropList& list, const rt::GetSetBlock& var);
// The list below (or above) the field; Enter stores the chosen value in the variable and in the field's record.
void DDAREDIT(BGet& g, const DropList& list, const rt::GetSetBlock& var);
// A drop-down button over an array: a DropDown button showing DDARDISPLAY and editing with DDAREDIT.
BGetRef dropdown_button(DropList list, rt::GetSetBlock var, int row, int col, std::string help_name = {},
                        FieldCheck valid = {});

// ---- drop-down list over a code table (the current work area) ------------------------------------------------------

using ValueSource = std::function<rt::Value()>;
// Seeks prefix + the variable's value under `order`; when absent, the first code under the prefix (prefix order,
// soft seek) goes into the variable, or a blank code with the table at end of file. "[" + description + "]v".
std::string DDDBDISPLAY(const rt::GetSetBlock& var, const ValueSource& code, const ValueSource& desc, int order,
                        int prefix_order, const std::string& prefix);
// The records under the prefix (list order) in a list below the field, starting on the variable's record (value
// order); Enter stores the record's code in the variable and the field's record.
void DDDBEDIT(BGet& g, const rt::GetSetBlock& var, const ValueSource& code, const ValueSource& desc, int value_order,
              int list_order, const std::string& prefix);

// NOTINLIST: "Wartość spoza listy", false.
bool NOTINLIST();

}  // namespace hr
