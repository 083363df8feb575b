// A real terminal for the tests of the programs' screens: a tmux server of its own, keys sent as a person types
// them, the pane read back.
#pragma once

#include "support/test_support.hpp"

#include <unistd.h>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace testsupport {

inline bool have_tmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

class Tmux {
public:
    // A socket of its own for every session: a server of an earlier test with the same name may still be
    // shutting down when the next one starts.
    explicit Tmux(const std::string& name)
        : socket_(name + "_" + std::to_string(getpid()) + "_" + std::to_string(next_serial())) {}
    ~Tmux() { run_command(base() + " kill-server 2>/dev/null"); }
    static int next_serial() {
        static std::atomic<int> serial{0};
        return ++serial;
    }
    std::string base() const { return "tmux -L " + socket_; }
    bool start(const std::string& command, int cols = 80, int rows = 25) {
        return std::system((base() + " new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
                            " '" + command + "'")
                               .c_str()) == 0;
    }
    // tmux send-keys arguments: key names (Enter, Tab, C-y, PgDn) or quoted text.
    void keys(const std::string& k, int settle_ms = 150) {
        std::system((base() + " send-keys " + k).c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
    }
    void resize(int cols, int rows) {
        std::system((base() + " resize-window -x " + std::to_string(cols) + " -y " + std::to_string(rows)).c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::string pane() { return run_command(base() + " capture-pane -p 2>/dev/null").out; }
    // The last line of the pane (the message line).
    std::string last_line() {
        std::string p = pane();
        while (!p.empty() && p.back() == '\n') p.pop_back();
        auto nl = p.rfind('\n');
        return nl == std::string::npos ? p : p.substr(nl + 1);
    }
    // Waits until the pane shows a text (the program draws asynchronously to the test).
    bool wait_for(const std::string& text, int ms = 5000) {
        for (int waited = 0; waited < ms; waited += 50) {
            if (pane().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    std::string socket_;
};

}  // namespace testsupport
