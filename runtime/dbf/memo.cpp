#include "runtime/dbf/memo.hpp"

#include "runtime/dbf/error.hpp"

#include <cstring>

namespace rt::dbf {

void MemoFile::create(const std::string& path, bool exclusive) {
    OsFile f = OsFile::create(path, exclusive);
    std::string h(kMemoBlock, '\0');
    h[0] = 1;  // next free block
    h[5] = 2;  // block size 512 at bytes 4-7
    f.write_at(0, h.data(), h.size());
}

MemoFile MemoFile::open(const std::string& path, bool writable) {
    MemoFile m;
    m.file_ = OsFile::open(path, writable);
    if (m.file_.size() < 4) throw_corrupt(path, "memo file shorter than its header");
    return m;
}

std::uint32_t MemoFile::next_free() const {
    unsigned char b[4];
    file_.read_exact(0, b, 4);
    return static_cast<std::uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16)) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::string MemoFile::read(std::uint32_t block) const {
    std::string out;
    if (block == 0) return out;
    std::uint64_t off = static_cast<std::uint64_t>(block) * kMemoBlock;
    std::uint64_t size = file_.size();
    if (off >= size) throw_corrupt(file_.path(), "memo block " + std::to_string(block) + " beyond the end of the file");
    char buf[4096];
    while (off < size) {
        std::size_t n = file_.read_at(off, buf, sizeof buf);
        if (n == 0) break;
        const void* end = std::memchr(buf, 0x1A, n);
        if (end) {
            out.append(buf, static_cast<std::size_t>(static_cast<const char*>(end) - buf));
            return out;
        }
        out.append(buf, n);
        if (out.size() > kMaxMemo) throw_corrupt(file_.path(), "memo text without an end mark");
        off += n;
    }
    return out;
}

std::uint32_t MemoFile::write(std::string_view text) {
    if (text.empty()) return 0;
    if (text.size() > kMaxMemo) throw DbError(EG_LIMIT, 0, 0, file_.path(), "write", "Memo text too long");
    // The memo lock: byte 0, exclusive while the text and the header are written.
    file_.lock_range(0, 1, true, true);
    struct Unlock {
        OsFile& f;
        ~Unlock() { f.unlock_range(0, 1); }
    } unlock{file_};
    std::uint32_t block = next_free();
    std::uint64_t size = file_.size();
    // A header pointing before the real end (written by another program) must not make us overwrite live text.
    // (Its last two bytes are the end marks of the last text, which may spill into the free block.)
    std::uint64_t used = size >= 2 ? size - 2 : 0;
    std::uint64_t min_block = (used + kMemoBlock - 1) / kMemoBlock;
    // A header pointing far past the end (a damaged file) is not followed either.
    if (block == 0 || block < min_block || block > min_block + 1)
        block = static_cast<std::uint32_t>(std::max<std::uint64_t>(min_block, 1));
    if (min_block + (text.size() + 2) / kMemoBlock + 2 > 0xFFFFFFFFull)
        throw DbError(EG_LIMIT, 0, 0, file_.path(), "write", "Memo file full");
    std::string data(text);
    data += "\x1A\x1A";
    file_.write_at(static_cast<std::uint64_t>(block) * kMemoBlock, data.data(), data.size());
    std::uint32_t blocks = static_cast<std::uint32_t>((text.size() + 1 + kMemoBlock - 1) / kMemoBlock);
    std::uint32_t next = block + blocks;
    unsigned char b[4] = {static_cast<unsigned char>(next), static_cast<unsigned char>(next >> 8),
                          static_cast<unsigned char>(next >> 16), static_cast<unsigned char>(next >> 24)};
    file_.write_at(0, b, 4);
    return block;
}

std::string memo_text_from_bytes(std::string_view bytes, std::uint64_t off) {
    if (off >= bytes.size()) return {};
    auto rest = bytes.substr(off);
    auto e = rest.find('\x1A');
    return std::string(rest.substr(0, e == std::string_view::npos ? rest.size() : e));
}

}  // namespace rt::dbf
