#include "runtime/dbf/table.hpp"

#include "runtime/dbf/record_journal.hpp"

#include "runtime/dbf/error.hpp"
#include "runtime/dbf/probe.hpp"
#include "runtime/fs/mapped.hpp"

#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace rt::dbf {

namespace {

int date_number(const Ymd& d) { return d.year * 10000 + d.month * 100 + d.day; }

// Reading an exclusively held table from a mapping asks the file system nothing per record; copies out of it go
// through rt::fs::copy_mapped, which fails over to the checked read and its error when the file was cut.
using rt::fs::copy_mapped;

std::string memo_path_for(const std::string& dbf, bool must_exist) {
    std::filesystem::path p(dbf);
    std::string ext = p.extension().string();
    bool lower = !ext.empty() && ext[1] >= 'a' && ext[1] <= 'z';
    std::filesystem::path a = p, b = p;
    a.replace_extension(lower ? ".dbt" : ".DBT");
    b.replace_extension(lower ? ".DBT" : ".dbt");
    if (!must_exist) return a.string();
    std::error_code ec;
    if (std::filesystem::exists(a, ec)) return a.string();
    if (std::filesystem::exists(b, ec)) return b.string();
    return a.string();
}

void put32(char* b, std::uint32_t v) {
    b[0] = static_cast<char>(v & 0xFF);
    b[1] = static_cast<char>((v >> 8) & 0xFF);
    b[2] = static_cast<char>((v >> 16) & 0xFF);
    b[3] = static_cast<char>((v >> 24) & 0xFF);
}

}  // namespace

OsFile hold_exclusive(const std::string& path) {
    OsFile f = OsFile::open(path, false);
    if (!f.try_flock(true))
        throw DbError(EG_OPEN, 0, kDosSharingViolation, path, "open", "Open error - sharing violation");
    return f;
}

Table::~Table() {
    try {
        ProtectedSection guard;
        if (count_pending_) write_count(header_.records);
        if (changed_ && !readonly_) touch_header();
        log_.remove_if_idle();
    } catch (...) {
        // Closing must not throw; the records themselves are already written.
    }
    unmap();
}

std::unique_ptr<Table> Table::open(const std::string& path, const OpenOptions& opt) {
    std::unique_ptr<Table> t(new Table());
    t->mode_ = opt.mode;
    t->readonly_ = opt.readonly;
    t->dbf_ = OsFile::open(path, !opt.readonly);
    if (!t->dbf_.try_flock(opt.mode == OpenMode::Exclusive))
        throw DbError(EG_OPEN, 0, kDosSharingViolation, path, "open", "Open error - sharing violation");
    // Header before size: another process appends the record first and counts it after, so a size taken after
    // the count always covers the counted records.
    std::string fixed(kHeaderFixed, '\0');
    if (t->dbf_.read_at(0, fixed.data(), fixed.size()) != fixed.size())
        throw_corrupt(path, "shorter than a table header");
    std::uint16_t hlen =
        static_cast<std::uint16_t>(static_cast<unsigned char>(fixed[8]) | (static_cast<unsigned char>(fixed[9]) << 8));
    if (hlen < kHeaderFixed) throw_corrupt(path, "header length too small");
    std::string hb(hlen, '\0');
    t->dbf_.read_exact(0, hb.data(), hlen);
    std::uint64_t size = t->dbf_.size();
    t->header_ = parse_header(hb, path);
    if (t->header_.record_len == 0) throw_corrupt(path, "record length 0");
    std::uint64_t need = hlen + static_cast<std::uint64_t>(t->header_.records) * t->header_.record_len;
    if (size < need)
        throw_corrupt(path,
                      "file holds fewer records than its header counts (" + std::to_string(t->header_.records) + ")");
    // Byte 14 of the header is not ours to trust: the suite's other programs write it back from their own copy.
    if (!opt.readonly) {
        t->log_.open(path, t->header_.record_len, opt.mode == OpenMode::Shared);
        // nobody else can be appending: what a crash left written but uncounted is counted, as by size
        if (opt.mode == OpenMode::Exclusive) t->adopt_uncounted();
    }
    if (t->header_.has_memo()) {
        std::string mp = memo_path_for(path, true);
        t->memo_ = MemoFile::open(mp, !opt.readonly);
    }
    return t;
}

void Table::create(const std::string& path, std::vector<FieldDef> fields) {
    validate_fields(fields, path);
    bool memo = false;
    for (const auto& f : fields) memo |= f.type == 'M';
    OsFile f;
    {
        // Open without truncating, take the file for ourselves, then replace its contents.
        int err = 0;
        try {
            ProtectedSection guard;
            f = OsFile::open(path, true);
        } catch (DbError& e) {
            err = e.os_code();
            if (err != kDosFileNotFound) rethrow_unexpected(e);
        }
        if (!f.is_open()) f = OsFile::create(path, false);
    }
    if (!f.try_flock(true))
        throw DbError(EG_CREATE, 0, kDosSharingViolation, path, "create", "Create error - sharing violation");
    if (memo) MemoFile::create(memo_path_for(path, false), false);
    UpdateLog::discard(path);
    std::string h = build_header(fields, 0, Date::today());
    h += '\x1A';
    f.truncate(0);
    f.write_at(0, h.data(), h.size());
}

int Table::field_index(std::string_view name) const {
    // A table of a few hundred fields is asked for the same names at every record: looked up, not walked.
    if (field_by_name_.empty())
        for (std::size_t i = 0; i < header_.fields.size(); ++i)
            field_by_name_.emplace(header_.fields[i].name, static_cast<int>(i));  // the first of a name wins
    auto found = [&](std::string_view key) {
        const auto it = field_by_name_.find(key);
        return it == field_by_name_.end() ? -1 : it->second;
    };
    // Nearly always asked in upper case and without blanks: looked up as given.
    if (std::none_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == ' '; }))
        return found(name);
    std::string up;
    up.reserve(name.size());
    for (char c : name) up += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    while (!up.empty() && up.back() == ' ') up.pop_back();
    return found(up);
}

std::uint32_t Table::refresh_count() {
    if (mode_ == OpenMode::Exclusive || count_held_) return header_.records;
    unsigned char b[4];
    dbf_.read_exact(4, b, 4);
    std::uint32_t n =
        static_cast<std::uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16)) | (static_cast<std::uint32_t>(b[3]) << 24);
    header_.records = n;
    // nobody else can count while we hold the append lock
    count_held_ = append_depth_ > 0;
    return n;
}

void Table::unmap() {
    if (map_) munmap(map_, map_cap_);
    map_ = nullptr;
    map_cap_ = 0;
    map_len_ = 0;
}

// A shared table can change under us at any moment, so it is read, never mapped. Held exclusively only we change
// its length, and every shrinking of ours unmaps first: what was inside stays inside, so a pass over the records
// asks the file system nothing (a program that cuts the file regardless is caught by copy_mapped).
const char* Table::mapped(std::uint64_t off, std::size_t n) {
    if (mode_ != OpenMode::Exclusive) return nullptr;
    if (off + n <= map_len_) return map_ + off;
    std::uint64_t size = dbf_.size();
    if (off + n > size) return nullptr;
    if (map_ && size <= map_cap_) {
        map_len_ = static_cast<std::size_t>(size);
        return map_ + off;
    }
    unmap();
    rt::fs::catch_mapping_faults();
    // Map with room to grow so that appends do not remap every time.
    std::size_t len = static_cast<std::size_t>(size + size / 4 + (1u << 20));
    void* p = mmap(nullptr, len, PROT_READ, MAP_SHARED, dbf_.fd(), 0);
    if (p == MAP_FAILED) return nullptr;
    map_ = static_cast<char*>(p);
    map_cap_ = len;
    // Only bytes inside the file may be touched.
    map_len_ = static_cast<std::size_t>(size);
    return map_ + off;
}

void Table::read_record(std::uint32_t recno, char* buf) {
    if (recno == 0 || recno > header_.records)
        throw_corrupt(path(), "record " + std::to_string(recno) + " does not exist");
    std::uint64_t off = header_.header_len + static_cast<std::uint64_t>(recno - 1) * header_.record_len;
    if (const char* p = mapped(off, header_.record_len)) {
        // Every record starts with its deletion flag: anything else (the zeros of a page the file was cut inside)
        // goes the checked way.
        if (!copy_mapped(buf, p, header_.record_len))
            unmap();  // cut behind our back: the read below reports it
        else if (buf[0] == ' ' || buf[0] == '*')
            return;
    }
    dbf_.read_exact(off, buf, header_.record_len);
}

void Table::read_records(std::uint32_t first, std::uint32_t count, char* buf) {
    if (count == 0) return;
    if (first == 0 || first > header_.records || count > header_.records - first + 1)
        throw_corrupt(path(), "record " + std::to_string(first == 0 ? 0 : header_.records + 1) + " does not exist");
    std::uint64_t off = header_.header_len + static_cast<std::uint64_t>(first - 1) * header_.record_len;
    dbf_.read_exact(off, buf, static_cast<std::size_t>(count) * header_.record_len);
}

void Table::prefetch_record(std::uint32_t recno) const {
    if (!map_ || recno == 0 || recno > header_.records) return;
    std::uint64_t off = header_.header_len + static_cast<std::uint64_t>(recno - 1) * header_.record_len;
    if (off < map_len_) __builtin_prefetch(map_ + off);
}

bool Table::record_deleted(std::uint32_t recno) {
    if (recno == 0 || recno > header_.records) return false;
    std::uint64_t off = header_.header_len + static_cast<std::uint64_t>(recno - 1) * header_.record_len;
    char c = ' ';
    if (const char* p = mapped(off, 1)) {
        if (!copy_mapped(&c, p, 1))
            unmap();
        else if (c == ' ' || c == '*')
            return c == '*';
    }
    dbf_.read_exact(off, &c, 1);
    return c == '*';
}

void Table::require_writable(const char* op) {
    if (readonly_) throw DbError(EG_READONLY, 0, kDosAccessDenied, path(), op, "Table opened read-only");
}

void Table::write_record(std::uint32_t recno, const char* buf) {
    require_writable("write");
    if (recno == 0 || recno > header_.records)
        throw DbError(EG_WRITE, 0, 0, path(), "write", "No such record " + std::to_string(recno));
    std::uint64_t off = header_.header_len + static_cast<std::uint64_t>(recno - 1) * header_.record_len;
    if (count_pending_ && recno == header_.records) {
        // the last record of an exclusive append: written once, with the end-of-file mark
        std::string rec(buf, header_.record_len);
        rec += '\x1A';
        dbf_.write_at(off, rec.data(), rec.size());
    } else {
        dbf_.write_at(off, buf, header_.record_len);
    }
    changed_ = true;
}

std::uint32_t Table::append_deferred() {
    require_writable("append");
    if (mode_ != OpenMode::Exclusive)
        throw DbError(EG_SHARED, 0, kDosSharingViolation, path(), "append", "Exclusive use required");
    if (header_.records == 0xFFFFFFFFu) throw DbError(EG_LIMIT, 0, 0, path(), "append", "Too many records");
    ++header_.records;
    count_pending_ = true;
    changed_ = true;
    return header_.records;
}

std::uint32_t Table::append_records(const char* buf, std::uint32_t count) {
    require_writable("append");
    if (mode_ != OpenMode::Exclusive)
        throw DbError(EG_SHARED, 0, kDosSharingViolation, path(), "append", "Exclusive use required");
    if (count == 0) return header_.records;
    if (header_.records > 0xFFFFFFFFu - count) throw DbError(EG_LIMIT, 0, 0, path(), "append", "Too many records");
    const std::uint64_t off = header_.header_len + static_cast<std::uint64_t>(header_.records) * header_.record_len;
    std::string bytes(buf, static_cast<std::size_t>(count) * header_.record_len);
    bytes += '\x1A';
    dbf_.write_at(off, bytes.data(), bytes.size());
    header_.records += count;
    count_pending_ = true;
    changed_ = true;
    return header_.records;
}

std::optional<bool> Table::complete_append(std::uint32_t recno) {
    if (readonly_) return false;
    if (!lock_append()) return std::nullopt;
    refresh_count();
    bool counted = header_.records >= recno;
    if (!counted && header_.records + 1 == recno &&
        dbf_.size() >= header_.header_len + static_cast<std::uint64_t>(recno) * header_.record_len) {
        write_count(recno);
        header_.records = recno;
        changed_ = true;
        counted = true;
    }
    unlock_append();
    return counted;
}

void Table::write_count(std::uint32_t n) {
    char b[4];
    put32(b, n);
    dbf_.write_at(4, b, 4);
}

std::uint32_t Table::append_record(const char* buf) {
    require_writable("append");
    refresh_count();
    std::uint32_t n = header_.records;
    if (n == 0xFFFFFFFFu) throw DbError(EG_LIMIT, 0, 0, path(), "append", "Too many records");
    std::uint64_t off = header_.header_len + static_cast<std::uint64_t>(n) * header_.record_len;
    std::string rec(buf, header_.record_len);
    rec += '\x1A';
    dbf_.write_at(off, rec.data(), rec.size());
    probe(Probe::AppendBeforeCount);
    write_count(n + 1);
    header_.records = n + 1;
    changed_ = true;
    return n + 1;
}

std::string Table::read_memo(std::uint32_t block) {
    if (!memo_.is_open() || block == 0) return {};
    return memo_.read(block);
}

std::uint32_t Table::write_memo(std::string_view text) {
    require_writable("write");
    if (!memo_.is_open()) throw DbError(EG_WRITE, 0, 0, path(), "write", "Table has no memo file");
    return memo_.write(text);
}

bool Table::lock_record(std::uint32_t recno) {
    if (mode_ == OpenMode::Exclusive || file_locked_) {
        rec_locks_.insert(recno);
        return true;
    }
    if (rec_locks_.count(recno)) return true;
    if (!dbf_.lock_range(record_lock_offset(recno), 1, true, false)) return false;
    rec_locks_.insert(recno);
    return true;
}

void Table::unlock_record(std::uint32_t recno) {
    if (!rec_locks_.erase(recno)) return;
    // a record appended here is finished when it is let go: said before another process can take it
    log_.append_ended(recno);
    if (mode_ == OpenMode::Shared) dbf_.unlock_range(record_lock_offset(recno), 1);
}

bool Table::lock_file() {
    if (file_locked_) return true;
    if (mode_ == OpenMode::Shared && !dbf_.lock_range(kFileLockStart, kFileLockLen, true, false)) return false;
    file_locked_ = true;
    return true;
}

void Table::unlock_file() {
    if (!file_locked_) return;
    file_locked_ = false;
    if (mode_ != OpenMode::Shared || exclude_depth_ > 0) return;
    dbf_.unlock_range(kFileLockStart, kFileLockLen);
    restore_record_locks();
}

bool Table::lock_append() {
    if (append_depth_++ > 0 || mode_ == OpenMode::Exclusive) return true;
    // Held only for the few writes of an append: waited for about half a second.
    if (dbf_.lock_range_within(kLockBase, 1, true, 500000)) return true;
    --append_depth_;
    return false;
}

void Table::unlock_append() {
    if (append_depth_ == 0) return;
    if (--append_depth_ > 0) return;
    count_held_ = false;
    if (mode_ == OpenMode::Shared && exclude_depth_ == 0) dbf_.unlock_range(kLockBase, 1);
}

void Table::restore_record_locks() {
    // The record lock bytes lie inside the file range; the ones we still count as held must be taken again.
    for (auto it = rec_locks_.begin(); it != rec_locks_.end();) {
        if (dbf_.lock_range(record_lock_offset(*it), 1, true, false))
            ++it;
        else
            it = rec_locks_.erase(it);
    }
}

void Table::adopt_uncounted() {
    if (readonly_) return;
    std::uint64_t size = dbf_.size();
    std::uint64_t whole = size > header_.header_len ? (size - header_.header_len) / header_.record_len : 0;
    refresh_count();
    if (whole <= header_.records || whole > 0xFFFFFFFFull) return;
    header_.records = static_cast<std::uint32_t>(whole);
    write_count(header_.records);
    changed_ = true;
}

bool Table::exclude_writers(int tries) {
    if (mode_ == OpenMode::Exclusive) return true;
    if (readonly_) return false;
    if (exclude_depth_ > 0) {
        ++exclude_depth_;
        return true;
    }
    for (int i = 0; i < tries; ++i) {
        if (i > 0) usleep(10000);
        if (file_locked_ || dbf_.lock_range(kFileLockStart, kFileLockLen, true, false)) {
            if (append_depth_ > 0 || dbf_.lock_range(kLockBase, 1, true, false)) {
                exclude_depth_ = 1;
                adopt_uncounted();
                return true;
            }
            if (!file_locked_) {
                dbf_.unlock_range(kFileLockStart, kFileLockLen);
                restore_record_locks();
            }
        }
    }
    return false;
}

bool Table::cut_torn_tail(int tries) {
    if (readonly_) return true;
    if (!exclude_writers(tries)) return false;
    struct Admit {
        Table& t;
        ~Admit() { t.admit_writers(); }
    } admit{*this};
    const std::uint64_t end = header_.header_len + static_cast<std::uint64_t>(header_.records) * header_.record_len;
    const std::uint64_t size = dbf_.size();
    if (size <= end + 1) return true;
    unmap();
    dbf_.truncate(end);
    const char eof = 0x1A;
    dbf_.write_at(end, &eof, 1);
    changed_ = true;
    return true;
}

bool Table::hold_writers_off() {
    if (mode_ == OpenMode::Exclusive || held_off_) return true;
    // our own locks lie in the range: a read lock over them would give them up
    if (file_locked_ || exclude_depth_ > 0 || append_depth_ > 0 || !rec_locks_.empty()) return true;
    // Writers hold these locks only for moments (an append, a record written): looked at often at first, for
    // about three seconds in all.
    useconds_t pause = 100;
    for (long waited = 0; waited < 3000000; waited += pause) {
        if (dbf_.lock_range(kLockBase, kFileLockLen + 1, false, false)) {
            held_off_ = true;
            return true;
        }
        usleep(pause);
        pause = std::min<useconds_t>(pause * 2, 20000);
    }
    return false;
}

void Table::let_writers_on() {
    if (!held_off_) return;
    held_off_ = false;
    dbf_.unlock_range(kLockBase, kFileLockLen + 1);
}

void Table::admit_writers() {
    if (mode_ == OpenMode::Exclusive || exclude_depth_ == 0) return;
    if (--exclude_depth_ > 0) return;
    if (append_depth_ == 0) dbf_.unlock_range(kLockBase, 1);
    if (!file_locked_) {
        dbf_.unlock_range(kFileLockStart, kFileLockLen);
        restore_record_locks();
    }
}

void Table::touch_header() {
    if (readonly_) return;
    Ymd d = Date::today().ymd();
    char b[3] = {static_cast<char>((d.year - 1900) & 0xFF), static_cast<char>(d.month), static_cast<char>(d.day)};
    dbf_.write_at(1, b, 3);
    date_written_ = date_number(d);
    changed_ = false;
}

void Table::commit() {
    if (readonly_) return;
    if (count_pending_) {
        write_count(header_.records);
        count_pending_ = false;
    }
    // The date once a day: a pass committing record after record would write the same three bytes each time. The
    // close writes it again (another program may have put its own header copy back meanwhile).
    if (changed_ && date_written_ != date_number(Date::today().ymd())) touch_header();
    // inside an operation's journal, forced at its end (record_journal.hpp)
    if (!defer_sync(dbf_.fd(), dbf_sync_mark_)) dbf_.sync();
    if (memo_.is_open() && !defer_sync(memo_.file().fd(), memo_sync_mark_)) memo_.file().sync();
}

void Table::zap() {
    require_writable("zap");
    if (mode_ != OpenMode::Exclusive)
        throw DbError(EG_SHARED, 0, kDosSharingViolation, path(), "zap", "Exclusive use required");
    unmap();
    write_count(0);
    header_.records = 0;
    count_pending_ = false;
    dbf_.truncate(header_.header_len);
    char eof = 0x1A;
    dbf_.write_at(header_.header_len, &eof, 1);
    if (memo_.is_open()) {
        std::string mp = memo_.path();
        memo_.file().truncate(0);
        std::string h(kMemoBlock, '\0');
        h[0] = 1;
        h[5] = 2;
        memo_.file().write_at(0, h.data(), h.size());
    }
    changed_ = true;
}

void Table::pack_impl(const std::vector<std::uint32_t>& keep) {
    require_writable("pack");
    if (mode_ != OpenMode::Exclusive)
        throw DbError(EG_SHARED, 0, kDosSharingViolation, path(), "pack", "Exclusive use required");
    std::string buf(header_.record_len, ' ');
    std::uint32_t out = 0;
    for (std::uint32_t r : keep) {
        ++out;
        if (r == out) continue;
        read_record(r, buf.data());
        std::uint64_t off = header_.header_len + static_cast<std::uint64_t>(out - 1) * header_.record_len;
        dbf_.write_at(off, buf.data(), buf.size());
    }
    // The count shrinks before the file does, so a crash in between leaves a table that opens.
    write_count(out);
    header_.records = out;
    count_pending_ = false;
    unmap();
    std::uint64_t end = header_.header_len + static_cast<std::uint64_t>(out) * header_.record_len;
    dbf_.truncate(end);
    char eof = 0x1A;
    dbf_.write_at(end, &eof, 1);
    changed_ = true;
}

}  // namespace rt::dbf
