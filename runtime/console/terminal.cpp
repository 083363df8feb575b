/*
 * Draws a cell grid on a terminal, reads keys and mouse from it, and puts the terminal back
 * however the process ends. present() has the renderer turn the grid into the bytes that differ
 * from the last frame and sends them through write_all(), while wait_input() polls the input and a
 * wake-up pipe and feeds raw bytes to the decoder. Signal handlers share the file's globals with
 * the backend: they only set a flag, write a byte into the pipe or replay a restore sequence
 * prepared beforehand. The constructor therefore fills g_restore before it arms it, and only one
 * interactive backend can be active at a time.
 */
#include "runtime/console/terminal.hpp"

#include "runtime/console/keys.hpp"
#include "runtime/text/codepage.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace rt {

// ---------------------------------------------------------------- capabilities

namespace {

// Indexed by CGA colour, gives the ANSI one: the red and blue bits trade places, so 1 becomes 4
// and 3 becomes 6, while 0, 2, 5 and 7 stay.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_num(std::string& s, int v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

// UTF-8 text for each cell byte, built on first use. Byte 0 becomes a space, so that an empty cell
// still overwrites what was there and moves the cursor one column, which render() counts on.
const std::array<std::string, 256>& glyphs() {
    static const std::array<std::string, 256> g = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b) {
            char32_t cp = b == 0 ? U' ' : cp852_glyph(static_cast<unsigned char>(b));
            append_utf8(t[static_cast<std::size_t>(b)], cp);
        }
        return t;
    }();
    return g;
}

}  // namespace

// Rows and columns come in from zero and go out from one, so cup(0, 0) gives ESC[1;1H. Fields not
// set here keep the defaults of TermCaps; terminfo_caps() starts from this set too.
TermCaps ansi_caps() {
    TermCaps c;
    c.cup = [](int r, int col) {
        std::string s = "\x1b[";
        append_num(s, r + 1);
        s += ';';
        append_num(s, col + 1);
        s += 'H';
        return s;
    };
    // The leading 0 resets attributes before both colours are set. Bit 3 picks the bright range: f
    // = 12, b = 1 gives 90 + 1 and 40 + 4, that is ESC[0;91;44m.
    c.colors = [](int f, int b) {
        std::string s = "\x1b[0;";
        append_num(s, (f & 8 ? 90 : 30) + kAnsi[f & 7]);
        s += ';';
        append_num(s, (b & 8 ? 100 : 40) + kAnsi[b & 7]);
        s += 'm';
        return s;
    };
    c.smcup = "\x1b[?1049h";
    c.rmcup = "\x1b[?1049l";
    c.has_title = true;
    c.cursor_styles = true;
    return c;
}

// ---------------------------------------------------------------- renderer

void ScreenRenderer::render(const Grid& grid, const CursorState& cursor, int rows, int cols, std::string& out) {
    const auto& gl = glyphs();
    // Only the part that both the grid and the terminal have is drawn.
    int R = std::min(grid.rows(), rows), C = std::min(grid.cols(), cols);
    // Compares grid sizes only. A terminal that changed size under an unchanged grid is not
    // noticed here, which is why wait_input() and take_back() call invalidate().
    bool full = !valid_ || shown_.rows() != grid.rows() || shown_.cols() != grid.cols();
    std::size_t start = out.size();
    if (full) {
        out += caps_.sgr0;
        out += caps_.clear;
        shown_attr_ = -1;
        // After a clear the copy starts afresh at the grid's size, and `full` makes the loop draw
        // every visible cell, even one equal to a fresh cell, since the cleared screen need not
        // have that cell's colours.
        shown_ = Grid(grid.rows(), grid.cols());
    }
    bool hidden = false;
    int cr = -1, cc = -1;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            const Cell& n = grid.at(r, c);
            Cell& s = shown_.at(r, c);
            if (!full && s == n) continue;
            if (!hidden) {
                out += caps_.civis;  // no cursor flicker across the screen while drawing
                hidden = true;
                shape_known_ = false;
            }
            // Neighbouring changed cells need no cursor move: after a glyph at column 5 the
            // terminal already stands at column 6.
            if (cr != r || cc != c) out += caps_.cup(r, c);
            if (n.attr != shown_attr_) {
                out += caps_.colors(attr_fg(n.attr), attr_bg(n.attr));
                shown_attr_ = n.attr;
            }
            out += gl[n.ch];
            s = n;
            cr = r;
            cc = c + 1;
            if (cc >= C) cr = -1;  // the terminal's position after the last column is not certain
        }
    valid_ = true;
    bool moved = out.size() != start;
    // Drawing moves and hides the cursor, so any output forces it to be placed again; with no
    // output, only a changed cursor sends bytes.
    if (moved || !shape_known_ || cursor.shape != shown_shape_ || cursor.row != cursor_row_ ||
        cursor.col != cursor_col_) {
        if (cursor.shape == CursorShape::None) {
            out += caps_.civis;
        } else {
            // A cursor outside the visible part is held to its last row or column; the inner max
            // keeps the position at 0 when nothing is visible.
            out += caps_.cup(std::min(cursor.row, std::max(R - 1, 0)), std::min(cursor.col, std::max(C - 1, 0)));
            if (caps_.cursor_styles) out += cursor.shape == CursorShape::Normal ? "\x1b[4 q" : "\x1b[2 q";
            out += cursor.shape == CursorShape::Normal ? caps_.cnorm : caps_.cvvis;
        }
        shown_shape_ = cursor.shape;
        cursor_row_ = cursor.row;
        cursor_col_ = cursor.col;
        shape_known_ = true;
    }
}

// ---------------------------------------------------------------- restoring the terminal

namespace {

// What puts the terminal back, kept where a signal handler can reach it without allocating.
struct RestoreState {
    // Set once the other fields are complete; restore_now() clears it, so the sequence goes out
    // once per activation.
    std::atomic<bool> armed{false};
    int in_fd = 0, out_fd = 1;
    bool have_termios = false;
    termios saved{};
    char seq[512]{};
    std::size_t seq_len = 0;
};
RestoreState g_restore;
// Wakes poll() from a signal handler: byte 1 means a resize, byte 2 a stop signal. Both ends stay
// -1 if no pipe could be made.
int g_winch_pipe[2] = {-1, -1};
bool g_handlers_installed = false;
constexpr int kFatalSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_old_actions[sizeof kFatalSignals / sizeof kFatalSignals[0]];

// Reached from the destructor, from exit and from signal handlers; the exchange lets one caller
// through. It uses only write() and tcsetattr(), which POSIX allows inside a handler.
void restore_now() {
    if (!g_restore.armed.exchange(false)) return;
    std::size_t off = 0;
    while (off < g_restore.seq_len) {
        ssize_t n = ::write(g_restore.out_fd, g_restore.seq + off, g_restore.seq_len - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        off += static_cast<std::size_t>(n);
    }
    if (g_restore.have_termios) tcsetattr(g_restore.in_fd, TCSAFLUSH, &g_restore.saved);
}

// The terminal is put back first, because a signal's default action ends the process without
// running the atexit routine.
void on_fatal_signal(int sig) {
    restore_now();
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == sig) sigaction(sig, &g_old_actions[i], nullptr);
    // The old disposition (default: end the process, with a core for the crash signals) runs on return / raise.
    raise(sig);
}

// SIGTERM and SIGHUP while the program has a stop handler: only noted here; the handler runs where the input is
// waited for, outside the signal.
volatile std::sig_atomic_t g_stop_signal = 0;
// Tells the signal handler whether a stop handler is set, as it must not look into the
// std::function itself.
std::atomic<bool> g_stop_wanted{false};
StopHandler& stop_handler() {
    static StopHandler h;
    return h;
}

void on_stop_signal(int sig) {
    if (!g_stop_wanted.load()) {
        on_fatal_signal(sig);
        return;
    }
    // The interrupted code may be about to read errno, so the write below must not change it.
    int saved = errno;
    g_stop_signal = sig;
    // The byte stays in the pipe, so a signal that lands between wait_input()'s check of the flag
    // and its poll() still wakes that poll at once.
    if (g_winch_pipe[1] >= 0) {
        char b = 2;
        [[maybe_unused]] auto n = ::write(g_winch_pipe[1], &b, 1);
    }
    errno = saved;
}

// Runs the stop handler once, for a stop signal received or for the terminal gone (as SIGHUP).
void run_stop_handler(int sig) {
    // A handler that itself draws or waits can end up here again, for instance when write_all()
    // fails on a closed terminal; the flag stops that recursion.
    static bool running = false;
    if (running || !stop_handler()) return;
    running = true;
    // Cleared before the call, so that a signal arriving while the handler runs is not lost.
    g_stop_signal = 0;
    stop_handler()(sig);
    running = false;
}

void on_winch(int) {
    int saved = errno;
    if (g_winch_pipe[1] >= 0) {
        char b = 1;
        // The result can be ignored: a write that fails on a full pipe means wake-up bytes are
        // already waiting.
        [[maybe_unused]] auto n = ::write(g_winch_pipe[1], &b, 1);
    }
    errno = saved;
}

void at_exit_restore() { restore_now(); }

}  // namespace

StopHandler set_stop_handler(StopHandler handler) {
    // Read before the move below, which leaves `handler` in an unspecified state.
    g_stop_wanted = static_cast<bool>(handler);
    return std::exchange(stop_handler(), std::move(handler));
}

namespace {

void install_handlers() {
    // A second pass would store our own handlers in g_old_actions, and on_fatal_signal() would
    // then put itself back instead of the earlier action.
    if (g_handlers_installed) return;
    g_handlers_installed = true;
    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &sa, &g_old_actions[i]);
    struct sigaction st {};
    st.sa_handler = on_stop_signal;
    sigemptyset(&st.sa_mask);
    st.sa_flags = SA_RESTART;
    // Must follow the loop above, which has already saved the earlier actions of these two
    // signals; here they are only replaced.
    sigaction(SIGTERM, &st, nullptr);
    sigaction(SIGHUP, &st, nullptr);
    // Non-blocking on both ends: a handler must not hang on a full pipe, and wait_input() reads
    // until the pipe is empty. Close-on-exec keeps it out of programs that are started.
    if (pipe(g_winch_pipe) == 0) {
        fcntl(g_winch_pipe[0], F_SETFL, O_NONBLOCK);
        fcntl(g_winch_pipe[1], F_SETFL, O_NONBLOCK);
        fcntl(g_winch_pipe[0], F_SETFD, FD_CLOEXEC);
        fcntl(g_winch_pipe[1], F_SETFD, FD_CLOEXEC);
    }
    struct sigaction sw {};
    sw.sa_handler = on_winch;
    sigemptyset(&sw.sa_mask);
    sw.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sw, nullptr);
    std::atexit(at_exit_restore);
}

// Mouse: clicks, drags and moves (1003), SGR coordinates (1006); bracketed paste (2004).
constexpr const char* kModesOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h\x1b[?2004h";
constexpr const char* kModesOff = "\x1b[?2004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";

}  // namespace

// ---------------------------------------------------------------- backend

TerminalBackend::TerminalBackend(TerminalOptions opts)
    : opts_(std::move(opts)),
      renderer_([&] {
          // The type comes from the options, then from $TERM. None, "dumb" or one that terminfo
          // does not know falls back to the ANSI set. The decoder is built after the renderer, as
          // it reads the chosen caps.
          std::string term = opts_.term;
          if (term.empty()) {
              const char* t = std::getenv("TERM");
              term = t ? t : "";
          }
          if (term.empty() || term == "dumb") return ansi_caps();
          try {
              return terminfo_caps(term);
          } catch (const std::runtime_error&) {
              return ansi_caps();
          }
      }()),
      decoder_(renderer_.caps().backspace_is_ctrl_h) {
    // Output to a pipe or file touches neither terminal settings nor signals; active_ stays false,
    // so restore() and hand_over() do nothing.
    if (!opts_.interactive) {
        rows_ = opts_.rows > 0 ? opts_.rows : 25;
        cols_ = opts_.cols > 0 ? opts_.cols : 80;
        return;
    }
    if (!isatty(opts_.in_fd)) throw std::runtime_error("the console needs a terminal on its input");
    if (g_restore.armed) throw std::runtime_error("a terminal console is already active");
    query_size();
    termios t{};
    if (tcgetattr(opts_.in_fd, &t) != 0) throw std::runtime_error("cannot read the terminal's settings");
    g_restore.saved = t;
    g_restore.have_termios = true;
    g_restore.in_fd = opts_.in_fd;
    g_restore.out_fd = opts_.out_fd;
    // Put together now, because a signal handler cannot allocate: modes off, colours reset,
    // default cursor style, cursor shown, and the normal screen last.
    std::string seq =
        std::string(kModesOff) + renderer_.caps().sgr0 + "\x1b[0 q" + renderer_.caps().cnorm + renderer_.caps().rmcup;
    g_restore.seq_len = std::min(seq.size(), sizeof g_restore.seq);
    std::memcpy(g_restore.seq, seq.data(), g_restore.seq_len);
    install_handlers();
    // Raw input: every key arrives (Ctrl+C, Ctrl+S/Q and Ctrl+Z too), nothing is echoed.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CS8;
    // read() returns as soon as one byte is there; the timing that tells Esc from a sequence is
    // left to poll().
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    // Armed before the settings change, so a signal arriving between the two lines still puts them
    // back.
    g_restore.armed = true;
    tcsetattr(opts_.in_fd, TCSAFLUSH, &t);
    active_ = true;
    write_all(renderer_.caps().smcup + kModesOn);
}

TerminalBackend::~TerminalBackend() { restore(); }

void TerminalBackend::hand_over() {
    if (!active_ || handed_over_) return;
    write_all(std::string(kModesOff) + renderer_.caps().sgr0 + "\x1b[0 q" + renderer_.caps().cnorm +
              renderer_.caps().rmcup);
    // Raw settings are kept for take_back(), then the user's own return. TCSAFLUSH drops unread
    // input, so keys typed ahead do not reach the other program.
    tcgetattr(opts_.in_fd, &raw_);
    tcsetattr(opts_.in_fd, TCSAFLUSH, &g_restore.saved);
    handed_over_ = true;
}

void TerminalBackend::take_back() {
    if (!active_ || !handed_over_) return;
    handed_over_ = false;
    tcsetattr(opts_.in_fd, TCSAFLUSH, &raw_);
    write_all(renderer_.caps().smcup + kModesOn);
    // The window may have been resized meanwhile, and the screen holds nothing the renderer knows
    // of.
    query_size();
    renderer_.invalidate();
}

void TerminalBackend::restore() {
    if (!active_) return;
    active_ = false;
    restore_now();
}

void TerminalBackend::query_size() {
    winsize ws{};
    // A failed query or a size of zero keeps the previous size.
    if (ioctl(opts_.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        rows_ = ws.ws_row;
        cols_ = ws.ws_col;
    }
}

// Sends all of s or throws TerminalClosed. Short writes continue where they stopped, and a full
// non-blocking output is waited for in steps of 100 ms. On any other failure the stop handler runs
// first; if it returns, the exception follows.
void TerminalBackend::write_all(const std::string& s) {
    std::size_t off = 0;
    while (off < s.size()) {
        ssize_t n = ::write(opts_.out_fd, s.data() + off, s.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{opts_.out_fd, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) {
            run_stop_handler(SIGHUP);
            throw TerminalClosed();
        }
        off += static_cast<std::size_t>(n);
    }
    bytes_written_ += s.size();
    if (!s.empty()) ++writes_;
}

void TerminalBackend::present(const Grid& grid, const CursorState& cursor) {
    out_.clear();
    renderer_.render(grid, cursor, rows_, cols_, out_);
    if (!out_.empty()) write_all(out_);
}

// Appends events to out and returns whether any were added. A negative timeout waits without
// limit, 0 only looks; larger ones are capped at 1 << 30 to fit poll()'s int.
bool TerminalBackend::wait_input(std::int64_t timeout_ms, std::vector<InputEvent>& out) {
    if (!opts_.interactive) {
        // Output only (a pipe, a file): there is nothing to wait for.
        if (g_stop_signal != 0) run_stop_handler(g_stop_signal);
        if (timeout_ms < 0) throw TerminalClosed();
        if (timeout_ms > 0) poll(nullptr, 0, static_cast<int>(std::min<std::int64_t>(timeout_ms, 1 << 30)));
        return false;
    }
    std::size_t before = out.size();
    int wait = timeout_ms < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(timeout_ms, 1 << 30));
    for (;;) {
        pollfd fds[2] = {{opts_.in_fd, POLLIN, 0}, {g_winch_pipe[0], POLLIN, 0}};
        if (g_stop_signal != 0) run_stop_handler(g_stop_signal);
        int n = poll(fds, g_winch_pipe[0] >= 0 ? 2 : 1, wait);
        if (n < 0) {
            if (errno == EINTR) continue;  // SIGWINCH: the pipe has the byte, poll again
            run_stop_handler(SIGHUP);
            throw TerminalClosed();
        }
        if (n == 0) {
            // The line went quiet: a lone Esc (or a cut-off sequence) is taken as typed.
            if (decoder_.pending()) decoder_.flush(out);
            break;
        }
        if (g_winch_pipe[0] >= 0 && (fds[1].revents & POLLIN)) {
            char buf[64];
            bool resized = false;
            // Empties the pipe, so that a burst of resizes while a window is dragged gives one
            // Resize event.
            for (ssize_t got; (got = ::read(g_winch_pipe[0], buf, sizeof buf)) > 0;)
                for (ssize_t i = 0; i < got; ++i) resized = resized || buf[i] == 1;
            if (g_stop_signal != 0) run_stop_handler(g_stop_signal);
            // Only a stop byte came; input that is ready as well is reported again by the next
            // poll.
            if (!resized) continue;
            query_size();
            renderer_.invalidate();
            InputEvent e;
            e.code = key::Resize;
            out.push_back(e);
        }
        // A hang-up or error is read as well: the read then gives 0 or fails, which is how a
        // closed terminal is found.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[4096];
            ssize_t got = ::read(opts_.in_fd, buf, sizeof buf);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) {
                run_stop_handler(SIGHUP);
                throw TerminalClosed();
            }
            decoder_.feed(std::string_view(buf, static_cast<std::size_t>(got)), out);
        }
        if (decoder_.pending()) {
            // A lone Esc is told from the start of a sequence by a short quiet spell; a sequence under way
            // gets longer to complete.
            wait = decoder_.pending_sequence() ? opts_.sequence_wait_ms : opts_.esc_wait_ms;
            continue;
        }
        if (out.size() > before) break;
        if (timeout_ms >= 0) break;  // woken without a complete event: the caller re-checks its deadline
    }
    return out.size() > before;
}

// The terminal only has its bell, so pitch and length are ignored.
void TerminalBackend::tone(double, double) {
    if (opts_.interactive) write_all(renderer_.caps().bel);
}

void TerminalBackend::set_title(std::string_view utf8) {
    if (!opts_.interactive || !renderer_.caps().has_title) return;
    std::string s = "\x1b]2;";
    // Control bytes would end the title sequence early or start another, so they are dropped;
    // bytes from 0x80 up stay, which keeps UTF-8 whole. The cast matters where char is signed.
    for (char ch : utf8)
        if (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F) s += ch;
    s += '\a';
    write_all(s);
}

}  // namespace rt
