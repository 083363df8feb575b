// The terminal backend's input path on a pseudo-terminal: a lone Esc after a quiet line, a sequence split across
// writes, typed UTF-8, a paste, and a window-size change arriving as key 1101.
#include "runtime/console/console.hpp"
#include "runtime/console/terminal.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace rt;

namespace {

TEST(TerminalInput, KeysFromARealTerminal) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    int master = -1;
    winsize ws{};
    ws.ws_row = 30;
    ws.ws_col = 100;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(report[0]);
        std::string codes;
        try {
            TerminalOptions o;
            o.term = "xterm-256color";
            // The test's pieces come 300 ms apart: a sequence under way waits far longer than that, however slow
            // the machine, and a lone Esc is still told by its quiet spell.
            o.sequence_wait_ms = 5000;
            Console c(std::make_unique<TerminalBackend>(o), std::make_shared<SystemClock>());
            codes += std::to_string(c.maxrow() + 1) + "x" + std::to_string(c.maxcol() + 1) + " ";
            for (int i = 0; i < 6; ++i) {
                int k = c.inkey(5.0, MaskAll);
                codes += std::to_string(k) + ":" + std::to_string(c.last_mods());
                if (k == key::Paste) codes += ":" + c.paste_text();
                if (k == key::Resize)
                    codes += ":" + std::to_string(c.maxrow() + 1) + "x" + std::to_string(c.maxcol() + 1);
                codes += " ";
            }
        } catch (const std::exception& e) {
            codes += std::string("error ") + e.what();
        }
        [[maybe_unused]] auto n = ::write(report[1], codes.data(), codes.size());
        ::close(report[1]);
        _exit(0);
    }
    ::close(report[1]);
    // Drain what the program draws, so that it never blocks on a full terminal.
    std::atomic<bool> stop{false}, drawn{false};
    std::thread drain([&] {
        char buf[4096];
        std::string seen;
        while (!stop) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            ssize_t got = ::read(master, buf, sizeof buf);
            if (got <= 0) break;
            if (!drawn) {
                seen.append(buf, static_cast<std::size_t>(got));
                if (seen.find("\x1b[?2004h") != std::string::npos) drawn = true;  // raw mode is on by now
            }
        }
    });
    // The gaps let the program see each piece on its own, as a person typing would produce them.
    auto send = [&](std::string_view s) {
        [[maybe_unused]] auto n = ::write(master, s.data(), s.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    for (int i = 0; i < 200 && !drawn; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(drawn) << "the console never took the terminal";
    send("\x1b");     // a lone Esc: the line goes quiet
    send("\x1b[1;");  // Ctrl+F1 in two pieces
    send("5P");
    send("\xc5\x82");  // ł
    send("\x1b[200~a\rb\x1b[201~");
    send("\x03");  // Ctrl+C: a key, not a signal
    ws.ws_row = 40;
    ws.ws_col = 120;
    ioctl(master, TIOCSWINSZ, &ws);
    std::string got;
    char buf[1024];
    ssize_t n;
    while ((n = ::read(report[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    stop = true;
    drain.join();
    ::close(master);
    EXPECT_EQ(got, "30x100 27:0 -20:2 136:0 1102:0:a\rb 3:10 1101:0:40x120 ");
}

}  // namespace
