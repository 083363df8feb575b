// The terminal backend: output through the terminal's terminfo entry (ncursesw's terminfo library), input through
// our own decoder (InputDecoder), because ncursesw's getch cannot deliver bracketed paste as text, the modifier state
// of every key and mouse event, or drags with the button held. See docs/console.md.
#pragma once

#include "runtime/console/backend.hpp"

#include <termios.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace rt {

// The control strings the renderer needs, taken from terminfo or a fixed ANSI set.
struct TermCaps {
    std::function<std::string(int row, int col)> cup;   // move the cursor (zero-based)
    std::function<std::string(int fg, int bg)> colors;  // set both colours (CGA numbers 0..15)
    std::string sgr0 = "\x1b[0m";
    std::string clear = "\x1b[H\x1b[2J";
    std::string civis = "\x1b[?25l", cnorm = "\x1b[?25h", cvvis = "\x1b[?25h";
    std::string smcup, rmcup;
    std::string bel = "\a";
    bool backspace_is_ctrl_h = false;
    bool has_title = false;
    bool cursor_styles = false;  // DECSCUSR: underline for overwrite, block for insert
};

// A fixed ANSI/xterm set with 16 colours (tests, benchmarks, terminals without terminfo).
TermCaps ansi_caps();
// The caps of a terminal type from terminfo; throws std::runtime_error when the entry is unknown. Delay padding
// ("$<5>") is taken out of every string.
TermCaps terminfo_caps(const std::string& term);
std::string strip_padding(std::string_view capability);

// Turns a grid into terminal output: only cells that differ from what was sent before, with cursor moves and colour
// changes only where needed. Pure: keeps its own copy of what the terminal shows.
class ScreenRenderer {
public:
    explicit ScreenRenderer(TermCaps caps) : caps_(std::move(caps)) {}
    // Appends to out what makes the terminal (rows x cols cells visible) show the grid and cursor.
    void render(const Grid& grid, const CursorState& cursor, int rows, int cols, std::string& out);
    // The terminal's contents are unknown (start, resize, after a shell-out): the next render repaints all.
    void invalidate() { valid_ = false; }
    const TermCaps& caps() const { return caps_; }

private:
    TermCaps caps_;
    Grid shown_;
    bool valid_ = false;
    int shown_attr_ = -1;
    CursorShape shown_shape_ = CursorShape::Normal;
    bool shape_known_ = false;
    int cursor_row_ = -1, cursor_col_ = -1;
};

class TerminalClosed : public std::runtime_error {
public:
    TerminalClosed() : std::runtime_error("the terminal was closed") {}
};

struct TerminalOptions {
    int in_fd = 0;
    int out_fd = 1;
    // Full-screen mode: raw input, alternate screen, mouse and paste reporting, restored on exit and on signals.
    // Off for writing to a pipe or a file (benchmarks).
    bool interactive = true;
    std::string term;        // default: $TERM
    int rows = 0, cols = 0;  // size when not interactive (default 25 x 80)
    // The quiet spell that tells a lone Esc from the start of a sequence, and the longer one a sequence under way
    // gets to complete (a slow connection may deliver it in pieces).
    int esc_wait_ms = 30;
    int sequence_wait_ms = 400;
};

// What the program does when it is asked to stop (SIGTERM) or its terminal goes (SIGHUP, or the input closed):
// called where the input is waited for, never inside the signal; it is expected to end the program. Without one
// the two signals end the process at once, the terminal put back. Returns the previous handler.
using StopHandler = std::function<void(int signal)>;
StopHandler set_stop_handler(StopHandler handler);

class TerminalBackend final : public ConsoleBackend {
public:
    explicit TerminalBackend(TerminalOptions opts = {});
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    int rows() override { return rows_; }
    int cols() override { return cols_; }
    void present(const Grid& grid, const CursorState& cursor) override;
    bool wait_input(std::int64_t timeout_ms, std::vector<InputEvent>& out) override;
    void tone(double frequency, double ticks) override;
    void set_title(std::string_view utf8) override;
    // A program run in the foreground gets the terminal as the user's shell left it, and gives it back; what it
    // showed meanwhile is unknown, so the next present repaints everything.
    void hand_over();
    void take_back();
    // Gives the terminal back (also done by the destructor, at exit and on fatal signals).
    void restore();
    std::size_t bytes_written() const { return bytes_written_; }
    // How many times something was written to the terminal.
    std::size_t writes() const { return writes_; }

private:
    void write_all(const std::string& s);
    void query_size();

    TerminalOptions opts_;
    ScreenRenderer renderer_;
    InputDecoder decoder_;
    int rows_ = 25, cols_ = 80;
    bool active_ = false;
    bool handed_over_ = false;
    termios raw_{};
    std::string out_;
    std::size_t bytes_written_ = 0;
    std::size_t writes_ = 0;
};

}  // namespace rt
