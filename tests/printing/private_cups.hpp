// A print scheduler of the test's own: cupsd with its configuration, socket, spool and logs in a temporary folder
// (never the machine's scheduler), one queue whose backend writes each job into a file, and the client of this
// process pointed at it (CUPS_SERVER).
#pragma once

#include <cups/cups.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.hpp"
#include "support/test_support.hpp"

// Starts the test's scheduler with its queue, or skips the test where cupsd cannot start (a container without the
// rights it needs); in CI, which installs it, it must start.
#define HR_START_PRIVATE_CUPS(cups, queue)                               \
    do {                                                                 \
        if (!(cups).start(queue)) {                                      \
            if (::testsupport::in_ci()) FAIL() << (cups).error();        \
            GTEST_SKIP() << "cupsd could not start: " << (cups).error(); \
        }                                                                \
    } while (0)

namespace printtest {

inline bool have_cups_scheduler() {
    return std::system(
               "command -v cupsd >/dev/null 2>&1 && command -v lpadmin >/dev/null 2>&1 && "
               "command -v cupsreject >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") == 0;
}

class PrivateCups {
public:
    PrivateCups() : root_(dir_.path() / "cups") {}
    ~PrivateCups() { stop(); }
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Starts the scheduler and adds the queue; false (with the reason in error()) when it did not come up.
    bool start(const std::string& queue) {
        namespace fs = std::filesystem;
        for (const char* d : {"state", "cache", "spool", "tmp", "log", "bin/backend", "out"})
            fs::create_directories(root_ / d);
        // The backend runs as the scheduler's unprivileged user: it must reach the folders and write the jobs.
        fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(root_ / "out", fs::perms::all);
        for (const char* e : {"cgi-bin", "daemon", "driver", "filter", "monitor", "notifier"})
            if (fs::exists(fs::path("/usr/lib/cups") / e))
                fs::create_directory_symlink(fs::path("/usr/lib/cups") / e, root_ / "bin" / e);
        testsupport::write_bytes(
            root_ / "bin/backend/capture",
            "#!/bin/sh\n"
            "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
            "umask 022\n"
            "dir=${DEVICE_URI#capture:}\n"
            "if [ -n \"$6\" ]; then cat \"$6\" > \"$dir/job-$1.tmp\"; else cat > \"$dir/job-$1.tmp\"; fi\n"
            "mv \"$dir/job-$1.tmp\" \"$dir/job-$1.pdf\"\n");
        fs::permissions(root_ / "bin/backend/capture", fs::perms::owner_all | fs::perms::group_read |
                                                           fs::perms::group_exec | fs::perms::others_read |
                                                           fs::perms::others_exec);
        const std::string r = root_.string();
        testsupport::write_bytes(root_ / "cupsd.conf", "Listen " + socket() +
                                                           "\nLogLevel info\nWebInterface No\nBrowsing No\n"
                                                           "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n"
                                                           "</Policy>\n<Location />\nOrder allow,deny\nAllow all\n"
                                                           "</Location>\n");
        testsupport::write_bytes(root_ / "cups-files.conf",
                                 "ServerRoot " + r + "\nStateDir " + r + "/state\nCacheDir " + r +
                                     "/cache\nRequestRoot " + r + "/spool\nTempDir " + r + "/tmp\nServerBin " + r +
                                     "/bin\nDataDir /usr/share/cups\nErrorLog " + r + "/log/error_log\nAccessLog " + r +
                                     "/log/access_log\nPageLog " + r +
                                     "/log/page_log\nUser lp\nGroup lp\n"
                                     "Sandboxing relaxed\n");
        const std::string conf = (root_ / "cupsd.conf").string(), files = (root_ / "cups-files.conf").string();
        pid_ = fork();
        if (pid_ == 0) {
            execlp("cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int waited = 0; !fs::exists(socket()); waited += 50) {
            if (waited > 10000) {
                error_ = "cupsd did not start: " + log("error_log");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        setenv("CUPS_SERVER", socket().c_str(), 1);
        cupsSetServer(nullptr);
        const testsupport::CommandResult added =
            admin("lpadmin -p " + queue + " -E -v capture:" + (root_ / "out").string());
        if (added.status != 0) {
            error_ = "lpadmin: " + added.out;
            return false;
        }
        return true;
    }

    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            testsupport::wait_for(pid_);
            pid_ = 0;
            unsetenv("CUPS_SERVER");
            cupsSetServer(nullptr);
        }
    }

    std::string socket() const { return (root_ / "cups.sock").string(); }
    // The folder the backend writes the jobs into (for further queues).
    std::string out_folder() const { return (root_ / "out").string(); }
    const std::string& error() const { return error_; }
    // A client command against this scheduler, its output and error text together.
    testsupport::CommandResult admin(const std::string& command) const {
        return testsupport::run_command("CUPS_SERVER='" + socket() + "' " + command + " 2>&1");
    }
    std::string log(const std::string& name) const {
        std::error_code ec;
        return std::filesystem::exists(root_ / "log" / name, ec) ? testsupport::read_bytes(root_ / "log" / name)
                                                                 : std::string();
    }
    // The documents the backend received, by job number; waits up to `ms` for `count` of them.
    std::vector<std::string> jobs(std::size_t count, int ms = 15000) const {
        std::vector<std::string> out;
        for (int waited = 0;; waited += 100) {
            out.clear();
            for (int id = 1; id < 100; ++id) {
                const auto f = root_ / "out" / ("job-" + std::to_string(id) + ".pdf");
                if (std::filesystem::exists(f)) out.push_back(testsupport::read_bytes(f));
            }
            if (out.size() >= count || waited >= ms) return out;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

private:
    testsupport::TempDir dir_;
    std::filesystem::path root_;
    pid_t pid_ = 0;
    std::string error_;
};

}  // namespace printtest
