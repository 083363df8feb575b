// A file descriptor with the operations the table layer needs: positioned reads and writes, the whole-file open-mode
// lock (flock) and byte-range locks on the open file description (F_OFD_SETLK), which exclude the classic POSIX locks
// of other programs and survive the closing of other descriptors of the same file.
//
// On a network file system a Linux client turns flock() into a lock of the whole file in the byte-range scheme,
// which would conflict with every record and append lock. There the open-mode lock is a byte-range lock on one byte
// beyond every other lock (kOpenModeLockByte) instead; on a local disk it stays the flock the other programs see.
// DOVUR_NETWORK_LOCKS=1 (or 0) forces the one or the other, for a file system not recognised and for programs
// running on the file server itself beside network clients (docs/network.md).
#pragma once

#include <cstdint>
#include <string>

namespace rt::dbf {

// Open-mode lock byte on a network file system: above the records' and indexes' locks (1,000,000,000 to
// 2,000,000,001), below the crash state's slot locks (2^40).
inline constexpr std::uint64_t kOpenModeLockByte = 3000000000ull;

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

    // Whole-file open-mode lock without waiting; false when another holder conflicts. Taken again it changes to the
    // kind asked for.
    bool try_flock(bool exclusive);
    // True when open-mode locks of this file are byte-range locks (a network file system, or forced).
    bool network_locks() const;
    // Byte-range lock on this open file description. wait=false fails at once on conflict.
    bool lock_range(std::uint64_t off, std::uint64_t len, bool exclusive, bool wait);
    // The same, waiting up to `limit_us` microseconds for it. On a local disk the wait is the kernel's, which hands
    // the lock over the moment it is free (a timer signal of the thread's own cuts it off); a network client would
    // poll its server for such a wait, so there it is asked for again and again, at growing intervals.
    bool lock_range_within(std::uint64_t off, std::uint64_t len, bool exclusive, std::uint64_t limit_us);
    void unlock_range(std::uint64_t off, std::uint64_t len);
    // True when another open file description holds a conflicting lock on the range.
    bool range_locked_by_other(std::uint64_t off, std::uint64_t len, bool exclusive) const;

    // System calls made through this layer by the whole process (opens, reads, writes, stats, locks): a test counts
    // them to see that a pass over the records asks the file system nothing per record.
    static std::uint64_t calls();

private:
    int fd_ = -1;
    int lock_fd_ = -1;      // network open-mode lock on a read-only file: a writable descriptor of its own
    mutable int net_ = -1;  // network_locks(), learnt once
    bool writable_ = false;
    std::string path_;
};

}  // namespace rt::dbf
