#include "screen/forms/form_reader.hpp"

#include <algorithm>

#include "runtime/console/keys.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/forms/form_hooks.hpp"
#include "screen/forms/form_popup.hpp"

using rt::operator""_cp;

namespace hr {

void forget_key_help_stored();

namespace {

using rt::ExitState;
using rt::Value;
namespace key = rt::key;

struct FormState {
    FormFields* fields = nullptr;
    ReadModalOptions opts;
    BGet* active = nullptr;
    std::string var_name;
    bool updated = false;
    bool kill = false;
    bool bump_top = false, bump_bottom = false;
    ExitState last_exit = ExitState::Down;
    int last_pos = -1;
    int next_pos = -1;                        // forced (SETNEXTPOS, a click on another field); 0-based
    int click_field = -1, click_offset = -1;  // the field clicked and the column clicked in it
};

std::vector<FormState*>& form_stack() {
    static std::vector<FormState*> s;
    return s;
}

FormState& base_state() {
    static FormState s;
    return s;
}

FormState& current() { return form_stack().empty() ? base_state() : *form_stack().back(); }

ExitState& last_exit_state() {
    static ExitState e = ExitState::None;
    return e;
}

bool& key_help_stored() {
    static bool stored = false;
    return stored;
}

int mouse_option(const char* name, int def) {
    Value* v = rt::memvars().find(name);
    return v && v->is_number() ? static_cast<int>(v->number()) : def;
}

struct MouseKeys {
    int btn = mouse_option("DODMOUSEBTN", key::LeftDown);
    int rev = mouse_option("DODMOUSEBTNREV", key::RightDown);
    int dbl = mouse_option("DODMOUSEDBL", key::LeftDouble);
    int dblrev = mouse_option("DODMOUSEDBLREV", key::RightDouble);
};

int field_width(const BGet& g) { return std::max(g.has_focus() ? g.width() : g.display_width(), 1); }

bool inside(const BGet& g, int r, int c) { return r == g.row && c >= g.col && c < g.col + field_width(g); }

void set_shape(rt::Console& c) {
    c.set_cursor_shape(rt::read_settings().insert ? rt::CursorShape::Insert : rt::CursorShape::Normal);
}

void look_up_help(rt::Console& c, BGet& g) {
    // (NEXTKEY with the full mask: a narrower one would drop the mouse events waiting.)
    if (!g.ext.help_checked && c.next_key(rt::MaskAll) == 0) {
        g.ext.help_item = form_hooks().help_item(g.help_name());
        g.ext.help_checked = true;
    }
    form_hooks().show_help_line(g.ext.help_item);
}

// Esc from the mouse: the caller sees Esc as the last key. Keys typed ahead stay where they are.
void escape_as_last_key(rt::Console& c) { c.set_last_key(key::Esc); }

void run_bound(rt::Console& c, BGet& g, int k, FormState& st) {
    if (g.has_focus() && !g.is_button()) {
        if (g.changed()) st.updated = true;
        g.assign();
    }
    c.run_key(k, {st.opts.proc, st.opts.line, st.var_name});
    g.update_buffer();
    if (st.kill) g.exit_state = ExitState::Escape;
}

void edit_help(BGet& g) {
    form_hooks().edit_help(g.help_name());
    g.ext.help_item = form_hooks().help_item(g.help_name());
    g.ext.help_checked = true;
    form_hooks().show_help_line(g.ext.help_item);
}

// An editing key with the field's key check: a refused key puts the field back as it was, with a tone.
template <class F>
void edit_key(rt::Console& c, BGet& g, bool typed, F&& apply) {
    Value before = g.var_get();
    apply();
    if (g.ext.key_check) {
        g.assign();
        if (!g.ext.key_check(g)) {
            bool full = g.type_out();
            g.var_put(before);
            g.update_buffer();
            g.exit_state = ExitState::None;
            if (typed && !full) g.left();
            c.tone(100, 1);
        }
    }
    Value after = g.var_get();
    if (!(after.type() == before.type() && after == before)) g.touched = true;
}

// "Wytnij", "Kopiuj", "Wklej" below the mouse.
void context_menu(rt::Console& c, BGet& g) {
    std::string clip = form_hooks().clipboard_get();
    bool sel = g.has_selection();
    if (!sel && clip.empty()) return;
    enum class Op { Cut, Copy, Paste };
    std::vector<std::string> labels;
    std::vector<Op> ops;
    if (sel) {
        labels.push_back("Wytnij");
        ops.push_back(Op::Cut);
        labels.push_back("Kopiuj");
        ops.push_back(Op::Copy);
    }
    if (!clip.empty()) {
        labels.push_back("Wklej");
        ops.push_back(Op::Paste);
    }
    PopupPlace place;
    place.row = c.mrow() + c.origin_row();
    place.col = c.mcol() + c.origin_col();
    int chosen = popup_list(c, place, labels, 0);
    if (chosen < 0) return;
    switch (ops[static_cast<std::size_t>(chosen)]) {
        case Op::Cut:
            form_hooks().clipboard_set(g.selected_text());
            edit_key(c, g, false, [&] { g.delete_selection(); });
            break;
        case Op::Copy: form_hooks().clipboard_set(g.selected_text()); break;
        case Op::Paste: edit_key(c, g, false, [&] { g.paste(c, clip); }); break;
    }
}

// The field a click names, -1 for none or a hidden one (it may have been hidden after the views were made).
int clicked_field(const FormState& st, const rt::ModalEvent& e) {
    if (e.view < 0 || !st.fields || e.view >= static_cast<int>(st.fields->size())) return -1;
    return (*st.fields)[static_cast<std::size_t>(e.view)]->hidden ? -1 : e.view;
}

// A click on another field of the form: it is the next one, with the cursor on the column clicked.
void go_to_clicked(FormState& st, BGet& g, const rt::ModalEvent& e) {
    st.next_pos = st.click_field = e.view;
    st.click_offset = e.col;
    g.exit_state = ExitState::Enter;
}

// The look-up (Tab, Alt+F1, the reverse button): the value block with .F., through the key check.
void look_up(rt::Console& c, BGet& g) {
    edit_key(c, g, false, [&] { g.put_value(); });
}

// The fields of the form as views of the modal loop, for the mouse.
void add_field_views(rt::ModalLoop& loop, const FormState& st) {
    if (!st.fields) return;
    for (const auto& f : *st.fields)
        loop.add_view(f->hidden ? rt::ViewRect{} : rt::ViewRect{f->row, f->col, f->row, f->col + field_width(*f) - 1});
}

// Selection and clipboard keys: Shift with a movement or the left button dragged over the field select, Ctrl+C
// copies, Del and Backspace remove the selection, Ctrl+V pastes, the right button opens the field's menu. True when
// the key was one of them.
bool selection_step(rt::Console& c, BGet& g, int k, int mods, const MouseKeys& mk) {
    const bool shift = mods & rt::ModShift, ctrl = mods & rt::ModCtrl;
    if (k == key::LeftDrag) {
        int r = c.mrow(), col = c.mcol();
        if (r == g.row) {
            g.start_selection();
            g.move_to(g.first_shown(c) + std::clamp(col - g.col, 0, g.width()));
        }
        return true;
    }
    if (k == key::MouseMove || k == key::LeftUp) return true;
    if (shift && (k == key::Left || k == key::Right || k == key::Home || k == key::End || k == key::CtrlLeft ||
                  k == key::CtrlRight)) {
        g.start_selection();
        rt::get_apply_key(c, g, k);
        return true;
    }
    if (k == key::PgDn && ctrl) {  // Ctrl+C
        if (g.has_selection()) form_hooks().clipboard_set(g.selected_text());
        return true;
    }
    if ((k == key::Del || k == key::Backspace) && g.has_selection()) {
        edit_key(c, g, false, [&] { g.delete_selection(); });
        return true;
    }
    if (k == key::Ins && ctrl) {  // Ctrl+V: the clipboard goes into the field
        std::string clip = form_hooks().clipboard_get();
        edit_key(c, g, false, [&] { g.paste(c, clip); });
        g.clear_selection();
        return true;
    }
    if (k == key::RightDown && mk.btn != key::RightDown && mk.rev == key::RightDown) {
        context_menu(c, g);
        return true;
    }
    return false;
}

// The mouse buttons of the mouse options: a click in the field places the cursor, on another field goes there, on
// the "Esc" legend of the menu line leaves, elsewhere goes to the form's mouse block; the reverse double click
// leaves; the reverse button on the field looks up. True when the key was one of them.
bool mouse_step(rt::Console& c, BGet& g, const rt::ModalEvent& e, FormState& st, const MouseKeys& mk) {
    const int k = e.key;
    if (k == mk.btn) {
        int r = c.mrow(), col = c.mcol();
        if (inside(g, r, col)) {
            g.move_to(g.first_shown(c) + col - g.col);
        } else if (clicked_field(st, e) >= 0) {
            go_to_clicked(st, g, e);
        } else if (c.window_depth() == 0 && r == 2 && col >= 1 && col <= 29) {
            g.undo();
            g.exit_state = ExitState::Escape;
            escape_as_last_key(c);
        } else if (st.opts.mouse) {
            st.opts.mouse(r, col);
        }
        return true;
    }
    if (k == mk.dblrev) {
        g.undo();
        g.exit_state = ExitState::Escape;
        escape_as_last_key(c);
        return true;
    }
    if (k == mk.rev && mk.rev != key::RightDown && inside(g, c.mrow(), c.mcol())) {
        look_up(c, g);
        return true;
    }
    return false;
}

// The form's own keys: help, Esc, look-up, default, a paste. True when the key was one of them.
bool form_key_step(rt::Console& c, BGet& g, int k) {
    auto& rs = rt::read_settings();
    switch (k) {
        case key::F1: form_hooks().show_help_text(g.ext.help_item); return true;
        case key::ShiftF1: edit_help(g); return true;
        case key::Esc:
            if (!rs.escape) return true;
            g.undo();
            g.exit_state = ExitState::Escape;
            return true;
        case key::Tab:
            // Without a look-up Tab moves on like Down, keeping what was typed.
            if (!g.ext.value) return false;
            look_up(c, g);
            return true;
        case key::AltF1: look_up(c, g); return true;
        case key::CtrlF1: edit_key(c, g, false, [&] { g.put_default(); }); return true;
        case key::Paste: {
            std::string text = c.paste_text();
            edit_key(c, g, false, [&] { g.paste(c, text); });
            return true;
        }
        default: return false;
    }
}

// Deletes, undo and typed characters go through the field's key check. True when the key was one of them.
bool editing_step(rt::Console& c, BGet& g, int k) {
    switch (k) {
        case key::Backspace:
        case key::CtrlBackspace:
        case key::Del:
        case key::CtrlDel:
        case key::CtrlY:
        case key::CtrlU: edit_key(c, g, false, [&] { rt::get_apply_key(c, g, k); }); return true;
        default: break;
    }
    if (key::is_mouse(k)) return true;
    if (k >= 32 && k <= 255) {
        edit_key(c, g, true, [&] { rt::get_apply_key(c, g, k); });
        return true;
    }
    return false;
}

void apply_field_key(rt::Console& c, BGet& g, const rt::ModalEvent& e, FormState& st) {
    const int k = e.key;
    const MouseKeys mk;
    if (selection_step(c, g, k, c.last_mods(), mk)) return;
    if (!(c.last_mods() & rt::ModShift)) g.clear_selection();
    if (rt::key_is_bound(c, k)) {
        run_bound(c, g, k, st);
        return;
    }
    if (g.on_key && g.on_key(g, k)) return;
    if (mouse_step(c, g, e, st, mk)) return;
    if (form_key_step(c, g, k)) return;
    if (editing_step(c, g, k)) return;
    rt::get_apply_key(c, g, k);
}

// Numbers edited with thousands separators lose them while edited; filler cells keep the width.
std::string picture_without_commas(const std::string& pic) {
    std::string filler = "▒"_cp;
    std::string fn, templ = pic;
    if (!pic.empty() && pic[0] == '@') {
        auto sp = pic.find(' ');
        if (sp == std::string::npos) return pic;
        fn = pic.substr(0, sp + 1);
        templ = pic.substr(sp + 1);
    }
    std::size_t commas = static_cast<std::size_t>(std::count(templ.begin(), templ.end(), ','));
    templ.erase(std::remove(templ.begin(), templ.end(), ','), templ.end());
    std::string fill;
    for (std::size_t i = 0; i < commas; ++i) fill += filler;
    return fn + fill + templ;
}

bool check_field(rt::Console& c, FormState& st, int i) {
    BGet& f = *(*st.fields)[static_cast<std::size_t>(i)];
    if (f.hidden || (f.is_button() && f.button_kind() != ButtonKind::Combo)) return true;
    // Without the check-all flag only the fields that have a check are asked (their when-blocks as well).
    if (!st.opts.check_all && !f.valid_check && !f.valid) return true;
    st.active = &f;
    st.var_name = f.name;
    f.set_focus();
    bool ok = !f.check_when(false) || f.check_valid(true);
    f.kill_focus();
    f.show(c);
    return ok;
}

// The next position from a field's exit state; -1 ends the form.
int next_from_exit(FormState& st, int pos, ExitState e, int n) {
    if (e == ExitState::When) {
        e = st.last_exit;
    } else {
        st.last_pos = pos;
        st.bump_top = st.bump_bottom = false;
    }
    int p = pos;
    switch (e) {
        case ExitState::Up: p = pos - 1; break;
        case ExitState::Down:
        case ExitState::Enter: p = pos + 1; break;
        case ExitState::Top:
            p = 0;
            e = ExitState::Down;
            break;
        case ExitState::Bottom:
            p = n - 1;
            e = ExitState::Up;
            break;
        case ExitState::Write:
        case ExitState::Escape: st.last_exit = e; return -1;
        case ExitState::When:
            p = pos + 1;
            e = ExitState::Down;
            break;
        case ExitState::None: break;
    }
    const bool exit_at_ends = rt::read_settings().exit_at_ends;
    if (p < 0) {
        if (!exit_at_ends && !st.bump_bottom && st.last_pos >= 0) {
            st.bump_top = true;
            p = st.last_pos;
            e = ExitState::Down;
        } else {
            p = -1;
        }
    } else if (p >= n) {
        if (!exit_at_ends && e != ExitState::Enter && !st.bump_top && st.last_pos >= 0) {
            st.bump_bottom = true;
            p = st.last_pos;
            e = ExitState::Up;
        } else {
            p = -1;
        }
    }
    st.last_exit = e;
    return p;
}

BGet* first_button(FormFields& fields, ButtonKind kind) {
    for (auto& f : fields)
        if (f->is_button() && f->button_kind() == kind) return f.get();
    return nullptr;
}

std::string key_help_join(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& l : lines) {
        if (!out.empty()) out += "\r\n";
        out += l;
    }
    return out;
}

}  // namespace

void forget_key_help_stored() { key_help_stored() = false; }

void reset_form_reader() {
    form_stack().clear();
    base_state() = FormState{};
    last_exit_state() = ExitState::None;
    key_help_stored() = false;
}

namespace {

// A named function, not a lambda: clang 14 crashes on these literals in a lambda's aggregate initialisers.
std::vector<std::pair<std::string, std::string>> make_form_key_help_texts() {
    std::string rule;
    for (int i = 0; i < 76; ++i) rule += "─"_cp;
    return std::vector<std::pair<std::string, std::string>>{
        {"KLAWISZEGETA", key_help_join({rule,
                                        "Klawisze funkcyjne (sterowanie kursorem):"_cp,
                                        rule,
                                        "Klawisze kursora (strzałki):"_cp,
                                        "  w prawo    - Kursor o znak w prawo"_cp,
                                        "  w lewo    - Kursor o znak w lewo"_cp,
                                        "  Ctrl+ w prawo - Kursor o słowo w prawo"_cp,
                                        "  Ctrl+ w lewo  - Kursor o słowo w lewo"_cp,
                                        "  w górę    - Przejście do poprzedniego pola"_cp,
                                        "  w dół    - Przejście do następnego pola"_cp,
                                        "Home      - Przejście do początku pola"_cp,
                                        "End      - Przejście do końca tekstu w polu"_cp,
                                        "Ctrl+Home    - Przejście do pierwszego pola"_cp,
                                        "Ctrl+End    - Przejście do ostatniego pola"_cp,
                                        "Ins      - Przełączenie trybu wstawiania/zamiany znaków"_cp,
                                        rule,
                                        "Klawisze funkcyjne (klawisze edycyjne):"_cp,
                                        rule,
                                        "Del      - Usunięcie znaku na kursorze"_cp,
                                        "BackSpace    - Usunięcie znaku przed kursorem"_cp,
                                        "Ctrl+Y    - Usunięcie wszystkich znaków na prawo od kursora"_cp,
                                        "Ctrl+U    - Odzyskuje początkową wartość pola"_cp})},
        {"KLAWISZEDROPDOWNA", key_help_join({rule, "Naciśnięcie klawisza spacji lub tabulacji na tym polu"_cp,
                                             "spowoduje wyświetlenie listy wartości dla tego pola."_cp,
                                             "Należy przesunąc kursor na właściwą wartość"_cp,
                                             "i klawiszem Enter zatwierdzić wybór."_cp, rule})},
        {"KLAWISZEBUTTONA", key_help_join({rule, "Naciśnięcie klawisza spacji lub Enter lub na tym polu"_cp,
                                           "spowoduje wykonanie związanej z nim akcji."_cp, rule})},
        {"KLAWISZEBOOLEANA", key_help_join({rule, "Naciśnięcie klawisza spacji na tym polu"_cp,
                                            "włączy - [X] lub wyłączy - [ ] opcję dotyczącą tego pola."_cp, rule})},
        {"KLAWISZERADIO", key_help_join({rule, "Naciśnięcie klawisza spacji na tym polu"_cp,
                                         "wybierze opcję dotyczącą tego pola."_cp, rule})},
    };
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& form_key_help_texts() {
    static const std::vector<std::pair<std::string, std::string>> texts = make_form_key_help_texts();
    return texts;
}

namespace {

// Focus: numbers with thousands separators lose them meanwhile, a click on the field places the cursor, the help
// line shows; a field already full on entry is left at once.
void enter_field(rt::Console& c, BGet& g, FormState& st) {
    if (g.var_get().is_number() && g.picture().find(',') != std::string::npos) {
        g.saved_picture = g.picture();
        g.set_picture(picture_without_commas(g.picture()));
    }
    g.set_focus();
    g.touched = false;
    g.clear_selection();
    if (st.click_field >= 0 && st.fields && (*st.fields)[static_cast<std::size_t>(st.click_field)].get() == &g)
        g.move_to(g.first_shown(c) + st.click_offset);
    st.click_field = -1;
    if (g.on_focus) g.on_focus(g);
    look_up_help(c, g);
    if (g.type_out()) g.exit_state = ExitState::Enter;
}

// Keys until the field's exit state is set.
void edit_until_exit(rt::Console& c, BGet& g, FormState& st, rt::ModalLoop& loop) {
    while (g.exit_state == ExitState::None) {
        g.show(c);
        set_shape(c);
        g.place_cursor(c);
        rt::draw_message_line(c);
        rt::ModalEvent e = loop.next();
        // The reason stays while a bound key (a macro, a help window) runs; any other key takes it away.
        if (!rt::key_is_bound(c, e.key)) rt::clear_message_line(c);
        apply_field_key(c, g, e, st);
        if (st.kill) g.exit_state = ExitState::Escape;
    }
}

// Once refused, a field may be left without the check: without the check-all flag at the next attempt, with it
// while the buffer stays as it was refused.
struct Refusal {
    bool once = false;
    std::string buffer;
};

// Leaving: a date that is no date keeps the field; the value is written; the valid-block may refuse it. False
// when the field stays (its reason on the message line, the cursor on the field).
bool leave_field(rt::Console& c, BGet& g, FormState& st, Refusal& refused) {
    if (g.bad_date()) {
        g.reset();  // what the field will store, typed over from its start
        st.next_pos = -1;
        rt::announce_refusal(c, "Błędna data"_cp);
        return false;
    }
    if (g.changed()) {
        g.assign();
        st.updated = true;
        g.changed_in_form = true;
    }
    if (g.touched) {
        st.updated = true;
        g.changed_in_form = true;
    }
    const bool let_through = refused.once && (!st.opts.check_all || g.buffer() == refused.buffer);
    if (let_through || g.check_valid(false)) return true;
    st.next_pos = -1;
    refused.once = true;
    g.update_buffer();
    refused.buffer = g.buffer();
    g.keep_cursor_in_field();
    rt::announce_refusal(c, "Błędna wartość"_cp);
    return false;
}

void finish_field(rt::Console& c, BGet& g) {
    form_hooks().show_help_line(Value());
    g.clear_selection();
    g.kill_focus();
    if (g.saved_picture) {
        g.set_picture(*g.saved_picture);
        g.saved_picture.reset();
    }
    g.show(c);
}

}  // namespace

void GETREADER(BGet& g) {
    auto& c = rt::console();
    FormState& st = current();
    enter_field(c, g, st);
    rt::ModalLoop loop(c);
    loop.run_key_blocks = false;  // run at their point among the field's keys, with the buffer written
    add_field_views(loop, st);
    Refusal refused;
    for (;;) {
        edit_until_exit(c, g, st, loop);
        if (g.exit_state == ExitState::Escape || leave_field(c, g, st, refused)) break;
        g.exit_state = ExitState::None;
    }
    finish_field(c, g);
}

namespace {

// One button being read: its kind and what the keys on it do.
struct ButtonRead {
    ButtonRead(rt::Console& console, BGet& get, FormState& state) : c(console), g(get), st(state) {}
    rt::Console& c;
    BGet& g;
    FormState& st;
    const ButtonKind kind = g.button_kind();
    const bool combo = kind == ButtonKind::Combo;
    // Check boxes, drop-downs, radio buttons and combo boxes act on Space and clicks; the others are pressed.
    const bool toggles =
        kind == ButtonKind::CheckBox || kind == ButtonKind::DropDown || kind == ButtonKind::Radio || combo;
    const MouseKeys mk;
    bool valid_called = false;

    // The text shown may change with the action (and its width with it).
    void refresh() {
        if (combo || !g.has_focus()) return;
        ExitState e = g.exit_state;
        g.set_focus();
        g.exit_state = e;
    }
    Value run_action() {
        Value r = g.ext.action ? g.ext.action(g) : Value();
        refresh();
        return r;
    }
    void show() {
        g.show(c);
        if (combo) {
            set_shape(c);
            g.place_cursor(c);
        } else {
            c.set_cursor_shape(rt::CursorShape::None);
        }
    }

    // Space, a click on it, Tab or Alt+Down on a drop-down or combo box: the action, then the valid-block (not a
    // combo box's).
    bool toggle_step(int k, bool self_click) {
        const bool opens = (k == key::Tab || k == key::AltDown) && (kind == ButtonKind::DropDown || combo);
        if (!toggles || !(k == key::Space || self_click || opens)) return false;
        run_action();
        g.touched = true;
        if (g.exit_state != ExitState::Escape && !combo) {
            g.check_valid(false);
            valid_called = true;
        }
        return true;
    }
    // Enter, PgUp, PgDn, a double click and Tab leave a toggling button (a combo box runs its action first and
    // stays when it gives .F.).
    bool toggle_exit_step(int k) {
        if (!toggles ||
            !(k == key::Enter || k == key::PgUp || k == key::PgDn || k == mk.dbl || (k == key::Tab && !combo)))
            return false;
        ExitState e = k == key::Enter ? ExitState::Enter : k == key::Tab ? ExitState::Down : ExitState::Write;
        if (combo) {
            Value r = run_action();
            if (r.is_logical() && !r.logical()) return true;
        }
        g.exit_state = e;
        return true;
    }
    // Enter, Space, PgDn, PgUp or a click press a push button, OK or Cancel: Cancel ends as Esc, OK as PgDn (so
    // that the form's end runs the OK action once), a push button runs its action.
    bool press_step(int k, bool self_click) {
        if (toggles ||
            !(k == key::Enter || k == key::Space || k == key::PgDn || k == key::PgUp || (self_click && k == mk.btn)))
            return false;
        switch (kind) {
            case ButtonKind::Cancel:
                g.exit_state = ExitState::Escape;
                c.set_last_key(key::Esc);
                break;
            case ButtonKind::Ok:
                g.exit_state = ExitState::Write;
                c.set_last_key(key::PgDn);
                break;
            default:
                g.exit_state = ExitState::None;
                run_action();
                break;
        }
        return true;
    }
    // Movement; a combo box edits with Left, Right and other keys; anything else sounds a tone.
    void move_step(int k) {
        switch (k) {
            case key::PgUp:
            case key::PgDn: g.exit_state = ExitState::Write; break;
            case key::Up:
            case key::ShiftTab: g.exit_state = ExitState::Up; break;
            case key::Down:
            case key::Tab: g.exit_state = ExitState::Down; break;
            case key::Left:
            case key::Right:
                if (combo)
                    rt::get_apply_key(c, g, k);
                else
                    g.exit_state = k == key::Left ? ExitState::Up : ExitState::Down;
                break;
            case key::CtrlHome: g.exit_state = ExitState::Top; break;
            case key::CtrlEnd: g.exit_state = ExitState::Bottom; break;
            default:
                if (k == mk.dbl)
                    g.exit_state = ExitState::Write;
                else if (combo && !key::is_mouse(k))
                    rt::get_apply_key(c, g, k);
                else if (!key::is_mouse(k))
                    c.tone(100, 1);
                break;
        }
    }

    void apply(const rt::ModalEvent& e) {
        const int k = e.key;
        const bool self_click = (k == mk.btn || k == mk.rev) && inside(g, c.mrow(), c.mcol());
        if (rt::key_is_bound(c, k)) {
            run_bound(c, g, k, st);
            refresh();
        } else if (k == mk.btn && !self_click) {
            if (clicked_field(st, e) >= 0)
                go_to_clicked(st, g, e);
            else if (st.opts.mouse)
                st.opts.mouse(c.mrow(), c.mcol());
        } else if (k == key::F1) {
            form_hooks().show_help_text(g.ext.help_item);
        } else if (k == key::ShiftF1) {
            edit_help(g);
        } else if (k == key::Esc || k == mk.dblrev) {
            if (rt::read_settings().escape) {
                g.exit_state = ExitState::Escape;
                if (k != key::Esc) escape_as_last_key(c);
            }
        } else if (!toggle_step(k, self_click) && !toggle_exit_step(k) && !press_step(k, self_click)) {
            move_step(k);
        }
    }

    // Leaving by anything but Esc: a combo box's valid-block once with (field, write?), a first failure keeps it;
    // any other button's with (field, .T.) unless an action called it already.
    void check_on_leaving() {
        if (g.exit_state == ExitState::None || g.exit_state == ExitState::Escape) return;
        if (!combo) {
            if (!valid_called) g.check_valid(true);
            return;
        }
        if (g.changed()) {
            g.assign();
            st.updated = true;
        }
        if (!valid_called && !g.check_valid(g.exit_state == ExitState::Write)) {
            valid_called = true;
            g.exit_state = ExitState::None;
        }
    }
};

}  // namespace

void BUTTONREADER(BGet& g) {
    auto& c = rt::console();
    FormState& st = current();
    if (!g.check_when(false)) {
        g.exit_state = st.kill ? ExitState::Escape : ExitState::When;
        return;
    }
    g.set_focus();
    g.touched = false;
    look_up_help(c, g);
    g.exit_state = ExitState::None;
    ButtonRead b{c, g, st};
    rt::ModalLoop loop(c);
    loop.run_key_blocks = false;
    add_field_views(loop, st);
    while (g.exit_state == ExitState::None) {
        b.show();
        b.apply(loop.next());
        if (st.kill) g.exit_state = ExitState::Escape;
        b.check_on_leaving();
    }
    if (g.touched) st.updated = true;
    form_hooks().show_help_line(Value());
    g.kill_focus();
    g.show(c);
}

namespace {

// The field's own reader: buttons theirs, plain fields the when-check and then the field reader. A hidden field
// is passed over as a when-check refusing it would be.
void read_field(FormState& st, BGet& g) {
    st.active = &g;
    st.var_name = g.name;
    g.exit_state = ExitState::None;
    if (g.hidden)
        g.exit_state = ExitState::When;
    else if (g.is_button())
        BUTTONREADER(g);
    else if (!g.check_when(false))
        g.exit_state = st.kill ? ExitState::Escape : ExitState::When;
    else
        GETREADER(g);
}

// Prompt, field and description; the field's column is already past its prompt.
void draw_place(rt::Console& c, const BGet& f) {
    if (f.hidden) return;
    if (!f.ext.prompt.empty()) c.write_at(f.row, f.col - static_cast<int>(f.ext.prompt.size()), f.ext.prompt);
    f.show(c);
    if (!f.ext.description.empty()) c.write_at(f.row, f.col + f.display_width(), f.ext.description);
}

void blank_place(rt::Console& c, const BGet& f) {
    const int prompt = static_cast<int>(f.ext.prompt.size());
    const int width = prompt + std::max(f.display_width(), f.width()) + static_cast<int>(f.ext.description.size());
    c.write_at(f.row, f.col - prompt, std::string(static_cast<std::size_t>(width), ' '));
}

// Checks fields from..to (in that direction, `to` excluded); the first refused one, or -1.
int first_refused(rt::Console& c, FormState& st, int from, int to) {
    const int dir = to >= from ? 1 : -1;
    for (int i = from; i != to; i += dir)
        if (!check_field(c, st, i)) {
            rt::announce_refusal(c, "Błędna wartość"_cp);
            return i;
        }
    return -1;
}

// Where the form goes after a field. With the check-all flag the fields skipped on the way are checked; a form
// ending other than by Esc checks every field on its current value, and the first refused one takes the focus:
// a form never ends as saved with a value its checks refuse.
int next_position(rt::Console& c, FormState& st, int pos, ExitState e) {
    const int n = static_cast<int>(st.fields->size());
    const int computed = next_from_exit(st, pos, e, n);
    const bool forced = st.next_pos >= 0 && st.next_pos < n;
    int next = forced ? st.next_pos : computed;
    if (e == ExitState::Escape) return next;
    if (forced && st.next_pos != computed) {
        if (st.opts.check_all)
            if (int bad = first_refused(c, st, pos, st.next_pos); bad >= 0) next = bad;
    } else if (next < 0) {
        if (int bad = first_refused(c, st, 0, n); bad >= 0) next = bad;
    }
    return next;
}

// A form ending by PgDn, OK or Enter runs its first OK button's action, by Esc its first Cancel button's. False
// when the action kept the form open (it changed the exit state).
bool run_end_button(FormState& st, BGet& g, ExitState e) {
    if (e != ExitState::Write && e != ExitState::Enter && e != ExitState::Escape) return true;
    const bool esc = e == ExitState::Escape;
    BGet* b = first_button(*st.fields, esc ? ButtonKind::Cancel : ButtonKind::Ok);
    if (!b || !b->ext.action) return true;
    g.exit_state = esc ? ExitState::Escape : ExitState::Write;
    const ExitState before = g.exit_state;
    st.active = &g;
    b->ext.action(g);
    return g.exit_state == before;
}

}  // namespace

bool READMODAL(FormFields& fields, const ReadModalOptions& opts) {
    auto& c = rt::console();
    FormState st;
    st.fields = &fields;
    st.opts = opts;
    last_exit_state() = ExitState::None;
    if (!key_help_stored()) {
        key_help_stored() = true;
        for (const auto& [name, text] : form_key_help_texts()) form_hooks().put_help_text(name, text);
    }
    const int bottom = c.maxrow();
    const std::string bottom_line = c.save_screen(bottom, 0, bottom, c.maxcol());
    const auto shape = c.cursor_shape();
    std::vector<std::pair<int, int>> placed;
    struct Restore {
        rt::Console& c;
        FormFields& fields;
        std::vector<std::pair<int, int>>& placed;
        int bottom;
        const std::string& line;
        rt::CursorShape shape;
        ~Restore() {
            for (std::size_t i = 0; i < placed.size() && i < fields.size(); ++i) {
                fields[i]->row = placed[i].first;
                fields[i]->col = placed[i].second;
            }
            c.restore_screen(bottom, 0, bottom, c.maxcol(), line);
            c.set_cursor_shape(shape);
            form_stack().pop_back();
        }
    } restore{c, fields, placed, bottom, bottom_line, shape};
    form_stack().push_back(&st);
    // Ctrl+V pastes into the field (the reader does it); a binding of code 22 is off meanwhile.
    rt::KeyBindingsScope keep22(c, key::Ins, key::Ins);
    c.set_key(key::Ins, {});

    const std::string standard = rt::color_pair_text(c.color_attr(rt::ClrStandard));
    for (auto& f : fields) {
        f->changed_in_form = false;
        placed.emplace_back(f->row, f->col);
        f->row += opts.row_offset;
        f->col += opts.col_offset + static_cast<int>(f->ext.prompt.size());
        if (f->button_kind() == ButtonKind::Display && f->is_button() && f->color == "N/N")
            f->color = standard + "," + standard;
        draw_place(c, *f);
    }
    // After a resize: the fields with what they hold (the one being edited with its buffer), and the help line of
    // the one being edited on the new last row.
    const rt::ScreenLayer layer(c, [&] {
        for (auto& f : fields) draw_place(c, *f);
        for (auto& f : fields)
            if (f->has_focus() && !f->hidden) form_hooks().show_help_line(f->ext.help_item);
    });

    int pos = fields.empty() ? -1 : 0;
    while (pos >= 0) {
        BGet& g = *fields[static_cast<std::size_t>(pos)];
        read_field(st, g);
        if (st.kill) break;
        const ExitState e = g.exit_state;
        int next = next_position(c, st, pos, e);
        st.next_pos = -1;
        if (next != st.click_field) st.click_field = -1;
        if (next < 0 && !run_end_button(st, g, e)) next = pos;
        last_exit_state() = st.kill ? ExitState::Escape : g.exit_state;
        if (st.kill) break;
        pos = next;
    }
    if (st.kill) last_exit_state() = ExitState::Escape;
    st.active = nullptr;
    return st.updated;
}

void set_field_hidden(BGet& g, bool hidden) {
    if (g.hidden == hidden) return;
    FormState& st = current();
    const bool in_form =
        st.fields && std::any_of(st.fields->begin(), st.fields->end(), [&](const BGetRef& f) { return f.get() == &g; });
    if (!in_form) {
        g.hidden = hidden;
        return;
    }
    auto& c = rt::console();
    if (hidden) blank_place(c, g);
    g.hidden = hidden;
    draw_place(c, g);
}

void READKILL() { current().kill = true; }

BGet* GETACTIVE() { return current().active; }

void GETACTIVE(BGet& g) { current().active = &g; }

void SETNEXTPOS(int n) { current().next_pos = n - 1; }

BGet* GETFROMLIST(int n) {
    FormState& st = current();
    if (!st.fields || n < 1 || n > static_cast<int>(st.fields->size())) return nullptr;
    return (*st.fields)[static_cast<std::size_t>(n - 1)].get();
}

bool UPDATED() { return current().updated; }

bool READEXIT(std::optional<bool> flag) {
    bool old = rt::read_settings().exit_at_ends;
    if (flag) rt::read_settings().exit_at_ends = *flag;
    return old;
}

bool READINSERT(std::optional<bool> flag) {
    bool old = rt::read_settings().insert;
    if (flag) rt::read_settings().insert = *flag;
    return old;
}

bool form_active() { return !form_stack().empty(); }

rt::Get* active_input_field() {
    if (form_active() && current().active) return current().active;
    return rt::get_active();
}

ExitState last_form_exit() { return last_exit_state(); }

bool read_dialog_form(rt::Console&, rt::GetList& fields, int top, int left) {
    FormFields form;
    for (auto& g : fields) {
        if (auto b = std::dynamic_pointer_cast<BGet>(g)) {
            form.push_back(b);
            continue;
        }
        auto b = BGet::make(g->row, g->col, g->block(), g->name, g->picture(), g->color);
        b->when = g->when;
        b->valid = g->valid;
        GETCARGOPREPARE(*b);
        if (g->cargo.is_array() && !g->cargo.array_items().empty() && g->cargo.array_items()[0].is_array() &&
            g->cargo.array_items()[0].array_items().size() == 11)
            b->set_cargo_array(g->cargo.array_items()[0]);
        form.push_back(b);
    }
    ReadModalOptions o;
    o.row_offset = top;
    o.col_offset = left;
    o.check_all = true;
    READMODAL(form, o);
    return last_form_exit() != ExitState::Escape;
}

namespace {

const rt::StateReset form_reader_reset("screen: form reader", reset_form_reader);

}  // namespace

}  // namespace hr
