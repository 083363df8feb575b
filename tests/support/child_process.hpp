#pragma once
// Children of a test process: one runs a body and exits with its status, never returning into the test framework.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace testsupport {

// Runs `body` (returning the exit status) in a child process; an exception is status 99 with its text on stderr.
template <class F>
pid_t spawn(F body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int rc = 0;
        try {
            rc = body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child %d: %s\n", getpid(), e.what());
            rc = 99;
        }
        // No cleanup here: descriptors inherited from the parent share its locks, and unlocking them would drop
        // the parent's. The exit releases what the child took itself.
        _exit(rc);
    }
    return pid;
}

// The child's exit status, 128 + the signal when it was killed.
inline int wait_for(pid_t pid) {
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

}  // namespace testsupport
