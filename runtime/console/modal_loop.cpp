/*
 * Waits for console events on behalf of modal pieces. next() and next_within() share wait(), which
 * reads in slices bounded by the deadline and the idle interval, handles resizes and bound keys
 * itself, and lets event_of() turn the rest into a ModalEvent.
 */
#include "runtime/console/modal_loop.hpp"

#include <algorithm>
#include <cmath>

namespace rt {

int ModalLoop::add_view(const ViewRect& r) {
    views_.push_back(r);
    return static_cast<int>(views_.size()) - 1;
}

void ModalLoop::move_view(int id, const ViewRect& r) {
    if (id >= 0 && id < static_cast<int>(views_.size())) views_[static_cast<std::size_t>(id)] = r;
}

int ModalLoop::view_at(int row, int col) const {
    for (int i = static_cast<int>(views_.size()) - 1; i >= 0; --i)
        if (views_[static_cast<std::size_t>(i)].contains(row, col)) return i;
    return -1;
}

bool key_is_bound(const Console& c, int k) {
    if (c.key_block(k) == nullptr) return false;
    // The modifiers are those of the console's latest event, so ask before reading another.
    return !((k == key::PgDn || k == key::Ins) && !(c.last_mods() & ModCtrl));
}

bool ModalLoop::run_bound(int k) {
    if (!is_bound(k)) return false;
    if (before_key_block) before_key_block();
    c_.run_key(k, context);
    if (after_key_block) after_key_block();
    return true;
}

ModalEvent ModalLoop::event_of(int k) const {
    ModalEvent e;
    e.key = k;
    e.mods = c_.last_mods();
    if (key::is_mouse(k)) {
        e.row = c_.mrow();
        e.col = c_.mcol();
        e.view = view_at(e.row, e.col);
        if (e.view >= 0) {
            // A click at row 7, column 12 in a view with top 5 and left 10 becomes 2, 2.
            e.row -= views_[static_cast<std::size_t>(e.view)].top;
            e.col -= views_[static_cast<std::size_t>(e.view)].left;
        }
    }
    return e;
}

ModalEvent ModalLoop::wait(std::optional<std::int64_t> deadline) {
    Clock& clock = c_.clock();
    for (;;) {
        const int before = c_.last_key();
        std::int64_t slice = -1;  // without limit
        if (deadline) slice = std::max<std::int64_t>(*deadline - clock.now_ms(), 0);
        bool idle_slice = false;
        // With 250 ms left and idle_ms 100, the slices are about 100, 100 and 50, and the last is
        // not an idle one.
        if (on_idle && idle_ms > 0 && (slice < 0 || slice > idle_ms)) {
            slice = idle_ms;
            idle_slice = true;
        }
        // inkey() is given 0 for a wait without limit, so a slice of 0, when the deadline has
        // passed, must go to poll_key() instead.
        int k = slice == 0 ? c_.poll_key(mask_) : slice < 0 ? c_.inkey(0, mask_) : c_.inkey(slice / 1000.0, mask_);
        if (k == key::Resize) {
            // Not an answer to anyone: the screen is repainted and the wait goes on.
            c_.set_last_key(before);
            if (on_resize) on_resize();
            c_.refresh();
            continue;
        }
        if (k == 0) {
            // Checked only when nothing came, so an event already waiting is still delivered after
            // the deadline.
            if (deadline && clock.now_ms() >= *deadline) return {};
            if (idle_slice) on_idle();
            if (!deadline && !idle_slice) continue;
            continue;
        }
        if (run_key_blocks && run_bound(k)) continue;
        return event_of(k);
    }
}

ModalEvent ModalLoop::next() { return wait(std::nullopt); }

ModalEvent ModalLoop::next_within(double seconds) {
    return wait(c_.clock().now_ms() + static_cast<std::int64_t>(std::llround(std::max(seconds, 0.0) * 1000)));
}

int wait_key(Console& c, double seconds, int mask) {
    ModalLoop loop(c, mask);
    loop.run_key_blocks = false;
    // next_within(0) would only poll, so a limit of 0 goes to next().
    return seconds > 0 ? loop.next_within(seconds).key : loop.next().key;
}

}  // namespace rt
