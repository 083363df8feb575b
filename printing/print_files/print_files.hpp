// The print files of the current folder: the print-file manager (list, view, delete, print a range of pages), the
// page printer that sends a print file's pages to the current printer, and the older printing routines no menu
// reaches any more.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// One entry of a directory listing.
struct FileEntry {
    std::string name;
    std::uintmax_t size = 0;
    rt::Date date;
    std::string time;  // "hh:mm:ss"
};

// The size as the manager's list shows it: the whole count of units right-aligned in 6 with the unit, "MB" from
// 1048576 bytes, "kB" from 1024, else "B " ("   1kB", "1023B ").
std::string file_size_text(std::uintmax_t bytes);
// FILELINE: the name padded to 12, the size, the date and the time, a blank between.
std::string FILELINE(const FileEntry& entry);

// PRNVIEWPRN: the manager over the files of the current folder matching the mask (any case), in name order. True
// when the list was shown.
bool PRNVIEWPRN(std::string_view mask = "*.prn");

// PRNPAGES: asks the page range (unless no_question is not empty), prints those pages of the file on the current
// printer.
void PRNPAGES(std::string_view file, const rt::Value& no_question = {});
// PRNPAGESP: pages from..to of the open print file on a printer object opened for the current configuration, in a
// document named `name` ("Plik wydrukowy" when empty). Esc stops after the line being printed; the document is
// ended and the object closed either way. False when the printer could not be opened or a read failed.
bool PRNPAGESP(int handle, int from, int to, std::string_view name = {});
// FILEDEVOUT: file text to the current printer object, CR LF and FF CR carried out as new line and new page.
void FILEDEVOUT(std::string_view text);

// How a print file's pages go to the printer: the page range, the document name, a conversion of each line, whether
// empty lines are left out, and the width the density is chosen for (default: the first line that is not blank).
struct PageRun {
    int from = 1, to = 9999;
    std::string name;
    std::function<std::string(const std::string&)> convert;
    bool skip_empty = false;
    std::optional<int> width;
};
bool print_pages(int handle, const PageRun& run);

// The routines no menu reaches any more.
// SZERWIER: the length of the widest line of the file (lines read as the page printer reads them); the file is
// read again from its start afterwards.
int SZERWIER(int handle);
// PRNPAGESP1: like PRNPAGESP (every page when no range is given), each line converted from code page 852 to
// Mazovia (code page "MAZOVIA") or from Windows-1250 to code page 852 (any other code page given), the density
// chosen for the widest line, empty lines left out unless all_lines.
bool PRNPAGESP1(int handle, std::optional<int> from, std::optional<int> to, std::string_view code_page, bool all_lines);
// PRINTFILE: a whole text file on a printer of the print system chosen in "Wybór drukarki".
bool PRINTFILE(std::string_view file);
// OPENPRNFILE: the file of configuration item 1 opened for appending (a descriptor), asking what to do when it
// exists or cannot be opened ("Inny" asks for another name); -1 when the user gives up. The messages begin with
// `prefix`.
int OPENPRNFILE(std::string_view prefix);
// Writes the whole text to a file OPENPRNFILE opened, asking prefix + "Błąd zapisu do: " on a failure: "Powtórzyć"
// writes the rest again, "Inny" moves the output to another file (the descriptor is replaced), "Zaniechać" gives up
// (false).
bool write_print_file(int& handle, std::string_view text, std::string_view prefix);

}  // namespace hr
