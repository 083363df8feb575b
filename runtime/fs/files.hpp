// The file toolkit over Windows paths (see paths.hpp for how a path is mapped). Every operation comes in two
// forms: one throws FsError carrying the DOS-style code and the file name as given; the other takes a
// std::error_code& (category dos_category(), value the DOS code) and never throws for file errors.
//
// Codes: 2 the file is missing, 3 a folder of the path is missing (or is a file), 5 access denied (also a
// folder where a file is expected, and a folder that is not empty), 80 the target exists, 112 disk full,
// 123 invalid name, 16 removing the current folder, 17 renaming across file systems.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "runtime/fs/error.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/fs/permissions.hpp"

namespace rt::fs {

// Writes every byte (short writes and interruptions retried); false with errno set when a write fails.
bool write_all(int fd, std::string_view bytes);

// An open file descriptor, closed when the object goes away.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { close(); }
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }
    // Closes now; false (with errno set) when close() reported an error (e.g. a delayed write failure).
    bool close();

private:
    int fd_ = -1;
};

enum class Access { read, write, read_write };
enum class Disposition {
    open_existing,  // 2/3 when missing
    create_new,     // 80 when it exists (O_EXCL: lock, marker and temporary files)
    create_always,  // created or truncated
    open_always     // opened, created when missing
};
// Opens (or creates, with the name as given) a file; never a folder (5). Close-on-exec.
Fd open_file(std::string_view win_path, Access access, Disposition disposition);
Fd open_file(std::string_view win_path, Access access, Disposition disposition, std::error_code& ec);
// open_file(path, read_write, create_new).
Fd create_exclusive(std::string_view win_path);
Fd create_exclusive(std::string_view win_path, std::error_code& ec);

// Whether the path names an existing file (anything but a folder) / an existing folder. Never throw: a path that
// cannot be mapped or searched gives false.
bool file_exists(std::string_view win_path) noexcept;
bool dir_exists(std::string_view win_path) noexcept;

// Local date and time of a file's last change.
struct FileStamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::time_t time = 0;
};
FileStamp stamp_of(std::time_t t);

// Size of a file in bytes (5 for a folder).
std::uintmax_t file_size(std::string_view win_path);
std::uintmax_t file_size(std::string_view win_path, std::error_code& ec);
// When a file or folder last changed.
FileStamp modified(std::string_view win_path);
FileStamp modified(std::string_view win_path, std::error_code& ec);

// Directory listing. The pattern is a folder followed by a DOS mask ("\TQ\INSTAL\L*.DBF", "POD????.MEM",
// "C:\ARCH\*.*"); a pattern ending in a separator, or an empty one, lists everything ("*"). Names come back in code
// page 852, sorted as Windows lists them (by upper-case name); "." and ".." are never listed, nor names the
// system cannot spell (see paths.hpp), nor dangling links. A missing folder is 3; no match is an empty list.
struct DirEntry {
    std::string name;
    bool is_dir = false;
    std::uintmax_t size = 0;  // 0 for folders
    FileStamp modified;
};
struct ListOptions {
    bool files = true;
    bool dirs = false;
};
std::vector<DirEntry> list_dir(std::string_view win_pattern, ListOptions options = {});
std::vector<DirEntry> list_dir(std::string_view win_pattern, ListOptions options, std::error_code& ec);

// Deletes a file (5 for a folder).
void erase_file(std::string_view win_path);
bool erase_file(std::string_view win_path, std::error_code& ec);

enum class Overwrite { no, yes };
// Renames or moves a file or folder. An existing target is never replaced unless asked (80), and a folder never
// (5). Changing only the case of a name ("a.dbf" -> "A.DBF") renames the file in place.
void rename_file(std::string_view from, std::string_view to, Overwrite overwrite = Overwrite::no);
bool rename_file(std::string_view from, std::string_view to, Overwrite overwrite, std::error_code& ec);
// Copies a file with its modification time; the copy has the permissions of the file it replaces, else the
// installation's (permissions.hpp). The copy is written to a temporary file in the target folder and renamed into
// place, so a failed copy (disk full) never leaves a half-written or truncated target. Same rule as rename for an
// existing target.
void copy_file(std::string_view from, std::string_view to, Overwrite overwrite = Overwrite::no);
bool copy_file(std::string_view from, std::string_view to, Overwrite overwrite, std::error_code& ec);

// A temporary file: created exclusively under a unique name (prefix + process id + "_" + a counter + extension),
// erased when the object goes away unless keep() was called.
class TempFile {
public:
    TempFile() = default;
    TempFile(std::string win_path, std::filesystem::path native, Fd fd)
        : win_path_(std::move(win_path)), native_(std::move(native)), fd_(std::move(fd)) {}
    ~TempFile();
    TempFile(TempFile&& o) noexcept;
    TempFile& operator=(TempFile&& o) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return win_path_; }  // folder + the generated name, Windows form
    std::string name() const;                              // the generated name alone
    const std::filesystem::path& native() const { return native_; }
    Fd& fd() { return fd_; }
    void keep() { keep_ = true; }
    // Closes and erases now.
    void remove();

private:
    std::string win_path_;
    std::filesystem::path native_;
    Fd fd_;
    bool keep_ = false;
};
// Creates the file in `folder` ("" is the current folder). 3 when the folder is missing.
TempFile make_temp_file(std::string_view folder, std::string_view prefix = "$", std::string_view extension = ".TMP");
TempFile make_temp_file(std::string_view folder, std::string_view prefix, std::string_view extension,
                        std::error_code& ec);
// The process id in a temporary name of the system's form: "$", up to two letters, the id, "_", a counter and an
// extension ("$1234_5.TMP", "$I1234_0.NTX", "$ps1234_2.prn"); nullopt for any other name.
std::optional<long> temp_name_pid(std::string_view name);
// Whether a process of that id runs on this machine.
bool process_runs(long pid);
// Whether the folder or file lies on a network file system (NFS, SMB): processes of other machines use it too.
bool on_network_file_system(const std::filesystem::path& native);

// Free bytes for this user on the file system holding the path (its nearest existing folder). 15 when not even
// the drive's folder exists.
std::uintmax_t free_space(std::string_view win_path);
std::uintmax_t free_space(std::string_view win_path, std::error_code& ec);

// Makes one folder (3 when its parent is missing, 80 when it exists).
void make_dir(std::string_view win_path);
bool make_dir(std::string_view win_path, std::error_code& ec);
// Makes every missing folder of the path, each with the name as given (an existing one is fine; a file in the way
// is 3, or 80 for the last component). The root's drive folder is made when missing; a folder that the drive map
// names is not (3): it may be an unmounted medium.
void make_dirs(std::string_view win_path);
bool make_dirs(std::string_view win_path, std::error_code& ec);
// Removes an empty folder (5 when not empty or a drive's own folder, 16 for the current folder, 2/3 when missing
// or a file).
void remove_dir(std::string_view win_path);
bool remove_dir(std::string_view win_path, std::error_code& ec);

}  // namespace rt::fs
