#include "runtime/state/state_reset.hpp"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace rt {

namespace {

struct Entry {
    ResetStage stage;
    std::string name;
    void (*reset)();
};

// Made on first use: the registrations run during the static initialisation of the files that make the state.
std::vector<Entry>& entries() {
    static std::vector<Entry> e;
    return e;
}

std::vector<Entry> in_order() {
    std::vector<Entry> e = entries();
    std::sort(e.begin(), e.end(),
              [](const Entry& a, const Entry& b) { return std::tie(a.stage, a.name) < std::tie(b.stage, b.name); });
    return e;
}

}  // namespace

StateReset::StateReset(const char* name, void (*reset)(), ResetStage stage) {
    for (const Entry& e : entries())
        if (e.name == name) throw std::logic_error(std::string("state reset registered twice: ") + name);
    entries().push_back({stage, name, reset});
}

void reset_process_state() {
    for (const Entry& e : in_order()) e.reset();
}

std::vector<std::string> state_reset_names() {
    std::vector<std::string> out;
    for (const Entry& e : in_order()) out.push_back(e.name);
    return out;
}

}  // namespace rt
