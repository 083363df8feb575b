/*
 * Carries out file and folder operations on Linux for callers that pass Windows paths. A public
 * form wraps one `do_` function in a lambda; that function maps the path to a native one, checks
 * what was found there, makes the system calls and hands back a Status, which the wrapper turns
 * into an exception or an error_code. The checks rest on a lookup made earlier, so the system call
 * that follows may still fail and its errno is translated as well. Fd and TempFile own what was
 * opened or created, and a process-wide counter keeps temporary names apart.
 */
#include "runtime/fs/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "runtime/fs/fault.hpp"
#include "runtime/fs/file_tail.hpp"
#include "runtime/fs/internal.hpp"
#include "runtime/fs/mask.hpp"
#include "runtime/fs/permissions.hpp"
#include "runtime/fs/winpath.hpp"
#include "runtime/text/codepage.hpp"

namespace stdfs = std::filesystem;

namespace rt::fs {

// The gate is asked once for the whole buffer, so a call counts as one change however many short
// writes it takes. A skipped write returns true with nothing written, and a failed one returns
// false with the errno the gate set.
bool write_all(int fd, std::string_view bytes) {
    if (auto g = fault::write(fd, -1, bytes.data(), bytes.size()); g != fault::Go::ahead) return g == fault::Go::skip;
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A short write leaves the rest in the view: if 4096 of 10000 bytes went out, the next
        // round offers the remaining 5904.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

using detail::Status;

namespace {

Status errno_status() { return Status::from_errno(errno); }

// The plan stays beside the resolved path because some operations need what only it holds: its
// components, to tell a drive's own folder and to spell a new name, and the base where a climb
// must stop.
struct Target {
    detail::Plan plan;
    Resolved r;
};

// A Status tests true when it holds a failure, so `if (Status s = ...) return s;` passes errors up
// throughout, and an empty Status means success.
Status resolve_target(std::string_view win, Target& t) {
    if (Status s = detail::make_plan(win, t.plan)) return s;
    return detail::resolve_plan(t.plan, t.r);
}

// Runs `op` (which returns a Status), turning a failure into FsError or an error_code.
template <class Op>
void run_throwing(std::string_view operation, std::string_view file, Op&& op) {
    if (Status s = op()) detail::throw_error(s, operation, file);
}
// With two paths the exception has to name the right one: a failure that went through on_target()
// is reported with `to`, any other with `from`.
template <class Op>
void run_throwing2(std::string_view operation, std::string_view from, std::string_view to, Op&& op) {
    if (Status s = op()) detail::throw_error(s, operation, s.about_target ? to : from);
}
Status on_target(Status s) {
    s.about_target = true;
    return s;
}
// Returns true on success, the opposite sense of the Status itself. It catches nothing, so an
// exception such as bad_alloc thrown inside `op` still reaches the caller.
template <class Op>
bool run_ec(std::error_code& ec, Op&& op) {
    Status s = op();
    detail::set_error(ec, s);
    return !s;
}

// Device and inode together identify a file, whatever names lead to it. stat() follows links, and
// if either path cannot be examined the answer is false.
bool same_file(const stdfs::path& a, const stdfs::path& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The system's rename and unlink, through the fault gate.
int rename_any(const stdfs::path& from, const stdfs::path& to) {
    // A skipped change returns 0, so the caller goes on as if the rename had been made; a refused
    // one returns -1 with errno set, just like the system call.
    if (auto g = fault::change(fault::Kind::name); g != fault::Go::ahead) return g == fault::Go::skip ? 0 : -1;
    return ::rename(from.c_str(), to.c_str());
}
int unlink_file(const stdfs::path& p) { return fault::unlink(p.c_str()) ? 0 : -1; }

// rename() that never replaces: renameat2(RENAME_NOREPLACE), or, on file systems without it, a check first.
int rename_noreplace(const stdfs::path& from, const stdfs::path& to) {
    if (auto g = fault::change(fault::Kind::name); g != fault::Go::ahead) return g == fault::Go::skip ? 0 : -1;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Only these errors mean that the flag or the call is not supported here. Anything else,
    // EEXIST above all, is the real answer and must not lead to the plain rename below, which
    // would replace the target.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
    struct stat st;
    // lstat() rather than stat(), so that a dangling link also counts as a name already taken.
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

// Atomic, so that threads making temporary files at the same time draw different numbers; the
// process id in the name separates processes.
std::atomic<unsigned long> g_temp_counter{0};

// The counter is raised before use, so the first number is 1: prefix "$", process 1234 and
// extension ".TMP" give "$1234_1.TMP". temp_name_pid() reads this form back, so the two must
// change together.
std::string temp_name(std::string_view prefix, std::string_view extension) {
    std::string name(prefix);
    name += std::to_string(::getpid());
    name += '_';
    name += std::to_string(++g_temp_counter);
    name += extension;
    return name;
}

// Keeps a caller's prefix or extension from turning the name into a path, a drive or a mask. An
// empty part is accepted.
bool valid_part(std::string_view s) {
    // Read as unsigned char: with a signed char, letters from 0x80 up would be negative and fail
    // the control character test.
    for (unsigned char c : s)
        if (c < 0x20 || is_separator(static_cast<char>(c)) || c == ':' || c == '*' || c == '?') return false;
    return true;
}

Status write_status(int fd, const char* p, std::size_t n) {
    return write_all(fd, std::string_view(p, n)) ? Status{} : errno_status();
}

// ---- the operations, each returning its Status --------------------------------------------------------------

Status do_open(std::string_view win, Access access, Disposition disp, Fd& out) {
    Target t;
    if (Status s = resolve_target(win, t)) return s;
    const Resolved& r = t.r;
    // Refused before anything is touched: create_always needs O_TRUNC, and POSIX leaves its effect
    // undefined together with O_RDONLY.
    if (access == Access::read && disp == Disposition::create_always) return {dos::invalid_parameter, 0};
    if (r.exists && r.is_dir) return {dos::access_denied, 0};
    if (!r.exists) {
        if (!r.parent_exists) return {dos::path_not_found, 0};
        if (disp == Disposition::open_existing) return {dos::file_not_found, 0};
    } else if (disp == Disposition::create_new) {
        return {dos::file_exists, 0};
    }
    int flags = O_CLOEXEC | (access == Access::read ? O_RDONLY : access == Access::write ? O_WRONLY : O_RDWR);
    switch (disp) {
        case Disposition::open_existing: break;
        // The lookup above has already refused an existing file; O_EXCL covers one that another
        // process creates between that lookup and the open.
        case Disposition::create_new: flags |= O_EXCL; break;
        case Disposition::create_always: flags |= O_TRUNC; break;
        case Disposition::open_always: break;
    }
    int fd = disp == Disposition::open_existing ? ::open(r.native.c_str(), flags) : create_native(r.native, flags);
    if (fd < 0) {
        // The file may have gone since the lookup, so ENOENT is told apart here by whether the
        // parent folder was found, giving code 2 or 3.
        if (errno == ENOENT) return {r.parent_exists ? dos::file_not_found : dos::path_not_found, ENOENT};
        return errno_status();
    }
    out = Fd(fd);
    return {};
}

Status do_stat(std::string_view win, struct stat& st, Resolved& r) {
    Target t;
    if (Status s = resolve_target(win, t)) return s;
    r = t.r;
    if (!r.exists) return {r.missing_code(), 0};
    if (::stat(r.native.c_str(), &st) != 0) return errno_status();
    return {};
}

Status do_list(std::string_view pattern, ListOptions opt, std::vector<DirEntry>& out) {
    out.clear();
    while (!pattern.empty() && pattern.back() == ' ') pattern.remove_suffix(1);
    std::string folder = folder_part(pattern);
    std::string mask = file_part(pattern);
    // assign(1, '*') rather than = "*": GCC 12 warns falsely (-Wrestrict) on the literal form here.
    if (mask.empty()) mask.assign(1, '*');
    // A last part of "." or ".." names a folder and is no mask, so "DATA\.." lists everything in
    // the parent of DATA.
    if (mask == "." || mask == "..") {
        folder = std::string(pattern);
        mask.assign(1, '*');
    }
    Target t;
    if (Status s = resolve_target(folder, t)) return s;
    if (!t.r.exists || !t.r.is_dir) return {dos::path_not_found, 0};

    DIR* d = ::opendir(t.r.native.c_str());
    if (!d) return errno_status();
    while (dirent* ent = ::readdir(d)) {
        auto name = detail::from_disk_name(ent->d_name);
        if (!name || !mask_match(mask, *name)) continue;
        struct stat st;
        // stat() follows links, so a link to a folder is listed as a folder and a link to a file
        // shows that file's size and time.
        if (::stat((t.r.native / ent->d_name).c_str(), &st) != 0) continue;  // dangling link
        bool is_dir = S_ISDIR(st.st_mode);
        if (is_dir ? !opt.dirs : !opt.files) continue;
        DirEntry e;
        e.name = std::move(*name);
        e.is_dir = is_dir;
        e.size = is_dir ? 0 : static_cast<std::uintmax_t>(st.st_size);
        e.modified = stamp_of(st.st_mtime);
        out.push_back(std::move(e));
    }
    ::closedir(d);
    // Upper-case keys are made once per name instead of at each comparison. Each key carries the
    // index of its entry, so `out` must stay untouched until the sort is over; only then are the
    // entries moved in key order.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) keys.emplace_back(upper(out[i].name), i);
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        // On Linux "a.dbf" and "A.DBF" can stand side by side and have equal keys. The exact names
        // then decide, so the order does not depend on what readdir() returned first: "A.DBF"
        // comes before "a.dbf".
        return out[a.second].name < out[b.second].name;
    });
    std::vector<DirEntry> sorted;
    sorted.reserve(out.size());
    for (auto& k : keys) sorted.push_back(std::move(out[k.second]));
    out = std::move(sorted);
    return {};
}

Status do_erase(std::string_view win) {
    Target t;
    if (Status s = resolve_target(win, t)) return s;
    if (!t.r.exists) {
        // A dangling link is still a name that can go.
        struct stat st;
        // lstat() sees the link itself, which the lookup reports as missing because it leads
        // nowhere.
        if (t.r.parent_exists && ::lstat(t.r.native.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            if (unlink_file(t.r.native) != 0) return errno_status();
            return {};
        }
        return {t.r.missing_code(), 0};
    }
    if (t.r.is_dir || t.r.device) return {dos::access_denied, 0};
    if (unlink_file(t.r.native) != 0) return errno_status();
    return {};
}

Status do_rename(std::string_view from, std::string_view to, Overwrite overwrite) {
    Target src, dst;
    if (Status s = resolve_target(from, src)) return s;
    // The source is judged before the target, so when both are wrong the caller hears about the
    // source.
    if (!src.r.exists) return {src.r.missing_code(), 0};
    if (src.r.device) return {dos::access_denied, 0};
    if (Status s = resolve_target(to, dst)) return on_target(s);
    if (dst.r.device) return on_target({dos::access_denied, 0});
    if (!dst.r.parent_exists) return on_target({dos::path_not_found, 0});
    if (dst.plan.comps.empty()) return on_target({dos::access_denied, 0});  // onto a drive or the current folder
    if (dst.r.exists) {
        // Renaming "a.dbf" to "A.DBF" finds the old file as its own target, which would otherwise
        // be refused as existing. The parent folders are compared too, so that a hard link to the
        // same file in another folder is not taken for a change of letters.
        if (src.r.native.parent_path() == dst.r.native.parent_path() && same_file(src.r.native, dst.r.native)) {
            // The same name in other letters: change the case in place.
            stdfs::path renamed = dst.r.native.parent_path() / detail::to_disk_name(dst.plan.comps.back().name);
            // The name is already spelled as asked. The rename below would fail with EEXIST here,
            // as it would find the file itself in the way.
            if (renamed == src.r.native) return {};
            if (rename_noreplace(src.r.native, renamed) != 0) return errno_status();
            return {};
        }
        if (overwrite == Overwrite::no) return on_target({dos::file_exists, 0});
        if (dst.r.is_dir || src.r.is_dir) return on_target({dos::access_denied, 0});
        if (rename_any(src.r.native, dst.r.native) != 0) return errno_status();
        return {};
    }
    // EEXIST here means that a target appeared after the lookup, so the failure is put down to the
    // target name.
    if (rename_noreplace(src.r.native, dst.r.native) != 0)
        return errno == EEXIST ? on_target(errno_status()) : errno_status();
    return {};
}

// Creates a new file under a unique temporary name in `dir` (a Linux folder that exists).
Status create_temp_in(const stdfs::path& dir, std::string_view prefix, std::string_view extension, int flags,
                      std::string& name, Fd& fd) {
    // Each round draws a new counter value. find_entry() rules out a name that exists in other
    // letters, which O_EXCL alone would not notice, and O_EXCL rules out one created since that
    // search. Only EEXIST is worth another try; other errors end the loop at once.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        name = temp_name(prefix, extension);
        detail::Lookup found;
        std::string disk;
        if (Status s = detail::find_entry(dir, name, found, disk)) return s;
        if (found != detail::Lookup::missing) continue;  // taken in other letters
        int f = create_native(dir / disk, flags | O_EXCL);
        if (f >= 0) {
            fd = Fd(f);
            return {};
        }
        if (errno != EEXIST) return errno_status();
    }
    return {dos::file_exists, EEXIST};
}

Status do_copy(std::string_view from, std::string_view to, Overwrite overwrite) {
    Target src, dst;
    if (Status s = resolve_target(from, src)) return s;
    if (!src.r.exists) return {src.r.missing_code(), 0};
    if (src.r.is_dir) return {dos::access_denied, 0};
    if (Status s = resolve_target(to, dst)) return on_target(s);
    if (!dst.r.parent_exists) return on_target({dos::path_not_found, 0});
    if (dst.plan.comps.empty() || dst.r.is_dir) return on_target({dos::access_denied, 0});
    if (dst.r.exists && overwrite == Overwrite::no) return on_target({dos::file_exists, 0});

    Fd in(::open(src.r.native.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) return errno_status();
    struct stat st;
    if (::fstat(in.get(), &st) != 0) return errno_status();

    // The temporary file goes into the target's own folder so that the final rename stays on one
    // file system; across two it would fail with EXDEV.
    const stdfs::path dir = dst.r.native.parent_path();
    std::string tmp_name;
    Fd out;
    if (Status s = create_temp_in(dir, "$", ".TMP", O_WRONLY, tmp_name, out)) return on_target(s);
    const stdfs::path tmp = dir / detail::to_disk_name(tmp_name);
    // The Status is built before this runs, so it keeps the errno of the real failure even if
    // close() or unlink() then changes it.
    auto fail = [&](Status s) {
        out.close();
        ::unlink(tmp.c_str());
        return s;
    };

    std::vector<char> buf(1 << 18);
    for (;;) {
        ssize_t n = ::read(in.get(), buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno_status());
        }
        if (n == 0) break;
        // Each block read is one write for the fault gate: a file of 600000 bytes read in full
        // blocks makes three, of 262144, 262144 and 75712 bytes.
        if (Status s = write_status(out.get(), buf.data(), static_cast<std::size_t>(n))) return fail(on_target(s));
    }
    // The times were taken before the first read, and are set after the last write because writing
    // would change the modification time again.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (!give_permissions(out.get(), dst.r.native) || ::futimens(out.get(), times) != 0) return fail(errno_status());
    // Closed before the rename, since close() may be the first to report a delayed write error;
    // the old target is then still in place.
    if (!out.close()) return fail(on_target(errno_status()));

    // Without leave to overwrite, the rename itself refuses a target that appeared while the copy
    // ran; the check at the start could not have seen it.
    int rc = overwrite == Overwrite::yes ? rename_any(tmp, dst.r.native) : rename_noreplace(tmp, dst.r.native);
    if (rc != 0) return fail(on_target(errno_status()));
    return {};
}

Status do_make_temp(std::string_view folder, std::string_view prefix, std::string_view extension, TempFile& out) {
    if (!valid_part(prefix) || !valid_part(extension)) return {dos::invalid_name, 0};
    Target t;
    if (Status s = resolve_target(folder, t)) return s;
    if (!t.r.exists || !t.r.is_dir) return {dos::path_not_found, 0};
    std::string name;
    Fd fd;
    if (Status s = create_temp_in(t.r.native, prefix, extension, O_RDWR, name, fd)) return s;
    // From here the TempFile owns both the descriptor and the name, and erases the file unless
    // keep() is called.
    out = TempFile(join(folder, name), t.r.native / detail::to_disk_name(name), std::move(fd));
    return {};
}

Status do_free_space(std::string_view win, std::uintmax_t& bytes) {
    Target t;
    if (Status s = resolve_target(win, t)) return s;
    // The nearest existing folder, but not above the path's own base.
    stdfs::path p = t.r.native;
    // Climbs one folder at a time: for base/A/B/C with only A present it stops at base/A. The base
    // is the last folder tried; going higher would measure a file system that does not belong to
    // the drive.
    for (;;) {
        struct stat st;
        if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) break;
        if (p == t.plan.base || !p.has_relative_path() || p.parent_path() == p) return {dos::invalid_drive, 0};
        p = p.parent_path();
    }
    struct statvfs vfs;
    if (::statvfs(p.c_str(), &vfs) != 0) return errno_status();
    // f_bavail counts the blocks open to ordinary users, without the reserve for root, in units of
    // f_frsize: 1000 blocks of 4096 bytes give 4096000.
    bytes = static_cast<std::uintmax_t>(vfs.f_bavail) * vfs.f_frsize;
    return {};
}

Status do_make_dir(std::string_view win) {
    Target t;
    if (Status s = resolve_target(win, t)) return s;
    if (t.r.exists) return {dos::file_exists, 0};
    if (!t.r.parent_exists) return {dos::path_not_found, 0};
    if (::mkdir(t.r.native.c_str(), 0777) != 0) return errno_status();
    // A separate step, since the mode given to mkdir() is cut down by the process's umask.
    give_folder_permissions(t.r.native);
    return {};
}

// Walks the plan component by component instead of resolving the path as a whole, because each
// missing folder must be made before the next one can be looked up. Folders made before a failure
// stay.
Status do_make_dirs(std::string_view win) {
    detail::Plan plan;
    if (Status s = detail::make_plan(win, plan)) return s;
    struct stat st;
    stdfs::path cur = plan.base;
    if (::stat(cur.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (!plan.base_is_drive || plan.base_is_override) return {dos::path_not_found, 0};
        std::error_code ec;
        stdfs::create_directories(cur, ec);
        if (ec) return {dos_code(ec), ec.value()};
        give_folder_permissions(cur);
    }
    for (std::size_t k = 0; k < plan.comps.size(); ++k) {
        const auto& c = plan.comps[k];
        const bool last = k + 1 == plan.comps.size();
        // A literal component is appended as it stands, with neither a search nor a mkdir().
        if (c.literal) {
            cur /= c.name;
            continue;
        }
        detail::Lookup found;
        std::string disk;
        if (Status s = detail::find_entry(cur, c.name, found, disk)) return s;
        if (found == detail::Lookup::not_a_folder) return {dos::path_not_found, 0};
        cur /= disk;
        if (found == detail::Lookup::missing) {
            // EEXIST is no failure: another process may have made the folder since the search. The
            // stat() below then checks that what stands there really is a folder.
            if (::mkdir(cur.c_str(), 0777) == 0)
                give_folder_permissions(cur);
            else if (errno != EEXIST)
                return errno_status();
        }
        if (::stat(cur.c_str(), &st) != 0) return errno_status();
        // With a file in the way at B, "A\B\C" gives 3; with a file at C it gives 80.
        if (!S_ISDIR(st.st_mode)) return {last ? dos::file_exists : dos::path_not_found, 0};
    }
    return {};
}

Status do_remove_dir(std::string_view win) {
    Target t;
    if (Status s = resolve_target(win, t)) return s;
    if (!t.r.exists) return {t.r.missing_code(), 0};
    if (!t.r.is_dir) return {dos::path_not_found, 0};
    struct stat here, there;
    // Compared by device and inode, so the current folder is recognised however the path spells
    // it. This comes before the drive test, so a drive's folder that is also the current one gives
    // 16, not 5.
    if (::stat(".", &here) == 0 && ::stat(t.r.native.c_str(), &there) == 0 && here.st_dev == there.st_dev &&
        here.st_ino == there.st_ino)
        return {dos::current_directory, 0};
    if (t.plan.comps.empty()) return {dos::access_denied, 0};  // a drive's own folder
    if (::rmdir(t.r.native.c_str()) != 0) return errno_status();
    return {};
}

}  // namespace

// ---- Fd, TempFile, stamps ------------------------------------------------------------------------------------

Fd& Fd::operator=(Fd&& o) noexcept {
    // Without this test, assigning an object to itself would close its own descriptor.
    if (this != &o) {
        close();
        fd_ = o.release();
    }
    return *this;
}

bool Fd::close() {
    if (fd_ < 0) return true;
    int rc = ::close(fd_);
    // Cleared even when close() fails: Linux has given the number back by then, and a second close
    // could hit a descriptor opened since. The destructor thus does nothing after an explicit
    // close.
    fd_ = -1;
    return rc == 0;
}

TempFile::~TempFile() {
    if (!keep_) remove();
}

TempFile::TempFile(TempFile&& o) noexcept
    : win_path_(std::move(o.win_path_)), native_(std::move(o.native_)), fd_(std::move(o.fd_)), keep_(o.keep_) {
    // A moved-from path may keep its text, and the old object's destructor would then erase the
    // file that now belongs to the new one.
    o.native_.clear();
    o.win_path_.clear();
}

TempFile& TempFile::operator=(TempFile&& o) noexcept {
    if (this != &o) {
        // The file held so far is erased before its name is overwritten; if it is to be kept, only
        // its descriptor is closed, by the assignment to fd_.
        if (!keep_) remove();
        win_path_ = std::move(o.win_path_);
        native_ = std::move(o.native_);
        fd_ = std::move(o.fd_);
        keep_ = o.keep_;
        o.native_.clear();
        o.win_path_.clear();
    }
    return *this;
}

std::string TempFile::name() const { return file_part(win_path_); }

// Works even after keep(). Clearing native_ makes a second call, such as the destructor's,
// harmless, while path() goes on giving the old name. A failed unlink is not reported.
void TempFile::remove() {
    fd_.close();
    if (!native_.empty()) fault::unlink(native_.c_str());
    native_.clear();
}

// In "$I1234_0.NTX" the digits start at index 2 and the counter at 7, so the id is the 7 - 1 - 2 =
// 4 characters "1234".
std::optional<long> temp_name_pid(std::string_view name) {
    if (name.empty() || name[0] != '$') return std::nullopt;
    std::size_t i = 1;
    while (i < name.size() && i < 3 && ((name[i] >= 'A' && name[i] <= 'Z') || (name[i] >= 'a' && name[i] <= 'z'))) ++i;
    const std::size_t digits = i;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    // At most nine digits, so that std::stol cannot overflow even a 32-bit long.
    if (i == digits || i - digits > 9 || i >= name.size() || name[i] != '_') return std::nullopt;
    const std::size_t counter = ++i;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    // The length counted from the dot is at most 4, which allows an extension of one to three
    // characters.
    if (i == counter || i >= name.size() || name[i] != '.' || i + 1 == name.size() || name.size() - i > 4)
        return std::nullopt;
    return std::stol(std::string(name.substr(digits, counter - 1 - digits)));
}

// Signal 0 sends nothing and only checks that the process can be reached. EPERM means that it
// exists but belongs to another user. Zero and negative ids are excluded because kill() would take
// them as process groups.
bool process_runs(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

bool on_network_file_system(const std::filesystem::path& native) {
    struct statfs fs {};
    // A path that cannot be examined is answered as not being on a network.
    if (::statfs(native.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969ul:      // NFS
        case 0x517Bul:      // SMB
        case 0xFF534D42ul:  // CIFS
        case 0xFE534D42ul:  // SMB2/3
            return true;
        default: return false;
    }
}

FileStamp stamp_of(std::time_t t) {
    FileStamp s;
    s.time = t;
    struct tm tm;
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1. If the
    // conversion fails, the date fields stay 0 and only `time` is set.
    if (::localtime_r(&t, &tm)) {
        s.year = tm.tm_year + 1900;
        s.month = tm.tm_mon + 1;
        s.day = tm.tm_mday;
        s.hour = tm.tm_hour;
        s.minute = tm.tm_min;
        s.second = tm.tm_sec;
    }
    return s;
}

// ---- public forms --------------------------------------------------------------------------------------------

Fd open_file(std::string_view p, Access a, Disposition d) {
    Fd fd;
    run_throwing("open", p, [&] { return do_open(p, a, d, fd); });
    return fd;
}
// On failure the returned Fd is empty and tests false.
Fd open_file(std::string_view p, Access a, Disposition d, std::error_code& ec) {
    Fd fd;
    run_ec(ec, [&] { return do_open(p, a, d, fd); });
    return fd;
}
Fd create_exclusive(std::string_view p) { return open_file(p, Access::read_write, Disposition::create_new); }
Fd create_exclusive(std::string_view p, std::error_code& ec) {
    return open_file(p, Access::read_write, Disposition::create_new, ec);
}

// The catch is needed because of noexcept: an exception leaving the function, such as bad_alloc,
// would end the program.
bool file_exists(std::string_view p) noexcept {
    try {
        std::error_code ec;
        Resolved r = resolve(p, ec);
        return !ec && r.exists && !r.is_dir;
    } catch (...) {
        return false;
    }
}

bool dir_exists(std::string_view p) noexcept {
    try {
        std::error_code ec;
        Resolved r = resolve(p, ec);
        return !ec && r.exists && r.is_dir;
    } catch (...) {
        return false;
    }
}

namespace {
Status size_of(std::string_view p, std::uintmax_t& size) {
    struct stat st;
    Resolved r;
    if (Status s = do_stat(p, st, r)) return s;
    if (S_ISDIR(st.st_mode)) return {dos::access_denied, 0};
    size = static_cast<std::uintmax_t>(st.st_size);
    return {};
}
// Unlike size_of(), this accepts folders, which have a modification time too.
Status mtime_of(std::string_view p, FileStamp& stamp) {
    struct stat st;
    Resolved r;
    if (Status s = do_stat(p, st, r)) return s;
    stamp = stamp_of(st.st_mtime);
    return {};
}
}  // namespace

std::uintmax_t file_size(std::string_view p) {
    std::uintmax_t n = 0;
    run_throwing("size", p, [&] { return size_of(p, n); });
    return n;
}
// A failure also returns 0, so only `ec` tells it from an empty file.
std::uintmax_t file_size(std::string_view p, std::error_code& ec) {
    std::uintmax_t n = 0;
    run_ec(ec, [&] { return size_of(p, n); });
    return n;
}

FileStamp modified(std::string_view p) {
    FileStamp s;
    run_throwing("stat", p, [&] { return mtime_of(p, s); });
    return s;
}
FileStamp modified(std::string_view p, std::error_code& ec) {
    FileStamp s;
    run_ec(ec, [&] { return mtime_of(p, s); });
    return s;
}

std::vector<DirEntry> list_dir(std::string_view pattern, ListOptions options) {
    std::vector<DirEntry> out;
    run_throwing("list", pattern, [&] { return do_list(pattern, options, out); });
    return out;
}
std::vector<DirEntry> list_dir(std::string_view pattern, ListOptions options, std::error_code& ec) {
    std::vector<DirEntry> out;
    if (!run_ec(ec, [&] { return do_list(pattern, options, out); })) out.clear();
    return out;
}

void erase_file(std::string_view p) {
    run_throwing("erase", p, [&] { return do_erase(p); });
}
bool erase_file(std::string_view p, std::error_code& ec) {
    return run_ec(ec, [&] { return do_erase(p); });
}

void rename_file(std::string_view from, std::string_view to, Overwrite o) {
    run_throwing2("rename", from, to, [&] { return do_rename(from, to, o); });
}
bool rename_file(std::string_view from, std::string_view to, Overwrite o, std::error_code& ec) {
    return run_ec(ec, [&] { return do_rename(from, to, o); });
}

void copy_file(std::string_view from, std::string_view to, Overwrite o) {
    run_throwing2("copy", from, to, [&] { return do_copy(from, to, o); });
}
bool copy_file(std::string_view from, std::string_view to, Overwrite o, std::error_code& ec) {
    return run_ec(ec, [&] { return do_copy(from, to, o); });
}

TempFile make_temp_file(std::string_view folder, std::string_view prefix, std::string_view extension) {
    TempFile t;
    run_throwing("create", folder, [&] { return do_make_temp(folder, prefix, extension, t); });
    return t;
}
// On failure the TempFile is empty, and with no native path its destructor erases nothing.
TempFile make_temp_file(std::string_view folder, std::string_view prefix, std::string_view extension,
                        std::error_code& ec) {
    TempFile t;
    run_ec(ec, [&] { return do_make_temp(folder, prefix, extension, t); });
    return t;
}

std::uintmax_t free_space(std::string_view p) {
    std::uintmax_t n = 0;
    run_throwing("free space", p, [&] { return do_free_space(p, n); });
    return n;
}
std::uintmax_t free_space(std::string_view p, std::error_code& ec) {
    std::uintmax_t n = 0;
    run_ec(ec, [&] { return do_free_space(p, n); });
    return n;
}

int copy_tail(int from, std::int64_t at, int to) {
    struct stat st {};
    if (::fstat(from, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    // Opening the /proc entry gives a new descriptor with its own read access and position. It
    // reaches the same file even if that was renamed or unlinked meanwhile, and the writer's
    // position in `from` does not move.
    Fd in(::open(("/proc/self/fd/" + std::to_string(from)).c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) return dos_from_errno(errno);
    char buf[65536];
    for (;;) {
        // pread() takes its offset from `at`: with 100000 bytes and a start at 30000 it reads
        // 65536, then 4464, then 0, which ends the copy. A start at or past the end copies
        // nothing.
        const ssize_t n = ::pread(in.get(), buf, sizeof buf, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return dos_from_errno(errno);
        if (n == 0) return 0;
        if (!write_all(to, std::string_view(buf, static_cast<std::size_t>(n)))) return dos_from_errno(errno);
        at += n;
    }
}

void make_dir(std::string_view p) {
    run_throwing("mkdir", p, [&] { return do_make_dir(p); });
}
bool make_dir(std::string_view p, std::error_code& ec) {
    return run_ec(ec, [&] { return do_make_dir(p); });
}
void make_dirs(std::string_view p) {
    run_throwing("mkdir", p, [&] { return do_make_dirs(p); });
}
bool make_dirs(std::string_view p, std::error_code& ec) {
    return run_ec(ec, [&] { return do_make_dirs(p); });
}
void remove_dir(std::string_view p) {
    run_throwing("rmdir", p, [&] { return do_remove_dir(p); });
}
bool remove_dir(std::string_view p, std::error_code& ec) {
    return run_ec(ec, [&] { return do_remove_dir(p); });
}

}  // namespace rt::fs
