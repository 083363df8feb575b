// The data archive's backup and restore of the current data set's groups (menu "Operacje na zbiorach").
//
// Both runs hold the folder marker of every folder they work in from their first pass to their end, so no other
// station opens a table there meanwhile, and each table file with its exclusive open-mode lock while it is read or
// replaced. The restore rebuilds every chosen file into a temporary file first and installs them only when every
// one came out whole; names inside an archive never leave the data set's folders.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_ui.hpp"
#include "archive/records.hpp"
#include "catalog/setclasses.hpp"

namespace hr::arc {

// How a part file is written: the default is write(2); a test gives each part a capacity.
using WriteFn = std::function<long(int fd, const char* bytes, std::size_t n)>;

// ---- backup

// The module's classes: the given list, else the current module's (KELPSETSYSTEMS), else every class of the data set.
std::vector<std::string> DEFCLASSES(const std::optional<std::vector<std::string>>& classes = {});
// The current module's classes without the given codes.
std::vector<std::string> MINUSCLASSES(const std::vector<std::string>& codes);
// Group choice and catalogue definition; true when a catalogue was built.
bool ARCHMODULE(ArchiveUi& ui, Catalogue& out, const std::vector<std::string>& classes);
// Measures and copies the files, writes the catalogue part; true when it was written.
bool ARCHIVE(ArchiveUi& ui, Catalogue& c, RunState& s, const WriteFn& write = {});
// The backup report's lines.
Report ARCREPORT(const RunState& s, const Catalogue& c);
// The menu entry.
bool MODULEARCHIVE(ArchiveUi& ui, const std::optional<std::vector<std::string>>& classes = {});

// The drives offered in the lists: "A:" ... for readable drives, "A: Nie gotowy!" for A and B when not.
std::vector<std::string> drive_entries();

// ---- restore

// The drive choice; true when a drive was chosen (a single drive is taken without asking: `asked` false).
bool GETDRIVE(ArchiveUi& ui, std::string& drive, std::string_view title, bool* asked = nullptr);
// Drive and catalogue file choice.
bool GETFILE(ArchiveUi& ui, std::string& drive, std::string& name, std::string_view extension = ".000");
// Drive, catalogue choice and reading (every item of the catalogue checked); true when one was read.
bool RESTGETDIR(ArchiveUi& ui, RunState& s, Catalogue& c);
bool ISCLASSREST(const SetClass& c);
// Choice of data set and groups (restore slots created); true when something is to be restored.
bool RESTMODULE(ArchiveUi& ui, Catalogue& c, const std::optional<std::vector<std::string>>& classes = {});
// The restore run; true when it was not stopped and nothing failed.
bool RESTORE(ArchiveUi& ui, RunState& s, Catalogue& c);
Report RESTREPORT(const RunState& s, const Catalogue& c);
// The menu entry (the structure-check cache is cleared at the end in every case).
bool MODULERESTORE(ArchiveUi& ui, const std::optional<std::vector<std::string>>& classes = {});

}  // namespace hr::arc
