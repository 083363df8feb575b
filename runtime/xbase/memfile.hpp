// .MEM files, byte-compatible with the suite's runtime (another program shares them). Layout: one 32-byte header
// per variable (name upper case NUL-padded to 11 bytes; type byte C3/CE/C4/CC; bytes 16-17 length and decimals),
// then the value (C: text + NUL; N and D: little-endian IEEE double, D as a Julian day; L: one byte); 0x1A ends
// the file. Entries are written in descending order of name, as the suite's runtime does.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/xbase/error.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/value.hpp"

namespace rt {

struct MemEntry {
    std::string name;  // as stored (upper case, at most 10 characters)
    Value value;       // text, number (with the stored width and decimals), date or logical
};

// Parses the bytes of a .MEM file. Damage (truncation, an unknown type, a missing terminator, a bad length)
// raises rt::Error (BASE/2001, EG_CORRUPTION, file_name set) naming the file and the offset.
std::vector<MemEntry> parse_mem(std::string_view bytes, const std::string& file_name = "");
// Builds the bytes of a .MEM file from entries (written in the given order; values of other types skipped).
std::string build_mem(const std::vector<MemEntry>& entries);

// Reads a .MEM file; a missing or unreadable file raises rt::Error with the OS code (2 file not found).
std::vector<MemEntry> read_mem_file(const std::filesystem::path& path);
// Writes atomically: a temporary file with a unique name in the same folder, then rename over `path`.
void write_mem_file(const std::filesystem::path& path, const std::vector<MemEntry>& entries);

// SAVE TO file ALL LIKE mask (or ALL EXCEPT mask when like is false): the visible text, number, date and logical
// variables matching the mask. Two saved names equal in their first 10 characters would become one entry, so that
// raises rt::Error (BASE/2002) naming both, and nothing is written. Returns the number of variables written.
std::size_t save_memvars(Memvars& vars, const std::filesystem::path& path, std::string_view mask = "*",
                         bool like = true);
// RESTORE FROM file ADDITIVE: each stored variable assigns the visible variable of that name (a longer visible
// name counts when it is the only one whose first 10 characters match), otherwise becomes a PRIVATE of the
// current frame. The whole file is read and checked before anything is assigned. Returns the number restored.
std::size_t restore_memvars(Memvars& vars, const std::filesystem::path& path);

}  // namespace rt
