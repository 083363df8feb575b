// The print-file manager.
#include <algorithm>

#include "common/alert_hook.hpp"
#include "printing/print_files/print_files.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/error.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/viewer/viewer.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// The date is built only from a valid year, month and day; otherwise e.date keeps its default
// value while name, size and time are still filled in.
FileEntry entry_of(const rt::fs::DirEntry& d) {
    FileEntry e;
    e.name = d.name;
    e.size = d.size;
    if (rt::is_valid_ymd(d.modified.year, d.modified.month, d.modified.day))
        e.date = rt::Date::from_ymd(d.modified.year, d.modified.month, d.modified.day);
    char t[16];
    std::snprintf(t, sizeof t, "%02d:%02d:%02d", d.modified.hour, d.modified.minute, d.modified.second);
    e.time = t;
    return e;
}

// The error code stays in here, so the caller sees just the entries that came back and treats an
// empty list as no matching files.
std::vector<FileEntry> print_files(std::string_view mask) {
    std::error_code ec;
    std::vector<FileEntry> files;
    for (const rt::fs::DirEntry& d : rt::fs::list_dir(mask, {}, ec)) files.push_back(entry_of(d));
    return files;
}

std::string date_text(rt::Date d) { return rt::fmt::dtoc(d, rt::settings()); }

}  // namespace

std::string file_size_text(std::uintmax_t bytes) {
    // Whole division drops the remainder: 1536 bytes give 1 kB and 1048575 bytes give 1023 kB, the
    // largest count before MB takes over.
    std::uintmax_t n = bytes;
    std::string unit = "B ";
    if (bytes >= 1048576) {
        n = bytes / 1048576;
        unit = "MB";
    } else if (bytes >= 1024) {
        n = bytes / 1024;
        unit = "kB";
    }
    // Units are two characters wide, "B " included, so four digits are left for the number and the
    // list columns line up.
    return rt::fmt::padl(std::to_string(n) + unit, 6);
}

std::string FILELINE(const FileEntry& e) {
    return rt::fmt::padr(e.name, 12) + " " + file_size_text(e.size) + " " + date_text(e.date) + " " + e.time;
}

bool PRNVIEWPRN(std::string_view mask) {
    RT_PROC("PRNVIEWPRN");
    if (!rt::has_console()) return false;
    rt::Console& c = rt::console();
    std::vector<FileEntry> files = print_files(mask);
    if (files.empty()) {
        alert(c, "Brak zbiorów: "_cp + std::string(mask));
        return false;
    }
    // The 1-based line the list opens on. It follows the last choice and is capped at the list
    // length: after the last of 5 files is deleted, 5 becomes 4.
    int start = 1;
    while (!files.empty()) {
        std::vector<std::string> lines;
        for (const FileEntry& f : files) lines.push_back(FILELINE(f));
        const int choice =
            alert_list(c, "Wybierz zbiór:"_cp, lines, std::min<int>(start, static_cast<int>(lines.size())));
        if (choice <= 0 || choice > static_cast<int>(files.size())) break;
        start = choice;
        // A copy, because files is replaced at the end of the round.
        const FileEntry f = files[static_cast<std::size_t>(choice - 1)];
        const int action = alert(c,
                                 "Wybrany zbiór: "_cp + f.name + ";rozmiar: " + std::to_string(f.size) +
                                     ";data: " + date_text(f.date) + " " + f.time,
                                 {"Przeglądaj"_cp, "Usuń"_cp, "Drukuj strony", "Przerwij"});
        // The numbers follow the order of the buttons above; any other answer does nothing and
        // returns to the list.
        if (action == 1) {
            VIEWFILE(f.name);
        } else if (action == 2) {
            std::error_code ec;
            if (!rt::fs::erase_file(f.name, ec))
                alert(c, "Nieudane usunięcie zbioru: "_cp + f.name + ";" + dos_error_text(rt::fs::dos_code(ec)));
        } else if (action == 3) {
            PRNPAGES(f.name);
        }
        // Read again after every action, so a deleted file leaves the list. When the last one
        // goes, the loop ends and the result is still true.
        files = print_files(mask);
    }
    return true;
}

}  // namespace hr
