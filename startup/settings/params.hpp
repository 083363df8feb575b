// The parameter registry: settings shared by all modules of the suite, kept per installation, per user and per
// data set. Definitions live in WPARDEF.INI and values in WPARVAL.INI in the install directory; the user's printer
// list ("PRINTERS") and the per-report printer choices live in the per-user registry (WPRNRAP.INI when the
// registry cannot be written).
//
// WPARDEF.INI: one section per group, keys POZIOM (level), UPRAWNIENIA (right), TYP_DANYCH (type), WARTOSC (always
// empty). WPARVAL.INI: sections "SYSTEM" + suffix (installation values) and "UZYTK_" + user + suffix (a user's
// values), key = group name; the suffix is empty, or the data-set number for a group kept per data set ("H").
//
// Reading order for one group: the installation value, then the user's value (an empty user value replaces it
// too), then for a data set the same two with the data-set suffix, where only non-empty values override.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace hr {

class TIniFile;
class TExtIniFile;

// The data type of a group; the files and the array form spell it C, N, D, A (typed array text) and B. A group of
// any other spelling holds an empty text.
enum class ParamType { Text, Number, Date, Array, Logical, Other };

// The type of a spelling (blanks around it and case do not matter).
ParamType param_type_of(std::string_view code);
// The spelling of one of the five known types; "" for Other.
std::string_view param_type_code(ParamType t);

// One group: {level, right, data type, value} in the array form the system passes around.
struct ParamEntry {
    std::string level;  // letters: S installation, U user, H data set ("UH" per user and data set)
    std::string right;  // the rights digit needed to change the value, as text ("9" when not given)
    ParamType type = ParamType::Text;
    rt::Value value;         // of that type
    std::string other_type;  // an Other type's spelling, so that it is written back as it was read

    // The type from its spelling, and the spelling back.
    void set_type(std::string_view code);
    std::string type_code() const;

    // {level, right, type, value}.
    rt::Value to_array() const;
    // From an array of at least 4 items (level, right and type texts or numbers); nullopt otherwise.
    static std::optional<ParamEntry> from_array(const rt::Value& a);
};

struct BuiltinParam {
    std::string_view group, level, right;
    ParamType type;
};
// The groups every installation has, in the order they are written to a new WPARDEF.INI.
std::span<const BuiltinParam> builtin_params();
// The built-in definition of a group (value: an empty text), or nullopt.
std::optional<ParamEntry> builtin_param(std::string_view group);

// The dictionary of groups, kept in the order the groups were added; names compared without regard to case.
class ParamRegistry {
public:
    ParamEntry* find(std::string_view group);
    const ParamEntry* find(std::string_view group) const;
    void put(std::string_view group, ParamEntry entry);
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }
    const std::vector<std::pair<std::string, ParamEntry>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, ParamEntry>> entries_;
};
// The registry of the run (empty until INITDEFPRMS).
ParamRegistry& param_registry();

// Files of the registry: in the install directory (PUBLIC DIRINST when it holds a folder, else "\TQ\INSTAL\").
std::string install_dir();
std::string wpardef_path();
std::string wparval_path();
std::string wprnrap_path();

// The default value of a data type: an empty text, 0, today, an empty array, false; an unknown type an empty text.
rt::Value param_type_default(ParamType type);
// A value as WPARVAL.INI / the registry keep it: text as is, a number's digits, yyyymmdd, ".t."/".f.", typed array
// text.
std::string param_value_text(const rt::Value& v);

// ---- start-up and loading --------------------------------------------------------------------------------------

// Start-up: a new dictionary from WPARDEF.INI (created with the built-in groups when missing), missing built-in
// groups added, then the installation values.
void INITDEFPRMS();
// Loads the values of every group for the user (installation values only when empty). The carry-over of old
// machine-wide settings into a missing WPARVAL.INI does not exist here (see VALPRMSTOINI).
void INITVALPRMS(std::string_view user = {});
// Loads every group's value for a user and, when given, a data set (its number).
void READVALPRMS(std::string_view user, std::string_view dataset = {});
// Loads one group. A damaged array value is shown through the alert hook and leaves the value as it was.
void READVAL(ParamEntry& entry, std::string_view group, const TExtIniFile& ini, std::string_view user,
             std::string_view dataset);

void READDEFPRMS();
// Adds every missing built-in group and then rewrites WPARDEF.INI with all groups.
void CHECKDEFPRMS();
// Creates WPARDEF.INI with the built-in groups.
bool DEFPRMSTOINI();

// ---- the cached values -----------------------------------------------------------------------------------------

// The value (NIL when the group is unknown), the right as a number, the level.
rt::Value GETPARVAL(std::string_view group);
std::optional<int> GETPARRIGHT(std::string_view group);
std::optional<std::string> GETPARLEVEL(std::string_view group);
// Item n (1 level, 2 right, 3 type, 4 value) of the group's entry; NIL when unknown or out of range.
rt::Value GETINIPAR(std::string_view group, int n);
// Change the cached value / item (a built-in group is defined on first use; SETINIPAR shows
// "Próba ustawienia niezdefiniowanego parametru: " for an unknown group). False when nothing changed.
bool SETPARVAL(std::string_view group, const rt::Value& value);
bool SETINIPAR(std::string_view group, int n, const rt::Value& value);
void SETPARDEF(std::string_view group, ParamEntry entry);

// ---- writing ---------------------------------------------------------------------------------------------------

// Sets the value and writes it at once. An unknown group shows "Próba zapisu niezdefiniowanego parametru: " and
// changes nothing. False when nothing was written.
bool UPDATEVALPRM(std::string_view group, std::string_view user, const rt::Value& value);
bool WRITEVALPRM(std::string_view group, std::string_view user);
// Puts one group's value into the INI object (or, for "PRINTERS", into the registry). The data-set suffix is the
// session's data set. False when the value has no place (a per-user group without a user, "PRNRAP").
bool WRITEVAL(const ParamEntry& entry, std::string_view group, TExtIniFile& ini, std::string_view user);
bool WRITEVALPRMS(std::string_view user);
bool WRITEDEFPRM(const ParamEntry& entry, std::string_view group);
void WRITEDEF(const ParamEntry& entry, std::string_view group, TIniFile& ini);
bool WRITEDEFPRMS();

// The old machine-wide registry (HKLM) does not exist on this system: there is nothing to carry over, so these
// report false and change nothing.
bool VALPRMSTOINI();
bool VALPRNTOINI();
// Kept for the callers; they have nothing to do.
void MOVEREG();
void VALLOCPRMTOINI();

// ---- per-report printers ---------------------------------------------------------------------------------------

// The registry key (under HKCU\Software\WINKELP\) of a report: its name + the data-set suffix when "PRNRAP" is
// kept per data set, cut to its last 255 characters.
std::string prnrap_key(std::string_view report, bool with_suffix = true);
bool WRITEPRNTORAP(std::string_view report, const rt::Value& settings);
// The settings, or an empty array; false when none were found. A damaged value is shown through the alert hook.
bool READPRNTORAP(std::string_view report, rt::Value& settings);
// Clears the stored settings: the first place that held them, or with `everywhere` the key with and without the
// data-set suffix and the settings file, all of them.
bool CLEARPRNTORAP(std::string_view report, bool everywhere = false);

}  // namespace hr
