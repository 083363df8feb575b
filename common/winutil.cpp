/*
 * Wraps the runtime's registry, console, process and work-area services in the calls the program
 * uses. The registry wrappers turn a RegistryError into an alert and a plain failure value, while
 * failing result codes go through CHKREGRESULT, which shows its own message. Two pieces of state
 * live here, the modifier source and the selected code page name; both sit in function-local
 * statics, and reset_windows_utilities, which is registered with the runtime's state reset, puts
 * them back together.
 */
#include "common/winutil.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include "common/alert_hook.hpp"
#include "common/error_texts.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/platform/process.hpp"
#include "runtime/platform/registry.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

using rt::operator""_cp;
namespace reg = rt::platform;

namespace {

// A damaged or unreadable registry file: said as such, which says more than the general permissions message.
void report(const reg::RegistryError& e) { show_alert(registry_error_text(e)); }

// The key above the last part of a path, as a path text; nullopt for an unknown root or the root itself.
std::optional<std::string> parent_of(std::string_view path) {
    // Parts {"Software", "WINKELP"} give the root plus "\Software"; a single part gives the root
    // alone.
    auto p = reg::parse_key_path(path);
    if (!p || p->parts.empty()) return std::nullopt;
    std::string out = p->root;
    for (std::size_t i = 0; i + 1 < p->parts.size(); ++i) out += "\\" + p->parts[i];
    return out;
}

bool delete_key(std::string_view path, bool tree) {
    try {
        auto parent = parent_of(path);
        if (!parent) return CHKREGRESULT(false);
        // Without the parent the key cannot exist either, so there is nothing to delete and no
        // alert is due.
        if (!reg::registry().key_exists(*parent)) return true;
        long rc = tree ? reg::registry().delete_tree(path) : reg::registry().delete_key(path);
        return CHKREGRESULT(rc == reg::kRegOk || rc == reg::kRegNotFound);
    } catch (const reg::RegistryError& e) {
        report(e);
        return false;
    }
}

long enum_name(std::string_view path, long index, std::string& name, bool keys) {
    try {
        // Tested before the cast: -1 as std::size_t would become a huge index.
        if (index < 0) {
            CHKREGRESULT(false);
            return reg::kRegInvalidParameter;
        }
        // The name goes through a local, so the caller's text stays as it was unless an entry was
        // found.
        std::string found;
        auto i = static_cast<std::size_t>(index);
        long rc = keys ? reg::registry().enum_key(path, i, found) : reg::registry().enum_value(path, i, found);
        if (rc == reg::kRegOk) name = found;
        if (rc != reg::kRegOk && rc != reg::kRegNoMoreItems) CHKREGRESULT(false);
        return rc;
    } catch (const reg::RegistryError& e) {
        report(e);
        return e.code();
    }
}

long count(std::string_view path, bool keys) {
    try {
        auto c = reg::registry().counts(path);
        if (!c) return 0;
        return static_cast<long>(keys ? c->subkeys : c->values);
    } catch (const reg::RegistryError& e) {
        report(e);
        // -1 sets a failed read apart from an empty key; a loop up to the count then simply does
        // not run.
        return -1;
    }
}

ModifierSource& modifier_source() {
    // Built on first use, so it exists however early in static initialization it is asked for.
    static ModifierSource s;
    return s;
}

std::string& codepage() {
    static std::string cp;
    return cp;
}

}  // namespace

bool WIN_REGDELETEKEY(std::string_view path) { return delete_key(path, false); }
bool WIN_REGCLEARKEY(std::string_view path) { return delete_key(path, true); }

bool WIN_REGDELVALUE(std::string_view path) {
    std::size_t sep = path.rfind('\\');
    if (sep == std::string_view::npos) return CHKREGRESULT(false);
    std::string_view key = path.substr(0, sep), name = path.substr(sep + 1);
    try {
        // Tested before key_exists, so that a path with an unknown root is reported and not taken
        // for a key that is already gone.
        if (!reg::parse_key_path(key)) return CHKREGRESULT(false);
        if (!reg::registry().key_exists(key)) return true;
        long rc = reg::registry().delete_value(key, name);
        return CHKREGRESULT(rc == reg::kRegOk || rc == reg::kRegNotFound);
    } catch (const reg::RegistryError& e) {
        report(e);
        return false;
    }
}

bool WIN_REGKEYEXIST(std::string_view path) {
    try {
        return reg::registry().key_exists(path);
    } catch (const reg::RegistryError& e) {
        report(e);
        return false;
    }
}

bool WIN_REGKEYEMPTY(std::string_view path) {
    try {
        auto c = reg::registry().counts(path);
        return !c || (c->subkeys == 0 && c->values == 0);
    } catch (const reg::RegistryError& e) {
        report(e);
        return false;
    }
}

long WIN_REGCOUNTKEYS(std::string_view path) { return count(path, true); }
long WIN_REGCOUNTVALUES(std::string_view path) { return count(path, false); }

long WIN_REGENUMKEY(std::string_view path, long index, std::string& name) { return enum_name(path, index, name, true); }
long WIN_REGENUMVALUE(std::string_view path, long index, std::string& name) {
    return enum_name(path, index, name, false);
}

long WIN_REGCLEARKELPKEY(std::string_view path, std::string_view flag, std::string_view prefix) {
    std::string base(path);
    // The names found are appended to base directly, so it must end in a backslash.
    if (base.empty() || base.back() != '\\') base.push_back('\\');
    // Collect first: clearing while enumerating would shift the indices.
    std::vector<std::string> doomed;
    long n = WIN_REGCOUNTKEYS(base);
    for (long i = 0; i < n; ++i) {
        std::string name;
        if (WIN_REGENUMKEY(base, i, name) != reg::kRegOk) continue;
        // A 20-character name is compared from its 5th character on; one of 16 or fewer is
        // compared whole.
        std::string_view tail = name.size() > 16 ? std::string_view(name).substr(name.size() - 16) : name;
        // substr stops at the end of a short name, so a name shorter than prefix does not match;
        // an empty prefix matches every name.
        if (std::string_view(name).substr(0, prefix.size()) == prefix && tail != flag) doomed.push_back(name);
    }
    long cleared = 0;
    for (const auto& name : doomed)
        if (WIN_REGCLEARKEY(base + name)) ++cleared;
    return cleared;
}

bool CHKREGRESULT(bool ok) {
    if (!ok)
        show_alert(
            "Wystąpił błąd podczas próby zapisu do rejestru.;Proszę sprawdzić i ewentualnie skorygować "
            "uprawnienia;użytkownika do klucza:;HKCU\\Software\\WINKELP\\"_cp);
    return ok;
}

int GETKEYSTATE(int virtual_key) {
    int mods = 0;
    // A source that was set wins over the console; with neither, no modifier counts as down.
    if (modifier_source())
        mods = modifier_source()();
    else if (rt::has_console())
        mods = rt::console().last_mods();
    int flag = virtual_key == kVkShift     ? rt::ModShift
               : virtual_key == kVkControl ? rt::ModCtrl
               : virtual_key == kVkMenu    ? rt::ModAlt
                                           : 0;
    // An unknown key has flag 0 and so gives 0. -32768 is the 16-bit value with just the top bit
    // set, which makes it negative.
    return (mods & flag) ? -32768 : 0;
}

// Returns the source in force before, so a caller can put it back; an empty function brings the
// console back in.
ModifierSource set_modifier_source(ModifierSource source) {
    return std::exchange(modifier_source(), std::move(source));
}

int GETPARENTPID(int pid) { return rt::platform::parent_pid(pid).value_or(-1); }

std::vector<std::optional<std::pair<int, std::string>>> GETPROCESSESNT() {
    const rt::platform::ProcessList list = rt::platform::process_list();
    std::vector<std::optional<std::pair<int, std::string>>> out(list.ids.size());
    std::size_t i = 0;
    // The entries start out empty and the readable processes fill the front, so `readable` must
    // not be longer than `ids`.
    for (const auto& p : list.readable) out[i++] = std::pair<int, std::string>(p.pid, p.exe);
    return out;
}

std::string ALIASES() {
    std::string out;
    rt::dbf::Workspace& ws = rt::dbf::Workspace::instance();
    for (int n = 1; n <= 255; ++n)
        if (ws.area(n).used()) out += ws.area(n).alias() + ";";
    return out;
}

std::vector<std::string> FILEVERSINFO(const std::vector<std::string>& names, std::optional<std::string_view> file) {
    if (file) {
        std::error_code ec;
        std::filesystem::path native = rt::fs::resolve(*file, ec).native;
        // /proc/self/exe is Linux's link to the running executable. equivalent() compares the
        // files themselves, so another path to the same file is accepted, and a missing file sets
        // ec and gives the empty result.
        if (ec || !std::filesystem::equivalent(native, "/proc/self/exe", ec) || ec) return {};
    }
    // The keys are in capitals because the names asked for are put in capitals before the
    // comparison.
    static const std::pair<const char*, std::string> kStrings[] = {
        {"FILEVERSION", std::string(kProgramVersion)},
        {"PRODUCTVERSION", std::string(kProgramVersion)},
        {"FILEDESCRIPTION", "SYSTEM KADROWY"},
        {"PRODUCTNAME", "DOVUR"},
        {"INTERNALNAME", "DOVUR"},
    };
    std::vector<std::string> out;
    for (const auto& n : names) {
        std::string u = rt::upper(n);
        std::string value;
        for (const auto& [key, v] : kStrings)
            if (u == key) value = v;
        out.push_back(value);
    }
    return out;
}

void INITPLSET() { codepage() = "PL852"; }

void reset_windows_utilities() {
    set_modifier_source({});
    codepage().clear();
}
const std::string& selected_codepage() { return codepage(); }

namespace {

const rt::StateReset winutil_reset("common: Windows utilities", reset_windows_utilities);

}  // namespace

}  // namespace hr
