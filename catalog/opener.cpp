#include "catalog/opener.hpp"
#include "catalog/journal.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalog/opener_ui.hpp"
#include "catalog/retry.hpp"
#include "catalog/state.hpp"
#include "common/alert_hook.hpp"
#include "common/error_texts.hpp"
#include "common/filenames.hpp"
#include "runtime/dbf/driver.hpp"
#include "runtime/dbf/error.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/lock_file.hpp"
#include "runtime/fs/mask.hpp"
#include "runtime/fs/winpath.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/memvar.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace hr {

using rt::operator""_cp;

namespace {

using rt::dbf::FieldDef;
using rt::dbf::WorkArea;
using rt::dbf::Workspace;

struct Mode {
    bool A = false, C = false, E = false, H = false, I = false, L = false, N = false, O = false, P = false, R = false,
         S = false, T = false, X = false;
};

Mode parse_mode(std::string_view text) {
    Mode m;
    for (char ch : text) {
        switch (rt::to_upper(static_cast<unsigned char>(ch))) {
            case 'A': m.A = true; break;
            case 'C': m.C = true; break;
            case 'E': m.E = true; break;
            case 'H': m.H = true; break;
            case 'I': m.I = true; break;
            case 'L': m.L = true; break;
            case 'N': m.N = true; break;
            case 'O': m.O = true; break;
            case 'P': m.P = true; break;
            case 'R': m.R = true; break;
            case 'S': m.S = true; break;
            case 'T': m.T = true; break;
            case 'X': m.X = true; break;
            default: break;
        }
    }
    if (m.R || m.I) m.X = true;
    return m;
}

std::string native(const std::string& win) { return rt::fs::native_path(win).string(); }

std::string memo_path_of(const std::string& dbf_path) {
    return dbf_path.size() >= 3 ? dbf_path.substr(0, dbf_path.size() - 3) + "DBT" : dbf_path;
}

rt::ErrorInfo info_of(const std::exception& e) {
    if (auto* x = dynamic_cast<const rt::Error*>(&e)) return x->info();
    rt::ErrorInfo i;
    if (auto* f = dynamic_cast<const rt::fs::FsError*>(&e)) {
        i.gen_code = rt::EG_OPEN;
        i.os_code = f->dos_code();
        i.operation = f->operation();
        i.file_name = f->file();
        i.description = "Błąd operacji na pliku"_cp;
        return i;
    }
    i.description = e.what();
    return i;
}

rt::ErrorInfo plain_error(std::string description, int os_code = 0) {
    rt::ErrorInfo i;
    i.description = std::move(description);
    i.os_code = os_code;
    return i;
}

// A failure of one of the opener's steps: the step's text and the error under it (either may be missing).
struct Failure {
    std::string text;
    std::optional<rt::ErrorInfo> error;
};

// Error texts name files as the system does (Windows form), not as the disk layer saw them.
// Resolved only when an error is to be named: an open that succeeds asks the file system nothing for them (a name
// that is missing, such as the memo of a table without one, would mean reading the whole folder).
struct PathNames {
    std::vector<std::string> wins;
    void add(const std::string& win) { wins.push_back(win); }
    void fix(rt::ErrorInfo& e) const {
        for (const std::string& win : wins) {
            try {
                rt::ProtectedSection guard;
                if (native(win) == e.file_name) {
                    e.file_name = win;
                    return;
                }
            } catch (const std::exception&) {}
        }
    }
};

// The runtime's own words (English) are for the log: the box names the condition in Polish.
std::string failure_box_text(const Failure& f) {
    std::string s = f.text;
    if (f.error) {
        const std::string e = hr::error_box_text(*f.error);
        if (!e.empty()) s += (s.empty() ? "" : " ") + e;
    }
    return s;
}

std::string lower_ascii_upper(std::string_view s) { return rt::upper(rt::fmt::alltrim(s)); }

// ---- creating a missing table

// The table is made under a unique name and linked into place only when nobody made it meanwhile: a table another
// station has just created (and written to) is never replaced.
void create_missing(const std::string& folder, const std::string& dbf_path, const std::vector<FieldDef>& defs) {
    rt::fs::TempFile temp = rt::fs::make_temp_file(folder, "$", ".DBF");
    std::string tmp = temp.native().string();
    std::string tmp_memo = tmp.substr(0, tmp.size() - 3) + "DBT";
    std::string target = native(dbf_path);
    std::string ext = std::filesystem::path(target).extension().string();
    std::string target_memo = target.substr(0, target.size() - ext.size()) +
                              (ext.size() > 1 && ext[1] >= 'a' && ext[1] <= 'z' ? ".dbt" : ".DBT");
    struct Cleanup {
        std::string memo;
        ~Cleanup() { ::unlink(memo.c_str()); }
    } cleanup{tmp_memo};
    Workspace::create(tmp, defs);
    if (std::filesystem::exists(tmp_memo) && ::link(tmp_memo.c_str(), target_memo.c_str()) != 0 && errno != EEXIST)
        rt::dbf::throw_os(rt::EG_CREATE, errno, dbf_path, "create");
    if (::link(tmp.c_str(), target.c_str()) != 0 && errno != EEXIST)
        rt::dbf::throw_os(rt::EG_CREATE, errno, dbf_path, "create");
}

// ---- opening with retry

std::optional<rt::ErrorInfo> open_with_retry(int area, const std::string& dbf_path, const std::string& alias,
                                             bool exclusive, std::shared_ptr<rt::dbf::TableDriver> driver = nullptr) {
    Workspace& ws = Workspace::instance();
    std::optional<rt::ErrorInfo> last;
    std::string target;
    try {
        rt::ProtectedSection guard;
        target = native(dbf_path);
    } catch (const std::exception& e) {
        return info_of(e);
    }
    RetryLoop loop;
    loop.budget = wait_budget("PRNTF");
    loop.message = [&](double) { return "Proszę czekać na dostęp do zbioru "_cp + dbf_path + " ..."; };
    loop.attempt = [&] {
        try {
            rt::ProtectedSection guard;
            rt::dbf::OpenOptions opt;
            opt.mode = exclusive ? rt::dbf::OpenMode::Exclusive : rt::dbf::OpenMode::Shared;
            ws.use(area, target, alias, opt, driver);
            last.reset();
            return true;
        } catch (const std::exception& e) {
            ws.close(area);
            last = info_of(e);
            return !(last->gen_code == rt::EG_OPEN && last->os_code == rt::dbf::kDosSharingViolation);
        }
    };
    run_retry(loop);
    return last;
}

// ---- index build

std::optional<Failure> make_index(WorkArea& wa, const Descriptor& d, const std::string& folder,
                                  const std::string& dbf_path) {
    OpenerUi& ui = opener_ui();
    wa.orders_clear();
    std::uint64_t rc = wa.reccount();
    std::uint64_t n = d.indexes.size();
    std::optional<Failure> fail;
    for (std::size_t i = 0; i < d.indexes.size() && !fail; ++i) {
        const IndexEntry& e = d.indexes[i];
        std::string idx = upper_trim(folder + e.file);
        ui.show_status("");
        std::error_code ec;
        if (rt::fs::file_exists(idx) && !rt::fs::erase_file(idx, ec)) {
            fail =
                Failure{"", plain_error("Skasowanie starego zbioru indeksowego;"_cp + idx +
                                            " nie jest możliwe;Prawdopodobnie zbiór w użyciu;z innego stanowiska."_cp,
                                        rt::fs::dos_code(ec))};
            break;
        }
        ui.progress_open("Indeksowanie zbioru: "_cp + dbf_path, "Indeks: "_cp + idx);
        rt::dbf::IndexSpec spec;
        spec.key = e.key;
        spec.for_cond = e.for_cond;
        spec.unique = e.unique;
        spec.progress = [&ui, rc, n, i](std::uint32_t done, std::uint32_t) { ui.progress_step(rc * i + done, rc * n); };
        try {
            rt::ProtectedSection guard;
            wa.order_create(native(idx), spec);
            ui.progress_step(rc * (i + 1), rc * n);
            wa.orders_clear();
        } catch (const std::exception& ex) {
            wa.orders_clear();
            fail = Failure{"", info_of(ex)};
        }
    }
    ui.progress_close();
    return fail;
}

}  // namespace

// ---------------------------------------------------------------- structure check

bool COMPARESTRU(const std::vector<FieldDef>& present, const std::vector<FieldEntry>& entries, bool exact,
                 NewStructure& out, std::string& error) {
    out = NewStructure{};
    out.fields = present;
    auto find = [&out](const std::string& name) {
        for (std::size_t i = 0; i < out.fields.size(); ++i)
            if (upper_trim(out.fields[i].name) == name) return static_cast<int>(i);
        return -1;
    };
    for (const FieldEntry& e : entries) {
        auto size_of = [&](const FieldSize& s, bool len, int& out_size) {
            if (!s.by_name()) {
                out_size = s.value;
                return true;
            }
            int p = find(upper_trim(s.field));
            if (p < 0) {
                error = "Błędne odwołanie do pola "_cp + s.field + (len ? " (LEN)" : " (DEC)");
                return false;
            }
            out_size = len ? out.fields[static_cast<std::size_t>(p)].len : out.fields[static_cast<std::size_t>(p)].dec;
            return true;
        };
        int len = 0, dec = 0;
        if (!size_of(e.len, true, len) || !size_of(e.dec, false, dec)) return false;
        std::string name = upper_trim(e.name);
        char type = static_cast<char>(rt::to_upper(static_cast<unsigned char>(e.type)));
        int pos = find(name);
        if (pos < 0) {
            FieldDef f;
            f.name = name;
            f.type = type;
            f.len = len;
            f.dec = dec;
            out.fields.push_back(f);
            if (!e.fill.empty()) out.fills.emplace_back(static_cast<int>(out.fields.size() - 1), e.fill);
            out.changed = true;
            continue;
        }
        FieldDef& f = out.fields[static_cast<std::size_t>(pos)];
        if (f.type != type) {
            error = "Niezgodność typu pola "_cp + name + " z wzorcem"_cp;
            return false;
        }
        if (exact) {
            if (f.len != len || f.dec != dec) {
                f.len = len;
                f.dec = dec;
                out.changed = true;
            }
            continue;
        }
        if (f.len >= len && f.dec >= dec) continue;
        if (type == 'N') {
            // Never narrow the integer part: keep the present integer digits, take the entry's decimals.
            int int_digits = f.dec > 0 ? f.len - f.dec - 1 : f.len;
            f.len = std::max(len, int_digits + (dec > 0 ? dec + 1 : 0));
            f.dec = dec;
        } else {
            f.len = len;
            f.dec = dec;
        }
        if (!e.fill.empty()) out.fills.emplace_back(pos, e.fill);
        out.changed = true;
    }
    return true;
}

// ---------------------------------------------------------------- upgrade

namespace {

UpgradeFileOps& file_ops() {
    static UpgradeFileOps ops;
    return ops;
}

bool do_rename(const std::string& from, const std::string& to, std::error_code& ec) {
    ec.clear();
    if (file_ops().rename) return file_ops().rename(from, to, ec);
    return rt::fs::rename_file(from, to, rt::fs::Overwrite::no, ec);
}

// Stores a value in a field of the new table, refusing what does not fit rather than cutting it.
void store(WorkArea& wa, int idx, const rt::Value& v) {
    const FieldDef& f = wa.field(idx);
    if (f.type == 'C' && v.is_text() && rt::dbf::trim_right(v.text()).size() > static_cast<std::size_t>(f.len))
        throw rt::dbf::DbError(rt::EG_DATAWIDTH, rt::dbf::kSubDataWidth, 0, "", f.name,
                               "Wartość nie mieści się w polu "_cp + f.name);
    wa.put(idx, v);
}

// CREATENEW: the new table with the new structure, filled from the old one's live records; left open
// exclusively in the scratch area so nobody else takes it before it replaces the old one.
std::optional<rt::ErrorInfo> create_new(int old_area, const std::string& new_path, const NewStructure& ns,
                                        const std::string& dbf_path) {
    Workspace& ws = Workspace::instance();
    OpenerUi& ui = opener_ui();
    int prev = ws.current_number();
    std::optional<rt::ErrorInfo> err;
    bool box = false;
    try {
        rt::ProtectedSection guard;
        // The lock registry does not see the scratch table.
        auto plain = std::make_shared<rt::dbf::DefaultDriver>();
        Workspace::create(native(new_path), ns.fields);
        rt::dbf::OpenOptions opt;
        opt.mode = rt::dbf::OpenMode::Exclusive;
        ws.use(kScratchArea, native(new_path), "S_DBFOPEN", opt, plain);
        WorkArea& old = ws.area(old_area);
        WorkArea& nw = ws.area(kScratchArea);
        std::uint32_t total = old.reccount();
        std::uint32_t step = std::max<std::uint32_t>(1, total / 40);
        ui.progress_open("Reorganizacja zbioru."_cp, dbf_path);
        box = true;
        std::vector<int> from(nw.field_count());
        for (std::size_t j = 0; j < from.size(); ++j) from[j] = old.field_index(nw.field(static_cast<int>(j)).name);
        for (std::uint32_t r = 1; r <= total; ++r) {
            if (old.table().record_deleted(r)) continue;
            old.go_to(r);
            if (!nw.append_blank()) throw rt::dbf::DbError(rt::EG_APPENDLOCK, 0, 0, new_path, "append", "Append lock");
            for (std::size_t j = 0; j < from.size(); ++j)
                if (from[j] >= 0) store(nw, static_cast<int>(j), old.get(from[j]));
            ws.select(kScratchArea);
            for (const auto& [pos, fill] : ns.fills) {
                rt::Value v = fill.eval();
                if (!v.is_nil()) store(nw, pos, v);
            }
            ws.select(prev);
            if (r % step == 0 || r == total) ui.progress_step(r, total);
        }
        nw.commit();
    } catch (const std::exception& e) {
        err = info_of(e);
        ws.close(kScratchArea);
    }
    ws.select(prev);
    if (box) ui.progress_close();
    return err;
}

// REGENERATE: the table (open in `area`) is copied into a scratch table with the new structure, which then takes
// the old one's names. The old files are kept until the new ones stand under the table's names; after any
// failure the originals are back under their names or, if that cannot be done, nothing is deleted and the error
// names the files.
std::optional<rt::ErrorInfo> regenerate(int area, const std::string& alias, const std::string& folder,
                                        const std::string& dbf_path, const NewStructure& ns) {
    Workspace& ws = Workspace::instance();
    const std::string memo_path = memo_path_of(dbf_path);
    // Replacing files needs the table to ourselves.
    if (ws.area(area).table().shared()) {
        ws.close(area);
        if (auto e = open_with_retry(area, dbf_path, alias, true)) return e;
    }
    // A scratch base name nobody else can have: the DBF is created exclusively, the other three must be free.
    std::string base;
    for (int tries = 0; tries < 100 && base.empty(); ++tries) {
        std::error_code ec;
        rt::fs::TempFile tf = rt::fs::make_temp_file(folder, "$", ".DBF", ec);
        if (ec) return plain_error("Błąd zarządzania zbiorami roboczymi"_cp, rt::fs::dos_code(ec));
        std::string b = tf.path().substr(0, tf.path().size() - 4);
        if (rt::fs::file_exists(b + ".DBT") || rt::fs::file_exists(b + ".$$F") || rt::fs::file_exists(b + ".$$T"))
            continue;
        tf.keep();
        tf.fd().close();
        base = b;
    }
    if (base.empty()) return plain_error("Błąd zarządzania zbiorami roboczymi"_cp, rt::fs::dos::file_exists);
    auto erase_scratch = [&] {
        std::error_code ec;
        for (const char* ext : {".DBF", ".DBT", ".$$F", ".$$T"}) rt::fs::erase_file(base + ext, ec);
    };

    if (auto e = create_new(area, base + ".DBF", ns, dbf_path)) {
        erase_scratch();
        return e;
    }
    const bool had_memo = rt::fs::file_exists(memo_path);
    const bool new_memo = rt::fs::file_exists(base + ".DBT");
    std::optional<rt::ErrorInfo> err;
    std::error_code ec;
    auto fail_with = [&](const std::error_code& c) {
        err = plain_error("Błąd zarządzania zbiorami roboczymi"_cp, rt::fs::dos_code(c));
    };

    bool back_ok = true;  // the originals stand under their own names
    if (!do_rename(dbf_path, base + ".$$F", ec)) {
        fail_with(ec);
    } else if (had_memo && !do_rename(memo_path, base + ".$$T", ec)) {
        fail_with(ec);
        std::error_code ec2;
        back_ok = do_rename(base + ".$$F", dbf_path, ec2);
    } else {
        bool dbf_moved = do_rename(base + ".DBF", dbf_path, ec);
        bool memo_moved = false;
        if (dbf_moved && new_memo) memo_moved = do_rename(base + ".DBT", memo_path, ec);
        if (!dbf_moved || (new_memo && !memo_moved)) {
            fail_with(ec);
            std::error_code ec2;
            // Only the new files are taken off the table's names, and only when they are known to be the new ones.
            if (dbf_moved) back_ok = do_rename(dbf_path, base + ".DBF", ec2);
            if (back_ok && memo_moved) back_ok = do_rename(memo_path, base + ".DBT", ec2);
            if (back_ok) back_ok = do_rename(base + ".$$F", dbf_path, ec2);
            if (back_ok && had_memo) back_ok = do_rename(base + ".$$T", memo_path, ec2);
        }
    }
    ws.close(kScratchArea);
    ws.close(area);
    if (!err) {
        std::error_code e2;
        rt::fs::erase_file(base + ".$$F", e2);
        rt::fs::erase_file(base + ".$$T", e2);
        return std::nullopt;
    }
    if (back_ok && rt::fs::file_exists(dbf_path) && (!had_memo || rt::fs::file_exists(memo_path))) {
        erase_scratch();
    } else {
        std::string kept;
        for (const char* ext : {".DBF", ".DBT", ".$$F", ".$$T"})
            if (rt::fs::file_exists(base + ext)) kept += " " + base + ext;
        err->description += ";Zachowane zbiory robocze:"_cp + kept;
    }
    return err;
}

// Builds every index of the table, with the table to ourselves for the time of the build.
std::optional<Failure> build_indexes(int area, const std::string& alias, const Descriptor& d, const std::string& folder,
                                     const std::string& dbf_path) {
    Workspace& ws = Workspace::instance();
    bool shared = ws.area(area).table().shared();
    if (shared) {
        ws.close(area);
        if (auto e = open_with_retry(area, dbf_path, alias, true)) return Failure{"", e};
    }
    auto fail = make_index(ws.area(area), d, folder, dbf_path);
    if (shared) {
        ws.close(area);
        if (auto e = open_with_retry(area, dbf_path, alias, false)) return Failure{"", e};
    }
    return fail;
}

std::optional<rt::ErrorInfo> open_indexes(WorkArea& wa, const std::vector<std::string>& paths) {
    try {
        rt::ProtectedSection guard;
        wa.orders_clear();
        for (const auto& p : paths) wa.order_add(native(p));
        if (!paths.empty()) wa.set_order(1);
        wa.go_top();
    } catch (const std::exception& e) {
        wa.orders_clear();
        return info_of(e);
    }
    return std::nullopt;
}

bool same_text(std::string_view a, std::string_view b) { return lower_ascii_upper(a) == lower_ascii_upper(b); }

// The fields a new table gets. A name listed again (a later entry upgrading an earlier one in an installed table)
// makes one field with the last definition, at the place of the first.
std::vector<FieldDef> creation_fields(const std::vector<FieldEntry>& entries) {
    std::vector<FieldDef> defs;
    for (const auto& f : entries) {
        FieldDef fd;
        fd.name = upper_trim(f.name);
        fd.type = static_cast<char>(rt::to_upper(static_cast<unsigned char>(f.type)));
        fd.len = f.len.value;
        fd.dec = f.dec.value;
        auto same = std::find_if(defs.begin(), defs.end(), [&](const FieldDef& d) { return d.name == fd.name; });
        if (same != defs.end())
            *same = fd;
        else
            defs.push_back(fd);
    }
    return defs;
}

}  // namespace

UpgradeFileOps set_upgrade_file_ops(UpgradeFileOps ops) { return std::exchange(file_ops(), std::move(ops)); }

// ---------------------------------------------------------------- DBFOPEN

namespace {

// The folder a descriptor names (upper case, trimmed; "" for the current one) and its table's path there.
std::string folder_of(const Descriptor& d) { return d.folder ? upper_trim(*d.folder) : std::string(); }
std::string dbf_path_of(const Descriptor& d) { return upper_trim(folder_of(d) + d.dbf); }

// One open of a table by its descriptor, step by step. Each step that can end the open gives back the failure
// (a failure with neither text nor error ends it without a message box).
class TableOpen {
public:
    TableOpen(const Descriptor& d, const Mode& m, int target)
        : m_(m),
          target_(target),
          desc_(d),
          folder_(folder_of(d)),
          dbf_path_(dbf_path_of(d)),
          alias_(d.alias ? upper_trim(*d.alias) : std::string()),
          saved_row_(ui_.save_status()) {
        for (const auto& e : desc_.indexes) index_paths_.push_back(upper_trim(folder_ + e.file));
        names_.add(dbf_path_);
        names_.add(memo_path_of(dbf_path_));
        for (const auto& p : index_paths_) names_.add(p);
    }

    bool run() {
        // What the table layer has to say about a table that still opens (a repair that waits for the other
        // stations) is told in Polish in the opener's box; its technical account goes to whatever log was
        // installed before, never onto the screen.
        struct Notes {
            std::vector<std::string>& notes;
            rt::dbf::WarningHandler prev;
            explicit Notes(std::vector<std::string>& n)
                : notes(n),
                  prev(rt::dbf::set_warning_handler(
                      [this](const std::string& file, const std::string& text, const std::string& detail) {
                          std::string name = upper_trim(std::filesystem::path(file).filename().string());
                          std::string note = text + ";" + name;
                          if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
                          if (prev) prev(file, text, detail);
                      })) {}
            ~Notes() { rt::dbf::set_warning_handler(std::move(prev)); }
            Notes(const Notes&) = delete;
            Notes& operator=(const Notes&) = delete;
        } notes(notes_);
        return steps();
    }

private:
    bool steps() {
        ws_.select(target_);
        if (m_.O && kept_as_is()) return done();
        close_alias_elsewhere();
        if (auto f = wait_for_folder()) return fail(std::move(*f));
        // An operation a dead process left half done in the folder is completed or undone before anything of it
        // is read.
        recover_interrupted(folder_);
        if (auto f = create_if_missing()) return fail(std::move(*f));
        if (auto f = open_table()) return fail(std::move(*f));
        if (auto f = check_structure()) return fail(std::move(*f));
        if (declined_) return give_up();
        if (auto f = open_indexes_step()) return fail(std::move(*f));
        ws_.select(target_);
        if (confirmed_) checked() = dbf_path_;
        return done();
    }

    void show_notes() {
        if (!m_.E)
            for (const auto& n : notes_) ui_.ask(n, {"   Naciśnij ENTER lub ESC   "_cp});
        notes_.clear();
    }

    std::string& checked() { return st_.checked[static_cast<std::size_t>(target_)]; }

    // An area already holding this table under the same alias, with its structure confirmed and the same index
    // files open, is kept as it is.
    bool kept_as_is() {
        WorkArea& wa = ws_.area(target_);
        bool keep = wa.used() && wa.alias() == alias_ && checked() == dbf_path_;
        if (keep && !m_.N) {
            keep = wa.order_count() == index_paths_.size();
            for (std::size_t i = 0; keep && i < index_paths_.size(); ++i) {
                try {
                    rt::ProtectedSection guard;
                    keep = wa.order_path(static_cast<int>(i + 1)) == native(index_paths_[i]);
                } catch (const std::exception&) {
                    keep = false;
                }
            }
        }
        return keep;
    }

    // The alias open in another area is closed there first.
    void close_alias_elsewhere() {
        if (alias_.empty()) return;
        int other = ws_.area_of(alias_);
        if (other != 0) ws_.close(other);
    }

    // Waits while another station holds the folder (its marker file), unless the mode says not to look.
    std::optional<Failure> wait_for_folder() {
        if (m_.L) return std::nullopt;
        while (!ISPATHFREE(folder_)) {
            if (m_.E) return Failure{};
            if (ui_.ask("Brak dostępu do katalogu zbioru: "_cp + dbf_path_, {"Powtórz"_cp, "Przerwij"_cp}) != 1)
                return Failure{};
        }
        return std::nullopt;
    }

    // A missing table is created from the descriptor's fields when the mode allows it and the person agrees.
    std::optional<Failure> create_if_missing() {
        if (rt::fs::file_exists(dbf_path_) || desc_.fields.empty() || !m_.A || created_by_owner(desc_))
            return std::nullopt;
        bool go = m_.P || m_.E || ui_.ask("Stworzyć brakujący zbiór "_cp + dbf_path_, {"Tak"_cp, "Nie"_cp}) == 1;
        if (!go) return std::nullopt;
        std::error_code ec;
        { rt::fs::TempFile probe = rt::fs::make_temp_file(folder_, "$", ".TMP", ec); }
        if (ec) return Failure{"Błąd tworzenia zbioru roboczego "_cp + dbf_path_ + ";", std::nullopt};
        try {
            rt::ProtectedSection guard;
            create_missing(folder_, dbf_path_, creation_fields(desc_.fields));
        } catch (const std::exception& e) {
            return Failure{"Błąd tworzenia zbioru "_cp + dbf_path_ + ";", info_of(e)};
        }
        is_new_ = true;
        return std::nullopt;
    }

    // Opens shared unless the mode or the program's setting asks for exclusive.
    std::optional<Failure> open_table() {
        exclusive_ = m_.X ? true : (m_.H ? false : st_.exclusive);
        if (auto e = open_with_retry(target_, dbf_path_, alias_, exclusive_)) return Failure{"", e};
        ws_.select(target_);
        return std::nullopt;
    }

    // Compares the structure with the descriptor (once per area and path, always when the mode asks) and upgrades
    // the table when they differ and the person agrees; declining ends the open without an error.
    std::optional<Failure> check_structure() {
        if (checked() == dbf_path_ && !m_.R && !m_.T) return std::nullopt;
        NewStructure ns;
        if (!m_.S) {
            std::string why;
            if (!COMPARESTRU(ws_.area(target_).table().fields(), desc_.fields, m_.T, ns, why))
                return Failure{"Błąd kontroli struktury zbioru "_cp + dbf_path_ + ";", plain_error(why)};
            confirmed_ = true;
        }
        if (m_.R && !ns.changed) {  // rebuilt even when nothing changed
            ns.fields = ws_.area(target_).table().fields();
            ns.fills.clear();
            ns.changed = true;
        }
        if (!ns.changed) return std::nullopt;
        if (!(m_.E || m_.R || m_.P) &&
            ui_.ask("Nieaktualna struktura zbioru "_cp + dbf_path_, {"Aktualizacja"_cp, "Rezygnacja"_cp}) != 1) {
            declined_ = true;
            return std::nullopt;
        }
        if (auto e = regenerate(target_, alias_, folder_, dbf_path_, ns))
            return Failure{"Błąd aktualizacj zbioru "_cp + dbf_path_ + ";", e};
        if (auto e = open_with_retry(target_, dbf_path_, alias_, exclusive_)) return Failure{"", e};
        ws_.select(target_);
        is_new_ = true;
        return std::nullopt;
    }

    // Opens the index files, building those that are missing or asked to be rebuilt, and rebuilds them all when
    // an index refuses its stored expressions or its key or condition is not the descriptor's.
    std::optional<Failure> open_indexes_step() {
        if (m_.N || desc_.indexes.empty()) return std::nullopt;
        bool build = m_.I || is_new_;
        for (const auto& p : index_paths_) build = build || !rt::fs::file_exists(p);
        if (build)
            if (auto f = rebuild_indexes("")) return f;
        if (auto e = open_indexes(ws_.area(target_), index_paths_)) {
            // An index whose stored key or FOR the restricted compiler refused: the catalogue has the right one.
            if (e->subsystem != "DBFNTX" || e->sub_code != rt::dbf::kSubRefusedExpression)
                return Failure{"Błąd otwierania indeksów zbioru "_cp + dbf_path_ + ";", e};
            if (auto f = rebuild_indexes(" (KLUCZ)")) return f;
            if (auto f = reopen_indexes("")) return f;
        }
        if (keys_differ()) {
            if (auto f = rebuild_indexes(" (KLUCZ)")) return f;
            if (auto f = reopen_indexes(" (KLUCZ)")) return f;
        }
        return std::nullopt;
    }

    bool keys_differ() {
        WorkArea& wa = ws_.area(target_);
        for (std::size_t i = 0; i < desc_.indexes.size(); ++i) {
            int n = static_cast<int>(i + 1);
            if (!same_text(wa.order_key(n), desc_.indexes[i].key)) return true;
            if (!desc_.indexes[i].for_cond.empty() && !same_text(wa.order_for(n), desc_.indexes[i].for_cond))
                return true;
        }
        return false;
    }

    // `note` follows the table's name in the message.
    std::optional<Failure> rebuild_indexes(std::string_view note) {
        auto f = build_indexes(target_, alias_, desc_, folder_, dbf_path_);
        if (f) f->text = "Błąd tworzenia indeksów zbioru "_cp + dbf_path_ + std::string(note) + ";";
        return f;
    }
    std::optional<Failure> reopen_indexes(std::string_view note) {
        if (auto e = open_indexes(ws_.area(target_), index_paths_))
            return Failure{"Błąd otwierania indeksów zbioru "_cp + dbf_path_ + std::string(note) + ";", e};
        return std::nullopt;
    }

    // Success: the table stays open unless the mode asks to close it again (C).
    bool done() {
        show_notes();
        if (m_.C) ws_.close(target_);
        ui_.restore_status(saved_row_);
        return true;
    }

    // The person declined the upgrade: nothing stays open, no error is reported.
    bool give_up() {
        if (!alias_.empty() && ws_.area_of(alias_)) ws_.close(ws_.area_of(alias_));
        ws_.close(target_);
        ui_.restore_status(saved_row_);
        return false;
    }

    // A failure: its message (unless the mode asks for none), the area closed, BLAD set.
    bool fail(Failure f) {
        show_notes();
        if (f.error) names_.fix(*f.error);
        if ((!f.text.empty() || f.error) && !m_.E) ui_.ask(failure_box_text(f), {"   Naciśnij ENTER lub ESC   "_cp});
        ws_.close(target_);
        if (rt::Value* blad = rt::memvars().find("BLAD")) *blad = rt::Value::integer(1);
        ui_.restore_status(saved_row_);
        return false;
    }

    Workspace& ws_ = Workspace::instance();
    OpenerUi& ui_ = opener_ui();
    CatalogState& st_ = catalog_state();
    const Mode m_;
    const int target_;
    // A copy: what a callback does to the catalogue cannot change this open.
    const Descriptor desc_;
    const std::string folder_, dbf_path_, alias_;
    std::vector<std::string> index_paths_;
    PathNames names_;
    const std::string saved_row_;
    bool exclusive_ = false;
    bool is_new_ = false;     // created or upgraded here: its indexes are built
    bool confirmed_ = false;  // the structure was compared and found right (or made right)
    bool declined_ = false;
    std::vector<std::string> notes_;  // the table layer's notes during this open
};

// The work area of a descriptor: its id, or in the dynamic open mode the area the id is mapped to (a free one is
// mapped when none is yet). The descriptor's id becomes that area.
std::optional<int> area_for(Descriptor& d) {
    int target = d.id;
    if (catalog_state().dynamic) {
        auto a = SELDICTSCAN(d.id);
        if (!a) {
            a = FIRSTWORKAREA();
            SELDICTPUT(d.id, *a, d.dbf);
        }
        target = *a;
        d.id = target;
    }
    if (target < 1 || target > rt::dbf::kMaxAreas) return std::nullopt;
    return target;
}

bool refuse_unknown(const Mode& m) {
    if (!m.E) opener_ui().ask("Próba otwarcia nieznanego zbioru !"_cp, {"Naciśnij ENTER lub ESC"_cp});
    return false;
}

}  // namespace

bool DBFOPEN(const std::optional<Descriptor>& d, std::string_view mode) {
    if (!d) return refuse_unknown(parse_mode(mode));
    Descriptor copy = *d;
    return DBFOPEN(copy, mode);
}

bool DBFOPEN(Descriptor& d, std::string_view mode_text) {
    RT_PROC("DBFOPEN");
    Mode m = parse_mode(mode_text);
    auto target = area_for(d);
    if (!target) return refuse_unknown(m);
    return TableOpen(d, m, *target).run();
}

bool DBFOPENALL(std::vector<Descriptor>& ds, std::string_view mode) {
    for (auto& d : ds)
        if (!DBFOPEN(d, mode)) return false;
    return true;
}

bool KELPOPEN(int id, const std::optional<std::string>& alias, std::string_view mode,
              const std::optional<ReplacementNames>& names, const std::optional<std::string>& folder) {
    RT_PROC("KELPOPEN");
    OpenerUi& ui = opener_ui();
    const std::string row = ui.save_status();
    auto d = KELPFILE(id);
    bool ok = false;
    if (!d) {
        ok = DBFOPEN(std::optional<Descriptor>{}, mode);
    } else {
        KELPPREPARE(*d, alias, names, folder);
        ok = DBFOPEN(*d, mode);
    }
    ui.restore_status(row);
    return ok;
}

bool tables_free(const std::vector<int>& ids) {
    for (int id : ids) {
        auto d = KELPFILE(id);
        if (!d) continue;
        KELPPREPARE(*d);
        try {
            rt::ProtectedSection guard;
            const std::string path = dbf_path_of(*d);
            if (!rt::fs::file_exists(path)) continue;
            (void)rt::dbf::hold_exclusive(native(path));
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

bool KELPOPENALL(const std::vector<int>& ids, std::string_view mode) {
    RT_PROC("KELPOPENALL");
    std::string m = std::string(mode) + "O";
    std::vector<Descriptor> ds;
    std::size_t handles = 0;
    for (int id : ids) {
        auto d = KELPFILE(id);
        if (!d) continue;
        KELPPREPARE(*d);
        handles += 2 + d->indexes.size();
        ds.push_back(std::move(*d));
    }
    if (ds.empty()) return false;  // nothing to open: a retry could never succeed
    if (!CAN_OPEN(static_cast<int>(handles))) {
        std::set<int> keep{500};
        for (const auto& d : ds) keep.insert(d.id);
        Workspace& ws = Workspace::instance();
        for (int a = 4; a <= 501; ++a)
            if (!keep.count(a) && ws.area(a).used()) ws.close(a);
    }
    for (;;) {
        std::vector<Descriptor> attempt = ds;
        if (DBFOPENALL(attempt, m)) return true;
        if (opener_ui().ask("Niepoprawne otwarcie zbiorów danych!;;Ponowić próbę?"_cp, {"Tak"_cp, "Nie"_cp}) != 1)
            return false;
    }
}

void KELPCLOSE(const IdOrAlias& what) {
    RT_PROC("KELPCLOSE");
    Workspace& ws = Workspace::instance();
    if (const int* id = std::get_if<int>(&what)) {
        // Also in the static mode: a table opened while the mode was dynamic is in the map, not in area `id`,
        // and its entry would outlive it.
        if (auto e = SELDICTREMOVE(*id)) {
            ws.close(e->area);
            return;
        }
        if (*id >= 1 && *id <= rt::dbf::kMaxAreas && ws.area(*id).used()) ws.close(*id);
        return;
    }
    int a = ws.area_of(rt::upper(rt::fmt::alltrim(std::get<std::string>(what))));
    if (a != 0) ws.close(a);
}

void KELPCLOSEALL(const std::vector<IdOrAlias>& what) {
    for (const auto& w : what) KELPCLOSE(w);
}

void DBCLOSEANY() {
    Workspace& ws = Workspace::instance();
    for (int a = 1; a <= rt::dbf::kMaxAreas; ++a)
        if (a != 1 && a != 3 && a != 500 && ws.area(a).used()) ws.close(a);
    SELDICTINIT();
}

void ERASECHECKED() {
    for (auto& s : catalog_state().checked) s.clear();
}

std::optional<std::string> ERRRETFILE(int area) {
    if (area < 1 || area > 511) return std::nullopt;
    const std::string& s = catalog_state().checked[static_cast<std::size_t>(area)];
    if (s.empty()) return std::nullopt;
    return s;
}

// ---------------------------------------------------------------- folder marker

namespace {

std::string marker_of(const std::string& folder) { return std::string(rt::fmt::alltrim(folder + "PATHLOCK.$$$")); }

// Temporary names ("$<pid>_<n>.LCK") left by a process killed before it linked its marker into place. One is
// removed only when its process is gone and nobody holds it: a running maker's (its id still runs) is never
// touched, so a marker being made now is never locked away from its maker.
void remove_stale_marker_temps(const std::string& dir) {
    std::error_code ec;
    rt::fs::Resolved d = rt::fs::resolve(dir.empty() ? std::string(".\\") : dir, ec);
    if (ec || !d.is_dir) return;
    for (const auto& entry : std::filesystem::directory_iterator(d.native, ec)) {
        const std::string name = entry.path().filename().string();
        const std::optional<long> pid = rt::fs::temp_name_pid(name);
        if (!pid || rt::upper(name.substr(name.size() - 4)) != ".LCK" || *pid == ::getpid() ||
            rt::fs::process_runs(*pid))
            continue;
        rt::fs::remove_if_unheld(entry.path());
    }
}

}  // namespace

// The marker appears already locked: it is made and locked under a name of its own, then linked into place (or
// renamed over a marker nobody holds), so no other station ever sees it unheld while its holder believes it holds it.
bool LOCKPATH(const std::string& folder, PathLock& info) {
    const std::string path = marker_of(folder);
    const std::string dir = path.substr(0, path.size() - std::string_view("PATHLOCK.$$$").size());
    remove_stale_marker_temps(dir);
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::error_code ec;
        rt::fs::Resolved target = rt::fs::resolve(path, ec);
        if (ec) return false;
        rt::fs::TempFile mine = rt::fs::make_temp_file(dir, "$", ".LCK", ec);
        if (ec || ::flock(mine.fd().get(), LOCK_EX | LOCK_NB) != 0) return false;
        if (::link(mine.native().c_str(), target.native.c_str()) == 0) {
            info.fd = std::move(mine.fd());
            info.path = path;
            mine.remove();  // the temporary name only; the marker stays
            return true;
        }
        if (errno != EEXIST) return false;
        // A marker is there: held by someone (busy), or left behind by a process that ended (taken over).
        rt::fs::Fd old(::open(target.native.c_str(), O_RDONLY | O_CLOEXEC));
        if (!old) continue;  // gone meanwhile
        if (::flock(old.get(), LOCK_EX | LOCK_NB) != 0) return false;
        if (!rt::fs::is_at(old.get(), target.native)) continue;  // replaced meanwhile
        // Holding the old one's lock, nobody else can replace or delete it: put ours in its place.
        if (::rename(mine.native().c_str(), target.native.c_str()) != 0) return false;
        info.fd = std::move(mine.fd());
        info.path = path;
        mine.keep();
        return true;
    }
    return false;
}

// Deleted while still locked, so the name never points at an unheld marker of ours that another station could
// take over and we then delete.
void UNLOCKPATH(PathLock& info) {
    if (!info.fd) return;
    std::error_code ec;
    rt::fs::Resolved r = rt::fs::resolve(info.path, ec);
    if (!ec && r.exists && rt::fs::is_at(info.fd.get(), r.native)) ::unlink(r.native.c_str());
    info.fd.close();
}

bool ISPATHFREE(const std::string& folder) {
    const std::string path = marker_of(folder);
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::error_code ec;
        rt::fs::Resolved r = rt::fs::resolve(path, ec);
        if (ec) return false;
        if (!r.exists) return true;
        rt::fs::Fd fd(::open(r.native.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd) {
            if (errno == ENOENT) continue;
            return false;
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;  // the archive holds it
        // Left behind by an archive that stopped: delete exactly the file we locked, if it is still the marker.
        if (!rt::fs::is_at(fd.get(), r.native)) continue;
        return ::unlink(r.native.c_str()) == 0 || errno == ENOENT;
    }
    return false;
}

std::uintmax_t DISKFREE(std::string_view path) {
    std::string where = ".";
    if (path.size() >= 2 && path[1] == ':') where = std::string(1, path[0]) + ":\\";
    std::error_code ec;
    auto n = rt::fs::free_space(where, ec);
    return ec ? 0 : n;
}

std::uintmax_t FILESIZE(std::string_view mask) {
    std::error_code ec;
    std::uintmax_t sum = 0;
    for (const auto& e : rt::fs::list_dir(mask, {}, ec)) sum += e.size;
    return sum;
}

namespace {

const rt::StateReset upgrade_ops_reset("catalog: upgrade file operations", [] { set_upgrade_file_ops({}); });

}  // namespace

}  // namespace hr
