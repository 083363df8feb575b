/*
 * Builds the fields, buttons and drop-downs of the forms and carries out their actions. A button
 * is a BGet too: its get block normally yields the text to draw and its action does the work. The
 * constructors fill ext, which cargo_array and set_cargo_array convert to and from an eleven-item
 * array with blocks. A drop-down is drawn by its DISPLAY function, which may also correct the
 * variable, and changed by its EDIT function, which opens popup_list and stores the choice. The
 * DDDB functions move the current work area and do not restore its order.
 */
#include "screen/forms/form_controls.hpp"

#include <algorithm>

#include "common/alert_hook.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/forms/form_checks.hpp"
#include "screen/forms/form_hooks.hpp"
#include "screen/forms/form_popup.hpp"
#include "screen/forms/list_view.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

using rt::Value;

// Hands blocks the field itself, not a copy; it works only for a field owned by a shared pointer,
// as shared_from_this requires.
Value field_object(BGet& g) { return Value(rt::ObjectRef(g.shared_from_this())); }

bool same_value(const Value& a, const Value& b) { return a.type() == b.type() && rt::xb_exact_equal(a, b); }

rt::Console& con() { return rt::console(); }

}  // namespace

// ---------------------------------------------------------------- BGet

bool BGet::check_when(bool flag) {
    // The check that takes the flag wins, and the plain one is asked only in its absence. With
    // neither, the field may be entered; check_valid follows the same rule.
    if (when_check) return when_check(*this, flag);
    if (when) return when(*this);
    return true;
}

bool BGet::check_valid(bool flag) {
    if (valid_check) return valid_check(*this, flag);
    if (valid) return valid(*this);
    return true;
}

int BGet::display_width() const {
    // A nil variable has no text to measure, so it takes no columns.
    if (var_get().is_nil()) return 0;
    return static_cast<int>(display_text().size());
}

void BGet::put_value() {
    // The flag tells the value function which value is wanted: false the ordinary one, true the
    // default, as put_default passes. The reset afterwards makes the buffer follow what the
    // function stored.
    if (ext.value) ext.value(*this, false);
    reset();
}

void BGet::put_default() {
    // Without a value function, the default is the value undo brings back.
    if (ext.value)
        ext.value(*this, true);
    else
        undo();
    reset();
}

namespace {

void ensure_help(BGet& g) {
    // The lookup is done once per field. The flag is separate from the item, so a search that
    // found nothing is not repeated either.
    if (g.ext.help_checked) return;
    g.ext.help_item = form_hooks().help_item(g.help_name());
    g.ext.help_checked = true;
}

}  // namespace

void BGet::help_display_line() {
    ensure_help(*this);
    form_hooks().show_help_line(ext.help_item);
}

bool BGet::help_display_text() {
    ensure_help(*this);
    return form_hooks().show_help_text(ext.help_item);
}

void BGet::help_edit() {
    form_hooks().edit_help(help_name());
    // Read again after editing, since the item kept in ext may no longer match.
    ext.help_item = form_hooks().help_item(help_name());
    ext.help_checked = true;
}

Value BGet::cargo_array() {
    auto self = std::static_pointer_cast<BGet>(shared_from_this());
    // The blocks hold the field weakly: an array stored somewhere must not keep the field alive,
    // and a strong reference kept by the field itself would form a cycle. Each block therefore
    // tests that the field still exists.
    std::weak_ptr<BGet> weak = self;
    // Items not filled below stay nil, and set_cargo_array reads nil as a missing part.
    rt::Array a(11);
    a[0] = Value(help_name());
    a[1] = ext.help_item;
    a[2] = Value(ext.help_checked);
    a[3] = Value(ext.prompt);
    a[4] = Value(ext.description);
    // Once the field is gone the block answers true, so a leftover array refuses no key.
    if (ext.key_check)
        a[5] = Value(rt::make_native_block([weak](std::span<Value>) {
            auto g = weak.lock();
            return Value(g && g->ext.key_check ? g->ext.key_check(*g) : true);
        }));
    if (ext.button) a[6] = Value::integer(static_cast<int>(*ext.button));
    if (ext.value)
        a[7] = Value(rt::make_native_block([weak](std::span<Value> args) {
            auto g = weak.lock();
            // The first argument is the field, as in the calls set_cargo_array makes; the flag is
            // the second, and a missing or non-logical one counts as false.
            bool flag = args.size() > 1 && args[1].is_logical() && args[1].logical();
            if (g && g->ext.value) g->ext.value(*g, flag);
            return Value();
        }));
    if (ext.action)
        a[8] = Value(rt::make_native_block([weak](std::span<Value>) {
            auto g = weak.lock();
            return g && g->ext.action ? g->ext.action(*g) : Value();
        }));
    a[9] = ext.button_value;
    a[10] = Value(ext.combo_picture);
    return Value::array(std::move(a));
}

void BGet::set_cargo_array(const Value& record) {
    // Anything but an array leaves the field as it was.
    if (!record.is_array()) return;
    const auto& a = record.array_items();
    // Short arrays are accepted, but their missing items clear the parts they stand for: five
    // items remove the key check, button kind, value function and action.
    auto at = [&](std::size_t i) { return i < a.size() ? a[i] : Value(); };
    ext.help_name = at(0).is_text() ? at(0).text() : std::string();
    ext.help_item = at(1);
    ext.help_checked = at(2).is_logical() && at(2).logical();
    ext.prompt = at(3).is_text() ? at(3).text() : std::string();
    ext.description = at(4).is_text() ? at(4).text() : std::string();
    // The blocks are captured by value below, so the new functions do not depend on the array
    // staying alive.
    Value kc = at(5), vb = at(7), ac = at(8);
    // The key block passes on whatever result is not empty, not just on a logical true.
    ext.key_check =
        kc.is_block()
            ? KeyCheck([kc](BGet& g) { return !rt::is_empty(rt::eval_block(kc, std::vector<Value>{field_object(g)})); })
            : KeyCheck();
    ext.button = at(6).is_number()
                     ? std::optional<ButtonKind>(static_cast<ButtonKind>(static_cast<int>(at(6).number())))
                     : std::nullopt;
    ext.value = vb.is_block() ? ValueFn([vb](BGet& g, bool flag) {
        rt::eval_block(vb, std::vector<Value>{field_object(g), Value(flag)});
    })
                              : ValueFn();
    ext.action = ac.is_block()
                     ? ButtonAction([ac](BGet& g) { return rt::eval_block(ac, std::vector<Value>{field_object(g)}); })
                     : ButtonAction();
    ext.button_value = at(9);
    ext.combo_picture = at(10).is_text() ? at(10).text() : std::string();
}

std::pair<int, int> BGet::selection() const {
    if (!has_selection()) return {0, 0};
    // The anchor may lie on either side of the cursor. Anchor 7 and cursor 3 give 3 and 7, meaning
    // the buffer characters 3 to 6.
    int a = std::min(sel_anchor_, pos()), b = std::max(sel_anchor_, pos());
    // Only the end is cut to the buffer, so after the buffer has shrunk it can fall below the
    // start; callers treat that as nothing selected.
    b = std::min(b, static_cast<int>(buffer().size()));
    return {a, b};
}

std::string BGet::selected_text() const {
    auto [a, b] = selection();
    if (b <= a) return {};
    return buffer().substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
}

void BGet::move_to(int p) {
    home();
    while (pos() < p) {
        int before = pos();
        right();
        // right() may refuse to go further, for instance at the end of the field; without this
        // test the loop would not end.
        if (pos() == before) break;
    }
}

void BGet::delete_selection() {
    // The range depends on the cursor position, so it has to be taken before the cursor moves.
    auto [a, b] = selection();
    clear_selection();
    if (b <= a) return;
    move_to(a);
    // Read back instead of assumed, because move_to may stop at a position other than the one
    // asked for.
    int start = pos();
    // The cursor stays put while each deletion pulls the rest to the left: the range 3 to 7 takes
    // four deletions at position 3.
    for (int i = start; i < b; ++i) del();
}

void BGet::paste(rt::Console& c, std::string_view text) {
    if (!has_focus()) return;
    // Pasted text replaces the selection.
    if (has_selection()) delete_selection();
    clear_selection();
    rt::get_type_text(c, *this, text);
}

int BGet::first_shown(rt::Console& c) const {
    // Scrolling matters only in the field being edited, and only when the buffer is wider than the
    // field.
    if (!has_focus() || width() >= static_cast<int>(buffer().size())) return 0;
    int r = c.row(), cc = c.col();
    // The console cursor is borrowed for measuring. With position 12 shown 9 columns into the
    // field, the first visible character is 3; the cursor is put back afterwards.
    place_cursor(c);
    int off = c.col() - col;
    c.set_cursor(r, cc);
    return std::max(0, pos() - off);
}

void BGet::show(rt::Console& c) const {
    if (hidden) return;
    display(c);
    if (!has_focus() || !has_selection()) return;
    auto [a, b] = selection();
    int first = first_shown(c), w = width();
    for (int i = a; i < b; ++i) {
        int off = i - first;
        // Selected characters scrolled out of the field are left out, or they would be written
        // over its neighbours.
        if (off < 0 || off >= w) continue;
        // The colours are taken from the cell display() has just drawn and swapped, so this must
        // come after it.
        rt::Attr at = c.cell(row, col + off).attr;
        c.write_at(row, col + off, std::string(1, buffer()[static_cast<std::size_t>(i)]),
                   rt::make_attr(rt::attr_bg(at), rt::attr_fg(at)));
    }
}

// ---------------------------------------------------------------- constructors

std::string form_field_name(std::string_view name) {
    std::string n(name);
    // For example, "klient->nazwa [2]" becomes NAZWA: the alias goes first, then the index, and
    // only then the blanks, including the one left before the bracket.
    if (auto p = n.find("->"); p != std::string::npos) n = n.substr(p + 2);
    if (auto p = n.find('['); p != std::string::npos) n.resize(p);
    while (!n.empty() && n.front() == ' ') n.erase(n.begin());
    while (!n.empty() && n.back() == ' ') n.pop_back();
    n = rt::upper(n);
    // Ten characters is the length limit of a DBF field name, so "kontrahent_nazwa" becomes
    // KONTRAHENT.
    if (n.size() > 10) n.resize(10);
    return n;
}

BGet& GETCARGOPREPARE(BGet& g, std::string help_name, std::string prompt, std::string description, KeyCheck key_check,
                      ValueFn value) {
    // An empty help name falls back to the field's name. The other parts are overwritten too, so
    // one passed empty is cleared, not kept.
    g.ext.help_name = help_name.empty() ? g.name : std::move(help_name);
    g.ext.prompt = std::move(prompt);
    g.ext.description = std::move(description);
    g.ext.key_check = std::move(key_check);
    g.ext.value = std::move(value);
    return g;
}

BGetRef NORMALGET(rt::GetSetBlock block, std::string_view name, std::string picture, FieldCheck valid,
                  FieldCheck when) {
    auto& c = con();
    // The field takes its place from the console cursor, so the caller has to position it first.
    auto g = BGet::make(c.row(), c.col(), std::move(block), form_field_name(name), std::move(picture));
    g->valid_check = std::move(valid);
    g->when_check = std::move(when);
    GETCARGOPREPARE(*g);
    // The cursor goes just past the field, so text or a field written next follows on the same
    // row.
    c.set_cursor(g->row, g->col + g->display_width());
    return g;
}

// The checks come as when, then valid, the reverse of NORMALGET. Both have the same type, so the
// compiler will not notice a swap.
BGetRef ALERTGET(rt::GetSetBlock block, std::string_view name, std::string picture, FieldCheck when, FieldCheck valid,
                 std::string prompt, std::string description, std::string help_name, KeyCheck key_check, int row,
                 int col) {
    auto g = BGet::make(row, col, std::move(block), form_field_name(name), std::move(picture));
    g->when_check = std::move(when);
    g->valid_check = std::move(valid);
    GETCARGOPREPARE(*g, std::move(help_name), std::move(prompt), std::move(description), std::move(key_check));
    return g;
}

BGetRef BUTTONNEW(ButtonSpec s) {
    DisplayFn shown = s.display;
    // Without a display function the caption is shown in brackets, "OK" as "[OK]".
    if (!shown) shown = [cap = "[" + s.caption + "]"] { return cap; };
    // A combo with a variable is bound to it directly and can be edited. Other buttons read their
    // display text at each drawing and ignore what is written to them.
    rt::GetSetBlock block = s.kind == ButtonKind::Combo && s.var
                                ? *s.var
                                : rt::GetSetBlock([shown] { return Value(shown()); }, [](const Value&) {});
    auto g = BGet::make(s.row, s.col, std::move(block), form_field_name(s.help_name), std::string(),
                        s.color.empty() && s.kind == ButtonKind::Display ? std::string("N/N") : s.color);
    g->ext.help_name = s.help_name;
    g->ext.button = s.kind;
    // An empty action is replaced by one that does nothing, so the button can be pressed without a
    // test.
    g->ext.action = s.action ? std::move(s.action) : ButtonAction([](BGet&) { return Value(); });
    g->ext.button_value = s.value;
    if (s.kind == ButtonKind::Combo) {
        g->ext.combo_picture = s.picture;
        g->set_picture(s.picture);
    }
    // A Display button refuses the focus unless the caller brings a check of its own.
    if (s.when)
        g->when_check = std::move(s.when);
    else if (s.kind == ButtonKind::Display)
        g->when_check = [](BGet&, bool) { return false; };
    g->valid_check = std::move(s.valid);
    return g;
}

BGetRef check_box_field(rt::Value& var, int row, int col, std::string text, CheckBoxText where, FieldCheck when,
                        std::string name) {
    ButtonSpec b;
    // The variable is held by reference here and in the action, so it must outlive the field.
    b.display = [&var] { return std::string(var.is_logical() && var.logical() ? "[X]" : "[ ]"); };
    b.action = [&var](BGet&) {
        // Whatever is not a logical true counts as unchecked, so the first press on a nil variable
        // stores true.
        var = rt::Value(!(var.is_logical() && var.logical()));
        return rt::Value(true);
    };
    b.kind = ButtonKind::CheckBox;
    b.row = row;
    b.col = col;
    b.when = std::move(when);
    BGetRef g = BUTTONNEW(std::move(b));
    (where == CheckBoxText::Before ? g->ext.prompt : g->ext.description) = std::move(text);
    // The given name is used as it stands, without the shortening done by form_field_name.
    if (!name.empty()) g->name = std::move(name);
    return g;
}

namespace {

BGetRef exit_button(ButtonKind kind, std::string caption, rt::ExitState exit, std::function<void(BGet&)> block,
                    std::string help_name, int row, int col, FieldCheck when) {
    ButtonSpec s;
    s.caption = std::move(caption);
    s.kind = kind;
    s.help_name = std::move(help_name);
    s.row = row;
    s.col = col;
    s.when = std::move(when);
    s.action = [exit, block = std::move(block)](BGet& g) {
        // The exit state is set before the block runs, so the block can still replace it and keep
        // the form open or leave it another way.
        g.exit_state = exit;
        if (block) block(g);
        return Value();
    };
    return BUTTONNEW(std::move(s));
}

}  // namespace

BGetRef BUTTONOK(std::function<void(BGet&)> block, std::string help_name, int row, int col, FieldCheck when) {
    return exit_button(ButtonKind::Ok, "OK", rt::ExitState::Write, std::move(block), std::move(help_name), row, col,
                       std::move(when));
}

BGetRef BUTTONCANCEL(std::function<void(BGet&)> block, std::string help_name, int row, int col, FieldCheck when) {
    return exit_button(ButtonKind::Cancel, "Przerwij", rt::ExitState::Escape, std::move(block), std::move(help_name),
                       row, col, std::move(when));
}

std::string WRITEDISPLAY(const Value& v) {
    // A block is evaluated first and its result is shown; nil becomes an empty text.
    Value r = v.is_block() ? rt::eval_block(v) : v;
    if (r.is_text()) return r.text();
    if (r.is_nil()) return {};
    return rt::display_text(r);
}

bool NOTINLIST() {
    show_alert("Wartość spoza listy"_cp);
    // The constant false lets the call itself serve as the result of a failed check.
    return false;
}

// ---------------------------------------------------------------- array drop-down

Value DropList::to_array() const {
    rt::Array l, v;
    for (const auto& s : labels) l.emplace_back(s);
    for (const auto& x : values) v.push_back(x);
    // The layout from_array reads back: labels, values, then the default position or nil.
    rt::Array a{Value::array(std::move(l)), Value::array(std::move(v))};
    a.push_back(default_pos ? Value::integer(*default_pos) : Value());
    return Value::array(std::move(a));
}

DropList DropList::from_array(const Value& v) {
    DropList d;
    if (!v.is_array()) return d;
    const auto& a = v.array_items();
    // Labels and values are read independently, so their numbers may differ; label_at and DDAREDIT
    // allow for that.
    if (a.size() > 0 && a[0].is_array())
        for (const auto& x : a[0].array_items()) d.labels.push_back(x.is_text() ? x.text() : rt::display_text(x));
    if (a.size() > 1 && a[1].is_array())
        for (const auto& x : a[1].array_items()) d.values.push_back(x);
    if (a.size() > 2 && a[2].is_number()) d.default_pos = static_cast<int>(a[2].number());
    return d;
}

DropList DDARNEW(std::optional<int> default_pos) {
    DropList d;
    d.default_pos = default_pos;
    return d;
}

void DDARADD(DropList& list, std::string label, Value value) {
    // Both lists grow together, which keeps a label and its value at the same index.
    list.labels.push_back(std::move(label));
    list.values.push_back(std::move(value));
}

// The position counts from 1; DDARDISPLAY checks its range when it is used.
void DDARDEFAULT(DropList& list, int position) { list.default_pos = position; }

namespace {

std::size_t longest(const std::vector<std::string>& labels) {
    std::size_t w = 0;
    for (const auto& s : labels) w = std::max(w, s.size());
    return w;
}

int find_value(const DropList& list, const Value& v) {
    // If a value occurs twice, the first one wins, and so does its label.
    for (std::size_t i = 0; i < list.values.size(); ++i)
        if (same_value(list.values[i], v)) return static_cast<int>(i);
    return -1;
}

std::string label_at(const DropList& list, int i) {
    // A value without a label shows as an empty text.
    return i >= 0 && static_cast<std::size_t>(i) < list.labels.size() ? list.labels[static_cast<std::size_t>(i)]
                                                                      : std::string();
}

}  // namespace

std::string DDARDISPLAY(const DropList& list, const rt::GetSetBlock& var) {
    std::size_t w = longest(list.labels);
    int i = find_value(list, var.get());
    // Drawing can change the variable: a value not in the list is replaced by the default. Default
    // position 2 of three values selects index 1; a position outside the list is ignored.
    if (i < 0 && list.default_pos && *list.default_pos >= 1 &&
        static_cast<std::size_t>(*list.default_pos) <= list.values.size()) {
        i = *list.default_pos - 1;
        var.set(list.values[static_cast<std::size_t>(i)]);
    }
    std::string shown = i < 0 ? std::string(w, '?') : label_at(list, i);
    // Padded to the longest label, so the button keeps its width when the choice changes.
    shown.resize(w, ' ');
    return "[" + shown + "]v";
}

void DDAREDIT(BGet& g, const DropList& list, const rt::GetSetBlock& var) {
    auto& c = con();
    // Set before the early returns, so even a cancelled list marks the field and RANGECHECK no
    // longer passes it as unchanged.
    g.touched = true;
    if (list.values.empty()) {
        c.tone(100, 1);
        return;
    }
    std::vector<std::string> labels = list.labels;
    // Cut or filled up to the number of values, so that each index the popup can return has a
    // value.
    labels.resize(list.values.size());
    // A value that is not in the list starts the popup at the first label.
    int start = std::max(find_value(list, var.get()), 0);
    PopupPlace place;
    // The field's position is relative to the console origin, while the popup is placed on the
    // whole screen.
    place.row = g.row + c.origin_row();
    place.col = g.col + c.origin_col();
    int chosen = popup_list(c, place, labels, start);
    // A negative index means the list was left without a choice, and the variable stays as it is.
    if (chosen < 0) return;
    Value v = list.values[static_cast<std::size_t>(chosen)];
    var.set(v);
    g.ext.button_value = v;
}

BGetRef dropdown_button(DropList list, rt::GetSetBlock var, int row, int col, std::string help_name, FieldCheck valid) {
    // The display and the action share one list, which lives as long as either of them does.
    auto shared = std::make_shared<DropList>(std::move(list));
    ButtonSpec s;
    s.kind = ButtonKind::DropDown;
    s.row = row;
    s.col = col;
    s.help_name = std::move(help_name);
    s.valid = std::move(valid);
    s.display = [shared, var] { return DDARDISPLAY(*shared, var); };
    s.action = [shared, var](BGet& g) {
        DDAREDIT(g, *shared, var);
        return Value();
    };
    s.value = var.get();
    return BUTTONNEW(std::move(s));
}

// ---------------------------------------------------------------- code-table drop-down

namespace {

std::string as_text(const Value& v) {
    if (v.is_text()) return v.text();
    if (v.is_nil()) return {};
    return rt::display_text(v);
}

// The key of the current record under the controlling order.
std::string order_key_value(rt::dbf::WorkArea& wa) {
    std::string k = wa.order_key();
    // Without a key expression the key counts as empty, which matches only an empty prefix.
    if (k.empty()) return {};
    return as_text(rt::compile(k)->eval());
}

bool key_starts_with(rt::dbf::WorkArea& wa, const std::string& prefix) {
    if (wa.eof()) return false;
    // An empty prefix matches every record, so the whole table is then offered; "AB" matches the
    // key "AB01".
    return order_key_value(wa).compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string DDDBDISPLAY(const rt::GetSetBlock& var, const ValueSource& code, const ValueSource& desc, int order,
                        int prefix_order, const std::string& prefix) {
    auto& wa = rt::dbf::Workspace::instance().current();
    wa.set_order(order);
    // The order is expected to be keyed by the prefix followed by the code: prefix "AB" and code
    // "01" are sought as "AB01".
    if (!wa.seek(Value(prefix + as_text(var.get())))) {
        wa.set_order(prefix_order);
        // The soft seek stops at the next higher key when the prefix is not there, so the key has
        // to be tested before the record is used.
        wa.seek(Value(prefix), true);
        if (key_starts_with(wa, prefix)) {
            // An unknown code is replaced by that of the first record under the prefix, so here
            // too drawing can change the variable.
            var.set(code());
        } else {
            // Nothing stands under the prefix: the area is moved past the end, where fields read
            // as blank, and the variable gets blanks in the length of the code.
            wa.go_bottom();
            if (!wa.eof()) wa.skip(1);
            var.set(Value(std::string(as_text(code()).size(), ' ')));
        }
    }
    // The description comes from the record found above, so the work area must not move in
    // between.
    return "[" + as_text(desc()) + "]v";
}

void DDDBEDIT(BGet& g, const rt::GetSetBlock& var, const ValueSource& code, const ValueSource& desc, int value_order,
              int list_order, const std::string& prefix) {
    auto& c = con();
    auto& wa = rt::dbf::Workspace::instance().current();
    g.touched = true;
    // Up to ten records under the prefix decide the height of the list.
    wa.set_order(list_order);
    wa.seek(Value(prefix), true);
    int count = 0;
    // Three matching records give three rows, ten or more give ten; the later ones are reached by
    // scrolling.
    for (; count < 10 && key_starts_with(wa, prefix); ++count) wa.skip(1);
    if (count == 0) {
        c.tone(100, 1);
        return;
    }
    wa.set_order(value_order);
    // The record of the current value is needed as the start and as the place to return to, so
    // without it no list is opened.
    if (!wa.seek(Value(prefix + as_text(var.get())))) {
        c.tone(100, 1);
        return;
    }
    std::uint32_t current = wa.recno();
    // The records of the prefix in the list order, with their descriptions.
    wa.set_order(list_order);
    // The counting pass and the search for the value have moved the area, so the prefix is sought
    // again.
    wa.seek(Value(prefix), true);
    std::vector<std::uint32_t> recs;
    std::vector<std::string> labels;
    std::size_t width = 0;
    int start = 0;
    // Relies on the list order keeping the records of one prefix together: the loop ends at the
    // first key outside it.
    while (key_starts_with(wa, prefix)) {
        // Compared by record number, since the value was found under a different order.
        if (wa.recno() == current) start = static_cast<int>(recs.size());
        recs.push_back(wa.recno());
        labels.push_back(as_text(desc()));
        width = std::max(width, labels.back().size());
        wa.skip(1);
    }
    PopupPlace place;
    place.row = g.row + c.origin_row();
    place.col = g.col + c.origin_col();
    place.rows = count;
    // One blank column is kept after the longest description.
    place.width = static_cast<int>(width) + 1;
    place.centre_start = true;
    int chosen = popup_list(c, place, labels, start);
    // Leaving without a choice goes back to the record of the current value, as collecting the
    // list has moved past it.
    wa.go_to(chosen >= 0 ? recs[static_cast<std::size_t>(chosen)] : current);
    // The code is read from the current record, so this must follow go_to.
    if (chosen >= 0) var.set(code());
    g.ext.button_value = var.get();
}

// ---------------------------------------------------------------- the popup list

std::string dialog_color(rt::Console& c) {
    // The variable C_K counts only when it holds a non-empty text; otherwise the console's current
    // colour is used.
    if (Value* v = rt::memvars().find("C_K"); v && v->is_text() && !v->text().empty()) return v->text();
    return c.color();
}

int popup_list(rt::Console& c, const PopupPlace& place, const std::vector<std::string>& labels, int start) {
    const int n = static_cast<int>(labels.size());
    if (n == 0) return -1;
    // A width of zero or less means as wide as the longest label, and at least one column.
    int inner_w = std::max(place.width > 0 ? place.width : static_cast<int>(longest(labels)), 1);
    // 30 labels with 10 rows asked for on a 25-row screen give 10, and the most that fits is 23.
    // The inner max keeps the upper limit from falling below 1, which clamp does not allow.
    int rows = std::clamp(std::min(place.rows, n), 1, std::max(1, c.screen_rows() - 2));
    int h = rows + 2, w = inner_w + 2;
    int top = place.row + 1;
    // The list opens below the field, or above it when it would not fit. On 25 rows, a field at
    // row 20 with 10 labels needs 12 rows: 21 to 32 is too low, so it takes rows 8 to 19.
    if (top + h - 1 > c.screen_rows() - 1) top = place.row - h;
    top = std::max(top, 0);
    // Moved left just enough to fit: column 70 and width 20 on 80 columns give column 60.
    int left = std::clamp(place.col, 0, std::max(0, c.screen_cols() - w));
    rt::WindowOptions wo;
    wo.title = "Win KELP";
    wo.color = dialog_color(c);
    wo.tag = "ID_W_DLG";
    c.open_window(top, left, top + h - 1, left + w - 1, wo);
    auto prev_shape = c.set_cursor_shape(rt::CursorShape::None);
    // Placed at 0, 0 because positions now count from the window just opened.
    ListView lv(labels, 0, 0, rows, inner_w);
    lv.scroll_bar = false;
    // With centre_start the starting label is asked for half a page down, so its neighbours on
    // both sides can be seen.
    lv.start_at(start, place.centre_start ? rows / 2 : 0);
    rt::ModalLoop loop(c, rt::MaskKeyboard | rt::MaskLeftDown | rt::MaskWheel);
    loop.run_key_blocks = false;
    const int view = loop.add_view(lv.rect());
    // Stays -1 when the list is left by Esc or by a click outside the labels, which callers take
    // as no choice.
    int chosen = -1;
    for (bool done = false; !done;) {
        lv.draw(c);
        rt::ModalEvent e = loop.next();
        // Clicks are handled before lv.apply, so a single one is enough to choose.
        if (e.key == rt::key::LeftDown || e.key == rt::key::LeftDouble) {
            // A click on a label chooses it; a click anywhere else leaves.
            if (e.view == view && lv.to_page_row(e.row)) chosen = lv.cur();
            done = true;
            continue;
        }
        switch (lv.apply(e, e.view == view)) {
            case ListView::Act::Choose:
                chosen = lv.cur();
                done = true;
                break;
            case ListView::Act::Escape: done = true; break;
            case ListView::Act::None: break;
        }
    }
    // The cursor shape and the window are put back before returning, so the caller draws in its
    // own window again.
    c.set_cursor_shape(prev_shape);
    c.close_window();
    return chosen;
}

}  // namespace hr
