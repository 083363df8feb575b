/*
 * Gives the archive runs their access to files and folders: mapping Windows paths, opening a file
 * under an exclusive lock, closing this process's own tables, holding folder markers and listing
 * drives. Failures of opening come back as DOS codes, so that the callers can show them and offer
 * another try.
 */
#include <cerrno>
#include <filesystem>

#include "archive/archive.hpp"
#include "archive/archive_internal.hpp"
#include "runtime/dbf/error.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "startup/datasets/paths.hpp"
#include "startup/errors/errorsys.hpp"

namespace hr::arc {

using rt::operator""_cp;

std::string error_text(int code) { return ERRDOSDESC(code); }

std::string native_of(const std::string& win_path) {
    std::error_code ec;
    rt::fs::Resolved r = rt::fs::resolve(win_path, ec);
    return ec ? std::string() : r.native.string();
}

int open_locked(const std::string& win_path, rt::dbf::OsFile& out) {
    std::error_code ec;
    rt::fs::Resolved r = rt::fs::resolve(win_path, ec);
    if (ec) return rt::fs::dos_code(ec);
    if (!r.exists) return r.missing_code();
    if (r.is_dir) return rt::fs::dos::access_denied;
    try {
        rt::ProtectedSection guard;
        out = rt::dbf::OsFile::open(r.native.string(), false);
    } catch (const rt::dbf::DbError& e) {
        return e.os_code() != 0 ? e.os_code() : rt::fs::dos::access_denied;
    }
    // The lock is only tried, never waited for. On failure the file is closed again, so `out`
    // holds an open file only when the result is 0; the lock then lasts as long as that file stays
    // open.
    if (!out.try_flock(true)) {
        out.close();
        return rt::fs::dos::sharing_violation;
    }
    return 0;
}

void close_tables_in(const std::string& folder) {
    const std::string dir = native_of(folder_prefix(folder).empty() ? std::string(".\\") : folder_prefix(folder));
    if (dir.empty()) return;
    rt::dbf::Workspace& ws = rt::dbf::Workspace::instance();
    for (int n = 1; n <= 512; ++n) {
        rt::dbf::WorkArea& wa = ws.area(n);
        if (!wa.used()) continue;
        std::error_code ec;
        // Compares the directories themselves and not their spelling, so a table opened through
        // another path to the same folder is found too. An error in the comparison counts as no
        // match and leaves the table open.
        if (std::filesystem::equivalent(std::filesystem::path(wa.table().path()).parent_path(), dir, ec)) ws.close(n);
    }
}

std::string folder_prefix(const std::string& folder) {
    const std::string f(rt::fmt::alltrim(folder));
    return f.empty() ? f : PATHSLASH(f);
}

// The canonical path is the key, so two groups whose folders are spelled differently but are the
// same directory share one marker.
std::string Markers::key(const std::string& folder) {
    const std::string n = native_of(folder_prefix(folder).empty() ? std::string(".\\") : folder_prefix(folder));
    std::error_code ec;
    const auto canon = std::filesystem::weakly_canonical(n, ec);
    return ec ? n : canon.string();
}

bool Markers::take(const std::string& folder) {
    if (held(folder)) return true;
    PathLock lock;
    if (!LOCKPATH(folder_prefix(folder), lock)) return false;
    held_.emplace(key(folder), std::move(lock));
    return true;
}

void Markers::release() {
    // Clearing the map makes a repeated call harmless: the destructor finds nothing left after an
    // explicit release.
    for (auto& [k, lock] : held_) UNLOCKPATH(lock);
    held_.clear();
}

std::vector<std::string> drive_entries() {
    std::vector<std::string> out;
    for (char d = 'A'; d <= 'Z'; ++d) {
        const std::string letter(1, d);
        if (ISREADABLE(letter))
            out.push_back(letter + ":");
        else if (d <= 'B')
            out.push_back(letter + ": Nie gotowy!"_cp);
    }
    return out;
}

}  // namespace hr::arc
