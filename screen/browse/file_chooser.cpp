// SZPERACZ: the file chooser that walks folders of the path layer.
#include <system_error>

#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/browse/browse.hpp"
#include "screen/browse/browse_internal.hpp"
#include "screen/dialogs/dialog.hpp"

namespace hr {

using rt::operator""_cp;
using namespace browse_detail;

namespace {

// "X:\...\" with the drive and a closing separator; a folder without a drive is on the current one.
std::string full_folder(std::string folder) {
    // One separator from here on, so the drive, root and parent tests look for the backslash
    // alone.
    for (auto& ch : folder)
        if (ch == '/') ch = '\\';
    // With the current folder "C:\DANE", "KADRY" becomes "C:\DANE\KADRY", while "\KADRY" only gets
    // the drive in front. An empty folder yields the current one.
    if (folder.size() < 2 || folder[1] != ':') {
        if (!folder.empty() && folder[0] == '\\') {
            folder = std::string(1, rt::fs::current_drive()) + ":" + folder;
        } else {
            std::string cur = rt::fs::current_dir().value_or(std::string(1, rt::fs::current_drive()) + ":\\");
            if (cur.empty() || cur.back() != '\\') cur += '\\';
            folder = cur + folder;
        }
    }
    // A bare "C:" means the root of that drive here, not its current folder.
    if (folder.size() == 2) folder += '\\';
    if (folder.back() != '\\') folder += '\\';
    return folder;
}

// Holds only for the result of full_folder, where the root is exactly "X:\", three characters.
bool is_root(const std::string& folder) { return folder.size() <= 3; }

std::string parent_of(const std::string& folder) {
    if (is_root(folder)) return folder;
    // The search starts before the closing separator: for "C:\A\B\" it starts at index 5, finds
    // the backslash at 4 and keeps "C:\A\".
    auto at = folder.rfind('\\', folder.size() - 2);
    return at == std::string::npos ? folder : folder.substr(0, at + 1);
}

}  // namespace

std::string SZPERACZ(rt::Console& c, std::string_view mask, std::string folder, bool resume) {
    BrowseModule& m = module();
    // The remembered folder wins over the argument, but only once a file has been picked before.
    if (resume && !m.last_folder.empty()) folder = m.last_folder;
    folder = full_folder(folder);
    const std::string pattern = mask.empty() ? std::string("*.*") : std::string(mask);
    for (;;) {
        std::error_code ec;
        auto dirs = rt::fs::list_dir(folder, {.files = false, .dirs = true}, ec);
        // A folder that can't be read counts as empty, so ".." still leads out of it.
        if (ec) dirs.clear();
        std::error_code ec2;
        auto files = rt::fs::list_dir(folder + pattern, {.files = true, .dirs = false}, ec2);
        if (ec2) files.clear();
        std::vector<std::string> labels;
        // labels, kind and names grow together: one index serves all three.
        std::vector<int> kind;  // 0 "..", 1 folder, 2 file
        std::vector<std::string> names;
        if (!is_root(folder)) {
            labels.push_back("..");
            kind.push_back(0);
            names.push_back("..");
        }
        for (const auto& d : dirs) {
            labels.push_back(d.name + "\\");
            kind.push_back(1);
            names.push_back(d.name);
        }
        for (const auto& f : files) {
            labels.push_back(f.name);
            kind.push_back(2);
            names.push_back(f.name);
        }
        const std::string title = "Katalog : "_cp + folder;
        // Only a root can be empty here, since other folders have at least "..".
        if (labels.empty()) {
            alert(c, title);
            return {};
        }
        const int choice = alert_list(c, title, labels, 1);
        // The choice counts from 1; zero or less means nothing was picked and gives an empty path.
        if (choice <= 0 || choice > static_cast<int>(labels.size())) return {};
        const auto i = static_cast<std::size_t>(choice - 1);
        if (kind[i] == 0) {
            folder = parent_of(folder);
        } else if (kind[i] == 1) {
            // The closing separator must stay, as parent_of and the joins with the pattern and the
            // file name rely on it.
            folder += names[i] + "\\";
        } else {
            // Remembered only when a file is picked; leaving the list keeps the earlier folder.
            m.last_folder = folder;
            return folder + names[i];
        }
    }
}

}  // namespace hr
