#include "runtime/dbf/update_log.hpp"

#include "runtime/dbf/error.hpp"
#include "runtime/fs/fault.hpp"
#include "runtime/xbase/error_handler.hpp"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace rt::dbf {

namespace {

// Layout 3 adds, for each unfinished append, what its writer wrote to it; a file of layout 2 is still used as it
// is (a dead writer's slot in it is put right as before), until it goes.
constexpr char kMagic[8] = {'D', 'V', 'U', 'P', 'D', 'L', 'G', '3'};
constexpr char kMagic2[8] = {'D', 'V', 'U', 'P', 'D', 'L', 'G', '2'};
constexpr std::uint64_t kHead = 64;
constexpr std::uint64_t kSlotLocks = 1ull << 40;  // lock byte of slot i: kSlotLocks + i
constexpr int kMaxSlots = 4096;
// state, has_old, half_written, pad, recno, index id, list length, count of unfinished appends
constexpr std::size_t kFixed = 20;
constexpr std::size_t kListMax = 4096;   // NUL-separated index paths
constexpr std::size_t kPendingMax = 64;  // unfinished appends listed (record numbers after the index paths)
// After the record numbers, for each: the hashes of the last image its writer wrote and of the one before.
constexpr std::size_t kWrittenSize = 16;
constexpr std::uint64_t kPage = 4096;  // a write inside one page of the file is never cut by a kill

std::uint32_t slot_size_of(std::size_t record_len, bool layout3) {
    const std::size_t used =
        kFixed + record_len + kListMax + 4 * kPendingMax + (layout3 ? kWrittenSize * kPendingMax : 0);
    return static_cast<std::uint32_t>((used + 511) / 512 * 512);
}

void put16(char* b, std::uint16_t v) {
    b[0] = static_cast<char>(v & 0xFF);
    b[1] = static_cast<char>(v >> 8);
}
void put32(char* b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put64(char* b, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::uint64_t get(const char* b, int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[i]);
    return v;
}

}  // namespace

UpdateLog::~UpdateLog() {
    try {
        ProtectedSection guard;
        if (filled_) clear();
    } catch (...) {
        // closing must not throw; a slot left filled is redone harmlessly by the next open
    }
}

std::string UpdateLog::side_path(const std::string& table_path) {
    std::filesystem::path p(table_path);
    std::string ext = p.extension().string();
    bool lower = ext.size() > 1 && ext[1] >= 'a' && ext[1] <= 'z';
    return table_path + (lower ? ".upd" : ".UPD");
}

void UpdateLog::discard(const std::string& table_path) { rt::fs::fault::unlink(side_path(table_path).c_str()); }

std::uint64_t UpdateLog::file_id(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return 0;
    return (static_cast<std::uint64_t>(st.st_dev) << 40) ^ static_cast<std::uint64_t>(st.st_ino) ^ 1;
}

void UpdateLog::open(const std::string& table_path, std::uint16_t record_len, bool may_log) {
    record_len_ = record_len;
    slot_size_ = slot_size_of(record_len, true);
    layout3_ = true;
    path_ = side_path(table_path);
    may_log_ = may_log;
    attach(false);
}

bool UpdateLog::attach(bool create) {
    // a side file that cannot be had is no error: the table works on without it
    ProtectedSection guard;
    for (int attempt = 0; attempt < 20; ++attempt) {
        try {
            try {
                file_ = OsFile::open(path_, true);
            } catch (const DbError& e) {
                if (e.os_code() != kDosFileNotFound || !create) return false;
                try {
                    file_ = OsFile::create(path_, true);
                } catch (const DbError&) {
                    file_ = OsFile::open(path_, true);  // created by another process in between
                }
            }
            // The last user closing removes the file under an exclusive hold: wait for that, then make sure the
            // file held is the one under the name.
            bool held = false;
            for (int i = 0; i < 50 && !(held = file_.try_flock(false)); ++i) usleep(1000);
            struct stat a {
            }, b{};
            if (!held || fstat(file_.fd(), &a) != 0 || ::stat(path_.c_str(), &b) != 0 || a.st_ino != b.st_ino ||
                a.st_dev != b.st_dev) {
                file_.close();
                continue;
            }
            char head[kHead] = {};
            std::size_t got = file_.read_at(0, head, kHead);
            const bool v3 = got == kHead && std::memcmp(head, kMagic, 8) == 0;
            const bool v2 = got == kHead && std::memcmp(head, kMagic2, 8) == 0;
            if ((v3 || v2) && get(head + 8, 2) == record_len_ && get(head + 12, 4) == slot_size_of(record_len_, v3)) {
                layout3_ = v3;
                slot_size_ = slot_size_of(record_len_, v3);
                return true;
            }
            layout3_ = true;
            slot_size_ = slot_size_of(record_len_, true);
            // New, or left by another structure of the table: start afresh when nobody else uses it.
            if (!file_.try_flock(true)) {
                file_.close();
                return false;
            }
            std::memset(head, 0, sizeof head);
            std::memcpy(head, kMagic, 8);
            put16(head + 8, record_len_);
            put32(head + 12, slot_size_);
            try {
                file_.truncate(0);
                file_.write_at(0, head, kHead);
            } catch (const DbError& e) {
                // A side file that cannot be written (a full disk) logs nothing: it goes (nobody else has it), and
                // the record write that needs it must not happen either.
                rt::fs::fault::unlink(path_.c_str());
                file_.close();
                write_error_.emplace(e);
                return false;
            }
            if (file_.try_flock(false)) return true;
            file_.close();
            return false;
        } catch (const DbError&) {
            file_.close();
            return false;
        }
    }
    return false;
}

void UpdateLog::look_again() {
    if (file_.is_open() || path_.empty() || ::access(path_.c_str(), F_OK) != 0) return;
    attach(false);
}

void UpdateLog::remove_if_idle() {
    if (!file_.is_open() || !held_dead_.empty()) return;
    if (filled_) clear();
    if (!file_.try_flock(true)) return;
    std::uint64_t size = file_.size();
    std::string all(size > kHead ? size - kHead : 0, '\0');
    file_.read_at(kHead, all.data(), all.size());
    for (std::uint64_t at = 0; at < all.size(); at += slot_size_)
        if (all[at] != 0) {
            file_.try_flock(false);
            return;
        }
    rt::fs::fault::unlink(path_.c_str());
    file_.close();
}

std::uint64_t UpdateLog::slot_offset(int slot) const { return kHead + static_cast<std::uint64_t>(slot) * slot_size_; }

bool UpdateLog::claim() {
    if (slot_ >= 0) return true;
    if (!may_log_) return false;
    if (!file_.is_open() && !attach(true)) {
        if (write_error_) {
            const DbError e = *write_error_;
            write_error_.reset();
            throw e;
        }
        return false;
    }
    for (int i = 0; i < kMaxSlots; ++i) {
        if (held_dead_.count(i)) continue;
        if (!file_.lock_range(kSlotLocks + static_cast<std::uint64_t>(i), 1, true, false)) continue;
        char state = 0;
        file_.read_at(slot_offset(i), &state, 1);
        if (state != 0) {
            // a dead writer's, waiting for its repair
            file_.unlock_range(kSlotLocks + static_cast<std::uint64_t>(i), 1);
            continue;
        }
        slot_ = i;
        buf_.assign(kFixed, '\0');
        write_indexes();
        return true;
    }
    return false;
}

void UpdateLog::write_indexes() {
    if (slot_ < 0) return;
    char len[2];
    put16(len, static_cast<std::uint16_t>(indexes_.size()));
    file_.write_at(slot_offset(slot_) + kFixed + record_len_, indexes_.data(), indexes_.size());
    file_.write_at(slot_offset(slot_) + 16, len, 2);
}

void UpdateLog::set_indexes(const std::vector<std::string>& paths) {
    if (!may_log_) return;
    std::string list;
    for (const auto& p : paths) {
        std::error_code ec;
        std::string full = std::filesystem::absolute(p, ec).string();
        if (ec) full = p;
        if (list.size() + full.size() + 1 > kListMax) break;
        list += full;
        list += '\0';
    }
    if (list == indexes_) return;
    indexes_ = std::move(list);
    // written into the slot now when one is held, else with the slot at the first record write
    if (slot_ >= 0) write_indexes();
}

void UpdateLog::record(std::uint32_t recno, const char* old_image) {
    // a new record's first write: its append named it already
    if (!old_image && filled_ && buf_.size() >= kFixed && buf_[0] == 1 && buf_[1] == 0 &&
        get(buf_.data() + 4, 4) == recno)
        return;
    if (!claim()) return;
    buf_.resize(kFixed + record_len_);
    std::memset(buf_.data(), 0, kFixed);
    buf_[0] = 1;
    buf_[1] = old_image ? 1 : 0;
    put32(buf_.data() + 4, recno);
    put16(buf_.data() + 16, static_cast<std::uint16_t>(indexes_.size()));
    put16(buf_.data() + 18, static_cast<std::uint16_t>(pending_.size()));
    std::size_t n = kFixed;
    if (old_image) {
        std::memcpy(buf_.data() + kFixed, old_image, record_len_);
        n += record_len_;
    }
    file_.write_at(slot_offset(slot_), buf_.data(), n);
    filled_ = true;
}

void UpdateLog::write_pending() {
    // The numbers and (after them) their hashes in one write: a kill cannot pair a number with another's hash.
    std::string b(layout3_ ? 4 * kPendingMax + kWrittenSize * pending_.size() : 4 * pending_.size(), '\0');
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        put32(b.data() + 4 * i, pending_[i].recno);
        if (!layout3_) continue;
        put64(b.data() + 4 * kPendingMax + kWrittenSize * i, pending_[i].last);
        put64(b.data() + 4 * kPendingMax + kWrittenSize * i + 8, pending_[i].before);
    }
    if (!b.empty()) file_.write_at(slot_offset(slot_) + kFixed + record_len_ + kListMax, b.data(), b.size());
    char n[2];
    put16(n, static_cast<std::uint16_t>(pending_.size()));
    file_.write_at(slot_offset(slot_) + 18, n, 2);
}

void UpdateLog::append_begun(std::uint32_t recno, const char* blank) {
    if (!claim()) return;
    // Two writes: the list entry, then the slot naming the new record with the list's new length. They lie a page
    // apart, and one write across both could be cut between its pages by a kill, leaving a length that reaches a
    // stale entry (a finished record the repair would mark deleted). Cut between the two, the old length does not
    // reach the entry, and nothing of the record is written yet.
    if (pending_.size() < kPendingMax) {
        const std::uint64_t h = image_hash(blank);
        pending_.push_back({recno, h, h});
        const std::size_t k = pending_.size() - 1;
        const std::uint64_t entry = slot_offset(slot_) + kFixed + record_len_ + kListMax + 4 * k;
        const std::uint64_t hash = entry - 4 * k + 4 * kPendingMax + kWrittenSize * k;
        if (layout3_ && entry / kPage == (hash + kWrittenSize - 1) / kPage) {
            // Entry and hash in one page: one write, which a kill leaves whole or undone. Between them lie the
            // list's unused entries and the hashes of the earlier ones, written as they stand.
            std::string b(hash + kWrittenSize - entry, '\0');
            put32(b.data(), recno);
            for (std::size_t i = 0; i <= k; ++i) {
                char* at = b.data() + (hash - entry) - kWrittenSize * (k - i);
                put64(at, pending_[i].last);
                put64(at + 8, pending_[i].before);
            }
            file_.write_at(entry, b.data(), b.size());
        } else {
            if (layout3_) write_written(k);
            char b[4];
            put32(b, recno);
            file_.write_at(entry, b, 4);
        }
    }
    record(recno, nullptr);
}

bool UpdateLog::Dead::still_ours(std::uint32_t recno, std::uint64_t hash) const {
    const auto it = std::find(unfinished.begin(), unfinished.end(), recno);
    const auto k = static_cast<std::size_t>(it - unfinished.begin());
    if (it == unfinished.end() || k >= written.size() || written[k].first == 0) return true;
    return hash == written[k].first || hash == written[k].second;
}

std::uint64_t UpdateLog::image_hash(const char* image) const {
    // FNV-1a; never 0, which stands for "not known"
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < record_len_; ++i) {
        h ^= static_cast<unsigned char>(image[i]);
        h *= 1099511628211ull;
    }
    return h == 0 ? 1 : h;
}

void UpdateLog::write_written(std::size_t k) {
    char b[kWrittenSize];
    put64(b, pending_[k].last);
    put64(b + 8, pending_[k].before);
    file_.write_at(slot_offset(slot_) + kFixed + record_len_ + kListMax + 4 * kPendingMax + kWrittenSize * k, b,
                   kWrittenSize);
}

void UpdateLog::writing(std::uint32_t recno, const char* image) {
    if (!layout3_ || slot_ < 0) return;
    const auto it = pending_of(recno);
    if (it == pending_.end()) return;
    const std::uint64_t h = image_hash(image);
    if (it->last == h) return;
    it->before = std::exchange(it->last, h);
    write_written(static_cast<std::size_t>(it - pending_.begin()));
}

std::vector<UpdateLog::Pending>::iterator UpdateLog::pending_of(std::uint32_t recno) {
    return std::find_if(pending_.begin(), pending_.end(), [recno](const Pending& p) { return p.recno == recno; });
}

void UpdateLog::append_ended(std::uint32_t recno) {
    const auto it = pending_of(recno);
    if (it == pending_.end()) return;
    pending_.erase(it);
    if (slot_ < 0 || !filled_) return;
    if (!pending_.empty()) {
        write_pending();
        return;
    }
    // A record is let go only after its record and index writes: with no other append unfinished, nothing of this
    // writer is under way, and the write that takes the record off the list says so as well. Others looking for
    // dead writers then pass the slot over without trying its lock.
    buf_[0] = 0;
    put16(buf_.data() + 18, 0);
    file_.write_at(slot_offset(slot_), buf_.data(), kFixed);
    filled_ = false;
}

void UpdateLog::half_written(std::uint64_t id, bool on) {
    if (slot_ < 0 || !filled_) return;
    char b[14] = {};
    b[0] = on ? 1 : 0;
    put32(b + 2, static_cast<std::uint32_t>(get(buf_.data() + 4, 4)));
    put64(b + 6, on ? id : 0);
    file_.write_at(slot_offset(slot_) + 2, b, on ? sizeof b : 1);
}

void UpdateLog::clear() {
    pending_.clear();
    if (slot_ < 0 || !filled_) return;
    const char zero = 0;
    file_.write_at(slot_offset(slot_), &zero, 1);
    filled_ = false;
}

void UpdateLog::abandon() {
    if (slot_ < 0) return;
    file_.unlock_range(kSlotLocks + static_cast<std::uint64_t>(slot_), 1);
    slot_ = -1;
    filled_ = false;
    pending_.clear();
}

std::vector<int> UpdateLog::filled_slots() {
    // Every slot's state in one read of the file (its length comes with it): a few KB for each writer there ever was.
    std::vector<int> out;
    constexpr std::size_t kChunk = 64 * 1024;
    const int per = static_cast<int>(std::max<std::size_t>(1, kChunk / slot_size_));
    scan_.resize(static_cast<std::size_t>(per) * slot_size_);
    for (int first = 0; first < kMaxSlots;) {
        const int n = std::min(kMaxSlots - first, per);
        const std::size_t want = static_cast<std::size_t>(n) * slot_size_;
        ssize_t r;
        do {
            r = ::pread(file_.fd(), scan_.data(), want, static_cast<off_t>(slot_offset(first)));
        } while (r < 0 && errno == EINTR);
        if (r < 0) throw_os(EG_READ, errno, path_, "read");
        // short only at the end of the file
        const std::size_t got = static_cast<std::size_t>(r);
        for (int i = 0; i < n && static_cast<std::size_t>(i) * slot_size_ < got; ++i)
            if (scan_[static_cast<std::size_t>(i) * slot_size_] != 0) out.push_back(first + i);
        if (got < want) break;
        first += n;
    }
    return out;
}

std::vector<UpdateLog::Dead> UpdateLog::take_dead() {
    std::vector<Dead> out;
    if (!file_.is_open()) return out;
    std::string s;
    for (int i : filled_slots()) {
        if (i == slot_ || held_dead_.count(i)) continue;
        if (!file_.lock_range(kSlotLocks + static_cast<std::uint64_t>(i), 1, true, false)) continue;
        s.resize(slot_size_);
        std::size_t got = file_.read_at(slot_offset(i), s.data(), s.size());
        if (got < kFixed || s[0] == 0) {
            file_.unlock_range(kSlotLocks + static_cast<std::uint64_t>(i), 1);
            continue;
        }
        Dead d;
        d.slot = i;
        d.recno = static_cast<std::uint32_t>(get(s.data() + 4, 4));
        d.has_old = s[1] != 0 && got >= kFixed + record_len_;
        if (d.has_old) d.old_image = s.substr(kFixed, record_len_);
        if (s[2]) d.half_written = get(s.data() + 8, 8);
        std::size_t unfinished = std::min<std::size_t>(static_cast<std::size_t>(get(s.data() + 18, 2)), kPendingMax);
        std::size_t list_at = kFixed + record_len_ + kListMax;
        for (std::size_t k = 0; k < unfinished && list_at + 4 * k + 4 <= got; ++k)
            d.unfinished.push_back(static_cast<std::uint32_t>(get(s.data() + list_at + 4 * k, 4)));
        const std::size_t written_at = list_at + 4 * kPendingMax;
        if (layout3_)
            for (std::size_t k = 0; k < d.unfinished.size() && written_at + kWrittenSize * (k + 1) <= got; ++k)
                d.written.push_back({get(s.data() + written_at + kWrittenSize * k, 8),
                                     get(s.data() + written_at + kWrittenSize * k + 8, 8)});
        std::size_t len = static_cast<std::size_t>(get(s.data() + 16, 2));
        std::size_t at = kFixed + record_len_;
        if (len <= kListMax && at + len <= got) {
            std::string list = s.substr(at, len);
            std::size_t p = 0;
            while (p < list.size()) {
                std::size_t e = list.find('\0', p);
                if (e == std::string::npos) e = list.size();
                if (e > p) d.indexes.push_back(list.substr(p, e - p));
                p = e + 1;
            }
        }
        held_dead_.insert(i);
        out.push_back(std::move(d));
    }
    return out;
}

void UpdateLog::resolve(const Dead& d, bool done) {
    if (!held_dead_.erase(d.slot)) return;
    if (done) {
        const char zero = 0;
        file_.write_at(slot_offset(d.slot), &zero, 1);
    }
    file_.unlock_range(kSlotLocks + static_cast<std::uint64_t>(d.slot), 1);
}

std::vector<UpdateLog::Dead> UpdateLog::look_at_dead(const std::string& table_path) {
    std::vector<Dead> out;
    ProtectedSection guard;
    try {
        OsFile f = OsFile::open(side_path(table_path), false);
        char head[kHead] = {};
        if (f.read_at(0, head, kHead) != kHead ||
            (std::memcmp(head, kMagic, 8) != 0 && std::memcmp(head, kMagic2, 8) != 0))
            return out;
        // the layout as the file's writers made it
        const std::size_t record_len = static_cast<std::size_t>(get(head + 8, 2));
        const std::uint64_t slot_size = get(head + 12, 4);
        if (slot_size < kFixed + record_len) return out;
        std::uint64_t size = f.size();
        std::string s(static_cast<std::size_t>(slot_size), '\0');
        for (int i = 0; i < kMaxSlots && kHead + static_cast<std::uint64_t>(i) * slot_size < size; ++i) {
            std::uint64_t at = kHead + static_cast<std::uint64_t>(i) * slot_size;
            std::size_t got = f.read_at(at, s.data(), s.size());
            // a slot in use is locked by its writer for as long as it has the table open
            if (got < kFixed || s[0] == 0 ||
                f.range_locked_by_other(kSlotLocks + static_cast<std::uint64_t>(i), 1, true))
                continue;
            Dead d;
            d.slot = i;
            d.recno = static_cast<std::uint32_t>(get(s.data() + 4, 4));
            d.has_old = s[1] != 0;
            if (s[2]) d.half_written = get(s.data() + 8, 8);
            std::size_t len = static_cast<std::size_t>(get(s.data() + 16, 2));
            std::size_t list = kFixed + record_len;
            if (len <= kListMax && list + len <= got) {
                for (std::size_t p = list, end = list + len; p < end;) {
                    std::size_t e = s.find('\0', p);
                    if (e == std::string::npos || e > end) e = end;
                    if (e > p) d.indexes.push_back(s.substr(p, e - p));
                    p = e + 1;
                }
            }
            out.push_back(std::move(d));
        }
    } catch (const DbError&) {
        // no side file, or none that can be read: nothing is known to be unfinished
    }
    return out;
}

}  // namespace rt::dbf
