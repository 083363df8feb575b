#include "catalog/journal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/dbf/error.hpp"
#include "runtime/dbf/osfile.hpp"
#include "runtime/dbf/record_journal.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/fault.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/lock_file.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/fs/permissions.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"

namespace hr {

using rt::operator""_cp;
namespace stdfs = std::filesystem;
namespace fault = rt::fs::fault;
using rt::dbf::OsFile;

namespace {

// ---------------------------------------------------------------- the file
//
// A header of 24 bytes (magic, state, kind, the process id, the time), then entries: length (u32, of type and
// payload), type (u8), payload, FNV-1a of type and payload (u32). A torn or damaged entry ends the journal:
// whatever follows it was never acted on.

constexpr char kMagic[8] = {'D', 'V', 'J', 'R', 'N', 'L', '0', '1'};
constexpr std::size_t kHead = 24;
constexpr std::uint64_t kStateAt = 8;
constexpr char kRunning = 'R', kDone = 'D';
constexpr char kRecords = 'T', kFiles = 'F';
constexpr const char* kPrefix = "DVJ";
constexpr const char* kExtension = ".JRN";
constexpr const char* kNotices = "DVJ_NOTE.TXT";

enum class Entry : unsigned char {
    About = 1,
    Table = 2,
    Before = 3,
    Image = 4,
    Move = 5,
    Link = 6,
    File = 7,
    Whole = 8  // a table held exclusively, copied whole before its first write
};

// The copy of the table `id` of a journal, beside it: named from the journal, so that whoever removes the journal
// knows its copies without reading them.
stdfs::path copy_path(const stdfs::path& journal, std::size_t id) {
    stdfs::path p = journal;
    p.replace_extension(".K" + std::to_string(id));
    return p;
}
// The copies go before the journal that names them: a crash in between leaves no copy nobody knows. False when
// one stays (the journal stays with it, for the next open to remove them).
bool remove_copy(const stdfs::path& journal, std::size_t id) {
    return fault::unlink(copy_path(journal, id).c_str()) || errno == ENOENT;
}
bool remove_copies(const stdfs::path& journal, const std::set<std::size_t>& ids) {
    bool all = true;
    for (std::size_t id : ids) all = remove_copy(journal, id) && all;
    return all;
}
// After a crash: a copy may have been begun for any table the journal names.
bool remove_copies(const stdfs::path& journal, std::size_t tables) {
    bool all = true;
    for (std::size_t id = 0; id < tables; ++id) all = remove_copy(journal, id) && all;
    return all;
}

class Out {
public:
    Out& u8(unsigned v) {
        b_ += static_cast<char>(v & 0xFF);
        return *this;
    }
    Out& u16(unsigned v) { return u8(v).u8(v >> 8); }
    Out& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Out& u64(std::uint64_t v) { return u32(static_cast<std::uint32_t>(v)).u32(static_cast<std::uint32_t>(v >> 32)); }
    Out& str(std::string_view s) {
        u32(static_cast<std::uint32_t>(s.size()));
        b_ += s;
        return *this;
    }
    std::string take() { return std::move(b_); }

private:
    std::string b_;
};

class In {
public:
    explicit In(std::string_view b) : b_(b) {}
    bool ok() const { return ok_; }
    std::uint64_t num(int n) {
        if (!need(static_cast<std::size_t>(n))) return 0;
        std::uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(b_[at_ + static_cast<std::size_t>(i)]);
        at_ += static_cast<std::size_t>(n);
        return v;
    }
    std::string str() {
        const std::size_t n = static_cast<std::size_t>(num(4));
        if (!need(n)) return {};
        std::string s(b_.substr(at_, n));
        at_ += n;
        return s;
    }

private:
    bool need(std::size_t n) {
        if (ok_ && b_.size() - at_ >= n) return true;
        ok_ = false;
        return false;
    }
    std::string_view b_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

std::uint32_t fnv(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

std::string entry(Entry type, const std::string& payload) {
    std::string body(1, static_cast<char>(type));
    body += payload;
    Out o;
    o.u32(static_cast<std::uint32_t>(body.size()));
    std::string out = o.take() + body;
    Out c;
    c.u32(fnv(body));
    return out + c.take();
}

std::string now_text() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y.%m.%d %H:%M", &tm);
    return buf;
}

std::string host_name() {
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

// Absolute and normal, a folder without its trailing separator: one spelling for every path compared.
stdfs::path normal(const std::string& native) {
    std::error_code ec;
    stdfs::path p = stdfs::absolute(native, ec);
    p = (ec ? stdfs::path(native) : p).lexically_normal();
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return p;
}

std::string relative_to(const stdfs::path& folder, const stdfs::path& p) {
    stdfs::path r = p.lexically_relative(folder);
    return (r.empty() ? p : r).string();
}

struct FileId {
    std::uint64_t dev = 0, ino = 0;
    bool operator==(const FileId&) const = default;
    explicit operator bool() const { return ino != 0; }
};
FileId id_of(const stdfs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// The journal file of a running operation: made exclusively under a unique name, locked, written at its end.
class JournalFile {
public:
    bool is_open() const { return file_.is_open(); }
    const stdfs::path& path() const { return path_; }
    const stdfs::path& folder() const { return folder_; }

    // Throws DbError when the file cannot be made or written.
    void create(const stdfs::path& folder, char kind, const std::string& about) {
        folder_ = folder;
        static unsigned long counter = 0;  // names of this process: each made exclusively
        for (int attempt = 0;; ++attempt) {
            const std::string name =
                kPrefix + std::to_string(::getpid()) + "_" + std::to_string(++counter) + kExtension;
            path_ = folder / name;
            try {
                rt::ProtectedSection guard;
                file_ = OsFile::create(path_.string(), true);
            } catch (const rt::dbf::DbError& e) {
                if (e.os_code() != rt::dbf::kDosFileExists || attempt > 1000) {
                    path_.clear();
                    throw;
                }
                continue;
            }
            // flock(), as every station's recovery asks it (the table layer's open-mode lock differs on a network).
            // Until it is held the file is empty and unheld, so another station's recovery may have taken it for
            // one made and never written, and removed it: then the next name.
            while (::flock(file_.fd(), LOCK_EX) != 0 && errno == EINTR) {}
            if (rt::fs::is_at(file_.fd(), path_)) break;
            close();
            if (attempt > 1000)
                throw rt::dbf::DbError(rt::EG_CREATE, 0, 0, path_.string(), "create", "journal removed while made");
        }
        char head[kHead] = {};
        std::memcpy(head, kMagic, 8);
        head[kStateAt] = kRunning;
        head[9] = kind;
        Out o;
        o.u32(static_cast<std::uint32_t>(::getpid())).u64(static_cast<std::uint64_t>(std::time(nullptr)));
        const std::string rest = o.take();
        std::memcpy(head + 12, rest.data(), rest.size());
        end_ = 0;
        try {
            append(std::string(head, kHead) + about, true);
        } catch (...) {
            fault::unlink(path_.c_str());
            close();
            throw;
        }
        sync_folder(folder_);
    }
    void append(const std::string& bytes, bool sync) {
        file_.write_at(end_, bytes.data(), bytes.size());
        end_ += bytes.size();
        if (sync) file_.sync();
    }
    void mark_done() {
        const char d = kDone;
        file_.write_at(kStateAt, &d, 1);
        file_.sync();
    }
    // Every name of the file goes, then the file (and its lock) with it.
    void remove(const std::vector<stdfs::path>& links) {
        for (const auto& l : links) fault::unlink(l.c_str());
        fault::unlink(path_.c_str());
        close();
    }
    void close() { file_.close(); }
    int fd() const { return file_.fd(); }

    static void sync_folder(const stdfs::path& folder) {
        if (fault::quiet(fault::Quiet::sync) != fault::Go::ahead) return;
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        ::fsync(fd);
        ::close(fd);
    }

private:
    OsFile file_;
    stdfs::path path_, folder_;
    std::uint64_t end_ = 0;
};

std::string about_entry(const std::string& operation, const std::string& subject) {
    Out o;
    o.str(operation).str(subject).str(host_name()).str(now_text());
    return entry(Entry::About, o.take());
}

// ---------------------------------------------------------------- reading a journal

struct Parsed {
    char state = kRunning, kind = kRecords;
    std::string operation, subject, host, when;
    struct Table {
        stdfs::path path;
        std::uint16_t record_len = 0;
        std::vector<stdfs::path> indexes;
    };
    struct Record {
        std::size_t table = 0;
        std::uint32_t recno = 0;
        bool appended = false;
        std::string before;
        std::vector<std::string> images;
    };
    struct Move {
        stdfs::path target, aside, replacement;
        FileId old_id, new_id;
    };
    struct Whole {
        std::size_t table = 0;
        stdfs::path copy;
        std::uint32_t count = 0;  // records of the table when it was copied
    };
    std::vector<Table> tables;
    std::vector<Record> records;
    std::vector<Whole> wholes;
    // The images written to records of tables copied whole, by table and record.
    std::map<std::pair<std::size_t, std::uint32_t>, std::vector<std::string>> whole_images;
    std::vector<Move> moves;
    struct FileBefore {
        stdfs::path path;
        bool existed = false;
        std::string bytes;
    };
    std::vector<FileBefore> files;   // small files the operation replaces whole, as they were
    std::vector<stdfs::path> links;  // the other names of the journal
    stdfs::path home;                // the folder of its first name
};

struct LinkEntry {
    std::string name_from_home;  // the link's path from the home folder
    std::string home_from_link;  // the home folder from the link's folder
};

// The home folder of a journal found at `folder`: itself, or the one a link entry leads back to.
stdfs::path home_of(const stdfs::path& folder, const std::vector<LinkEntry>& links) {
    for (const LinkEntry& l : links) {
        const stdfs::path home = (folder / l.home_from_link).lexically_normal();
        const stdfs::path back = (home / l.name_from_home).lexically_normal().parent_path();
        if (back == folder.lexically_normal()) return home;
    }
    return folder;
}

std::optional<Parsed> parse(const std::string& bytes, const stdfs::path& folder) {
    if (bytes.size() < kHead || std::memcmp(bytes.data(), kMagic, 8) != 0) return std::nullopt;
    Parsed p;
    p.state = bytes[kStateAt];
    p.kind = bytes[9];
    struct Raw {
        Entry type;
        std::string payload;
    };
    std::vector<Raw> raw;
    std::vector<LinkEntry> links;
    for (std::size_t at = kHead; bytes.size() - at >= 9;) {
        In len(std::string_view(bytes).substr(at, 4));
        const std::size_t n = static_cast<std::size_t>(len.num(4));
        if (n == 0 || bytes.size() - at - 4 < n + 4) break;
        const std::string_view body = std::string_view(bytes).substr(at + 4, n);
        In sum(std::string_view(bytes).substr(at + 4 + n, 4));
        if (sum.num(4) != fnv(body)) break;
        raw.push_back({static_cast<Entry>(body[0]), std::string(body.substr(1))});
        if (raw.back().type == Entry::Link) {
            In in(raw.back().payload);
            LinkEntry l{in.str(), in.str()};
            if (in.ok()) links.push_back(std::move(l));
        }
        at += 4 + n + 4;
    }
    const stdfs::path home = home_of(folder, links);
    p.home = home;
    auto at_home = [&](const std::string& rel) { return (home / rel).lexically_normal(); };
    std::map<std::pair<std::size_t, std::uint32_t>, std::size_t> seen;
    for (const Raw& r : raw) {
        In in(r.payload);
        switch (r.type) {
            case Entry::About:
                p.operation = in.str();
                p.subject = in.str();
                p.host = in.str();
                p.when = in.str();
                break;
            case Entry::Table: {
                Parsed::Table t;
                t.path = at_home(in.str());
                t.record_len = static_cast<std::uint16_t>(in.num(2));
                const auto count = in.num(2);
                for (std::uint64_t i = 0; i < count && in.ok(); ++i) t.indexes.push_back(at_home(in.str()));
                if (in.ok()) p.tables.push_back(std::move(t));
                break;
            }
            case Entry::Before:
            case Entry::Image: {
                const std::size_t table = static_cast<std::size_t>(in.num(2));
                const auto recno = static_cast<std::uint32_t>(in.num(4));
                const bool appended = r.type == Entry::Before && in.num(1) != 0;
                const std::string image = in.str();
                if (!in.ok() || table >= p.tables.size()) break;
                const auto key = std::make_pair(table, recno);
                if (r.type == Entry::Before) {
                    if (seen.count(key)) break;
                    seen[key] = p.records.size();
                    p.records.push_back({table, recno, appended, appended ? std::string() : image, {}});
                } else if (auto it = seen.find(key); it != seen.end()) {
                    p.records[it->second].images.push_back(image);
                } else {
                    p.whole_images[key].push_back(image);
                }
                break;
            }
            case Entry::Whole: {
                Parsed::Whole w;
                w.table = static_cast<std::size_t>(in.num(2));
                w.copy = at_home(in.str());
                w.count = static_cast<std::uint32_t>(in.num(4));
                if (in.ok() && w.table < p.tables.size()) p.wholes.push_back(std::move(w));
                break;
            }
            case Entry::Move: {
                Parsed::Move m;
                m.target = at_home(in.str());
                const std::string aside = in.str(), replacement = in.str();
                m.aside = aside.empty() ? stdfs::path() : at_home(aside);
                m.replacement = replacement.empty() ? stdfs::path() : at_home(replacement);
                m.old_id = {in.num(8), in.num(8)};
                m.new_id = {in.num(8), in.num(8)};
                if (in.ok()) p.moves.push_back(std::move(m));
                break;
            }
            case Entry::Link: {
                In l(r.payload);
                p.links.push_back(at_home(l.str()));
                break;
            }
            case Entry::File: {
                Parsed::FileBefore f;
                f.path = at_home(in.str());
                f.existed = in.num(1) != 0;
                f.bytes = in.str();
                const bool known = std::any_of(p.files.begin(), p.files.end(),
                                               [&](const Parsed::FileBefore& g) { return g.path == f.path; });
                if (in.ok() && !known) p.files.push_back(std::move(f));
                break;
            }
        }
    }
    return p;
}

bool read_all(int fd, std::string& out) {
    out.clear();
    char buf[65536];
    off_t off = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buf, static_cast<std::size_t>(n));
        off += n;
    }
}

// ---------------------------------------------------------------- the running operation

// Tables whose rows record the session, not data: never journaled, never put back.
bool session_table(const stdfs::path& p) {
    const std::string name = rt::upper(p.filename().string());
    return name == "LOCKS.DBF" || name == "ERRORLOG.DBF";
}

// While recovery writes records back, nothing of it is journaled.
class JournalPaused {
public:
    JournalPaused() : before_(rt::dbf::set_record_journal(nullptr)) {}
    ~JournalPaused() { rt::dbf::set_record_journal(before_); }
    JournalPaused(const JournalPaused&) = delete;
    JournalPaused& operator=(const JournalPaused&) = delete;

private:
    rt::dbf::RecordJournal* before_;
};

struct Outcome {
    bool complete = false;               // nothing left to do: the journal may go
    bool forward = false;                // completed rather than undone
    std::vector<std::string> conflicts;  // records left as another station made them
};

Outcome undo_records(const Parsed& p, bool after_crash);

}  // namespace

struct OperationJournal::Impl final : rt::dbf::RecordJournal {
    std::string operation, subject;
    JournalFile file;
    std::map<stdfs::path, std::size_t> tables;
    std::map<std::string, std::ptrdiff_t> known;  // by the path as the table spells it; -1: a session table
    std::set<std::pair<std::size_t, std::uint32_t>> captured;
    bool whole_allowed = false;                     // keep_tables_whole()
    std::set<std::size_t> whole_tried, whole_kept;  // tables held exclusively: copied whole (or tried to)
    bool broken = false;
    rt::dbf::RecordJournal* before = nullptr;

    void before_write(rt::dbf::WorkArea& area, std::uint32_t recno, std::string_view image, bool appended) override {
        rt::dbf::Table& t = area.table();
        // A table's path as it spells it is known after its first write: not made absolute and normal again at
        // every record of a pass.
        const auto spelt = known.find(t.path());
        if (spelt != known.end() && spelt->second < 0) return;
        stdfs::path path;
        if (spelt == known.end()) {
            path = normal(t.path());
            if (session_table(path)) {
                known[t.path()] = -1;
                return;
            }
        }
        if (broken) rt::dbf::throw_os(rt::EG_WRITE, EIO, file.path().string(), "write");
        try {
            if (!file.is_open()) file.create(path.parent_path(), kRecords, about_entry(operation, subject));
            std::string out;
            std::size_t id = 0;
            if (spelt != known.end()) {
                id = static_cast<std::size_t>(spelt->second);
            } else if (auto it = tables.find(path); it != tables.end()) {
                id = it->second;
                known[t.path()] = static_cast<std::ptrdiff_t>(id);
            } else {
                id = tables.size();
                tables[path] = id;
                known[t.path()] = static_cast<std::ptrdiff_t>(id);
                std::vector<std::string> indexes;
                for (std::size_t i = 1; i <= area.order_count(); ++i) {
                    const stdfs::path ix = normal(area.order_path(static_cast<int>(i)));
                    if (ix.filename().string().rfind('$', 0) != 0) indexes.push_back(relative_to(file.folder(), ix));
                }
                Out o;
                o.str(relative_to(file.folder(), path)).u16(t.record_len()).u16(static_cast<unsigned>(indexes.size()));
                for (const auto& ix : indexes) o.str(ix);
                out += entry(Entry::Table, o.take());
            }
            if (whole_allowed && !t.shared() && whole_tried.insert(id).second) {
                // Nobody else writes a table we hold exclusively: one copy of it, forced once, gives every
                // record's image as it was, where each record's own forced image would wait for the disk every
                // time (a pass over the firm writes thousands).
                file.append(out, true);
                out.clear();
                if (keep_whole(t, id)) whole_kept.insert(id);
            }
            if (whole_kept.count(id) != 0) {
                // What was written, for telling our records from another's after a crash; not forced: the copy
                // holds what the undo needs.
                Out o;
                o.u16(static_cast<unsigned>(id)).u32(recno).str(image);
                out += entry(Entry::Image, o.take());
                file.append(out, false);
                return;
            }
            const auto key = std::make_pair(id, recno);
            const bool first = captured.insert(key).second;
            if (first) {
                std::string old;
                bool is_new = appended;
                if (!is_new) {
                    old.resize(t.record_len());
                    if (recno > t.record_count()) t.refresh_count();
                    if (recno > t.record_count())
                        is_new = true;  // appended before the operation began to journal, not counted yet
                    else
                        t.read_record(recno, old.data());
                }
                Out o;
                o.u16(static_cast<unsigned>(id)).u32(recno).u8(is_new ? 1 : 0).str(is_new ? std::string() : old);
                out += entry(Entry::Before, o.take());
            }
            Out o;
            o.u16(static_cast<unsigned>(id)).u32(recno).str(image);
            out += entry(Entry::Image, o.take());
            // The image as it was must be on disk before anything of the record is.
            file.append(out, first);
        } catch (...) {
            broken = true;
            throw;
        }
    }

    // The table's file as it stands (its records as the table counts them) copied beside the journal and forced to
    // disk, then named in the journal. False when it cannot be (a full disk): nothing of it is left then, and the
    // table's records are journaled one by one instead.
    bool keep_whole(rt::dbf::Table& t, std::size_t id) {
        const stdfs::path copy = copy_path(file.path(), id);
        const std::uint32_t count = t.record_count();
        const std::uint64_t size = std::uint64_t{t.header().header_len} + std::uint64_t{count} * t.header().record_len;
        try {
            rt::ProtectedSection guard;
            OsFile from = OsFile::open(t.path(), false);
            OsFile to = OsFile::create(copy.string(), true);
            std::vector<char> buf(std::size_t{1} << 20);
            for (std::uint64_t at = 0; at < size;) {
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), size - at));
                from.read_exact(at, buf.data(), n);
                to.write_at(at, buf.data(), n);
                at += n;
            }
            to.sync();
            JournalFile::sync_folder(copy.parent_path());
        } catch (const std::exception&) {
            fault::unlink(copy.c_str());
            return false;
        }
        Out o;
        o.u16(static_cast<unsigned>(id)).str(relative_to(file.folder(), copy)).u32(count);
        file.append(entry(Entry::Whole, o.take()), true);
        return true;
    }

    // Without finish(): the records go back now, unless another holds one (then at the next open).
    void undo() {
        if (!file.is_open()) return;
        try {
            rt::ProtectedSection guard;
            std::string bytes;
            std::optional<Parsed> p;
            if (read_all(file.fd(), bytes)) p = parse(bytes, file.folder());
            if (p && undo_records(*p, false).complete && remove_copies(file.path(), whole_tried)) {
                file.remove({});
                return;
            }
        } catch (const std::exception&) {}
        file.close();
    }
};

namespace {

OperationJournal::Impl*& active() {
    static OperationJournal::Impl* a = nullptr;
    return a;
}

}  // namespace

OperationJournal::OperationJournal(std::string operation, std::string subject, std::string_view beside) {
    if (active() || rt::dbf::record_journal()) return;
    impl_ = std::make_unique<Impl>();
    impl_->operation = std::move(operation);
    impl_->subject = std::move(subject);
    fault::operation_begins();
    if (const int area = beside.empty() ? 0 : rt::dbf::ws().area_of(beside); area != 0) {
        const stdfs::path folder = normal(rt::dbf::ws().area(area).table().path()).parent_path();
        // Made and forced to disk here, or the operation does not begin.
        impl_->file.create(folder, kRecords, about_entry(impl_->operation, impl_->subject));
    }
    impl_->before = rt::dbf::set_record_journal(impl_.get());
    active() = impl_.get();
}

OperationJournal::~OperationJournal() {
    if (!impl_) return;
    // Changes of the operation still in the work areas' buffers go out now, journaled (and put back below), or,
    // when the journal refuses them, are dropped: none may reach the files after the journal is gone.
    for (int n = 1; n <= rt::dbf::kMaxAreas; ++n) {
        auto& wa = rt::dbf::ws().area(n);
        if (!wa.used()) continue;
        try {
            rt::ProtectedSection guard;
            wa.flush();
        } catch (const std::exception&) {}
    }
    rt::dbf::set_record_journal(impl_->before);
    active() = nullptr;
    // what the commits left to force goes out now; the undo forces its own writes
    try {
        rt::dbf::force_deferred_syncs();
    } catch (const std::exception&) {}
    impl_->undo();
}

void OperationJournal::keep_file(const std::string& native) {
    Impl* j = active();
    if (!j) return;
    const stdfs::path path = normal(native);
    std::string bytes;
    bool existed = false;
    {
        rt::fs::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        existed = static_cast<bool>(fd);
        if (fd && !read_all(fd.get(), bytes)) rt::dbf::throw_os(rt::EG_READ, errno, path.string(), "read");
    }
    if (!j->file.is_open()) j->file.create(path.parent_path(), kRecords, about_entry(j->operation, j->subject));
    Out o;
    o.str(relative_to(j->file.folder(), path)).u8(existed ? 1 : 0).str(bytes);
    // On disk before the file is replaced.
    j->file.append(entry(Entry::File, o.take()), true);
}

void OperationJournal::keep_tables_whole() {
    if (impl_) impl_->whole_allowed = true;
}

void OperationJournal::set_subject(std::string subject) {
    if (impl_) impl_->subject = std::move(subject);
}

void OperationJournal::finish() {
    if (!impl_) return;
    // Every file the operation committed is on disk before the journal says it is done; one that cannot be forced
    // leaves the journal running (DbError), and the operation is undone.
    rt::dbf::force_deferred_syncs();
    rt::dbf::set_record_journal(impl_->before);
    active() = nullptr;
    if (impl_->file.is_open()) {
        impl_->file.mark_done();
        if (remove_copies(impl_->file.path(), impl_->whole_tried))
            impl_->file.remove({});
        else
            impl_->file.close();  // done: the next open removes what is left
    }
    impl_.reset();
}

// ---------------------------------------------------------------- files put in place of others

struct FileSwapJournal::Impl {
    std::string operation, subject;
    JournalFile file;
    std::vector<Parsed::Move> moves;
    std::vector<stdfs::path> links;
    bool begun = false, finished = false;
};

FileSwapJournal::FileSwapJournal(std::string operation, std::string subject) : impl_(std::make_unique<Impl>()) {
    impl_->operation = std::move(operation);
    impl_->subject = std::move(subject);
}

FileSwapJournal::~FileSwapJournal() {
    if (impl_->file.is_open()) impl_->file.close();
}

void FileSwapJournal::add(const std::string& target, const std::string& aside, const std::string& replacement) {
    Parsed::Move m;
    m.target = normal(target);
    if (!aside.empty()) m.aside = normal(aside);
    if (!replacement.empty()) m.replacement = normal(replacement);
    m.old_id = aside.empty() ? FileId{} : id_of(m.target);
    m.new_id = replacement.empty() ? FileId{} : id_of(m.replacement);
    impl_->moves.push_back(std::move(m));
}

bool FileSwapJournal::begin() {
    if (impl_->moves.empty()) return true;
    try {
        rt::ProtectedSection guard;
        const stdfs::path home = impl_->moves.front().target.parent_path();
        impl_->file.create(home, kFiles, about_entry(impl_->operation, impl_->subject));
        std::string out;
        std::set<stdfs::path> folders{home};
        for (const Parsed::Move& m : impl_->moves) {
            Out o;
            o.str(relative_to(home, m.target))
                .str(m.aside.empty() ? std::string() : relative_to(home, m.aside))
                .str(m.replacement.empty() ? std::string() : relative_to(home, m.replacement))
                .u64(m.old_id.dev)
                .u64(m.old_id.ino)
                .u64(m.new_id.dev)
                .u64(m.new_id.ino);
            out += entry(Entry::Move, o.take());
            folders.insert(m.target.parent_path());
        }
        // A name in every other folder, so that an open there finds it too.
        std::vector<std::pair<stdfs::path, std::string>> links;
        for (const stdfs::path& f : folders) {
            if (f == home) continue;
            const stdfs::path link = f / impl_->file.path().filename();
            Out o;
            o.str(relative_to(home, link)).str(relative_to(f, home));
            out += entry(Entry::Link, o.take());
            links.emplace_back(link, f.string());
        }
        impl_->file.append(out, true);
        for (const auto& [link, folder] : links)
            if (fault::change(fault::Kind::name) == fault::Go::ahead &&
                ::link(impl_->file.path().c_str(), link.c_str()) == 0) {
                impl_->links.push_back(link);
                JournalFile::sync_folder(folder);
            }
        impl_->begun = true;
        return true;
    } catch (const std::exception&) {
        if (impl_->file.is_open()) impl_->file.remove(impl_->links);
        impl_->links.clear();
        return false;
    }
}

void FileSwapJournal::done() {
    if (!impl_->begun) return;
    try {
        rt::ProtectedSection guard;
        for (const Parsed::Move& m : impl_->moves) JournalFile::sync_folder(m.target.parent_path());
        impl_->file.mark_done();
    } catch (const std::exception&) {}
}

void FileSwapJournal::finish() {
    if (!impl_->begun || !impl_->file.is_open()) return;
    impl_->file.remove(impl_->links);
}

// ---------------------------------------------------------------- recovery

namespace {

// A record image is this operation's when each of its bytes is the byte of the image put back or of one the
// operation wrote (a write torn in the middle mixes two of them).
bool ours(const std::string& current, const std::string& back, const std::vector<std::string>& images) {
    for (std::size_t i = 0; i < current.size(); ++i) {
        bool found = i < back.size() && current[i] == back[i];
        for (std::size_t k = 0; !found && k < images.size(); ++k)
            found = i < images[k].size() && current[i] == images[k][i];
        if (!found) return false;
    }
    return true;
}

// The selected work area, put back at the end.
class AreaKept {
public:
    AreaKept() : n_(rt::dbf::ws().current_number()) {}
    ~AreaKept() { rt::dbf::ws().select(n_); }
    AreaKept(const AreaKept&) = delete;
    AreaKept& operator=(const AreaKept&) = delete;

private:
    int n_;
};

// Every open index of the table exact, rebuilt when it is not (a page the crash tore in the middle is half old, half
// new); false when it needed a rebuild that others' records kept away.
bool indexes_exact(rt::dbf::WorkArea& wa) {
    for (std::size_t o = 1; o <= wa.order_count(); ++o) {
        if (!wa.verify_order(static_cast<int>(o))) continue;
        try {
            wa.reindex();
        } catch (const rt::dbf::DbError&) {
            return false;
        }
        return true;
    }
    return true;
}

// Work areas of their own for the tables being put right, closed at the end. A table this process holds
// exclusively (a pass giving up) is put right through the area holding it, left where it was.
class RecoveryAreas {
public:
    ~RecoveryAreas() {
        for (int n : opened_) {
            try {
                rt::ProtectedSection guard;
                rt::dbf::ws().close(n);
            } catch (const std::exception&) {}
        }
        for (const auto& [n, recno] : borrowed_) {
            try {
                rt::ProtectedSection guard;
                rt::dbf::ws().area(n).go_to(recno);
            } catch (const std::exception&) {}
        }
    }
    rt::dbf::WorkArea* open(const Parsed::Table& t) {
        auto& ws = rt::dbf::ws();
        for (int held = 1; held <= rt::dbf::kMaxAreas; ++held) {
            rt::dbf::WorkArea& wa = ws.area(held);
            if (wa.used() && !wa.table().shared() && normal(wa.table().path()) == t.path) {
                borrowed_.emplace_back(held, wa.recno());
                // A write that failed half-way may have left its indexes behind the table.
                if (!indexes_exact(wa)) return nullptr;
                return &wa;
            }
        }
        const int n = ws.first_free();
        if (n == 0) return nullptr;
        const std::string alias = "JRN$" + std::to_string(n);
        rt::dbf::OpenOptions o;
        o.mode = rt::dbf::OpenMode::Shared;
        ws.use(n, t.path.string(), alias, o);
        opened_.push_back(n);
        auto& wa = ws.area(n);
        std::error_code ec;
        for (const auto& ix : t.indexes)
            if (stdfs::exists(ix, ec)) wa.order_add(ix.string());
        return &wa;
    }

private:
    std::vector<int> opened_;
    std::vector<std::pair<int, std::uint32_t>> borrowed_;
};

// The records of a table copied whole that differ from the copy now (those beyond its count are new), each with
// its image as it was and the images the journal holds of it. False when the copy or the table cannot be read.
bool whole_records(const Parsed& p, const Parsed::Whole& w, std::vector<Parsed::Record>& out) {
    const Parsed::Table& t = p.tables[w.table];
    rt::fs::Fd copy(::open(w.copy.c_str(), O_RDONLY | O_CLOEXEC));
    rt::fs::Fd now(::open(t.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!copy || !now || t.record_len == 0) return false;
    unsigned char head[12] = {};
    if (::pread(copy.get(), head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return false;
    const std::uint64_t header_len = head[8] | (head[9] << 8);
    struct stat st {};
    if (::fstat(now.get(), &st) != 0) return false;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t in_file = size > header_len ? (size - header_len) / t.record_len : 0;
    auto images_of = [&](std::uint32_t recno) {
        auto it = p.whole_images.find({w.table, recno});
        return it == p.whole_images.end() ? std::vector<std::string>() : it->second;
    };
    constexpr std::uint32_t kBatch = 1024;
    std::string a, b;
    for (std::uint64_t first = 1; first <= in_file; first += kBatch) {
        const std::uint64_t n = std::min<std::uint64_t>(kBatch, in_file - first + 1);
        const std::uint64_t off = header_len + (first - 1) * t.record_len;
        const std::uint64_t kept = first <= w.count ? std::min<std::uint64_t>(n, w.count - first + 1) : 0;
        a.resize(n * t.record_len);
        b.resize(kept * t.record_len);
        if (::pread(now.get(), a.data(), a.size(), static_cast<off_t>(off)) != static_cast<ssize_t>(a.size()))
            return false;
        if (!b.empty() &&
            ::pread(copy.get(), b.data(), b.size(), static_cast<off_t>(off)) != static_cast<ssize_t>(b.size()))
            return false;
        for (std::uint64_t i = 0; i < n; ++i) {
            const auto recno = static_cast<std::uint32_t>(first + i);
            if (i < kept) {
                if (std::memcmp(a.data() + i * t.record_len, b.data() + i * t.record_len, t.record_len) == 0) continue;
                out.push_back({w.table, recno, false, b.substr(i * t.record_len, t.record_len), images_of(recno)});
            } else {
                out.push_back({w.table, recno, true, std::string(), images_of(recno)});
            }
        }
    }
    return true;
}

// `after_crash`: the journal of a process that died, whose last write may have torn an index page; a live process
// giving up (its writes whole, its own locks still held) has no page to check.
// A file the operation replaced whole, as it was (written beside and renamed over, so that a crash here leaves
// one or the other); false when it cannot be.
bool put_file_back(const Parsed::FileBefore& f) {
    std::string now;
    {
        rt::fs::Fd fd(::open(f.path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd && !f.existed) return true;
        if (fd && f.existed && read_all(fd.get(), now) && now == f.bytes) return true;
    }
    if (!f.existed) return fault::unlink(f.path.c_str()) || errno == ENOENT;
    const stdfs::path temp = f.path.string() + "$J";
    rt::fs::Fd fd(rt::fs::create_native(temp, O_WRONLY | O_TRUNC));
    if (!fd || !rt::fs::write_all(fd.get(), f.bytes) || ::fsync(fd.get()) != 0) return false;
    fd.close();
    const fault::Go g = fault::change(fault::Kind::name);
    return g != fault::Go::fail && (g == fault::Go::skip || ::rename(temp.c_str(), f.path.c_str()) == 0);
}

Outcome undo_records(const Parsed& p, bool after_crash) {
    Outcome out;
    if (p.state == kDone) {
        out.complete = out.forward = true;
        return out;
    }
    JournalPaused paused;
    AreaKept kept;
    RecoveryAreas areas;
    std::vector<rt::dbf::WorkArea*> open(p.tables.size(), nullptr);
    std::vector<bool> missing(p.tables.size(), false);
    std::vector<Parsed::Record> records = p.records;
    for (const Parsed::Whole& w : p.wholes) {
        if (!whole_records(p, w, records)) {
            missing[w.table] = true;
            out.conflicts.push_back(rt::upper(p.tables[w.table].path.filename().string()));
            continue;
        }
        // Checked even when no record differs: an append torn by the crash leaves bytes, not a record.
        if (after_crash && !open[w.table]) {
            open[w.table] = areas.open(p.tables[w.table]);
            if (!open[w.table] || !indexes_exact(*open[w.table])) return out;
        }
    }
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const Parsed::Table& t = p.tables[it->table];
        if (missing[it->table]) continue;
        if (!open[it->table]) {
            std::error_code ec;
            if (!stdfs::exists(t.path, ec)) {
                missing[it->table] = true;
                out.conflicts.push_back(rt::upper(t.path.filename().string()));
                continue;
            }
            open[it->table] = areas.open(t);
            if (!open[it->table]) return out;
            // Exact before the records go back through them, so that each goes back under the right keys.
            if (after_crash && !indexes_exact(*open[it->table])) return out;
        }
        rt::dbf::WorkArea& wa = *open[it->table];
        if (it->recno > wa.reccount()) continue;  // never reached the file
        wa.go_to(it->recno);
        bool locked = false;
        for (int i = 0; i < 20 && !(locked = wa.lock_record(0, true)); ++i) usleep(50000);
        if (!locked) return out;  // held by a live station: later
        std::string back = it->appended ? std::string(wa.record_buffer().size(), ' ') : it->before;
        if (it->appended) back[0] = '*';
        const std::string& current = wa.record_buffer();
        if (back.size() != current.size()) {
            out.conflicts.push_back(rt::upper(t.path.filename().string()));
            missing[it->table] = true;
            continue;
        }
        if (current != back) {
            if (ours(current, back, it->images))
                wa.put_record_image(back);
            else
                out.conflicts.push_back(rt::upper(t.path.filename().string()) + " rekord "_cp +
                                        std::to_string(it->recno));
        }
        wa.commit();
        wa.unlock_record(it->recno);
    }
    for (rt::dbf::WorkArea* wa : open)
        if (wa && after_crash && (!wa->table().cut_torn_tail() || !indexes_exact(*wa))) return out;
    for (const Parsed::FileBefore& f : p.files)
        if (!put_file_back(f)) return out;
    out.complete = true;
    return out;
}

Outcome swap_files(const Parsed& p) {
    Outcome out;
    std::error_code ec;
    auto exists = [&](const stdfs::path& f) { return !f.empty() && stdfs::exists(f, ec); };
    // An old file that cannot be put back stays under its name aside, and the journal with it: the next open
    // tries again.
    bool all_back = true;
    auto rename = [&](const stdfs::path& from, const stdfs::path& to) {
        const fault::Go g = fault::change(fault::Kind::name);
        if (g == fault::Go::fail || (g == fault::Go::ahead && ::rename(from.c_str(), to.c_str()) != 0))
            all_back = false;
    };
    if (p.state == kDone) {
        // Every replacement is in place: the old files go.
        for (const Parsed::Move& m : p.moves)
            if (exists(m.aside)) fault::unlink(m.aside.c_str());
        out.complete = out.forward = true;
        return out;
    }
    for (auto it = p.moves.rbegin(); it != p.moves.rend(); ++it) {
        const Parsed::Move& m = *it;
        const FileId target = id_of(m.target);
        const FileId aside = m.aside.empty() ? FileId{} : id_of(m.aside);
        if (m.old_id && aside == m.old_id)
            rename(m.aside, m.target);  // the old file back, over the new one when that went in
        else if (!m.old_id && m.new_id && target == m.new_id)
            fault::unlink(m.target.c_str());  // a file that was not there before
        if (m.new_id && id_of(m.replacement) == m.new_id) fault::unlink(m.replacement.c_str());
        if (exists(m.aside) && id_of(m.aside) != m.old_id) fault::unlink(m.aside.c_str());  // an unused placeholder
    }
    out.complete = all_back;
    return out;
}

std::string notice_text(const Parsed& p, const Outcome& o) {
    std::string t = "UWAGA! Przerwana operacja: "_cp + p.operation;
    if (!p.subject.empty()) t += ";" + p.subject;
    t += ";(rozpoczęta "_cp + p.when + (p.host.empty() ? std::string() : ", " + p.host) + ")";
    if (p.kind == kFiles)
        t += o.forward ? ";Odtwarzanie zostało dokończone: zainstalowano wszystkie zbiory."_cp
                       : ";Przywrócono wszystkie zbiory sprzed odtwarzania."_cp;
    else
        t += o.forward ? ";Wszystkie zapisy operacji zostały wykonane - operacja jest zakończona."_cp
                       : ";Zmiany zostały wycofane: dane są takie jak przed operacją."_cp;
    if (!o.conflicts.empty()) {
        t += ";Pozostawiono zmienione w międzyczasie przez inne stanowisko:"_cp;
        std::string line;
        for (const std::string& c : o.conflicts) {
            if (line.size() + c.size() > 60) {
                t += ";" + line;
                line.clear();
            }
            line += (line.empty() ? "" : ", ") + c;
        }
        if (!line.empty()) t += ";" + line;
    }
    return t;
}

void add_notice(const stdfs::path& folder, const std::string& text) {
    rt::fs::Fd fd(rt::fs::create_native(folder / kNotices, O_WRONLY | O_APPEND));
    if (!fd) return;
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    rt::fs::write_all(fd.get(), line + "\n");
    ::fsync(fd.get());
}

bool is_journal_name(const std::string& name) {
    const std::string up = rt::upper(name);
    return up.size() > 7 && up.rfind(kPrefix, 0) == 0 && up.compare(up.size() - 4, 4, kExtension) == 0;
}

// Puts one journal right when its process is gone. True when it belongs to a live process (or another station
// is putting it right now).
bool recover_one(const stdfs::path& folder, const stdfs::path& file) {
    rt::fs::Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return false;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return true;
    // Removed meanwhile by whoever held it: nothing to do.
    if (!rt::fs::is_at(fd.get(), file)) return false;
    std::string bytes;
    if (!read_all(fd.get(), bytes)) return false;
    std::optional<Parsed> p = parse(bytes, folder);
    Outcome o;
    if (!p) {
        o.complete = true;  // made but never written: nothing was done
    } else {
        rt::ProtectedSection guard;
        try {
            o = p->kind == kFiles ? swap_files(*p) : undo_records(*p, true);
        } catch (const std::exception&) {
            o.complete = false;
        }
    }
    if (!o.complete) return false;
    if (p && !remove_copies(p->home / file.filename(), p->tables.size())) return false;
    if (p && !p->operation.empty()) add_notice(folder, notice_text(*p, o));
    // Found through a link, its first name goes too.
    if (p) {
        for (const auto& l : p->links) fault::unlink(l.c_str());
        if (p->home != folder) fault::unlink((p->home / file.filename()).c_str());
    }
    fault::unlink(file.c_str());
    return false;
}

// What a look at a folder found: its change time then, and whether a live process's journal was there (which
// may be left by its death at any moment, without the folder changing). A folder that had changed just before the
// look is looked at again: a file system keeping coarse times may show the same time after a later change.
struct Look {
    struct timespec changed {};
    bool live = false;
    bool recent = false;
};
std::map<std::string, Look>& looks() {
    static std::map<std::string, Look> m;
    return m;
}
const rt::StateReset looks_reset("catalog: journal folders looked at", [] { looks().clear(); });

bool& recovering() {
    static bool r = false;
    return r;
}

}  // namespace

void recover_interrupted(const std::string& win_folder) {
    if (recovering()) return;
    try {
        rt::ProtectedSection guard;
        std::error_code ec;
        const stdfs::path folder = normal(rt::fs::resolve(win_folder.empty() ? "." : win_folder, ec).native.string());
        if (ec) return;
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0) return;
        Look& look = looks()[folder.string()];
        if (!look.live && !look.recent && look.changed.tv_sec == st.st_mtim.tv_sec &&
            look.changed.tv_nsec == st.st_mtim.tv_nsec)
            return;
        look = {st.st_mtim, false, std::time(nullptr) - st.st_mtim.tv_sec < 3};
        std::vector<stdfs::path> found;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(d))
                if (is_journal_name(e->d_name)) found.push_back(folder / e->d_name);
            ::closedir(d);
        }
        if (found.empty()) return;
        std::sort(found.begin(), found.end());
        recovering() = true;
        struct Done {
            ~Done() { recovering() = false; }
        } done;
        bool live = false;
        for (const auto& f : found) live = recover_one(folder, f) || live;
        // What recovery changed in the folder is no reason to look again; a journal it could not finish is.
        if (::stat(folder.c_str(), &st) == 0) {
            look.changed = st.st_mtim;
            look.recent = std::time(nullptr) - st.st_mtim.tv_sec < 3;
        }
        look.live = live;
        for (const auto& f : found)
            if (stdfs::exists(f, ec)) look.live = true;
    } catch (const std::exception&) {}
}

std::vector<std::string> take_interrupted_notices(const std::string& win_folder) {
    std::vector<std::string> out;
    std::error_code ec;
    const stdfs::path folder = rt::fs::resolve(win_folder.empty() ? "." : win_folder, ec).native;
    if (ec) return out;
    const stdfs::path file = folder / kNotices;
    const stdfs::path mine = folder / ("DVJ_NOTE." + std::to_string(::getpid()));
    // Taken whole under a name of this process: two stations logging in at once never show one twice.
    if (::rename(file.c_str(), mine.c_str()) != 0) return out;
    std::string bytes;
    if (rt::fs::Fd fd(::open(mine.c_str(), O_RDONLY | O_CLOEXEC)); fd) read_all(fd.get(), bytes);
    ::unlink(mine.c_str());
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        if (end > at) out.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

}  // namespace hr
