/*
 * Keeps a table open in a numbered work area as a cursor over its records: one record in a buffer,
 * the indexes opened with it, a filter, and the locks on it. Field writes change only the buffer;
 * flush() later writes the record and then moves its keys in the indexes. Whatever moves the
 * cursor, locks, unlocks or closes calls flush() first, because loading a record overwrites the
 * buffer. Movement follows the controlling index, or record numbers without one, and passes over
 * hidden records. Opening a table and taking a lock also repair what writers that died left
 * behind. The Workspace owns the areas, and finds them by number or alias.
 */
#include "runtime/dbf/workarea.hpp"

#include "runtime/dbf/error.hpp"
#include "runtime/dbf/order_waiting.hpp"
#include "runtime/dbf/probe.hpp"
#include "runtime/dbf/record_journal.hpp"
#include "runtime/fs/permissions.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <set>

namespace rt::dbf {

namespace {

std::string upper_ascii(std::string_view s) {
    std::string u(s);
    // Only the letters a to z are folded, so bytes of national characters stay as they are. With
    // the trailing spaces gone, "klient  " and "KLIENT" give the same name.
    for (auto& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    while (!u.empty() && u.back() == ' ') u.pop_back();
    return u;
}

[[noreturn]] void no_table(const char* op) { throw DbError(EG_NOTABLE, 2001, 0, "", op, "Work area not in use"); }

// Every writer, ours and the other programs', stays away while indexes are rebuilt from the records: an entry
// added in between would be lost.
struct WritersOut {
    Table& t;
    bool out;
    // `out` remembers whether the writers were really shut out; the destructor lets them in again
    // only then. Whoever creates the guard must test it before touching an index.
    explicit WritersOut(Table& table, int tries = 100) : t(table), out(table.exclude_writers(tries)) {}
    ~WritersOut() {
        if (out) t.admit_writers();
    }
    // A copy would let the writers in again when the first of the two ends, while the other still
    // counts on their absence.
    WritersOut(const WritersOut&) = delete;
    WritersOut& operator=(const WritersOut&) = delete;
};

// One waiting index is enough to hold up the whole area: a record write would have to change that
// index as well, so the lock and append methods ask here and refuse.
bool any_waiting(const std::vector<std::unique_ptr<Order>>& orders) {
    for (const auto& o : orders)
        if (order_waiting(*o)) return true;
    return false;
}

// Compares the files themselves, so two spellings of one path, or a link and its target, count as
// equal. An error, such as a file that does not exist, gives false.
bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// WorkArea

Table& WorkArea::table() {
    if (!table_) no_table("table");
    return *table_;
}
const Table& WorkArea::table() const {
    if (!table_) no_table("table");
    return *table_;
}

void WorkArea::require_table() const {
    if (!table_) no_table("access");
}

void WorkArea::attach(std::unique_ptr<Table> t, std::shared_ptr<TableDriver> d, std::string alias) {
    table_ = std::move(t);
    driver_ = std::move(d);
    alias_ = std::move(alias);
    order_ = 0;
    filter_text_.clear();
    filter_.reset();
    // Has to be false before go_top() below, which flushes first: a change left pending would
    // otherwise be written into the table just attached.
    dirty_ = false;
    rec_ = table_->blank_record();
    new_record_ = false;
    go_top();
}

void WorkArea::close() {
    if (!table_) return;
    // The close goes on whatever happened to the last write (locks and files must be released); the error is
    // raised afterwards.
    std::exception_ptr failed;
    // The flush comes while the locks, the indexes and the driver are all still there; each of
    // them is needed to write the pending record.
    try {
        flush();
    } catch (...) {
        failed = std::current_exception();
    }
    if (!table_->record_locks().empty() || table_->file_locked()) {
        // The loop walks a copy, because unlocking may take entries off the table's own set.
        auto locks = table_->record_locks();
        for (auto r : locks) driver_->unlock_record(number_, *table_, r);
        if (table_->file_locked()) driver_->unlock_file(number_, *table_);
    }
    orders_.clear();
    // The temporary index files go only after orders_ has let go of them. The error code is
    // ignored: a file already gone must not stop the close.
    for (const auto& f : temp_files_) {
        std::error_code ec;
        std::filesystem::remove(f, ec);
    }
    temp_files_.clear();
    // The driver moves into a local, so the area no longer holds it, yet it lives until the table
    // handed to it has been closed.
    auto d = std::move(driver_);
    d->close(number_, std::move(table_));
    table_.reset();
    alias_.clear();
    order_ = 0;
    filter_text_.clear();
    filter_.reset();
    rec_.clear();
    recno_ = 0;
    eof_ = bof_ = true;
    found_ = false;
    dirty_ = false;
    cursor_ok_ = false;
    new_record_ = false;
    if (failed) std::rethrow_exception(failed);
}

std::vector<FieldDef> WorkArea::structure() const {
    require_table();
    return table_->fields();
}

void WorkArea::copy_structure(const std::string& path) const {
    require_table();
    Table::create(path, table_->fields());
}

std::uint32_t WorkArea::reccount() {
    require_table();
    return table_->refresh_count();
}

// The phantom is the blank record one past the end: number 11 in a table of 10, number 1 in an
// empty one. It leaves bof_ and found_ alone, so callers that need them changed set them
// afterwards.
void WorkArea::position_phantom() {
    recno_ = table_->record_count() + 1;
    rec_ = table_->blank_record();
    eof_ = true;
    cursor_ok_ = false;
}

// Fills the buffer without flushing, so a pending change must be written before. The index cursor
// is not moved back with it: clearing cursor_ok_ makes the next skip() find the place again by key
// and record number.
void WorkArea::restore_position(const Position& p) {
    if (p.eof)
        position_phantom();
    else
        load(p.recno);
    bof_ = p.bof;
    found_ = p.found;
    cursor_ok_ = false;
}

// The count is read again only when the number lies past the one known. With 100 known, a request
// for 105 reads it again; if it is now 103, the area ends on the phantom, 104. Number 0 leads
// there too. The buffer is overwritten without a flush, and the index cursor is not moved.
void WorkArea::load(std::uint32_t recno) {
    if (recno >= 1 && recno > table_->record_count()) table_->refresh_count();
    if (recno >= 1 && recno <= table_->record_count()) {
        rec_.resize(table_->record_len());
        table_->read_record(recno, rec_.data());
        recno_ = recno;
        eof_ = false;
    } else {
        position_phantom();
    }
    appended_ = false;
}

// For records already read in a block: nothing is read or checked here, so the caller answers for
// the number and for `bytes` holding a whole record.
void WorkArea::load_from(std::uint32_t recno, const char* bytes) {
    rec_.assign(bytes, table_->record_len());
    recno_ = recno;
    eof_ = false;
    appended_ = false;
}

// The phantom counts as visible. A deleted record is turned away before the filter is evaluated,
// and the filter hides a record only by giving a logical false; a value of another type lets it
// through.
bool WorkArea::visible() {
    if (eof_) return true;
    if (ws_.hide_deleted() && rec_[0] == '*') return false;
    if (filter_) {
        Value v = filter_->eval();
        if (v.is_logical() && !v.logical()) return false;
    }
    return true;
}

std::uint32_t WorkArea::natural_skip_visible(std::uint32_t from, int dir) {
    // Moves from `from` (inclusive) in `dir` to the first visible record; 0 when none. The deleted flag comes with
    // the record: one read each. Going forward past the count known, the count is read again (others append).
    std::uint32_t n = table_->record_count();
    // Record numbers are unsigned and start at 1, so going back from record 1 reaches 0 and ends
    // the loop. A start at 0, as from the bottom of an empty table, never enters it.
    for (std::uint32_t r = from; r >= 1; r = dir > 0 ? r + 1 : r - 1) {
        // With 5 records known, a step forward to 6 reads the count again and goes on if somebody
        // has appended. Backwards, a start past the count ends the search at once.
        if (r > n && (dir < 0 || r > (n = table_->refresh_count()))) break;
        load(r);
        if (visible()) return r;
    }
    return 0;
}

// Needs a controlling order. Buffer and index cursor move together here, but on 0 the buffer may
// still hold the last hidden record tried, so the caller has to position the area anew.
std::uint32_t WorkArea::order_skip_visible(std::uint32_t rec, int dir) {
    // `rec` is the cursor's record; moves the cursor until a visible record; 0 when the end is passed.
    Order* o = controlling();
    while (rec != 0) {
        load(rec);
        if (visible()) return rec;
        rec = dir > 0 ? o->next() : o->prev();
    }
    return 0;
}

void WorkArea::go_top() {
    require_table();
    flush();
    table_->refresh_count();
    found_ = false;
    std::uint32_t r = 0;
    if (Order* o = controlling()) {
        r = order_skip_visible(o->first(), 1);
        // The cursor stands on the record just loaded, so a following skip() can step from it
        // without finding the place first.
        cursor_ok_ = r != 0;
    } else {
        r = natural_skip_visible(1, 1);
    }
    // With nothing visible, the area stands on the phantom with both eof_ and bof_ set, the same
    // as for an empty table.
    if (r == 0) {
        position_phantom();
        bof_ = true;
    } else {
        eof_ = false;
        bof_ = false;
    }
}

void WorkArea::go_bottom() {
    require_table();
    flush();
    table_->refresh_count();
    found_ = false;
    std::uint32_t r = 0;
    if (Order* o = controlling()) {
        r = order_skip_visible(o->last(), -1);
        cursor_ok_ = r != 0;
    } else {
        // An empty table passes 0 here, which gives 0 back and leads to the phantom below.
        r = natural_skip_visible(table_->record_count(), -1);
    }
    if (r == 0) {
        position_phantom();
        bof_ = true;
    } else {
        eof_ = false;
        bof_ = false;
    }
}

// Visibility is not tested: a deleted or filtered record can be reached by its number. A number
// outside the table gives the phantom, and bof_ is then set only if the table has no records at
// all.
void WorkArea::go_to(std::uint32_t recno) {
    require_table();
    flush();
    found_ = false;
    bof_ = false;
    load(recno);
    cursor_ok_ = false;
    if (eof_) bof_ = table_->record_count() == 0;
}

// Brings the index cursor back to the buffer's record before a step. The record number goes along
// with the key because several records may share one key. The key is computed from the buffer,
// which must hold record recno_; a record the index leaves out has no key and is looked up with an
// empty one.
void WorkArea::sync_cursor() {
    Order* o = controlling();
    if (cursor_ok_ && !o->cursor_stale()) return;
    auto k = o->current_key();
    o->locate(k ? *k : std::string(), recno_);
    cursor_ok_ = true;
}

// Runs `body` with this area selected, then puts the selection and the position back. The guard
// does this in its destructor, so it also happens when `body` throws; a failed reload is caught
// there, since an exception leaving a destructor ends the program.
void WorkArea::pass(const std::function<void(RecordBlocks&, std::uint32_t)>& body) {
    require_table();
    flush();
    const Position keep = position();
    const int selected = ws_.select(number());
    struct Back {
        WorkArea& wa;
        Position at;
        int selected;
        ~Back() {
            wa.ws_.select(selected);
            try {
                wa.restore_position(at);
            } catch (const std::exception&) {
                wa.position_phantom();  // the record cannot be read again: the area stands at the end
            }
        }
    } back{*this, keep, selected};
    RecordBlocks blocks(*table_);
    // The count is taken once for the whole pass, so records appended by others meanwhile are not
    // visited.
    body(blocks, table_->refresh_count());
    cursor_ok_ = false;
}

// Visits the visible records in record number order, whatever index controls the area. `each` must
// not leave an unwritten field change behind, because the next load_from() replaces the buffer
// without a flush.
void WorkArea::for_each_record(const std::function<void()>& each) {
    pass([&](RecordBlocks& blocks, std::uint32_t n) {
        for (std::uint32_t r = 1; r <= n; ++r) {
            load_from(r, blocks.record(r, n));
            if (visible()) each();
        }
    });
}

void WorkArea::for_each_record(std::span<const std::uint32_t> records, const std::function<void()>& each) {
    pass([&](RecordBlocks& blocks, std::uint32_t n) {
        // `reach`: the last listed record that a read from the current one takes along
        std::size_t reach = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::uint32_t r = records[i];
            if (r == 0 || r > n) continue;
            reach = std::max(reach, i);
            // Extends the read ahead over listed records that fit in one block. With 100 records
            // to a block and the list 5, 20, 90, 300, record 5 is read with 90 as the far end, as
            // 300 is 295 away. The difference is unsigned: a smaller number next in the list wraps
            // to a huge one and stops the extension, so an unsorted list still works, with shorter
            // reads.
            while (reach + 1 < records.size() && records[reach + 1] <= n && records[reach + 1] - r < blocks.per_block())
                ++reach;
            load_from(r, blocks.record(r, records[reach]));
            if (visible()) each();
        }
    });
}

// Lists the index's entries in key order without loading a record, so deleted and filtered ones
// are included. The current record stays, but the index cursor has moved, hence cursor_ok_ is
// cleared. Without a controlling order the list is empty.
std::vector<std::uint32_t> WorkArea::order_records() {
    std::vector<std::uint32_t> out;
    Order* o = controlling();
    if (!o) return out;
    flush();
    for (std::uint32_t r = o->first(); r != 0; r = o->next()) out.push_back(r);
    cursor_ok_ = false;
    return out;
}

std::vector<std::uint32_t> WorkArea::order_records(const Value& from,
                                                   const std::function<bool(std::string_view)>& go_on) {
    std::vector<std::uint32_t> out;
    Order* o = controlling();
    if (!o) return out;
    flush();
    table_->refresh_count();
    bool match = false;
    // `match` is not looked at: the walk starts wherever the seek lands, even without an exact
    // hit. `go_on` sees each key before its record is taken, so the entry it refuses is left out.
    for (std::uint32_t r = o->seek(o->seek_bytes(from), false, &match); r != 0 && go_on(o->cursor_key()); r = o->next())
        out.push_back(r);
    cursor_ok_ = false;
    return out;
}

void WorkArea::skip(long n) {
    require_table();
    flush();
    if (n == 0) {
        // A skip of 0 reads the current record again, which shows what others have written to it
        // since.
        if (!eof_) load(recno_);
        return;
    }
    Order* o = controlling();
    int dir = n > 0 ? 1 : -1;
    long steps = n > 0 ? n : -n;
    bof_ = false;
    for (long i = 0; i < steps; ++i) {
        if (dir > 0 && eof_) break;
        std::uint32_t r = 0;
        // Leaving the phantom backwards uses up one step. With 10 visible records, skip(-3) from
        // the end stands on 10, then 9, then 8.
        if (eof_ && dir < 0) {
            // From the end: the last visible record.
            if (o) {
                r = order_skip_visible(o->last(), -1);
                cursor_ok_ = r != 0;
            } else {
                table_->refresh_count();
                r = natural_skip_visible(table_->record_count(), -1);
            }
            if (r == 0) {
                bof_ = true;
                go_top();
                // Set again because go_top() clears bof_ when it finds a record, as it can when
                // somebody appends in the meantime.
                bof_ = true;
                return;
            }
            eof_ = false;
            continue;
        }
        if (o) {
            // The index cursor may be elsewhere, after go_to() or a key change for example; next()
            // and prev() step from wherever it stands.
            sync_cursor();
            std::uint32_t c = dir > 0 ? o->next() : o->prev();
            r = order_skip_visible(c, dir);
            cursor_ok_ = r != 0;
        } else {
            r = recno_ == 0 ? 0 : natural_skip_visible(dir > 0 ? recno_ + 1 : recno_ - 1, dir);
        }
        if (r == 0) {
            if (dir > 0) {
                position_phantom();
            } else {
                // Running past the first record leaves the area on the first visible one with bof_
                // set. The reload is needed because the search may have left a hidden record in
                // the buffer.
                go_top();
                bof_ = true;
            }
            return;
        }
        eof_ = false;
    }
}

// Returns true only for a visible record that matches. Otherwise found_ is cleared, and the area
// stands on the visible record the search reached if `soft` is set, or on the phantom if it is not
// or nothing was reached.
bool WorkArea::seek(const Value& key, bool soft, bool last) {
    require_table();
    flush();
    Order* o = controlling();
    if (!o) throw DbError(EG_NOORDER, 1201, 0, table_->path(), "DBSEEK", "No controlling order");
    table_->refresh_count();
    std::string k = o->seek_bytes(key);
    bool match = false;
    std::uint32_t r = o->seek(k, last, &match);
    bof_ = false;
    if (r != 0) {
        // Hidden records are passed over forwards, or backwards when the last match was asked for,
        // so that the search stays among the matching entries as long as possible.
        std::uint32_t v = order_skip_visible(r, last ? -1 : 1);
        if (v != 0 && v != r) {
            // moved past hidden records: found only when the visible one still matches
            std::string ck = o->cursor_key();
            // A shorter search key matches as a prefix: "KOW" still matches when the visible
            // record's key is "KOWALSKI", but not when it is "KRAWIEC".
            match = ck.compare(0, k.size(), k) == 0 && ck.size() >= k.size();
        }
        r = v;
    }
    cursor_ok_ = r != 0;
    if (r != 0 && match) {
        found_ = true;
        eof_ = false;
        return true;
    }
    found_ = false;
    if (r != 0 && soft) {
        eof_ = false;
        return false;
    }
    position_phantom();
    return false;
}

// ---- fields ----

std::size_t WorkArea::field_count() const { return table_ ? table_->fields().size() : 0; }

int WorkArea::field_index(std::string_view name) const { return table_ ? table_->field_index(name) : -1; }

const FieldDef& WorkArea::field(int idx) const {
    require_table();
    if (idx < 0 || static_cast<std::size_t>(idx) >= table_->fields().size())
        throw DbError(EG_ARG, 1009, 0, table_->path(), "FIELD", "No such field " + std::to_string(idx + 1));
    return table_->fields()[static_cast<std::size_t>(idx)];
}

std::string WorkArea::mem_read(int idx) {
    const auto& f = field(idx);
    // The record itself holds only a 10-byte pointer; the text is read from the memo storage each
    // time.
    return table_->read_memo(decode_memo_ptr(std::string_view(rec_).substr(static_cast<std::size_t>(f.offset), 10)));
}

std::string WorkArea::get_text(int idx) {
    const auto& f = field(idx);
    if (f.type == 'M') return mem_read(idx);
    return rec_.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len));
}

double WorkArea::get_number(int idx) {
    const auto& f = field(idx);
    return decode_number(
        std::string_view(rec_).substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len)));
}

Date WorkArea::get_date(int idx) {
    const auto& f = field(idx);
    return decode_date(
        std::string_view(rec_).substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len)));
}

bool WorkArea::get_logical(int idx) {
    const auto& f = field(idx);
    return decode_logical(rec_[static_cast<std::size_t>(f.offset)]);
}

Value WorkArea::get(int idx) {
    const auto& f = field(idx);
    switch (f.type) {
        // The field's width and decimals travel with the number, so the value keeps the shape it
        // has in the table.
        case 'N': return Value::number(get_number(idx), f.len, f.dec);
        case 'D': return Value(get_date(idx));
        case 'L': return Value(get_logical(idx));
        default: return Value(get_text(idx));
    }
}

Value WorkArea::get(std::string_view name) {
    // field_index() also gives -1 when no table is open, so an area not in use raises the same
    // error as an unknown name.
    int i = field_index(name);
    if (i < 0)
        throw DbError(EG_NOVAR, 1003, 0, table_ ? table_->path() : "", std::string(name), "Variable does not exist");
    return get(i);
}

// Stops a write to a read-only table, or to a shared one whose record is not locked. The phantom
// passes without an error, so each caller has to test eof_ itself and drop the write.
void WorkArea::require_writable_record() {
    require_table();
    if (table_->readonly()) throw DbError(EG_READONLY, 1025, 0, table_->path(), "write", "Table opened read-only");
    if (eof_) return;  // writes to the phantom record are dropped, as the runtime does
    if (table_->shared() && !table_->is_record_locked(recno_))
        throw DbError(EG_UNLOCKED, 1022, 0, table_->path(), "write", "Lock required");
}

// Must run before the buffer changes: it keeps the keys and the image as they are on disk, which
// flush() compares with the new ones. Later changes to the same record leave the first copies in
// place.
void WorkArea::mark_dirty() {
    if (!dirty_) {
        old_keys_ = current_keys();
        old_rec_ = rec_;
        dirty_ = true;
    }
}

void WorkArea::put_bytes(const FieldDef& f, std::string_view bytes) {
    const auto at = static_cast<std::size_t>(f.offset);
    // A value put back as it stands changes nothing: the record stays as clean as it was, and no keys are taken.
    if (rec_.compare(at, bytes.size(), bytes) == 0) return;
    mark_dirty();
    rec_.replace(at, bytes.size(), bytes);
}

// Replaces the whole record, including the deletion flag in its first byte.
void WorkArea::put_record_image(std::string_view image) {
    require_writable_record();
    if (eof_) return;
    if (image.size() != rec_.size())
        throw DbError(EG_WRITE, 0, 0, table_->path(), "write", "Record image of another length");
    mark_dirty();
    rec_.assign(image);
}

void WorkArea::put_text(int idx, std::string_view v) {
    const auto& f = field(idx);
    require_writable_record();
    if (eof_) return;
    if (f.type == 'M') {
        // The text is written at once and only its pointer waits in the buffer, so the record
        // never points at text not yet written. An empty text writes nothing and stores block 0.
        std::uint32_t block = v.empty() ? 0 : table_->write_memo(v);
        mark_dirty();
        rec_.replace(static_cast<std::size_t>(f.offset), 10, encode_memo_ptr(block, 10));
        return;
    }
    if (f.type != 'C') throw DbError(EG_DATATYPE, kSubDataType, 0, table_->path(), f.name, "Data type error");
    put_bytes(f, encode_char(v, f.len));
}

void WorkArea::put_number(int idx, double v) {
    const auto& f = field(idx);
    if (f.type != 'N') throw DbError(EG_DATATYPE, kSubDataType, 0, table_->path(), f.name, "Data type error");
    require_writable_record();
    if (eof_) return;
    auto s = encode_number(v, f.len, f.dec);
    // A number that does not fit, such as 12345 in a field 4 wide, yields no bytes: the error is
    // raised with the buffer unchanged.
    if (!s) throw DbError(EG_DATAWIDTH, kSubDataWidth, 0, table_->path(), f.name, "Data width error");
    put_bytes(f, *s);
}

void WorkArea::put_date(int idx, Date d) {
    const auto& f = field(idx);
    if (f.type != 'D') throw DbError(EG_DATATYPE, kSubDataType, 0, table_->path(), f.name, "Data type error");
    require_writable_record();
    if (eof_) return;
    put_bytes(f, encode_date(d));
}

void WorkArea::put_logical(int idx, bool v) {
    const auto& f = field(idx);
    if (f.type != 'L') throw DbError(EG_DATATYPE, kSubDataType, 0, table_->path(), f.name, "Data type error");
    require_writable_record();
    if (eof_) return;
    const char c = encode_logical(v);
    put_bytes(f, std::string_view(&c, 1));
}

void WorkArea::put(int idx, const Value& v) {
    const auto& f = field(idx);
    // The value must already have the field's type; nothing is converted, so a text such as "12"
    // is refused by a numeric field.
    auto require = [&](bool right_type) {
        if (!right_type) throw DbError(EG_DATATYPE, kSubDataType, 0, table_->path(), f.name, "Data type error");
    };
    switch (f.type) {
        case 'C':
        case 'M':
            require(v.is_text());
            put_text(idx, v.text());
            return;
        case 'N':
            require(v.is_number());
            put_number(idx, v.number());
            return;
        case 'D':
            require(v.is_date());
            put_date(idx, v.date());
            return;
        case 'L':
            require(v.is_logical());
            put_logical(idx, v.logical());
            return;
    }
}

void WorkArea::put(std::string_view name, const Value& v) {
    int i = field_index(name);
    if (i < 0)
        throw DbError(EG_NOVAR, 1003, 0, table_ ? table_->path() : "", std::string(name), "Variable does not exist");
    put(i, v);
}

// ---- records and orders ----

std::vector<std::optional<std::string>> WorkArea::current_keys() {
    std::vector<std::optional<std::string>> keys;
    keys.reserve(orders_.size());
    for (auto& o : orders_) keys.push_back(o->current_key());
    return keys;
}

bool WorkArea::update_orders(const std::vector<std::optional<std::string>>& before,
                             const std::vector<std::optional<std::string>>& after) {
    bool in_step = true;
    for (std::size_t i = 0; i < orders_.size(); ++i) {
        // An index that has no key noted from before counts as not holding the record yet, so the
        // present key is simply put in.
        const auto& b = i < before.size() ? before[i] : std::nullopt;
        const auto& a = after[i];
        if (b == a) continue;
        // Covers a key put in, taken out or exchanged, depending on which of the two is empty. A
        // missing previous key is a fault only in an ordinary index: a unique one leaves out
        // records whose key another record already holds.
        if (!orders_[i]->replace(b, a, recno_) && !orders_[i]->unique()) {
            in_step = false;
            warn(orders_[i]->path(),
                 "Rekord "_cp + std::to_string(recno_) +
                     " nie był w indeksie pod poprzednim kluczem;"
                     "zbiór indeksowy trzeba odbudować"_cp,
                 "record " + std::to_string(recno_) +
                     " was not in the index under its previous key; the index needs rebuilding");
        }
        // order_ counts from 1, `i` from 0. The controlling index's cursor may no longer stand on
        // the record once its key has moved.
        if (static_cast<int>(i) + 1 == order_) cursor_ok_ = false;
        probe(Probe::IndexUpdated);
    }
    return in_step;
}

void WorkArea::flush() {
    if (!dirty_ || !table_) return;
    // Cleared first, so that a flush reached from within this one returns at once. Below, only a
    // failure to log sets it again.
    dirty_ = false;
    // Every field put back as it was (a verification that finds nothing to change): nothing to write, journal or
    // keep up in the indexes.
    if (!new_record_ && rec_ == old_rec_) {
        old_keys_.clear();
        return;
    }
    if (RecordJournal* j = record_journal()) j->before_write(*this, recno_, rec_, false);
    // Without indexes there are no keys to put right after a crash, so the slot need not name the
    // record; only the hash of an unfinished append is kept up.
    if (orders_.empty()) {
        new_record_ = false;
        if (table_->shared()) table_->update_log().writing(recno_, rec_.data());
        table_->write_record(recno_, rec_.data());
        return;
    }
    // The crash state names the record (and its previous image) before anything of it is written, when index
    // changes follow: a record whose keys stay as they were leaves every index as it is, however its write ends.
    // Held exclusively, the index files say so themselves.
    const std::vector<std::optional<std::string>> keys = current_keys();
    UpdateLog& log = table_->update_log();
    if (table_->shared()) {
        try {
            // Changing a field that is part of no key skips this step. A new record has no
            // previous image, which the null pointer says.
            if (new_record_ || keys != old_keys_) log.record(recno_, new_record_ ? nullptr : old_rec_.data());
            log.writing(recno_, rec_.data());
        } catch (...) {
            // No log, no write (a full disk): nothing of the record is written, the change stays pending as before.
            dirty_ = true;
            throw;
        }
    } else
        for (auto& o : orders_) o->begin_changes();
    try {
        // The record goes first and the keys follow. If the process dies in between, the slot
        // already names the record, and the repair works out its keys from what is in the table.
        table_->write_record(recno_, rec_.data());
        probe(Probe::RecordWritten);
        update_orders(old_keys_, keys);
    } catch (...) {
        // the slot keeps naming this record for whoever opens the table next
        log.abandon();
        new_record_ = false;
        old_keys_.clear();
        throw;
    }
    new_record_ = false;
    old_keys_.clear();
}

// Only sets the flag in the record's first byte; the record keeps its number until pack(). The
// change goes through mark_dirty() like any other, as an index condition may depend on the flag.
void WorkArea::delete_record() {
    require_writable_record();
    if (eof_) return;
    mark_dirty();
    rec_[0] = '*';
}

void WorkArea::recall() {
    require_writable_record();
    if (eof_) return;
    mark_dirty();
    rec_[0] = ' ';
}

// Order matters: append lock, count, record lock, crash log, record, then release of the append
// lock. False means an index is waiting for its rebuild or a lock was refused. The caller's other
// locks are given up before that is known, unless `keep_others` is set.
bool WorkArea::append_blank(bool keep_others) {
    require_table();
    if (table_->readonly()) throw DbError(EG_READONLY, 1025, 0, table_->path(), "append", "Table opened read-only");
    flush();
    if (!keep_others) {
        auto locks = table_->record_locks();
        for (auto r : locks) driver_->unlock_record(number_, *table_, r);
        if (table_->file_locked()) driver_->unlock_file(number_, *table_);
    }
    before_lock();
    if (any_waiting(orders_) || !driver_->lock_append(number_, *table_)) {
        append_lock_failed(table_->path());
        return false;
    }
    // The new record is locked before the header counts it: another process that sees the new count must not
    // get the record before its keys are in the indexes and we hold it.
    std::uint32_t next = table_->refresh_count() + 1;
    if (!driver_->lock_record(number_, *table_, next)) {
        driver_->unlock_append(number_, *table_);
        return false;
    }
    const bool indexed = !orders_.empty();
    std::uint32_t r = 0;
    try {
        // Named in the crash state before it is written: a writer that dies before its keys are in leaves the
        // record to the repair, whoever counts it; one that dies before finishing it leaves it to be marked
        // deleted.
        std::string blank = table_->blank_record();
        if (RecordJournal* j = record_journal()) j->before_write(*this, next, blank, true);
        if (table_->shared()) table_->update_log().append_begun(next, blank.data());
        r = driver_->append(number_, *table_, blank);
        if (r != next)
            throw DbError(EG_APPENDLOCK, 1024, 0, table_->path(), "append",
                          "Record count changed under the append lock");
        rec_ = std::move(blank);
        recno_ = r;
        eof_ = bof_ = found_ = false;
        cursor_ok_ = false;
    } catch (...) {
        driver_->unlock_append(number_, *table_);
        throw;
    }
    // The record is counted now, so others may append; the record lock stays and keeps this one
    // ours until it is finished.
    driver_->unlock_append(number_, *table_);
    appended_ = true;
    // The keys go into the indexes once, at the record's first write (at the latest when it is unlocked); held
    // exclusively, the record itself is written only then.
    new_record_ = indexed;
    // No index holds the new record yet. With empty previous keys, the first flush puts a key in
    // wherever one is due.
    old_keys_.assign(orders_.size(), std::nullopt);
    // no image on disk to compare with: written whatever it holds
    old_rec_.clear();
    // In a shared table without indexes the blank record is complete on disk and nothing is
    // pending. In the other cases flush() still has the keys or the record itself to write.
    dirty_ = indexed || !table_->shared();
    return true;
}

// Appends many records in one write, which is allowed only while no other user and no index has to
// follow. With records of 50 bytes, 150 bytes make 3 records; after 10 existing ones they become
// 11 to 13, and the area ends on 13.
void WorkArea::append_records(std::string_view images) {
    require_table();
    if (table_->readonly()) throw DbError(EG_READONLY, 1025, 0, table_->path(), "append", "Table opened read-only");
    const std::size_t len = table_->record_len();
    if (table_->shared() || !orders_.empty() || images.size() % len != 0)
        throw DbError(EG_WRITE, 0, 0, table_->path(), "append", "Whole records of a table held alone expected");
    if (images.empty()) return;
    flush();
    const auto count = static_cast<std::uint32_t>(images.size() / len);
    const std::uint32_t first = table_->record_count() + 1;
    if (RecordJournal* j = record_journal())
        for (std::uint32_t i = 0; i < count; ++i) j->before_write(*this, first + i, images.substr(i * len, len), true);
    table_->append_records(images.data(), count);
    load_from(first + count - 1, images.data() + images.size() - len);
    bof_ = found_ = false;
    cursor_ok_ = false;
}

// The crash log is cleared last, after the indexes and the table have been committed. Cleared
// earlier, a crash in between would leave half-finished changes that nothing names.
void WorkArea::commit() {
    require_table();
    flush();
    for (auto& o : orders_) o->commit();
    table_->commit();
    table_->update_log().clear();
}

void WorkArea::pack() {
    require_table();
    flush();
    if (table_->shared())
        throw DbError(EG_SHARED, 1023, kDosSharingViolation, table_->path(), "PACK", "Exclusive required");
    // The function says which records stay. The ones after a dropped record move up: with 2
    // deleted, record 3 becomes 2. Every index entry may then point at the wrong record, hence the
    // full rebuild.
    table_->pack([](std::uint32_t, const std::string& rec) { return rec[0] != '*'; });
    reindex();
}

void WorkArea::zap() {
    require_table();
    flush();
    if (table_->shared())
        throw DbError(EG_SHARED, 1023, kDosSharingViolation, table_->path(), "ZAP", "Exclusive required");
    table_->zap();
    reindex();
}

// ---- locks ----

void WorkArea::before_lock() {
    if (!table_->shared()) return;
    try {
        ProtectedSection guard;  // the lock is taken whatever the repair met; the next lock tries again
        repair_dead_writers(false);
        for (auto& o : orders_)
            if (order_waiting(*o) && finish_waiting(*o, 1)) cursor_ok_ = false;
    } catch (const std::exception&) {}
}

// Number 0 stands for the current record. Without `keep_others` the other locks are released
// before the new one is tried, so a refusal does not bring them back.
bool WorkArea::lock_record(std::uint32_t recno, bool keep_others) {
    require_table();
    flush();
    before_lock();
    // nothing is written while an index waits for its rebuild: the station reads only
    if (any_waiting(orders_)) return false;
    if (recno == 0) recno = recno_;
    if (!keep_others) {
        auto locks = table_->record_locks();
        for (auto r : locks)
            if (r != recno) driver_->unlock_record(number_, *table_, r);
        if (table_->file_locked()) driver_->unlock_file(number_, *table_);
    }
    // A record already locked is not read again: nobody else could change it while we held it.
    if (table_->record_locks().count(recno)) return true;
    bool ok = driver_->lock_record(number_, *table_, recno);
    // What another station wrote before we got the lock must be what we edit.
    if (ok && recno == recno_ && !eof_) load(recno_);
    return ok;
}

void WorkArea::unlock_record(std::uint32_t recno) {
    require_table();
    // The pending change must reach the disk while the lock is still held; afterwards another
    // station could write the record first.
    flush();
    driver_->unlock_record(number_, *table_, recno);
}

bool WorkArea::lock_file() {
    require_table();
    flush();
    before_lock();
    if (any_waiting(orders_)) return false;
    if (table_->file_locked()) return true;
    // The file lock replaces the record locks, which are released before it is tried. The current
    // record is then read again, since others could write it until now.
    auto locks = table_->record_locks();
    for (auto r : locks) driver_->unlock_record(number_, *table_, r);
    bool ok = driver_->lock_file(number_, *table_);
    if (ok && !eof_) load(recno_);
    return ok;
}

void WorkArea::unlock_all() {
    if (!table_) return;
    flush();
    auto locks = table_->record_locks();
    for (auto r : locks) driver_->unlock_record(number_, *table_, r);
    if (table_->file_locked()) driver_->unlock_file(number_, *table_);
}

bool WorkArea::is_locked(std::uint32_t recno) const { return table_ && table_->is_record_locked(recno); }

// ---- filter ----

void WorkArea::set_filter(std::string_view text) {
    require_table();
    std::string t(text);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.empty()) {
        filter_.reset();
        filter_text_.clear();
        return;
    }
    // Compiled before the text is stored: if the expression is faulty, the previous filter and its
    // text both stay. The area does not move, so the current record may be one the new filter
    // hides.
    filter_ = rt::compile(t);
    filter_text_ = t;
}

void WorkArea::set_filter(FilterState f) {
    require_table();
    filter_ = std::move(f.condition);
    filter_text_ = filter_ ? std::move(f.text) : std::string();
}

// ---- orders ----

void WorkArea::order_add(const std::string& path) {
    require_table();
    flush();
    std::uint32_t keep = recno_;
    bool at_end = eof_;
    // The pending change was flushed above, so the new index starts level with the record on disk
    // and old_keys_ has nothing to do with it.
    orders_.push_back(open_order(*this, path));
    // a file found half written was built again on opening, which moved the record buffer
    if (at_end) {
        if (!eof_) position_phantom();
    } else if (recno_ != keep) {
        load(keep);
    }
    // The first index opened takes control; later ones are kept up to date without changing the
    // order of movement.
    if (order_ == 0) order_ = 1;
    cursor_ok_ = false;
    note_orders();
}

// Has to follow changes to the set of open indexes: a repair after a crash visits only the files
// listed in the slot, so one left out would keep stale keys.
void WorkArea::note_orders() {
    if (!table_ || table_->readonly()) return;
    std::vector<std::string> paths;
    paths.reserve(orders_.size());
    for (const auto& o : orders_) paths.push_back(o->path());
    table_->update_log().set_indexes(paths);
}

// Takes over the slots of dead writers and puts right what each left. At the open it tries long
// and reports failures; at a lock it tries once and quietly, so that the user does not wait.
void WorkArea::repair_dead_writers(bool at_open) {
    if (!table_ || table_->readonly()) return;
    UpdateLog& log = table_->update_log();
    // a side file made after this open (by the first writer that logged) is looked for again
    if (!at_open) log.look_again();
    auto dead = log.take_dead();
    if (dead.empty()) return;
    // at a lock the session goes on where it was; the repair moves the record buffer
    const Position keep = position();
    for (const auto& d : dead) {
        bool done = false;
        try {
            ProtectedSection guard;  // what fails here is told as a warning; the table opens all the same
            done = repair_record(d, at_open ? 100 : 1, at_open);
        } catch (const std::exception& e) {
            // told once, at the open; a lock leaves it for the next one
            if (at_open)
                warn(table_->path(),
                     "Nie udało się naprawić rekordu "_cp + std::to_string(d.recno) +
                         " pozostawionego przez przerwany program"_cp,
                     std::string("record ") + std::to_string(d.recno) +
                         " left unfinished by a process that ended could not be put right: " + e.what());
        }
        // Reached after a failure as well. With `done` false the slot stays filled, and a later
        // open or lock tries again.
        log.resolve(d, done);
    }
    cursor_ok_ = false;
    if (at_open) {
        // At the open there is no position worth keeping, and the record chosen by attach() may
        // just have been marked deleted.
        go_top();
        return;
    }
    restore_position(keep);
}

// The record named in the slot comes first, then the other unfinished appends. It counts as
// appended when the slot holds no previous image.
bool WorkArea::repair_record(const UpdateLog::Dead& d, int tries, bool tell) {
    bool done = true;
    auto unfinished = [&](std::uint32_t r) {
        return std::find(d.unfinished.begin(), d.unfinished.end(), r) != d.unfinished.end();
    };
    if (d.recno != 0) done = repair_one(d, d.recno, !d.has_old, unfinished(d.recno), tries, tell);
    for (std::uint32_t r : d.unfinished)
        if (r != 0 && r != d.recno) done = repair_one(d, r, true, true, tries, tell) && done;
    return done;
}

bool WorkArea::repair_one(const UpdateLog::Dead& d, std::uint32_t recno, bool appended, bool unfinished, int tries,
                          bool tell) {
    Table& t = *table_;
    if (appended) {
        // Three answers are possible: no value when the append lock is busy, false when the record
        // was never written, true when it is now part of the table.
        auto counted = t.complete_append(recno);
        if (!counted) return false;  // the append lock is busy: left for later
        if (!*counted) return true;  // never written: nothing of it can be seen
    }
    if (recno > t.refresh_count()) return true;
    // The record may not change while its entries are put right.
    bool had_lock = t.is_record_locked(recno);
    bool locked = had_lock;
    for (int i = 0; i < tries && !locked; ++i) {
        // The first try comes at once and the others 10 ms apart: 100 tries wait about a second in
        // all, a single try not at all.
        if (i > 0) usleep(10000);
        locked = driver_->lock_record(number_, t, recno);
    }
    if (!locked) return false;
    struct Unlock {
        WorkArea& wa;
        std::uint32_t recno;
        bool release;
        ~Unlock() {
            if (release) wa.driver_->unlock_record(wa.number_, *wa.table_, recno);
        }
    } unlock{*this, recno, !had_lock};
    load(recno);
    // Appended by a writer that died before finishing it (blank, or part of it written): not a current record. It
    // stays in the file, so every program counts the same records. Bytes its writer never wrote are another
    // program's completed write since: kept.
    if (unfinished && rec_[0] != '*' && d.still_ours(recno, t.update_log().image_hash(rec_.data()))) {
        rec_[0] = '*';
        t.write_record(recno, rec_.data());
    }
    bool done = true;
    for (const auto& path : d.indexes) {
        std::unique_ptr<Order> own;
        Order* o = nullptr;
        // An index already open here is used as it stands; a second open copy would change the
        // file without the first one knowing.
        for (auto& x : orders_)
            if (same_file(x->path(), path)) o = x.get();
        if (!o) {
            std::error_code ec;
            // An index file deleted since the crash needs no repair, and does not keep the slot
            // from being finished.
            if (!std::filesystem::exists(path, ec)) continue;
            own = open_order(*this, path);
            o = own.get();
        }
        // The pages of an index cut off in the middle of an update cannot be relied on for
        // removing single entries, so the whole file is built again from the records.
        if (d.half_written != 0 && d.half_written == o->file_id()) {
            if (!rebuild_excluding_writers(*o, tries)) {
                if (tell)
                    warn(path, "Naprawa zbioru indeksowego czeka, aż inne stanowiska przestaną zapisywać tabelę"_cp,
                         "an update of the index was cut short; it needs rebuilding (other users are writing the "
                         "table)");
                done = false;
            }
            continue;
        }
        // Opening or rebuilding an index may have moved the buffer, and the key below is computed
        // from it.
        load(recno);
        std::optional<std::string> after = o->current_key();
        // Out from under every key it stands under (the one before the dead writer's write, the one it wrote, one
        // the other programs gave it meanwhile, once or twice), then in once under the present one: whatever
        // happened in between, the record ends up there exactly once.
        o->remove_record(recno);
        if (after) o->insert(*after, recno);
    }
    return done;
}

// False means the writers could not be kept out and the index was not touched. The guard admits
// them again on return, or when the rebuild throws.
bool WorkArea::rebuild_excluding_writers(Order& o, int tries) {
    WritersOut out(*table_, tries);
    if (!out.out) return false;
    o.rebuild(*this, {});
    return true;
}

void WorkArea::order_create(const std::string& path, const IndexSpec& spec) {
    require_table();
    flush();
    // A file already open in this area is closed first, so it can be replaced.
    auto same = [&](const std::unique_ptr<Order>& o) {
        std::error_code ec;
        return std::filesystem::equivalent(o->path(), path, ec);
    };
    for (std::size_t i = 0; i < orders_.size(); ++i)
        if (same(orders_[i])) {
            orders_.erase(orders_.begin() + static_cast<long>(i));
            order_ = orders_.empty() ? 0 : 1;
            break;
        }
    auto o = create_order(*this, path, spec);
    orders_.push_back(std::move(o));
    // The new index goes to the end of the list and takes control, unlike order_add(), where only
    // the first one does.
    order_ = static_cast<int>(orders_.size());
    cursor_ok_ = false;
    note_orders();
    go_top();
}

// Makes an index under a name nobody else uses, and removes it again when the area closes or the
// index is closed. Process 123456 with the counter at 0 gives "$T23456_0.NTX".
std::string WorkArea::order_create_temp(const std::string& dir, const IndexSpec& spec) {
    static std::atomic<unsigned> counter{0};
    std::string path;
    for (;;) {
        path = (std::filesystem::path(dir) /
                ("$T" + std::to_string(getpid() % 100000) + "_" + std::to_string(counter++) + ".NTX"))
                   .string();
        // O_EXCL makes the test and the creation one step, so two processes with the same last
        // digits cannot take one name. If the name exists, the next counter value is tried;
        // another error ends the loop.
        int fd = rt::fs::create_native(path, O_EXCL | O_WRONLY);
        if (fd >= 0) {
            ::close(fd);
            break;
        }
        if (errno != EEXIST) throw_os(EG_CREATE, errno, path, "create");
    }
    try {
        order_create(path, spec);
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        throw;
    }
    temp_files_.push_back(path);
    return path;
}

void WorkArea::orders_clear() {
    // Written before the indexes go, so that the pending change still reaches them.
    flush();
    orders_.clear();
    order_ = 0;
    cursor_ok_ = false;
    for (const auto& f : temp_files_) {
        std::error_code ec;
        std::filesystem::remove(f, ec);
    }
    temp_files_.clear();
    note_orders();
}

void WorkArea::order_close(const std::string& prefix) {
    flush();
    std::string p = upper_ascii(prefix);
    for (std::size_t i = 0; i < orders_.size(); ++i) {
        // Closes the first index whose path begins with the prefix, regardless of ASCII case:
        // "/dane/kl" fits "/dane/KLIENT.NTX". Control then passes to the first index left, or to
        // record number order.
        if (upper_ascii(orders_[i]->path()).rfind(p, 0) == 0) {
            std::string path = orders_[i]->path();
            orders_.erase(orders_.begin() + static_cast<long>(i));
            auto t = std::find(temp_files_.begin(), temp_files_.end(), path);
            if (t != temp_files_.end()) {
                std::error_code ec;
                std::filesystem::remove(path, ec);
                temp_files_.erase(t);
            }
            order_ = orders_.empty() ? 0 : 1;
            cursor_ok_ = false;
            note_orders();
            return;
        }
    }
}

// Number 0 means record number order; a number outside the list changes nothing. The current
// record stays, and the next skip() finds its place in the chosen index.
void WorkArea::set_order(int n) {
    require_table();
    flush();
    if (n < 0 || n > static_cast<int>(orders_.size())) return;
    order_ = n;
    cursor_ok_ = false;
}

std::string WorkArea::order_key(int n) const {
    // Number 0 asks about the controlling index. With none in control, or a number outside the
    // list, the answer is empty; order_for() and order_path() follow the same rule.
    if (n == 0) n = order_;
    if (n < 1 || n > static_cast<int>(orders_.size())) return "";
    return orders_[static_cast<std::size_t>(n - 1)]->key_text();
}

std::string WorkArea::order_for(int n) const {
    if (n == 0) n = order_;
    if (n < 1 || n > static_cast<int>(orders_.size())) return "";
    return orders_[static_cast<std::size_t>(n - 1)]->for_text();
}

std::string WorkArea::order_path(int n) const {
    if (n == 0) n = order_;
    if (n < 1 || n > static_cast<int>(orders_.size())) return "";
    return orders_[static_cast<std::size_t>(n - 1)]->path();
}

void WorkArea::reindex(const std::function<void(std::uint32_t, std::uint32_t)>& progress) {
    require_table();
    flush();
    {
        // The guard lives only in this block, so writers may work again before go_top() reads the
        // table. If they cannot be kept out, the error comes before any index is touched.
        WritersOut out(*table_);
        if (!out.out)
            throw DbError(EG_LOCK, 1010, kDosLockViolation, table_->path(), "REINDEX",
                          "Other users hold records of the table");
        for (auto& o : orders_) o->rebuild(*this, progress);
    }
    cursor_ok_ = false;
    go_top();
}

// Gives nothing when the index agrees with the table, otherwise a text about the first fault
// found.
std::optional<std::string> WorkArea::verify_order(int n) {
    require_table();
    flush();
    if (n < 1 || n > static_cast<int>(orders_.size())) return "no order " + std::to_string(n);
    Order& o = *orders_[static_cast<std::size_t>(n - 1)];
    std::string name = o.path() + ": ";
    // The table and the index as of one moment: no writer in between (beside a live writer the count and the
    // entries were read at different times).
    if (!table_->hold_writers_off()) return name + "writers did not leave the table for the check; try again";
    struct LetOn {
        Table& t;
        // The guard lasts to the end of the method, so writers are still held off during the later
        // look at the dead writers' slots.
        ~LetOn() { t.let_writers_on(); }
    } let_on{*table_};
    struct Fault {
        std::uint32_t recno = 0;  // the record it concerns (0: the file as a whole)
        std::string text;
    };
    auto check = [&]() -> std::optional<Fault> {
        // The structure is checked first: the entries read below mean something only if the pages
        // hang together.
        if (auto f = o.check_structure()) return Fault{0, *f};
        std::uint32_t count = table_->refresh_count();
        auto entries = o.all_entries();
        // One place more than there are records, because record numbers start at 1 and index the
        // arrays directly.
        std::vector<std::uint8_t> seen(count + 1, 0);
        std::vector<std::optional<std::string>> want(count + 1);
        const Position keep = position();
        for (std::uint32_t r = 1; r <= count; ++r) {
            load(r);
            want[r] = o.current_key();
        }
        restore_position(keep);
        std::set<std::string> unique_keys;
        for (const auto& [key, r] : entries) {
            std::string rec = "record " + std::to_string(r);
            if (r == 0 || r > count) return Fault{r, "entry for " + rec + " beyond the table"};
            if (seen[r]++) return Fault{r, rec + " is in the index twice"};
            if (!want[r]) return Fault{r, rec + " is in the index but its FOR condition is false"};
            if (*want[r] != key) return Fault{r, rec + " is under a stale key"};
            if (o.unique()) unique_keys.insert(key);
        }
        for (std::uint32_t r = 1; r <= count; ++r) {
            // A deleted record may be missing from the index without this being a fault; an entry
            // it does have was checked above like any other.
            if (seen[r] || !want[r] || table_->record_deleted(r)) continue;
            // A unique index holds one record per key. If records 3 and 7 share a key and only 3
            // is entered, 7 is not missing.
            if (o.unique() && unique_keys.count(*want[r])) continue;
            std::string near;
            for (const auto& [key, rr] : entries)
                if (key == *want[r]) near += " " + std::to_string(rr);
            return Fault{r, "record " + std::to_string(r) + " is missing from the index (key \"" + *want[r] + "\"" +
                                (near.empty() ? std::string() : ", held by records" + near) + ")"};
        }
        return std::nullopt;
    };
    auto fault = check();
    if (!fault) return std::nullopt;
    // A writer that ended in the middle of an update leaves what the next open puts right: told as such, not as
    // damage.
    for (const auto& d : UpdateLog::look_at_dead(table_->path())) {
        if (d.half_written != 0 && d.half_written == o.file_id())
            return name + "an update of the index was interrupted (its process ended); the next open of the table " +
                   "rebuilds it (" + fault->text + ")";
        // A slot that lists no index files is taken to concern this index too.
        bool names = d.indexes.empty();
        for (const auto& p : d.indexes) names = names || same_file(p, o.path());
        if (names && fault->recno != 0 && fault->recno == d.recno)
            return name + "record " + std::to_string(d.recno) +
                   ": its update was interrupted (its process ended); the next open of the table puts it right";
    }
    return name + fault->text;
}

// ---------------------------------------------------------------------------------------------------------------
// Workspace

Workspace::Workspace() {
    areas_.reserve(kMaxAreas);
    // All areas are made at once and held by pointer, so a reference to one stays good as long as
    // the workspace lives. Area n sits at place n - 1.
    for (int i = 1; i <= kMaxAreas; ++i) areas_.push_back(std::make_unique<WorkArea>(*this, i));
}

Workspace::~Workspace() {
    try {
        ProtectedSection guard;
        // Tables still open are written and released here. Errors are dropped, since one leaving a
        // destructor would end the program.
        close_all();
    } catch (...) {}
}

Workspace& Workspace::instance() {
    static Workspace ws;
    return ws;
}

WorkArea& needed_area(std::string_view alias) {
    WorkArea* wa = open_area(alias);
    if (wa == nullptr) throw_error(EG_NOALIAS, base_sub::kNoAlias, "Alias does not exist", std::string(alias));
    return *wa;
}

WorkArea& Workspace::area(int n) {
    if (n < 1 || n > kMaxAreas)
        throw DbError(EG_ARG, 1001, 0, "", "SELECT", "Work area out of range " + std::to_string(n));
    return *areas_[static_cast<std::size_t>(n - 1)];
}

int Workspace::first_free() const {
    for (int i = 1; i <= kMaxAreas; ++i)
        if (!areas_[static_cast<std::size_t>(i - 1)]->used()) return i;
    return 0;
}

int Workspace::select(int n) {
    int prev = current_;
    // With every area in use first_free() gives 0, which the range check below refuses. The
    // previous number is returned so that the caller can go back to it.
    if (n == 0) n = first_free();
    if (n < 1 || n > kMaxAreas)
        throw DbError(EG_ARG, 1001, 0, "", "SELECT", "Work area out of range " + std::to_string(n));
    current_ = n;
    return prev;
}

int Workspace::area_of(std::string_view alias) const {
    std::string a = upper_ascii(alias);
    if (a.empty()) return 0;
    // The areas found last are tried first. An entry is only a hint: the alias is compared again,
    // so one whose area was closed or reused does no harm.
    for (int i : recent_) {
        if (i == 0) continue;
        const auto& w = *areas_[static_cast<std::size_t>(i - 1)];
        if (w.used() && w.alias() == a) return i;
    }
    for (int i = 1; i <= kMaxAreas; ++i) {
        const auto& w = *areas_[static_cast<std::size_t>(i - 1)];
        if (w.used() && w.alias() == a) {
            recent_[recent_next_] = i;
            // The places are filled in a circle, so a new find overwrites the oldest one.
            recent_next_ = (recent_next_ + 1) % recent_.size();
            return i;
        }
    }
    return 0;
}

int Workspace::select(std::string_view alias) {
    int n = area_of(alias);
    if (n == 0) throw DbError(EG_NOALIAS, 1002, 0, "", std::string(alias), "Alias does not exist");
    return select(n);
}

void Workspace::use(int n, const std::string& path, const std::string& alias, const OpenOptions& opt,
                    std::shared_ptr<TableDriver> driver) {
    // Number 0 means the current area here, whereas select(0) looks for a free one.
    if (n == 0) n = current_;
    WorkArea& wa = area(n);
    // The area's old table is closed before the alias is checked, so its alias can be used again.
    // If the check or the open then fails, the area stays empty.
    close(n);
    std::string a = alias;
    // Without an alias the file name serves: "/dane/klient.dbf" becomes KLIENT.
    if (a.empty()) a = std::filesystem::path(path).stem().string();
    a = upper_ascii(a);
    int other = area_of(a);
    if (other != 0 && other != n) throw DbError(EG_DUPALIAS, 1011, 0, path, a, "Alias already in use");
    if (!driver) driver = default_driver();
    OpenRequest req{path, a, n, opt};
    auto t = driver->open(req);
    wa.attach(std::move(t), std::move(driver), a);
    notify_changed();
    try {
        ProtectedSection guard;
        // Comes after attach(), as the repair reads and writes through the area. A failure becomes
        // a warning and the table stays open.
        wa.repair_dead_writers(true);
    } catch (const std::exception& e) {
        warn(path, "Nie udało się odczytać stanu przerwanych zapisów tabeli"_cp,
             std::string("the table's crash state could not be read: ") + e.what());
    }
}

void Workspace::close(int n) {
    WorkArea& wa = area(n);
    if (!wa.used()) return;
    wa.close();
    notify_changed();
}

void Workspace::close_all() {
    for (int i = 1; i <= kMaxAreas; ++i)
        if (areas_[static_cast<std::size_t>(i - 1)]->used()) close(i);
}

void Workspace::commit_all() {
    for (auto& a : areas_)
        if (a->used()) a->commit();
}

void Workspace::unlock_everything() {
    for (auto& a : areas_)
        if (a->used()) a->unlock_all();
}

namespace {

// Every table closed first: the other resets may change what a close would do.
const rt::StateReset workspace_reset(
    "runtime: work areas",
    [] {
        // Fetched when the reset runs, not when it is registered, so registering at program start
        // does not build the workspace.
        Workspace& ws = Workspace::instance();
        ws.close_all();
        ws.select(1);
        ws.set_hide_deleted(true);
        ws.set_softseek(false);
    },
    rt::ResetStage::Tables);

}  // namespace

}  // namespace rt::dbf
