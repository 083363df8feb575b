/*
 * Keeps the program's parameters in a dictionary of groups and moves them between memory, two INI
 * files and the Windows registry. WPARDEF.INI gives each group its level, right and type;
 * WPARVAL.INI holds the values. Definitions must be loaded before values, because values are read
 * only for groups in the dictionary and converted by the group's type. The level letters choose
 * the place: S the common section, U the user's, H adds the dataset to the name. Getters answer
 * from memory, and UPDATEVALPRM changes memory first and then saves. Printer settings per report
 * go their own way, registry first and WPRNRAP.INI second.
 */
#include "startup/settings/params.hpp"

#include <array>

#include "common/alert_hook.hpp"
#include "common/arraytext.hpp"
#include "common/error_texts.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/winpath.hpp"
#include "runtime/platform/registry.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "startup/settings/inifile.hpp"
#include "startup/state.hpp"

using rt::operator""_cp;

namespace hr {

// The dictionary is built on the first call, so static objects may use it whatever the order in
// which source files are initialised.
ParamRegistry& param_registry() {
    static ParamRegistry registry;
    return registry;
}

namespace {

const rt::StateReset param_registry_reset("startup: parameter registry", [] { param_registry().clear(); });

}  // namespace

namespace {

// Columns are group, level, right and type. The array size must equal the number of rows: with a
// size too large the spare element has an empty name, and CHECKDEFPRMS would define it as a group.
// Definitions read from WPARDEF.INI take precedence; a row counts only for a group the dictionary
// lacks.
constexpr std::array<BuiltinParam, 29> kBuiltins{{
    {"CARD", "U", "5", ParamType::Array},
    {"MENU", "U", "5", ParamType::Array},
    {"PARAMS", "U", "5", ParamType::Array},
    {"CALEND", "U", "5", ParamType::Array},
    {"MAIL", "U", "5", ParamType::Array},
    {"SHORT", "U", "5", ParamType::Array},
    {"PRINTERS", "U", "5", ParamType::Array},
    {"PASSWORDS", "S", "0", ParamType::Array},
    {"WINFONT", "U", "5", ParamType::Array},
    {"PSPARS", "U", "5", ParamType::Array},
    {"PRNRAP", "UH", "5", ParamType::Array},
    {"ADM_PASSWRD", "U", "0", ParamType::Array},
    {"LOGLOCKS", "S", "0", ParamType::Text},
    // Extra trusted certificates of the TLS clients (a file name; empty: the system's trust store only).
    {"CAFILE", "S", "0", ParamType::Text},
    // The web-service clients: addresses and namespaces of the services (empty: the published ones), the
    // company register's test key, the business register's token, the shop's address and the unpacker.
    {"WLADRES", "S", "0", ParamType::Text},
    {"MFADRES", "S", "0", ParamType::Text},
    {"MFNS", "S", "0", ParamType::Text},
    {"VIESADRES", "S", "0", ParamType::Text},
    {"VIESNS", "S", "0", ParamType::Text},
    {"BIRADRES", "S", "0", ParamType::Text},
    {"BIRTESTADR", "S", "0", ParamType::Text},
    {"BIRNS", "S", "0", ParamType::Text},
    {"BIRTESTKEY", "S", "0", ParamType::Text},
    {"CEIDGADRES", "S", "0", ParamType::Text},
    {"CEIDGNS", "S", "0", ParamType::Text},
    {"CEIDGTOKEN", "S", "0", ParamType::Text},
    {"PPADRES", "S", "0", ParamType::Text},
    {"IDOADRES", "S", "0", ParamType::Text},
    {"UNPACKER", "S", "0", ParamType::Text},
}};

constexpr std::string_view kRegRoot = "HKCU\\Software\\WINKELP\\";
constexpr std::string_view kPrnRapSection = "ZESTAWIENIE-DRUKARKA";

bool same(std::string_view a, std::string_view b) { return rt::upper(a) == rt::upper(b); }
// Only the letters of the level are upper-cased, so `c` must be passed as a capital: 'H' is found
// in "uh" as well as in "UH".
bool has_letter(std::string_view level, char c) {
    for (char x : level)
        if (rt::to_upper(static_cast<unsigned char>(x)) == static_cast<unsigned char>(c)) return true;
    return false;
}
std::string trim_left(std::string_view s) { return std::string(rt::fmt::ltrim(s)); }
using rt::fmt::trimmed;

std::string number_digits(const rt::fmt::Num& n) {
    return std::string(rt::fmt::ltrim(rt::fmt::str(n, rt::settings())));
}

// A value kept as text, read by the group's type.
rt::Value value_from_text(const std::string& text, ParamType type) {
    // The reverse of param_value_text. Only the exact text ".t." is true, and a blank array text
    // gives an empty array without being parsed. S2A may raise ArrayTextError, which the callers
    // catch.
    switch (type) {
        case ParamType::Text: return rt::Value(text);
        case ParamType::Number: return rt::Value(rt::fmt::val(text));
        case ParamType::Date: return rt::Value(rt::fmt::stod(text));
        case ParamType::Logical: return rt::Value(text == ".t.");
        case ParamType::Array: return rt::fmt::empty_text(text) ? rt::Value::array() : S2A(text);
        case ParamType::Other: break;
    }
    return rt::Value(std::string());
}

// The value of a key of WPARDEF.INI / WPARVAL.INI by type; `deflt` when the key is not there. A damaged array is
// shown and gives the default.
rt::Value read_typed(const TIniFile& ini, std::string_view section, std::string_view key, ParamType type,
                     const rt::Value& deflt) {
    // A missing key and an empty one differ: the first gives `deflt`, the second is converted, so
    // an empty value of a numeric group reads as 0 and not as the default.
    std::optional<std::string> text = ini.find(section, key);
    if (!text) return deflt;
    try {
        rt::ProtectedSection guard;
        return value_from_text(*text, type);
    } catch (const ArrayTextError& e) {
        // The error is built anew with the file, section and key, which the parser of the bare
        // text does not know, so that the message tells the user where the damaged value is.
        show_alert(ArrayTextError(e.reason(), e.offset(),
                                  ini.file_name() + " [" + std::string(section) + "] " + std::string(key))
                       .info()
                       .description);
        return deflt;
    }
}

std::string registry_path(std::string_view key) { return std::string(kRegRoot) + std::string(key); }

// The default value of a registry key; empty when there is none. A registry that cannot be read is shown.
std::string registry_text(std::string_view key) {
    try {
        std::optional<rt::platform::RegValue> v = rt::platform::registry().read(registry_path(key), "");
        if (!v) return {};
        // A numeric registry value is turned into decimal text, 5 into "5", so that the callers
        // can convert both kinds the same way.
        if (v->type == rt::platform::RegType::Dword) return std::to_string(v->dword);
        return v->text;
    } catch (const rt::platform::RegistryError& e) {
        show_alert(registry_error_text(e));
        return {};
    }
}

// An error code and an exception both come back as false; WRITEPRNTORAP relies on this to turn to
// the INI file instead.
bool registry_set(std::string_view key, const std::string& text) {
    try {
        return rt::platform::registry().write(registry_path(key), "", rt::platform::RegValue::string(text)) ==
               rt::platform::kRegOk;
    } catch (const rt::platform::RegistryError&) {
        return false;
    }
}

bool registry_clear(std::string_view key) {
    try {
        long rc = rt::platform::registry().delete_value(registry_path(key), "");
        // A value that was not there counts as cleared, since the wanted state is reached.
        return rc == rt::platform::kRegOk || rc == rt::platform::kRegNotFound;
    } catch (const rt::platform::RegistryError&) {
        return false;
    }
}

std::string dataset_suffix(std::string_view level) {
    // With level "UH" and dataset " 07" the suffix is "07"; with level "U" it is empty. READVAL
    // trims its dataset in the same way, and the two must agree or a saved value would be looked
    // for under another name.
    return has_letter(level, 'H') ? trim_left(session().dataset) : std::string();
}

void report_write_failure(const std::string& file, int code) {
    show_alert("Błąd zapisu pliku "_cp + file + " (" + std::to_string(code) + ")");
}

// A group known to the dictionary, or a built-in one defined now (put into the dictionary and WPARDEF.INI).
ParamEntry* defined(std::string_view group, std::string_view unknown_message) {
    ParamRegistry& reg = param_registry();
    // A group already in the dictionary wins over the built-in row, so a level or right changed in
    // WPARDEF.INI stays in force.
    if (ParamEntry* e = reg.find(group)) return e;
    std::optional<ParamEntry> b = builtin_param(group);
    if (!b) {
        // An empty message means the caller wants an unknown group refused silently, as SETPARVAL
        // does.
        if (!unknown_message.empty()) show_alert(std::string(unknown_message) + std::string(group));
        return nullptr;
    }
    reg.put(group, *b);
    // The result is not checked: when the definition cannot be saved, the group is still usable in
    // memory.
    WRITEDEFPRM(*b, group);
    return reg.find(group);
}

// Only text and numbers have a text form here; a value of another type gives an empty string.
// from_array therefore checks the types before calling this.
std::string item_text(const rt::Value& v) {
    if (v.is_text()) return v.text();
    if (v.is_number()) return number_digits(v.num());
    return {};
}

}  // namespace

// ---- entries and the dictionary --------------------------------------------------------------------------------

ParamType param_type_of(std::string_view code) {
    // Blanks and case are ignored, so " n " is Number. A code outside the five listed, the empty
    // one included, gives Other.
    const std::string c = rt::upper(trimmed(code));
    for (ParamType t : {ParamType::Text, ParamType::Number, ParamType::Date, ParamType::Array, ParamType::Logical})
        if (c == param_type_code(t)) return t;
    return ParamType::Other;
}

std::string_view param_type_code(ParamType t) {
    switch (t) {
        case ParamType::Text: return "C";
        case ParamType::Number: return "N";
        case ParamType::Date: return "D";
        case ParamType::Array: return "A";
        case ParamType::Logical: return "B";
        case ParamType::Other: break;
    }
    return "";
}

void ParamEntry::set_type(std::string_view code) {
    type = param_type_of(code);
    // An unknown code is kept so that type_code() can return it and WRITEDEF writes it back
    // instead of losing it: "x" is stored and saved as "X". For a known code the field is emptied,
    // so no earlier unknown code lingers.
    other_type = type == ParamType::Other ? rt::upper(trimmed(code)) : std::string();
}

std::string ParamEntry::type_code() const {
    return type == ParamType::Other ? other_type : std::string(param_type_code(type));
}

rt::Value ParamEntry::to_array() const {
    // The order level, right, type code, value is shared with from_array and with the numbers 1 to
    // 4 of GETINIPAR and SETINIPAR; change them together.
    return rt::Value::array({rt::Value(level), rt::Value(right), rt::Value(type_code()), value});
}

std::optional<ParamEntry> ParamEntry::from_array(const rt::Value& a) {
    // Elements after the fourth are ignored. The first three must be text or numbers, while the
    // value may have any type and is not checked against the type code.
    if (!a.is_array() || a.array_items().size() < 4) return std::nullopt;
    const rt::Array& i = a.array_items();
    for (int k = 0; k < 3; ++k)
        if (!i[static_cast<std::size_t>(k)].is_text() && !i[static_cast<std::size_t>(k)].is_number())
            return std::nullopt;
    // Text is only a placeholder; set_type on the next line fills both the type and the code kept
    // for an unknown one.
    ParamEntry e{item_text(i[0]), item_text(i[1]), ParamType::Text, i[3], {}};
    e.set_type(item_text(i[2]));
    return e;
}

std::span<const BuiltinParam> builtin_params() { return kBuiltins; }

std::optional<ParamEntry> builtin_param(std::string_view group) {
    // The value starts as empty text whatever the type. A value of the right type arrives when
    // READVAL runs or a setter is called.
    for (const BuiltinParam& b : kBuiltins)
        if (same(b.group, group))
            return ParamEntry{std::string(b.level), std::string(b.right), b.type, rt::Value(std::string()), {}};
    return std::nullopt;
}

ParamEntry* ParamRegistry::find(std::string_view group) {
    // Names are compared without regard to case and the first match wins, so "card" finds "CARD".
    for (auto& [name, entry] : entries_)
        if (same(name, group)) return &entry;
    return nullptr;
}

const ParamEntry* ParamRegistry::find(std::string_view group) const {
    // Shares the search of the other overload, which changes nothing itself; the pointer it
    // returns becomes const again here.
    return const_cast<ParamRegistry*>(this)->find(group);
}

void ParamRegistry::put(std::string_view group, ParamEntry entry) {
    // An existing group keeps its place and the spelling of its name, and only its entry is
    // replaced. New groups go to the end, which is also the order in which WRITEDEFPRMS writes
    // them.
    if (ParamEntry* e = find(group))
        *e = std::move(entry);
    else
        entries_.emplace_back(std::string(group), std::move(entry));
}

std::string install_dir() {
    // A DIRINST that is missing, blank or not text gives the fixed folder below. Both results end
    // in a backslash, because the path functions append the file name directly.
    if (rt::Value* v = rt::memvars().find("DIRINST"); v && v->is_text() && !rt::fmt::empty_text(v->text()))
        return rt::fs::with_backslash(trimmed(v->text()));
    return "\\TQ\\INSTAL\\";
}
std::string wpardef_path() { return install_dir() + "WPARDEF.INI"; }
std::string wparval_path() { return install_dir() + "WPARVAL.INI"; }
std::string wprnrap_path() { return install_dir() + "WPRNRAP.INI"; }

// Used where a key is missing. Note the date: a missing date parameter becomes today's date, not
// an empty one.
rt::Value param_type_default(ParamType type) {
    switch (type) {
        case ParamType::Number: return rt::Value::integer(0);
        case ParamType::Date: return rt::Value(rt::Date::today());
        case ParamType::Array: return rt::Value::array();
        case ParamType::Logical: return rt::Value(false);
        case ParamType::Text:
        case ParamType::Other: break;
    }
    return rt::Value(std::string());
}

// Gives the form value_from_text reads back: a date as yyyymmdd, a logical as ".t." or ".f.", an
// array as typed array text. Types not listed give an empty string.
std::string param_value_text(const rt::Value& v) {
    switch (v.type()) {
        case rt::Type::Text: return v.text();
        case rt::Type::Number: return number_digits(v.num());
        case rt::Type::Date: return rt::fmt::dtos(v.date());
        case rt::Type::Logical: return v.logical() ? ".t." : ".f.";
        case rt::Type::Array: return A2S(v);
        default: return {};
    }
}

// ---- start-up and loading --------------------------------------------------------------------------------------

void INITDEFPRMS() {
    // The order counts. A missing WPARDEF.INI is first made from the built-in table, then read;
    // CHECKDEFPRMS adds the built-in groups it lacks, and even supplies all of them when the file
    // could not be opened. The values come last because they need the types.
    param_registry().clear();
    if (!rt::fs::file_exists(wpardef_path())) DEFPRMSTOINI();
    READDEFPRMS();
    CHECKDEFPRMS();
    INITVALPRMS();
}

void INITVALPRMS(std::string_view user) {
    if (!rt::fs::file_exists(wparval_path())) VALPRMSTOINI();
    READVALPRMS(user);
}

void READVALPRMS(std::string_view user, std::string_view dataset) {
    std::optional<TExtIniFile> ini = TExtIniFile::New(wparval_path());
    if (!ini) return;
    // The loop follows the dictionary and not the file, so a key in WPARVAL.INI without a defined
    // group is passed over.
    for (auto& [group, entry] : param_registry().entries()) {
        ParamEntry* e = param_registry().find(group);
        READVAL(*e, group, *ini, user, dataset);
    }
}

// Reads in layers, each the default of the next: the common section first, then the user's section
// or the registry. Without a dataset, user ABC gets [SYSTEM] and then [UZYTK_ABC]. With dataset
// "07" the sections are [SYSTEM07] and [UZYTK_ABC07], only groups with H take part, and the value
// already in `entry` is the starting point, so a dataset is read on top of an earlier plain
// reading.
void READVAL(ParamEntry& entry, std::string_view group, const TExtIniFile& ini, std::string_view user,
             std::string_view dataset) {
    std::string suffix;
    if (!dataset.empty()) {
        if (!has_letter(entry.level, 'H')) return;
        suffix = trim_left(dataset);
    }
    // PRNRAP has one setting per report instead of a single value; READPRNTORAP reads those.
    if (same(group, "PRNRAP")) return;
    const ParamType type = entry.type;
    rt::Value v =
        read_typed(ini, "SYSTEM" + suffix, group, type, suffix.empty() ? param_type_default(type) : entry.value);
    // In the plain reading even an empty value replaces the old one. In a dataset reading an empty
    // value counts as "not set", so a blank text in [SYSTEM07] leaves the value from [SYSTEM] in
    // place.
    if (suffix.empty() || !rt::is_empty(v)) entry.value = v;
    if (!has_letter(entry.level, 'U')) return;
    if (same(group, "PRINTERS")) {
        // Printers are kept under HKCU, so they belong to the Windows account and not to `user`;
        // they are read even when `user` is blank. A logical is stored as T or F here, not as .t.
        // or .f., matching WRITEVAL.
        std::string text = registry_text(std::string(group) + suffix);
        if (type == ParamType::Logical) {
            v = rt::Value(text == "T" || text == "t");
        } else {
            try {
                rt::ProtectedSection guard;
                v = value_from_text(text, type);
            } catch (const ArrayTextError& e) {
                // Damaged text is shown and the method ends, so the value taken from the common
                // section stays.
                show_alert(ArrayTextError(e.reason(), e.offset(), registry_path(std::string(group) + suffix))
                               .info()
                               .description);
                return;
            }
        }
    } else {
        std::string who = trimmed(user);
        // Without a user there is no personal section to look in, and the common value stands.
        if (who.empty()) return;
        v = read_typed(ini, "UZYTK_" + who + suffix, group, type, entry.value);
    }
    if (suffix.empty() || !rt::is_empty(v)) entry.value = v;
}

void READDEFPRMS() {
    std::optional<TExtIniFile> ini = TExtIniFile::New(wpardef_path());
    if (!ini) return;
    for (const std::string& sec : ini->ReadSections()) {
        ParamEntry e;
        e.level = ini->ReadString(sec, "POZIOM", "");
        e.right = ini->ReadString(sec, "UPRAWNIENIA", "9");
        // The type must be set before the value is read, since it decides the conversion. Missing
        // keys give right "9" and type "C".
        e.set_type(ini->ReadString(sec, "TYP_DANYCH", "C"));
        e.value = read_typed(*ini, sec, "WARTOSC", e.type, param_type_default(e.type));
        param_registry().put(sec, std::move(e));
    }
}

void CHECKDEFPRMS() {
    ParamRegistry& reg = param_registry();
    bool added = false;
    // The file is rewritten once after the loop, however many groups were added, and not at all
    // when none was missing.
    for (const BuiltinParam& b : kBuiltins)
        if (!reg.find(b.group)) {
            reg.put(b.group, *builtin_param(b.group));
            added = true;
        }
    if (added) WRITEDEFPRMS();
}

bool DEFPRMSTOINI() {
    std::optional<TIniFile> ini = TIniFile::New(wpardef_path());
    if (!ini) return false;
    // Takes the groups from the table and not from the dictionary, which INITDEFPRMS has just
    // emptied when it calls this.
    for (const BuiltinParam& b : kBuiltins) WRITEDEF(*builtin_param(b.group), b.group, *ini);
    if (ini->UpdateFile()) return true;
    report_write_failure(wpardef_path(), ini->last_error());
    return false;
}

// ---- the cached values -----------------------------------------------------------------------------------------

rt::Value GETPARVAL(std::string_view group) {
    const ParamEntry* e = param_registry().find(group);
    // An unknown group gives an empty Value. Unlike the setters, the getters do not define a
    // built-in group on the way.
    return e ? e->value : rt::Value();
}

std::optional<int> GETPARRIGHT(std::string_view group) {
    const ParamEntry* e = param_registry().find(group);
    if (!e) return std::nullopt;
    // The right is kept as text and converted here: "5" gives 5, an empty text 0.
    return static_cast<int>(rt::fmt::val(e->right).value);
}

std::optional<std::string> GETPARLEVEL(std::string_view group) {
    const ParamEntry* e = param_registry().find(group);
    if (!e) return std::nullopt;
    return e->level;
}

rt::Value GETINIPAR(std::string_view group, int n) {
    const ParamEntry* e = param_registry().find(group);
    if (!e || n < 1 || n > 4) return {};
    return e->to_array().array_items()[static_cast<std::size_t>(n - 1)];
}

bool SETPARVAL(std::string_view group, const rt::Value& value) {
    // Defines a built-in group on first use. The value changes in memory only; WRITEVALPRM has to
    // save it.
    ParamEntry* e = defined(group, {});
    if (!e) return false;
    e->value = value;
    return true;
}

bool SETINIPAR(std::string_view group, int n, const rt::Value& value) {
    ParamEntry* e = defined(group, "Próba ustawienia niezdefiniowanego parametru: "_cp);
    if (!e) return false;
    // Changes memory only. A new type does not convert the value already held, and a number
    // outside 1 to 4 returns false although a built-in group may just have been defined.
    switch (n) {
        case 1: e->level = item_text(value); return true;
        case 2: e->right = item_text(value); return true;
        case 3: e->set_type(item_text(value)); return true;
        case 4: e->value = value; return true;
        default: return false;
    }
}

void SETPARDEF(std::string_view group, ParamEntry entry) { param_registry().put(group, std::move(entry)); }

// ---- writing ---------------------------------------------------------------------------------------------------

bool UPDATEVALPRM(std::string_view group, std::string_view user, const rt::Value& value) {
    // Done first so that an unknown group is reported by name; after it SETPARVAL finds the entry.
    // When the save then fails, the result is false but the new value stays in memory.
    if (!defined(group, "Próba zapisu niezdefiniowanego parametru: "_cp)) return false;
    SETPARVAL(group, value);
    return WRITEVALPRM(group, user);
}

bool WRITEVALPRM(std::string_view group, std::string_view user) {
    const ParamEntry* e = param_registry().find(group);
    if (!e) return false;
    std::optional<TExtIniFile> ini = TExtIniFile::New(wparval_path());
    if (!ini) {
        // New() gives no error code, so "path not found" is reported in its place.
        report_write_failure(wparval_path(), rt::fs::dos::path_not_found);
        return false;
    }
    // WRITEVAL only records the change in `ini`; the file itself is written by UpdateFile() after
    // it. When it returns false the file is left alone.
    if (!WRITEVAL(*e, group, *ini, user)) return false;
    if (ini->UpdateFile()) return true;
    report_write_failure(wparval_path(), ini->last_error());
    return false;
}

bool WRITEVAL(const ParamEntry& entry, std::string_view group, TExtIniFile& ini, std::string_view user) {
    std::string suffix = dataset_suffix(entry.level);
    if (same(group, "PRNRAP")) return false;
    // S is tested before U, so a level holding both letters is saved in the common section only. A
    // level with neither is refused without a message.
    if (has_letter(entry.level, 'S')) {
        ini.WriteString("SYSTEM" + suffix, group, param_value_text(entry.value));
        return true;
    }
    if (!has_letter(entry.level, 'U')) return false;
    if (same(group, "PRINTERS")) {
        std::string text =
            entry.value.is_logical() ? (entry.value.logical() ? "T" : "F") : param_value_text(entry.value);
        // Takes effect at once, unlike the INI branches, which wait for the caller's UpdateFile().
        if (registry_set(std::string(group) + suffix, text)) return true;
        show_alert("Nie można zapisać parametru w rejestrze: "_cp + registry_path(std::string(group) + suffix));
        return false;
    }
    // Only an empty `user` is replaced by the session's user. One made of blanks is trimmed to
    // nothing and ends in the message below.
    std::string who = trimmed(user.empty() ? std::string_view(session().user) : user);
    if (who.empty()) {
        show_alert("Próba zapisu parametru użytkownika bez identyfikatora: "_cp + std::string(group));
        return false;
    }
    ini.WriteString("UZYTK_" + who + suffix, group, param_value_text(entry.value));
    return true;
}

bool WRITEVALPRMS(std::string_view user) {
    std::optional<TExtIniFile> ini = TExtIniFile::New(wparval_path());
    if (!ini) {
        report_write_failure(wparval_path(), rt::fs::dos::path_not_found);
        return false;
    }
    // Results are ignored so that one group that cannot be stored does not hold back the rest; the
    // return value speaks only for the INI file.
    for (const auto& [group, entry] : param_registry().entries()) WRITEVAL(entry, group, *ini, user);
    if (ini->UpdateFile()) return true;
    report_write_failure(wparval_path(), ini->last_error());
    return false;
}

void WRITEDEF(const ParamEntry& entry, std::string_view group, TIniFile& ini) {
    ini.WriteString(group, "POZIOM", entry.level);
    ini.WriteString(group, "UPRAWNIENIA", entry.right);
    ini.WriteString(group, "TYP_DANYCH", entry.type_code());
    // The value line is written empty whatever `entry.value` holds, as values belong in
    // WPARVAL.INI. WRITEDEFPRMS does this for the whole dictionary, so it also blanks a WARTOSC
    // that was filled in the file.
    ini.WriteString(group, "WARTOSC", "");
}

bool WRITEDEFPRM(const ParamEntry& entry, std::string_view group) {
    std::optional<TIniFile> ini = TIniFile::New(wpardef_path());
    if (!ini) return false;
    WRITEDEF(entry, group, *ini);
    if (ini->UpdateFile()) return true;
    report_write_failure(wpardef_path(), ini->last_error());
    return false;
}

bool WRITEDEFPRMS() {
    std::optional<TIniFile> ini = TIniFile::New(wpardef_path());
    if (!ini) return false;
    for (const auto& [group, entry] : param_registry().entries()) WRITEDEF(entry, group, *ini);
    if (ini->UpdateFile()) return true;
    report_write_failure(wpardef_path(), ini->last_error());
    return false;
}

bool VALPRMSTOINI() { return false; }
bool VALPRNTOINI() { return false; }
void MOVEREG() {}
void VALLOCPRMTOINI() {}

// ---- per-report printers ---------------------------------------------------------------------------------------

std::string prnrap_key(std::string_view report, bool with_suffix) {
    // "UH" stands in when PRNRAP is not defined, so the dataset suffix is then still used.
    std::string level = "UH";
    if (const ParamEntry* e = param_registry().find("PRNRAP")) level = e->level;
    std::string key = std::string(report) + (with_suffix ? dataset_suffix(level) : std::string());
    // Registry key names are limited to 255 characters. The front is cut because the dataset
    // suffix stands at the end: a key of 260 characters loses its first 5.
    if (key.size() > 255) key.erase(0, key.size() - 255);
    return key;
}

bool WRITEPRNTORAP(std::string_view report, const rt::Value& settings) {
    if (report.empty()) return false;
    std::string text = A2S(settings);
    // WPRNRAP.INI is used only when the registry refuses. There the key is the report name alone,
    // so that copy is shared by all datasets.
    if (registry_set(prnrap_key(report), text)) return true;
    std::optional<TExtIniFile> ini = TExtIniFile::New(wprnrap_path());
    if (!ini) {
        report_write_failure(wprnrap_path(), rt::fs::dos::path_not_found);
        return false;
    }
    ini->WriteString(kPrnRapSection, report, text);
    if (ini->UpdateFile()) return true;
    report_write_failure(wprnrap_path(), ini->last_error());
    return false;
}

bool READPRNTORAP(std::string_view report, rt::Value& settings) {
    // Set before anything can fail, so the caller gets an empty array whenever the result is
    // false.
    settings = rt::Value::array();
    if (report.empty()) return false;
    // Looks from the special to the general. For report LISTA and dataset "07" it tries the
    // registry key LISTA07, then LISTA, then the key LISTA in WPRNRAP.INI, and the first text that
    // is not blank is taken. `where` follows the search so that a damaged value is reported with
    // its own place.
    std::string where = registry_path(prnrap_key(report));
    std::string text = registry_text(prnrap_key(report));
    if (rt::fmt::empty_text(text)) {
        where = registry_path(prnrap_key(report, false));
        text = registry_text(prnrap_key(report, false));
    }
    if (rt::fmt::empty_text(text)) {
        where = wprnrap_path();
        if (std::optional<TExtIniFile> ini = TExtIniFile::New(wprnrap_path()))
            text = ini->ReadString(kPrnRapSection, report, "");
    }
    if (rt::fmt::empty_text(text)) return false;
    try {
        rt::ProtectedSection guard;
        rt::Value v = S2A(text);
        // Text that parses but is not an array counts as no setting.
        settings = v.is_array() ? v : rt::Value::array();
        return v.is_array();
    } catch (const ArrayTextError& e) {
        show_alert(ArrayTextError(e.reason(), e.offset(), where).info().description);
        return false;
    }
}

bool CLEARPRNTORAP(std::string_view report, bool everywhere) {
    if (report.empty()) return false;
    const bool with_suffix = registry_clear(prnrap_key(report));
    // Without `everywhere` the work ends at the first registry step that succeeds, so a more
    // general setting may remain and READPRNTORAP will then find it.
    if (with_suffix && !everywhere) return true;
    const bool plain = registry_clear(prnrap_key(report, false));
    if (plain && !everywhere) return true;
    std::optional<TExtIniFile> ini = TExtIniFile::New(wprnrap_path());
    if (!ini) return with_suffix || plain;
    ini->DeleteKey(kPrnRapSection, report);
    // UpdateFile() must stand first: behind a true operand of || it would be skipped and the key
    // would stay in the file. The result is true when at least one of the three places was
    // cleared.
    return ini->UpdateFile() || with_suffix || plain;
}

}  // namespace hr
