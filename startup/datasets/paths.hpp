// The small path functions used across the system. Paths keep their Windows form; only the runtime's path layer
// maps them onto Linux folders, and none of these changes the process's current folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hr {

// Trimmed path with "\" added unless it is empty or ends in "\" or ":".
std::string PATHSLASH(std::string_view path);
// Trimmed path without a final "\".
std::string PATHNOTSLASH(std::string_view path);
// The folder exists (an empty path: the current folder, true).
bool PATHEXIST(std::string_view path);
// Makes every missing folder of the path; false when one cannot be made.
bool PATHPREPARE(std::string_view path);
// A probe file can be created exclusively in the folder and deleted again.
bool PATHACCESIBLE(std::string_view path);
// Check of the field being read: "\" added to its path, and with `check` the folder must be accessible.
bool SPR_SC(bool check);
// Upper-case first letter of the path when it is a letter, else the default drive.
std::string DRIVENAME(std::string_view path);
// Drives are the path layer's drive folders: writable when a file can be created in the folder, readable when it
// exists and can be listed (A and B like any other).
bool ISWRITEABLE(std::string_view drive);
bool ISREADABLE(std::string_view drive);

// The module's short name with a suffix, cut to 8 characters (trailing blanks of the short name go behind the
// suffix, the result is trimmed on the right).
std::string cut_to_8(std::string_view short_name, std::string_view suffix);
std::string PATHDEF();
std::string PATHDIR(int n = 0);
std::string PATHPASW();
std::string PATHMEM(std::string_view data_class);

// The parts of the path from the last to the first.
std::vector<std::string> PATHTODIR(std::string_view path);
std::string EXTRACTPATH(std::string_view path);
std::string EXTRACTFILE(std::string_view path);
std::string EXTRACTNAME(std::string_view name);
std::string EXTRACTEXT(std::string_view name);
std::string PATHFILE(std::string_view folder, std::string_view file, bool add_slash);

}  // namespace hr
