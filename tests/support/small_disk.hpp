// A small disk for the tests of a full disk: a tmpfs of a given size on a fresh folder, mounted in a mount namespace
// of the test process's own (nothing shows outside it, and nothing stays mounted when the test process ends, however
// it ends). Needs the right to mount (root, or a container that grants it); without it ready() is false and the
// test skips itself.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "runtime/fs/paths.hpp"
#include "support/test_support.hpp"

namespace testsupport {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes) {
        dir_ = tmp_.path() / "disk";
        std::filesystem::create_directory(dir_);
        if (!own_namespace()) return;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        ready_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (ready_) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ready() const { return ready_; }
    const std::filesystem::path& path() const { return dir_; }

    // The disk as a drive of the Windows paths ('E' for "E:\\...").
    void map_as(char drive) const {
        auto map = rt::fs::drive_map();
        map.drives[drive] = dir_;
        rt::fs::set_drive_map(map);
    }

    // Fills the disk to its last byte with the file FILLER (and gives the room back with empty()).
    void fill() const {
        std::FILE* f = std::fopen((dir_ / "FILLER").c_str(), "ab");
        if (!f) return;
        static const std::string block(4096, 'F');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {}
        std::fflush(f);
        while (std::fwrite(block.data(), 1, 1, f) == 1 && std::fflush(f) == 0) {}
        std::fclose(f);
    }
    void empty() const {
        std::error_code ec;
        std::filesystem::remove(dir_ / "FILLER", ec);
    }

private:
    // Once per process: mounts made here stay in it, and none travels back to the host's tree.
    static bool own_namespace() {
        static const bool done = [] {
            if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0) return false;
            return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        }();
        return done;
    }

    TempDir tmp_;
    std::filesystem::path dir_;
    bool ready_ = false;
};

}  // namespace testsupport
