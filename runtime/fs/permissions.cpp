#include "runtime/fs/permissions.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <mutex>
#include <string>

#include "runtime/fs/paths.hpp"
#include "runtime/state/state_reset.hpp"

namespace rt::fs {

namespace {

std::mutex g_fixed_mutex;
std::optional<Permissions> g_fixed;

}  // namespace

Permissions installation_permissions() {
    {
        std::lock_guard lock(g_fixed_mutex);
        if (g_fixed) return *g_fixed;
    }
    struct stat st {};
    if (::stat(drive_map().root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return {static_cast<mode_t>(st.st_mode & 0666), static_cast<mode_t>(st.st_mode & 07777)};
}

void set_installation_permissions(std::optional<Permissions> p) {
    std::lock_guard lock(g_fixed_mutex);
    g_fixed = p;
}

int create_native(const std::filesystem::path& path, int flags) {
    const mode_t mode = installation_permissions().file;
    auto made = [&](int fd) {
        // past the umask, which open() applied
        if (fd >= 0 && mode != 0) (void)::fchmod(fd, mode);
        return fd;
    };
    flags |= O_CREAT | O_CLOEXEC;
    if (flags & O_EXCL) return made(::open(path.c_str(), flags, mode != 0 ? mode : 0666));
    // Made here or there already: only a file made here takes the installation's permissions.
    for (int round = 0; round < 8; ++round) {
        const int fd = ::open(path.c_str(), flags | O_EXCL, mode != 0 ? mode : 0666);
        if (fd >= 0) return made(fd);
        if (errno != EEXIST) return -1;
        const int old = ::open(path.c_str(), flags & ~(O_CREAT | O_EXCL));
        if (old >= 0 || errno != ENOENT) return old;  // else removed meanwhile
    }
    // A link to nowhere stays "there" for O_EXCL and missing for the plain open: made through it.
    return ::open(path.c_str(), flags, mode != 0 ? mode : 0666);
}

namespace {

// The process's umask, read without changing it (another thread may create files meanwhile).
mode_t current_umask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

// The permissions (and the group) a file gets: the replaced file's, else the installation's, else the umask's.
struct Wanted {
    mode_t mode = 0;
    std::optional<gid_t> group;
};
Wanted wanted_for(const std::filesystem::path& replaced) {
    struct stat st {};
    if (!replaced.empty() && ::stat(replaced.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        Wanted w{static_cast<mode_t>(st.st_mode & 07777), std::nullopt};
        if (st.st_gid != ::getegid()) w.group = st.st_gid;
        return w;
    }
    const mode_t mode = installation_permissions().file;
    return {mode != 0 ? mode : static_cast<mode_t>(0666 & ~current_umask()), std::nullopt};
}

}  // namespace

bool give_permissions(int fd, const std::filesystem::path& replaced) {
    const Wanted w = wanted_for(replaced);
    if (w.group) (void)::fchown(fd, static_cast<uid_t>(-1), *w.group);  // a group we are not in is not given
    return ::fchmod(fd, w.mode) == 0;
}

bool give_permissions(const std::filesystem::path& file, const std::filesystem::path& replaced) {
    const Wanted w = wanted_for(replaced);
    if (w.group) (void)::chown(file.c_str(), static_cast<uid_t>(-1), *w.group);
    return ::chmod(file.c_str(), w.mode) == 0;
}

bool give_folder_permissions(const std::filesystem::path& folder) {
    const mode_t mode = installation_permissions().folder;
    return mode == 0 || ::chmod(folder.c_str(), mode) == 0;
}

namespace {

const rt::StateReset permissions_reset(
    "runtime: installation permissions", [] { set_installation_permissions(std::nullopt); }, rt::ResetStage::Runtime);

}  // namespace

}  // namespace rt::fs
