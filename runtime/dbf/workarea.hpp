// Work areas: 512 of them, selected by number or alias. Each holds an open table, its alias, its open orders and the
// controlling one, the record position with BOF/EOF/FOUND, a filter given as expression text, and the locks it holds.
// All table operations of the system go through here (and so through the area's table driver).
#pragma once

#include "runtime/dbf/driver.hpp"
#include "runtime/dbf/order.hpp"
#include "runtime/dbf/table.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/value.hpp"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rt::dbf {

inline constexpr int kMaxAreas = 512;

class Workspace;

class WorkArea {
public:
    WorkArea(Workspace& ws, int number) : ws_(ws), number_(number) {}
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;

    int number() const { return number_; }
    bool used() const { return table_ != nullptr; }
    const std::string& alias() const { return alias_; }
    Table& table();
    const Table& table() const;
    TableDriver& driver() { return *driver_; }

    // ---- position ----
    std::uint32_t recno() const { return recno_; }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool found() const { return found_; }
    std::uint32_t reccount();  // re-read from the header in a shared open
    void go_top();
    void go_bottom();
    void go_to(std::uint32_t recno);
    void skip(long n = 1);
    // A pass over a whole table: every visible record in record order made the current one in turn and `each`
    // called on it. The records are read a block at a time (a read a block, not one a record); records appended
    // meanwhile are not seen. The area stands where it stood afterwards.
    void for_each_record(const std::function<void()>& each);
    // The same over the records listed (in ascending order, each once; numbers beyond the table are passed over):
    // each visible one made current in turn and `each` called on it, those lying close together read in one go.
    void for_each_record(std::span<const std::uint32_t> records, const std::function<void()>& each);
    // The records of the controlling order's entries in its order, read from the index alone (visibility is not
    // asked); empty without an order.
    std::vector<std::uint32_t> order_records();
    // The same from the first entry whose key is at or after `from` (a seek value) for as long as `go_on` holds for
    // the entry's key.
    std::vector<std::uint32_t> order_records(const Value& from, const std::function<bool(std::string_view)>& go_on);
    // Seek in the controlling order. soft: stay on the next greater key when not found; last: the last match.
    bool seek(const Value& key, bool soft = false, bool last = false);

    // ---- structure ----
    std::vector<FieldDef> structure() const;
    // Creates a new empty table (and memo file) with this table's fields.
    void copy_structure(const std::string& path) const;

    // ---- fields ----
    std::size_t field_count() const;
    int field_index(std::string_view name) const;  // 0-based, -1 when absent
    const FieldDef& field(int idx) const;
    Value get(int idx);
    Value get(std::string_view name);
    // Assigns a field: text padded or cut; a number too wide for an N field is refused (DbError 1021, nothing
    // written); a memo text goes to new memo blocks. In a shared open the record must be locked.
    void put(int idx, const Value& v);
    void put(std::string_view name, const Value& v);
    std::string get_text(int idx);  // C padded, memo text
    double get_number(int idx);
    Date get_date(int idx);
    bool get_logical(int idx);
    void put_text(int idx, std::string_view v);
    void put_number(int idx, double v);
    void put_date(int idx, Date d);
    void put_logical(int idx, bool v);
    // The current record's bytes (flag + fields) as they stand in the buffer.
    const std::string& record_buffer() const { return rec_; }
    // Replaces the current record's bytes whole (flag, fields, memo block numbers), as a journal puts a record
    // back; written like any change. DbError when the image is not one record long.
    void put_record_image(std::string_view image);

    // ---- records ----
    bool deleted() const { return !eof_ && rec_.size() && rec_[0] == '*'; }
    // Appends a blank record, locked and current. Without keep_others the area's other locks are released first.
    // False when the append lock could not be had (the previous record stays current).
    bool append_blank(bool keep_others = false);
    // Held exclusively without open orders (a private working table): appends whole records (`images`, flag and
    // fields of each, a multiple of the record length) in one write; the last one becomes current. DbError when
    // the table is shared or indexed or the images are not whole records.
    void append_records(std::string_view images);
    void delete_record();
    void recall();
    // Writes the record buffer and the index changes; then forces the index files, the table and its memo file to
    // disk, and only then records in the crash state that nothing is under way.
    void commit();
    // Writes the pending record buffer (done implicitly on every move, unlock and close).
    void flush();
    // Pack and zap need the table open exclusively; both rebuild the open orders.
    void pack();
    void zap();

    // ---- locks ----
    bool lock_record(std::uint32_t recno, bool keep_others = false);  // 0: the current record
    void unlock_record(std::uint32_t recno);
    bool lock_file();
    void unlock_all();
    bool is_locked(std::uint32_t recno) const;

    // ---- filter ----
    void set_filter(std::string_view text);  // "" clears; throws rt::CompileError
    const std::string& filter() const { return filter_text_; }
    // The filter itself: its condition and the text DBFILTER shows, which may be empty for a condition made in
    // code. Saving and setting it again keeps a filter that has no text.
    struct FilterState {
        ExprRef condition;
        std::string text;
    };
    FilterState filter_state() const { return {filter_, filter_text_}; }
    void set_filter(FilterState f);

    // ---- orders ----
    // Opens an index file and adds it after the others (the first one opened becomes controlling).
    void order_add(const std::string& path);
    // Builds an index file, adds it and makes it the controlling order; positions on its first record.
    void order_create(const std::string& path, const IndexSpec& spec);
    // Builds a temporary index in a unique file (process id + counter) in `dir`; returns its path. The file is
    // removed when the area closes it.
    std::string order_create_temp(const std::string& dir, const IndexSpec& spec);
    void orders_clear();
    // Closes the first open index whose full path begins with `prefix` (ignoring case); a temporary index made by
    // order_create_temp is deleted as well.
    void order_close(const std::string& prefix);
    std::size_t order_count() const { return orders_.size(); }
    int order() const { return order_; }  // 0: natural order
    void set_order(int n);
    std::string order_key(int n = 0) const;  // 0: the controlling one; "" when none
    std::string order_for(int n = 0) const;
    std::string order_path(int n = 0) const;
    Order* controlling() const { return order_ > 0 ? orders_[static_cast<std::size_t>(order_ - 1)].get() : nullptr; }
    // Builds every open index again from the table. In a shared open every writer is kept away meanwhile; when
    // others hold records that cannot be had, DbError (lock failure) and nothing is rebuilt.
    void reindex(const std::function<void(std::uint32_t, std::uint32_t)>& progress = {});
    // Checks order n against the table: the file's structure, every live record in it once under its key (when
    // its FOR condition holds, and for a UNIQUE order its key at least), no entry for another key or a missing
    // record. Returns the first fault, or nullopt when consistent.
    std::optional<std::string> verify_order(int n);

    // Reads a record into the buffer without the visibility rules (index builds); flush() first.
    void load(std::uint32_t recno);

    // Used by Workspace.
    void attach(std::unique_ptr<Table> t, std::shared_ptr<TableDriver> d, std::string alias);
    void close();

private:
    friend class OrderImpl;
    friend class Workspace;
    void require_table() const;
    void require_writable_record();
    // Where the area stands: the record, BOF, EOF and FOUND. Whatever reads every record through the area (an
    // index build, a repair) puts it back, so the session goes on with the record it had (read again).
    struct Position {
        std::uint32_t recno = 0;
        bool eof = true, bof = true, found = false;
    };
    Position position() const { return {recno_, eof_, bof_, found_}; }
    void restore_position(const Position& p);
    // A pass reading records a block at a time: `body` gets the reader and the record count; the selected area and
    // the position are put back afterwards.
    void pass(const std::function<void(RecordBlocks&, std::uint32_t)>& body);
    void mark_dirty();
    void put_bytes(const FieldDef& f, std::string_view bytes);  // a field's new bytes, at its offset
    bool visible();
    void position_phantom();
    // Makes `bytes` (a record read with others, record_len of them) the current record `recno`, as load() would.
    void load_from(std::uint32_t recno, const char* bytes);
    std::uint32_t natural_skip_visible(std::uint32_t from, int dir);
    std::uint32_t order_skip_visible(std::uint32_t rec, int dir);
    // Puts right what writers that died in the middle of a record write left behind (update_log.hpp): at the
    // open, and before every lock this process takes on the table (without waiting for what others hold then).
    void repair_dead_writers(bool at_open);
    bool repair_record(const UpdateLog::Dead& d, int tries, bool tell);
    bool repair_one(const UpdateLog::Dead& d, std::uint32_t recno, bool appended, bool unfinished, int tries,
                    bool tell);
    bool rebuild_excluding_writers(Order& o, int tries);
    // Before a lock: a dead writer's repair, and the rebuild of an index that waits for the other stations.
    void before_lock();
    void note_orders();
    void sync_cursor();
    std::vector<std::optional<std::string>> current_keys();
    // Moves the current record's entries; false when an order turned out to be out of step with the table.
    bool update_orders(const std::vector<std::optional<std::string>>& before,
                       const std::vector<std::optional<std::string>>& after);
    std::string mem_read(int idx);

    Workspace& ws_;
    int number_;
    std::unique_ptr<Table> table_;
    std::shared_ptr<TableDriver> driver_;
    std::string alias_;
    std::vector<std::unique_ptr<Order>> orders_;
    std::vector<std::string> temp_files_;
    int order_ = 0;
    std::string rec_;
    std::uint32_t recno_ = 0;
    bool eof_ = true, bof_ = true, found_ = false;
    bool dirty_ = false;
    bool appended_ = false;
    bool new_record_ = false;  // appended, its keys not yet in the indexes
    bool cursor_ok_ = false;
    std::vector<std::optional<std::string>> old_keys_;
    std::string old_rec_;  // the record as it was before the pending changes
    std::string filter_text_;
    ExprRef filter_;
};

class Workspace {
public:
    Workspace();
    ~Workspace();
    // The runtime's work areas (one per process).
    static Workspace& instance();

    WorkArea& area(int n);  // 1..512
    WorkArea& current() { return area(current_); }
    int current_number() const { return current_; }
    int select(int n);  // returns the previous; 0 selects the first free area
    int select(std::string_view alias);
    int area_of(std::string_view alias) const;  // 0 when none
    int first_free() const;

    // Opens a table in area `n` (0: the current one), closing what it held. The alias defaults to the file name;
    // an alias already used by another area is an error (EG_DUPALIAS). Throws DbError (DOS 32 on a sharing
    // violation) and leaves the area closed on failure.
    void use(int n, const std::string& path, const std::string& alias, const OpenOptions& opt,
             std::shared_ptr<TableDriver> driver = nullptr);
    void close(int n);
    void close_all();
    void commit_all();
    void unlock_everything();

    // SET DELETED: hide records marked deleted (on throughout the system).
    bool hide_deleted() const { return hide_deleted_; }
    void set_hide_deleted(bool on) { hide_deleted_ = on; }
    // SET SOFTSEEK: what DBSEEK() does without its soft argument.
    bool softseek() const { return softseek_; }
    void set_softseek(bool on) { softseek_ = on; }

    // Creates a table file (and its memo file) from a field list; DOS 32 when another holds it.
    static void create(const std::string& path, std::vector<FieldDef> fields) {
        Table::create(path, std::move(fields));
    }

    // Called whenever tables open or close or aliases change (expressions cache their field slots).
    void notify_changed();

private:
    std::vector<std::unique_ptr<WorkArea>> areas_;
    // The areas of aliases looked up lately, checked again at each use (aliases are unique among open areas): a
    // pass asking for the same few aliases at every record does not walk all the areas each time.
    mutable std::array<int, 8> recent_{};
    mutable std::size_t recent_next_ = 0;
    int current_ = 1;
    bool hide_deleted_ = true;
    bool softseek_ = false;
};

// The process's workspace.
inline Workspace& ws() { return Workspace::instance(); }
// The work area of an open alias; nullptr when no area has it open.
inline WorkArea* open_area(std::string_view alias) {
    const int n = ws().area_of(alias);
    return n == 0 ? nullptr : &ws().area(n);
}
// The work area of an alias the caller has opened; the run-time error of a missing alias (EG_NOALIAS, naming it)
// when no area has it open.
WorkArea& needed_area(std::string_view alias);

// Installs the work areas as the expression runtime's table access and registers the work-area functions (RECNO,
// EOF, BOF, DELETED, FOUND, ALIAS, SELECT, USED, RECCOUNT, LASTREC, INDEXKEY, INDEXORD, DBFILTER, FIELDGET, FIELDPUT,
// DBSEEK, DBSKIP, DBGOTOP, DBGOBOTTOM, DBGOTO, ...). Idempotent.
void install_workareas();

}  // namespace rt::dbf
