// Opening, creating, upgrading and indexing tables by descriptor (DBFOPEN) and by id (KELPOPEN ...), closing them,
// and the folder marker the archive holds while it works on a folder.
//
// Mode letters (any order, any case): A create a missing table, C close after opening, E no boxes and no questions,
// H shared, I rebuild every index (implies X), L skip the folder marker test, N no indexes, O keep a table already
// open and confirmed, P no questions, R reorganise (implies X), S skip the structure check, T exact field sizes,
// X exclusive (wins over H).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog/descriptor.hpp"
#include "runtime/dbf/structure.hpp"
#include "runtime/fs/files.hpp"

namespace hr {

// Opens a prepared descriptor in its work area (the id in the static mode, the mapped or first free area in the
// dynamic mode, which also becomes the descriptor's item 1). True when open (or, with C, opened and closed).
bool DBFOPEN(Descriptor& d, std::string_view mode);
// The same for a value that may not be a descriptor at all.
bool DBFOPEN(const std::optional<Descriptor>& d, std::string_view mode);
bool DBFOPENALL(std::vector<Descriptor>& ds, std::string_view mode);

// By id: KELPFILE, KELPPREPARE with the arguments, DBFOPEN; the table's work area is current afterwards.
bool KELPOPEN(int id, const std::optional<std::string>& alias = std::nullopt, std::string_view mode = "",
              const std::optional<ReplacementNames>& names = std::nullopt,
              const std::optional<std::string>& folder = std::nullopt);
// A list of ids with mode + "O"; asks whether to try again when one fails. Unknown ids are skipped; a list
// without any known id gives false.
bool KELPOPENALL(const std::vector<int>& ids, std::string_view mode = "");

// Whether nobody (this process included) has any of the tables open: an exclusive open of them all would succeed
// now. A table not made yet counts as free.
bool tables_free(const std::vector<int>& ids);

using IdOrAlias = std::variant<int, std::string>;
void KELPCLOSE(const IdOrAlias& what);
void KELPCLOSEALL(const std::vector<IdOrAlias>& what);
// Closes every work area but 1 (help), 3 (users) and 500 (lock registry); clears the id-to-work-area map.
void DBCLOSEANY();
// Forgets every confirmed structure, so the next opens check again.
void ERASECHECKED();
// The DBF path confirmed in a work area (1..511).
std::optional<std::string> ERRRETFILE(int area);

// The folder marker PATHLOCK.$$$: LOCKPATH creates it and holds it (an exclusive lock on the open file) until the
// holder closes it; ISPATHFREE is true when nobody holds it (a marker left behind is deleted on the way).
struct PathLock {
    rt::fs::Fd fd;
    std::string path;
};
bool LOCKPATH(const std::string& folder, PathLock& info);
void UNLOCKPATH(PathLock& info);
bool ISPATHFREE(const std::string& folder);

// Free bytes of the drive a path names ("C:..."), else of the current drive; the sum of the sizes of the files
// matching a mask.
std::uintmax_t DISKFREE(std::string_view path);
std::uintmax_t FILESIZE(std::string_view mask);

// ---- structure check and upgrade (used by DBFOPEN; exposed for tests and tools)

// A field of the new structure with the fill that runs when the upgrade adds or widens it.
struct NewStructure {
    std::vector<rt::dbf::FieldDef> fields;
    std::vector<std::pair<int, Fill>> fills;  // (0-based field position, fill), in entry order
    bool changed = false;
};
// COMPARESTRU: the present fields against the descriptor's entries. On failure returns false with the reason in
// `error`.
bool COMPARESTRU(const std::vector<rt::dbf::FieldDef>& present, const std::vector<FieldEntry>& entries, bool exact,
                 NewStructure& out, std::string& error);

// File operations the upgrade uses, replaceable so tests can make one fail.
struct UpgradeFileOps {
    std::function<bool(const std::string& from, const std::string& to, std::error_code& ec)> rename;
};
UpgradeFileOps set_upgrade_file_ops(UpgradeFileOps ops);

}  // namespace hr
