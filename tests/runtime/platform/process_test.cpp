#include "runtime/platform/process.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "support/test_support.hpp"

namespace {

TEST(Process, ParentPid) {
    EXPECT_EQ(rt::platform::parent_pid(::getpid()), ::getppid());
    EXPECT_FALSE(rt::platform::parent_pid(0));
    EXPECT_FALSE(rt::platform::parent_pid(-5));
    // A child knows us as its parent; once reaped it is gone.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        char c;
        ::close(fds[1]);
        (void)!::read(fds[0], &c, 1);
        ::_exit(0);
    }
    ::close(fds[0]);
    EXPECT_EQ(rt::platform::parent_pid(pid), ::getpid());
    ::close(fds[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_FALSE(rt::platform::parent_pid(pid));
}

}  // namespace

namespace {

TEST(Process, ListHoldsOwnProcessAndAgreesWithPs) {
    const auto list = rt::platform::process_list();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    auto found = std::find_if(list.readable.begin(), list.readable.end(),
                              [](const rt::platform::ProcessEntry& p) { return p.pid == ::getpid(); });
    ASSERT_NE(found, list.readable.end());
    EXPECT_EQ(found->exe, self);
    EXPECT_LE(list.readable.size(), list.ids.size());
    EXPECT_TRUE(std::is_sorted(list.ids.begin(), list.ids.end()));
    // What ps shows for the processes it can read, the list holds alike (processes that came or went between the
    // two readings aside).
    testsupport::CommandResult ps = testsupport::run_command("ps -eo pid=,exe= 2>/dev/null");
    if (ps.status != 0) GTEST_SKIP() << "ps is not available";
    std::map<int, std::string> ours;
    for (const auto& p : list.readable) ours[p.pid] = p.exe;
    const auto after = rt::platform::process_list();
    std::map<int, std::string> later;
    for (const auto& p : after.readable) later[p.pid] = p.exe;
    std::set<int> both(list.ids.begin(), list.ids.end());
    std::istringstream in(ps.out);
    int pid = 0, compared = 0;
    std::string exe;
    while (in >> pid >> exe) {
        if (exe == "-" || !both.count(pid) || !std::binary_search(after.ids.begin(), after.ids.end(), pid)) continue;
        // A process that exec'd another program between the readings (a shell starting a command) shows two names.
        if (ours.count(pid) != later.count(pid) || (ours.count(pid) && ours[pid] != later[pid])) continue;
        ASSERT_TRUE(ours.count(pid)) << pid << " " << exe;
        EXPECT_EQ(ours[pid], exe) << pid;
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

}  // namespace
