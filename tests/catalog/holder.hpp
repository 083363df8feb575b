// A second process that takes something (a table, a record lock, the folder marker) and keeps it until the
// test releases it. It opens what it takes after the fork, so its locks are its own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

namespace cattest {

class Holder {
public:
    explicit Holder(const std::function<bool()>& take) {
        int to[2], from[2];
        if (pipe(to) != 0 || pipe(from) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(to[1]);
            close(from[0]);
            char ok = '0';
            try {
                ok = take() ? '1' : '0';
            } catch (...) {}
            (void)!write(from[1], &ok, 1);
            char x;
            (void)!read(to[0], &x, 1);  // until the parent closes its end
            _exit(0);
        }
        close(to[0]);
        close(from[1]);
        to_child_ = to[1];
        char ok = '0';
        (void)!read(from[0], &ok, 1);
        close(from[0]);
        taken_ = ok == '1';
    }
    ~Holder() { release(); }
    bool taken() const { return taken_; }
    void release() {
        if (pid_ <= 0) return;
        close(to_child_);
        int st = 0;
        waitpid(pid_, &st, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int to_child_ = -1;
    bool taken_ = false;
};

}  // namespace cattest
