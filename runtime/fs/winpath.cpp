/*
 * Takes path text apart and rebuilds it, returning new strings and keeping no state. One backward
 * scan fixes where the file name begins; splitting and extension changes cut there, so a dot in a
 * folder name is not taken for an extension.
 */
#include "runtime/fs/winpath.hpp"

namespace rt::fs {

namespace {
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool has_drive(std::string_view p) { return p.size() >= 2 && p[1] == ':' && is_ascii_letter(p[0]); }
// Position just after the folder part: after the last separator, or after "C:".
std::size_t name_start(std::string_view p) {
    // i stands one past the character tested, so the unsigned count stops at 0. A separator
    // outranks the drive: "C:\A\B" gives 5, "C:B" gives 2.
    for (std::size_t i = p.size(); i > 0; --i)
        if (is_separator(p[i - 1])) return i;
    return has_drive(p) ? 2 : 0;
}
}  // namespace

std::optional<char> drive_letter(std::string_view path) {
    if (!has_drive(path)) return std::nullopt;
    char c = path[0];
    // has_drive() let only ASCII letters through, so anything from 'a' up is lower case.
    return c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string with_backslash(std::string_view folder) {
    std::string s(folder);
    if (!s.empty() && !is_separator(s.back()) && s.back() != ':') s += '\\';
    return s;
}

std::string without_backslash(std::string_view folder) {
    // The root ("\" or "C:\") keeps its separator.
    std::size_t root = 0;
    // root is the length that must survive: "C:\\" shrinks from 4 characters to 3, "\\" from 2 to
    // 1.
    if (has_drive(folder))
        root = folder.size() > 2 && is_separator(folder[2]) ? 3 : 2;
    else if (!folder.empty() && is_separator(folder[0]))
        root = 1;
    std::size_t n = folder.size();
    while (n > root && is_separator(folder[n - 1])) --n;
    return std::string(folder.substr(0, n));
}

std::string join(std::string_view folder, std::string_view name) {
    // The empty folder must leave here, since s.back() below needs a character.
    if (folder.empty() || (folder.size() == 2 && has_drive(folder))) return std::string(folder) + std::string(name);
    std::string s(folder);
    bool folder_sep = is_separator(s.back());
    bool name_sep = !name.empty() && is_separator(name.front());
    if (folder_sep && name_sep)
        name.remove_prefix(1);
    else if (!folder_sep && !name_sep)
        s += '\\';
    s += name;
    return s;
}

PathParts split_path(std::string_view path) {
    PathParts parts;
    std::size_t at = name_start(path);
    parts.folder = std::string(path.substr(0, at));
    parts.name = std::string(path.substr(at));
    // A final dot, as in "A.", gives the same empty extension as no dot at all.
    std::size_t dot = parts.name.rfind('.');
    if (dot == std::string::npos) {
        parts.stem = parts.name;
    } else {
        parts.stem = parts.name.substr(0, dot);
        parts.extension = parts.name.substr(dot + 1);
    }
    return parts;
}

std::string folder_part(std::string_view path) { return std::string(path.substr(0, name_start(path))); }
std::string file_part(std::string_view path) { return std::string(path.substr(name_start(path))); }
std::string extension_of(std::string_view path) { return split_path(path).extension; }

std::string change_extension(std::string_view path, std::string_view ext) {
    std::size_t at = name_start(path);
    std::string_view name = path.substr(at);
    std::size_t dot = name.rfind('.');
    // dot counts from the start of the name, hence at + dot: "\A\X.DBF" keeps 3 + 1 characters.
    std::string s(path.substr(0, dot == std::string_view::npos ? path.size() : at + dot));
    if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
    if (!ext.empty()) {
        s += '.';
        s += ext;
    }
    return s;
}

}  // namespace rt::fs
