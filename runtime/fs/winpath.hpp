// Text helpers for the Windows-style paths the system passes around ("\TQ\INSTAL\", "C:\ARCH\KADRY.000",
// "UZ.DBF"). Pure string work on code page 852 text: nothing here touches the disk. Both "\" and "/" count as
// separators; a drive is a letter followed by ":". No trimming: callers trim padded field values themselves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt::fs {

inline bool is_separator(char c) { return c == '\\' || c == '/'; }

// "C:..." -> 'C' (upper case); no drive -> nullopt.
std::optional<char> drive_letter(std::string_view path);

// Adds "\" unless the path is empty or already ends in "\", "/" or ":" ("C:" stays a drive reference).
std::string with_backslash(std::string_view folder);
// Removes final separators, but keeps a lone "\" and "C:\" (the roots).
std::string without_backslash(std::string_view folder);

// Folder + name with exactly one separator between them: ("\TQ\INSTAL", "UZ.DBF") and ("\TQ\INSTAL\", "UZ.DBF")
// both give "\TQ\INSTAL\UZ.DBF"; an empty folder or a bare drive "C:" is joined without one.
std::string join(std::string_view folder, std::string_view name);

// The parts of a path: folder (up to and including the last separator, or the drive "C:"), the file name after it,
// and the file name split at its last "." into stem and extension (without the dot). "\TQ\KADRY.000" gives
// {"\TQ\", "KADRY.000", "KADRY", "000"}; a name without "." has an empty extension; a leading-dot name (".X") has
// stem "" and extension "X".
struct PathParts {
    std::string folder;
    std::string name;
    std::string stem;
    std::string extension;
};
PathParts split_path(std::string_view path);
std::string folder_part(std::string_view path);
std::string file_part(std::string_view path);
std::string extension_of(std::string_view path);

// Replaces the extension of the file name (or adds it when there is none); ext may be given with or without its
// dot; an empty ext removes the extension. ("\A\X.DBF", "NTX") -> "\A\X.NTX".
std::string change_extension(std::string_view path, std::string_view ext);

}  // namespace rt::fs
