// Shared inside runtime/fs only: the parsed form of a path and the look-up of one name in a folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "runtime/fs/error.hpp"
#include "runtime/fs/paths.hpp"

namespace rt::fs::detail {

// A failure: the DOS code and, when it came from the system, errno.
struct Status {
    int dos = 0;
    int err = 0;
    bool about_target = false;  // of a rename or copy: the failure concerns the target, not the source
    explicit operator bool() const { return dos != 0; }
    static Status from_errno(int e) { return {dos_from_errno(e), e}; }
};

[[noreturn]] void throw_error(Status st, std::string_view operation, std::string_view file);
void set_error(std::error_code& ec, Status st);

// Code page 852 name -> the name on disk (UTF-8).
std::string to_disk_name(std::string_view cp852);
// The name on disk -> its code page 852 form, when the system can name it (see paths.hpp).
std::optional<std::string> from_disk_name(std::string_view disk);

struct Component {
    std::string name;      // code page 852, cleaned; or, for a literal, the name on disk
    bool literal = false;  // taken from the current folder: already a name on disk
};

// A path taken apart: the folder it starts from and the components below it, ".." already applied.
struct Plan {
    std::filesystem::path base;
    bool base_is_drive = false;     // base is a drive's folder (not the current folder)
    bool base_is_override = false;  // ... named in the drive map
    std::vector<Component> comps;
};
Status make_plan(std::string_view win_path, Plan& out);
Status resolve_plan(const Plan& plan, Resolved& out);
std::optional<std::string> device_name(std::string_view name);

enum class Lookup { found, missing, not_a_folder };
// Finds `cp852` in `dir` (exact name first, then a case-insensitive scan); the name on disk goes to `disk_name`.
Status find_entry(const std::filesystem::path& dir, std::string_view cp852, Lookup& result, std::string& disk_name);

}  // namespace rt::fs::detail
