// The in-memory console for tests: the same grid, a scripted queue of input, a clock the test moves, and a record
// of the tones and presents. Waiting for input with nothing scripted throws InputExhausted instead of hanging.
#pragma once

#include "runtime/console/console.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rt {

class HeadlessBackend final : public ConsoleBackend {
public:
    HeadlessBackend(int rows, int cols, ManualClock& clock) : rows_(rows), cols_(cols), clock_(clock) {}

    int rows() override { return rows_; }
    int cols() override { return cols_; }
    void present(const Grid& grid, const CursorState& cursor) override;
    bool wait_input(std::int64_t timeout_ms, std::vector<InputEvent>& out) override;
    void tone(double frequency, double ticks) override { tones_.emplace_back(frequency, ticks); }
    void set_title(std::string_view utf8) override { title_ = std::string(utf8); }

    // Script. Each pushed item is delivered in order; a pause lets the clock move between two items.
    void push(InputEvent e);
    void push_key(int code, int mods = 0);
    void push_keys(std::initializer_list<int> codes);
    // Typed text, UTF-8: one character event per character.
    void push_text(std::string_view utf8);
    // Raw terminal bytes, through the same decoder as the terminal backend.
    void push_bytes(std::string_view bytes);
    void push_mouse(int code, int row, int col, int mods = 0);
    void push_paste(std::string_view utf8);
    void push_pause(std::int64_t ms);
    // The device changes size: the console then sees key::Resize.
    void push_resize(int rows, int cols);
    std::size_t pending() const { return script_.size(); }
    // Called when a wait finds nothing scripted, before the wait ends (a timed one) or InputExhausted is thrown
    // (`forever`); a poll that does not wait is not reported.
    void on_idle_wait(std::function<void(bool forever)> hook) { idle_hook_ = std::move(hook); }

    const std::vector<std::pair<double, double>>& tones() const { return tones_; }
    void clear_tones() { tones_.clear(); }
    const std::string& title() const { return title_; }
    int presents() const { return presents_; }
    const CursorState& cursor() const { return cursor_; }

private:
    struct Item {
        enum class Kind { Event, Pause, Resize } kind;
        InputEvent event;
        std::int64_t ms = 0;
        int rows = 0, cols = 0;
    };
    int rows_, cols_;
    ManualClock& clock_;
    std::deque<Item> script_;
    std::vector<std::pair<double, double>> tones_;
    std::string title_;
    int presents_ = 0;
    CursorState cursor_;
    std::function<void(bool)> idle_hook_;
};

// A console on the headless backend with its clock, ready for a test.
class HeadlessConsole {
public:
    explicit HeadlessConsole(int rows = 25, int cols = 80);
    Console& console() { return *console_; }
    HeadlessBackend& input() { return *backend_; }
    ManualClock& clock() { return *clock_; }
    Console* operator->() { return console_.get(); }

private:
    std::shared_ptr<ManualClock> clock_;
    HeadlessBackend* backend_;
    std::unique_ptr<Console> console_;
};

}  // namespace rt
