/*
 * Loads, caches and saves parameter lists kept in .MEM files, and finds the contribution-rate file
 * for a period. A table of definitions fixes the order, default, type and padding of each list;
 * load fills the list from the file's records, the accessors hand out items by number from the
 * cache, and write turns items back into variables for VARSAVE. The table order is therefore what
 * ties an item number to its variable. The DODPAR settings take another route: they live in PUBLIC
 * variables and are not cached.
 */
#include "startup/stores/stores.hpp"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <system_error>

#include "runtime/format/date.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/datasets/paths.hpp"
#include "startup/stores/memstore.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

enum class Pad { None, Cut, Short };  // Cut: padded or cut to the width; Short: only a shorter value is padded

// The position in its table is the item number minus one, so inserting an entry in the middle
// renumbers the items after it for loaders, writers and callers alike.
struct ItemDef {
    const char* name;
    // Also sets the expected type: a stored value of another type is ignored. A nil default
    // accepts every type.
    rt::Value deflt;
    Pad pad = Pad::None;
    int width = 0;
};

rt::Value blanks(int n) { return rt::Value(std::string(static_cast<std::size_t>(n), ' ')); }
rt::Value num(double v, int decimals = 0) { return rt::Value::number(v, decimals); }
rt::Value flag(bool b) { return rt::Value(b); }
rt::Value text(std::string s) { return rt::Value(std::move(s)); }
// An empty date, so the item has no value yet but a stored record must still be a date.
rt::Value no_date() { return rt::Value(rt::Date{}); }

int this_year() { return rt::Date::today().ymd().year; }
int this_month() { return rt::Date::today().ymd().month; }

// Built on each call, because the default of UP_NOWROK is the current year.
std::vector<ItemDef> kadryup_defs() {
    return {{"UP_INW", num(0)},
            {"UP_SW", flag(false)},
            {"UP_WIEK", num(16)},
            {"UP_NOWROK", num(this_year())},
            {"UP_WIEE", num(99)},
            {"UP_KOLEJ", num(1)},
            {"UP_K1", text("M")},
            {"UP_K2", text("Z")},
            {"UP_K3", text("B")},
            {"UP_K4", text("M")},
            {"UP_K5", text("U")},
            {"UP_AUT1", flag(false)},
            {"UP_AUT2", flag(false)},
            {"UP_DUPSW", flag(false)},
            {"UP_KAR_PRA", text("N")},
            {"UP_ETAT", num(1)},
            {"UP_NZDOK1", text("Dokument 1 ")},
            {"UP_NZDOK2", text("Dokument 2 ")},
            {"UP_KARTDOD", flag(true)},
            {"UP_SREZAT", flag(true)},
            {"UP_AUT3", flag(false)},
            {"UP_PKO", text("T")},
            {"UP_KUP", text("T")},
            {"UP_ULGA", text("T")},
            {"UP_AUT4", flag(false)},
            {"UP_KALEN", text("S  ")},
            {"UP_KASWR", flag(true)},
            {"UP_NZDOK3", text("Dokument 3 ")},
            {"UP_NZDOK4", text("Dokument 4 ")}};
}

// Padding applies to defaults too: PLA_WOJ starts as 15 blanks but leaves load with 20. PLA_NZSK
// is item 6, the one INICZUSMEM reads as the short name.
std::vector<ItemDef> kadpla_defs() {
    return {{"PLA_KRAJ", blanks(15)},
            {"PLA_NAZ1", blanks(40), Pad::Cut, 40},
            {"PLA_NAZ2", blanks(60), Pad::Cut, 60},
            {"PLA_NAZ3", blanks(40), Pad::Cut, 40},
            {"PLA_NAZ4", blanks(60), Pad::Cut, 60},
            {"PLA_NZSK", blanks(50)},
            {"PLA_BAN1", blanks(25)},
            {"PLA_BAN2", blanks(25)},
            {"PLA_RACH", blanks(40), Pad::Cut, 40},
            {"PLA_NIP", blanks(13)},
            {"PLA_REG", blanks(14), Pad::Cut, 14},
            {"PLA_WOJ", blanks(15), Pad::Short, 20},
            {"PLA_GMDZ", blanks(30)},
            {"PLA_UL", blanks(30)},
            {"PLA_NRD", blanks(7), Pad::Short, 7},
            {"PLA_NRL", blanks(4), Pad::Short, 4},
            {"PLA_MIEU", blanks(20)},
            {"PLA_KOD", blanks(5)},
            {"PLA_POCZ", blanks(20)},
            {"PLA_SKRP", blanks(10)},
            {"PLA_TELE", blanks(20)},
            {"PLA_TLX", blanks(18)},
            {"PLA_FAX", blanks(18)},
            {"PLA_SKODUS", blanks(6)},
            {"PLA_NZOR", blanks(40)},
            {"PLA_NZRE", blanks(40)},
            {"PLA_DTRE", no_date()},
            {"PLA_NRRE", blanks(11)},
            {"PLA_DRDZ", no_date()},
            {"PLA_DYR", blanks(30)},
            {"PLA_SAD", blanks(50)},
            {"PLA_EKD", blanks(5)},
            {"PLA_DKK", num(5)},
            {"PLA_POWIAT", blanks(20)}};
}

// Items 4 and 6 are settled by the loader (they depend on KADPLA(6)).
std::vector<ItemDef> zusmem_defs() {
    // The nil defaults let a stored value of any type through, so INICZUSMEM tests for text and
    // not just for nil.
    return {{"PLM_KONT", blanks(20)},
            {"PLM_1ZUS", blanks(30)},
            {"PLM_2ZUS", blanks(30)},
            {"PLM_ZNAZW", rt::Value()},
            {"PLM_ZIMIE", blanks(22), Pad::Short, 22},
            {"PLM_ZNAZWI", rt::Value()},
            {"PLM_ZPESEL", blanks(11)},
            {"PLM_ZDUR", no_date()},
            {"PLM_ZTYPD", text(" ")},
            {"PLM_ZNRDOK", blanks(9)},
            {"PLM_ZFINAN", text("DO")},
            {"PLM_ZTERMI", text("3")},
            {"PLM_ZKATAL", text(rt::fmt::padr("\\TQ\\EXPL\\", 43))},
            {"PLM_ZWNIOCH", text("0")}};
}

// These variables share Pla_.mem with the ones in zusmem_defs; their names differ, so each
// writer's merge can keep the other's records.
std::vector<ItemDef> kzpmem_defs() {
    return {{"PLM_PTR1", text("Potrącenia 1"_cp)},
            {"PLM_PTR2", text("Potrącenia 2"_cp)},
            {"PLM_WPIS", num(0)},
            {"PLM_SKL", num(0)},
            {"PLM_PWPIS", blanks(5)},
            {"PLM_PSKL", blanks(5)},
            {"PLM_PRATA", blanks(5)},
            {"PLM_WPSK", flag(false)},
            {"PLM_RASK", flag(false)}};
}

// Items 5, 7 and 23 are settled by the loader.
std::vector<ItemDef> zus_defs() {
    // The order runs across the rows: index 4 is ZUS_WYP, 6 is ZUS_PPE and 22 is ZUS_FEP.
    // SETZUSUBSPMEM addresses these three by index. The second argument of num is the number of
    // decimals.
    return {{"ZUS_RPODST", num(177660.00, 2)}, {"ZUS_EMERYT", num(19.52, 2)}, {"ZUS_RENTA", num(6.00, 2)},
            {"ZUS_CHOR", num(2.45, 2)},        {"ZUS_WYP", num(1.67, 2)},     {"ZUS_ZDRO", num(0)},
            {"ZUS_PPE", num(7.30, 2)},         {"ZUS_FP", num(2.45, 2)},      {"ZUS_FO", num(0.10, 2)},
            {"ZUS_PPEKW", num(0.00, 2)},       {"ZUS_NWZAS", num(0)},         {"ZUS_NWZDRO", num(0)},
            {"ZUS_LZDRO", text("Z")},          {"ZUS_ZLECR", text("T")},      {"ZUS_FPINW", num(2.45, 2)},
            {"ZUS_NWYN", num(620.00, 2)},      {"ZUS_ZDROP", num(9.00, 2)},   {"ZUS_RENPL", num(6.50, 2)},
            {"ZUS_RENUB", num(1.50, 2)},       {"ZUS_EMEPL", num(9.76, 2)},   {"ZUS_EMEUB", num(9.76, 2)},
            {"ZUS_FPMIN", flag(true)},         {"ZUS_FEP", num(1.5, 1)},      {"ZUS_PLACI", text("F")},
            {"ZUS_PPETY", text("Z")}};
}

bool same_type(const rt::Value& a, const rt::Value& b) { return a.type() == b.type(); }

// The items of a file: each variable of its expected type, else its default; then the padding rules.
Items load(const std::string& file, const std::vector<ItemDef>& defs) {
    // The file is read once and then searched for each definition, so the result has exactly one
    // item per table entry, whatever the file holds. A missing file gives the defaults.
    auto records = read_mem_records(file);
    Items out;
    for (const auto& d : defs) {
        const rt::Value* v = find_record(records, d.name);
        // A number stored where the table has a text falls back to the default, as does a missing
        // record.
        rt::Value item = v != nullptr && (d.deflt.is_nil() || same_type(*v, d.deflt)) ? *v : d.deflt;
        if (item.is_text() && d.pad != Pad::None) {
            auto w = static_cast<std::size_t>(d.width);
            // With Cut and width 14, a text of 10 characters gains 4 blanks and one of 20 loses 6.
            // With Short and width 7, a text of 9 characters stays whole.
            if (d.pad == Pad::Cut || item.text().size() < w) item = rt::Value(rt::fmt::padr(item.text(), d.width));
        }
        out.push_back(std::move(item));
    }
    return out;
}

// A writer: the store's variables as PRIVATEs holding the items (items first..last), saved by mask.
bool write(const std::string& file, const char* mask, const std::vector<ItemDef>& defs, const Items& items,
           std::size_t first = 1, std::size_t last = 0) {
    // 0 stands for the end of the table; first and last are item numbers counted from 1.
    if (last == 0) last = defs.size();
    // VARSAVE finds variables by visibility, so the save has to run while this scope still holds
    // them.
    rt::PrivateScope scope;
    // A list shorter than the table declares only the variables it has values for. items is
    // indexed by the same number as defs, so a writer of a partial range still needs the full
    // list.
    for (std::size_t n = first; n <= last && n <= items.size(); ++n) scope.declare(defs[n - 1].name, items[n - 1]);
    // The mask decides what is saved, so other visible variables with the same prefix go into the
    // file as well.
    return VARSAVE(file, mask);
}

// An empty optional means not loaded yet, which differs from a loaded list.
struct Cache {
    std::optional<Items> kadryup, kadpla, zusmem, kzpmem, zus;
};
Cache& cache() {
    static Cache c;
    return c;
}

// The loader runs on first use or on reload; otherwise the list stays until reset_store_caches.
// Numbers outside 1 to the list's size give nil, though the load has happened by then.
rt::Value item_of(std::optional<Items>& slot, int n, bool reload, Items (*loader)()) {
    if (!slot || reload) slot = loader();
    if (n < 1 || static_cast<std::size_t>(n) > slot->size()) return {};
    return (*slot)[static_cast<std::size_t>(n - 1)];
}

// 3 becomes "03", which keeps the yymm names at a fixed width.
std::string two_digits(int n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

// "19" before a first digit 9, else "20".
std::string century_of(const std::string& yy) { return !yy.empty() && yy[0] == '9' ? "19" : "20"; }

// Stops at the first character that is not a digit, so "1803_" gives 1803 and an empty text gives
// 0.
int to_int(std::string_view s) {
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

std::string store_file(std::string_view name) {
    bool found = false;
    return PATHSLASH(SETDRVRPATH("00_ZA2", found)) + std::string(name);
}

// The next accessor call then loads its file again.
void reset_store_caches() { cache() = Cache{}; }

// ---- KADRYUP, KADPLA, ZUSMEM, KZPMEM -------------------------------------------------------------------------

Items INICKADUP() { return load(store_file("kadryup.mem"), kadryup_defs()); }
Items INICKADPLA() { return load(store_file("DezaMem.mem"), kadpla_defs()); }

Items INICZUSMEM() {
    Items items = load(store_file("Pla_.mem"), zusmem_defs());
    // Goes through the KADPLA cache, so it may load DezaMem.mem first.
    rt::Value short_name = KADPLA(6);
    // Item 4 must be settled before item 6, which is derived from it below.
    if (!items[3].is_text()) items[3] = short_name;
    if (!items[5].is_text()) {
        // Trailing blanks do not count as a difference. When item 4 equals the short name, item 6
        // becomes 31 blanks; otherwise it is item 4 padded or cut to 31.
        bool differs = !short_name.is_text() || rt::fmt::rtrim(items[3].text()) != rt::fmt::rtrim(short_name.text());
        items[5] = differs ? rt::Value(rt::fmt::padr(items[3].text(), 31)) : blanks(31);
    }
    return items;
}

Items INICKZPMEM() { return load(store_file("Pla_.mem"), kzpmem_defs()); }

rt::Value KADRYUP(int n, bool reload) { return item_of(cache().kadryup, n, reload, INICKADUP); }
rt::Value KADPLA(int n, bool reload) { return item_of(cache().kadpla, n, reload, INICKADPLA); }
rt::Value ZUSMEM(int n, bool reload) { return item_of(cache().zusmem, n, reload, INICZUSMEM); }
rt::Value KZPMEM(int n, bool reload) { return item_of(cache().kzpmem, n, reload, INICKZPMEM); }

bool ZAPKADRYUP(const Items& items) {
    bool ok = write(store_file("kadryup.mem"), "up_*", kadryup_defs(), items);
    // Reads the file back, so the cache shows what is really stored, with defaults and padding
    // applied, even when the save was given up.
    cache().kadryup = INICKADUP();
    return ok;
}
bool ZAPKADPLA(const Items& items) { return write(store_file("DezaMem.mem"), "pla_*", kadpla_defs(), items); }
// 1 to 14 covers the whole zusmem_defs table.
bool ZAPZUSMEM(const Items& items) { return write(store_file("Pla_.mem"), "plm_*", zusmem_defs(), items, 1, 14); }
// Starts at PLM_WPIS: PLM_PTR1 and PLM_PTR2 are not declared here. The caller still passes the
// list from item 1, because items[2] is taken for PLM_WPIS.
bool ZAPKZPMEM(const Items& items) { return write(store_file("Pla_.mem"), "plm_*", kzpmem_defs(), items, 3, 9); }

// ---- contribution rates --------------------------------------------------------------------------------------

std::string USTZUSUBSPMEM(const std::string& period, bool exact) {
    const std::string yy = period.substr(0, 2);
    // The period is yymm: "1803" gives "201803" and "9805" gives "199805".
    const std::string full = century_of(yy) + period.substr(0, 4);  // yyyymm
    // Builds the name without looking at the folder: "1712" gives "2017", "1805" gives "2018" and
    // "1903" gives "1903_". Up to 2018 one name serves the whole year, later each month has its
    // own.
    if (exact) {
        std::string year = century_of(yy) + yy;
        return to_int(year) <= 2018 ? year : period + "_";
    }
    std::error_code ec;
    auto files = rt::fs::list_dir(store_file("ZUS*.mem"), {}, ec);
    struct Candidate {
        std::string key, name;
    };
    std::vector<Candidate> list;
    for (const auto& f : files) {
        std::string upper = rt::upper(f.name);
        auto dot = upper.find('.');
        // The rest of the function takes fixed positions from the name, so an entry without the
        // prefix or a dot is passed over.
        if (upper.compare(0, 3, "ZUS") != 0 || dot == std::string::npos) continue;
        std::string name = f.name.substr(3, dot - 3);
        // Brings both kinds of name to yyyymm. "ZUS1803_.MEM" has 12 characters and gives
        // "201803"; "ZUS2017.MEM" has 11 and gives "201701", so a yearly file counts from January.
        std::string key = f.name.size() == 12 ? century_of(name.substr(0, 2)) + name.substr(0, 4) : name + "01";
        list.push_back({key, name});
    }
    // Keys of equal width sort as texts just as they would as numbers, so the newest comes first.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.key > b.key; });
    for (const auto& c : list) {
        // The first key not later than the wanted month wins. For "1806" with the keys 201901,
        // 201803 and 201801, the first is skipped and "1803_" is returned.
        if (c.key > full) continue;
        return c.name.size() == 5 ? c.name.substr(0, 4) + "_" : c.name;
    }
    // With no file that old, the period itself comes back.
    return period;
}

// A number is taken as a year and a text as yymm. The name found here selects the file, and the
// list of the period before supplies two of the defaults.
Items SETZUSUBSPMEM(const rt::Value& period, bool inner, bool exact) {
    std::string name;
    bool numeric_year = period.is_number();
    int year = numeric_year ? static_cast<int>(period.number()) : 0;
    if (numeric_year && year < 2018) {
        name = std::to_string(year);
    } else if (numeric_year) {
        // A past year asks for its December, so 2019 becomes "1912"; the current year asks for the
        // present month. The name then depends on which files exist, unless exact is set.
        std::string yymm = two_digits(year % 100) + (year == this_year() ? two_digits(this_month()) : "12");
        name = USTZUSUBSPMEM(yymm, exact);
    } else {
        name = USTZUSUBSPMEM(period.is_text() ? period.text() : std::string(), exact);
    }

    std::optional<Items> previous;
    // The call for the earlier period passes inner as true, so the recursion goes one level deep
    // and does not walk back through all the years.
    if (!inner) {
        bool four_digits = name.size() == 4 && name.find('_') == std::string::npos;
        // A yearly name steps back a year: "2018" asks for 2017. A monthly name steps back a
        // month: "1803_" asks for "1802". "1901_" asks for "1900", whose key 201900 lies after
        // December 2018 and before January 2019, so without exact the search finds the latest file
        // of 2018 or earlier.
        if ((numeric_year && year < 2018) || four_digits)
            previous = SETZUSUBSPMEM(rt::Value::integer(to_int(name) - 1), true, exact);
        else
            previous =
                SETZUSUBSPMEM(rt::Value(name.substr(0, 2) + two_digits(to_int(name.substr(2, 2)) - 1)), true, exact);
    }

    auto defs = zus_defs();
    // The accident and the second rate carry over from the period before when the file lacks them.
    if (previous) {
        // Only the defaults change, so a value of the right type in the period's own file still
        // wins.
        defs[4].deflt = (*previous)[4];
        defs[6].deflt = (*previous)[6];
    }
    // The zero applies only to a year given as a number, such as 2009; a period given as text
    // keeps 1.5.
    defs[22].deflt = numeric_year && year < 2010 ? num(0) : num(1.5, 1);
    // "1803_" leads to ZUS1803_.MEM and "2017" to ZUS2017.MEM. If the file is missing, the list
    // consists of the defaults set above.
    return load(store_file("ZUS" + name + ".MEM"), defs);
}

// Items passed in replace the cached list and take precedence over reload. The period matters only
// when a load takes place: with a list already cached and no reload, another period still answers
// from that list.
rt::Value ZUSUBSPMEM(int n, bool reload, const rt::Value& period, const std::optional<Items>& items) {
    auto& slot = cache().zus;
    if (items)
        slot = *items;
    else if (!slot || reload)
        slot = SETZUSUBSPMEM(period.is_nil() ? rt::Value::integer(this_year()) : period);
    if (n < 1 || static_cast<std::size_t>(n) > slot->size()) return {};
    return (*slot)[static_cast<std::size_t>(n - 1)];
}

bool ZAPZUSUBSPMEM(const Items& items, const std::string& period) {
    const std::string yy = period.substr(0, 2);
    // Yearly files before 2018 are not written here: "1712" gives 2017 and is refused.
    if (to_int(century_of(yy) + yy) < 2018) return false;
    // January 2018 goes into the yearly file ZUS2018.MEM, which the search ranks as 201801; "1903"
    // goes into ZUS1903_.MEM.
    std::string name = period == "1801" ? std::string("2018") : period + "_";
    return write(store_file("ZUS" + name + ".MEM"), "zus_*", zus_defs(), items);
}

// ---- DODPAR.MEM ----------------------------------------------------------------------------------------------

namespace {

// The first twelve: the DOD variable and the PUBLIC it is copied into at start-up.
struct DodPair {
    const char* dod;
    const char* pub;
};
// The table serves both directions: CZYT_DOD_PAR copies the record into the PUBLIC, and SAVEDODPAR
// writes the PUBLIC under the record's name. A new record name must differ from the others within
// its first 10 characters. Without an entry in dod_default it falls back to the PUBLIC's present
// value.
constexpr DodPair kDodCopied[] = {{"DODBELL", "PRNBELL"},
                                  {"DODPRZER", "PRNPRZER"},
                                  {"DODTF", "PRNTF"},
                                  {"DODTR", "PRNTR"},
                                  {"DODMTEWID", "FLAGMTEWID"},
                                  {"DODPRNSNCH", "FLAGPRNSNCHR"},
                                  {"DODPRNDFLT", "FLAGPRNDFLT"},
                                  {"DODPRNNIP", "PRNNIP"},
                                  {"DODVATKL", "VATKL"},
                                  {"DODVIESKL", "VIESKL"},
                                  {"DODGUSKL", "GUSKL"},
                                  {"DODGUSQ", "GUSQ"}};
// Kept under the same name in the file and in memory, with no default: a missing record leaves the
// PUBLIC as it was.
constexpr const char* kDodExport[] = {"DODEXCDIR",  "DODEXCOPEN", "DODXMLEXE",  "DODXMLPAR",
                                      "DODXMLOPEN", "DODCSVCOMA", "DODCALCFRM", "DODASKFRM"};

rt::Value dod_default(const char* dod, const char* pub) {
    std::string_view d(dod);
    if (d == "DODMTEWID" || d == "DODPRNSNCH" || d == "DODVATKL" || d == "DODVIESKL" || d == "DODGUSKL" ||
        d == "DODGUSQ")
        return flag(false);
    if (d == "DODPRNDFLT") return flag(true);
    if (d == "DODPRNNIP") return num(0);
    // The printer settings have no default of their own: what start-up set stays.
    rt::Value* v = rt::memvars().find(pub);
    // Nil when the PUBLIC does not exist yet; the caller then declares it with that nil.
    return v != nullptr ? *v : rt::Value();
}

// Declares the PUBLIC when needed and then assigns, so callers need not know whether start-up has
// already made it.
void set_public(std::string_view name, const rt::Value& v) {
    auto& mv = rt::memvars();
    if (!mv.is_public(name)) mv.declare_public(name);
    mv.assign(name, v);
}

// The other three mouse codes follow from the button: the right button swaps both pairs.
void derive_mouse(const rt::Value& button) {
    // 1004 gives 1002, 1007 and 1006 for the three codes below. Any other number, or a value that
    // is not a number, gives 1004, 1006 and 1007.
    bool right = button.is_number() && button.number() == 1004;
    set_public("DODMOUSEBTNREV", rt::Value::integer(right ? 1002 : 1004));
    set_public("DODMOUSEDBL", rt::Value::integer(right ? 1007 : 1006));
    set_public("DODMOUSEDBLREV", rt::Value::integer(right ? 1006 : 1007));
}

}  // namespace

void CZYT_DOD_PAR() {
    // The mouse settings are set before the file is looked for, so they exist even without it and
    // the records below merely override them.
    set_public("DODMOUSEBTN", rt::Value::integer(1002));
    set_public("DODMOUSEBTNREV", rt::Value::integer(1004));
    set_public("DODMOUSEMOVE", flag(true));
    set_public("DODMOUSEDBL", rt::Value::integer(1006));
    set_public("DODMOUSEDBLREV", rt::Value::integer(1007));
    // Without the file the copied settings are left alone; their defaults apply only when the file
    // exists but lacks a record.
    if (!rt::fs::file_exists("DODPAR.MEM")) return;
    auto records = read_mem_records("DODPAR.MEM");
    for (const auto& p : kDodCopied) {
        const rt::Value* v = find_record(records, p.dod);
        set_public(p.pub, v != nullptr ? *v : dod_default(p.dod, p.pub));
    }
    for (const char* name : kDodExport)
        if (const rt::Value* v = find_record(records, name)) set_public(name, *v);
    // find_record shortens the name, so the record looked up is "DODMOUSEBT".
    if (const rt::Value* v = find_record(records, "DODMOUSEBTN")) set_public("DODMOUSEBTN", *v);
    if (const rt::Value* v = find_record(records, "DODMOUSEMOVE")) set_public("DODMOUSEMOVE", *v);
    // Runs last because it needs the final button value; the pointer is valid since DODMOUSEBTN
    // was declared at the top.
    derive_mouse(*rt::memvars().find("DODMOUSEBTN"));
}

bool SAVEDODPAR() {
    std::vector<rt::MemEntry> entries;
    auto add = [&](const char* name, const rt::Value* v) {
        // A variable that is missing or of another type gives no entry, and merge_save then keeps
        // its old record in the file.
        if (v != nullptr && (v->is_text() || v->is_number() || v->is_date() || v->is_logical()))
            entries.push_back({name, *v});
    };
    auto& mv = rt::memvars();
    // Read from the PUBLIC but stored under the DOD name, the reverse of the copy made at
    // start-up.
    for (const auto& p : kDodCopied) add(p.dod, mv.find(p.pub));
    for (const char* name : kDodExport) add(name, mv.find(name));
    // Of the mouse group only these two: the reverse and double-click codes share their first 10 characters
    // with them and follow from the button when read.
    add("DODMOUSEBTN", mv.find("DODMOUSEBTN"));
    add("DODMOUSEMOVE", mv.find("DODMOUSEMOVE"));
    // The company-register access key never goes into this file.
    return save_with_retry("DODPAR.MEM", entries, {"DODGUSLOG", "DODMOUSEDBL"});
}

namespace {

// Registers the reset during static initialisation, so a general state reset also empties these
// caches.
const rt::StateReset store_caches_reset("startup: store caches", reset_store_caches);

}  // namespace

}  // namespace hr
