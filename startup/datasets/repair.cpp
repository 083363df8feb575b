/*
 * Finds columns of the same name in a table, lets the user choose which to drop, and rebuilds the
 * table without them. CHKDUPLSTR reads the structure through a short shared opening and collects
 * the positions to keep; CREATMPSTR then opens the table exclusively, fills a work table and swaps
 * the files by renaming. The order of the renames matters: the original moves to its backup name
 * first, and each failure after that puts it back before returning false. Both backups stay on
 * disk unless the user agrees to delete them.
 */
#include "startup/datasets/repair.hpp"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "common/alert_hook.hpp"
#include "runtime/dbf/table.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "startup/datasets/paths.hpp"
#include "startup/datasets/seams.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

std::string native(std::string_view win) { return rt::fs::native_path(win).string(); }

// Replaces an extension only when the last dot stands after the last backslash: "C:\a.b\tab"
// becomes "C:\a.b\tab.DBT", with the dot in the folder name left alone.
std::string with_ext(std::string_view path, std::string_view ext) {
    std::string p(path);
    auto slash = p.find_last_of('\\');
    auto dot = p.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.resize(dot);
    return p + std::string(ext);
}

// Esc or a missing console gives 0 from ask_buttons, which counts as "no", so nothing is deleted
// without a clear answer.
bool yes(std::string_view question) { return ask_buttons(question, {"Tak"_cp, "Nie"_cp}) == 1; }

// APPEFROMTO: every record of `from`, deleted ones too (record numbers, and so the indexes, stay valid), with
// the bytes of the kept columns.
void APPEFROMTO(rt::dbf::Table& from, rt::dbf::Table& to, const std::vector<int>& keep) {
    // Both buffers are reused for all records; the kept columns together with the flag byte have
    // to fill the whole output record.
    std::string in(from.record_len(), ' ');
    std::string out(to.record_len(), ' ');
    const auto& fields = from.fields();
    for (std::uint32_t r = 1; r <= from.record_count(); ++r) {
        from.read_record(r, in.data());
        std::size_t pos = 0;
        // The first byte of a DBF record is its deletion mark, copied so that deleted records stay
        // deleted.
        out[pos++] = in[0];
        for (int k : keep) {
            const auto& f = fields[static_cast<std::size_t>(k)];
            // Source positions come from the old structure, target positions from a running sum.
            // With column lengths 5, 3 and 4 and columns 0 and 2 kept, the bytes from offsets 1
            // and 9 land at 1 and 6.
            out.replace(pos, static_cast<std::size_t>(f.len), in, static_cast<std::size_t>(f.offset),
                        static_cast<std::size_t>(f.len));
            pos += static_cast<std::size_t>(f.len);
        }
        to.append_record(out.data());
    }
}

}  // namespace

// Returns true only once the rebuilt table bears the original name. The positions in `keep` are
// 0-based and set the column order of the new table.
bool CREATMPSTR(std::string_view dbf_path, const std::vector<int>& keep) {
    const std::string table(dbf_path);
    const std::string memo = with_ext(table, ".DBT");
    const std::string bak = with_ext(table, ".BAK");
    const std::string memo_bak = with_ext(table, ".TBK");
    rt::ProtectedSection guard;

    // Held exclusively until the repaired table stands under its name.
    std::unique_ptr<rt::dbf::Table> original;
    try {
        original = rt::dbf::Table::open(native(table), {rt::dbf::OpenMode::Exclusive, true});
    } catch (const rt::Error& e) {
        // An error without a system code is shown as 32, the code for a file in use at another
        // station.
        show_alert(dos_error_text(e.info().os_code != 0 ? e.info().os_code : 32));
        return false;
    }

    // A work table nobody else can have: created exclusively under a unique name.
    std::error_code ec;
    rt::fs::TempFile work = rt::fs::make_temp_file(EXTRACTPATH(table), "$", ".DBF", ec);
    const std::string work_memo = ec ? std::string() : with_ext(work.path(), ".DBT");
    // Used on each failure path below, so that neither the work table nor its memo is left behind.
    auto drop_work = [&] {
        std::error_code e2;
        rt::fs::erase_file(work_memo, e2);
        work.remove();
    };
    try {
        if (ec) throw rt::fs::FsError(rt::fs::dos_code(ec), "create", table);
        std::vector<rt::dbf::FieldDef> fields;
        for (int k : keep) {
            // All positions are checked before the first is used as an index; a bad one ends in
            // the catch below like other failures to build the work table.
            if (k < 0 || static_cast<std::size_t>(k) >= original->fields().size()) throw std::out_of_range("column");
        }
        for (int k : keep) fields.push_back(original->fields()[static_cast<std::size_t>(k)]);
        rt::dbf::Table::create(work.native().string(), fields);
        auto copy = rt::dbf::Table::open(work.native().string(), {rt::dbf::OpenMode::Exclusive, false});
        APPEFROMTO(*original, *copy, keep);
        // The copy is closed before its files are touched again, as the memo is overwritten next
        // and the table renamed later.
        copy.reset();
        // Memo pointers are copied as they are, so the memo file goes along whole.
        if (original->has_memo() && rt::fs::file_exists(work_memo))
            rt::fs::copy_file(memo, work_memo, rt::fs::Overwrite::yes);
    } catch (const std::exception&) {
        drop_work();
        show_alert("Nie można utworzyć tabeli roboczej."_cp);
        return false;
    }

    const bool has_memo = rt::fs::file_exists(memo);
    // An old backup under either name would block the renames below, which refuse to overwrite, so
    // the user has to give it up first; refusing leaves the table untouched.
    if (rt::fs::file_exists(bak) || (has_memo && rt::fs::file_exists(memo_bak))) {
        if (!yes("Kopia robocza tabeli "_cp + EXTRACTFILE(bak) + " istnieje. Usunąć ją ?"_cp)) {
            drop_work();
            show_alert("Nie można utworzyć kopii tabeli przed naprawą."_cp);
            return false;
        }
        rt::fs::erase_file(bak, ec);
        rt::fs::erase_file(memo_bak, ec);
    }
    // The original steps aside first. If only the memo cannot be renamed, the table already moved
    // gets its name back.
    if (!rt::fs::rename_file(table, bak, rt::fs::Overwrite::no, ec) ||
        (has_memo && !rt::fs::rename_file(memo, memo_bak, rt::fs::Overwrite::no, ec))) {
        std::error_code e2;
        if (rt::fs::file_exists(bak)) rt::fs::rename_file(bak, table, rt::fs::Overwrite::no, e2);
        drop_work();
        show_alert("Nie można utworzyć kopii tabeli przed naprawą."_cp);
        return false;
    }
    // From here the original exists only under its backup names until the work files take over.
    if (!rt::fs::rename_file(work.path(), table, rt::fs::Overwrite::no, ec) ||
        (has_memo && !rt::fs::rename_file(work_memo, memo, rt::fs::Overwrite::no, ec))) {
        // Back to the original under its own name.
        std::error_code e2;
        // Whatever already stands under the original names has to go first, because the renames
        // back do not overwrite.
        rt::fs::erase_file(table, e2);
        rt::fs::rename_file(bak, table, rt::fs::Overwrite::no, e2);
        if (has_memo) {
            rt::fs::erase_file(memo, e2);
            rt::fs::rename_file(memo_bak, memo, rt::fs::Overwrite::no, e2);
        }
        drop_work();
        show_alert("Nie można zmienić nazwy naprawionej tabeli na nazwę oryginalną."_cp);
        return false;
    }
    // The work file now is the table, so it is released from the temporary file's clean-up.
    work.keep();
    original.reset();
    if (yes("Naprawa struktury zakończyła sie sukcesem. Usunać kopię roboczą tabeli ?"_cp)) {
        rt::fs::erase_file(bak, ec);
        rt::fs::erase_file(memo_bak, ec);
    }
    return true;
}

bool CHKDUPLSTR(std::string_view dbf_path, bool) {
    std::vector<rt::dbf::FieldDef> fields;
    {
        rt::ProtectedSection guard;
        try {
            // The table is open only during this statement: the fields are copied out and the
            // shared handle is gone before CREATMPSTR asks for exclusive use.
            fields = rt::dbf::Table::open(native(dbf_path), {rt::dbf::OpenMode::Shared, true})->fields();
        } catch (const rt::Error& e) {
            show_alert(dos_error_text(e.info().os_code));
            return false;
        }
    }
    std::vector<int> keep;
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) keep.push_back(i);
    bool repeated = false;
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        for (int j = i + 1; j < static_cast<int>(fields.size()); ++j) {
            // A column already given up takes no part in further pairs. With three equal names at
            // 0, 1 and 2, dropping 0 skips the pair (0, 2) and asks again for (1, 2).
            const bool both_kept = std::count(keep.begin(), keep.end(), i) && std::count(keep.begin(), keep.end(), j);
            if (!both_kept || rt::upper(fields[static_cast<std::size_t>(i)].name) !=
                                  rt::upper(fields[static_cast<std::size_t>(j)].name))
                continue;
            repeated = true;
            // The buttons carry 1-based column numbers, so positions 2 and 5 are offered as "3"
            // and "6".
            int a = ask_buttons("W tabeli występuje duplikat kolumny: "_cp + fields[static_cast<std::size_t>(i)].name +
                                    ";Wskaż, którą usunąć."_cp,
                                {std::to_string(i + 1), std::to_string(j + 1), "Rezygnacja"});
            // Giving up or Esc leaves the file as it is, even if earlier pairs were already
            // decided.
            if (a != 1 && a != 2) return false;
            int gone = a == 1 ? i : j;
            keep.erase(std::find(keep.begin(), keep.end(), gone));
        }
    }
    if (!repeated) return true;
    return CREATMPSTR(dbf_path, keep);
}

}  // namespace hr
