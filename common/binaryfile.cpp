#include "common/binaryfile.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "runtime/format/strings.hpp"
#include "runtime/fs/error.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

namespace {

using rt::fmt::trim_blanks;

int errno_code() { return errno == EBADF ? rt::fs::dos::invalid_handle : rt::fs::dos_from_errno(errno); }

}  // namespace

BINARYFILE::~BINARYFILE() {
    if (handle_ >= 0) ::close(handle_);
}

// The spelling given is kept: a new file gets it, and an existing one is found by it first (then in any case).
void BINARYFILE::FILENAME(std::string_view name) { filename_ = trim_blanks(name); }

bool BINARYFILE::CREATE(std::string_view name, int /*attribute*/) {
    if (is_open()) return false;
    FILENAME(name);
    std::error_code ec;
    rt::fs::Fd fd = rt::fs::open_file(filename_, rt::fs::Access::read_write, rt::fs::Disposition::create_always, ec);
    error_ = ec ? rt::fs::dos_code(ec) : 0;
    handle_ = fd ? fd.release() : -1;
    position_ = 0;
    reset_transfer();
    return handle_ >= 0 && error_ == 0;
}

bool BINARYFILE::OPEN(std::string_view name, int mode) {
    if (is_open()) return false;
    FILENAME(name);
    rt::fs::Access access = (mode & 3) == 1   ? rt::fs::Access::write
                            : (mode & 3) == 2 ? rt::fs::Access::read_write
                                              : rt::fs::Access::read;
    std::error_code ec;
    rt::fs::Fd fd = rt::fs::open_file(filename_, access, rt::fs::Disposition::open_existing, ec);
    error_ = ec ? rt::fs::dos_code(ec) : 0;
    handle_ = fd ? fd.release() : -1;
    position_ = 0;
    reset_transfer();
    return handle_ >= 0 && error_ == 0;
}

bool BINARYFILE::APPEND(std::string_view name) {
    if (is_open()) return false;
    if (!rt::fs::file_exists(trim_blanks(name))) return CREATE(name);
    return OPEN(name, 1) && SEEK(0, 2);
}

bool BINARYFILE::SEEK(std::int64_t offset, int origin) {
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(handle_, static_cast<off_t>(offset), whence);
    reset_transfer();
    if (r < 0) {
        error_ = errno_code();
        return false;
    }
    error_ = 0;
    position_ = r;
    return true;
}

bool BINARYFILE::READ(std::int64_t n) {
    reset_transfer();
    if (n < 0) n = 0;
    std::string buf(static_cast<std::size_t>(n), '\0');
    std::size_t got = 0;
    error_ = 0;
    while (got < buf.size()) {
        ssize_t r = ::read(handle_, buf.data() + got, buf.size() - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            error_ = errno_code();
            break;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    buf.resize(got);
    buffer_ = std::move(buf);
    count_ = static_cast<std::int64_t>(got);
    position_ += count_;
    return error_ == 0 && count_ == n;
}

bool BINARYFILE::WRITE(std::string_view text) {
    reset_transfer();
    std::size_t done = 0;
    error_ = 0;
    while (done < text.size()) {
        ssize_t r = ::write(handle_, text.data() + done, text.size() - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            error_ = errno_code();
            break;
        }
        done += static_cast<std::size_t>(r);
    }
    count_ = static_cast<std::int64_t>(done);
    position_ += count_;
    return error_ == 0 && done == text.size();
}

bool BINARYFILE::CLOSE() {
    if (!is_open()) {
        error_ = rt::fs::dos::invalid_handle;
        return false;
    }
    int r = ::close(handle_);
    error_ = r == 0 ? 0 : errno_code();
    handle_ = -1;
    position_ = 0;
    reset_transfer();
    return r == 0;
}

bool BINARYFILE::ERASE() {
    if (is_open()) CLOSE();
    if (!rt::fs::file_exists(filename_)) {
        error_ = 0;
        return true;
    }
    std::error_code ec;
    rt::fs::erase_file(filename_, ec);
    error_ = ec ? rt::fs::dos_code(ec) : 0;
    return !ec || !rt::fs::file_exists(filename_);
}

std::shared_ptr<BINARYFILE> FILENEW() { return std::make_shared<BINARYFILE>(); }

}  // namespace hr
