// The system names its files with Windows paths ("\TQ\INSTAL\", "\TQ\KADPLA\PRACOW.DBF", "C:\ARCH\KADRY.000",
// "", ".\", "kadryup.mem"); this is where they become Linux paths. All file access in the system goes through it.
//
// Drives. One root folder holds the drives: drive X is the folder <root>/X (the upper-case letter), unless the
// drive map names another folder for it. A path that starts with "\" and has no drive is on the default drive
// (C unless configured). "C:NAME" (drive-relative) is taken as "C:\NAME": there is no per-drive current folder.
// The root is, in this order: the environment variable <NAME>_ROOT, $XDG_DATA_HOME/<name>/root,
// ~/.local/share/<name>/root, where <name> is the program's (set_program_name); code and tests replace it with
// set_root() or set_drive_map().
//
// Relative paths ("", ".\", "KD_ZAS.DBF", "S_PRACY\X.PRN") start at the process's current folder.
//
// Syntax. "\" and "/" are both separators; runs of separators count as one (so "\\server\share" is not a network
// path); "." is skipped and ".." goes up a level, both before anything is looked up, as Windows does. Trailing
// blanks of the whole path and trailing blanks and dots of each component are dropped, as Windows drops them
// ("PRACOW.DBF   " and "KADRY." name "PRACOW.DBF" and "KADRY"). A component that is empty after that, or holds a
// control character or one of * ? < > | " :, is an invalid name (123).
//
// "..". A path may not climb above its root: for a drive path the drive's folder; for a relative path the drive
// folder holding the current folder, or the current folder itself when that lies outside every drive. Such a
// path is refused with 5 (access denied). Symbolic links inside the tree are followed as they are.
//
// Names on disk. Names are stored in UTF-8 (code page 852 names converted with cp852_to_utf8), so the files
// are readable from the rest of the desktop. Each existing component is found case-insensitively, comparing
// code page 852 upper case (ASCII and Polish letters): the exact name is tried first with one stat; only when it
// is missing is the folder read. When several names match, the exact-case one wins, else the first in byte order
// of the on-disk names. A name on disk that does not convert to code page 852 and back to the same bytes (not
// UTF-8, or characters code page 852 lacks) cannot be named by the system and is never matched or listed.
// Components that do not exist keep the spelling the caller gave: that is the name a new file or folder gets.
//
// Devices. A last component named NUL, CON, PRN, AUX, COM1-COM9 or LPT1-LPT9 (any case, any extension) is a
// device, never a file of that name: NUL is the null device (/dev/null: writes vanish, reads are empty; it cannot
// be erased or renamed), the others are refused with 5. A caller that sends them somewhere (the print
// destinations) recognises them with device_of() and maps them before coming here.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace rt::fs {

struct DriveMap {
    std::filesystem::path root;                    // drive X is root/X unless `drives` names it
    char default_drive = 'C';                      // the drive of "\..." paths
    std::map<char, std::filesystem::path> drives;  // per-drive folders, keyed by upper-case letter
};

// The program's name as its folders and environment variables spell it (lower case; the variables upper-case it):
// the drive root above, the registry file of runtime/platform. The program sets it at start-up, before the first
// path is mapped; until then it is "xbase".
void set_program_name(std::string name);
std::string program_name();
// The environment variable <NAME>_<what> of the program (program_env("ROOT") is "DOVUR_ROOT" for "dovur").
std::string program_env(std::string_view what);

// The map built from the environment (see above). Does not change the current one.
DriveMap default_drive_map();
// The current map (a copy). Built from the environment on first use.
DriveMap drive_map();
// Replaces the map. Relative folders are made absolute against the current folder now; letters are upper-cased.
// Throws std::invalid_argument for a default drive or a map key that is not a letter.
void set_drive_map(DriveMap map);
// Forgets the map: the next use builds it from the environment again, as in a fresh process.
void reset_drive_map();
// Replaces only the root.
void set_root(const std::filesystem::path& root);
// The Linux folder of "X:\" for a letter A-Z (either case). Throws std::invalid_argument for anything else.
std::filesystem::path drive_folder(char letter);

// The outcome of mapping one path.
struct Resolved {
    std::filesystem::path native;  // existing components as found on disk, the rest as given (UTF-8)
    bool exists = false;           // the whole path exists (stat follows links)
    bool is_dir = false;           // ... and is a folder
    bool parent_exists = false;    // the folder that holds (or would hold) the last component exists
    bool device = false;           // the null device (NUL)
    // The DOS code for "this is missing": 2 when only the last component is missing, 3 when a folder is.
    int missing_code() const;
};

// Maps a Windows path onto the Linux tree. Missing components are not an error; a path that leaves its root
// (5), an invalid name (123), or a folder that cannot be searched (5) are.
Resolved resolve(std::string_view win_path);
Resolved resolve(std::string_view win_path, std::error_code& ec);
// resolve(win_path).native.
std::filesystem::path native_path(std::string_view win_path);
// The device a path names ("LPT1" for "C:\\X\\lpt1.txt"), upper case; nullopt for anything else.
std::optional<std::string> device_of(std::string_view win_path);

// The Windows form of a Linux path that lies in a drive folder ("C:\TQ\KADPLA\PRACOW.DBF", "C:\" for the drive's
// folder itself), in code page 852; nullopt for a path outside every drive or with a name code page 852 lacks.
// Override folders are checked before the root's letters.
std::optional<std::string> windows_path(const std::filesystem::path& native);

// The current folder: in Windows form (nullopt when it lies outside every drive), its drive (the default drive
// when outside), and changing it (3 when the folder does not exist).
std::optional<std::string> current_dir();
char current_drive();
void change_dir(std::string_view win_path);
bool change_dir(std::string_view win_path, std::error_code& ec);

}  // namespace rt::fs
