/*
 * Plays queued input back to a console with no terminal and no real waiting. The push methods
 * append events, pauses and size changes to script_; wait_input takes them from the front and
 * moves the manual clock where a real wait would pass time. HeadlessConsole ties the clock, the
 * backend and a Console together.
 */
#include "runtime/console/headless.hpp"

#include "runtime/console/keys.hpp"

namespace rt {

// The grid is not kept; a test sees the number of calls and the last cursor.
void HeadlessBackend::present(const Grid&, const CursorState& cursor) {
    ++presents_;
    cursor_ = cursor;
}

bool HeadlessBackend::wait_input(std::int64_t timeout_ms, std::vector<InputEvent>& out) {
    bool got = false;
    while (!script_.empty()) {
        Item& it = script_.front();
        if (it.kind == Item::Kind::Pause) {
            if (got) break;  // what came before the pause is delivered first
            // A pause of 250 under a timeout of 100 moves the clock by 100, keeps 150 and times
            // out; a following wait of 200 uses up the 150 and has 50 left. A pause equal to the
            // timeout is used up, and the event behind it still arrives in the same wait.
            if (timeout_ms >= 0 && it.ms > timeout_ms) {
                it.ms -= timeout_ms;
                clock_.advance(timeout_ms);
                return false;
            }
            clock_.advance(it.ms);
            if (timeout_ms >= 0) timeout_ms -= it.ms;
            script_.pop_front();
            continue;
        }
        if (it.kind == Item::Kind::Resize) {
            // The size changes when the item is reached, not when it is pushed.
            rows_ = it.rows;
            cols_ = it.cols;
            InputEvent e;
            e.code = key::Resize;
            out.push_back(e);
        } else {
            out.push_back(std::move(it.event));
        }
        script_.pop_front();
        got = true;
    }
    if (got) return true;
    // Whatever the hook pushes is left for the next call; this one still times out or throws.
    if (idle_hook_ && timeout_ms != 0) idle_hook_(timeout_ms < 0);
    if (timeout_ms < 0) throw InputExhausted();
    clock_.advance(timeout_ms);
    return false;
}

void HeadlessBackend::push(InputEvent e) {
    Item it{Item::Kind::Event, std::move(e)};
    script_.push_back(std::move(it));
}

void HeadlessBackend::push_key(int code, int mods) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.code = code;
    e.mods = mods;
    push(std::move(e));
}

void HeadlessBackend::push_keys(std::initializer_list<int> codes) {
    for (int c : codes) push_key(c);
}

void HeadlessBackend::push_text(std::string_view utf8) {
    InputDecoder d;
    std::vector<InputEvent> evs;
    // Typed text never holds Esc sequences; control bytes in it are keys.
    d.feed(utf8, evs);
    d.flush(evs);
    for (auto& e : evs) push(std::move(e));
}

void HeadlessBackend::push_bytes(std::string_view bytes) {
    // A new decoder per call, so a sequence split over two calls is not joined.
    InputDecoder d;
    std::vector<InputEvent> evs;
    d.feed(bytes, evs);
    d.flush(evs);
    for (auto& e : evs) push(std::move(e));
}

void HeadlessBackend::push_mouse(int code, int row, int col, int mods) {
    InputEvent e;
    e.kind = InputEvent::Kind::Mouse;
    e.code = code;
    e.row = row;
    e.col = col;
    e.mods = mods;
    push(std::move(e));
}

void HeadlessBackend::push_paste(std::string_view utf8) {
    InputEvent e;
    e.kind = InputEvent::Kind::Paste;
    e.text = std::string(utf8);
    push(std::move(e));
}

void HeadlessBackend::push_pause(std::int64_t ms) {
    Item it{Item::Kind::Pause, {}};
    it.ms = ms;
    script_.push_back(std::move(it));
}

void HeadlessBackend::push_resize(int rows, int cols) {
    Item it{Item::Kind::Resize, {}};
    it.rows = rows;
    it.cols = cols;
    script_.push_back(std::move(it));
}

HeadlessConsole::HeadlessConsole(int rows, int cols) : clock_(std::make_shared<ManualClock>()) {
    auto b = std::make_unique<HeadlessBackend>(rows, cols, *clock_);
    // console_ owns the backend, so the plain pointer is taken before the move. clock_ is declared
    // first and destroyed last, which keeps the backend's reference to it valid.
    backend_ = b.get();
    console_ = std::make_unique<Console>(std::move(b), clock_);
}

}  // namespace rt
