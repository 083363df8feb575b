/*
 * Keeps a row in a shared table for the locks this process takes, and searches those rows to name
 * the holder when a lock fails. OPENLOCKS puts LogRdd over the default driver; its methods run the
 * decorated operation and pass the outcome to BSETLOCKS or BUNSETLOCKS, which write, search or
 * remove rows. Everything shares one RegistryState, whose area, user and process number must be
 * filled by OPENLOCKS before a row can be handled. Row work runs inside guarded, so a failure
 * there does not reach the caller and the registry does not record itself.
 */
#include "catalog/locks_registry/locks_registry.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog/locks.hpp"
#include "catalog/opener.hpp"
#include "common/alert_hook.hpp"
#include "runtime/dbf/driver.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using rt::dbf::Table;
using rt::dbf::WorkArea;
using rt::dbf::Workspace;

namespace {

struct RegistryState {
    bool open = false;
    bool tracking = true;
    int area = 0;  // the work area the registry table is open in
    std::int64_t proc_id = 0;
    std::string proc_text;  // PROC_ID right-aligned in 12
    std::string user;       // USER_ID padded to 8
    // Set while LogRdd is installed, so that CLOSELOCKS or the reset can put the earlier driver
    // back.
    std::shared_ptr<rt::dbf::TableDriver> previous_driver;
    LockHolderSource previous_source;
    // Holder text of the latest failed lock, filled only when the caller passed a slot; the
    // installed lock holder source reads it.
    std::string message;
    // Descriptor that carries the shared byte lock marking this process as living; -1 when the
    // lock is not held.
    int alive_fd = -1;
    int busy = 0;  // registry work in progress: its own table operations are never recorded
    std::unordered_map<std::string, std::string> names;
};

RegistryState& st() {
    static RegistryState s;
    return s;
}

// A count rather than a flag, so the end of an inner scope does not switch recording on again
// while an outer one still runs.
struct Busy {
    Busy() { ++st().busy; }
    ~Busy() { --st().busy; }
};

// Fixed width lets the number be joined into search keys: record 7 becomes eleven blanks and "7",
// and 10000004321 gets one leading blank.
std::string num12(std::int64_t n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%12lld", static_cast<long long>(n));
    return buf;
}

// Cuts or fills to exactly n bytes. Key parts are joined without separators, so a part of another
// width would shift all that follows it.
std::string pad(std::string_view s, std::size_t n) {
    std::string r(s.substr(0, std::min(s.size(), n)));
    r.resize(n, ' ');
    return r;
}

using rt::fmt::trim_blanks;

std::string install_folder() {
    // A blank DIRINST counts as unset, which also keeps f.back() below from meeting an empty
    // string.
    if (Value* v = rt::memvars().find("DIRINST"); v && v->is_text() && !trim_blanks(v->text()).empty()) {
        std::string f = trim_blanks(v->text());
        if (f.back() != '\\') f += '\\';
        return f;
    }
    return "\\TQ\\INSTAL\\";
}

// Work areas whose locks are not recorded; 500 is the number under which the registry table itself
// is opened.
bool excluded(int n) { return n == 1 || n == 3 || n == 4 || n == 9 || n == 13 || (n >= 20 && n <= 24) || n == 500; }

WorkArea* registry_area() {
    auto& s = st();
    // Callers take null as "do nothing". It also covers an area whose table was closed while the
    // open flag stayed set.
    if (!s.open || s.area <= 0) return nullptr;
    WorkArea& wa = Workspace::instance().area(s.area);
    return wa.used() ? &wa : nullptr;
}

bool active(int area) { return st().open && st().tracking && !excluded(area) && st().busy == 0; }

// ---- rows

void blank_fields(WorkArea& wa) {
    for (std::size_t i = 0; i < wa.field_count(); ++i) {
        int idx = static_cast<int>(i);
        switch (wa.field(idx).type) {
            case 'N':
            case 'F': wa.put_number(idx, 0); break;
            case 'L': wa.put_logical(idx, false); break;
            case 'D': wa.put_date(idx, rt::Date()); break;
            default: wa.put_text(idx, ""); break;
        }
    }
}

// Locks a row, blanks it and marks it deleted; false when the row cannot be locked (it is left).
bool delete_row(WorkArea& wa, std::uint32_t rec) {
    wa.go_to(rec);
    if (wa.eof() || !wa.lock_record(rec, true)) return false;
    // A row found already deleted under the lock is only unlocked and still counts as removed.
    if (!wa.deleted()) {
        // Blanking empties the key fields, so the row moves to the head of order 1, where
        // write_row looks for rows to reuse, and no longer matches the key being removed.
        blank_fields(wa);
        wa.delete_record();
        // Written, not forced to disk: the rows only describe live processes (a dead one's are purged), and a
        // lock and unlock pair must not wait for the disk twice.
        wa.flush();
    }
    wa.unlock_record(rec);
    return true;
}

// Removes every row whose key under `order` begins with `key`; a row that cannot be locked ends the removal.
void remove_matching(WorkArea& wa, int order, const std::string& key) {
    wa.set_order(order);
    for (;;) {
        // The search starts again from the key after each removal, because the removed row has
        // changed its place in the order.
        if (!wa.seek(Value(key))) break;
        // Without this exit the next seek would find the same unlockable row again and the loop
        // would not end.
        if (!delete_row(wa, wa.recno())) break;
    }
    wa.set_order(1);
}

// The field is read as a double; the eleven-digit numbers written here are far below 2^53, so they
// come back exactly.
std::int64_t row_proc_id(WorkArea& wa) { return static_cast<std::int64_t>(std::llround(wa.get_number(0))); }

// Asks whether a write lock on the process's byte would be granted: the holder's shared lock
// conflicts with it, and a free byte comes back as F_UNLCK. A read lock query would not conflict
// and so would tell nothing. Process 4321 is looked up at byte 4000004321.
bool alive_probe(int fd, std::int64_t pid) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(kAliveLockBase + pid);
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;  // cannot tell: keep the row
    return fl.l_type != F_UNLCK;
}

// A dead process's row of this program under the cursor is removed; true when it was.
bool drop_if_dead(WorkArea& wa) {
    std::int64_t id = row_proc_id(wa);
    auto alive = row_process_alive(id);
    // An empty answer means the row was not written by this program, and such a row is kept just
    // like a living one.
    if (!alive || *alive) return false;
    return delete_row(wa, wa.recno());
}

void purge_dead_rows(WorkArea& wa) {
    // The scan only collects record numbers; rows are removed in a second pass, so the cursor is
    // not disturbed on the way.
    std::vector<std::uint32_t> dead;
    wa.set_order(0);
    for (wa.go_top(); !wa.eof(); wa.skip(1)) {
        auto alive = row_process_alive(row_proc_id(wa));
        if (alive && !*alive) dead.push_back(wa.recno());
    }
    for (auto r : dead) {
        wa.go_to(r);
        // Checked again because another station may have reused the row since the scan. An empty
        // optional does not equal false, so rows of unknown origin stay.
        if (!wa.eof() && !wa.deleted() && row_process_alive(row_proc_id(wa)) == false) delete_row(wa, r);
    }
    wa.set_order(1);
}

// The holder row of a table (and record); dead rows met on the way are removed.
std::optional<std::string> find_holder(WorkArea& wa, const std::string& table, std::optional<std::uint32_t> record) {
    wa.set_order(1);
    std::vector<std::string> keys;
    // The exact record is tried first. The bare table key then matches by its beginning, and the
    // table row comes first there, since record 0 sorts before the others in the blank-padded
    // number.
    if (record) keys.push_back(pad(table, 128) + num12(*record));
    keys.push_back(pad(table, 128));
    for (const auto& key : keys) {
        // The bound ends the search even if dead rows keep turning up under the same key.
        for (int guard = 0; guard < 1000; ++guard) {
            if (!wa.seek(Value(key))) break;
            if (drop_if_dead(wa)) continue;
            return wa.get_text(3);
        }
    }
    return std::nullopt;
}

void write_row(WorkArea& wa, const std::string& table, std::uint32_t record) {
    auto& ws = Workspace::instance();
    std::uint32_t taken = 0;
    bool hide = ws.hide_deleted();
    // Deleted rows must be visible here, or go_top would pass over the very rows that can be
    // reused. The earlier setting is restored on the normal path and on an exception.
    ws.set_hide_deleted(false);
    try {
        wa.set_order(1);
        wa.go_top();
        while (!wa.eof() && wa.deleted()) {
            std::uint32_t r = wa.recno();
            if (wa.lock_record(r, true)) {
                // Another station may have taken the row between our read and the lock.
                if (wa.deleted()) {
                    wa.recall();
                    taken = r;
                    break;
                }
                // The row came into use before it was locked; the search stops here and a new row
                // is appended instead.
                wa.unlock_record(r);
                break;
            }
            wa.skip(1);
        }
    } catch (...) {
        ws.set_hide_deleted(hide);
        throw;
    }
    ws.set_hide_deleted(hide);
    if (taken == 0) {
        if (!wa.append_blank(true)) return;
        taken = wa.recno();
    }
    auto& s = st();
    // Fields are addressed by position: process number, table, record (0 for the table row), user,
    // date, time. find_holder reads the user from position 3 and row_proc_id the number from
    // position 0.
    wa.put_number(0, static_cast<double>(s.proc_id));
    wa.put_text(1, table);
    wa.put_number(2, record);
    wa.put_text(3, s.user);
    wa.put_date(4, rt::Date::today());
    wa.put_text(5, rt::fmt::time_now());
    // Written out before the unlock, so a station that gets the row next sees it complete.
    wa.flush();
    wa.unlock_record(taken);
}

// Record 7 and user "ANNA    " give "Rekord 7 w tabeli ...;jest blokowany przez ANNA"; without a
// record the table wording is used and %r does not occur.
std::string fill_template(const std::string& table, std::optional<std::uint32_t> record, const std::string& user) {
    std::string t =
        record ? "Rekord %r w tabeli %t;jest blokowany przez %u"_cp : "Tabela %t;jest blokowana przez %u"_cp;
    auto repl = [&](std::string_view what, const std::string& with) {
        auto p = t.find(what);
        if (p != std::string::npos) t.replace(p, what.size(), with);
    };
    repl("%t", trim_blanks(table));
    if (record) repl("%r", std::to_string(*record));
    repl("%u", trim_blanks(user));
    return t;
}

// Registry work never stops the user's work: its failures leave the lock unrecorded.
template <class F>
void guarded(F&& f) {
    // While this lives, LogRdd, BSETLOCKS and BUNSETLOCKS ignore whatever f does to tables; the
    // destructor lowers the count also when f throws.
    Busy busy;
    rt::ProtectedSection protect;
    try {
        f();
    } catch (...) {}
}

// ---- the driver layer

class LogRdd : public rt::dbf::DriverDecorator {
public:
    using DriverDecorator::DriverDecorator;
    // The by-name wrappers compare this text to decide whether to write rows themselves; changing
    // it in one place only would record locks twice.
    std::string name() const override { return "LOGRDD"; }

    std::unique_ptr<Table> open(const rt::dbf::OpenRequest& req) override {
        bool excl = req.options.mode == rt::dbf::OpenMode::Exclusive;
        // Probed before the real open, so the holder can be named before that open fails.
        if (active(req.area)) probe(req, excl);
        auto t = DriverDecorator::open(req);
        // Only an exclusive open gets a row, stored as a table row; a shared open on its own holds
        // nobody back.
        if (excl && t && active(req.area)) BSETLOCKS(false, req.area, registry_table_name(t->path()));
        return t;
    }
    void close(int area, std::unique_ptr<Table> table) override {
        // The path is copied first, because the table is moved into the decorated close and is
        // gone afterwards.
        std::string path = table ? table->path() : std::string();
        DriverDecorator::close(area, std::move(table));
        if (!path.empty() && active(area)) BUNSETLOCKS(area, registry_table_name(path), 0);
    }
    bool lock_file(int area, Table& t) override {
        bool ok = DriverDecorator::lock_file(area, t);
        // Only shared tables are recorded per lock; an exclusively opened one already has its row
        // from open.
        if (active(area) && t.shared()) report(ok, area, t, std::nullopt);
        return ok;
    }
    void unlock_file(int area, Table& t) override {
        DriverDecorator::unlock_file(area, t);
        if (active(area) && t.shared()) BUNSETLOCKS(area, registry_table_name(t.path()), 0);
    }
    bool lock_record(int area, Table& t, std::uint32_t recno) override {
        bool ok = DriverDecorator::lock_record(area, t, recno);
        if (active(area) && t.shared()) report(ok, area, t, recno);
        return ok;
    }
    void unlock_record(int area, Table& t, std::uint32_t recno) override {
        DriverDecorator::unlock_record(area, t, recno);
        if (active(area) && t.shared()) BUNSETLOCKS(area, registry_table_name(t.path()), recno);
    }
    bool lock_append(int area, Table& t) override {
        bool ok = DriverDecorator::lock_append(area, t);
        // A table row for the append; under a table lock that row is already there and must outlive the append.
        if (active(area) && t.shared() && (!ok || !t.file_locked())) report(ok, area, t, std::nullopt);
        return ok;
    }
    void unlock_append(int area, Table& t) override {
        DriverDecorator::unlock_append(area, t);
        // Mirrors lock_append: under a table lock the row belongs to lock_file and must stay until
        // unlock_file.
        if (active(area) && t.shared() && !t.file_locked()) BUNSETLOCKS(area, registry_table_name(t.path()), 0);
    }

private:
    static void report(bool ok, int area, Table& t, std::optional<std::uint32_t> rec) {
        std::string name = registry_table_name(t.path());
        if (ok) {
            BSETLOCKS(false, area, name, rec);
        } else {
            std::string slot;
            // The slot's content is dropped here; passing it makes BSETLOCKS keep the text as the
            // holder message for the retry loop instead of showing an alert.
            BSETLOCKS(true, area, name, rec, in_lock_retry() ? &slot : nullptr);
        }
    }
    // The open-mode lock tried on a descriptor of our own, released at once.
    static void probe(const rt::dbf::OpenRequest& req, bool excl) {
        std::string path = req.path;
        if (std::filesystem::path(path).extension().empty()) path += ".DBF";
        // flock belongs to the open file description, so this descriptor competes like a
        // stranger's and closing it drops the lock before the real open.
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        // A file that cannot be opened is left for the real open to report.
        if (fd < 0) return;
        bool ok = ::flock(fd, (excl ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
        ::close(fd);
        if (!ok) {
            std::string slot;
            BSETLOCKS(true, req.area, registry_table_name(path), std::nullopt, in_lock_retry() ? &slot : nullptr);
        }
    }
};

void take_alive_lock(const std::string& native) {
    auto& s = st();
    int fd = ::open(native.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    // Zeroed because the F_OFD commands require l_pid to be 0.
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    // Gives back the plain process id, so OPENLOCKS must set proc_id before calling this.
    fl.l_start = static_cast<off_t>(kAliveLockBase + (s.proc_id - kProcIdBase));
    fl.l_len = 1;
    // An open file description lock lasts until this descriptor is closed, even if the process
    // closes other descriptors of the same file; the kernel drops it when the process dies.
    if (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        ::close(fd);
        return;
    }
    s.alive_fd = fd;
}

void release_alive_lock() {
    auto& s = st();
    if (s.alive_fd >= 0) ::close(s.alive_fd);
    s.alive_fd = -1;
}

}  // namespace

std::string registry_table_name(const std::string& native_path) {
    auto& cache = st().names;
    if (auto it = cache.find(native_path); it != cache.end()) return it->second;
    std::string name;
    if (auto w = rt::fs::windows_path(native_path))
        name = rt::upper(*w);
    else
        name = native_path;
    // Emptying the whole cache bounds its size; names are simply worked out again on the next
    // call.
    if (cache.size() > 4096) cache.clear();
    cache.emplace(native_path, name);
    return name;
}

std::optional<bool> row_process_alive(std::int64_t proc_id) {
    // With the base 10000000000, a row holding 10000004321 stands for process 4321; a number
    // outside the span gives no answer, and callers then keep the row.
    if (proc_id < kProcIdBase || proc_id >= kProcIdBase + kProcIdSpan) return std::nullopt;
    std::int64_t pid = proc_id - kProcIdBase;
    // Must be answered without the probe: a lock never conflicts with its own open file
    // description, so this process would look dead to itself.
    if (pid == static_cast<std::int64_t>(::getpid())) return true;
    int fd = st().alive_fd;
    bool own = false;
    if (fd < 0) {
        WorkArea* wa = registry_area();
        if (!wa) return std::nullopt;
        // Without the registry's own descriptor one is opened just for this question; reading
        // rights suffice for a lock query.
        fd = ::open(wa->table().path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::nullopt;
        own = true;
    }
    bool alive = alive_probe(fd, pid);
    if (own) ::close(fd);
    return alive;
}

bool INITLOCKSDBF() {
    auto v = rt::call_if_registered("GETPARVAL", {Value("LOGLOCKS")});
    bool on = v && v->is_text() && (trim_blanks(v->text()) == "T" || trim_blanks(v->text()) == "t");
    rt::memvars().declare_public("FLAGLOCKS") = Value(on);
    return on;
}

bool OPENLOCKS(std::string_view mode) {
    RT_PROC("OPENLOCKS");
    auto& s = st();
    if (s.open) return false;
    // Installed before the table is opened. That open already passes through LogRdd, but nothing
    // is recorded because the open flag is still false.
    s.previous_driver = rt::dbf::set_default_driver(std::make_shared<LogRdd>(rt::dbf::default_driver()));
    auto& ws = Workspace::instance();
    std::string file = install_folder() + "LOCKS.DBF";
    if (!rt::fs::resolve(file).exists) {
        // The open mode is changed only for the attempt made when the file is missing, and put
        // back afterwards.
        bool was = GETOPENMODE();
        GETOPENMODE(true);
        if (!KELPOPEN(500, std::nullopt, "A"))
            show_alert("Brak rejestru blokowań - LOCKS.DBF"_cp);
        else
            KELPCLOSE(500);
        GETOPENMODE(was);
    }
    if (rt::fs::resolve(file).exists) KELPOPEN(500, std::nullopt, mode);
    // Success is judged by what the current area holds, not by the result of KELPOPEN; on failure
    // the earlier driver returns.
    if (!ws.current().used() || ws.current().alias() != "LOCKS") {
        show_alert("Błąd otwarcia rejestru blokad."_cp);
        rt::dbf::set_default_driver(s.previous_driver);
        s.previous_driver = nullptr;
        return false;
    }
    s.open = true;
    s.area = ws.current_number();
    s.proc_id = kProcIdBase + static_cast<std::int64_t>(::getpid());
    s.proc_text = num12(s.proc_id);
    auto ident = rt::call_if_registered("USER_IDENT");
    // Padded to 8 because it begins the removal key; with no text from USER_IDENT it is eight
    // blanks.
    s.user = pad(ident && ident->is_text() ? ident->text() : std::string(), 8);
    s.message.clear();
    // Taken before any row is written: other stations treat rows whose process does not hold its
    // byte as dead and remove them.
    take_alive_lock(ws.current().table().path());
    s.previous_source = set_lock_holder_source([] { return st().message; });
    guarded([&] {
        if (WorkArea* wa = registry_area()) purge_dead_rows(*wa);
    });
    return true;
}

void CLOSELOCKS() {
    RT_PROC("CLOSELOCKS");
    auto& s = st();
    if (!s.open) return;
    // Done while the open flag is still set, since registry_area gives null without it. The key of
    // order 2 is the process number alone, so all rows of this process go.
    guarded([&] {
        if (WorkArea* wa = registry_area()) remove_matching(*wa, 2, s.proc_text);
    });
    {
        // Keeps LogRdd::close from handling the registry's own table as a user's table.
        Busy busy;
        Workspace::instance().close(s.area);
    }
    // Released only after the rows were removed, so they are not taken for a dead process's rows
    // in between.
    release_alive_lock();
    s.open = false;
    s.area = 0;
    rt::dbf::set_default_driver(s.previous_driver);
    s.previous_driver = nullptr;
    set_lock_holder_source(std::move(s.previous_source));
    s.previous_source = nullptr;
}

void BSETLOCKS(bool failed, int area, std::string_view table, std::optional<std::uint32_t> record,
               std::string* holder_slot) {
    auto& s = st();
    if (!s.tracking || excluded(area) || !s.open || s.busy > 0) return;
    WorkArea* wa = registry_area();
    if (!wa) return;
    std::string path(table);
    if (failed) {
        // Cleared first, so a failure with no known holder does not leave the name from an earlier
        // one.
        s.message.clear();
        std::optional<std::string> user;
        guarded([&] { user = find_holder(*wa, path, record); });
        if (!user) return;
        std::string text = fill_template(path, record, *user);
        if (holder_slot) {
            *holder_slot = text;
            s.message = text;
        } else {
            show_alert(text);
        }
        return;
    }
    // A lock without a record number is stored as record 0, the table row.
    guarded([&] { write_row(*wa, path, record.value_or(0)); });
}

void BUNSETLOCKS(int area, std::string_view table, std::uint32_t record, bool all) {
    auto& s = st();
    // `all` lifts only the exclusion of work areas; tracking, the open flag and the busy count
    // still decide.
    if (!(all || !excluded(area)) || !s.tracking || !s.open || s.busy > 0) return;
    WorkArea* wa = registry_area();
    if (!wa) return;
    // User (8) and process (12) alone make a 20-byte key that matches every row of this process
    // and user; table (128) and record (12) extend it to 160 bytes for a single entry.
    std::string key = s.user + s.proc_text;
    if (!all) {
        std::string path(table);
        if (path.empty()) {
            WorkArea& cur = Workspace::instance().current();
            if (!cur.used()) return;
            path = registry_table_name(cur.table().path());
        }
        key += pad(path, 128) + num12(record);
    }
    guarded([&] { remove_matching(*wa, 3, key); });
}

bool SETONLOCK(std::optional<bool> on) {
    bool was = st().tracking;
    // While tracking is off, unlocks are not followed either, so rows already written stay until
    // they are removed later, at the latest by CLOSELOCKS.
    if (on) st().tracking = *on;
    return was;
}

std::string GETLOCKMESSAGE() { return st().message; }
void CLEARLOCKMESSAGE() { st().message.clear(); }
bool ISOPENLOCKS() { return st().open; }
bool TOLOCKS(int n) { return !excluded(n); }

void CLEARLOCKS(bool empty) {
    RT_PROC("CLEARLOCKS");
    bool was_open = st().open;
    // The registry gives up the table first, because the maintenance below opens it again in other
    // modes.
    if (was_open) CLOSELOCKS();
    auto& ws = Workspace::instance();
    int prev = ws.current_number();
    bool reorganise = true;
    if (empty) {
        if (KELPOPEN(500, std::nullopt, "X")) {
            {
                rt::ProtectedSection protect;
                try {
                    ws.current().zap();
                } catch (...) {}
            }
            KELPCLOSE(500);
            show_alert("Czyszczenie wykonane."_cp);
        } else {
            show_alert("Błąd podczas czyszczenia tabeli blokad"_cp);
            reorganise = false;
        }
    }
    if (reorganise) {
        if (KELPOPEN(500, std::nullopt, "R")) {
            KELPCLOSE(500);
            show_alert("Reorganizacja wykonana."_cp);
        } else {
            show_alert("Błąd podczas reorganizacji tabeli blokad"_cp);
        }
    }
    ws.select(prev);
    if (was_open) OPENLOCKS();
}

void reset_lock_registry() {
    auto& s = st();
    // Non-null only while the layer is installed; otherwise the default driver is left as it is.
    if (s.previous_driver) rt::dbf::set_default_driver(s.previous_driver);
    release_alive_lock();
    // Comes after the release, as it overwrites the descriptor number. It also turns tracking on
    // again and empties the name cache.
    s = RegistryState();
}

namespace {

const rt::StateReset lock_registry_reset("catalog: lock registry", reset_lock_registry);

}  // namespace

}  // namespace hr
