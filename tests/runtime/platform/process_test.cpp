#include "runtime/platform/process.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
