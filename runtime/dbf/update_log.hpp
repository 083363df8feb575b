// The crash state of a table's index maintenance. It lives beside the table, in "<table file>.UPD", where only
// this system looks: the suite's other programs rewrite the table header from their own copy and ignore markers
// in index headers, so neither can hold it.
//
// Each of our processes writing the table holds a slot of the file under an open-file-description lock for as
// long as the table is open. Before a record write whose index changes follow, the slot names the record, holds
// its previous image (none for a new record) and the index files the writer keeps up to date; while an index
// update writes several pages it names that index as well. The slot is not cleared after each write: redoing a
// finished record does no harm, and it saves a write. The slot also lists the records the writer appended and
// has not finished yet (from the append until it unlocks or commits them); the write that takes the last of them
// off the list clears the slot as well, so that the others' look for dead writers passes an idle writer over
// without trying its lock. A slot found filled whose lock nobody holds is a dead writer's: the first of our processes
// to open the table or take a lock on it puts its record right in every index it names (its entries under the previous
// and the present key taken out, the present key put in), marks its unfinished appends deleted, and rebuilds an index
// it left half written, or warns that a rebuild is due when it cannot keep every writer away.
#pragma once

#include "runtime/dbf/error.hpp"
#include "runtime/dbf/osfile.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rt::dbf {

class UpdateLog {
public:
    // A dead writer's unfinished update, its slot locked by this process until resolve().
    struct Dead {
        int slot = 0;
        std::uint32_t recno = 0;
        bool has_old = false;                   // false: a new record (no keys of it went in before)
        std::string old_image;                  // the record before the write
        std::vector<std::string> indexes;       // index files the writer kept up to date
        std::uint64_t half_written = 0;         // identity of an index left half written (0: none)
        std::vector<std::uint32_t> unfinished;  // records appended and never finished (unlocked or committed)
        // For each unfinished record (when the file says): hashes of the last image its writer wrote and of the
        // one before (a writer killed between its log and its write left the earlier one).
        std::vector<std::pair<std::uint64_t, std::uint64_t>> written;
        // Whether the bytes of unfinished record `recno` are still its dead writer's: not, when another program
        // wrote the record after the writer died (that write is kept). True when the file does not say.
        bool still_ours(std::uint32_t recno, std::uint64_t hash) const;
    };

    UpdateLog() = default;
    UpdateLog(UpdateLog&&) noexcept = default;
    UpdateLog& operator=(UpdateLog&&) noexcept = default;
    ~UpdateLog();

    // Opens the side file of a writable table when it exists; a writer that may log (a shared open) creates it at
    // its first record write. Never throws: without a usable side file the table works on and nothing is logged.
    static std::string side_path(const std::string& table_path);
    void open(const std::string& table_path, std::uint16_t record_len, bool may_log);
    // At close: the side file goes when nobody else has it open and it records nothing, so that no file stays
    // beside a table nobody uses.
    void remove_if_idle();
    // Removes the side file of a table being created anew (the caller holds the table exclusively).
    static void discard(const std::string& table_path);
    bool active() const { return file_.is_open(); }
    // A side file made after the open (by the first writer that logged) is opened now when it exists.
    void look_again();

    // The index files this writer keeps up to date (written into its slot when one is held).
    void set_indexes(const std::vector<std::string>& paths);
    // Before a record write: recno, and its image before the write (nullptr: a new record).
    void record(std::uint32_t recno, const char* old_image);
    // A shared append: before the new record is written, it is listed as unfinished until append_ended() (its
    // unlock) or clear() (a commit), and the slot names it as record() would.
    void append_begun(std::uint32_t recno, const char* blank);
    // Before a record write: an unfinished append's entry takes the hash of the image about to be written.
    void writing(std::uint32_t recno, const char* image);
    std::uint64_t image_hash(const char* image) const;
    void append_ended(std::uint32_t recno);
    // Around a write of several pages of the index with identity `id`.
    void half_written(std::uint64_t id, bool on);
    // The table closes or every change is on disk: the slot says nothing is under way.
    void clear();
    // A write failed half-way: the slot is let go as it stands, for whoever opens the table next to put right.
    void abandon();

    // Dead writers' slots, each locked until resolve(); done=false leaves it for a later open or lock.
    std::vector<Dead> take_dead();
    void resolve(const Dead& d, bool done);

    // Identity of an index file (device and inode), as half_written() records it.
    static std::uint64_t file_id(int fd);
    // A look at the dead writers' slots of a table without taking them (a read-only check): what each left
    // unfinished, for the next open to put right. Empty when there is no side file.
    static std::vector<Dead> look_at_dead(const std::string& table_path);

private:
    bool claim();
    std::vector<int> filled_slots();
    bool attach(bool create);
    std::uint64_t slot_offset(int slot) const;
    void write_indexes();
    void write_pending();
    void write_written(std::size_t k);

    OsFile file_;
    std::string path_;
    bool may_log_ = false;
    std::uint16_t record_len_ = 0;
    std::uint32_t slot_size_ = 0;
    int slot_ = -1;
    bool filled_ = false;
    std::string indexes_;  // NUL-separated paths
    // An append not finished yet, with the hashes of the last image written to it and of the one before.
    struct Pending {
        std::uint32_t recno = 0;
        std::uint64_t last = 0, before = 0;
    };
    std::vector<Pending> pending_;
    std::vector<Pending>::iterator pending_of(std::uint32_t recno);
    bool layout3_ = true;
    std::set<int> held_dead_;
    std::string buf_;
    std::vector<char> scan_;  // the slots' states read at a look for dead writers
    // The side file could not be written: the next write that needs it fails with this instead of going on unlogged.
    std::optional<DbError> write_error_;
};

}  // namespace rt::dbf
