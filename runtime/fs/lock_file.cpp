#include "runtime/fs/lock_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "runtime/fs/permissions.hpp"

namespace rt::fs {

bool is_at(int fd, const std::filesystem::path& p) {
    struct stat a {
    }, b{};
    return ::fstat(fd, &a) == 0 && ::stat(p.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

namespace {

// The file the name holds, made when missing; -1 with errno.
int open_or_make(const std::filesystem::path& p) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) return fd;
        // made by another user without write access for us: flock() needs none
        if (errno == EACCES) return ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (errno != ENOENT) return -1;
        fd = create_native(p, O_RDWR | O_EXCL);
        if (fd >= 0 || errno != EEXIST) return fd;  // else made meanwhile: open that one
    }
    errno = EBUSY;
    return -1;
}

}  // namespace

LockFile::LockFile(std::filesystem::path path) : path_(std::move(path)) {
    for (int round = 0; round < 1000; ++round) {
        const int fd = open_or_make(path_);
        if (fd < 0) {
            // the name came and went between our tries (other holders remove it at each release): again
            if (errno == EBUSY || errno == ENOENT) continue;
            error_ = errno;
            return;
        }
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = errno;
                ::close(fd);
                return;
            }
        }
        if (is_at(fd, path_)) {
            fd_ = fd;
            return;
        }
        ::close(fd);  // removed or made anew while we waited: the one there now
    }
    error_ = EBUSY;
}

LockFile::~LockFile() { release(); }

LockFile::LockFile(LockFile&& o) noexcept
    : path_(std::move(o.path_)), fd_(std::exchange(o.fd_, -1)), error_(o.error_) {}

LockFile& LockFile::operator=(LockFile&& o) noexcept {
    if (this != &o) {
        release();
        path_ = std::move(o.path_);
        fd_ = std::exchange(o.fd_, -1);
        error_ = o.error_;
    }
    return *this;
}

void LockFile::release() {
    if (fd_ < 0) return;
    // Still held, so nobody can be holding the file the name shows but us; closing lets go.
    if (is_at(fd_, path_)) ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

bool remove_if_unheld(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && is_at(fd, path)) removed = ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

}  // namespace rt::fs
