// A writer that treats a table as the suite's other programs do: it counts records by the file's size, writes
// back the 32-byte table header from the copy it read at open on every append (byte 14 included), takes the
// classic append, record and index update locks, adds a new record's keys when it unlocks the record, and knows
// nothing of this system's crash state. Keys are plain fields (C as stored, N through its stored text).
#pragma once

#include "runtime/dbf/osfile.hpp"
#include "runtime/dbf/table.hpp"
#include "runtime/ntx/ntx.hpp"

#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dbftest {

class Mimic {
public:
    struct Key {
        std::string path;  // NTX file
        int offset = 0;    // of the field in the record
        int len = 0;
        char type = 'C';  // C or N
    };

    Mimic(const std::string& table, std::vector<Key> keys) : keys_(std::move(keys)) {
        dbf_ = rt::dbf::OsFile::open(table, true);
        if (!dbf_.try_flock(false)) throw std::runtime_error("mimic: table held exclusively");
        dbf_.read_exact(0, head_, sizeof head_);
        header_len_ = static_cast<unsigned char>(head_[8]) | (static_cast<unsigned char>(head_[9]) << 8);
        record_len_ = static_cast<unsigned char>(head_[10]) | (static_cast<unsigned char>(head_[11]) << 8);
        for (const auto& k : keys_) {
            rt::ntx::OpenOptions o;
            o.type = k.type == 'N' ? rt::ntx::KeyType::Numeric : rt::ntx::KeyType::Character;
            o.multi_page = [](rt::ntx::MultiPage) {};  // no marker in the header: theirs write none
            index_files_.push_back(rt::dbf::OsFile::open(k.path, false));
            index_files_.back().try_flock(false);
            indexes_.push_back(rt::ntx::Index::open(k.path, o));
        }
    }

    int record_len() const { return record_len_; }

    std::string key_of(const Key& k, const std::string& rec) const {
        std::string f = rec.substr(static_cast<std::size_t>(k.offset), static_cast<std::size_t>(k.len));
        return k.type == 'N' ? rt::ntx::numeric_key_from_str(f) : f;
    }

    // Appends `rec` (record_len bytes, deletion flag first); returns its number.
    std::uint32_t append(const std::string& rec) {
        lock(rt::dbf::kLockBase);
        std::uint64_t size = dbf_.size();
        auto n = static_cast<std::uint32_t>((size - header_len_) / record_len_);
        std::string out = rec + '\x1A';
        dbf_.write_at(header_len_ + static_cast<std::uint64_t>(n) * record_len_, out.data(), out.size());
        for (int i = 0; i < 4; ++i) head_[4 + i] = static_cast<char>(((n + 1) >> (8 * i)) & 0xFF);
        dbf_.write_at(0, head_, sizeof head_);
        lock(rt::dbf::kLockBase + n + 1);
        dbf_.unlock_range(rt::dbf::kLockBase, 1);
        for (std::size_t i = 0; i < keys_.size(); ++i) indexes_[i]->insert(key_of(keys_[i], rec), n + 1);
        dbf_.unlock_range(rt::dbf::kLockBase + n + 1, 1);
        return n + 1;
    }

    // What such a program reports when a record's present key is missing from an index it updates; it ends then.
    struct Corruption : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Rewrites record `recno` under its lock and moves its entries; Corruption when the record's present key was
    // not in an index. Some of those programs go on instead: the new key goes in all the same, in every index
    // (`stop_at_missing` false).
    void write(std::uint32_t recno, const std::string& rec, bool stop_at_missing = true) {
        lock(rt::dbf::kLockBase + recno);
        std::string old(static_cast<std::size_t>(record_len_), ' ');
        std::uint64_t at = header_len_ + static_cast<std::uint64_t>(recno - 1) * record_len_;
        dbf_.read_exact(at, old.data(), old.size());
        dbf_.write_at(at, rec.data(), rec.size());
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            std::string b = key_of(keys_[i], old), a = key_of(keys_[i], rec);
            if (a != b && !indexes_[i]->replace(std::string_view(b), std::string_view(a), recno) && stop_at_missing) {
                dbf_.unlock_range(rt::dbf::kLockBase + recno, 1);
                throw Corruption("mimic: corruption detected in " + keys_[i].path);
            }
        }
        dbf_.unlock_range(rt::dbf::kLockBase + recno, 1);
    }

    std::uint32_t count_by_size() const {
        return static_cast<std::uint32_t>((dbf_.size() - header_len_) / record_len_);
    }

    // What such a program finds in an index file it opens: nothing when the header is not a valid index header
    // (it refuses the file), else every entry, whatever marker the header carries.
    static std::optional<std::vector<rt::ntx::Entry>> read_index(const std::string& path, rt::ntx::KeyType type,
                                                                 const std::string& scratch) {
        std::string bytes = read_all(path);
        if (bytes.size() < 1024) return std::nullopt;
        int sig = static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8);
        if (sig != 6 && sig != 7) return std::nullopt;
        std::memset(bytes.data() + 1020, 0, 4);
        write_all(scratch, bytes);
        return rt::ntx::Index::open(scratch, {type, false, true, {}})->entries();
    }

private:
    void lock(std::uint64_t off) {
        if (!dbf_.lock_range(off, 1, true, true)) throw std::runtime_error("mimic: lock failed");
    }
    static std::string read_all(const std::string& path) {
        auto f = rt::dbf::OsFile::open(path, false);
        std::string s(f.size(), '\0');
        f.read_exact(0, s.data(), s.size());
        return s;
    }
    static void write_all(const std::string& path, const std::string& s) {
        auto f = rt::dbf::OsFile::create(path, false);
        f.write_at(0, s.data(), s.size());
    }

    rt::dbf::OsFile dbf_;
    char head_[32] = {};
    int header_len_ = 0, record_len_ = 0;
    std::vector<Key> keys_;
    std::vector<rt::dbf::OsFile> index_files_;
    std::vector<std::unique_ptr<rt::ntx::Index>> indexes_;
};

}  // namespace dbftest
