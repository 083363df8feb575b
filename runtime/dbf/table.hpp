// One open DBF table with its DBT memo file: header, records, memo texts and the locks of the suite's classic scheme.
// Work areas sit on top of it; the driver hook (driver.hpp) wraps its open, close, append and lock operations.
#pragma once

#include "runtime/dbf/memo.hpp"
#include "runtime/dbf/osfile.hpp"
#include "runtime/dbf/structure.hpp"
#include "runtime/dbf/update_log.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rt::dbf {

// Lock offsets shared with the suite's other programs.
inline constexpr std::uint64_t kLockBase = 1000000000ull;  // append (header) lock byte; record n at base + n
inline constexpr std::uint64_t kFileLockStart = kLockBase + 1;
inline constexpr std::uint64_t kFileLockLen = 1000000000ull;

enum class OpenMode { Shared, Exclusive };

// Holds a file with the exclusive open-mode lock (nobody else has it open), as every operation that replaces or
// renames files must first; throws DbError with DOS 32 when another holds it, DOS 2 when it is missing. The lock
// lasts as long as the returned object.
class OsFile;
OsFile hold_exclusive(const std::string& path);

struct OpenOptions {
    OpenMode mode = OpenMode::Shared;
    bool readonly = false;
};

class Table {
public:
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Opens DBF (and DBT when the table has memo fields). Errors: DbError Open with DOS 2 (missing), 32 (held
    // exclusively elsewhere, or held at all for an exclusive open), damaged-file errors naming the file.
    static std::unique_ptr<Table> open(const std::string& path, const OpenOptions& opt);
    // Creates DBF (and DBT) from the field list, replacing files nobody holds; DOS 32 when another holds them.
    static void create(const std::string& path, std::vector<FieldDef> fields);

    const std::string& path() const { return dbf_.path(); }
    const std::string& memo_path() const { return memo_.path(); }
    bool shared() const { return mode_ == OpenMode::Shared; }
    bool readonly() const { return readonly_; }
    const Header& header() const { return header_; }
    const std::vector<FieldDef>& fields() const { return header_.fields; }
    int field_index(std::string_view name) const;  // -1 when absent; case-insensitive
    std::uint16_t record_len() const { return header_.record_len; }
    bool has_memo() const { return memo_.is_open(); }

    // Record count as last read; refresh_count() re-reads it from the header when shared (others may have appended).
    std::uint32_t record_count() const { return header_.records; }
    std::uint32_t refresh_count();

    // Reads a record (recno 1..count) into buf (record_len bytes). Throws a damaged-file error when it is missing.
    void read_record(std::uint32_t recno, char* buf);
    bool record_deleted(std::uint32_t recno);
    // Reads `count` records from `first` on into buf (count * record_len bytes) in one read from the file, never
    // from the mapping: a pass over a whole table (an index build) holds no more of it in memory than its buffer.
    void read_records(std::uint32_t first, std::uint32_t count, char* buf);
    // Held exclusively: asks the processor to fetch a record that will be read soon (the next one of an order,
    // from all over the file) out of the mapping meanwhile. Touches nothing; a hint only.
    void prefetch_record(std::uint32_t recno) const;
    void write_record(std::uint32_t recno, const char* buf);
    // Writes a new record after the last one and returns its number. The caller holds the append lock (or the table
    // exclusively); the record is written first and the header count last, so a crash loses no counted record.
    std::uint32_t append_record(const char* buf);
    // Exclusive open: counts a new record without writing it (write_record() writes it once); the header count
    // follows at commit and close.
    std::uint32_t append_deferred();
    // Exclusive open: writes `count` new records (count * record_len bytes) after the last one in one write, with
    // the end-of-file mark; the header count follows at commit and close. The work areas' indexes do not learn of
    // them: for a table whose indexes are built afterwards. Returns the new count.
    std::uint32_t append_records(const char* buf, std::uint32_t count);
    // A dead writer's record `recno` beyond the count, written but never counted: counted now when the file holds
    // all of it and the count stands just before it (programs that count by the file's size see it anyway).
    // Takes the append lock: nullopt when it is busy, else whether the record is counted afterwards.
    std::optional<bool> complete_append(std::uint32_t recno);
    // Blank record: blanks with a live flag.
    std::string blank_record() const { return std::string(header_.record_len, ' '); }

    std::string read_memo(std::uint32_t block);
    std::uint32_t write_memo(std::string_view text);

    // Locks. In an exclusive open they always succeed. Try once, without waiting.
    bool lock_record(std::uint32_t recno);
    void unlock_record(std::uint32_t recno);
    bool lock_file();
    void unlock_file();
    bool lock_append();  // waits a moment: the lock is held only while a record is added
    void unlock_append();
    const std::set<std::uint32_t>& record_locks() const { return rec_locks_; }
    bool file_locked() const { return file_locked_; }
    bool is_record_locked(std::uint32_t recno) const { return file_locked_ || rec_locks_.count(recno) != 0; }

    // Pack and zap need an exclusive open.
    void zap();
    // Keeps the records for which keep(recno, record) is true, in order; returns the new count.
    template <class Keep>
    std::uint32_t pack(Keep keep);
    // Forces the table and its memo file to disk (with the header count and date first).
    void commit();
    // Writes the update date and count into the header (done at close when anything changed).
    void touch_header();
    void mark_changed() { changed_ = true; }

    // The crash state of index maintenance (update_log.hpp); inactive for read-only opens.
    UpdateLog& update_log() { return log_; }
    // Records written whole beyond the count (a writer ended between a record and the count): counted now, as
    // programs that count by the file's size count them. Only while no writer can be appending.
    void adopt_uncounted();
    // Shared open: keeps every writer out, ours and the suite's other programs', by the locks they respect: the
    // file lock of the classic range and the append lock. Tries every 10 ms (about a second); false when others hold
    // records (nothing is taken then). Calls nest. Nothing to do when opened exclusively. Records left uncounted
    // are counted then (adopt_uncounted).
    bool exclude_writers(int tries = 100);
    void admit_writers();
    // After a writer died: less than a record's bytes past the last record (an append torn by a power cut, where
    // the end-of-file mark stood) are cut off, the mark written again, so that programs reading to the end of the
    // file see no phantom row. With every writer kept out; false when they could not be.
    bool cut_torn_tail(int tries = 100);
    // A reader's consistent look at a shared table (a check of its indexes): read locks on the append lock and
    // every record keep writers out meanwhile, read-only opens included. Tries for about three seconds; false when
    // writers stay. Nothing to do when opened exclusively, nor while this object holds locks of its own there.
    bool hold_writers_off();
    void let_writers_on();

    // The lock file offsets of a record (for tests and the lock registry).
    static std::uint64_t record_lock_offset(std::uint32_t recno) { return kLockBase + recno; }

private:
    Table() = default;
    void write_count(std::uint32_t n);
    void restore_record_locks();
    void require_writable(const char* op);
    const char* mapped(std::uint64_t off, std::size_t n);
    void unmap();

    OsFile dbf_;
    MemoFile memo_;
    std::uint64_t dbf_sync_mark_ = 0, memo_sync_mark_ = 0;  // defer_sync()'s marks (the files are opened once)
    Header header_;
    // A name's hash as a string_view hashes it: found without a copy of the name.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    // field_index(): filled at its first call
    mutable std::unordered_map<std::string, int, NameHash, std::equal_to<>> field_by_name_;
    OpenMode mode_ = OpenMode::Shared;
    bool readonly_ = false;
    bool changed_ = false;
    int date_written_ = 0;  // the header's date as this open last wrote it (yyyymmdd)
    bool file_locked_ = false;
    int append_depth_ = 0;
    bool count_held_ = false;  // the count was read under the append lock we still hold
    int exclude_depth_ = 0;
    bool held_off_ = false;
    bool count_pending_ = false;  // exclusive: appended records the header does not count yet
    UpdateLog log_;
    std::set<std::uint32_t> rec_locks_;
    // Read-only mapping of the file; records are read from it (other processes' writes show through the page cache).
    char* map_ = nullptr;
    std::size_t map_len_ = 0;  // bytes known to lie inside the file
    std::size_t map_cap_ = 0;  // length of the mapping

    void pack_impl(const std::vector<std::uint32_t>& keep);
};

template <class Keep>
std::uint32_t Table::pack(Keep keep) {
    std::vector<std::uint32_t> kept;
    std::string buf(header_.record_len, ' ');
    refresh_count();
    for (std::uint32_t r = 1; r <= header_.records; ++r) {
        read_record(r, buf.data());
        if (keep(r, buf)) kept.push_back(r);
    }
    pack_impl(kept);
    return header_.records;
}

// The records of a pass in record order, read a block at a time (one read a block, never from the mapping).
class RecordBlocks {
public:
    explicit RecordBlocks(Table& t)
        : t_(t), per_block_(std::max<std::uint32_t>(1, static_cast<std::uint32_t>(kBlock / t.record_len()))) {}
    // How many records one read takes at most.
    std::uint32_t per_block() const { return per_block_; }
    // Record r of records up to `last`.
    const char* record(std::uint32_t r, std::uint32_t last) {
        if (r < first_ || r - first_ >= count_) {
            first_ = r;
            count_ = std::min(per_block_, last - r + 1);
            buf_.resize(static_cast<std::size_t>(count_) * t_.record_len());
            t_.read_records(r, count_, buf_.data());
        }
        return buf_.data() + static_cast<std::size_t>(r - first_) * t_.record_len();
    }

private:
    static constexpr std::size_t kBlock = 128 * 1024;
    Table& t_;
    std::uint32_t per_block_;
    std::uint32_t first_ = 0, count_ = 0;
    std::vector<char> buf_;
};

}  // namespace rt::dbf
