// Helpers the backup and the restore share.
#pragma once

#include <map>
#include <string>

#include "archive/archive_ui.hpp"
#include "catalog/opener.hpp"
#include "runtime/dbf/osfile.hpp"

namespace hr::arc {

// The text of a DOS error code as the screens show it.
std::string error_text(int code);
// The Linux path of a Windows path ("" when it cannot be mapped).
std::string native_of(const std::string& win_path);
// Opens a file for reading with its exclusive open-mode lock (nobody else has it open); 0 or the DOS code (32
// when another holds it).
int open_locked(const std::string& win_path, rt::dbf::OsFile& out);
// Closes the tables of this process that lie in the folder.
void close_tables_in(const std::string& folder);

// The folder markers of one run, released on every way out.
class Markers {
public:
    ~Markers() { release(); }
    bool held(const std::string& folder) const { return held_.count(key(folder)) != 0; }
    bool take(const std::string& folder);
    void release();

private:
    static std::string key(const std::string& folder);
    std::map<std::string, PathLock> held_;
};

// The folder as a path prefix ("" stays the current folder).
std::string folder_prefix(const std::string& folder);

}  // namespace hr::arc
