/*
 * Carries paths and texts between this machine's form (UTF-8, "/" paths) and the system's form
 * (code page 852, drive paths). The result of output_path remembers the drive it had to add, and
 * shown uses that to name the real folder in messages. A PrintTarget chooses the print's name when
 * it is made; the caller prints under that name and then calls finish, which copies a temporary
 * print to its target. Apart from these, output_text makes a value fit on one line of a listing.
 */
#include "commands.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "file_output.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/errors/errorsys.hpp"

namespace xbtool {

using rt::operator""_cp;

OutputPath output_path(const std::string& arg) {
    OutputPath out;
    if (arg.empty() || arg.front() != '/') {
        out.path = rt::utf8_to_cp852(arg);
        return out;
    }
    const std::filesystem::path p(arg);
    const std::filesystem::path folder = p.parent_path();
    const std::string name = rt::utf8_to_cp852(p.filename().string());
    if (auto win = rt::fs::windows_path(folder)) {
        std::string w = *win;
        if (!w.empty() && w.back() != '\\') w += '\\';
        out.path = w + name;
        return out;
    }
    // A letter no drive uses: not in the map and no folder of its name under the root.
    rt::fs::DriveMap map = rt::fs::drive_map();
    // Letters are tried from Z down to D. For "/home/x/ZUA" with Z free, the folder "/home/x"
    // becomes "Z:\" and the path "Z:\ZUA". The map is a local copy until set_drive_map puts it in
    // force.
    for (char letter = 'Z'; letter >= 'D'; --letter) {
        std::error_code ec;
        if (map.drives.count(letter) != 0 || std::filesystem::exists(map.root / std::string(1, letter), ec)) continue;
        map.drives[letter] = folder;
        rt::fs::set_drive_map(map);
        out.drive = std::string(1, letter) + ":\\";
        out.folder = folder.string();
        out.path = out.drive + name;
        return out;
    }
    // With no letter free the path stays as given, merely converted.
    out.path = rt::utf8_to_cp852(arg);
    return out;
}

// name_ is copied from path_, since the parameter has been moved from by then; path_ must
// therefore stay declared before name_.
PrintTarget::PrintTarget(std::string path) : path_(std::move(path)), name_(path_) {
    if (path_.find_first_of("\\/:") == std::string::npos) return;
    temp_ = rt::fs::make_temp_file("", "$XB", ".PRN");
    name_ = temp_->name();
}

bool PrintTarget::finish(const OutputPath& where) {
    // Without a temporary file the print was written under its final name already.
    if (!temp_) return true;
    std::error_code ec;
    if (rt::fs::copy_file(temp_->path(), path_, rt::fs::Overwrite::yes, ec)) return true;
    // the cause as the program's error box gives it (a full disk named)
    const std::string why = hr::ERRDOSDESC(ec.value());
    std::printf("%s\n", where.shown("Nie można zapisać wydruku w zbiorze "_cp + path_).c_str());
    if (!why.empty()) std::printf("%s\n", rt::cp852_to_utf8(why).c_str());
    return false;
}

std::string OutputPath::shown(std::string_view message) const {
    std::string text = rt::cp852_to_utf8(message);
    if (drive.empty()) return text;
    const std::string real = folder + (folder.ends_with('/') ? "" : "/");
    // The search goes on behind the inserted folder, so the new text is not searched again. With
    // "Z:\" standing for "/home/x", "Z:\ZUA.xml" becomes "/home/x/ZUA.xml".
    for (std::size_t at = 0; (at = text.find(drive, at)) != std::string::npos; at += real.size())
        text.replace(at, drive.size(), real);
    return text;
}

// Tabs and line ends are escaped so that a value cannot break a listing of tab-separated columns,
// and the backslash is doubled to keep the escapes unambiguous. A byte 01 comes out as "\x01".
std::string output_text(const std::string& cp852) {
    std::string out;
    out.reserve(cp852.size());
    for (char ch : cp852) {
        // As a signed char, a letter above 0x7F would be negative and pass for a control
        // character.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    return rt::cp852_to_utf8(out);
}

}  // namespace xbtool
