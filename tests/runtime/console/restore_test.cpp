// The terminal is given back however the program ends: normal exit, a termination signal, a crash, an abort.
// Each case runs in a child process on a pseudo-terminal; the parent reads what the child sent and looks at the
// terminal's settings afterwards.
#include "runtime/console/terminal.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <string>

using namespace rt;

namespace {

enum class Ending { Exit, Term, Segv, Abort };

struct Outcome {
    std::string output;
    termios after{};
    bool have_after = false;
};

Outcome run_child(Ending how) {
    Outcome o;
    int master = -1;
    termios cooked{};
    cfmakeraw(&cooked);
    cooked.c_lflag |= ECHO | ICANON | ISIG;
    cooked.c_iflag |= ICRNL | IXON;
    cooked.c_oflag |= OPOST;
    pid_t pid = forkpty(&master, nullptr, &cooked, nullptr);
    if (pid < 0) return o;
    if (pid == 0) {
        TerminalOptions opts;
        opts.term = "xterm-256color";
        auto* t = new TerminalBackend(opts);  // never deleted: the exit paths must restore on their own
        (void)t;
        ::write(1, "READY", 5);
        switch (how) {
            case Ending::Exit: std::exit(0);
            case Ending::Term: raise(SIGTERM); break;
            case Ending::Segv: raise(SIGSEGV); break;
            case Ending::Abort: std::abort();
        }
        _exit(3);
    }
    std::string slave = ptsname(master);
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        char buf[4096];
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        o.output.append(buf, static_cast<std::size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0) {
        o.have_after = tcgetattr(fd, &o.after) == 0;
        ::close(fd);
    }
    ::close(master);
    return o;
}

class Restore : public ::testing::TestWithParam<Ending> {};

TEST_P(Restore, TerminalIsGivenBack) {
    Outcome o = run_child(GetParam());
    auto on = o.output.find("\x1b[?1049h");
    auto ready = o.output.find("READY");
    ASSERT_NE(on, std::string::npos) << "the alternate screen was never entered";
    ASSERT_NE(ready, std::string::npos);
    // After the program's last output: mouse and paste reporting off, the main screen back.
    EXPECT_NE(o.output.find("\x1b[?2004l", ready), std::string::npos);
    EXPECT_NE(o.output.find("\x1b[?1000l", ready), std::string::npos);
    EXPECT_NE(o.output.find("\x1b[?1049l", ready), std::string::npos);
    ASSERT_TRUE(o.have_after);
    EXPECT_TRUE(o.after.c_lflag & ECHO);
    EXPECT_TRUE(o.after.c_lflag & ICANON);
    EXPECT_TRUE(o.after.c_lflag & ISIG);
    EXPECT_TRUE(o.after.c_iflag & IXON);
}

INSTANTIATE_TEST_SUITE_P(Endings, Restore, ::testing::Values(Ending::Exit, Ending::Term, Ending::Segv, Ending::Abort),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Ending::Exit: return std::string("Exit");
                                 case Ending::Term: return std::string("Sigterm");
                                 case Ending::Segv: return std::string("Crash");
                                 case Ending::Abort: return std::string("Abort");
                             }
                             return std::string();
                         });

}  // namespace
