// A file descriptor with the operations the table layer needs: positioned reads and writes, the whole-file open-mode
// lock (flock) and byte-range locks on the open file description (F_OFD_SETLK), which exclude the classic POSIX locks
// of other programs and survive the closing of other descriptors of the same file.
#pragma once

#include <cstdint>
#include <string>

namespace rt::dbf {

class OsFile {
public:
    OsFile() = default;
    ~OsFile();
    OsFile(OsFile&& o) noexcept;
    OsFile& operator=(OsFile&& o) noexcept;
    OsFile(const OsFile&) = delete;
    OsFile& operator=(const OsFile&) = delete;

    // Opens an existing file; throws DbError (Open) with the DOS code.
    static OsFile open(const std::string& path, bool writable);
    // Creates a new file; exclusive fails when it exists (DOS 80), otherwise it is truncated.
    static OsFile create(const std::string& path, bool exclusive);

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    bool writable() const { return writable_; }
    void close();

    // Reads up to n bytes at off; returns the count read (short only at end of file).
    std::size_t read_at(std::uint64_t off, void* buf, std::size_t n) const;
    // Reads exactly n bytes or throws a damaged-file error naming the file.
    void read_exact(std::uint64_t off, void* buf, std::size_t n) const;
    void write_at(std::uint64_t off, const void* buf, std::size_t n);
    std::uint64_t size() const;
    void truncate(std::uint64_t n);
    void sync();

    // Whole-file open-mode lock without waiting; false when another holder conflicts.
    bool try_flock(bool exclusive);
    // Byte-range lock on this open file description. wait=false fails at once on conflict.
    bool lock_range(std::uint64_t off, std::uint64_t len, bool exclusive, bool wait);
    void unlock_range(std::uint64_t off, std::uint64_t len);
    // True when another open file description holds a conflicting lock on the range.
    bool range_locked_by_other(std::uint64_t off, std::uint64_t len, bool exclusive) const;

private:
    int fd_ = -1;
    bool writable_ = false;
    std::string path_;
};

}  // namespace rt::dbf
