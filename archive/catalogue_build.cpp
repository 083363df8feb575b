// The parts of building a catalogue that need the clock, the session and the table catalogue.
#include <ctime>

#include "archive/records.hpp"
#include "catalog/catalog.hpp"
#include "startup/datasets/seams.hpp"

namespace hr::arc {

using rt::Value;

// Local time counted from midnight: 13:45:30 gives 13*3600 + 45*60 + 30 = 49530. ARCCREATE uses
// the number as the catalogue's id.
std::uint32_t seconds_since_midnight() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return static_cast<std::uint32_t>(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
}

// value_or evaluates its argument first, so module_number() and logged_user_number() run even when
// the caller supplies both values.
Catalogue ARCCREATE(std::optional<int> module, std::optional<std::string> user, Value extra) {
    Catalogue c;
    c.id = seconds_since_midnight();
    c.date = rt::Date::today();
    c.module = module.value_or(module_number());
    c.user = user.value_or(logged_user_number());
    c.extra = std::move(extra);
    return c;
}

// Records go into the group added last, so a group must exist before the first call; false means
// that nothing was added.
bool ARCADDXFILE(Catalogue& c, const SetMember& member, Value extra) {
    if (member.archive == 0 || c.groups.empty()) return false;
    if (const auto* name = std::get_if<std::string>(&member.what)) {
        ARCADDFILE(c, *name, member.archive, {}, extra);
        return true;
    }
    // std::get throws unless the member holds an int at this point.
    const int id = std::get<int>(member.what);
    const std::optional<std::string> dbf = KELPDBF(id);
    if (!dbf) return false;
    ARCADDFILE(c, *dbf, member.archive, KELPNTX(id).value_or(std::vector<std::string>{}), extra);
    // The companion file becomes a record of its own, without indexes.
    if (const std::optional<std::string> dbt = KELPDBT(id)) ARCADDFILE(c, *dbt, member.archive, {}, extra);
    return true;
}

}  // namespace hr::arc
