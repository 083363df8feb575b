#include "catalog/stale_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <vector>

#include "catalog/opener.hpp"
#include "runtime/dbf/update_log.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/lock_file.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"

namespace hr {

namespace {

namespace stdfs = std::filesystem;

std::string upper_ext(const stdfs::path& p) {
    std::string e = p.extension().string();
    for (char& c : e)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return e;
}

// "<file>.LCK": a lock file of a shared file (lock_file.hpp); "$..." names are temporary files.
bool is_lock_file(const stdfs::path& p) {
    const std::string name = p.filename().string();
    return upper_ext(p) == ".LCK" && !name.empty() && name[0] != '$' && !p.stem().extension().empty();
}

// A restore's files of one ended process in the folder.
struct RestoreLeft {
    std::vector<stdfs::path> copies, old_files;
    bool old_kept = false;  // an old file moved aside holds data (the placeholders are empty)
};

// A table's side file ("<table file>.UPD") nobody has open: a writer that died filled a slot of it, which the table's
// next open puts right (and the side file goes at its close); one with nothing in it only goes.
bool clear_side_file(const stdfs::path& side) {
    stdfs::path table = side;
    table.replace_extension();
    std::error_code ec;
    if (table.extension().empty() || !stdfs::is_regular_file(table, ec)) return false;
    if (rt::dbf::UpdateLog::look_at_dead(table.string()).empty()) return rt::fs::remove_if_unheld(side);
    auto& ws = rt::dbf::ws();
    const int n = ws.first_free();
    if (n == 0) return false;
    const int was = ws.current_number();
    try {
        rt::ProtectedSection guard;
        rt::dbf::OpenOptions o;
        o.mode = rt::dbf::OpenMode::Shared;
        ws.use(n, table.string(), "UPD$" + std::to_string(n), o);
    } catch (const std::exception&) {}
    try {
        ws.close(n);
    } catch (const std::exception&) {}
    ws.select(was);
    return !stdfs::exists(side, ec);
}

}  // namespace

int clear_stale_files(const std::string& win_folder) {
    int removed = 0;
    try {
        std::error_code ec;
        const rt::fs::Resolved dir = rt::fs::resolve(win_folder.empty() ? std::string(".\\") : win_folder, ec);
        if (ec || !dir.exists || !dir.is_dir) return 0;
        const bool network = rt::fs::on_network_file_system(dir.native);
        const std::time_t day_ago = std::time(nullptr) - 24 * 3600;
        bool journal = false, marker_seen = false;
        std::map<long, RestoreLeft> restores;
        std::vector<stdfs::path> side_files;
        for (const auto& e : stdfs::directory_iterator(dir.native, ec)) {
            if (!e.is_regular_file(ec)) continue;
            const stdfs::path& p = e.path();
            const std::string name = p.filename().string();
            const std::string ext = upper_ext(p);
            if (ext == ".JRN") journal = true;
            if (rt::upper(name) == "PATHLOCK.$$$") marker_seen = true;
            if (ext == ".UPD" && !p.stem().extension().empty()) {
                side_files.push_back(p);
                continue;
            }
            if (is_lock_file(p)) {
                removed += rt::fs::remove_if_unheld(p) ? 1 : 0;
                continue;
            }
            const std::optional<long> pid = rt::fs::temp_name_pid(name);
            if (!pid || *pid == static_cast<long>(::getpid()) || rt::fs::process_runs(*pid)) continue;
            struct stat st {};
            if (network && (::stat(p.c_str(), &st) != 0 || st.st_mtime > day_ago)) continue;
            if (ext == ".$$$" || ext == ".BAK") {
                RestoreLeft& r = restores[*pid];
                (ext == ".$$$" ? r.copies : r.old_files).push_back(p);
                if (ext == ".BAK" && e.file_size(ec) > 0) r.old_kept = true;
                continue;
            }
            removed += rt::fs::remove_if_unheld(p) ? 1 : 0;
        }
        // A folder marker nobody holds: an archive run or a restore that was killed left it (ISPATHFREE deletes
        // it; a restore's files below are cleared under a marker of this run's own).
        if (marker_seen && !journal && restores.empty() && ISPATHFREE(win_folder)) ++removed;
        // An operation's journal puts its tables right itself, through the same opens.
        if (!journal)
            for (const stdfs::path& p : side_files) removed += clear_side_file(p) ? 1 : 0;
        if (restores.empty() || journal) return removed;
        // No restore may run in the folder meanwhile, on any station.
        PathLock marker;
        if (!LOCKPATH(win_folder, marker)) return removed;
        for (const auto& [pid, r] : restores) {
            // Old files moved aside while rebuilt copies still wait: the restore stopped between the two.
            if (r.old_kept && !r.copies.empty()) continue;
            for (const auto& list : {r.copies, r.old_files})
                for (const stdfs::path& p : list) removed += rt::fs::remove_if_unheld(p) ? 1 : 0;
        }
        UNLOCKPATH(marker);
    } catch (const std::exception&) {}
    return removed;
}

}  // namespace hr
