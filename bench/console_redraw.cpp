// Full-screen redraws through the terminal backend: 1,000 updates of every cell of a 25 x 80 console, written to
// /dev/null and to a pipe that another thread drains; and the cost of a frame where only one cell changed.
#include "runtime/console/console.hpp"
#include "runtime/console/terminal.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <thread>

using namespace rt;

namespace {

// For /dev/null only fd is set: read_fd stays -1 and no thread starts. With a pipe, fd is the
// write end handed to the terminal.
struct Sink {
    int fd = -1;
    int read_fd = -1;
    std::thread drain;
    explicit Sink(bool pipe_sink) {
        if (!pipe_sink) {
            fd = ::open("/dev/null", O_WRONLY);
            return;
        }
        int p[2];
        if (::pipe(p) != 0) return;
        read_fd = p[0];
        fd = p[1];
        // A pipe holds a limited amount, so without a reader the terminal's writes would block
        // once it filled. The loop ends when read returns 0, after the write end is closed.
        drain = std::thread([r = read_fd] {
            char buf[65536];
            while (::read(r, buf, sizeof buf) > 0) {}
        });
    }
    // The order matters: closing the write end gives the reader its end of file, so join can
    // return; joining first would wait forever. The read end is closed last, when the thread no
    // longer uses it.
    ~Sink() {
        ::close(fd);
        if (drain.joinable()) drain.join();
        if (read_fd >= 0) ::close(read_fd);
    }
};

// The console owns the backend. The raw pointer handed out through tb serves only to read the byte
// count and must not outlive the console.
std::unique_ptr<Console> make_console(int fd, TerminalBackend** tb) {
    TerminalOptions o;
    o.interactive = false;
    o.out_fd = fd;
    o.term = "xterm-256color";
    auto b = std::make_unique<TerminalBackend>(o);
    *tb = b.get();
    return std::make_unique<Console>(std::move(b), std::make_shared<ManualClock>());
}

void full_screen(benchmark::State& state, bool pipe_sink) {
    // Declared before the console so that it is destroyed after it, keeping the descriptor open
    // for as long as the backend exists.
    Sink sink(pipe_sink);
    TerminalBackend* tb = nullptr;
    auto c = make_console(sink.fd, &tb);
    // The first paint happens before the byte count is taken, so it is not charged to the frames.
    c->refresh();
    std::string line(80, ' ');
    std::size_t before = tb->bytes_written();
    int frame = 0;
    for (auto _ : state) {
        // Every cell changes: its character and, on alternate rows, its colour.
        for (int r = 0; r < 25; ++r) {
            // Each frame moves every letter on by one, Z wrapping to A: the top left cell shows A,
            // then B. No cell keeps its character from one frame to the next.
            for (int col = 0; col < 80; ++col)
                line[static_cast<std::size_t>(col)] = static_cast<char>('A' + (r + col + frame) % 26);
            c->write_at(r, 0, line, make_attr((r + frame) % 16, (r % 2) ? 1 : 0));
        }
        c->refresh();
        ++frame;
    }
    state.counters["bytes/frame"] = static_cast<double>(tb->bytes_written() - before) / static_cast<double>(frame);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frame), benchmark::Counter::kIsRate);
}

void BM_FullScreenDevNull(benchmark::State& state) { full_screen(state, false); }
void BM_FullScreenPipe(benchmark::State& state) { full_screen(state, true); }

void BM_OneCellChanged(benchmark::State& state) {
    Sink sink(false);
    TerminalBackend* tb = nullptr;
    auto c = make_console(sink.fd, &tb);
    c->refresh();
    std::size_t before = tb->bytes_written();
    int frame = 0;
    for (auto _ : state) {
        // The letter differs from the previous frame's, also when z wraps to a, so each refresh
        // has exactly one changed cell to send.
        c->write_at(12, 40, std::string(1, static_cast<char>('a' + frame % 26)));
        c->refresh();
        ++frame;
    }
    state.counters["bytes/frame"] = static_cast<double>(tb->bytes_written() - before) / static_cast<double>(frame);
}

}  // namespace

BENCHMARK(BM_FullScreenDevNull)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullScreenPipe)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneCellChanged)->Iterations(1000)->Unit(benchmark::kMicrosecond);
