// A lock file beside a shared file ("<file>.LCK"): one station at a time holds it for a read-change-write of the
// file. The holder removes it when done, still holding it; a station that waited on it then finds the name gone or
// showing another file, and takes the one there now (a lock counts only on the file the name holds). So no lock
// file stays after a save, one left by a process that died (its flock died with it) goes with the next save or
// with the start-up's clean-up, and a removed file is never held by two.
#pragma once

#include <filesystem>

namespace rt::fs {

class LockFile {
public:
    // Waits for the lock on `path` (a Linux path), made with the installation's permissions when missing.
    explicit LockFile(std::filesystem::path path);
    ~LockFile();
    LockFile(LockFile&& o) noexcept;
    LockFile& operator=(LockFile&& o) noexcept;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    bool held() const { return fd_ >= 0; }
    // errno of the failure when not held (EBUSY when the name kept changing under us).
    int error() const { return error_; }
    // Removes the file and lets go now.
    void release();

private:
    std::filesystem::path path_;
    int fd_ = -1;
    int error_ = 0;
};

// Whether the open file is the one the path names now (not removed or replaced meanwhile).
bool is_at(int fd, const std::filesystem::path& path);

// Removes a file nobody holds (a lock file or a temporary file left by a process that ended; a file in use is held
// by its open-mode or lock-file lock), by the same rule; false when it is held or gone.
bool remove_if_unheld(const std::filesystem::path& path);

}  // namespace rt::fs
