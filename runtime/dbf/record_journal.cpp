/*
 * Puts off forcing files to disk while a journal is installed. A commit hands its file to
 * defer_sync, which keeps a duplicate descriptor, or registers unwritten changes through
 * hold_writes; force_deferred_syncs lets the holders write first and then forces the kept files,
 * because writing may add files to keep. The round number links the two sides: a caller whose mark
 * equals it knows its file is already kept.
 */
#include "runtime/dbf/record_journal.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "runtime/dbf/error.hpp"
#include "runtime/fs/fault.hpp"

#include "runtime/state/state_reset.hpp"

namespace rt::dbf {

namespace {

RecordJournal* g_journal = nullptr;
// Changes whenever the kept files are forced or the journal changes: a caller's mark of an earlier round is stale.
std::uint64_t g_round = 1;

struct Kept {
    std::mutex mutex;
    std::map<std::pair<dev_t, ino_t>, int> fds;  // one duplicate per file, whichever descriptor committed it
    std::set<HeldWrites*> held;

    void close_all() {
        for (const auto& [id, fd] : fds) ::close(fd);
        fds.clear();
    }
};

Kept& kept() {
    static Kept k;
    return k;
}

// A reset closes the kept files without forcing them. Advancing the round makes the marks in files
// still open stale, so their next commit registers them again.
const rt::StateReset journal_reset(
    "runtime: record journal",
    [] {
        g_journal = nullptr;
        ++g_round;
        std::lock_guard lock(kept().mutex);
        kept().close_all();
        kept().held.clear();
    },
    rt::ResetStage::Runtime);

}  // namespace

RecordJournal* set_record_journal(RecordJournal* journal) {
    ++g_round;
    return std::exchange(g_journal, journal);
}

RecordJournal* record_journal() { return g_journal; }

bool defer_sync(int fd, std::uint64_t& kept_at) {
    if (!g_journal) return false;
    if (kept_at == g_round) return true;
    // Device and inode identify the file, so a second descriptor of it adds no entry. If fstat or
    // the duplication fails, the answer is false and the caller forces the file itself.
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
    if (!k.fds.contains(id)) {
        // The duplicate stays usable after the caller closes its own descriptor.
        const int dup = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (dup < 0) return false;
        k.fds.emplace(id, dup);
    }
    kept_at = g_round;
    return true;
}

bool hold_writes(HeldWrites* holder) {
    if (!g_journal) return false;
    std::lock_guard lock(kept().mutex);
    kept().held.insert(holder);
    return true;
}

void release_writes(HeldWrites* holder) {
    std::lock_guard lock(kept().mutex);
    kept().held.erase(holder);
}

void force_deferred_syncs() {
    Kept& k = kept();
    for (;;) {
        HeldWrites* next = nullptr;
        {
            // The mutex is released before write_held runs: defer_sync and hold_writes take the
            // same non-recursive mutex and would deadlock if called from there.
            std::lock_guard lock(k.mutex);
            if (k.held.empty()) break;
            next = *k.held.begin();
            k.held.erase(k.held.begin());
        }
        try {
            next->write_held();
        } catch (...) {
            hold_writes(next);  // still held: a later call tries again
            throw;
        }
    }
    std::lock_guard lock(k.mutex);
    // Advanced before the first file is forced, so even after a failure halfway a later commit
    // keeps its file anew.
    ++g_round;
    for (auto it = k.fds.begin(); it != k.fds.end();) {
        const int fd = it->second;
        if (rt::fs::fault::quiet(rt::fs::fault::Quiet::sync) == rt::fs::fault::Go::ahead && ::fdatasync(fd) != 0 &&
            errno != EINVAL) {
            const int e = errno;
            char link[64];
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
            char name[4096] = {};
            const ssize_t n = ::readlink(link, name, sizeof name - 1);
            // the others stay kept: the journal is not marked done, and a later call tries them again
            throw_os(EG_WRITE, e, n > 0 ? std::string(name, static_cast<std::size_t>(n)) : std::string(), "commit");
        }
        ::close(fd);
        it = k.fds.erase(it);
    }
}

}  // namespace rt::dbf
