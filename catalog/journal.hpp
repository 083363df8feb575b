// All or nothing after any crash for an operation that changes records of several tables (hiring, dismissal,
// re-hiring, a transfer, the group pay change, the new HR year, the verifications) or puts files in place of
// others (a restore's installation).
//
// The operation keeps a journal file of its own beside the data ("DVJ<pid>_<n>.JRN", in the folder of the first
// table it writes; the suite's other programs ignore it), held under a lock for as long as its process lives.
// Before the first write of a record the journal holds, forced to disk, the record's image as it was (or that
// the record is new); before every write, the image written. A finished operation marks its journal done and
// removes it. A journal nobody holds belongs to a process that died: the next open of a table in its folder by
// any of our processes (and every login, for the data set's folders) puts it right as a whole: a done one is
// completed, any other undone (every record written back as it was, new rows blanked and marked deleted, each
// through its indexes), and a notice for the next person to log in says which operation on whom was
// interrupted and what was done. A record another station changed after the crash is left as it is and named in
// the notice. Until then the suite's other programs see the records as the dead process left them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hr {

class OperationJournal {
public:
    // `operation` and `subject` (whom it concerns) in code page 852, as the notice shows them. The journal is made
    // at once beside the table of `beside` when it is open (so that even a crash before the first record write
    // is told), else before the first record write. One made while another is running joins it: the outer one
    // journals everything and alone decides the end.
    OperationJournal(std::string operation, std::string subject, std::string_view beside = {});
    // Without finish(): every record written is put back now (or, when another holds one, at the next open).
    ~OperationJournal();
    OperationJournal(const OperationJournal&) = delete;
    OperationJournal& operator=(const OperationJournal&) = delete;

    // A small file the operation is about to replace whole (a settings file): kept as it is now, put back when the
    // operation is undone. Joined operations keep it in the outer one's journal. DbError when it cannot be kept.
    static void keep_file(const std::string& native);

    // A pass over many records: each table it holds exclusively is copied whole beside the journal before its
    // first write (forced to disk once), instead of every record's image being forced before the record's first
    // write. For operations that write much of a table; one that writes a few records of a large table is
    // better off without.
    void keep_tables_whole();

    void set_subject(std::string subject);
    // After the last commit: the operation is done and its journal goes.
    void finish();
    bool joined() const { return impl_ == nullptr; }

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Files put in place of others as one step: each target's old file is moved to a name aside (an existing empty
// placeholder made beforehand), then its replacement renamed into place; the old files are removed only when
// every one is in place. A crash before done() puts every old file back; one after it completes the removal.
class FileSwapJournal {
public:
    FileSwapJournal(std::string operation, std::string subject);
    // Without finish(): the journal stays for the next open to put right.
    ~FileSwapJournal();
    FileSwapJournal(const FileSwapJournal&) = delete;
    FileSwapJournal& operator=(const FileSwapJournal&) = delete;

    // Native paths. `aside` empty when the target does not exist; `replacement` empty when the target is only
    // moved aside.
    void add(const std::string& target, const std::string& aside, const std::string& replacement);
    // Writes the journal (in the first target's folder, with a link in every other folder) and forces it to
    // disk; false when it cannot: nothing may be moved then.
    bool begin();
    // Every replacement is in place.
    void done();
    // The old files are removed (or every one was put back): the journal goes.
    void finish();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Puts right every operation journaled in the folder (Windows form, "" the current folder) whose process is gone.
// Never throws; quick when nothing in the folder changed since the last look.
void recover_interrupted(const std::string& win_folder);
// The notices of the operations put right in the folder, taken out (each is shown once).
std::vector<std::string> take_interrupted_notices(const std::string& win_folder);

}  // namespace hr
