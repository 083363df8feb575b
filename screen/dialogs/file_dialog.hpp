// The file and folder dialogs: console dialogs of our own in place of the Windows common dialogs. One component
// serves the save and open dialogs of the outputs, the choice of attachments and of log files, and the folder
// picker.
//
// The dialog shows its title, the folder shown, a list (the drives of the path layer, "..", the subfolders, the
// files that match the chosen filter), "Nazwa pliku: " (the focus when it opens), "Pliki typu: " (a drop-down of
// the filters) and the buttons. Tab and Shift+Tab move between them; Enter on a folder enters it; a typed name (of
// the shown folder, or a path) and Enter choose it; Space or Ins mark files when several are allowed; Esc cancels.
// Names go in and out in the system's form (drive letter, backslashes); a folder outside the drives is shown and
// returned relative to the current folder. The current folder never changes.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

struct FileFilter {
    std::string description;
    std::string pattern;  // one mask or several separated by ";" ("*.TXT;*.PRN")
};

// The Windows dialog flags the callers pass.
inline constexpr int kOfnOverwritePrompt = 0x2;
inline constexpr int kOfnAllowMultiSelect = 0x200;
inline constexpr int kOfnExplorer = 0x80000;
inline constexpr int kBifEditBox = 0x10;

enum class FileDialogKind { open, save, folder };

struct FileDialogArgs {
    FileDialogKind kind = FileDialogKind::open;
    std::string title;
    std::string name;                 // proposed name (may hold a folder)
    std::vector<FileFilter> filters;  // empty: all files
    int filter_index = 1;             // 1-based
    std::string folder;               // starting folder; empty: the current one
    std::string extension;            // added to a name typed without one
    bool multi = false;               // several files may be marked
    bool overwrite_prompt = false;    // save: an existing file asks first
    bool edit_box = true;             // folder picker: a name field
    bool status_path = false;         // folder picker: the highlighted folder's path on the status line
};

// Shows the dialog; the chosen full names (one unless several were marked), empty when cancelled. The folder
// picker gives the chosen folder.
std::vector<std::string> file_dialog(rt::Console& c, const FileDialogArgs& args);

// The proposed name of WIN_OPENSAVEFILE: month letter (A January .. L December), day, hour and minute with two
// digits each and the tens digit of the seconds ("L1409273").
std::string auto_save_name(const std::tm& t);

// The Windows forms of the by-name functions, with their defaults.
// WIN_GETSAVEFILENAME: asks again while the chosen existing file cannot be opened for writing.
std::string WIN_GETSAVEFILENAME(rt::Console& c, std::string name = {}, std::optional<std::string> title = {},
                                std::vector<FileFilter> filters = {}, int flags = 524290, std::string folder = {},
                                std::string extension = {}, int index = 1);
// WIN_GETOPENFILENAME: one file as its full name; several as the folder followed by each name, separated by byte 0.
std::string WIN_GETOPENFILENAME(rt::Console& c, std::string name = {}, std::optional<std::string> title = {},
                                std::vector<FileFilter> filters = {}, int flags = 524288, std::string folder = {},
                                std::string extension = {}, int index = 1);
// The same for C++ callers: the list of full names.
std::vector<std::string> open_file_names(rt::Console& c, std::string_view title, std::vector<FileFilter> filters,
                                         int flags, std::string folder, std::string extension, int index = 1);
// WIN_OPENSAVEFILE: the save dialog, then the file created (emptied when it exists); its descriptor in `handle`
// and its name in `name` when that worked.
bool WIN_OPENSAVEFILE(rt::Console& c, int& handle, std::string& name, std::optional<std::string> title = {},
                      std::vector<FileFilter> filters = {}, int flags = 524290, std::string folder = {},
                      std::string extension = {}, int index = 1, bool auto_name = false,
                      std::optional<std::tm> now = {});
// C_BROWSEFORFOLDER / WIN_BROWSEFORFOLDER: the chosen folder, "" when cancelled. With a start folder the flags
// are ignored and the status line shows the highlighted folder's path.
std::string C_BROWSEFORFOLDER(rt::Console& c, std::optional<std::string> title = {}, int flags = 80,
                              std::optional<std::string> start = {});

// The filter list of an xBase argument ({{description, pattern}, ...}); empty for anything else.
std::vector<FileFilter> file_filters(const rt::Value& v);

}  // namespace hr
