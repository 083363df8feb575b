// The window geometry kept in the registry (a terminal has no window to place) and the process's bitness.
#include <sys/utsname.h>

#include <optional>

#include "common/arraytext.hpp"
#include "runtime/platform/registry.hpp"
#include "runtime/state/state_reset.hpp"
#include "startup/identity.hpp"
#include "startup/program/program.hpp"
#include "startup/program/program_internal.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace program_detail;

namespace {

const std::string kWindowsKey = "HKCU\\Software\\WINKELP\\WINDOWS\\";

std::string& geometry_read() {
    static std::string text;  // the record as read this run; written back as it was
    return text;
}

bool is_num(const Value& a, std::size_t i) { return a.array_items().size() > i && a.array_items()[i].is_number(); }

}  // namespace

bool geometry_position_ok(const Value& record, int desktop_width, int desktop_height) {
    if (!record.is_array() || !is_num(record, 0) || !is_num(record, 1)) return false;
    const double left = record.array_items()[0].number(), top = record.array_items()[1].number();
    return left >= 0 && left < desktop_width && top >= 0 && top < desktop_height;
}

Value GETWINPROPERTY(std::string_view module_name) {
    const std::string name = module_name.empty() ? module_identity().nss : std::string(module_name);
    geometry_read().clear();
    std::optional<rt::platform::RegValue> v;
    try {
        v = rt::platform::registry().read(kWindowsKey, name);
    } catch (const rt::platform::RegistryError&) {
        return {};
    }
    if (!v || v->type != rt::platform::RegType::String || v->text.empty()) return {};
    Value record;
    try {
        record = S2A(v->text);
    } catch (const std::exception&) {
        return {};
    }
    if (!record.is_array()) return {};
    geometry_read() = v->text;
    // A terminal has no window position or font to set: the check decides only whether the record is kept.
    return record;
}

bool SETWINPROPERTY(std::string_view module_name) {
    if (geometry_read().empty()) return false;
    const std::string name = module_name.empty() ? module_identity().nss : std::string(module_name);
    try {
        return rt::platform::registry().write(kWindowsKey, name, rt::platform::RegValue::string(geometry_read())) == 0;
    } catch (const rt::platform::RegistryError&) {
        return false;
    }
}

void CHECKREG() {
    struct utsname u {};
    bool kernel64 = false;
    if (uname(&u) == 0) {
        const std::string m = u.machine;
        kernel64 = m.find("64") != std::string::npos;
    }
    starter().bitness = kernel64 && sizeof(void*) == 4 ? 1 : 2;
}

int GETARCHOS() { return starter().bitness; }

namespace {

const rt::StateReset geometry_reset("startup: window geometry as read", [] { geometry_read().clear(); });

}  // namespace

}  // namespace hr
