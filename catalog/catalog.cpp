/*
 * Turns table ids into descriptors by searching static rows, first the common ones and then the
 * modules in chain order, and builds a fresh descriptor for a hit. KELPPREPARE then settles file
 * names, alias and folder before the table is opened. The accessors resolve the id again on each
 * call, so they follow the extended switch and the current memory variables. The switch, the open
 * mode, the id-to-area map and the installed context share one state object, which a single reset
 * replaces.
 */
#include "catalog/catalog.hpp"

#include <algorithm>
#include <cstdio>

#include "catalog/catalog_rows.hpp"
#include "catalog/state.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"

namespace hr {

namespace catalog {

namespace {

// A null pointer means absent; an empty string in a row is a present value.
std::optional<std::string> opt(const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; }

}  // namespace

Descriptor descriptor_of(const TableRow& row) {
    Descriptor d;
    // Zero marks item1 as unused. A row with id 40 and item1 1 would give a descriptor with id 1.
    d.id = row.item1 ? row.item1 : row.id;
    d.alias = opt(row.alias);
    d.folder = opt(row.folder_var);
    d.default_folder = opt(row.default_folder);
    d.dbf = row.dbf;
    d.memo = opt(row.memo);
    d.data_class = opt(row.data_class);
    for (const IndexRow& i : row.indexes) d.indexes.push_back({i.file, i.key, i.unique, i.for_cond ? i.for_cond : ""});
    for (const FieldRow& f : row.fields) {
        FieldEntry e;
        e.name = f.name;
        e.type = f.type;
        // A size is either a field's name or a number, and the name is tested first; decimals
        // follow the same rule.
        if (f.len.field)
            e.len.field = f.len.field;
        else
            e.len.value = f.len.n;
        if (f.dec.field)
            e.dec.field = f.dec.field;
        else
            e.dec.value = f.dec.n;
        e.fill.kind = f.fill.kind;
        if (f.fill.text) e.fill.text = f.fill.text;
        d.fields.push_back(std::move(e));
    }
    d.owner_creates = row.owner_creates;
    // Runs last, on the filled descriptor, so the hook can override what the row set without
    // touching the shared row.
    if (row.complete) row.complete(d);
    return d;
}

std::span<const CatalogModule* const> chain_modules() {
    // Static because the returned span points into it. Moving an entry changes which module
    // answers for an id that two modules define.
    static const CatalogModule* const chain[] = {&ke_cennik(),  &ke_faktury(), &ke_finanse(),   &ke_kadpla(),
                                                 &ke_klienci(), &ke_korekty(), &ke_magazyn(),   &ke_obroty(),
                                                 &ke_umowy(),   &ke_zaplaty(), &ke_produkcja(), &ke_kpr(),
                                                 &ke_epp(),     &ke_st(),      &ke_ksi()};
    return chain;
}

bool duplicate_allowed(int id) { return (id >= 91 && id <= 96) || id == 100 || id == 101 || id == 103 || id == 104; }

}  // namespace catalog

CatalogState& catalog_state() {
    static CatalogState s;
    return s;
}

// The installed context goes too, so whoever set one must install it again after a reset.
void reset_catalog_state() { catalog_state() = CatalogState{}; }

CatalogContext set_catalog_context(CatalogContext ctx) {
    CatalogContext prev = catalog_state().context;
    // Empty members are replaced by stubs, so the installed functions can be called without a
    // test.
    if (!ctx.class_dir) ctx.class_dir = [](const std::string&) { return std::string(); };
    if (!ctx.user) ctx.user = [] { return std::string(); };
    catalog_state().context = std::move(ctx);
    return prev;
}

std::string class_directory(const std::string& data_class) {
    auto& f = catalog_state().context.class_dir;
    // Covers a state whose context has no function yet: calling an empty std::function would
    // throw.
    return f ? f(data_class) : std::string();
}

// Tests the type and not mere existence: a visible variable of the right type keeps its value,
// while one of another type is hidden by a new private.
void declare_catalog_privates() {
    auto& mv = rt::memvars();
    if (mv.type_of("FIFO") != 'L') mv.declare_private("FIFO", rt::Value(false));
    if (mv.type_of("MEMKMCENA") != 'C') mv.declare_private("MEMKMCENA", rt::Value("R"));
    if (mv.type_of("MEMKSCENA") != 'C') mv.declare_private("MEMKSCENA", rt::Value("R"));
    if (mv.type_of("NAZWADBF") != 'C') mv.declare_private("NAZWADBF", rt::Value("FILE"));
    if (mv.type_of("AZB") != 'C') mv.declare_private("AZB", rt::Value("FILE"));
}

namespace {

std::optional<Descriptor> resolve(int id) {
    for (const catalog::TableRow& r : catalog::common_rows())
        if (r.id == id) return catalog::descriptor_of(r);
    bool extended = catalog_state().extended;
    for (const catalog::CatalogModule* m : catalog::chain_modules()) {
        // The same id can therefore be unknown while the switch is off and known after OPUM(true).
        if (m->extended_only && !extended) continue;
        for (const catalog::TableRow& r : m->rows)
            if (r.id == id) return catalog::descriptor_of(r);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Descriptor> KELPFILE(int id) { return KELPFILE(id, AdHocArgs{}); }

bool created_by_owner(const Descriptor& d) {
    if (d.owner_creates) return true;
    const std::string dbf = upper_trim(d.dbf);
    // Looks through the extended-only modules whatever the switch says, and not through the common
    // rows.
    for (const catalog::CatalogModule* m : catalog::chain_modules())
        for (const catalog::TableRow& r : m->rows)
            if (r.owner_creates && upper_trim(r.dbf) == dbf) return true;
    return false;
}

std::optional<Descriptor> KELPFILE(int id, const AdHocArgs& a) {
    // Must come before resolve(), because the completion hooks of rows may read these variables
    // while a descriptor is built.
    declare_catalog_privates();
    // Both conditions are needed: id 600 without a DBF name, or id 501 with one, goes to the
    // catalogue and the other arguments are ignored.
    if (id > 501 && a.dbf) {
        Descriptor d;
        d.id = id;
        d.alias = a.alias;
        d.folder = a.folder_var ? *a.folder_var : std::string(".\\");
        d.dbf = *a.dbf;
        d.memo = a.memo;
        d.data_class = a.data_class;
        if (a.indexes) d.indexes = *a.indexes;
        if (a.fields) d.fields = *a.fields;
        return d;
    }
    return resolve(id);
}

Descriptor& KELPPREPARE(Descriptor& d, const std::optional<std::string>& alias,
                        const std::optional<ReplacementNames>& names, const std::optional<std::string>& folder) {
    // 1. replacement names
    if (names) {
        d.dbf = std::string(rt::fmt::alltrim(names->dbf));
        // Surplus names are ignored and surplus indexes keep their files: with two names for three
        // indexes, the third is unchanged.
        for (std::size_t i = 0; i < names->indexes.size() && i < d.indexes.size(); ++i)
            d.indexes[i].file = std::string(rt::fmt::alltrim(names->indexes[i]));
    }
    // 2. alias
    if (alias && !rt::fmt::alltrim(*alias).empty()) d.alias = upper_trim(*alias);
    // 3. folder variable, else the default folder
    std::optional<std::string> dir;
    if (d.folder && !rt::fmt::alltrim(*d.folder).empty()) {
        rt::Value* v = rt::memvars().find(std::string(rt::fmt::alltrim(*d.folder)));
        // An empty text counts as a folder found, so the default applies only when the variable is
        // missing or not text.
        if (v && v->is_text()) dir = v->text();
    }
    // From here each step overwrites the one before, so their order is the priority. If the
    // variable gave a folder but the table has a class whose directory is "", the result is "".
    if (!dir) dir = d.default_folder;
    // 4. the data-set class wins over both
    if (d.data_class) dir = class_directory(*d.data_class);
    // 5. an explicit folder wins over everything
    if (folder) dir = *folder;
    // 6-7.
    d.folder = upper_trim(dir ? *dir : std::string(".\\"));
    // On entry the folder item named a variable; now it holds the folder itself. A second call on
    // the same descriptor would look that path up as a variable name.
    return d;
}

std::optional<std::string> KELPDBF(int id_or_area) {
    // An area recorded in the map is turned back into its id, and another number passes unchanged.
    // With id 120 mapped to area 5, both 5 and 120 give the DBF of table 120.
    auto d = KELPFILE(SELDICTSTATSCAN(id_or_area));
    if (!d) return std::nullopt;
    return d->dbf;
}

std::optional<std::string> KELPDBT(int id) {
    auto d = KELPFILE(id);
    if (!d) return std::nullopt;
    if (d->memo) return d->memo;
    // The archive relies on this name to take the memo file along.
    if (d->has_memo_field()) {
        // "KLIENCI.DBF" gives "KLIENCI.DBT"; a name without a dot just gets the extension.
        std::string n = d->dbf;
        auto dot = n.rfind('.');
        return (dot == std::string::npos ? n : n.substr(0, dot)) + ".DBT";
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> KELPNTX(int id) {
    auto d = KELPFILE(id);
    if (!d) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& i : d->indexes) out.push_back(i.file);
    return out;
}

std::optional<std::string> KELPCLASS(int id) {
    auto d = KELPFILE(id);
    if (!d) return std::nullopt;
    // Empty for a known table without a class too, so the result does not tell that case from an
    // unknown id.
    return d->data_class;
}

bool GETOPENMODE() { return catalog_state().dynamic; }
bool GETOPENMODE(bool set) {
    bool prev = catalog_state().dynamic;
    catalog_state().dynamic = set;
    return prev;
}

int FIRSTWORKAREA() {
    auto& ws = rt::dbf::Workspace::instance();
    for (int n = 5; n <= 500; ++n) {
        if (n == kScratchArea) continue;
        if (!ws.area(n).used()) return n;
    }
    // Lies just past the searched range, so callers must check for a number above 500 before
    // opening anything.
    return 501;
}

void SELDICTINIT() { catalog_state().id_map.clear(); }

std::optional<AreaEntry> SELDICTPUT(int id, int area, const std::optional<std::string>& dbf) {
    AreaEntry e{area, dbf ? *dbf : std::string()};
    // Only a missing name is looked up; an empty one is stored as given, and an unknown id leaves
    // the name empty.
    if (!dbf) {
        if (auto d = KELPFILE(id)) e.dbf = d->dbf;
    }
    return catalog_state().id_map.put(id, e);
}

std::optional<AreaEntry> SELDICTREMOVE(int id) { return catalog_state().id_map.remove(id); }

std::optional<int> SELDICTSCAN(int id) {
    if (const AreaEntry* e = catalog_state().id_map.find(id)) return e->area;
    return std::nullopt;
}

int SELDICTSTATSCAN(int area) {
    auto* p = catalog_state().id_map.find_if([area](const AreaEntry& e) { return e.area == area; });
    // Falls back to the argument itself, which makes the function usable on plain ids;
    // SELDICTTBLSCAN returns nothing in that case.
    return p ? p->first : area;
}

std::optional<std::string> SELDICTTBLSCAN(int area) {
    auto* p = catalog_state().id_map.find_if([area](const AreaEntry& e) { return e.area == area; });
    return p ? std::optional<std::string>(p->second.dbf) : std::nullopt;
}

const std::vector<std::pair<int, AreaEntry>>& seldict_entries() { return catalog_state().id_map.entries(); }

bool OPUM(bool on) { return std::exchange(catalog_state().extended, on); }

rt::Date DATASP(std::string_view text, rt::Date fallback) {
    rt::Date found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs two characters before the dot and four after it. In "Stan 15.03.24 r" the first
        // dot is at 7, so eight characters from 5 give "15.03.24". Near the end of the text substr
        // returns fewer characters.
        if (text[i] != '.' || i < 2 || text.size() - i - 1 < 4) continue;
        found = rt::fmt::ctod(text.substr(i - 2, 8), rt::settings());
        if (!found.empty()) break;
    }
    // Only the first date that parses is tested; if it lies outside the range, the fallback is
    // returned.
    if (!found.empty() && found >= rt::Date::from_ymd(1985, 1, 1) && found <= rt::Date::today() + 14) return found;
    return fallback;
}

// Rounded as STR rounds; an index key has a fixed width, so a number that needs more than six places is an error
// rather than a longer key.
std::string SSS(double n) {
    std::string s = rt::fmt::str(n, 6, 0);
    // STR fills the width with asterisks on overflow: 42 gives four blanks and "42", while 1234567
    // gives "******" and so raises the error.
    if (s.front() == '*')
        rt::throw_error(rt::EG_DATAWIDTH, 0, "Number does not fit in six places", "SSS", {rt::Value::number(n)});
    return s;
}

namespace {

const rt::StateReset catalog_reset("catalog: catalogue", reset_catalog_state);

}  // namespace

}  // namespace hr
