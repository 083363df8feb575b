// DBT memo files: 512-byte blocks, block 0 holds the next free block. A text is written to fresh blocks at the end and
// only then does the record point to it, so a reader or a crash never sees a torn text.
#pragma once

#include "runtime/dbf/osfile.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::dbf {

inline constexpr std::uint32_t kMemoBlock = 512;
// A memo longer than this is taken as a damaged file rather than read into memory.
inline constexpr std::size_t kMaxMemo = 64u << 20;

class MemoFile {
public:
    MemoFile() = default;
    // Creates an empty memo file (only its header); fails when it exists and exclusive is set.
    static void create(const std::string& path, bool exclusive);
    static MemoFile open(const std::string& path, bool writable);

    bool is_open() const { return file_.is_open(); }
    const std::string& path() const { return file_.path(); }
    OsFile& file() { return file_; }

    // The text at `block` up to its first 0x1A (or the end of the file). Throws a damaged-file error when the block
    // lies beyond the end of the file.
    std::string read(std::uint32_t block) const;
    // Writes the text to new blocks at the end under the memo lock and returns its first block (0 for an empty text).
    std::uint32_t write(std::string_view text);
    std::uint32_t next_free() const;

    void close() { file_.close(); }

private:
    OsFile file_;
};

// Parses a memo text at `off` from a byte image (for fuzzing the reader without a file).
std::string memo_text_from_bytes(std::string_view bytes, std::uint64_t off);

}  // namespace rt::dbf
