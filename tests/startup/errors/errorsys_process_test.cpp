// Fatal errors in real processes: a child on a pseudo-terminal raises an error inside a named procedure, the user
// chooses "Wydruk"; several children logging at the same moment each keep their row.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/console/clock.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/console/terminal.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "startup/errors/errorsys.hpp"
#include "startup/startup_fixture.hpp"
#include "system/system_by_name.hpp"

namespace {

using rt::Value;

// A fatal error ends the process, so each one is raised in a forked child, and the parent judges
// it by exit status, terminal output and the files left.
class ErrorSysProcess : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // Registered before any fork, so the children inherit the functions.
        hr::register_system_functions();
    }

    // A named procedure whose body fails.
    static void add_failing_procedure(const std::string& tag) {
        // The undefined variable makes the evaluation fail, and RT_PROC supplies the procedure
        // name expected in LOCATION. The tag ends up in OPERATION, which tells the rows of
        // different children apart.
        rt::functions().add("ZAPISZ_DANE", [tag](std::span<Value>) -> Value {
            RT_PROC("ZAPISZ_DANE");
            return rt::eval_text("BRAK_ZMIENNEJ_" + tag);
        });
    }

    std::vector<std::pair<std::string, std::string>> log_rows() {
        std::vector<std::pair<std::string, std::string>> rows;
        auto& ws = rt::dbf::Workspace::instance();
        ws.use(450, native("C:\\TQ\\INSTAL\\ERRORLOG.DBF").string(), "LOGCHECK", {rt::dbf::OpenMode::Shared, true});
        auto& wa = ws.area(450);
        for (wa.go_top(); !wa.eof(); wa.skip(1))
            rows.emplace_back(wa.get("LOCATION").text(), wa.get("OPERATION").text());
        ws.close(450);
        return rows;
    }
};

struct ChildRun {
    int status = -1;
    std::string output;
    termios after{};
};

// The child: the program's terminal console on a pseudo-terminal, the handler installed, a fatal error.
ChildRun run_on_terminal() {
    ChildRun r;
    int master = -1;
    termios cooked{};
    // Starting from raw and adding the flags back gives a known cooked line, so ECHO and ICANON
    // found afterwards show that the terminal was restored.
    cfmakeraw(&cooked);
    cooked.c_lflag |= ECHO | ICANON | ISIG;
    cooked.c_iflag |= ICRNL;
    cooked.c_oflag |= OPOST;
    winsize ws{25, 80, 0, 0};
    pid_t pid = forkpty(&master, nullptr, &cooked, &ws);
    if (pid < 0) return r;
    if (pid == 0) {
        rt::TerminalOptions opts;
        opts.term = "xterm-256color";
        auto* console =
            new rt::Console(std::make_unique<rt::TerminalBackend>(opts), std::make_shared<rt::SystemClock>());
        new rt::ConsoleInstall(*console);  // never released: the program ends inside the handler
        hr::ERRORSYS();
        rt::eval_text("ZAPISZ_DANE()");
        _exit(3);  // not reached
    }
    // Copied at once, because ptsname returns a static buffer and the name is needed again after
    // the child has ended.
    std::string slave = ptsname(master);
    int step = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        // The short wait brings the loop back to its deadline even when the child prints nothing.
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 200) < 0) break;
        if (p.revents & POLLIN) {
            char buf[8192];
            ssize_t n = ::read(master, buf, sizeof buf);
            // On Linux the read fails once the child has closed its side, so an error here is the
            // normal end of the output.
            if (n <= 0) break;
            // The whole output is searched, so a word split over two reads is still found.
            r.output.append(buf, static_cast<std::size_t>(n));
        } else if (p.revents & (POLLHUP | POLLERR)) {
            break;
        }
        // The two messages that go by themselves are closed with a key, the box is answered "Wydruk".
        if (step == 0 && r.output.find("ERRORLOG") != std::string::npos) {
            (void)!::write(master, "\r", 1);
            // The output keeps its earlier text, so without the step count the same key would be
            // sent again on every round.
            ++step;
        } else if (step == 1 && r.output.find("Wydruk") != std::string::npos) {
            (void)!::write(master, "\x1b[C\r", 4);  // Right, Enter
            ++step;
        } else if (step == 2 && r.output.find("ERRORS.TXT") != std::string::npos) {
            (void)!::write(master, "\r", 1);
            ++step;
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives 128 plus its number, for example 139 for signal 11, and
    // can't be taken for the expected 1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Opened while the master is still open, since the slave goes away with it. O_NOCTTY keeps it
    // from becoming the test's own controlling terminal.
    int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0) {
        tcgetattr(fd, &r.after);
        ::close(fd);
    }
    ::close(master);
    return r;
}

TEST_F(ErrorSysProcess, AFatalErrorIsLoggedReportedOnRequestAndEndsWithStatusOne) {
    add_failing_procedure("A");
    // The second run shows that the log and the report are added to, not replaced: two rows and
    // two form feeds.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ChildRun r = run_on_terminal();
        EXPECT_EQ(r.status, 1);
        // The terminal is given back: the alternate screen left after the box, the line discipline cooked again.
        std::size_t box = r.output.find("Wydruk");
        ASSERT_NE(box, std::string::npos);
        // Searched from the box onwards, so that leaving the alternate screen earlier would not
        // count.
        EXPECT_NE(r.output.find("\x1b[?1049l", box), std::string::npos);
        EXPECT_TRUE(r.after.c_lflag & ECHO);
        EXPECT_TRUE(r.after.c_lflag & ICANON);
    }
    auto rows = log_rows();
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& [location, operation] : rows) {
        EXPECT_EQ(location.rfind("ZAPISZ_DANE(", 0), 0u) << location;
        EXPECT_EQ(operation.rfind("BRAK_ZMIENNEJ_A Variable does not exist", 0), 0u) << operation;
    }
    std::string txt = bytes_of("C:\\WORK\\ERRORS.TXT");
    EXPECT_EQ(std::count(txt.begin(), txt.end(), '\f'), 2);
    EXPECT_EQ(txt.back(), '\f');
}

TEST_F(ErrorSysProcess, ProcessesLoggingAtTheSameMomentEachKeepTheirRow) {
    constexpr int kChildren = 6;
    // A pipe used as a starting gate: nothing is written to it, and the reads return at end of
    // file when the last write end is closed.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> pids;
    for (int i = 0; i < kChildren; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A child holding its own write end would never see end of file.
            close(go[1]);
            auto* con = new rt::HeadlessConsole(25, 80);
            new rt::ConsoleInstall(con->console());
            // Time for the message about the log entry to go by itself, so that the Enter reaches
            // the box.
            con->input().push_pause(3000);
            con->input().push_keys({rt::key::Enter});  // "Koniec"
            hr::ERRORSYS();
            add_failing_procedure(std::to_string(i));
            char x;
            (void)!read(go[0], &x, 1);  // all start together
            rt::eval_text("ZAPISZ_DANE()");
            _exit(3);
        }
        pids.push_back(pid);
    }
    close(go[0]);
    // Closing the parent's write end releases the waiting children together.
    close(go[1]);
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        // Status 1 comes from the handler; a child whose handler returned would end with 3.
        EXPECT_EQ(WEXITSTATUS(status), 1);
    }
    auto rows = log_rows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kChildren));
    std::set<std::string> seen;
    // "BRAK_ZMIENNEJ_" has 14 characters, so 16 take in the child's number. Six different values
    // mean that no row was overwritten or logged twice.
    for (const auto& row : rows) seen.insert(row.second.substr(0, 16));
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kChildren));
}

}  // namespace
