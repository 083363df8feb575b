// One open index file of a work area: the NTX engine's tree plus the compiled key and FOR expressions that give each
// record's key. The work area keeps every open order up to date through it.
#pragma once

#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/value.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rt::dbf {

class WorkArea;

// How to build an index.
struct IndexSpec {
    std::string key;         // key expression text
    std::string for_cond;    // FOR condition text ("" none); stored in the file
    std::string while_cond;  // WHILE condition text; the scope starts at the current record
    std::uint32_t next = 0;  // NEXT n records from the current one (0: no limit)
    bool rest = false;       // REST: from the current record to the end
    bool unique = false;
    bool descending = false;
    // Conditions made in code (a search's own index): evaluated with the record loaded and the area selected, after
    // the FOR text. The file's header carries no text for them.
    std::function<bool()> for_check;
    std::function<bool()> while_check;
    // Key and FOR were read from a file (an index header): compiled with pure functions only.
    bool from_file = false;
    // Called with (records done, records in all) about forty times during the build; may be empty.
    std::function<void(std::uint32_t, std::uint32_t)> progress;
};

class Order {
public:
    virtual ~Order() = default;

    virtual const std::string& path() const = 0;
    virtual const std::string& key_text() const = 0;
    virtual const std::string& for_text() const = 0;
    virtual bool unique() const = 0;
    virtual bool descending() const = 0;
    virtual char key_type() const = 0;  // C N D L
    virtual int key_len() const = 0;
    virtual int key_dec() const = 0;

    // The key of the work area's current record, or nullopt when its FOR condition is false.
    virtual std::optional<std::string> current_key() = 0;
    // The search bytes for a seek value (a shorter text searches by its beginning).
    virtual std::string seek_bytes(const Value& v) const = 0;

    // Cursor over (key, record) entries in index order; each returns the record number or 0 past either end.
    virtual std::uint32_t first() = 0;
    virtual std::uint32_t last() = 0;
    virtual std::uint32_t next() = 0;
    virtual std::uint32_t prev() = 0;
    // First entry whose key begins with or follows `key` (last: the last entry beginning with it, or the entry
    // before the first greater one). Returns the record or 0; *match tells whether the entry's key begins with `key`.
    virtual std::uint32_t seek(const std::string& key, bool last, bool* match) = 0;
    // Puts the cursor on the entry (key, recno); when absent, on the first entry after where it would be.
    virtual std::uint32_t locate(const std::string& key, std::uint32_t recno) = 0;
    virtual std::string cursor_key() const = 0;
    // True when the cursor may have been invalidated (the file changed underneath) since it was positioned.
    virtual bool cursor_stale() = 0;

    // Moves the record's entry from `before` to `after` (either may be absent) in one locked update of the file.
    // False when the entry under `before` was not there (a UNIQUE order may lack it; any other order is then out
    // of step).
    virtual bool replace(const std::optional<std::string>& before, const std::optional<std::string>& after,
                         std::uint32_t recno) = 0;
    virtual void insert(const std::string& key, std::uint32_t recno) = 0;
    // False when the entry was not there (a UNIQUE order may lack it; any other order is then out of step).
    virtual bool remove(const std::string& key, std::uint32_t recno) = 0;
    // Removes every entry of the record, whatever key it stands under (a walk of the whole file, for repairs);
    // returns how many there were.
    virtual std::size_t remove_record(std::uint32_t recno) = 0;
    // Rebuilds the file over the table (every record, honouring FOR) keeping key, FOR and flags.
    virtual void rebuild(WorkArea& wa, const std::function<void(std::uint32_t, std::uint32_t)>& progress) = 0;
    // Forces the file's changes to disk.
    virtual void commit() = 0;
    // Exclusive open: marks the file on disk as holding changes not yet written, before a record write whose
    // index changes wait in memory.
    virtual void begin_changes() = 0;
    // Identity of the file (device and inode), as the table's crash state names it.
    virtual std::uint64_t file_id() const = 0;

    // Every entry in index order, and the engine's structural check of the file (first fault, or nullopt).
    virtual std::vector<std::pair<std::string, std::uint32_t>> all_entries() = 0;
    virtual std::optional<std::string> check_structure() = 0;
};

// Key, FOR and flags as an index file's header holds them (also of a file the engine refuses as half written);
// throws DbError naming the file when the header cannot be read.
IndexSpec read_index_spec(const std::string& path);

// Opens an index file for the work area's table; throws DbError naming the file when it is not a readable index.
std::unique_ptr<Order> open_order(WorkArea& wa, const std::string& path);
// Builds an index file (replacing one nobody holds) over the records the index description selects, and opens it.
std::unique_ptr<Order> create_order(WorkArea& wa, const std::string& path, const IndexSpec& spec);

}  // namespace rt::dbf
