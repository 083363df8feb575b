// Saving and reading variables in .MEM files that other programs of the suite share (Pla_.mem is also payroll's).
//
// A save never loses what it does not own: under an exclusive lock on <file>.LCK it reads the file again, drops
// only the records of the variables it writes, keeps every other record byte for byte, and replaces the file
// through a temporary file and a rename, so a reader (or a writer that dies midway) leaves the old file whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/memfile.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// The stored name of a variable: upper case, at most 10 characters.
std::string mem_record_name(std::string_view name);

// The visible variables matching the mask as records; two names equal in their first 10 characters raise
// rt::Error (BASE/2002) naming both.
std::vector<rt::MemEntry> visible_entries(std::string_view mask);

// One locked read-merge-replace. Records named as one of `entries` or in `drop` are left out, the entries are
// added. Raises rt::Error (with the DOS code) when the file cannot be locked, read, parsed or replaced.
void merge_save(std::string_view win_file, const std::vector<rt::MemEntry>& entries,
                const std::vector<std::string>& drop = {});

// merge_save with the retry question ("Powtórz" / "Zaniechaj") and, after a save, the change register's event.
bool save_with_retry(std::string_view win_file, const std::vector<rt::MemEntry>& entries,
                     const std::vector<std::string>& drop = {});

// VARSAVE(file, mask): the visible variables matching the mask ("*" when empty).
bool VARSAVE(std::string_view win_file, std::string_view mask = "*");

// The records of a file; a missing or damaged file gives none (the stores then take their defaults).
std::vector<rt::MemEntry> read_mem_records(std::string_view win_file);
// The first record of a name (compared as stored: upper case, first 10 characters).
const rt::Value* find_record(const std::vector<rt::MemEntry>& records, std::string_view name);

}  // namespace hr
