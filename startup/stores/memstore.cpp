/*
 * Merges memory variables into .MEM files and reads them back. A save gathers the variables into
 * entries, then merge_save locks the file, reads it again, copies the records it does not replace
 * as raw bytes, appends the new ones and swaps the file. Names are compared in the stored form of
 * mem_record_name throughout, so full and shortened names meet. Errors travel as rt::Error and
 * become a retry question in VARSAVE and save_with_retry, while read_mem_records turns them into
 * an empty list.
 */
#include "startup/stores/memstore.hpp"

#include <algorithm>
#include <system_error>

#include "common/error_texts.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/datasets/paths.hpp"
#include "startup/datasets/seams.hpp"
#include "startup/errors/errorsys.hpp"
#include "startup/settings/inifile.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

// Open, read and lock failures are also labelled SAVE, because they arise while a save is merging
// the old file.
[[noreturn]] void file_error(int gen, int sub, int dos, std::string description, std::string_view file) {
    rt::ErrorInfo e;
    e.gen_code = gen;
    e.sub_code = sub;
    e.os_code = dos;
    e.description = std::move(description);
    e.operation = "SAVE";
    e.file_name = std::string(file);
    e.can_retry = true;
    throw rt::Error(std::move(e));
}

// The byte ranges of the records of a .MEM file (already checked by parse_mem), with their names.
struct RawRecord {
    std::string name;
    // A view into the buffer given to split_records, which must outlive the record.
    std::string_view bytes;
};
// A record is a 32-byte header followed by its value; the name ends at a zero byte within the
// first 11 bytes and the type stands at offset 11. Offsets are used without bounds checks, so the
// buffer must have passed parse_mem first.
std::vector<RawRecord> split_records(std::string_view b) {
    std::vector<RawRecord> out;
    std::size_t p = 0;
    while (p < b.size() && static_cast<unsigned char>(b[p]) != 0x1A) {
        std::size_t len = 0;
        while (len < 11 && b[p + len] != '\0') ++len;
        // Without the cast, 0xC3 would be negative where char is signed and would match neither
        // comparison below.
        auto type = static_cast<unsigned char>(b[p + 11]);
        std::size_t size = 32;
        // Type 0xC3 stores the length of its value low byte first: 0x2C, 0x01 means 300, so the
        // record takes 332 bytes. Type 0xCC takes 33 bytes and the others 40.
        if (type == 0xC3)
            size += static_cast<unsigned char>(b[p + 16]) |
                    (static_cast<std::size_t>(static_cast<unsigned char>(b[p + 17])) << 8);
        else if (type == 0xCC)
            size += 1;
        else
            size += 8;
        out.push_back({std::string(b.substr(p, len)), b.substr(p, size)});
        p += size;
    }
    return out;
}

std::string read_whole(std::string_view win_file) {
    std::error_code ec;
    rt::fs::Fd fd = rt::fs::open_file(win_file, rt::fs::Access::read, rt::fs::Disposition::open_existing, ec);
    if (!fd) file_error(rt::EG_OPEN, 2005, rt::fs::dos_code(ec), "Open error", win_file);
    std::string bytes;
    char buf[65536];
    for (;;) {
        // A read may deliver less than the buffer holds, so the loop goes on until 0 marks the
        // end; an interrupted call is simply repeated.
        ssize_t r = ::read(fd.get(), buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            file_error(rt::EG_READ, 2006, rt::fs::dos_from_errno(errno), "Read error", win_file);
        }
        if (r == 0) break;
        bytes.append(buf, static_cast<std::size_t>(r));
    }
    return bytes;
}

// What a failed save shows: the error and its operating-system part.
std::string save_error_text(const rt::Error& e) { return error_box_text(e.info()); }

}  // namespace

// "DODMOUSEBTN" and "DODMOUSEBTNREV" both become "DODMOUSEBT", the kind of clash visible_entries
// refuses.
std::string mem_record_name(std::string_view name) {
    std::string n = rt::upper(name);
    if (n.size() > 10) n.resize(10);
    return n;
}

std::vector<rt::MemEntry> visible_entries(std::string_view mask) {
    std::vector<rt::MemEntry> out;
    // Runs parallel to out and keeps the uncut names, so the clash message can show both variables
    // in full.
    std::vector<std::string> full;
    for (auto& [name, v] : rt::memvars().visible(mask, true)) {
        // Variables of other types are left out silently.
        if (!(v->is_text() || v->is_number() || v->is_date() || v->is_logical())) continue;
        std::string stored = mem_record_name(name);
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (out[i].name == stored) {
                rt::ErrorInfo e;
                e.gen_code = rt::EG_LIMIT;
                e.sub_code = rt::base_sub::kMemNameClash;
                e.description = "Variables " + full[i] + " and " + name + " have the same first 10 characters";
                e.operation = "SAVE";
                throw rt::Error(std::move(e));
            }
        }
        out.push_back({stored, *v});
        full.push_back(name);
    }
    return out;
}

void merge_save(std::string_view win_file, const std::vector<rt::MemEntry>& entries,
                const std::vector<std::string>& drop) {
    // Taken before the old file is read and held until the function returns, so another writer
    // using the same lock cannot change the file between the read and the replacement.
    IniLock lock(win_file);
    if (lock.error() != 0) file_error(rt::EG_CREATE, 2006, lock.error(), "Create error", win_file);

    // Names from drop are removed and get no new record, which is how a caller retires a variable.
    std::vector<std::string> replaced;
    for (const auto& e : entries) replaced.push_back(mem_record_name(e.name));
    for (const auto& d : drop) replaced.push_back(mem_record_name(d));

    std::string out;
    if (rt::fs::file_exists(win_file)) {
        std::string old = read_whole(win_file);
        rt::parse_mem(old, std::string(win_file));  // refuses a damaged file rather than dropping its records
        for (const auto& r : split_records(old))
            if (std::find(replaced.begin(), replaced.end(), r.name) == replaced.end()) out.append(r.bytes);
    }
    // Works on a copy because the caller's entries are needed unchanged for a retry. Names are
    // shortened before sorting, so the descending order applies to the stored names; kept records
    // stay in front in their old order.
    std::vector<rt::MemEntry> sorted = entries;
    for (auto& e : sorted) e.name = mem_record_name(e.name);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.name > b.name; });
    std::string fresh = rt::build_mem(sorted);
    fresh.pop_back();  // its end-of-file mark
    out += fresh;
    // Kept records carry no mark, since split_records stops before it, so this one ends the whole
    // file.
    out.push_back('\x1A');
    if (int code = replace_file(win_file, out); code != 0)
        file_error(rt::EG_CREATE, 2006, code, "Create error", win_file);
}

bool save_with_retry(std::string_view win_file, const std::vector<rt::MemEntry>& entries,
                     const std::vector<std::string>& drop) {
    // Each pass runs the complete merge again, so a retry picks up what others saved in the
    // meantime, while the entries stay those gathered at the start.
    for (;;) {
        try {
            // The section ends when the exception leaves the try block, so the question is asked
            // outside it.
            rt::ProtectedSection guard;
            merge_save(win_file, entries, drop);
            break;
        } catch (const rt::Error& e) {
            // Answer 1 is the first button, "Powtórz"; any other answer gives up and returns
            // false.
            if (ask_buttons(save_error_text(e), {"Powtórz"_cp, "Zaniechaj"_cp}) != 1) return false;
        }
    }
    // Reached only after a successful save; the event is written only where the register's table
    // exists.
    if (rt::fs::file_exists("\\TQ\\INSTAL\\REJZMIA.dbf"))
        record_change({{"Zapisano parametry", "", ""}}, EXTRACTNAME(EXTRACTFILE(win_file)), win_file);
    return true;
}

bool VARSAVE(std::string_view win_file, std::string_view mask) {
    std::string m = mask.empty() ? std::string("*") : std::string(mask);
    // A retry gathers the variables afresh, since a clash can only go away when the visible
    // variables change.
    for (;;) {
        std::vector<rt::MemEntry> entries;
        try {
            rt::ProtectedSection guard;
            entries = visible_entries(m);
        } catch (const rt::Error& e) {
            // Two variables that the file cannot tell apart.
            if (ask_buttons(save_error_text(e), {"Powtórz"_cp, "Zaniechaj"_cp}) != 1) return false;
            continue;
        }
        return save_with_retry(win_file, entries);
    }
}

// An empty list is harmless for reading, where defaults take over. merge_save must not use this
// function, because there an empty result would drop the other programs' records.
std::vector<rt::MemEntry> read_mem_records(std::string_view win_file) {
    if (!rt::fs::file_exists(win_file)) return {};
    try {
        rt::ProtectedSection guard;
        return rt::read_mem_file(rt::fs::native_path(win_file));
    } catch (const rt::Error&) {
        return {};
    }
}

// The pointer leads into records and is valid while that vector lives unchanged. The records' own
// names are compared as they are, so they must already be in stored form.
const rt::Value* find_record(const std::vector<rt::MemEntry>& records, std::string_view name) {
    std::string stored = mem_record_name(name);
    for (const auto& r : records)
        if (r.name == stored) return &r.value;
    return nullptr;
}

}  // namespace hr
