// The table catalogue: table ids resolved to descriptors (KELPFILE and the catalogue chain), descriptors prepared
// for opening (KELPPREPARE), small accessors, the static and dynamic open modes with the id-to-work-area map.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalog/descriptor.hpp"
#include "runtime/format/date.hpp"

namespace hr {

// What the catalogue needs from the data-set choice and the login, which are built elsewhere. Until they install
// theirs, no data set is chosen: every data-set class resolves to "" (the current folder) and no user is logged.
struct CatalogContext {
    // SETDRVRPATH: the folder of the class in the current data set, "" when it has none.
    std::function<std::string(const std::string& data_class)> class_dir;
    // The logged user's ident ("" before login).
    std::function<std::string()> user;
};
// Installs the context and returns the previous one; an empty member keeps the default.
CatalogContext set_catalog_context(CatalogContext ctx);
std::string class_directory(const std::string& data_class);

// The five catalogue PRIVATEs (FIFO, MEMKMCENA, MEMKSCENA, NAZWADBF, AZB), declared in the caller's frame with
// their defaults when no variable of the right type is visible.
void declare_catalog_privates();

// A fresh descriptor for a catalogue id; nullopt when no catalogue knows it.
std::optional<Descriptor> KELPFILE(int id);
// The full form: for an id above 501 with a DBF name, an ad hoc descriptor from the arguments.
struct AdHocArgs {
    std::optional<std::string> alias, folder_var, dbf, memo, data_class;
    std::optional<std::vector<IndexEntry>> indexes;
    std::optional<std::vector<FieldEntry>> fields;
};
std::optional<Descriptor> KELPFILE(int id, const AdHocArgs& args);

// Whether another module creates the table (its descriptor lists only the fields that module added later): the
// flag of a catalogue descriptor, or, for one given as an array, the catalogue row of the same DBF.
bool created_by_owner(const Descriptor& d);

// Replacement names for tables with one file per period: the DBF and the index files in order.
struct ReplacementNames {
    std::string dbf;
    std::vector<std::string> indexes;
};
// Settles alias, folder, DBF and index names in place and returns the descriptor.
Descriptor& KELPPREPARE(Descriptor& d, const std::optional<std::string>& alias = std::nullopt,
                        const std::optional<ReplacementNames>& names = std::nullopt,
                        const std::optional<std::string>& folder = std::nullopt);

// Accessors by id (or, in the dynamic mode, by work area for KELPDBF).
std::optional<std::string> KELPDBF(int id_or_area);
// The memo file; also named when the descriptor omits it but the table has a memo field.
std::optional<std::string> KELPDBT(int id);
std::optional<std::vector<std::string>> KELPNTX(int id);
std::optional<std::string> KELPCLASS(int id);

// Open mode: false static (area = id), true dynamic (first free area from 5, recorded in the map).
bool GETOPENMODE();
bool GETOPENMODE(bool set);
// The lowest free work area from 5 to 500 other than 8 (the upgrade's scratch area); 501 when none is free.
int FIRSTWORKAREA();

// The id-to-work-area map: {work area, DBF name} per id, in insertion order.
struct AreaEntry {
    int area = 0;
    std::string dbf;
    friend bool operator==(const AreaEntry&, const AreaEntry&) = default;
};
void SELDICTINIT();
std::optional<AreaEntry> SELDICTPUT(int id, int area, const std::optional<std::string>& dbf = std::nullopt);
std::optional<AreaEntry> SELDICTREMOVE(int id);
std::optional<int> SELDICTSCAN(int id);
int SELDICTSTATSCAN(int area);
std::optional<std::string> SELDICTTBLSCAN(int area);
const std::vector<std::pair<int, AreaEntry>>& seldict_entries();

// Extended catalogue switch (invoice and contract catalogues); returns the previous value.
bool OPUM(bool on);

// __DATASP: the first date written in the text ("..dd.mm.yy.." around a dot) between 1985-01-01 and today + 14 days.
rt::Date DATASP(std::string_view text, rt::Date fallback);

// The number right-aligned in 6 characters, as the data-set tables key their numbers.
std::string SSS(double n);

}  // namespace hr
