/*
 * Records changes to watched tables as records of the register table REJZMIA in the install
 * folder. ZMIAINI switches this on when the table exists and loads three lists of watched tables:
 * updates (A), additions (D) and deletions (K). For an update, REJZMIA_START takes a snapshot
 * before the edit, REJZMIA_END collects the fields that differ, and REJZMIA_ZAP hands them on; an
 * addition or deletion needs REJZMIA_ZAP alone. Writing goes through ZAPRZ, which opens the
 * register for the call, drops errors raised while opening, writing or closing, and selects the
 * previous work area again.
 */
#include "catalog/changes/changes.hpp"

#include <array>
#include <fstream>
#include <iterator>

#include "catalog/catalog.hpp"
#include "catalog/locks.hpp"
#include "catalog/opener.hpp"
#include "common/alert_hook.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using rt::dbf::WorkArea;
using rt::dbf::Workspace;

namespace {

// Only ZMIAINI sets the switch, so a register table created later is not used by the REJZMIA
// functions until ZMIAINI runs again. A blank list means that each table is watched.
struct RegisterState {
    bool on = false;
    std::array<std::string, 3> lists;  // A, D, K
};

RegisterState& st() {
    static RegisterState s;
    return s;
}

using rt::fmt::trim_blanks;

std::string install_folder() {
    if (Value* v = rt::memvars().find("DIRINST"); v && v->is_text() && !trim_blanks(v->text()).empty()) {
        std::string f = trim_blanks(v->text());
        // File names are appended directly, so the backslash must be there: "C:\INST" becomes
        // "C:\INST\". The condition above guarantees that the text is not empty here.
        if (f.back() != '\\') f += '\\';
        return f;
    }
    return "\\TQ\\INSTAL\\";
}

// Looks at the disk on each call, so it notices a table created or removed since ZMIAINI.
bool register_table_exists() { return rt::fs::resolve(install_folder() + "REJZMIA.dbf").exists; }

// The result indexes the three lists; callers must test for -1 before using it.
int list_index(std::string_view kind) {
    std::string k = rt::upper(kind);
    if (k == "A") return 0;
    if (k == "D") return 1;
    if (k == "K") return 2;
    return -1;
}

// The table name of a work area: its catalogue DBF name, else its file's name; without extension, lower case.
std::string table_name_of(WorkArea& wa) {
    std::string dbf;
    if (auto n = KELPDBF(wa.number())) dbf = *n;
    if (dbf.empty()) dbf = std::filesystem::path(wa.table().path()).filename().string();
    // "\TQ\KLIENCI.DBF" becomes "klienci". Only an extension of three characters is cut, and the
    // lower case is what the list search and key_parts compare with.
    auto slash = dbf.find_last_of("\\/");
    if (slash != std::string::npos) dbf = dbf.substr(slash + 1);
    if (dbf.size() > 4 && dbf[dbf.size() - 4] == '.') dbf.resize(dbf.size() - 4);
    return rt::lower(dbf);
}

WorkArea* current_table() {
    auto& wa = Workspace::instance().current();
    return wa.used() ? &wa : nullptr;
}

// ---- key parts

struct KeyParts {
    // Four of these go to the register fields SYMBOL, MAG, POZYCJA and INFO. The extra part has no
    // field of its own: for additions and deletions it is stored as the "before" value.
    std::string symbol, mag, pozycja, extra, info;
};

std::string field_text(WorkArea& wa, std::string_view name) {
    int i = wa.field_index(name);
    // A missing field gives empty text, so key_parts can ask for fields without checking the
    // table's structure.
    if (i < 0) return {};
    Value v = wa.get(i);
    if (v.is_text()) return v.text();
    return change_value_text(v);
}

std::string field_str(WorkArea& wa, std::string_view name, int width, int dec = 0) {
    int i = wa.field_index(name);
    if (i < 0) return {};
    Value v = wa.get(i);
    // The fixed width keeps numbers aligned in the key: 7 in width 4 gives three blanks and "7".
    return v.is_number() ? rt::fmt::str(v.number(), width, dec) : std::string();
}

std::string field_in_area(std::string_view alias, std::string_view name) {
    int a = Workspace::instance().area_of(alias);
    // Area 0 means that no work area has the alias. Otherwise the area's current record is read
    // without selecting it.
    if (a == 0) return {};
    return field_text(Workspace::instance().area(a), name);
}

std::string private_text(std::string_view name) {
    Value* v = rt::memvars().find(name);
    if (!v) return {};
    return v->is_text() ? v->text() : change_value_text(*v);
}

bool in(std::string_view x, std::initializer_list<std::string_view> set) {
    for (auto s : set)
        if (x == s) return true;
    return false;
}

bool contains(std::string_view words, std::string_view name) {
    // A plain substring search without word boundaries. The empty name is refused because find
    // would report it at position 0.
    return !name.empty() && words.find(name) != std::string_view::npos;
}

// Builds the text that identifies the current record in the register. The branches test the alias
// or the table name and the first match wins, so a new branch must stand before a broader one that
// would also match. A table that fits none gives empty parts, and its change is still registered.
KeyParts key_parts(WorkArea& wa, const std::string& table) {
    KeyParts k;
    const std::string al = rt::upper(wa.alias());
    auto f = [&](std::string_view n) { return field_text(wa, n); };
    if (al == "KC") {
        k.symbol = f("SWW");
        k.info = field_str(wa, "STANAKT", 10, 4);
    } else if (al == "HP") {
        k.symbol = f("SWW");
    } else if (in(al, {"KM", "KMR"})) {
        k.symbol = f("SWW");
        k.mag = f("MAGAZYN");
    } else if (al == "SUBI") {
        k.symbol = f("SWW") + " " + f("SUBSTYTUT");
    } else if (in(al, {"OB", "DO", "OBP", "DOP"})) {
        k.symbol = f("RODZDOK") + f("PRZYROZ") + " " + f("NRDOK");
        k.mag = f("MAGAZYN");
        if (in(al, {"OBP", "DOP"})) k.pozycja = f("POZYCJA");
    } else if (in(al, {"KL", "RO", "HI", "KLIMIT"})) {
        k.symbol = f("KLIENT");
    } else if (al == "KLOS") {
        k.symbol = f("KLIENT") + " " + f("NAZWISKO");
    } else if (in(al, {"ZP", "ZPP"})) {
        k.symbol = f("NRZP");
    } else if (contains("faktury fakturyp", table)) {
        k.symbol = f("FAKTURA");
        // The document number is the same for both tables; the alias FP marks the one whose
        // records also have a position.
        if (al == "FP") {
            k.pozycja = f("POZYCJA");
            k.extra = f("INDEKS");
        }
    } else if (contains("dostawy dostawyp", table)) {
        k.symbol = f("DOSTAWA");
        if (al == "FP") {
            k.pozycja = f("POZYCJA");
            k.extra = f("SWW");
        }
    } else if (contains("umowy umowyp zamow zamowp profor proforp", table)) {
        k.symbol = f("UMOWA");
        if (in(al, {"UMOWYP", "PROFORP"})) {
            k.pozycja = f("POZYCJA");
            k.extra = f("INDEKS");
        }
    } else if (in(al, {"PRACOW", "RODZINA", "POPS", "POPI", "POPZ", "KZP", "ABSENC", "URLOP", "PLASUM"})) {
        k.symbol = f("NREWID");
    } else if (al == "PLKARTAP") {
        k.symbol = f("NRRAP") + " " + f("NREWID");
        // The date is written as yyyymmdd. If the field is missing or not a date, that part is
        // empty and the text starts with the separating blank.
        int i = wa.field_index("DATAW");
        std::string d = i >= 0 && wa.get(i).is_date() ? rt::fmt::dtos(wa.get(i).date()) : std::string();
        k.info = d + " " + f("NRNAP") + " " + f("NRKAWY");
    } else if (table.rfind("kasy", 0) == 0 || al == "KA") {
        // Searching backwards from position 0 is a prefix test, so a name such as "kasy01" belongs
        // here as well.
        k.symbol = f("KASA");
    } else if (contains("rapp rapn rapm rape", table) &&
               (in(al, {"PRORAPS", "PRORAP", "PRORAPM"}) || al.rfind("PRORAPE", 0) == 0)) {
        k.symbol = f("NRRAP");
        if (table == "rapm") {
            k.pozycja = f("NRPOZ");
            k.extra = f("NRMAG") + " " + f("NRDOK");
        } else if (table == "rapp") {
            k.extra = f("NRMAG") + " " + f("SYMBOL");
        } else if (table == "rape") {
            k.extra = f("SYMBOL");
        }
    } else if (contains("techn technp techncz", table)) {
        k.symbol = f("NRTECH") + " " + f("SWW");
        if (table == "technp") {
            k.mag = f("MAGW");
            k.pozycja = field_str(wa, "POZYCJA", 4);
            k.extra = f("SWWE");
        } else if (table == "techncz") {
            k.extra = f("SYMBOLCZ");
        }
    } else if (al == "DOBR") {
        k.symbol = f("IDENT") + f("DOKUMENT");
        k.mag = f("RODZAJ");
    } else if (al == "DEKR") {
        // With NR_POZ 12 and KOL_POZ 3 the part after the first blank is "    12/   3".
        k.symbol = f("NRDOW") + " " + field_str(wa, "NR_POZ", 6) + "/" + field_str(wa, "KOL_POZ", 4);
    } else if (al == "KL_CEN") {
        k.symbol = f("INDEKS");
        k.extra = f("KLIENT");
    } else if (al == "SNA") {
        // The number comes from the record current in area NA and the position from a memory
        // variable, so both must be set before the change is registered.
        k.symbol = field_in_area("NA", "NRNAP");
        k.pozycja = private_text("R_NRPOZ");
    } else if (al == "NA") {
        k.symbol = private_text("R_NRNAP");
    } else if (al == "KUK") {
        k.symbol = f("SYMBKUK");
        k.extra = f("NAZWA");
        k.info = f("NRSERKUK");
    }
    return k;
}

bool values_equal(const Value& a, const Value& b) {
    // A change of type counts as a change. Text must match exactly, trailing blanks included.
    if (a.type() != b.type()) return false;
    if (a.is_text()) return a.text() == b.text();
    if (a.is_number()) return a.number() == b.number();
    if (a.is_date()) return a.date() == b.date();
    if (a.is_logical()) return a.logical() == b.logical();
    return a.is_nil() && b.is_nil();
}

std::vector<FieldEntry> register_fields() {
    auto e = [](const char* n, char t, int len) {
        FieldEntry f;
        f.name = n;
        f.type = t;
        f.len.value = len;
        f.dec.value = 0;
        return f;
    };
    // ZAPRZ writes to these fields by name, so a renamed field must be changed in both places. The
    // two value fields and INFO are 40 characters wide.
    return {e("NAZWAZB", 'C', 8), e("SYMBOL", 'C', 20), e("MAG", 'C', 3),    e("POZYCJA", 'C', 5),
            e("DATA_ZM", 'D', 8), e("GODZ_ZM", 'C', 8), e("UZYTKC", 'C', 2), e("POLE", 'C', 20),
            e("INFO", 'C', 40),   e("PRZED", 'C', 40),  e("PO", 'C', 40),    e("NRREK", 'N', 8)};
}

std::string user_number() {
    auto v = rt::call_if_registered("USER_STR");
    // The default has two characters, the width of UZYTKC.
    return v && v->is_text() ? v->text() : std::string(" 0");
}

std::string read_list(const std::string& name) {
    auto r = rt::fs::resolve(install_folder() + name);
    // A missing file gives an empty list, which list_names_table takes as "watch each table", not
    // as "watch none".
    if (!r.exists || r.is_dir) return {};
    std::ifstream in(r.native, std::ios::binary);
    std::string bytes(1000, '\0');
    in.read(bytes.data(), 1000);
    // A file shorter than 1000 bytes ends the read early; gcount gives the real length, so no zero
    // bytes stay at the end.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return list_from_file_bytes(std::move(bytes));
}

}  // namespace

std::string change_value_text(const Value& v) {
    if (v.is_text()) return v.text();
    // 12.5 becomes "12.5000" with eight blanks in front. The same text serves the register's value
    // fields and key parts that are not text.
    if (v.is_number()) return rt::fmt::str(v.number(), 15, 4);
    if (v.is_date()) return rt::fmt::dtoc(v.date(), rt::settings());
    if (v.is_logical()) return v.logical() ? "T" : "N";
    return {};
}

bool list_names_table(std::string_view list, std::string_view table) {
    if (trim_blanks(list).empty()) return true;
    // Without this test the search below would find an empty name at once.
    if (table.empty()) return false;
    // Letters, digits and the underscore make up a word; any other character separates names, so
    // lists may use blanks, commas or line ends.
    auto word = [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        return rt::is_alpha(u) || (c >= '0' && c <= '9') || c == '_';
    };
    std::string l = rt::lower(list);
    // In "klosy klos" the name "klos" is found at 0, rejected because "y" follows, and accepted at
    // 6. Only the list is lowered here, so the table name must arrive in lower case.
    for (std::size_t p = l.find(table); p != std::string::npos; p = l.find(table, p + 1)) {
        bool before = p > 0 && word(l[p - 1]);
        std::size_t end = p + table.size();
        bool after = end < l.size() && word(l[end]);
        if (!before && !after) return true;
    }
    return false;
}

// Decides for which fields ZAPRZ leaves the values blank. Names are compared whole, so a new
// password field must be added to this list, or its values are written to the register.
bool is_credential_field(std::string_view field) {
    static constexpr std::string_view kCredentials[] = {"HASLO", "HASLO_A2", "PASSWD", "PASSWD_A2"};
    std::string f = rt::upper(trim_blanks(field));
    for (auto c : kCredentials)
        if (f == c) return true;
    return false;
}

std::string list_from_file_bytes(std::string bytes) {
    if (bytes.size() > 1000) bytes.resize(1000);
    // Removes one line end only: "a\r\n\r\n" keeps its first one.
    if (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0)
        bytes.resize(bytes.size() - 2);
    else if (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.pop_back();
    return bytes;
}

bool ZMIAINI() {
    auto& s = st();
    s.on = register_table_exists();
    if (s.on) {
        // The slots follow list_index: A is 0, D is 1, K is 2.
        s.lists[0] = read_list("listaZbA.txt");
        s.lists[1] = read_list("listaZbD.txt");
        s.lists[2] = read_list("listaZbK.txt");
    }
    return s.on;
}

// False means that the register is off or the area number is above 501. True with the snapshot
// untouched means that this table is not watched. The caller must therefore pass a variable that
// holds no array yet, or REJZMIA_END would compare against old values.
bool REJZMIA_START(Value& snapshot, std::string_view kind) {
    auto& s = st();
    auto& ws = Workspace::instance();
    if (!s.on || ws.current_number() > 501) return false;
    WorkArea* wa = current_table();
    int k = list_index(kind);
    if (!wa || k < 0) return true;
    if (!list_names_table(s.lists[static_cast<std::size_t>(k)], table_name_of(*wa))) return true;
    rt::Array values;
    for (std::size_t i = 0; i < wa->field_count(); ++i) values.push_back(wa->get(static_cast<int>(i)));
    snapshot = Value::array(std::move(values));
    return true;
}

bool REJZMIA_END(const Value& snapshot, std::vector<Change>& changes) {
    if (!st().on) return false;
    WorkArea* wa = current_table();
    if (!wa || !snapshot.is_array()) return true;  // not watched: no snapshot, no changes
    const auto& before = snapshot.array_items();
    // Fields are matched by position, so the work area and record must be the same as at
    // REJZMIA_START. Differences are appended to what the caller's list already holds.
    for (std::size_t i = 0; i < wa->field_count() && i < before.size(); ++i) {
        Value now = wa->get(static_cast<int>(i));
        if (!values_equal(before[i], now)) changes.push_back({wa->field(static_cast<int>(i)).name, before[i], now});
    }
    return true;
}

bool REJZMIA_ZAP(std::vector<Change> changes, std::string_view kind) {
    auto& s = st();
    if (!s.on || Workspace::instance().current_number() > 501) return false;
    WorkArea* wa = current_table();
    int k = list_index(kind);
    if (!wa || k < 0) return true;
    std::string table = table_name_of(*wa);
    KeyParts parts;
    // For additions and deletions the list is checked here and the caller's changes are replaced
    // by one entry. For updates REJZMIA_START has already checked the list, so an unwatched table
    // arrives with no changes and nothing is written.
    if (k == 1 || k == 2) {
        if (!list_names_table(s.lists[static_cast<std::size_t>(k)], table)) return true;
        parts = key_parts(*wa, table);
        // Deleting a KL_CEN record gives the field name "SKASOWANO", the client as the value
        // before and an empty value after.
        changes = {{k == 1 ? "DOPISANO" : "SKASOWANO", Value(parts.extra), Value("")}};
    } else {
        if (changes.empty()) return true;
        parts = key_parts(*wa, table);
    }
    // The key parts were copied from the record above, because ZAPRZ moves to another work area.
    ZAPRZ(changes, table, parts.symbol, parts.mag, parts.pozycja, parts.info, wa->recno());
    return true;
}

std::string change_register_folder() { return install_folder(); }
bool change_register_exists() { return register_table_exists(); }

namespace {

// Opens the change register in the install folder in the first free work area with the open letters given ("EP"
// to write, "AE" to create it when missing); its area, or 0.
int open_register(const char* letters) {
    AdHocArgs a;
    a.alias = "RZ";
    a.dbf = "REJZMIA.DBF";
    a.fields = register_fields();
    a.indexes = std::vector<IndexEntry>{};
    // The number only has to be above 501, so that KELPFILE builds the descriptor from the
    // arguments; the id is replaced by a free work area below.
    auto d = KELPFILE(600, a);
    if (!d) return 0;
    KELPPREPARE(*d, std::nullopt, std::nullopt, install_folder());
    d->id = FIRSTWORKAREA();
    if (d->id > 500 || !DBFOPEN(*d, letters)) return 0;
    // The area is looked up by alias, not taken from the number requested, so the result is where
    // the table really is; 0 if the alias is not found.
    return Workspace::instance().area_of("RZ");
}

}  // namespace

void ZAPRZ(const std::vector<Change>& changes, std::string_view table, std::string_view symbol, std::string_view mag,
           std::string_view pozycja, std::string_view info, std::uint32_t record) {
    RT_PROC("ZAPRZ");
    auto& ws = Workspace::instance();
    int previous = ws.current_number();
    if (changes.empty()) return;
    int area = 0;
    {
        rt::ProtectedSection protect;
        // A failed open turns into area 0, which skips the writing, so the user's own operation
        // goes on.
        try {
            area = open_register("EP");
        } catch (...) {
            area = 0;
        }
    }
    if (area > 0) {
        // ADDREC is given no area, so the register must be the selected one before records are
        // added.
        ws.select(area);
        WorkArea& rz = ws.area(area);
        std::string user = user_number();
        rt::ProtectedSection protect;
        try {
            for (const auto& c : changes) {
                // A record that cannot be added is skipped and the next change is still tried.
                if (!ADDREC(false)) continue;
                // Only the two values are left blank; the field name, user and time are still
                // recorded.
                bool secret = is_credential_field(c.field);
                rz.put("DATA_ZM", Value(rt::Date::today()));
                rz.put("GODZ_ZM", Value(rt::fmt::time_now()));
                rz.put("UZYTKC", Value(user));
                rz.put("POLE", Value(c.field));
                rz.put("PRZED", Value(secret ? std::string() : change_value_text(c.before)));
                rz.put("PO", Value(secret ? std::string() : change_value_text(c.after)));
                rz.put("NAZWAZB", Value(table));
                rz.put("SYMBOL", Value(symbol));
                rz.put("MAG", Value(mag));
                rz.put("POZYCJA", Value(pozycja));
                rz.put("INFO", Value(info));
                rz.put("NRREK", Value::integer(record));
                // Written out before the lock is released, so that another station does not take
                // up a half-filled record.
                rz.commit();
                rz.unlock_record(rz.recno());
            }
        } catch (...) {}
        // Has its own try block: the close runs after a failed write too, and a failed close still
        // reaches the select below.
        try {
            ws.close(area);
        } catch (...) {}
    }
    ws.select(previous);
}

bool create_change_register() {
    auto& ws = Workspace::instance();
    const int previous = ws.current_number();
    const int area = open_register("AE");
    // Unlike ZAPRZ, this function catches nothing, so an error while creating the table reaches
    // the caller.
    if (area > 0) ws.close(area);
    ws.select(previous);
    // An opened area is not enough: the file must also be found by the test that ZMIAINI uses. The
    // switch itself is not set here.
    return area > 0 && register_table_exists();
}

void REJZMIA_NOWY() {
    auto& ws = Workspace::instance();
    int n = ws.current_number();
    // Only work areas 37 and 73 are registered, and the lists of watched tables are not consulted.
    if (!st().on || n > 501 || (n != 37 && n != 73)) return;
    WorkArea* wa = current_table();
    if (!wa) return;
    std::string symbol = n == 73 ? field_in_area("KMP", "SWW") : std::string();
    ZAPRZ({{"NOWY", Value("REKORD"), Value("")}}, table_name_of(*wa), symbol, {}, {}, {}, wa->recno());
}

void REJMEMO(int area, const std::string& memo) {
    // Asks for the table on disk, not for the switch, so it also works before ZMIAINI has run; the
    // lists are then empty and count as "watch each table". The area bounds are checked before the
    // area is fetched.
    if (!register_table_exists() || area < 1 || area > rt::dbf::kMaxAreas) return;
    auto& ws = Workspace::instance();
    WorkArea& wa = ws.area(area);
    if (!wa.used()) return;
    std::string table = table_name_of(wa);
    if (!list_names_table(st().lists[0], table)) return;
    const char* field = nullptr;
    const char* event = nullptr;
    const char* key = nullptr;
    // The area number picks the memo field, the event name and the key field; memos of other areas
    // are not registered.
    switch (area) {
        case 33: field = "OPIS", event = "OPIS-memo", key = "KLIENT"; break;
        case 34:
        case 35: field = "TRESC", event = "TRESC-memo", key = "KLIENT"; break;
        case 89: field = "TRESC", event = "TRESC-memo", key = "SWW"; break;
        default: return;
    }
    int i = wa.field_index(field);
    if (i < 0) return;
    // The old text comes from the record itself, so the call must be made before the new memo is
    // stored.
    std::string old = wa.get_text(i);
    if (old == memo) return;
    ZAPRZ({{event, Value(old), Value(memo)}}, table, field_text(wa, key), "   ", {}, {}, 0);
}

std::string watched_list_text(char kind) {
    int k = list_index(std::string_view(&kind, 1));
    static const char* const heads[] = {"Zbiory monitorowane podczas aktualizacji;;",
                                        "Zbiory monitorowane podczas dopisywania;;",
                                        "Zbiory monitorowane podczas kasowania;;"};
    if (k < 0) return {};
    std::string head = heads[k];
    const std::string& list = st().lists[static_cast<std::size_t>(k)];
    // Shows the same rule that list_names_table applies to a blank list.
    if (trim_blanks(list).empty()) return head + "WSZYSTKIE";
    std::string out;
    // Cuts the list into at most three lines of 60 characters joined by semicolons: 130 characters
    // give lines of 60, 60 and 10, and text after the first 180 is not shown.
    for (int line = 0; line < 3 && static_cast<std::size_t>(line) * 60 < list.size(); ++line) {
        if (line) out += ";";
        out += list.substr(static_cast<std::size_t>(line) * 60, 60);
    }
    return head + out;
}

void reset_change_register() { st() = RegisterState(); }

namespace {

// After a reset the switch is off and the lists are empty until ZMIAINI runs again.
const rt::StateReset change_register_reset("catalog: change register", reset_change_register);

}  // namespace

}  // namespace hr
