#include "runtime/get/get.hpp"

#include "runtime/console/keys.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"

#include <vector>

namespace rt {

namespace {

struct ReadState {
    GetList* gets = nullptr;
    Get* active = nullptr;
    bool updated = false;
    bool kill = false;
    int forced = -1;        // a field chosen by a mouse click
    int click_offset = -1;  // and the column clicked in it
};

std::vector<ReadState*>& read_stack() {
    static std::vector<ReadState*> s;
    return s;
}

ReadState* current_read() { return read_stack().empty() ? nullptr : read_stack().back(); }

bool inside(const Get& g, int r, int c) { return r == g.row && c >= g.col && c < g.col + std::max(g.width(), 1); }

void set_shape(Console& c) { c.set_cursor_shape(read_settings().insert ? CursorShape::Insert : CursorShape::Normal); }

}  // namespace

void read_kill() {
    if (auto* st = current_read()) st->kill = true;
}

Get* get_active() {
    auto* st = current_read();
    return st ? st->active : nullptr;
}

bool read_updated() {
    auto* st = current_read();
    return st && st->updated;
}

namespace {

// One typed character; a field typed full sounds the bell and, unless CONFIRM is on, is left.
void type_char(Console& c, Get& g, unsigned char ch) {
    auto& rs = read_settings();
    const bool ok = rs.insert ? g.insert(ch) : g.overstrike(ch);
    if (ok && g.type_out()) {
        if (rs.bell) c.tone(100, 1);
        if (!rs.confirm) g.exit_state = ExitState::Enter;
    }
}

}  // namespace

void get_type_text(Console& c, Get& g, std::string_view cp852) {
    for (unsigned char ch : cp852) {
        if (ch == '\r' || ch == '\n') break;  // a field holds one line
        if (ch < 32 || ch == 127) continue;   // control bytes never act as keys
        type_char(c, g, ch);
        // The field is left: the rest is not typed into the next one.
        if (g.exit_state != ExitState::None) break;
    }
}

bool get_apply_key(Console& c, Get& g, int k, const ReadOptions& opts) {
    using namespace key;
    if (opts.on_key && opts.on_key(g, k)) return true;
    // PgDn and Ins share their codes with Ctrl+C and Ctrl+V: as SET KEY codes they count only with Ctrl held.
    if (key_is_bound(c, k)) {
        bool was_changed = g.changed();
        g.assign();
        if (was_changed)
            if (auto* st = current_read()) st->updated = true;
        c.run_key(k, {opts.proc, opts.line, g.name});
        g.update_buffer();
        if (auto* st = current_read(); st && st->kill) g.exit_state = ExitState::Escape;
        return true;
    }
    auto& rs = read_settings();
    switch (k) {
        case Up:
        case ShiftTab: g.exit_state = ExitState::Up; return true;
        case Down:
        case Tab: g.exit_state = ExitState::Down; return true;
        case Enter: g.exit_state = ExitState::Enter; return true;
        case PgUp:
        case PgDn: g.exit_state = ExitState::Write; return true;
        case CtrlHome: g.exit_state = ExitState::Top; return true;
        case CtrlEnd: g.exit_state = ExitState::Bottom; return true;
        case Esc:
            if (!rs.escape) return false;
            g.undo();
            g.exit_state = ExitState::Escape;
            return true;
        case Ins:
            rs.insert = !rs.insert;
            set_shape(c);
            return true;
        case Home: g.home(); return true;
        case End: g.end(); return true;
        case Left: g.left(); return true;
        case Right: g.right(); return true;
        case CtrlLeft: g.word_left(); return true;
        case CtrlRight: g.word_right(); return true;
        case Backspace: g.back_space(); return true;
        case CtrlBackspace: g.del_word_left(); return true;
        case Del: g.del(); return true;
        case CtrlDel: g.del_word_right(); return true;
        case CtrlY: g.del_end(); return true;
        case CtrlU: g.undo(); return true;
        case Paste: get_type_text(c, g, c.paste_text()); return true;
        case LeftDown:
        case LeftDouble: {
            int r = c.mrow(), col = c.mcol();
            if (inside(g, r, col)) {
                g.set_pos(col - g.col);
                return true;
            }
            return false;
        }
        default: break;
    }
    if (k >= 32 && k <= 255) {
        type_char(c, g, static_cast<unsigned char>(k));
        return true;
    }
    return false;
}

namespace {

// The fields of the read as views of the modal loop: a click on another field goes there.
void add_field_views(ModalLoop& loop, const ReadState* st) {
    if (!st || !st->gets) return;
    for (const auto& f : *st->gets) loop.add_view({f->row, f->col, f->row, f->col + std::max(f->width(), 1) - 1});
}

// A left click that the field did not take: another field of the read, else the read's click handler.
void click_elsewhere(Console& c, Get& g, const ModalEvent& e, ReadState* st, const ReadOptions& opts) {
    if (e.view >= 0 && st && st->gets && (*st->gets)[static_cast<std::size_t>(e.view)].get() != &g) {
        st->forced = e.view;
        st->click_offset = e.col;
        g.exit_state = ExitState::Enter;
        return;
    }
    if (e.view < 0 && opts.on_click) opts.on_click(c.mrow(), c.mcol());
}

// The field is left: a date that is no date keeps it, the value is written, VALID may refuse it. False when the
// field stays (with the reason on the message line).
bool leave_field(Console& c, Get& g, ReadState* st) {
    if (g.bad_date()) {
        g.reset();  // what the field will store, typed over from its start
        announce_refusal(c, "Błędna data"_cp);
        return false;
    }
    if (g.changed()) {
        g.assign();
        if (st) st->updated = true;
    }
    const bool ok = !g.valid || g.valid(g);
    g.update_buffer();
    if (ok) return true;
    g.keep_cursor_in_field();
    announce_refusal(c, "Błędna wartość"_cp);
    return false;
}

}  // namespace

void get_reader(Console& c, Get& g, const ReadOptions& opts) {
    g.set_focus();
    set_shape(c);
    auto* st = current_read();
    if (st && st->click_offset >= 0) {
        g.set_pos(st->click_offset);
        st->click_offset = -1;
    }
    ModalLoop loop(c, MaskKeyboard | MaskLeftDown);
    loop.run_key_blocks = false;  // get_apply_key runs them with the buffer written
    add_field_views(loop, st);
    while (g.exit_state == ExitState::None) {
        g.display(c);
        g.place_cursor(c);
        draw_message_line(c);
        ModalEvent e = loop.next();
        clear_message_line(c);
        if (!get_apply_key(c, g, e.key, opts) && (e.key == key::LeftDown || e.key == key::LeftDouble))
            click_elsewhere(c, g, e, st, opts);
        if (st && st->kill) g.exit_state = ExitState::Escape;
        if (g.exit_state == ExitState::None || g.exit_state == ExitState::Escape) continue;
        if (!leave_field(c, g, st)) {
            g.exit_state = ExitState::None;
            if (st) st->forced = -1;
        }
    }
    g.kill_focus();
    g.display(c);
}

bool read_modal(Console& c, GetList& gets, const ReadOptions& opts) {
    ReadState st;
    st.gets = &gets;
    read_stack().push_back(&st);
    struct Pop {
        ~Pop() { read_stack().pop_back(); }
    } pop;
    CursorShape shape = c.cursor_shape();
    for (auto& g : gets) g->display(c);
    const int n = static_cast<int>(gets.size());
    int pos = 0, remembered = 0;
    bool down = true, bump_top = false, bump_bottom = false;
    int refusals = 0;
    while (pos >= 0 && pos < n && !st.kill) {
        Get& g = *gets[static_cast<std::size_t>(pos)];
        st.active = &g;
        g.exit_state = ExitState::None;
        if (g.when && !g.when(g))
            g.exit_state = ExitState::When;
        else
            get_reader(c, g, opts);
        if (st.kill) break;
        ExitState e = g.exit_state;
        int next = pos;
        bool from_enter = e == ExitState::Enter;
        if (st.forced >= 0) {
            next = st.forced;
            st.forced = -1;
            down = next > pos;
        } else {
            switch (e) {
                case ExitState::Escape:
                case ExitState::Write: next = -2; break;
                case ExitState::When:
                    // No field can be entered at all: the read ends instead of going round for ever.
                    if (++refusals > 2 * n)
                        next = -2;
                    else
                        next = down ? pos + 1 : pos - 1;
                    break;
                case ExitState::Up:
                    next = pos - 1;
                    down = false;
                    break;
                case ExitState::Down:
                case ExitState::Enter:
                    next = pos + 1;
                    down = true;
                    break;
                case ExitState::Top:
                    next = 0;
                    down = true;
                    break;
                case ExitState::Bottom:
                    next = n - 1;
                    down = false;
                    break;
                case ExitState::None: break;
            }
        }
        if (e != ExitState::When) {
            remembered = pos;
            refusals = 0;
        }
        if (next == -2) break;
        if (next < 0) {
            if (read_settings().exit_at_ends || bump_bottom) break;
            next = remembered;
            bump_top = true;
        } else if (next >= n) {
            if (read_settings().exit_at_ends || from_enter || bump_top) break;
            next = remembered;
            bump_bottom = true;
        } else if (e != ExitState::When) {
            bump_top = bump_bottom = false;
        }
        pos = next;
    }
    st.active = nullptr;
    c.set_cursor_shape(shape);
    return st.updated;
}

namespace {

const rt::StateReset read_stack_reset(
    "runtime: reads running", [] { read_stack().clear(); }, rt::ResetStage::Runtime);

}  // namespace

}  // namespace rt
