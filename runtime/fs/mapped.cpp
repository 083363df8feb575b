#include "runtime/fs/mapped.hpp"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>

namespace rt::fs {

namespace {

// The jump target is published with signal fences, so the compiler can neither drop nor move its stores around the
// copy.
struct MappedCopy {
    sigjmp_buf back;
    const char* from;
    std::size_t n;
};
thread_local MappedCopy* volatile t_mapped_copy = nullptr;
struct sigaction g_previous_sigbus {};

void on_sigbus(int sig, siginfo_t* info, void* context) {
    MappedCopy* copy = t_mapped_copy;
    const char* at = info ? static_cast<const char*>(info->si_addr) : nullptr;
    if (copy && info && info->si_code > 0 && at >= copy->from && at < copy->from + copy->n) {
        t_mapped_copy = nullptr;
        siglongjmp(copy->back, 1);
    }
    // not ours
    const struct sigaction& prev = g_previous_sigbus;
    if (prev.sa_flags & SA_SIGINFO) {
        if (prev.sa_sigaction) return prev.sa_sigaction(sig, info, context);
    } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
        return prev.sa_handler(sig);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

void catch_mapping_faults() {
    static const bool installed = [] {
        struct sigaction sa {};
        sa.sa_sigaction = on_sigbus;
        // SA_NODEFER: the jump back leaves the signal mask as it was, SIGBUS not blocked
        sa.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        return sigaction(SIGBUS, &sa, &g_previous_sigbus) == 0;
    }();
    (void)installed;
}

bool copy_mapped(void* to, const void* from, std::size_t n) {
    MappedCopy copy;
    copy.from = static_cast<const char*>(from);
    copy.n = n;
    if (sigsetjmp(copy.back, 0)) {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        return false;
    }
    t_mapped_copy = &copy;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(to, from, n);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_mapped_copy = nullptr;
    return true;
}

}  // namespace rt::fs
