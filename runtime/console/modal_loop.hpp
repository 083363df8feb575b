// The one wait every modal piece runs under (dialogs, menus, lists, the form readers, the browse, the bottom-line
// notices). It takes events from the console and answers with the next one that matters to the piece:
// - a terminal resize is never an answer: the grid is repainted, the piece may redraw (on_resize), the wait goes on
//   and LASTKEY stays what it was;
// - a SET KEY binding runs its block here (unless the piece runs bound keys itself, at its own point);
// - a mouse event names the view under the pointer (the piece's rectangles, last added on top) and the position
//   inside it;
// - a wait with a limit runs on the console clock to its deadline, whatever arrives meanwhile; on_idle is called
//   when nothing arrived for idle_ms.
#pragma once

#include "runtime/console/console.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace rt {

// A rectangle of the current window (inclusive), as MROW()/MCOL() see it.
struct ViewRect {
    int top = 0, left = 0, bottom = -1, right = -1;
    bool contains(int r, int c) const { return r >= top && r <= bottom && c >= left && c <= right; }
};

struct ModalEvent {
    int key = 0;           // 0: the wait ran out
    int mods = 0;          // Shift/Ctrl/Alt of the event
    int view = -1;         // mouse: the view under the pointer, -1 none
    int row = 0, col = 0;  // mouse: inside that view (window coordinates when none)
    bool timed_out() const { return key == 0; }
    bool is_mouse() const { return key::is_mouse(key); }
};

// Whether a key has a SET KEY block. PgDn and Ins share their codes with Ctrl+C and Ctrl+V: they count as bound
// only with Ctrl held.
bool key_is_bound(const Console& c, int key);

class ModalLoop {
public:
    explicit ModalLoop(Console& c, int mask = MaskAll) : c_(c), mask_(mask) {}

    // Views for the mouse; the id is the index. Moving a view keeps its id.
    int add_view(const ViewRect& r);
    void move_view(int id, const ViewRect& r);
    void clear_views() { views_.clear(); }
    // The view under a window position, -1 none.
    int view_at(int row, int col) const;

    // Routine, line and variable handed to SET KEY blocks.
    KeyCallContext context{"MODAL", 0, {}};
    // False: bound keys come back to the piece, which runs them with run_bound() at its own point.
    bool run_key_blocks = true;
    // Around a bound key's block (a field writes its buffer before and reads it again after).
    std::function<void()> before_key_block, after_key_block;
    // After a resize: the piece redraws what depends on the size.
    std::function<void()> on_resize;
    std::function<void()> on_idle;
    int idle_ms = 0;

    bool is_bound(int key) const { return key_is_bound(c_, key); }
    // Runs the block of a bound key; false when it has none.
    bool run_bound(int key);

    // The next event, waiting without limit.
    ModalEvent next();
    // The next event within `seconds` on the console clock (0: only what is waiting); key 0 when it ran out.
    ModalEvent next_within(double seconds);

    Console& console() { return c_; }

private:
    ModalEvent wait(std::optional<std::int64_t> deadline_ms);
    ModalEvent event_of(int key) const;

    Console& c_;
    int mask_;
    std::vector<ViewRect> views_;
};

// A wait for any key (a notice): at most `seconds` on the console clock, 0 without limit. The key, or 0.
int wait_key(Console& c, double seconds, int mask = MaskAll);

}  // namespace rt
