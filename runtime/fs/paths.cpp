/*
 * Turns Windows paths in code page 852 into Linux paths and back, through a map from drive letters
 * to folders. resolve() works in two steps: make_plan() parses the text into a base folder and
 * components, then resolve_plan() walks them on disk, finding names whatever their case. The way
 * back uses locate(), which finds the drive whose folder holds a Linux path. The map is built from
 * the environment on first use, guarded by a mutex and kept until it is set or reset. Relative
 * paths start from the process's current folder, which change_dir() moves.
 */
#include "runtime/fs/paths.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "runtime/fs/internal.hpp"
#include "runtime/fs/winpath.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"

namespace stdfs = std::filesystem;

namespace rt::fs {

namespace detail {

void throw_error(Status st, std::string_view operation, std::string_view file) {
    throw FsError(st.dos, operation, file, st.err);
}

void set_error(std::error_code& ec, Status st) {
    if (st)
        ec = make_dos_error(st.dos);
    else
        ec.clear();
}

namespace {

// From 0x20 to 0x7E a code page 852 byte and its UTF-8 form are the same, so such names need no
// conversion. Control codes and 0x7F take the converting way.
bool plain_ascii(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c >= 0x7F) return false;
    return true;
}

// Characters Windows refuses in a name (the drive colon is taken off before components are checked).
bool valid_name_char(unsigned char c) {
    if (c < 0x20) return false;
    switch (c) {
        case '*':
        case '?':
        case '<':
        case '>':
        case '|':
        case '"':
        case ':':
        case '\\':
        case '/': return false;
        default: return true;
    }
}

bool valid_name(std::string_view name) {
    if (name.empty() || name.back() == ' ' || name.back() == '.') return false;
    for (unsigned char c : name)
        if (!valid_name_char(c)) return false;
    return true;
}

}  // namespace

std::string to_disk_name(std::string_view cp852) {
    if (plain_ascii(cp852)) return std::string(cp852);
    return cp852_to_utf8(cp852);
}

std::optional<std::string> from_disk_name(std::string_view disk) {
    std::string name;
    if (plain_ascii(disk)) {
        name = std::string(disk);
    } else {
        std::size_t unmapped = 0;
        name = utf8_to_cp852(disk, '?', &unmapped);
        // Control pictures and other look-alikes convert, but back to different bytes: not nameable.
        if (unmapped != 0 || cp852_to_utf8(name) != disk) return std::nullopt;
    }
    // Linux allows names such as "A?B" or "NAME.", but make_plan() refuses the first and cuts the
    // second to "NAME", so no Windows path could lead back to them.
    if (name == "." || name == ".." || !valid_name(name)) return std::nullopt;
    return name;
}

}  // namespace detail

// ---- drive map -------------------------------------------------------------------------------------------------

namespace {

std::mutex g_map_mutex;
std::optional<DriveMap> g_map;

char upper_letter(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return c;
    throw std::invalid_argument(std::string("not a drive letter: ") + c);
}

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

DriveMap& current_map_locked() {
    // The caller holds g_map_mutex, and default_drive_map() takes g_name_mutex inside it, so code
    // holding g_name_mutex must not ask for the map. If building throws, g_map stays empty and the
    // next call tries again.
    if (!g_map) g_map = default_drive_map();
    return *g_map;
}

// Absolute, normalised, without a trailing separator: drive folders are compared and walked up to.
stdfs::path clean_folder(const stdfs::path& p) {
    stdfs::path c = stdfs::absolute(p).lexically_normal();
    // "/srv/C/" keeps its trailing separator when normalised and has an empty file name; its
    // parent is "/srv/C". "/" has no relative part and stays as it is.
    if (!c.has_filename() && c.has_relative_path()) c = c.parent_path();
    return c;
}

stdfs::path folder_of(const DriveMap& m, char letter) {
    // A drive without an entry lies in the root under its letter: with the root "/srv/x", D is
    // "/srv/x/D".
    auto it = m.drives.find(letter);
    return it != m.drives.end() ? it->second : m.root / std::string(1, letter);
}

}  // namespace

namespace {
std::mutex g_name_mutex;
std::string& name_slot() {
    static std::string name = "xbase";
    return name;
}
}  // namespace

// Call this before the map is first built: a map already there keeps the root worked out from the
// old name until it is reset.
void set_program_name(std::string name) {
    std::lock_guard lock(g_name_mutex);
    name_slot() = std::move(name);
}

std::string program_name() {
    std::lock_guard lock(g_name_mutex);
    return name_slot();
}

std::string program_env(std::string_view what) {
    // With the name "xbase", "ROOT" gives "XBASE_ROOT".
    std::string v = program_name();
    for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return v + "_" + std::string(what);
}

DriveMap default_drive_map() {
    DriveMap m;
    const std::string name = program_name();
    // env() treats a variable set to nothing as unset, so an empty one falls through to the next
    // choice, as does a relative XDG_DATA_HOME.
    if (const char* r = env(program_env("ROOT").c_str()))
        m.root = r;
    else if (const char* x = env("XDG_DATA_HOME"); x && x[0] == '/')
        m.root = stdfs::path(x) / name / "root";
    else if (const char* h = env("HOME"))
        m.root = stdfs::path(h) / ".local" / "share" / name / "root";
    else
        // A shared folder such as /tmp could be made first by another local user: no guess.
        throw std::runtime_error("brak katalogu instalacji: ustaw zmienną " + program_env("ROOT") +
                                 " (albo HOME lub XDG_DATA_HOME)");
    m.root = clean_folder(m.root);
    return m;
}

DriveMap drive_map() {
    std::lock_guard lock(g_map_mutex);
    return current_map_locked();
}

void set_drive_map(DriveMap map) {
    if (map.root.empty()) throw std::invalid_argument("the drive root may not be empty");
    // The new map is built whole before the lock is taken, so a bad letter or an empty folder
    // throws with the old map still in force.
    DriveMap m;
    m.root = clean_folder(map.root);
    m.default_drive = upper_letter(map.default_drive);
    for (auto& [letter, folder] : map.drives) {
        if (folder.empty()) throw std::invalid_argument("empty folder for drive " + std::string(1, letter));
        m.drives[upper_letter(letter)] = clean_folder(folder);
    }
    std::lock_guard lock(g_map_mutex);
    g_map = std::move(m);
}

void reset_drive_map() {
    std::lock_guard lock(g_map_mutex);
    // The next use builds the map from the environment again, so folders given by set_root() or
    // set_drive_map() are forgotten.
    g_map.reset();
}

void set_root(const stdfs::path& root) {
    DriveMap m = drive_map();
    m.root = root;
    set_drive_map(std::move(m));
}

stdfs::path drive_folder(char letter) {
    char l = upper_letter(letter);
    std::lock_guard lock(g_map_mutex);
    return folder_of(current_map_locked(), l);
}

// ---- where a Linux path lies -----------------------------------------------------------------------------------

namespace {

struct Location {
    char drive;
    stdfs::path folder;            // the drive's folder
    std::vector<std::string> rel;  // components below it, as on disk
};

// When `p` is `base` or below it (component by component), the components below.
std::optional<std::vector<std::string>> below(const stdfs::path& p, const stdfs::path& base) {
    // Whole components are compared, so "/srv/data2" is not below "/srv/data". When p equals base,
    // the result is an empty list, not nullopt.
    auto pi = p.begin();
    for (auto bi = base.begin(); bi != base.end(); ++bi, ++pi) {
        if (bi->empty()) continue;  // a trailing separator of base
        if (pi == p.end() || *pi != *bi) return std::nullopt;
    }
    std::vector<std::string> rel;
    for (; pi != p.end(); ++pi)
        if (!pi->empty()) rel.push_back(pi->string());
    return rel;
}

stdfs::path canonical_or_same(const stdfs::path& p) {
    std::error_code ec;
    // Links are resolved in the part that exists and the rest is kept, so p may be missing. Mapped
    // folders need this because getcwd() gives a path free of links, which would not compare equal
    // to one going through a link.
    auto c = stdfs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

// `p` must be absolute and canonical.
std::optional<Location> locate(const stdfs::path& p) {
    DriveMap m = drive_map();
    std::optional<Location> best;
    std::size_t best_depth = 0;
    for (auto& [letter, folder] : m.drives) {
        auto f = canonical_or_same(folder);
        if (auto rel = below(p, f)) {
            std::size_t depth = std::distance(f.begin(), f.end());
            // Mapped folders may lie inside one another: with C at "/d" and E at "/d/e", "/d/e/x"
            // belongs to E, the deeper one.
            if (!best || depth > best_depth) {
                best = Location{letter, f, *rel};
                best_depth = depth;
            }
        }
    }
    if (best) return best;
    auto root = canonical_or_same(m.root);
    if (auto rel = below(p, root); rel && !rel->empty()) {
        const std::string& d = rel->front();
        // Below the root only a folder named by a single capital letter is a drive. A letter with
        // its own entry in the map is left out, since that drive's folder is the mapped one.
        if (d.size() == 1 && d[0] >= 'A' && d[0] <= 'Z' && !m.drives.count(d[0])) {
            Location loc{d[0], root / d, {}};
            loc.rel.assign(rel->begin() + 1, rel->end());
            return loc;
        }
    }
    return std::nullopt;
}

bool getcwd_path(stdfs::path& out, int& err) {
    std::string buf(256, '\0');
    for (;;) {
        if (::getcwd(buf.data(), buf.size())) {
            out = buf.c_str();
            return true;
        }
        // ERANGE only means the buffer is too short, so it is doubled and the call repeated.
        if (errno != ERANGE) {
            err = errno;
            return false;
        }
        buf.resize(buf.size() * 2);
    }
}

}  // namespace

// ---- parsing and resolution ------------------------------------------------------------------------------------

namespace detail {

Status make_plan(std::string_view win, Plan& out) {
    out = Plan{};
    while (!win.empty() && win.back() == ' ') win.remove_suffix(1);
    // System calls end a path at the first NUL, so the rest of the text would be lost silently.
    if (win.find('\0') != std::string_view::npos) return {dos::invalid_name, 0};

    bool relative = false;
    auto set_drive = [&](std::optional<char> letter) {
        // The lock must end with this lambda: locate(), called further down, takes the same mutex
        // through drive_map().
        std::lock_guard lock(g_map_mutex);
        const DriveMap& m = current_map_locked();
        char d = letter ? *letter : m.default_drive;
        out.base = folder_of(m, d);
        out.base_is_drive = true;
        out.base_is_override = m.drives.count(d) != 0;
    };
    if (auto d = drive_letter(win)) {
        set_drive(d);
        // A separator after the drive makes no difference: "C:X" and "C:\X" both start at the
        // drive's folder.
        win.remove_prefix(2);
    } else if (!win.empty() && is_separator(win.front())) {
        set_drive(std::nullopt);
    } else {
        relative = true;
    }
    bool cwd_loaded = false;
    if (relative) {
        int err = 0;
        if (!getcwd_path(out.base, err)) return Status::from_errno(err);
    }

    std::size_t i = 0;
    while (i < win.size()) {
        if (is_separator(win[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < win.size() && !is_separator(win[j])) ++j;
        std::string_view raw = win.substr(i, j - i);
        i = j;
        if (raw == ".") continue;
        if (raw == "..") {
            if (out.comps.empty() && relative && !cwd_loaded) {
                // Climbing out of the current folder: it may go up to the drive folder that holds it.
                cwd_loaded = true;
                // With the current folder at "/srv/C/A/B" and C at "/srv/C", "..\X" loads the
                // literals A and B, drops B and ends as A, X. Outside the drives nothing is
                // loaded, and the ".." is refused below.
                if (auto loc = locate(out.base)) {
                    out.base = loc->folder;
                    out.base_is_drive = true;
                    for (auto& c : loc->rel) out.comps.push_back({c, true});
                }
            }
            if (out.comps.empty()) return {dos::access_denied, 0};
            // Works on the text alone: "NONE\..\X" becomes X whether or not NONE exists.
            out.comps.pop_back();
            continue;
        }
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '.')) raw.remove_suffix(1);
        // "NAME. " has become "NAME" by now; a component such as "..." has become empty and is
        // refused here.
        if (!valid_name(raw)) return {dos::invalid_name, 0};
        out.comps.push_back({std::string(raw), false});
    }
    return {};
}

Status find_entry(const stdfs::path& dir, std::string_view cp852, Lookup& result, std::string& disk_name) {
    // This stays the answer when nothing matches, so the caller can build the path the missing
    // file would have.
    disk_name = to_disk_name(cp852);
    struct stat st;
    if (::stat((dir / disk_name).c_str(), &st) == 0) {
        result = Lookup::found;
        return {};
    }
    int e = errno;
    if (e == ENOTDIR) {
        result = Lookup::not_a_folder;
        return {};
    }
    if (e != ENOENT) return Status::from_errno(e);

    // ENOENT from stat() does not say whether the folder or the name is missing; opening the
    // folder tells them apart.
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        e = errno;
        if (e == ENOTDIR || e == ENOENT) {
            result = Lookup::not_a_folder;
            return {};
        }
        return Status::from_errno(e);
    }
    const bool ascii = detail::plain_ascii(cp852);
    const std::string wanted = upper(cp852);
    std::optional<std::string> best;
    while (dirent* ent = ::readdir(d)) {
        std::string_view name = ent->d_name;
        if (name == "." || name == "..") continue;
        bool match = false;
        if (ascii) {
            if (name.size() == wanted.size() && detail::plain_ascii(name)) {
                match = true;
                for (std::size_t k = 0; k < name.size() && match; ++k)
                    match = to_upper(static_cast<unsigned char>(name[k])) == static_cast<unsigned char>(wanted[k]);
            }
        } else if (auto cp = from_disk_name(name)) {
            match = upper(*cp) == wanted;
        }
        // A Linux folder may hold several names that differ only in case. The smallest in byte
        // order wins, "Data.dbf" before "data.dbf", so the choice does not depend on the order
        // readdir() gives.
        if (match && (!best || name < *best)) best = std::string(name);
    }
    ::closedir(d);
    if (best) {
        disk_name = *best;
        result = Lookup::found;
    } else {
        result = Lookup::missing;
    }
    return {};
}

// NUL, CON, PRN, AUX, COM1-9, LPT1-9 before the first dot, any case.
std::optional<std::string> device_name(std::string_view name) {
    // "nul.txt" and "NUL .TXT" both give "NUL"; "COM0" and "COM10" are ordinary names.
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (base == "NUL" || base == "CON" || base == "PRN" || base == "AUX") return base;
    if (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' && base[3] <= '9')
        return base;
    return std::nullopt;
}

Status resolve_plan(const Plan& plan, Resolved& out) {
    out = Resolved{};
    // Only the last component is checked, and only when it came from the path text: a current
    // folder that happens to be called "con" is left alone.
    if (!plan.comps.empty() && !plan.comps.back().literal) {
        if (auto dev = device_name(plan.comps.back().name)) {
            if (*dev != "NUL") return {dos::access_denied, 0};
            out.native = "/dev/null";
            out.exists = true;
            out.parent_exists = true;
            out.device = true;
            return {};
        }
    }
    struct stat st;
    stdfs::path cur = plan.base;
    if (::stat(cur.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        // The drive (or current) folder itself is missing.
        for (auto& c : plan.comps) cur /= c.literal ? c.name : to_disk_name(c.name);
        // Not an error: native tells where the path would lie, while exists and parent_exists keep
        // the values of a fresh Resolved.
        out.native = cur;
        return {};
    }
    for (std::size_t k = 0; k < plan.comps.size(); ++k) {
        const Component& c = plan.comps[k];
        if (c.literal) {
            // A literal may have no code page 852 form, so it is joined as it stands, without a
            // look-up.
            cur /= c.name;
            continue;
        }
        Lookup found;
        std::string disk;
        if (Status s = find_entry(cur, c.name, found, disk)) return s;
        cur /= disk;
        if (found != Lookup::found) {
            // There is no folder to search from here on. Literals are only loaded into an empty
            // list and so come first; the components left here are all code page 852 names.
            for (std::size_t r = k + 1; r < plan.comps.size(); ++r) cur /= to_disk_name(plan.comps[r].name);
            out.native = cur;
            // For "A\B\C" with B missing, k is 1 and this is false; with only C missing, k is 2
            // and it is true. A file standing where a folder is needed gives not_a_folder, hence
            // false.
            out.parent_exists = found == Lookup::missing && k + 1 == plan.comps.size();
            return {};
        }
    }
    out.native = cur;
    out.parent_exists = true;
    // Finding the last name does not settle this: the scan in find_entry() also reports a dangling
    // link, which counts as not existing here.
    if (::stat(cur.c_str(), &st) == 0) {
        out.exists = true;
        out.is_dir = S_ISDIR(st.st_mode);
    }
    return {};
}

}  // namespace detail

int Resolved::missing_code() const { return parent_exists ? dos::file_not_found : dos::path_not_found; }

Resolved resolve(std::string_view win_path, std::error_code& ec) {
    detail::Plan plan;
    Resolved r;
    detail::Status st = detail::make_plan(win_path, plan);
    if (!st) st = detail::resolve_plan(plan, r);
    detail::set_error(ec, st);
    // After a failure the caller gets a blank result, not one half filled in.
    return st ? Resolved{} : r;
}

Resolved resolve(std::string_view win_path) {
    detail::Plan plan;
    Resolved r;
    detail::Status st = detail::make_plan(win_path, plan);
    if (!st) st = detail::resolve_plan(plan, r);
    if (st) detail::throw_error(st, "resolve", win_path);
    return r;
}

stdfs::path native_path(std::string_view win_path) { return resolve(win_path).native; }

std::optional<std::string> device_of(std::string_view win_path) {
    detail::Plan plan;
    // The plan is not resolved, so "PRN" or "COM1", which resolve() refuses, are still reported
    // here. A path that cannot be parsed counts as no device.
    if (detail::make_plan(win_path, plan) || plan.comps.empty() || plan.comps.back().literal) return std::nullopt;
    return detail::device_name(plan.comps.back().name);
}

std::optional<std::string> windows_path(const stdfs::path& native) {
    std::error_code ec;
    auto abs = stdfs::absolute(native, ec);
    if (ec) return std::nullopt;
    // Links are resolved first, so a link on a drive that leads outside the drives gives nullopt.
    auto loc = locate(canonical_or_same(abs));
    if (!loc) return std::nullopt;
    std::string s(1, loc->drive);
    s += ":\\";
    for (std::size_t k = 0; k < loc->rel.size(); ++k) {
        // One component without a usable code page 852 form makes the whole path unnameable. With
        // C at "/srv/C", "/srv/C/A/B" gives "C:\A\B" and the drive folder itself "C:\".
        auto name = detail::from_disk_name(loc->rel[k]);
        if (!name) return std::nullopt;
        if (k) s += '\\';
        s += *name;
    }
    return s;
}

std::optional<std::string> current_dir() {
    stdfs::path cwd;
    int err = 0;
    if (!getcwd_path(cwd, err)) return std::nullopt;
    return windows_path(cwd);
}

char current_drive() {
    stdfs::path cwd;
    int err = 0;
    // getcwd() already gives the canonical path locate() asks for. Outside the drives, or when the
    // current folder cannot be read, the default drive is the answer.
    if (getcwd_path(cwd, err))
        if (auto loc = locate(cwd)) return loc->drive;
    return drive_map().default_drive;
}

bool change_dir(std::string_view win_path, std::error_code& ec) {
    Resolved r = resolve(win_path, ec);
    if (ec) return false;
    if (!r.exists || !r.is_dir) {
        ec = make_dos_error(dos::path_not_found);
        return false;
    }
    // The current folder belongs to the whole process, so this also moves the start of relative
    // paths used by other threads.
    if (::chdir(r.native.c_str()) != 0) {
        detail::set_error(ec, detail::Status::from_errno(errno));
        return false;
    }
    ec.clear();
    return true;
}

void change_dir(std::string_view win_path) {
    Resolved r = resolve(win_path);
    if (!r.exists || !r.is_dir) detail::throw_error({dos::path_not_found, 0}, "chdir", win_path);
    if (::chdir(r.native.c_str()) != 0) detail::throw_error(detail::Status::from_errno(errno), "chdir", win_path);
}

namespace {

const rt::StateReset drive_map_reset("runtime: drive map", reset_drive_map, rt::ResetStage::Runtime);

}  // namespace

}  // namespace rt::fs
