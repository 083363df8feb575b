#include "runtime/dbf/osfile.hpp"

#include "runtime/fs/files.hpp"
#include "runtime/fs/permissions.hpp"

#include "runtime/dbf/error.hpp"
#include "runtime/fs/fault.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace rt::dbf {

namespace fault = rt::fs::fault;

namespace {
std::atomic<std::uint64_t> g_calls{0};
void count() { g_calls.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

std::uint64_t OsFile::calls() { return g_calls.load(std::memory_order_relaxed); }

OsFile::~OsFile() { close(); }

OsFile::OsFile(OsFile&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)),
      lock_fd_(std::exchange(o.lock_fd_, -1)),
      net_(o.net_),
      writable_(o.writable_),
      path_(std::move(o.path_)) {}

OsFile& OsFile::operator=(OsFile&& o) noexcept {
    if (this != &o) {
        close();
        fd_ = std::exchange(o.fd_, -1);
        lock_fd_ = std::exchange(o.lock_fd_, -1);
        net_ = o.net_;
        writable_ = o.writable_;
        path_ = std::move(o.path_);
    }
    return *this;
}

void OsFile::close() {
    if (lock_fd_ >= 0) ::close(lock_fd_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    lock_fd_ = -1;
    net_ = -1;
}

OsFile OsFile::open(const std::string& path, bool writable) {
    // Without access times: every read after a write would otherwise update the inode (relatime), and shared
    // tables are read right after writes all the time. Only the owner may ask for that; others open plainly.
    const int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    count();
    int fd = ::open(path.c_str(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), flags);
    if (fd < 0) throw_os(EG_OPEN, errno, path, "open");
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw_os(EG_OPEN, EISDIR, path, "open");
    }
    OsFile f;
    f.fd_ = fd;
    f.writable_ = writable;
    f.path_ = path;
    return f;
}

OsFile OsFile::create(const std::string& path, bool exclusive) {
    count();
    // Made anew over an existing file, its bytes go: a change like a truncation.
    if ((exclusive ? fault::quiet(fault::Quiet::create) : fault::change(fault::Kind::write)) == fault::Go::fail)
        throw_os(EG_CREATE, errno, path, "create");
    int fd = rt::fs::create_native(path, O_RDWR | (exclusive ? O_EXCL : O_TRUNC));
    if (fd < 0) throw_os(EG_CREATE, errno, path, "create");
    OsFile f;
    f.fd_ = fd;
    f.writable_ = true;
    f.path_ = path;
    return f;
}

std::size_t OsFile::read_at(std::uint64_t off, void* buf, std::size_t n) const {
    std::size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
        count();
        ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(off + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw_os(EG_READ, errno, path_, "read");
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

void OsFile::read_exact(std::uint64_t off, void* buf, std::size_t n) const {
    if (read_at(off, buf, n) != n) throw_corrupt(path_, "file ends at a place where data is expected");
}

void OsFile::write_at(std::uint64_t off, const void* buf, std::size_t n) {
    if (auto g = fault::write(fd_, static_cast<std::int64_t>(off), buf, n); g != fault::Go::ahead) {
        if (g == fault::Go::fail) throw_os(EG_WRITE, errno, path_, "write");
        return;
    }
    std::size_t done = 0;
    auto* p = static_cast<const char*>(buf);
    while (done < n) {
        count();
        ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(off + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw_os(EG_WRITE, errno, path_, "write");
        }
        done += static_cast<std::size_t>(r);
    }
}

std::uint64_t OsFile::size() const {
    count();
    struct stat st {};
    if (fstat(fd_, &st) != 0) throw_os(EG_READ, errno, path_, "stat");
    return static_cast<std::uint64_t>(st.st_size);
}

void OsFile::truncate(std::uint64_t n) {
    count();
    const fault::Go g = fault::change(fault::Kind::write);
    if (g == fault::Go::fail || (g == fault::Go::ahead && ftruncate(fd_, static_cast<off_t>(n)) != 0))
        throw_os(EG_WRITE, errno, path_, "truncate");
}

void OsFile::sync() {
    count();
    if (fault::quiet(fault::Quiet::sync) != fault::Go::ahead) return;
    if (fdatasync(fd_) != 0 && errno != EINVAL) throw_os(EG_WRITE, errno, path_, "commit");
}

bool OsFile::network_locks() const {
    if (net_ >= 0) return net_ != 0;
    if (const char* forced = std::getenv("DOVUR_NETWORK_LOCKS"); forced && (*forced == '0' || *forced == '1')) {
        net_ = *forced == '1';
        return net_ != 0;
    }
    net_ = rt::fs::on_network_file_system(path_) ? 1 : 0;
    return net_ != 0;
}

bool OsFile::try_flock(bool exclusive) {
    if (network_locks()) {
        // An exclusive lock needs a descriptor open for writing: a read-only file gets one of its own for its
        // open-mode lock (both kinds, so that changing the kind changes one lock).
        int fd = fd_;
        if (!writable_) {
            if (lock_fd_ < 0) lock_fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
            if (lock_fd_ >= 0)
                fd = lock_fd_;
            else if (exclusive)
                throw_os(EG_OPEN, errno, path_, "lock");
        }
        struct flock fl {};
        fl.l_type = static_cast<short>(exclusive ? F_WRLCK : F_RDLCK);
        fl.l_whence = SEEK_SET;
        fl.l_start = static_cast<off_t>(kOpenModeLockByte);
        fl.l_len = 1;
        for (;;) {
            count();
            if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EACCES) return false;
            throw_os(EG_OPEN, errno, path_, "lock");
        }
    }
    for (;;) {
        count();
        if (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return false;
        throw_os(EG_OPEN, errno, path_, "flock");
    }
}

bool OsFile::lock_range(std::uint64_t off, std::uint64_t len, bool exclusive, bool wait) {
    struct flock fl {};
    fl.l_type = static_cast<short>(exclusive ? F_WRLCK : F_RDLCK);
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(off);
    fl.l_len = static_cast<off_t>(len);
    for (;;) {
        count();
        if (fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return false;
        // A read-only descriptor cannot hold a write lock; a shared one then.
        if (errno == EBADF && exclusive && !writable_) {
            fl.l_type = F_RDLCK;
            exclusive = false;
            continue;
        }
        throw_os(EG_WRITE, errno, path_, "lock");
    }
}

namespace {

// Waits in the kernel's lock queue cut off by a timer: a periodic signal of the waiting thread's own interrupts the
// wait (the handler does nothing, and the wait is not restarted), and the waiter looks at the clock. A signal that
// comes just before the wait begins is made up for by the next one.
constexpr long kTickNs = 20'000'000;

void on_wait_tick(int) {}

int wait_signal() {
    static const int sig = [] {
        const int s = SIGRTMIN + 4;
        struct sigaction sa {};
        sa.sa_handler = on_wait_tick;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;  // no SA_RESTART: the wait returns EINTR
        return sigaction(s, &sa, nullptr) == 0 ? s : -1;
    }();
    return sig;
}

// Raised in every forked child, which inherits no timer.
std::atomic<unsigned> g_forks{0};

// The calling thread's timer, made at its first wait (and again in a forked child). The thread keeps the signal
// unblocked from then on: a wait it blocked could not be cut off.
struct WaitTimer {
    timer_t id{};
    bool made = false;
    unsigned forks = 0;
    ~WaitTimer() {
        if (made && forks == g_forks.load()) timer_delete(id);
    }
    bool ready(int sig) {
        static const bool watched = [] {
            return pthread_atfork(nullptr, nullptr, [] { g_forks.fetch_add(1); }) == 0;
        }();
        if (!watched) return false;
        if (made && forks == g_forks.load()) return true;
        made = false;
        struct sigevent ev {};
        ev.sigev_notify = SIGEV_THREAD_ID;
        ev.sigev_signo = sig;
        ev._sigev_un._tid = gettid();
        if (timer_create(CLOCK_MONOTONIC, &ev, &id) != 0) return false;
        sigset_t only{};
        sigemptyset(&only);
        sigaddset(&only, sig);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        made = true;
        forks = g_forks.load();
        return true;
    }
};
thread_local WaitTimer t_wait_timer;

std::int64_t monotonic_us() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

}  // namespace

bool OsFile::lock_range_within(std::uint64_t off, std::uint64_t len, bool exclusive, std::uint64_t limit_us) {
    if (lock_range(off, len, exclusive, false)) return true;
    const std::int64_t deadline = monotonic_us() + static_cast<std::int64_t>(limit_us);
    const int sig = network_locks() ? -1 : wait_signal();
    if (sig > 0 && t_wait_timer.ready(sig)) {
        struct itimerspec tick {};
        tick.it_value.tv_nsec = kTickNs;
        tick.it_interval.tv_nsec = kTickNs;
        timer_settime(t_wait_timer.id, 0, &tick, nullptr);
        struct flock fl {};
        fl.l_type = static_cast<short>(exclusive ? F_WRLCK : F_RDLCK);
        fl.l_whence = SEEK_SET;
        fl.l_start = static_cast<off_t>(off);
        fl.l_len = static_cast<off_t>(len);
        bool got = false;
        int err = 0;
        for (;;) {
            count();
            if (fcntl(fd_, F_OFD_SETLKW, &fl) == 0) {
                got = true;
                break;
            }
            if (errno != EINTR) {
                err = errno;
                break;
            }
            if (monotonic_us() >= deadline) break;
        }
        struct itimerspec off_timer {};
        timer_settime(t_wait_timer.id, 0, &off_timer, nullptr);
        if (got) return true;
        // a read-only descriptor and the like: the plain call says what it is
        if (err != 0 && err != EAGAIN && err != EACCES && err != EDEADLK) return lock_range(off, len, exclusive, false);
        return false;
    }
    // Asked for again and again: often at first, then at growing intervals.
    useconds_t pause = 10;
    while (monotonic_us() < deadline) {
        usleep(pause);
        if (lock_range(off, len, exclusive, false)) return true;
        pause = std::min<useconds_t>(pause * 2, 250);
    }
    return false;
}

void OsFile::unlock_range(std::uint64_t off, std::uint64_t len) {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(off);
    fl.l_len = static_cast<off_t>(len);
    count();
    while (fcntl(fd_, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {}
}

bool OsFile::range_locked_by_other(std::uint64_t off, std::uint64_t len, bool exclusive) const {
    struct flock fl {};
    fl.l_type = static_cast<short>(exclusive ? F_WRLCK : F_RDLCK);
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(off);
    fl.l_len = static_cast<off_t>(len);
    count();
    if (fcntl(fd_, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

}  // namespace rt::dbf
