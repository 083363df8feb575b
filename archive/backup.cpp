/*
 * Builds a catalogue of the chosen data groups and copies their files into an archive of one or
 * more parts, with the catalogue written last. Backup::run takes the folder markers, measures each
 * file, copies it chunk by chunk and then puts the finished files in place. A file's status steers
 * the passes: empty means left out, zero or less means still to be handled or done, and a positive
 * value is the DOS code that excluded it. The run state carries the part number and offset through
 * all steps, with part 0 naming the catalogue.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive.hpp"
#include "archive/archive_internal.hpp"
#include "archive/chunk_codec.hpp"
#include "catalog/catalog.hpp"
#include "catalog/setclasses.hpp"
#include "common/arraytext.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/datasets/paths.hpp"
#include "startup/datasets/seams.hpp"

namespace hr::arc {

using rt::operator""_cp;
namespace fmt = rt::fmt;

namespace {

using rt::fmt::trimmed;

bool has_status(const FileRecord& f) { return f.status.has_value(); }

bool is_mask(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// A file this module never makes: a form of a forms folder (made by the forms editor or shipped with the forms) or a
// table another module of the suite creates (this module knows no fields for it, or leaves its making to its
// owner). Where the forms or that module are not installed the file is simply not there.
bool made_elsewhere(const std::string& class_code, std::string_view name) {
    const std::optional<SetClass> c = KELPSETFILES(class_code);
    if (!c) return false;
    // A class of this kind counts as made elsewhere whatever the file's name is.
    if (c->kind == 1) return true;
    const std::string wanted = rt::upper(trimmed(name));
    for (const SetMember& m : c->members) {
        const int* id = std::get_if<int>(&m.what);
        if (id == nullptr) continue;
        std::vector<std::string> files = KELPNTX(*id).value_or(std::vector<std::string>{});
        if (std::optional<std::string> dbf = KELPDBF(*id)) files.push_back(*dbf);
        if (std::optional<std::string> dbt = KELPDBT(*id)) files.push_back(*dbt);
        if (std::none_of(files.begin(), files.end(), [&](const std::string& f) { return rt::upper(f) == wanted; }))
            continue;
        const std::optional<Descriptor> d = KELPFILE(*id);
        // The first member that owns the name decides; later members are not looked at. Members
        // given by name instead of number were passed over above, as there is no descriptor to ask
        // for.
        return d && (d->fields.empty() || d->owner_creates);
    }
    return false;
}
// A copied file gets status 0 and so still counts as pending; it is not copied twice only because
// each pass visits a record once.
bool pending(const FileRecord& f) { return f.status && *f.status <= 0; }  // neither empty nor an error

std::string critical_text(const RunState& s) {
    return "ARCHIWACJA PRZERWANA!;;Wystąpił krytyczny błąd zapisu archiwum!;;Dyskietka: "_cp + s.drive +
           ": mogła zostać uszkodzona;i powinna zostać sprawdzona za pomocą fsck;przed ponownym użyciem!"_cp;
}

// One object serves one run and holds references to the caller's catalogue, state and write
// function, which must outlive it. The destructor is the last resort for every early return: it
// closes the open part, then lets put_back undo what was not completed.
class Backup {
public:
    Backup(ArchiveUi& ui, Catalogue& c, RunState& s, const WriteFn& write) : ui_(ui), c_(c), s_(s), write_(write) {}
    ~Backup() {
        close_part_quietly();
        put_back();
    }

    bool run();

private:
    // From ask3, Go means "try again". From measure and copy it means the file has been dealt
    // with, even if it was skipped; the reason is then in its status. Those two return only Go or
    // Stop.
    enum class Step { Go, Skip, Stop };

    bool take_markers();
    Step measure(GroupRecord& g, std::size_t i);
    Step copy(GroupRecord& g, FileRecord& f);
    bool WRITETO(std::string_view block);
    bool CFILE(const std::string& title, bool skip_dialog);
    bool close_part();
    void close_part_quietly();
    bool write_catalogue();
    // The parts and the catalogue are written beside the archive they replace ("<name>$") and put in place when the
    // archive is complete, or when a full medium is to be changed (a part taken out must bear its name); the files
    // they replace are kept aside ("<name>~") until the end. A run that does not end (a full disk, Esc, an error)
    // puts the previous archive back: a failed backup never costs the one before.
    static std::string staged_name(const std::string& path) { return path + "$"; }
    void drop_last_staged();
    bool install_staged();
    void put_back();
    bool RECOVER(std::string_view message);
    std::string progress_title() const {
        return "Tworzenie zbioru archiwum: "_cp + trimmed(s_.name) + ", faza: " + std::to_string(s_.part);
    }
    // "Powtórz" (or Esc), "Pomiń ...", "Przerwij".
    Step ask3(const std::string& message, const std::string& skip) {
        switch (ui_.ask(message, {"Powtórz"_cp, skip, "Przerwij"})) {
            case 2: return Step::Skip;
            case 3: return Step::Stop;
            default: return Step::Go;
        }
    }

    ArchiveUi& ui_;
    Catalogue& c_;
    RunState& s_;
    const WriteFn& write_;
    Markers markers_;
    // Empty between parts; WRITETO takes that as the sign to open the next one.
    rt::fs::Fd part_;
    std::vector<std::pair<std::string, std::string>> staged_;  // written beside, and its place
    std::vector<std::pair<std::string, std::string>> aside_;   // a replaced file kept aside ("" none), and its place
    // Decides what put_back does with the files kept aside: erase them when true, bring them back
    // when false.
    bool complete_ = false;
    double total_ = 0, done_ = 0;
    std::string shown_text_;
    int shown_percent_ = -1;
};

bool Backup::take_markers() {
    for (GroupRecord& g : c_.groups) {
        if (std::none_of(g.files.begin(), g.files.end(), has_status)) continue;
        // Before the marker and the file locks, so that this process's own open tables do not
        // stand in the way of the exclusive opening.
        close_tables_in(g.folder);
        while (!markers_.take(g.folder)) {
            const Step st = ask3("Brak dostępu do zbiorów grupy: "_cp + trimmed(g.name) + ";w katalogu: " + g.folder +
                                     ";" + error_text(rt::fs::dos::sharing_violation),
                                 "Pomiń grupę"_cp);
            if (st == Step::Stop) return RECOVER({});
            if (st == Step::Skip) {
                // An optional file (flag 2) drops out silently; any other file gets an error code,
                // which keeps both passes away from it and makes the closing message speak of
                // errors.
                for (FileRecord& f : g.files)
                    f.status = f.flag == 2 ? std::nullopt : std::optional<int>(rt::fs::dos::sharing_violation);
                break;
            }
        }
    }
    return true;
}

// One file of the first pass; a mask becomes one record per listed file, inserted after it in listing order.
Backup::Step Backup::measure(GroupRecord& g, std::size_t i) {
    FileRecord& f = g.files[i];
    const std::string path = folder_prefix(g.folder) + f.name;
    std::vector<rt::fs::DirEntry> list;
    for (;;) {
        std::error_code ec;
        const std::string mask = f.name.find('.') == std::string::npos ? path + ".?" : path;
        list = rt::fs::list_dir(mask, {}, ec);
        const int code = ec ? rt::fs::dos_code(ec) : 0;
        // An empty listing without an error is the same case as "file not found". Other codes,
        // such as an unreachable folder, go on to the question that allows another try.
        if (list.empty() && (code == 0 || code == rt::fs::dos::file_not_found)) {
            if (f.flag == 2) {
                f.status.reset();
                return Step::Go;
            }
            // A mask that matches nothing names no file, and a file this module never makes is missing wherever its
            // maker is not installed: neither is a fault of this installation's data, so the archive records it as
            // optional and the restore does not call the archive incomplete for it.
            if (is_mask(f.name) || made_elsewhere(g.class_code, f.name)) {
                f.flag = 2;
                f.status.reset();
                return Step::Go;
            }
            // Only the second button stops the run. Esc skips the file like the first button, and
            // the recorded code makes the closing message report errors.
            if (ui_.ask("Brak zbioru: "_cp + path + ";Zbiór nie zostanie zaarchiwowany!"_cp,
                        {"Pomiń zbiór"_cp, "Przerwij"}) == 2)
                return Step::Stop;
            f.status = rt::fs::dos::file_not_found;
            return Step::Go;
        }
        if (!list.empty()) break;
        const Step st = ask3("Błąd odczytu parametrów zbioru: "_cp + path + ";" + error_text(code), "Pomiń zbiór"_cp);
        if (st == Step::Stop) return Step::Stop;
        if (st == Step::Skip) {
            f.status = code;
            return Step::Go;
        }
    }
    // Inserting into g.files can move its elements, so `f` must not be used after the loop below.
    // The mask record is copied first and `first` is taken only when the insertions are done.
    const FileRecord mask_record = f;
    g.files[i].name = list[0].name;
    // A mask at index 4 that lists three files fills indexes 4, 5 and 6. Only the first is
    // measured in this call; the copies keep the pending status, so the loop in run reaches them
    // next.
    for (std::size_t k = 1; k < list.size(); ++k) {
        FileRecord copy = mask_record;
        copy.name = list[k].name;
        g.files.insert(g.files.begin() + static_cast<std::ptrdiff_t>(i + k), std::move(copy));
    }
    FileRecord& first = g.files[i];
    const std::string real = folder_prefix(g.folder) + first.name;
    // Opens the file only to learn whether it can be had. Because the whole measuring pass comes
    // before the copying, the user hears of a locked file before any part is written.
    for (;;) {
        rt::dbf::OsFile probe;
        const int code = open_locked(real, probe);
        if (code == 0) break;
        // An optional file that cannot be opened is left out without a question.
        if (first.flag == 2) {
            first.status.reset();
            return Step::Go;
        }
        const Step st = ask3("Brak dostępu do zbioru: "_cp + real + ";" + error_text(code), "Pomiń zbiór"_cp);
        if (st == Step::Stop) return Step::Stop;
        if (st == Step::Skip) {
            first.status = code;
            return Step::Go;
        }
    }
    const rt::fs::DirEntry& e = list[0];
    // The size comes from the listing and feeds the totals and the percentage; the bytes really
    // read are counted apart, in `stored`, by copy.
    first.size = static_cast<std::int64_t>(e.size);
    first.date = rt::Date::from_ymd(e.modified.year, e.modified.month, e.modified.day);
    first.time = time_text(e.modified.hour, e.modified.minute, e.modified.second);
    g.total += first.size;
    if (g.newest.empty() || first.date > g.newest) g.newest = first.date;
    total_ += static_cast<double>(first.size);
    return Step::Go;
}

Backup::Step Backup::copy(GroupRecord& g, FileRecord& f) {
    const std::string path = folder_prefix(g.folder) + f.name;
    rt::dbf::OsFile in;
    for (;;) {
        // `in` lives until the end of this method, so the lock covers all reads of the file.
        const int code = open_locked(path, in);
        if (code == 0) break;
        const Step st = ask3("Brak dostępu do zbioru: "_cp + path + ";" + error_text(code), "Pomiń zbiór"_cp);
        if (st == Step::Stop) return Step::Stop;
        if (st == Step::Skip) {
            f.status = code;
            return Step::Go;
        }
    }
    // The position is noted before the first chunk is written. If no part is open yet and the part
    // number is 0, WRITETO will raise it to 1, hence the maximum. If the first chunk does not fit,
    // the record keeps the place where it was tried, though the whole chunk begins the next part.
    f.first_part = std::max(1, s_.part);
    f.offset = s_.offset;
    f.stored = 0;
    f.chunks = 0;
    std::string block(kBlockSize, '\0');
    std::uint64_t at = 0;
    for (;;) {
        std::size_t n = 0;
        int code = 0;
        try {
            rt::ProtectedSection guard;
            n = in.read_at(at, block.data(), kBlockSize);
        } catch (const rt::Error& e) {
            code = e.info().os_code != 0 ? e.info().os_code : rt::fs::dos::general_failure;
        }
        if (code != 0) {
            const Step st = ask3("Błąd odczytu zbioru: "_cp + path + ";" + error_text(code), "Pomiń zbiór"_cp);
            if (st == Step::Stop) return Step::Stop;
            if (st == Step::Skip) {
                // Chunks written before the read error stay in the archive; `stored` and `chunks`
                // tell how much of the file they hold.
                f.status = code;
                return Step::Go;
            }
            // `at` moves only after a good read, so another try reads the same block again.
            continue;
        }
        // An empty file ends here at once with no chunks and status 0, and does not cause a part
        // to be opened.
        if (n == 0) break;
        at += n;
        f.stored += static_cast<std::int64_t>(n);
        ++f.chunks;
        if (!WRITETO(std::string_view(block.data(), n))) return Step::Stop;
        done_ += static_cast<double>(n);
        const std::string text = "Archiwacja zbioru: "_cp + trimmed(path);
        // With 50000 of 200000 bytes done this gives 25. The screen is redrawn only when the
        // percentage or the file changes, not for every block; a total of zero would otherwise
        // divide by zero.
        const int percent = total_ > 0 ? static_cast<int>(done_ * 100 / total_) : 100;
        if (percent != shown_percent_ || text != shown_text_) {
            ui_.progress(progress_title(), text, total_, done_);
            shown_percent_ = percent;
            shown_text_ = text;
        }
    }
    f.status = 0;
    return Step::Go;
}

bool Backup::WRITETO(std::string_view block) {
    // Each turn tries the whole chunk on one part. The loop ends when the chunk is complete or the
    // run has to stop; a full medium only leads to another turn with another part.
    for (;;) {
        if (!part_) {
            // Raised before CFILE, because the archive's file name and the dialog title are made
            // from the part number.
            ++s_.part;
            s_.offset = 0;
            if (!CFILE("ARCHIWACJA - faza "_cp + std::to_string(s_.part), false)) return false;
        }
        // Made once the part is open: the first part's dialog chooses the compression.
        const std::string chunk = make_chunk(block, c_.id, s_.compression == 2 ? kMethodPacked : kMethodStored);
        std::size_t done = 0;
        int err = 0;
        while (done < chunk.size()) {
            // A replacement function must behave like write(2): a negative result with errno set
            // for an error, a smaller count for a short write. Short writes are continued, an
            // interrupted one is repeated, and 0 is taken as a full medium.
            const long w = write_ ? write_(part_.get(), chunk.data() + done, chunk.size() - done)
                                  : static_cast<long>(::write(part_.get(), chunk.data() + done, chunk.size() - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                err = w < 0 ? errno : ENOSPC;
                break;
            }
            done += static_cast<std::size_t>(w);
        }
        // Must be read before the offset grows: a first chunk written only in part would otherwise
        // look like earlier contents.
        const bool fresh = s_.offset == 0;  // the part holds nothing before this chunk
        s_.offset += static_cast<std::int64_t>(done);
        // If 300 bytes of a 1000-byte chunk fit, the offset grows by 300, the part is closed, and
        // all 1000 bytes are written again from offset 0 of the next part.
        if (done == chunk.size()) return true;
        // A full medium keeps the short tail; the whole chunk starts the next part.
        if ((err != ENOSPC && err != EDQUOT) || !close_part()) {
            // Reached for errors other than a full disk or quota, and when the full part cannot be
            // closed properly. The false result becomes Stop in copy and ends the run.
            close_part_quietly();
            ui_.ask(critical_text(s_), {"Przerwij"});
            return false;
        }
        const std::string drive = s_.drive + ":";
        if (fresh) {
            // Not even one chunk fits: the medium is full already. The part goes (nothing of it could be read) and
            // the same part is asked for again, rather than one empty part after another.
            drop_last_staged();
            ui_.ask("Brak miejsca na dysku "_cp + drive + "!;Część "_cp + std::to_string(s_.part) +
                        " archiwum nie mieści się na nim.;Zwolnij miejsce lub wybierz inny napęd."_cp,
                    {});
            // Balances the increase at the top of the loop: part 3 goes to 2 and is opened as 3
            // again, so the numbering has no gap.
            --s_.part;
        } else {
            // Before the message asks for another medium, since the user may take this one out as
            // soon as it appears.
            if (!install_staged()) {
                ui_.ask(critical_text(s_), {"Przerwij"});
                return false;
            }
            ui_.ask("Brak miejsca na dysku "_cp + drive + "!;Część "_cp + std::to_string(s_.part) +
                        " archiwum zapełniła nośnik.;Włóż następny nośnik lub wybierz inny napęd dla części "_cp +
                        std::to_string(s_.part + 1) + ".",
                    {});
        }
    }
}

bool Backup::close_part() {
    s_.handle = -1;
    if (!part_) return true;
    // A write error may show up only when the data is forced to the disk or the file is closed, so
    // both results count. The file is closed even if the sync failed. Without an open part the
    // answer is true.
    const bool synced = ::fsync(part_.get()) == 0;
    const bool closed = part_.close();
    return synced && closed;
}

void Backup::close_part_quietly() {
    s_.handle = -1;
    part_.close();
}

// Opens the part or catalogue named by the run state under its staged name. It repeats until a
// file is open or the user gives up; skip_dialog spares only the first turn, so after a failure
// the drive can be changed.
bool Backup::CFILE(const std::string& title, bool skip_dialog) {
    s_.handle = -1;
    bool first = true;
    for (;;) {
        if (!(first && skip_dialog)) {
            while (!ui_.backup_dialog(s_, title, drive_entries())) {
                // Only "Tak" gives up; "Nie" and Esc show the dialog again.
                if (ui_.ask(title + ";;ARCHIWACJA NIE JEST ZAKOŃCZONA!;Przerwanie w tym momencie spowoduje;"
                                    "konieczność ponownej archiwacji.;;Przerwać archiwowanie?"_cp,
                            {"Nie", "Tak"}) == 2) {
                    s_.aborted = true;
                    return false;
                }
            }
        }
        first = false;
        const std::string path = ARCHIVENAME(s_.drive, s_);
        RunState at_catalogue = s_;
        // The same name rule with part 0 gives the catalogue's path; a copy is used so that the
        // running part number stays as it is.
        at_catalogue.part = 0;
        const std::string catalogue = ARCHIVENAME(s_.drive, at_catalogue);
        // An archive of this name on the drive: its parts, or its catalogue alone.
        const bool old_archive = rt::fs::file_exists(path) || (s_.part > 0 && rt::fs::file_exists(catalogue));
        std::string error;
        if (!ISWRITEABLE(s_.drive)) {
            error = "Napęd "_cp + s_.drive + ": nie jest gotowy;lub nie masz na nim praw do zapisu.;"_cp;
        } else {
            if (old_archive && !s_.overwrite) {
                // The consent stays in the run state, so later parts and the catalogue do not ask
                // again. "Nie" or Esc leads back to the dialog, where another name or drive can be
                // chosen.
                s_.overwrite = ui_.ask(title + ";;UWAGA - archiwum w zbiorze: "_cp + s_.drive + ":" + trimmed(s_.name) +
                                           " już istnieje!;Zawartość istniejącego archiwum zostanie ZNISZCZONA!"_cp,
                                       {"Tak", "Nie"}) == 1;
                if (!s_.overwrite) continue;
            }
            std::error_code ec;
            // A file of this name beside the archive is what a run that died left: ours to replace.
            const std::string staged = staged_name(path);
            if (rt::fs::file_exists(staged) && !rt::fs::erase_file(staged, ec)) {
                error = "Błąd kasowania zbioru "_cp + staged + ".;" + error_text(rt::fs::dos_code(ec)) + ";";
            } else {
                // create_new refuses a file that already exists, and the pair enters staged_ only
                // after success. So a later clean-up erases only files this run has made.
                part_ = rt::fs::open_file(staged, rt::fs::Access::write, rt::fs::Disposition::create_new, ec);
                if (ec)
                    error = "Błąd tworzenia zbioru archiwum!;"_cp + error_text(rt::fs::dos_code(ec)) + ";";
                else
                    staged_.emplace_back(staged, path);
            }
        }
        if (error.empty()) {
            s_.handle = part_.get();
            return true;
        }
        ui_.ask(title + ";;" + error, {"Przerwij"});
    }
}

bool Backup::write_catalogue() {
    // Taken before the part number is set to 0 below, which makes ARCHIVENAME name the catalogue.
    c_.parts = s_.part;
    c_.description = trimmed(s_.description);
    s_.handle = -1;
    s_.part = 0;
    s_.offset = 0;
    const std::string title = "ARCHIWACJA - zapis katalogu archiwum."_cp;
    // The catalogue goes to the drive of the last part without asking; if it cannot be created
    // there, CFILE shows the dialog by itself.
    bool skip = true;
    for (;;) {
        if (!CFILE(title, skip)) return false;
        skip = true;
        ui_.status("Zapisywanie katalogu archiwum, proszę czekać..."_cp);
        int code = A2F(part_.get(), c_.to_value());
        ui_.status({});
        // The archive's id follows the catalogue as decimal text. Each step runs only if the ones
        // before it succeeded, so `code` keeps the first error.
        if (code == 0 && !rt::fs::write_all(part_.get(), std::to_string(c_.id))) code = rt::fs::dos_from_errno(errno);
        if (code == 0 && ::fsync(part_.get()) != 0) code = rt::fs::dos_from_errno(errno);
        if (code == 0 && !part_.close()) code = rt::fs::dos_from_errno(errno);
        s_.handle = -1;
        if (code == 0) return true;
        part_.close();
        // Otherwise another try would list the same staged file twice, and install_staged would
        // fail at the second rename, whose source is already gone.
        drop_last_staged();
        // The medium may be freed or changed meanwhile; the user may also give up.
        if (ui_.ask("Błąd zapisu katalogu archiwum!;"_cp + error_text(code), {"Powtórz"_cp, "Przerwij"}) != 1)
            return false;
    }
}

void Backup::drop_last_staged() {
    if (staged_.empty()) return;
    std::error_code ec;
    rt::fs::erase_file(staged_.back().first, ec);
    staged_.pop_back();
}

bool Backup::install_staged() {
    std::error_code ec;
    auto keep_aside = [&](const std::string& path) {
        // What lies at this path now was installed by this run. Moving it aside as well would
        // overwrite the "~" copy of the previous archive.
        for (const auto& a : aside_)
            if (a.second == path) return true;  // a part of this run already
        if (!rt::fs::file_exists(path)) {
            // Noted even when nothing was there, so that put_back knows to erase the file this run
            // is about to place.
            aside_.emplace_back(std::string(), path);
            return true;
        }
        const std::string aside = path + "~";
        if (!rt::fs::rename_file(path, aside, rt::fs::Overwrite::yes, ec)) return false;
        aside_.emplace_back(aside, path);
        return true;
    };
    // The old catalogue first: between the renames it must not offer the old archive over new parts.
    RunState at_catalogue = s_;
    at_catalogue.part = 0;
    if (!keep_aside(ARCHIVENAME(s_.drive, at_catalogue))) return false;
    // In an archive of three parts, parts 1 and 2 are installed as they fill up; part 3 and the
    // catalogue are installed together at the end.
    for (const auto& [staged, path] : staged_)
        if (!keep_aside(path) || !rt::fs::rename_file(staged, path, rt::fs::Overwrite::yes, ec)) return false;
    // Reached only when every rename worked. After a failure the list stays for put_back, which
    // ignores errors for files that have already been renamed.
    staged_.clear();
    return true;
}

void Backup::put_back() {
    std::error_code ec;
    while (!staged_.empty()) drop_last_staged();
    // In reverse order, so the old catalogue, set aside before the parts on its drive, comes back
    // after them.
    for (auto it = aside_.rbegin(); it != aside_.rend(); ++it) {
        if (complete_) {
            if (!it->first.empty()) rt::fs::erase_file(it->first, ec);  // the new archive is whole: the old one goes
        } else if (it->first.empty())
            rt::fs::erase_file(it->second, ec);  // nothing was there before
        else
            rt::fs::rename_file(it->first, it->second, rt::fs::Overwrite::yes, ec);
    }
    // Makes the destructor's later call do nothing.
    aside_.clear();
}

// Ends the run early and returns false, so a caller can return its result directly. The archive
// files are not restored here; the destructor does that afterwards through put_back.
bool Backup::RECOVER(std::string_view message) {
    if (!message.empty()) ui_.ask(message, {"Przerwij"});
    markers_.release();
    close_part_quietly();
    ui_.restore_screen();
    return false;
}

bool Backup::run() {
    bool any = false;
    for (const GroupRecord& g : c_.groups) any = any || std::any_of(g.files.begin(), g.files.end(), has_status);
    if (!any) {
        ui_.ask("Brak zbiorów do archiwowania!"_cp, {});
        return false;
    }
    if (!take_markers()) return false;
    // First pass: measure.
    for (GroupRecord& g : c_.groups) {
        if (std::none_of(g.files.begin(), g.files.end(), has_status)) continue;
        // Starts from zero, because measure only adds; totals left in the catalogue from before
        // would be counted again.
        g.total = 0;
        g.newest = rt::Date{};
        // Goes by index and reads the size anew each turn, since measure may insert records after
        // the current one. The copying pass can use references because copy does not change the
        // lists.
        for (std::size_t i = 0; i < g.files.size(); ++i) {
            if (!pending(g.files[i])) continue;
            if (measure(g, i) == Step::Stop) return RECOVER({});
        }
    }
    // Second pass: copy.
    for (GroupRecord& g : c_.groups)
        for (FileRecord& f : g.files) {
            if (!pending(f)) continue;
            if (copy(g, f) == Step::Stop) return RECOVER({});
        }
    ui_.restore_screen();
    // The last part must be whole on the disk before a catalogue is written that refers to it.
    if (!close_part()) return RECOVER(critical_text(s_));
    const bool written = write_catalogue() && install_staged();
    // Has to be set before put_back, which would otherwise take the new archive away and bring
    // back the old one.
    complete_ = written;
    put_back();
    markers_.release();
    ui_.restore_screen();
    if (!written) {
        ui_.ask("Katalog archiwum nie został zapisany!;;Archiwację należy powtórzyć!"_cp, {});
        return false;
    }
    // Skipped files change only the closing message: the archive has been written, so the result
    // is still true.
    bool errors = false;
    for (const GroupRecord& g : c_.groups)
        for (const FileRecord& f : g.files) errors = errors || (f.status && *f.status != 0);
    const std::string end = errors ? "Archiwum wykonane!;W czasie archiwowania wystąpiły błędy (patrz raport);"
                                     "Zaleca się powtórzenie archiwacji!"_cp
                                   : "Archiwacja zakończona poprawnie!"_cp;
    while (ui_.ask(end, {"Raport", "Koniec"}) == 1) ui_.print(ARCREPORT(s_, c_));
    return true;
}

}  // namespace

bool ARCHIVE(ArchiveUi& ui, Catalogue& c, RunState& s, const WriteFn& write) {
    Backup b(ui, c, s, write);
    return b.run();
}

std::vector<std::string> DEFCLASSES(const std::optional<std::vector<std::string>>& classes) {
    // A given list is used as it is, even when empty; the fallbacks apply only when no list was
    // given.
    if (classes) return *classes;
    if (auto own = KELPSETSYSTEMS(module_number()); own && !own->empty()) return *own;
    std::vector<std::string> out;
    for (const ClassEntry& e : dataset_state().current.classes) out.push_back(e.code);
    return out;
}

std::vector<std::string> MINUSCLASSES(const std::vector<std::string>& codes) {
    std::vector<std::string> out;
    // Unlike DEFCLASSES this has no fallback to the data set: a module without classes of its own
    // gives an empty list.
    for (const std::string& c : KELPSETSYSTEMS(module_number()).value_or(std::vector<std::string>{}))
        if (std::find(codes.begin(), codes.end(), c) == codes.end()) out.push_back(c);
    return out;
}

bool ARCHMODULE(ArchiveUi& ui, Catalogue& out, const std::vector<std::string>& classes) {
    const DataSetRecord& set = dataset_state().current;
    struct Offer {
        const ClassEntry* entry;
        SetClass cls;
    };
    std::vector<Offer> offered;
    // A class is offered when it is in the requested list and at least one of its members has a
    // nonzero archive flag. The entries are kept as pointers into the current data set, so that
    // must not change while the dialogs run.
    for (const ClassEntry& e : set.classes) {
        if (std::find(classes.begin(), classes.end(), e.code) == classes.end()) continue;
        std::optional<SetClass> k = KELPSETFILES(e.code);
        if (!k || std::none_of(k->members.begin(), k->members.end(), [](const SetMember& m) { return m.archive; }))
            continue;
        offered.push_back({&e, *k});
    }
    // Points into `offered`, which must not grow from here on.
    std::vector<const Offer*> chosen;
    for (;;) {
        const int how = ui.ask("Archiwacja zestawu danych: "_cp + trimmed(set.set_group) + ", " + trimmed(set.set_name),
                               {"Całość"_cp, "Wybrane grupy danych"});
        if (how == 0) return false;
        if (how == 1) {
            for (const Offer& o : offered) chosen.push_back(&o);
            break;
        }
        std::vector<PickItem> items;
        for (const Offer& o : offered)
            items.push_back({fmt::padr(o.cls.description, 20) + " " + trimmed(o.entry->name)});
        std::optional<ArchiveUi::Picked> p = ui.pick("Wybierz grupy danych do archiwowania", items, "__ARCMCHGR");
        // Esc in the list returns to the first question; Esc there leaves the method with `out`
        // untouched.
        if (!p) continue;
        std::vector<int> lines = p->marked;
        if (lines.empty() && p->highlighted >= 1) lines.push_back(p->highlighted);
        for (int l : lines)
            if (l >= 1 && l <= static_cast<int>(offered.size()))
                chosen.push_back(&offered[static_cast<std::size_t>(l - 1)]);
        break;
    }
    out = ARCCREATE();
    ARCADD_GROUP(out, set.set_group, set.department);
    ARCADD_SET(out, set.department, set.set_name, set.set);
    double members = 0, done = 0;
    for (const Offer* o : chosen) members += static_cast<double>(o->cls.members.size());
    for (const Offer* o : chosen) {
        // Comes before the class's files: ARCADDXFILE is given no group, so the group must have
        // been added first.
        ARCADDGROUP(out, o->entry->name, o->entry->path, o->entry->number, o->entry->code);
        ARCADD_CLASS(out, set.set, o->entry->code, o->entry->number);
        // Passes on every member, including those whose archive flag is 0.
        for (const SetMember& m : o->cls.members) {
            ARCADDXFILE(out, m);
            ui.progress("Tworzenie definicji archiwum."_cp,
                        "Grupa danych: "_cp + o->cls.description + " " + trimmed(o->entry->name), members, ++done);
        }
    }
    ui.restore_screen();
    return true;
}

bool MODULEARCHIVE(ArchiveUi& ui, const std::optional<std::vector<std::string>>& classes) {
    const std::string module = trimmed(SYSNAME(module_number()));
    // Cut to eight characters: a module called "Personnel" would give "ARC_PERS".
    const std::string name = trimmed(("ARC_" + rt::upper(module)).substr(0, 8));
    RunState s = ARCCONTROL(rt::Value(name), rt::Value("Archiwacja danych modułu "_cp + module), rt::Value("A"));
    Catalogue c;
    if (!ARCHMODULE(ui, c, DEFCLASSES(classes))) return false;
    return ARCHIVE(ui, c, s);
}

}  // namespace hr::arc
