// The seam through which an operation that changes records of several tables keeps what it changes: while such
// an operation runs, the system installs its journal here, and every record write of a work area tells it the
// record's number and the image about to be written, before anything of the write reaches the files. A new
// record is told before it is appended (its number is the one it gets). The repair of a dead writer's record
// (update_log.hpp) is not an operation's write and is not told.
#pragma once

#include <cstdint>
#include <string_view>

namespace rt::dbf {

class WorkArea;

class RecordJournal {
public:
    virtual ~RecordJournal() = default;
    virtual void before_write(WorkArea& area, std::uint32_t recno, std::string_view image, bool appended) = 0;
};

// Installs the journal (nullptr: none) and returns the one before.
RecordJournal* set_record_journal(RecordJournal* journal);
RecordJournal* record_journal();

// While a journal is installed, a commit does not force its files to disk one by one (a pass over many employees
// would wait for the disk at every one): until the journal is marked done a crash puts every record back from it.
// The file is kept (its descriptor duplicated) and forced with the others by force_deferred_syncs(), which the
// journal calls before it is marked done. False: no journal, the caller forces the file now. `kept_at` belongs to
// the caller's open file (0 at first): a file already kept is known from it without asking the system again.
bool defer_sync(int fd, std::uint64_t& kept_at);
// Forces every file kept since the last call, after the held writes are written; DbError (naming the file) when
// one cannot be.
void force_deferred_syncs();

// Something that holds a commit's writes back while a journal is installed (an index held exclusively keeps its
// pages in memory, its file marked as being changed, so that a crash has it rebuilt): force_deferred_syncs()
// asks it to write them first. A holder removes itself before it goes (and writes what it holds then).
class HeldWrites {
public:
    virtual ~HeldWrites() = default;
    virtual void write_held() = 0;
};
// Registers the holder until its writes are asked for (again after that, when it holds more). True while a
// journal is installed; false: none is, the caller writes now.
bool hold_writes(HeldWrites* holder);
void release_writes(HeldWrites* holder);

}  // namespace rt::dbf
