/*
 * Restores data files from an archive spread over numbered parts. MODULERESTORE lets the user pick
 * a drive and an archive, reads the catalogue from part 0, has the data set and groups chosen, and
 * passes the marked catalogue to RESTORE. The slot of a file record links these stages: MARKGROUP
 * creates it for a chosen file, and the later steps and the report use its presence, byte count
 * and error. The run then locks the folders and existing targets, rebuilds every file into a
 * temporary one, swaps them all in under a journal, and releases the locks. No old file is moved
 * before the last rebuild has succeeded, so a failure while reading the archive leaves the data as
 * it was.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>

#include "archive/archive.hpp"
#include "archive/archive_internal.hpp"
#include "archive/chunk_codec.hpp"
#include "catalog/journal.hpp"
#include "catalog/opener.hpp"
#include "common/arraytext.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/fault.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/datasets/paths.hpp"
#include "startup/datasets/seams.hpp"

namespace hr::arc {

using rt::operator""_cp;
namespace fmt = rt::fmt;

namespace {

using rt::fmt::trimmed;

// write(2) through the fault gate.
long write_some(int fd, const char* p, std::size_t n) {
    // A skipped write is reported as complete and a failed one as -1, the same results the real
    // call gives, so the caller's loop needs no special case.
    switch (rt::fs::fault::write(fd, -1, p, n)) {
        case rt::fs::fault::Go::skip: return static_cast<long>(n);
        case rt::fs::fault::Go::fail: return -1;
        case rt::fs::fault::Go::ahead: break;
    }
    return ::write(fd, p, n);
}
std::string date_text(rt::Date d) { return fmt::dtoc(d, "yyyy.mm.dd"); }

std::string prefix_of(const Catalogue& c) {
    return "Archiwum: "_cp + trimmed(c.description) + " (" + date_text(c.date) + ");;";
}

// The slot's presence alone means chosen; its error field says whether the file is still in the
// run.
bool chosen(const FileRecord& f) { return f.slot.has_value(); }

// Sets a file's modification time to the archived date and time.
void stamp(const std::string& native, const FileRecord& f) {
    const rt::Ymd d = f.date.ymd();
    // A record without a date leaves the file with the time it got when it was written.
    if (d.year == 0) return;
    int h = 0, m = 0, s = 0;
    // A time that does not give all three numbers is taken as midnight, so half-read values are
    // not used.
    if (std::sscanf(f.time.c_str(), "%d:%d:%d", &h, &m, &s) != 3) h = m = s = 0;
    std::tm tm{};
    // struct tm counts years from 1900 and months from 0: 2003.05.17 becomes year 103, month 4,
    // day 17.
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.month - 1;
    tm.tm_mday = d.day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    // Leaves it to mktime to find out whether summer time applied on that date; a fixed 0 would
    // shift summer times by an hour.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return;
    // Access and modification time both get the archived moment. The result of the call is not
    // looked at, as a wrong time is no reason to give up a restored file.
    struct timespec ts[2];
    ts[0].tv_sec = t;
    ts[0].tv_nsec = 0;
    ts[1] = ts[0];
    ::utimensat(AT_FDCWD, native.c_str(), ts, 0);
}

// One restore run from locking to the final message. It works on the caller's run state and
// catalogue by reference, so part changes, byte counts and errors are visible to the caller and to
// the report. When an exception leaves run, the destructor's body executes before the members are
// destroyed, so the old files are put back while the markers and target locks are still held.
class Restore {
public:
    Restore(ArchiveUi& ui, RunState& s, Catalogue& c) : ui_(ui), s_(s), c_(c) {}
    // An exception half way through the installation puts the old files back.
    ~Restore() { roll_back(); }
    bool run();

private:
    // Answers to an error question: Go tries the same operation again, Skip gives up the file or
    // group, Stop ends the run and makes the caller set aborted.
    enum class Step { Go, Skip, Stop };
    // An old file moved to a name aside while the new ones go in.
    struct Aside {
        std::string path;
        rt::fs::TempFile backup;
        bool holds_old = false;  // the backup name holds the old file
    };
    // One file to restore with everything needed to undo its installation. The group and file
    // pointers point into the catalogue's vectors, so no group or file may be added or removed
    // while a Work exists. The two flags drive roll_back: holds_old means rename the backup back,
    // replaced alone means the file was new and is erased.
    struct Work {
        GroupRecord* group;
        FileRecord* file;
        std::string path;
        rt::fs::TempFile temp;
        rt::fs::TempFile backup;
        bool replaced = false;   // the rebuilt file is in place
        bool holds_old = false;  // the backup name holds the old file
        std::vector<Aside> indexes;
    };

    // The caller can word the second answer, because for a folder it skips a whole group. Answers
    // other than 2 and 3 count as a retry, so callers must loop on Go.
    Step ask3(const std::string& message, const std::string& skip = "Pomiń zbiór"_cp) {
        switch (ui_.ask(message, {"Powtórz"_cp, skip, "Przerwij"})) {
            case 2: return Step::Skip;
            case 3: return Step::Stop;
            default: return Step::Go;
        }
    }
    // Only the second answer, "Tak", confirms; with any other result the run goes on and aborted
    // stays as it is.
    bool confirm_stop() {
        if (ui_.ask("ODTWARZANIE NIE JEST ZAKOŃCZONE!;;Przerwać odtwarzanie?"_cp, {"Nie", "Tak"}) != 2) return false;
        s_.aborted = true;
        return true;
    }
    void first_pass();
    bool folder_step(GroupRecord& g);
    bool rebuild(Work& w);
    bool READFROM(std::string& data);
    bool READFROM2(arc::ChunkHeader& h, std::string& payload);
    bool CFILE(bool automatic);
    bool ERASENTX(Work& w);
    bool BACKRENAME(Work& w);
    bool prepare_asides(Work& w);
    bool install(FileSwapJournal& journal);
    bool roll_back();
    void end_message(bool ok);

    ArchiveUi& ui_;
    RunState& s_;
    Catalogue& c_;
    Markers markers_;
    // Open locked handles on the targets that already exist. They are kept from the first pass
    // until the installation is over, so nobody can take a target between the check and the swap.
    std::vector<std::unique_ptr<rt::dbf::OsFile>> targets_;
    std::vector<Work> work_;
    // The archive part being read. A closed descriptor tells READFROM2 to open the part named by
    // the run state, which is how other steps ask for a change of part.
    rt::fs::Fd part_;
    // Bytes expected over all files of the run and bytes written so far, for the progress display
    // only.
    double total_ = 0, done_ = 0;
    // Starts at -1 so that even 0 percent differs from it and is shown.
    int shown_percent_ = -1;
    // The file and the cause that end_message shows when the run fails. The step that fails sets
    // reason_, its caller sets failed_path_.
    std::string failed_path_, reason_;
};

// Makes sure the group's folder can be used, creating it if needed, and loops until it can, the
// user skips the group or the run is stopped. False covers both of the last two; aborted tells
// them apart.
bool Restore::folder_step(GroupRecord& g) {
    for (;;) {
        const std::string folder = trimmed(g.folder);
        if (!folder.empty() && !rt::fs::dir_exists(folder)) PATHPREPARE(folder);
        if ((folder.empty() || rt::fs::dir_exists(folder)) && PATHACCESIBLE(folder)) return true;
        const int a =
            ui_.ask("Brak dostępu do katalogu: "_cp + folder, {"Zmień katalog"_cp, "Pomiń grupę"_cp, "Przerwij"});
        if (a == 2) {
            // The error in each slot keeps these files out of the work list and gives the report a
            // cause to print.
            for (FileRecord& f : g.files)
                if (f.slot) f.slot->error = rt::fs::dos::path_not_found;
            return false;
        }
        if (a == 3) {
            s_.aborted = true;
            return false;
        }
        // The new folder is written into the group record and tried on the next turn of the loop.
        // Later steps build their paths from this field, so the whole group moves to it.
        if (std::optional<std::string> entered = ui_.folder_form(g.name, folder)) g.folder = trimmed(*entered);
    }
}

// Collects every question about access before any archive data is read. For each group with chosen
// files it checks the folder, takes its marker and locks the targets that exist; what the user
// skips gets an error in its slot, and what remains is added to the byte total.
void Restore::first_pass() {
    for (GroupRecord& g : c_.groups) {
        if (std::none_of(g.files.begin(), g.files.end(), chosen)) continue;
        const bool ok = folder_step(g);
        if (s_.aborted || !ok) continue;
        // Comes before the marker and the target locks are taken, so that tables open in this
        // folder are closed by then.
        close_tables_in(g.folder);
        bool skipped = false;
        while (!markers_.take(g.folder)) {
            const Step st =
                ask3("Brak dostępu do grupy: "_cp + trimmed(g.name) + ";" + error_text(rt::fs::dos::sharing_violation),
                     "Pomiń grupę"_cp);
            if (st == Step::Stop) {
                s_.aborted = true;
                return;
            }
            if (st == Step::Skip) {
                for (FileRecord& f : g.files)
                    if (f.slot) f.slot->error = rt::fs::dos::access_denied;
                skipped = true;
                break;
            }
        }
        if (skipped) continue;
        for (FileRecord& f : g.files) {
            if (!f.slot || f.slot->error != 0) continue;
            const std::string path = folder_prefix(g.folder) + trimmed(f.name);
            // A file that does not exist yet has nothing to lock and goes straight to the total.
            if (rt::fs::file_exists(path)) {
                auto held = std::make_unique<rt::dbf::OsFile>();
                for (;;) {
                    const int code = open_locked(path, *held);
                    if (code == 0) {
                        targets_.push_back(std::move(held));
                        break;
                    }
                    const Step st = ask3("Brak dostępu do zbioru: "_cp + path + ";Błąd: "_cp + error_text(code));
                    if (st == Step::Skip) {
                        f.slot->error = code;
                        break;
                    }
                    if (st == Step::Stop) {
                        s_.aborted = true;
                        break;
                    }
                }
                if (s_.aborted) break;
                if (f.slot->error != 0) continue;
            }
            // Reached only by files that stay in the run, so skipped ones do not keep the progress
            // from reaching 100 percent.
            total_ += static_cast<double>(f.stored);
        }
    }
}

// Opens the part named by the run state, for example A:\ARCHIWUM.002 for drive A and part 2. With
// automatic set it first tries without asking, which lets an archive lying on one disk be read
// through with no questions. If that fails it asks for the disk until a part opens or the user
// confirms stopping.
bool Restore::CFILE(bool automatic) {
    s_.handle = -1;
    part_.close();
    for (;;) {
        const std::string path = ARCHIVENAME(s_.drive, s_);
        if (automatic && ISREADABLE(s_.drive) && rt::fs::file_exists(path)) {
            std::error_code ec;
            part_ = rt::fs::open_file(path, rt::fs::Access::read, rt::fs::Disposition::open_existing, ec);
            if (!ec) {
                s_.handle = part_.get();
                return true;
            }
        }
        // The silent attempt is made once; from here on each attempt follows an answer from the
        // user.
        automatic = false;
        const std::string part = std::to_string(s_.part);
        const int a =
            ui_.ask("ODTWARZANIE faza "_cp + part + ";;Dyskietka: " + part + " z napędu: "_cp + s_.drive + ":",
                    {"Odtwarzaj", "Zmień napęd"_cp, "Przerwij"});
        if (a == 2) {
            // Changes the drive in the run state, so the path is built again at the top of the
            // loop and later parts are looked for there too.
            GETDRIVE(ui_, s_.drive, "ODTWARZANIE faza "_cp + part);
            continue;
        }
        if (a != 1) {
            // An unconfirmed stop returns to the question, so false from here comes with aborted
            // set.
            if (confirm_stop()) {
                reason_ = "Brak części archiwum: "_cp + path;
                return false;
            }
            continue;
        }
        std::string message;
        if (!ISREADABLE(s_.drive)) {
            message = "Napęd: "_cp + s_.drive + ": nie jest gotowy.";
        } else if (!rt::fs::file_exists(path)) {
            message = "UWAGA - brak zbioru zbiór: "_cp + path + " w napędzie: "_cp + s_.drive +
                      ";;Wybrałeś zły napęd lub użyłeś innej dyskietki"_cp;
        } else {
            std::error_code ec;
            part_ = rt::fs::open_file(path, rt::fs::Access::read, rt::fs::Disposition::open_existing, ec);
            if (!ec) {
                s_.handle = part_.get();
                return true;
            }
            message = "Błąd dostępu do zbioru archiwum!;"_cp + error_text(rt::fs::dos_code(ec));
        }
        ui_.ask(message, {});
    }
}

// One raw chunk at the run state's position: a short read ends the part and the chunk is read again from the start
// of the next one; a header that no archive writes is refused before its payload is read.
bool Restore::READFROM2(ChunkHeader& h, std::string& payload) {
    bool automatic = true;
    for (;;) {
        // The part is opened on demand: at the start, after a part has ended, and after rebuild
        // has closed it to change parts.
        if (!part_ && !CFILE(automatic)) return false;
        automatic = true;
        char head[kHeaderSize];
        // Reading at an explicit offset leaves the file position out of it. The offset in the run
        // state moves only once a chunk is accepted, so a retry reads the same bytes again.
        long got = ::pread(part_.get(), head, kHeaderSize, static_cast<off_t>(s_.offset));
        long got_payload = 0;
        if (got == static_cast<long>(kHeaderSize)) {
            h = decode_header(std::string_view(head, kHeaderSize));
            // Checked before h.stored is used as a size, so a damaged header cannot ask for a huge
            // buffer.
            if (!header_plausible(h)) {
                reason_ = "Błąd sumy kontrolnej!;Pozycja: "_cp +
                          std::to_string(s_.offset + static_cast<std::int64_t>(kHeaderSize)) +
                          ", dysk: " + std::to_string(s_.part);
                return false;
            }
            payload.assign(h.stored, '\0');
            got_payload = h.stored == 0
                              ? 0
                              : ::pread(part_.get(), payload.data(), h.stored,
                                        static_cast<off_t>(s_.offset + static_cast<std::int64_t>(kHeaderSize)));
        }
        // Read errors are sorted out before short reads: -1 is also less than the header size and
        // would otherwise be taken for the end of the part.
        if (got < 0 || got_payload < 0) {
            const std::string text = error_text(rt::fs::dos_from_errno(errno));
            const Step st = ask3("Błąd odczytu archiwum:"_cp + text);
            if (st == Step::Go) continue;
            reason_ = "Błąd odczytu archiwum:"_cp + text;
            if (st == Step::Stop) s_.aborted = true;
            return false;
        }
        // If the header itself was short, the first test decides and h, which was not filled on
        // this turn, is not looked at. The run state then moves to offset 0 of the next part: a
        // part 1 that ends inside a chunk continues with the full chunk at the start of part 2.
        if (got < static_cast<long>(kHeaderSize) || got_payload < static_cast<long>(h.stored)) {
            part_.close();
            s_.handle = -1;
            s_.offset = 0;
            ++s_.part;
            continue;
        }
        // Each chunk carries the id of its catalogue, so a disk from another backup is noticed
        // even when its file name matches.
        if (h.id != c_.id) {
            const std::string text =
                "Katalog archiwum niezgodny z zbiorem archiwum!;Prawdopodobne użycie złej dyskietki (z innej archiwacji)."_cp;
            ui_.ask(text, {});
            reason_ = text;
            part_.close();
            s_.handle = -1;
            // Without this the same wrong file would be opened again silently and the message
            // would repeat without end; now the user is asked for another disk first.
            automatic = false;
            continue;
        }
        s_.offset += static_cast<std::int64_t>(kHeaderSize + h.stored);
        return true;
    }
}

// Reads the next chunk and unpacks it into data, which is left untouched on failure. On any fault
// of the payload the user is told at once and there is no retry; reason_ keeps the text for the
// final message.
bool Restore::READFROM(std::string& data) {
    ChunkHeader h;
    std::string payload;
    if (!READFROM2(h, payload)) return false;
    DecodedChunk d = decode_payload(h, payload);
    if (d.fault != ChunkFault::None) {
        reason_ =
            "Błąd sumy kontrolnej!;Pozycja: "_cp + std::to_string(s_.offset) + ", dysk: " + std::to_string(s_.part);
        ui_.ask(reason_, {});
        return false;
    }
    data = std::move(d.block);
    return true;
}

// Rebuilds one file into its temporary file; true when it came out whole.
bool Restore::rebuild(Work& w) {
    FileRecord& f = *w.file;
    const std::string folder = folder_prefix(w.group->folder);
    for (;;) {
        std::error_code ec;
        // Made in the target's own folder, because a rename cannot cross file systems and the
        // installation relies on renaming.
        w.temp = rt::fs::make_temp_file(folder, "$", ".$$$", ec);
        if (!ec) break;
        const int code = rt::fs::dos_code(ec);
        // The answers stand in another order here than in ask3: 2 is retry and 3 is skip, and
        // anything else stops. Skipping also returns false, which makes run give up the whole
        // installation; only the aborted flag differs.
        const int a = ui_.ask("Błąd tworzenia zbioru tymczasowego!;"_cp + error_text(code),
                              {"Przerwij", "Powtórz"_cp, "Pomiń zbiór"_cp});
        if (a == 2) continue;
        f.slot->error = code;
        reason_ = "Błąd tworzenia zbioru tymczasowego!;"_cp + error_text(code);
        if (a != 3) s_.aborted = true;
        return false;
    }
    // The next file often starts in the part that is already open, and then only the offset
    // changes. Otherwise the part is closed so that READFROM2 opens the right one.
    if (s_.part != f.first_part) {
        part_.close();
        s_.handle = -1;
    }
    // A disk without room for the whole file is named before anything of it is written.
    std::error_code room_ec;
    const std::uintmax_t room = rt::fs::free_space(w.temp.path(), room_ec);
    // When the free space cannot be found out the check is passed over, and a full disk shows up
    // as a write error instead.
    if (!room_ec && room < static_cast<std::uintmax_t>(f.stored)) {
        f.slot->error = rt::fs::dos::disk_full;
        reason_ = "Brak miejsca na dysku dla zbioru: "_cp + w.path + ";potrzeba " + std::to_string(f.stored) +
                  "B, wolne " + std::to_string(room) + "B";
        return false;
    }
    s_.part = f.first_part;
    s_.offset = f.offset;
    // Cleared so that a text left by an earlier file cannot be shown as the cause of this one's
    // failure.
    reason_.clear();
    std::string data;
    bool failed = false;
    for (std::int64_t k = 0; k < f.chunks && !failed; ++k) {
        if (!READFROM(data)) {
            failed = true;
            break;
        }
        // The limit is what is left of the stored size: with 1000 bytes stored and 900 written, a
        // block of 150 is refused because only 100 may follow. The subtraction cannot go negative,
        // as written grows only by blocks that passed this test.
        if (static_cast<std::int64_t>(data.size()) > f.stored - f.slot->written) {
            // More than the catalogue says was stored: a damaged or forged archive, never written out.
            f.slot->error = rt::fs::dos::invalid_data;
            reason_ =
                "Archiwum uszkodzone: zbiór dłuższy niż zapisany w katalogu ("_cp + std::to_string(f.stored) + "B)";
            failed = true;
            break;
        }
        std::size_t at = 0;
        // A write may take only part of the block, so the loop goes on from the first byte not yet
        // written. A retry after an error starts there too and repeats nothing.
        while (at < data.size()) {
            const long n = write_some(w.temp.fd().get(), data.data() + at, data.size() - at);
            if (n > 0) {
                at += static_cast<std::size_t>(n);
                f.slot->written += n;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // A write that takes nothing and reports no error is treated as a full disk; otherwise
            // the loop would spin.
            const int code = n < 0 ? rt::fs::dos_from_errno(errno) : rt::fs::dos::disk_full;
            f.slot->error = code;
            const Step st = ask3("Błąd zapisu zbioru: "_cp + w.path + ";z grupy: " + trimmed(w.group->name) + ";" +
                                 error_text(code));
            if (st == Step::Go) continue;
            reason_ = "Błąd zapisu zbioru: "_cp + w.path + ";" + error_text(code);
            if (st == Step::Stop) s_.aborted = true;
            failed = true;
            break;
        }
        done_ += static_cast<double>(data.size());
        // 250 of 1000 bytes give 25. A total of 0 is taken as 100 percent, which avoids the
        // division. The display is redrawn only when the whole percent changes, not for every
        // chunk.
        const int percent = total_ > 0 ? static_cast<int>(done_ * 100 / total_) : 100;
        if (percent != shown_percent_) {
            ui_.progress("Odtwarzanie zbioru archiwum: "_cp + trimmed(s_.name) + ", faza: " + std::to_string(s_.part),
                         "Odtwarzanie  zbioru: "_cp + w.path, total_, done_);
            shown_percent_ = percent;
        }
    }
    // The data must be on the disk before the swap, since the old file is removed afterwards.
    // Closing can report a late write error as well, so its result counts.
    if (!failed && (::fsync(w.temp.fd().get()) != 0 || !w.temp.fd().close())) {
        f.slot->error = rt::fs::dos_from_errno(errno);
        reason_ = "Błąd zapisu zbioru: "_cp + w.path + ";" + error_text(f.slot->error);
        failed = true;
    }
    w.temp.fd().close();
    if (failed) {
        if (reason_.empty()) reason_ = "Błąd odczytu archiwum:"_cp;
        return false;
    }
    // Set after the last write, which would move the time to now. The later rename keeps it.
    stamp(w.temp.native().string(), f);
    // A file whose chunks ran out early, or which the backup did not record as whole, is refused
    // here even though no read failed.
    if (f.slot->written != f.stored || f.status.value_or(-1) != 0) {
        reason_ = "Zbiór nie został odtworzony w całości ("_cp + std::to_string(f.slot->written) + "B z " +
                  std::to_string(f.stored) + "B)";
        return false;
    }
    return true;
}

// The names aside for the target and its indexes: empty files of this process, made before anything is moved so
// that the journal can name every one.
bool Restore::prepare_asides(Work& w) {
    const std::string folder = folder_prefix(w.group->folder);
    std::vector<std::string> paths;
    // Only files that exist need a name aside. A new target leaves w.backup without a path, which
    // BACKRENAME and install read as "no old file".
    if (rt::fs::file_exists(w.path)) paths.push_back(w.path);
    for (const std::string& n : w.file->indexes)
        if (const std::string ix = folder + trimmed(n); rt::fs::file_exists(ix)) paths.push_back(ix);
    for (const std::string& path : paths) {
        for (;;) {
            std::error_code ec;
            rt::fs::TempFile aside = rt::fs::make_temp_file(folder, "$", ".BAK", ec);
            if (!ec) {
                // Only the name is needed, as the old file will be renamed over this empty one.
                aside.fd().close();
                if (path == w.path)
                    w.backup = std::move(aside);
                else
                    w.indexes.push_back({path, std::move(aside), false});
                break;
            }
            const Step st = ask3("Błąd tworzenia zbioru tymczasowego!;"_cp + error_text(rt::fs::dos_code(ec)));
            if (st == Step::Go) continue;
            reason_ = "Błąd tworzenia zbioru tymczasowego!;"_cp + error_text(rt::fs::dos_code(ec));
            if (st == Step::Stop) s_.aborted = true;
            return false;
        }
    }
    return true;
}

// The target's indexes go aside (built again from the restored table at its next open; put back with the old
// table when the installation fails).
bool Restore::ERASENTX(Work& w) {
    for (;;) {
        bool ok = true;
        for (Aside& a : w.indexes) {
            // Indexes moved on an earlier turn are passed over, so a retry deals only with those
            // that failed.
            if (a.holds_old) continue;
            std::error_code ec;
            rt::fs::rename_file(a.path, a.backup.path(), rt::fs::Overwrite::yes, ec);
            if (ec)
                ok = false;
            else
                a.holds_old = true;
        }
        if (ok) return true;
        const Step st = ask3("Brak dostępu do zbioru: "_cp + w.path + "!");
        if (st == Step::Go) continue;
        reason_ = "Brak dostępu do zbioru: "_cp + w.path + "!";
        if (st == Step::Stop) s_.aborted = true;
        return false;
    }
}

// The target goes to its name aside, the temporary file takes its place; the old file stays aside until every
// file is installed, so a failure can put every replaced file back.
bool Restore::BACKRENAME(Work& w) {
    for (;;) {
        std::error_code ec;
        // Skipped for a new file, which has nothing to save, and when the old file is already
        // aside: a second move would overwrite the saved copy.
        if (!w.backup.path().empty() && !w.holds_old) {
            rt::fs::rename_file(w.path, w.backup.path(), rt::fs::Overwrite::yes, ec);
            if (!ec) w.holds_old = true;
            if (ec) {
                const Step st = ask3("Brak dostępu do zbioru: "_cp + w.path + "!;" + error_text(rt::fs::dos_code(ec)));
                if (st == Step::Go) continue;
                reason_ = "Brak dostępu do zbioru: "_cp + w.path + "!;" + error_text(rt::fs::dos_code(ec));
                if (st == Step::Stop) s_.aborted = true;
                return false;
            }
        }
        break;
    }
    for (;;) {
        std::error_code ec;
        // If this fails and the user gives up, the target's name is empty for the moment. The
        // false result makes install call roll_back, which returns the old file to it.
        rt::fs::rename_file(w.temp.path(), w.path, rt::fs::Overwrite::yes, ec);
        if (!ec) {
            w.temp.keep();
            w.replaced = true;
            return true;
        }
        const Step st = ask3("Brak dostępu do zbioru: "_cp + w.temp.path() + "!;" + error_text(rt::fs::dos_code(ec)));
        if (st == Step::Go) continue;
        reason_ = "Brak dostępu do zbioru: "_cp + w.temp.path() + "!;" + error_text(rt::fs::dos_code(ec));
        if (st == Step::Stop) s_.aborted = true;
        return false;
    }
}

// True when every old file is back.
bool Restore::roll_back() {
    // Undoes the moves in the reverse of their order, going by the flags of each Work, so files
    // not yet touched are passed over. Flags are cleared as files return, which makes the second
    // call from the destructor harmless; an old file that could not be renamed keeps holds_old and
    // is tried again there.
    bool all = true;
    for (auto it = work_.rbegin(); it != work_.rend(); ++it) {
        Work& w = *it;
        std::error_code ec;
        if (w.holds_old) {
            rt::fs::rename_file(w.backup.path(), w.path, rt::fs::Overwrite::yes, ec);
            if (!ec) {
                w.backup.keep();
                w.holds_old = false;
            }
        } else if (w.replaced) {
            rt::fs::erase_file(w.path, ec);  // the file was new
        }
        if (ec) all = false;
        w.replaced = false;
        for (Aside& a : w.indexes) {
            if (!a.holds_old) continue;
            std::error_code iec;
            rt::fs::rename_file(a.backup.path(), a.path, rt::fs::Overwrite::yes, iec);
            if (iec) {
                all = false;
                continue;
            }
            a.backup.keep();
            a.holds_old = false;
        }
    }
    return all;
}

// Every rebuilt file in place of the old one, as one step: the journal names every move before the first, so that
// a crash half way puts every old file back at the next open (or, once all are in, finishes removing the old).
bool Restore::install(FileSwapJournal& journal) {
    // All names are made first: a failure here has moved nothing, and the journal entries below
    // need every name to exist.
    for (Work& w : work_)
        if (!prepare_asides(w)) {
            failed_path_ = w.path;
            return false;
        }
    for (Work& w : work_) {
        for (const Aside& a : w.indexes) journal.add(rt::fs::native_path(a.path), a.backup.native(), {});
        // An empty second name records that there was no old file at this path.
        journal.add(rt::fs::native_path(w.path), w.backup.path().empty() ? std::string() : w.backup.native().string(),
                    w.temp.native());
    }
    // Until the journal is written no file may move, because a crash would then leave nothing to
    // recover from. The work list has at least one entry here, since run calls install only then.
    if (!journal.begin()) {
        reason_ = "Błąd zapisu dziennika operacji"_cp;
        failed_path_ = work_.front().path;
        return false;
    }
    for (Work& w : work_) {
        if (!ERASENTX(w) || !BACKRENAME(w)) {
            failed_path_ = w.path;
            // The journal is closed only if every old file is back. Otherwise it stays, so that
            // the next open can finish the job.
            if (roll_back()) journal.finish();
            return false;
        }
    }
    // The turning point: every new file is in place, and from here recovery means removing the old
    // files, no longer bringing them back.
    journal.done();
    // An old file that cannot be removed now is removed at the next open, which finds the journal done.
    bool all_gone = true;
    // Whether the file is gone is judged by looking for its name after the removal. A backup
    // without a path counts as gone.
    auto remove = [&all_gone](rt::fs::TempFile& t) {
        const std::string path = t.path();
        t.remove();
        all_gone = all_gone && (path.empty() || !rt::fs::file_exists(path));
    };
    for (Work& w : work_) {
        remove(w.backup);
        for (Aside& a : w.indexes) {
            remove(a.backup);
            a.holds_old = false;
        }
        // With the flags down, the destructor's roll_back finds nothing to do; left set, it would
        // act on files that are properly installed.
        w.holds_old = false;
        w.replaced = false;
    }
    if (all_gone) journal.finish();
    return true;
}

// After a failure it shows the file and the cause, otherwise whether the run was complete. The
// question comes back after each printed report, so the report can be printed more than once; any
// answer but the first ends it.
void Restore::end_message(bool ok) {
    std::string text;
    if (!ok)
        text = "Odtwarzanie przerwane - żaden zbiór nie został odtworzony!;;"_cp + failed_path_ + ";" + reason_;
    else if (s_.aborted)
        text = "Odtwarzanie wykonane częściowo!;;Wydrukuj raport!"_cp;
    else
        text = "Odtwarzanie poprawne!"_cp;
    while (ui_.ask(text, {"Raport", "Koniec"}) == 1) ui_.print(RESTREPORT(s_, c_));
}

// Runs the phases in order and clears up after each outcome. The result is false when the
// installation did not happen or the user stopped the run; files skipped in the first pass do not
// make it false, as their errors are in the report.
bool Restore::run() {
    if (std::none_of(c_.groups.begin(), c_.groups.end(),
                     [](const GroupRecord& g) { return std::any_of(g.files.begin(), g.files.end(), chosen); })) {
        ui_.ask("Brak zbiorów do odtwarzania!"_cp, {});
        return true;
    }
    first_pass();
    bool ok = !s_.aborted;
    if (ok) {
        // Files with an error from the first pass stay out of the work list. The rest get their
        // final path here, after folder_step may have changed the group's folder.
        for (GroupRecord& g : c_.groups)
            for (FileRecord& f : g.files)
                if (f.slot && f.slot->error == 0)
                    work_.push_back({&g, &f, folder_prefix(g.folder) + trimmed(f.name), {}, {}, false, false, {}});
        // Every chosen file is rebuilt and checked before any is installed.
        for (Work& w : work_) {
            // The first file that fails ends the loop, as the installation takes all files or
            // none.
            if (!rebuild(w)) {
                failed_path_ = w.path;
                ok = false;
                break;
            }
        }
        FileSwapJournal journal("Odtwarzanie zbiorów z archiwum"_cp,
                                trimmed(s_.name) + " (" + trimmed(c_.description) + ", " + date_text(c_.date) + ")");
        if (ok && !work_.empty()) ok = install(journal);
        if (!ok) {
            // Nothing installed: the report says so for the files that did come out whole.
            for (Work& w : work_) {
                // The temporary files are dropped, and files without an error of their own get -1,
                // which the report prints as not restored. Real error codes are kept.
                w.temp.remove();
                if (w.file->slot && w.file->slot->error == 0) w.file->slot->error = -1;
            }
        }
    }
    part_.close();
    s_.handle = -1;
    // The locks and markers go only now, after the swap or its undoing, so no one sees a
    // half-installed set. The final question waits for the user and comes after the release, so it
    // does not block others.
    targets_.clear();
    markers_.release();
    ui_.restore_screen();
    if (!ok && !work_.empty()) {
        end_message(false);
        return false;
    }
    end_message(true);
    return !s_.aborted;
}

}  // namespace

bool RESTORE(ArchiveUi& ui, RunState& s, Catalogue& c) {
    Restore r(ui, s, c);
    return r.run();
}

// ---- choosing the archive, the data set and the groups

bool GETDRIVE(ArchiveUi& ui, std::string& drive, std::string_view title, bool* asked) {
    // asked reports whether the user really had a choice. GETFILE uses it to decide between asking
    // again and giving up.
    if (asked) *asked = false;
    const std::vector<std::string> entries = drive_entries();
    if (entries.empty()) {
        ui.ask("Brak dostępnych napędów do wyboru!"_cp, {});
        return false;
    }
    // A single drive is taken without a question; its letter is the first character of the entry.
    if (entries.size() == 1) {
        drive = entries[0].substr(0, 1);
        return true;
    }
    if (asked) *asked = true;
    // The list opens on the current drive, compared without regard to case, or on the first entry
    // when that drive is not listed. Positions count from 1, hence the + 1 here and the - 1 below.
    int start = 1;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!drive.empty() && entries[i][0] == rt::upper(drive.substr(0, 1))[0]) start = static_cast<int>(i + 1);
    const int n = ui.choose(std::string(title) + ";;Wybierz napęd:"_cp, entries, start);
    if (n < 1) return false;
    drive = entries[static_cast<std::size_t>(n - 1)].substr(0, 1);
    return true;
}

// Loops over drive and archive choice until a name is picked. Wherever it cannot go on, it returns
// false if there was only one drive, because asking again would lead to the same place.
bool GETFILE(ArchiveUi& ui, std::string& drive, std::string& name, std::string_view extension) {
    for (;;) {
        bool asked = false;
        if (!GETDRIVE(ui, drive, "Odtwarzanie zbioru archiwum."_cp, &asked)) return false;
        if (!ISREADABLE(drive)) {
            ui.ask("Napęd: "_cp + drive + ": nie jest gotowy!", {});
            if (!asked) return false;
            continue;
        }
        std::error_code ec;
        const auto list = rt::fs::list_dir(drive + ":\\*" + std::string(extension), {}, ec);
        std::vector<std::string> items;
        for (const rt::fs::DirEntry& e : list) {
            // Cuts as many characters as the extension has: "ARCHIWUM.000" with ".000" gives
            // "ARCHIWUM". The min keeps the length from wrapping below zero for a shorter name.
            const std::string base = e.name.substr(0, e.name.size() - std::min(e.name.size(), extension.size()));
            // The name fills the first columns of the line and the date starts at the tenth. The
            // choice is read back from the first 8 characters below, so the two widths belong
            // together.
            items.push_back(fmt::padr(base, 9) +
                            date_text(rt::Date::from_ymd(e.modified.year, e.modified.month, e.modified.day)));
        }
        if (items.empty()) {
            ui.ask("Brak katalogu(ów) archiwum na napędzie: "_cp + drive + ":", {});
            if (!asked) return false;
            continue;
        }
        const int n = ui.choose("Wybierz zbiór archiwum do odtwarzania:"_cp, items, 1);
        if (n < 1) {
            if (!asked) return false;  // one drive only: nothing else to choose
            continue;
        }
        name = trimmed(items[static_cast<std::size_t>(n - 1)].substr(0, 8));
        return true;
    }
}

// Fills s and c for the chosen archive. Both are reset first, so nothing of an earlier run
// remains, and every failure after the choice leads back to the choice; false means that the user
// gave up or no drive could be used.
bool RESTGETDIR(ArchiveUi& ui, RunState& s, Catalogue& c) {
    s = ARCCONTROL();
    c = Catalogue{};
    for (;;) {
        std::string drive = s.drive, name;
        if (!GETFILE(ui, drive, name)) return false;
        s.name = name;
        s.drive = drive;
        if (!ISREADABLE(drive)) {
            ui.ask("Napęd: "_cp + drive + ": nie jest gotowy!", {});
            continue;
        }
        // The catalogue is part 0, so the path ends in ".000".
        s.part = 0;
        ui.status("Odczytywanie katalogu archiwum, proszę czekać..."_cp);
        rt::Value v;
        const ArrayFileResult r = read_array_file(ARCHIVENAME(s.drive, s), v);
        ui.status({});
        if (!r.ok) {
            ui.ask(r.damaged ? "Błąd odczytu katalogu archiwum!"_cp
                             : "Błąd odczytu katalogu archiwum!;"_cp + error_text(r.dos_code),
                   {});
            continue;
        }
        // What was read is only an untyped value until it has passed the check; c is assigned
        // nothing before that.
        CatalogueCheck k = checked_catalogue(v);
        if (!k.catalogue) {
            ui.ask(k.error, {});
            continue;
        }
        c = std::move(*k.catalogue);
        return true;
    }
}

// One member with archive flag 1 is enough; a class whose members all have other flags is not
// offered for restoring.
bool ISCLASSREST(const SetClass& c) {
    return std::any_of(c.members.begin(), c.members.end(), [](const SetMember& m) { return m.archive == 1; });
}

namespace {

// Keeps the order of the list and drops codes that are unknown or have nothing to restore.
std::vector<std::string> restorable(const std::vector<std::string>& classes) {
    std::vector<std::string> out;
    for (const std::string& code : classes)
        if (auto k = KELPSETFILES(code); k && ISCLASSREST(*k)) out.push_back(code);
    return out;
}

// True for an empty list of needed classes, as nothing is then lacking.
bool covers(const TreeSet& set, const std::vector<std::string>& needed) {
    return std::all_of(needed.begin(), needed.end(), [&](const std::string& code) {
        return std::any_of(set.classes.begin(), set.classes.end(), [&](const TreeClass& k) { return k.code == code; });
    });
}

// Marks the files of the first group with this class number as chosen and appends the paths of
// those that cannot be restored to missing. The group's folder is replaced by the one SETDRVRPATH
// gives for the class, so the folder stored in the archive is not the destination.
void MARKGROUP(Catalogue& c, int class_number, std::vector<std::string>& missing) {
    for (GroupRecord& g : c.groups) {
        if (g.class_number != class_number) continue;
        bool found = false;
        g.folder = SETDRVRPATH(g.class_code, found);
        for (FileRecord& f : g.files) {
            // Clears an earlier choice, so a file gets a slot only if it passes the test below.
            f.slot.reset();
            const std::string path = trimmed(folder_prefix(g.folder) + trimmed(f.name));
            // A file the backup recorded as failed is never offered: it is missing like one not archived.
            if (!f.status || *f.status != 0) {
                // An optional file (flag 2) that was not archived is passed over silently, but
                // with status 5, a failed backup, it is listed. A required file is listed in both
                // cases.
                if (f.flag == 1 || (f.status && *f.status > 0)) missing.push_back(path);
                continue;
            }
            f.slot = RestoreSlot{};
        }
        return;
    }
}

const TreeClass* class_in(const TreeSet& set, const std::string& code) {
    for (const TreeClass& k : set.classes)
        if (k.code == code) return &k;
    return nullptr;
}

}  // namespace

// Chooses what to restore in three steps: the data set, its groups, and the answer to files
// missing from the archive. It offers the current set first, then a set of the same name from any
// department, and last the full list. True means that at least one file has a slot; the pointers
// into c.tree stay valid because only c.groups is changed.
bool RESTMODULE(ArchiveUi& ui, Catalogue& c, const std::optional<std::vector<std::string>>& classes) {
    const std::vector<std::string> list = DEFCLASSES(classes);
    const std::vector<std::string> needed = restorable(list);
    const DataSetRecord& cur = dataset_state().current;
    const std::string prefix = prefix_of(c);
    const TreeSet* set = nullptr;
    for (const TreeDepartment& d : c.tree) {
        // Number and name must both agree, since a number alone could belong to another department
        // in the archive.
        if (d.number != cur.department || trimmed(d.name) != trimmed(cur.set_group)) continue;
        for (const TreeSet& s : d.sets)
            if (s.number == cur.set && trimmed(s.name) == trimmed(cur.set_name) && covers(s, needed)) set = &s;
    }
    if (set) {
        const int a = ui.ask(prefix + "Odtworzyć bieżący zestaw danych?"_cp, {"Tak", "Nie", "Przerwij"});
        if (a != 2 && a != 1) return false;
        if (a == 2) set = nullptr;
    }
    if (!set) {
        const TreeDepartment* dep = nullptr;
        const TreeSet* same = nullptr;
        for (const TreeDepartment& d : c.tree) {
            for (const TreeSet& s : d.sets)
                if (trimmed(s.name) == trimmed(cur.set_name)) {
                    same = &s;
                    dep = &d;
                    break;
                }
            if (same) break;
        }
        // Only the first set with this name is considered, and it is offered only if it holds
        // every needed class.
        if (same && covers(*same, needed)) {
            const int a =
                ui.ask(prefix + "Odtworzyć zestaw danych: "_cp + trimmed(cur.set_name) + ";z oddziału: "_cp +
                           trimmed(dep->name) + ", do bieżącego oddziału: "_cp + trimmed(cur.set_group) + " ?",
                       {"Tak", "Nie", "Przerwij"});
            if (a != 2 && a != 1) return false;
            if (a == 1) set = same;
        }
    }
    if (!set) {
        // Runs parallel to items, so the chosen line number leads straight to its set.
        std::vector<const TreeSet*> sets;
        std::vector<std::string> items;
        for (const TreeDepartment& d : c.tree)
            for (const TreeSet& s : d.sets) {
                sets.push_back(&s);
                items.push_back(d.name + " " + trimmed(s.name));
            }
        if (items.empty()) {
            ui.ask(prefix + "Nie ma nic do odtwarzania!", {});
            return false;
        }
        const int n = ui.choose(prefix + "Wybierz zestaw danych;do odtwarzania:", items, 1);
        if (n < 1) return false;
        set = sets[static_cast<std::size_t>(n - 1)];
    }
    std::vector<std::string> missing;
    // Picking single groups is the default and stays so when the set lacks a needed class, because
    // restoring everything is then not possible.
    bool pick = true;
    if (covers(*set, needed)) {
        const int a =
            ui.ask(prefix + "Czy chcesz odtwarzać tylko niektóre grupy danych?"_cp, {"Nie", "Tak", "Przerwij"});
        if (a != 1 && a != 2) return false;
        pick = a == 2;
    }
    bool marked = false;
    if (!pick) {
        for (const std::string& code : needed)
            if (const TreeClass* k = class_in(*set, code)) {
                MARKGROUP(c, k->number, missing);
                marked = true;
            }
    } else {
        // MARKINTER: one line per restorable class of the list; a line without a group cannot be chosen.
        std::vector<PickItem> items;
        // Null for a line that has no group, which keeps it from being used even if it comes back
        // marked.
        std::vector<const TreeClass*> of_line;
        for (const std::string& code : needed) {
            const TreeClass* k = class_in(*set, code);
            const GroupRecord* g = nullptr;
            if (k)
                for (const GroupRecord& gr : c.groups)
                    if (gr.class_number == k->number) g = &gr;
            const std::string desc = KELPSETFILES(code) ? KELPSETFILES(code)->description : code;
            items.push_back({fmt::padr(desc, 22) + " " + (g ? trimmed(g->name) : std::string()), g != nullptr});
            of_line.push_back(g ? k : nullptr);
        }
        for (;;) {
            std::optional<ArchiveUi::Picked> p =
                ui.pick(prefix + "Wybierz grupy danych do odtwarzania", items, "__RESMCHGR");
            if (!p) return false;
            // Line numbers outside the list and lines without a group are dropped before anything
            // is marked.
            std::vector<int> lines;
            for (int l : p->marked)
                if (l >= 1 && l <= static_cast<int>(items.size()) && of_line[static_cast<std::size_t>(l - 1)])
                    lines.push_back(l);
            if (lines.empty()) continue;  // at least one line must be marked
            for (int l : lines) MARKGROUP(c, of_line[static_cast<std::size_t>(l - 1)]->number, missing);
            marked = true;
            break;
        }
    }
    // With no needed class in the set nothing has been marked, and the restore ends here.
    if (!marked) return false;
    // Showing the list returns to the question, so the user can look and then decide. Going on
    // restores the files that are there; the missing ones have no slot and are left alone.
    while (!missing.empty()) {
        const int a =
            ui.ask(prefix + "Archiwum niepełne!;;Do odtwarzania wybrano zbiory;które nie zostały zaarchiwowane!"_cp,
                   {"Pokaż braki"_cp, "Odtwarzaj", "Przerwij"});
        if (a == 2) break;
        if (a != 1) return false;
        ui.choose(prefix + "Zbiory nie zaarchiwowane:", missing, 1);
    }
    // Groups may have been marked and still hold no file that was archived whole, so the slots are
    // counted, not the marks.
    return std::any_of(c.groups.begin(), c.groups.end(),
                       [](const GroupRecord& g) { return std::any_of(g.files.begin(), g.files.end(), chosen); });
}

// Runs the three stages in order, each only if the one before succeeded. ERASECHECKED is called on
// the normal way out and also before an exception is passed on, so it happens whichever stage ends
// the work.
bool MODULERESTORE(ArchiveUi& ui, const std::optional<std::vector<std::string>>& classes) {
    RunState s;
    Catalogue c;
    bool ok = false;
    try {
        if (RESTGETDIR(ui, s, c) && RESTMODULE(ui, c, classes)) ok = RESTORE(ui, s, c);
    } catch (...) {
        ERASECHECKED();
        throw;
    }
    ERASECHECKED();
    return ok;
}

}  // namespace hr::arc
