// What the program makes on disk takes the installation's permissions, never the umask alone: the users of one
// installation (its owner, or a shared group) must be able to use every file any of them made, and nobody else
// may read them. The installation's permissions are those of the root folder of the drives (paths.hpp), as the
// installer left it: folders as the root (0750, or 2770 for a shared group), files the same without the execute
// bits (0640, 0660). Where the root does not exist (a tool run outside any installation), what the umask leaves.
//
// Every file of the program is created here (create_native) or through the toolkit that calls it (files.hpp,
// the table and index layers); a file another library writes gets its permissions afterwards (give_permissions).
// A file that is replaced keeps the permissions of the one it replaces.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace rt::fs {

struct Permissions {
    mode_t file = 0;    // 0: what the umask leaves of 0666
    mode_t folder = 0;  // 0: what the umask leaves of 0777
};
// Read from the root folder at every call (an installation's mode may be changed while a program runs).
Permissions installation_permissions();
// Fixed permissions in place of the root's (tests); nullopt goes back to the root's.
void set_installation_permissions(std::optional<Permissions> p);

// open(2) of a Linux path with O_CREAT and O_CLOEXEC added: a file this call makes gets the installation's
// permissions, a file that was there keeps its own. -1 with errno as open(2) sets it.
int create_native(const std::filesystem::path& path, int flags);
// A file made by other means (a library that writes its own file, mkstemp): the permissions of `replaced` when
// that exists, else the installation's. False with errno when they could not be set.
bool give_permissions(const std::filesystem::path& file, const std::filesystem::path& replaced = {});
bool give_permissions(int fd, const std::filesystem::path& replaced = {});
// A folder made by other means: the installation's permissions for folders.
bool give_folder_permissions(const std::filesystem::path& folder);

}  // namespace rt::fs
