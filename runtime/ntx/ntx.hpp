// NTX index files: a B-tree of (key bytes, record number) entries in 1024-byte pages, byte-compatible with the
// suite's other programs. This engine knows nothing of expressions: the table layer evaluates the key (and FOR)
// expression of each record and hands over the key bytes; it also tells the key's type when it opens a file,
// because the file does not record it.
//
// Sharing: every operation takes the update lock (byte 1,000,000,000 of the file; shared to read, exclusive to
// write, open-file-description locks) unless the file was opened exclusively, re-reads the header and drops the
// page cache when another process changed the file since.
//
// Crash state: the suite's other programs ignore anything this engine could mark in the file, so a shared update of
// several pages writes them in an order that leaves every key reachable from the root wherever a process dies
// (new pages first, then the parent, then the page that gave keys away; a key may be seen twice for a moment,
// never missing). A shared update of
// several pages tells the owner through OpenOptions::multi_page, which keeps the crash state elsewhere; without
// it the header carries "UPD!" at bytes 1020-1023 until the update is complete. An exclusive open with changes not
// yet written keeps "UPD!" and a zero signature in the header on disk, so that no reader takes the file for a
// complete index after a crash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rt::ntx {

constexpr int kPageSize = 1024;
constexpr int kMaxKeySize = 256;
constexpr int kMaxExprSize = 255;  // expression texts are NUL-terminated in 256-byte fields
// A FOR condition longer than its field keeps its first 255 characters there (what the suite's other programs
// see) and the rest in the header's unused bytes, marked and tied to the first part by a checksum, so that it
// reads back whole and an unchanged condition matches itself.
constexpr int kForTailOffset = 600;
constexpr int kMaxForSize = kMaxExprSize + (1016 - kForTailOffset - 10);
// The FOR text of a 1024-byte header: the field, with its continuation when one belongs to it.
std::string header_for_text(const unsigned char* header);
// Writes a FOR text into a header: the field and, for a longer text, the continuation.
void put_header_for_text(unsigned char* header, const std::string& text);
constexpr std::uint64_t kUpdateLockOffset = 1000000000ULL;

// How keys compare. The file does not store it: the caller knows it from the key expression's value.
// Character keys follow the Polish collation of code page 852; the others compare byte by byte.
enum class KeyType : char { Character = 'C', Numeric = 'N', Date = 'D', Logical = 'L' };

// A failure on an index file. The message names the file.
class NtxError : public std::runtime_error {
public:
    enum class Kind {
        Io,            // the operating system refused a read, write or lock (os_code() holds the DOS-style code)
        Corrupt,       // the file is not a valid index (bad header, page out of range, cycle, bad page)
        Inconsistent,  // an update was interrupted (a process died while writing): rebuild the index
        Argument,      // a caller error: bad key size, key expression too long, write on a read-only index
    };
    NtxError(Kind kind, const std::string& file, const std::string& what, int os_code = 0);
    Kind kind() const { return kind_; }
    int os_code() const { return os_code_; }
    const std::string& file() const { return file_; }

private:
    Kind kind_;
    std::string file_;
    int os_code_;
};

// DOS-style error code of an errno value (2 file not found, 5 access denied, 32 sharing violation, 33 lock
// violation, ...), as the xBase error object carries it.
int dos_error_code(int errno_value);

// ---- Key encoding ---------------------------------------------------------------------------------------------

// Numeric key bytes: STR(value, size, decimals) (halves rounded away from zero on the decimal value) with
// leading blanks made "0"; a negative value has its "-" made "0" and every digit d written as the byte 0x2C - d.
// A value too wide for the size gives asterisks, as STR() does (they sort before every number).
std::string numeric_key(double value, int size, int decimals);
// The same from STR() text already formatted to the key size (e.g. a stored N field).
std::string numeric_key_from_str(std::string_view str_text);
// The number a numeric key holds (asterisks read as 0).
double numeric_key_value(std::string_view key);
// Date key: the DTOS() text "YYYYMMDD", or 8 blanks for an empty date; pass DTOS() text.
std::string date_key(std::string_view dtos_text);
// Logical key: "T" or "F".
inline std::string logical_key(bool v) { return v ? "T" : "F"; }

// Orders two keys as the index does (character keys by collation, the others by bytes); a proper prefix is
// smaller. Returns <0, 0, >0.
int compare_keys(KeyType type, std::string_view a, std::string_view b);

// Keys per page for a key size: floor(1020 / (size + 10)) - 1, lowered to an even number.
int max_keys_for(int key_size);

// ---- Header -----------------------------------------------------------------------------------------------------

struct Header {
    std::uint16_t signature = 6;  // 6, or 7 with a FOR condition
    std::uint16_t counter = 1;    // raised on every update by this engine
    std::uint32_t root = 0;       // file offset of the root page
    std::uint32_t free_page = 0;  // first page of the free list, 0 = none
    std::uint16_t item_size = 0;  // key size + 8
    std::uint16_t key_size = 0;
    std::uint16_t key_decimals = 0;
    std::uint16_t max_items = 0;
    std::uint16_t half_items = 0;
    std::string key_expr;
    std::string for_expr;
    bool unique = false;
    bool descending = false;
};

// What a new index holds besides its entries.
struct IndexSpec {
    std::string key_expr;
    std::string for_expr;  // "" = none
    KeyType type = KeyType::Character;
    int key_size = 0;      // 1..kMaxKeySize
    int key_decimals = 0;  // numeric keys
    bool unique = false;
    bool descending = false;  // entries in reverse key order
};

// A plain list of entries (tests and tools), held whole in memory; a build takes it as it takes a KeySorter. Keys are
// stored flat, padded with blanks (or cut) to the key size.
class KeyList {
public:
    explicit KeyList(int key_size);
    void reserve(std::size_t n);
    void add(std::string_view key, std::uint32_t recno);
    std::size_t size() const { return recnos_.size(); }
    int key_size() const { return key_size_; }
    std::string_view key(std::size_t i) const { return {bytes_.data() + i * key_size_, std::size_t(key_size_)}; }
    std::uint32_t recno(std::size_t i) const { return recnos_[i]; }

private:
    int key_size_;
    std::vector<char> bytes_;
    std::vector<std::uint32_t> recnos_;
};

// The entries of a bulk build in bounded memory, added in any order and taken out sorted by key then record number
// (UNIQUE: the first record of each key). They gather in a buffer of `memory` bytes; a full buffer is sorted and set
// aside as a run in a temporary file (without one the buffer grows instead), and the build merges the runs while it
// writes the pages. Keys are padded with blanks (or cut) to the key size.
class KeySorter {
public:
    static constexpr std::size_t kDefaultMemory = std::size_t(4) << 20;
    KeySorter(KeyType type, int key_size, bool descending, bool unique, std::size_t memory = kDefaultMemory);
    explicit KeySorter(const IndexSpec& spec, std::size_t memory = kDefaultMemory)
        : KeySorter(spec.type, spec.key_size, spec.descending, spec.unique, memory) {}
    ~KeySorter();
    KeySorter(KeySorter&&) noexcept;
    KeySorter& operator=(KeySorter&&) noexcept;
    // Room for about n entries (at most one buffer's worth), so that the buffer does not grow by steps.
    void reserve(std::size_t n);
    void add(std::string_view key, std::uint32_t recno);
    std::uint64_t size() const;  // entries added
    int key_size() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// (records done, records in all); called about fifty times during a build.
using Progress = std::function<void(std::uint64_t, std::uint64_t)>;

// Stages of a shared update that writes several pages, for the owner's crash state. PageWritten follows every
// write of a page or of the header between Begin and End.
enum class MultiPage { Begin, FirstPageWritten, PageWritten, End };

struct OpenOptions {
    KeyType type = KeyType::Character;
    bool shared = true;  // false: the caller holds the file exclusively; no locks, the cache is always valid
    bool read_only = false;
    // Called around every shared update of several pages (under the update lock); when set, no marker goes into
    // the header.
    std::function<void(MultiPage)> multi_page{};
};

struct Entry {
    std::string key;
    std::uint32_t recno = 0;
};

class Cursor;

// One open index file. Not thread-safe. Several objects (or processes) may have the same file open shared;
// calls on them must not nest (each takes the file's update lock). Cursors must not outlive their Index.
class Index {
public:
    // Opens and checks the header; throws NtxError (Io with the DOS code, Corrupt, Inconsistent when an update
    // was interrupted: rebuild it then).
    static std::unique_ptr<Index> open(const std::filesystem::path& path, const OpenOptions& options);
    // Creates (replacing: the caller holds the file's exclusive open-mode lock) the file and builds it from
    // `keys` in one pass: sorted by key then record number, UNIQUE keeps the first record of each key. The
    // result is open as `options` says.
    // `keys` must have been made with the index's own type, key size and flags; its entries are taken out.
    static std::unique_ptr<Index> create(const std::filesystem::path& path, const IndexSpec& spec, KeySorter& keys,
                                         const OpenOptions& options, const Progress& progress = {});
    static std::unique_ptr<Index> create(const std::filesystem::path& path, const IndexSpec& spec, const KeyList& keys,
                                         const OpenOptions& options, const Progress& progress = {});
    // Builds `keys` over an existing file in place, whatever its header and pages hold, under the file's exclusive
    // update lock (other processes may have it open), and opens it. The caller keeps every writer away meanwhile.
    static std::unique_ptr<Index> rebuild_in_place(const std::filesystem::path& path, const IndexSpec& spec,
                                                   KeySorter& keys, const OpenOptions& options);
    static std::unique_ptr<Index> rebuild_in_place(const std::filesystem::path& path, const IndexSpec& spec,
                                                   const KeyList& keys, const OpenOptions& options);

    ~Index();
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    const std::filesystem::path& path() const;
    KeyType type() const;
    // The header as last read (re-read by every operation when shared).
    const Header& header() const;
    int key_size() const { return header().key_size; }
    int key_decimals() const { return header().key_decimals; }
    const std::string& key_expr() const { return header().key_expr; }
    const std::string& for_expr() const { return header().for_expr; }
    bool unique() const { return header().unique; }
    bool descending() const { return header().descending; }

    // Adds an entry after every equal key present. A UNIQUE index refuses a key it holds: returns false.
    bool insert(std::string_view key, std::uint32_t recno);
    // Removes the entry (key, recno); false when it is not there.
    bool remove(std::string_view key, std::uint32_t recno);
    // Removes every entry of the record, whatever its key, in one locked update (the whole file is read to find
    // them); returns how many there were. For repairs, where the keys a record stands under are not known.
    std::size_t remove_record(std::uint32_t recno);
    // A record's key changed: removes (before, recno) and adds (after, recno), each when given, in one locked
    // update. Returns false when `before` was given and absent (the new entry goes in all the same).
    bool replace(const std::optional<std::string_view>& before, const std::optional<std::string_view>& after,
                 std::uint32_t recno);
    // Replaces every entry with a fresh build from `keys`, keeping key, FOR and flags (the file stays in place).
    // A KeySorter must have been made with the index's type, key size and flags.
    void rebuild(KeySorter& keys);
    void rebuild(const KeyList& keys);
    // Key, FOR, type and flags as an `IndexSpec` (for a KeySorter or a fresh build of the same index).
    IndexSpec spec() const;
    // Held exclusively (OpenOptions::shared false), changed pages are written here (or when the object goes
    // away, or when many are waiting) rather than by every update; until then the header carries the marker
    // of an unfinished update, so that a crash is found at the next open. Shared, every update is written
    // before its lock is released and this does nothing.
    void flush();
    // Held exclusively: puts the marker of unwritten changes on disk now, ahead of a table write whose index
    // changes follow. Shared it does nothing.
    void begin_changes();
    // flush(), then forces every page written since the last commit to disk; held exclusively the finished
    // header goes out only after the pages are on disk. force=false leaves all forcing to the caller (it forces
    // the file itself later, through fd(), and has the index checked and rebuilt after a crash before that).
    void commit(bool force = true);
    int fd() const;
    // Kept for the owner that forces the file itself (its mark of the round the file was last kept in); lives
    // as long as fd().
    std::uint64_t& sync_mark();

    // Number of entries (walks the tree).
    std::uint64_t count();
    // Every entry in order (for tests and tools).
    std::vector<Entry> entries();
    // Walks the whole tree checking page structure, key order, depth and the free list; returns the first
    // fault found as text, or nullopt when sound.
    std::optional<std::string> verify();

    // Drops the page cache (the next operation reads the pages again).
    void invalidate();
    // Raised by every change made through this object and whenever another process's change was noticed;
    // cursors compare it to know when to find their entry again.
    std::uint64_t generation() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    explicit Index(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A position in an index: an entry, or nothing (before the first / after the last). Positioning calls return
// true when the cursor is on an entry. After another process changed the file the cursor finds its entry again
// by (key, recno); when the entry is gone it moves to where the entry would be.
class Cursor {
public:
    explicit Cursor(Index& index);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    bool first();
    bool last();
    bool next();
    bool prev();
    // Soft seek: to the first entry whose key begins with or follows `key` (a shorter key compares over its
    // length); returns true when that entry's key begins with `key`. With `last`, to the last entry beginning
    // with `key` when there is one. A failed seek may leave the cursor on the following entry (soft) or off
    // the end; valid() tells.
    bool seek(std::string_view key, bool last = false);
    // To the entry (key, recno); returns false and stands on the next entry when it is absent.
    bool locate(std::string_view key, std::uint32_t recno);
    // Appends up to `max` entries that follow the current one, all read under one lock, and stands on the last
    // one appended; returns how many. For scans of the whole order: one lock for many entries instead of one
    // each (the batch is what the index held at that moment).
    std::size_t read_ahead(std::vector<Entry>& out, std::size_t max);

    bool valid() const;  // on an entry
    std::string_view key() const;
    std::uint32_t recno() const;  // 0 when not on an entry
    void reset();                 // off any entry
    // The record of the entry after this one when the page in memory holding this one holds it too (0 otherwise):
    // a hint for reading that record ahead, read from no file and never checked against one.
    std::uint32_t peek_next() const;

    struct State;

private:
    Index& index_;
    std::unique_ptr<State> st_;
};

}  // namespace rt::ntx
