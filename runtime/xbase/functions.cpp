/*
 * Keeps the table that maps function names to callables and runs them for compiled expressions and
 * C++ callers. Names are upper-cased on the way in and on look-up, so case does not matter.
 * Entries are held by pointer and are emptied rather than erased on removal, which keeps pointers
 * to them valid. A reset empties every entry and then registers the runtime's own functions again;
 * other functions stay undefined until they are added anew.
 */
#include "runtime/xbase/functions.hpp"

#include <algorithm>
#include <stdexcept>

#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"

namespace rt {

namespace {
std::string key_of(std::string_view name) {
    std::string k(name);
    // The cast to unsigned char keeps bytes above 127 from reaching to_upper as negative values.
    for (char& c : k) c = static_cast<char>(to_upper(static_cast<unsigned char>(c)));
    return k;
}
}  // namespace

void FunctionRegistry::add(std::string_view name, Function fn) {
    std::string k = key_of(name);
    auto it = map_.find(k);
    if (it != map_.end()) {
        if (it->second->fn) throw std::logic_error("function " + k + " is already registered");
        it->second->fn = std::move(fn);  // a removed name: compiled expressions find the new function
        return;
    }
    auto e = std::make_unique<Entry>();
    e->name = k;
    e->fn = std::move(fn);
    // Both flags are derived from the name once, at first registration; removing and adding the
    // name again keeps them.
    e->pure = is_pure_function(k);
    e->report = is_report_function(k);
    map_.emplace(std::move(k), std::move(e));
}

// The entry stays (compiled expressions point at it) with no callable: calls through it are "undefined function".
bool FunctionRegistry::remove(std::string_view name) {
    auto it = map_.find(key_of(name));
    if (it == map_.end() || !it->second->fn) return false;
    it->second->fn = nullptr;
    return true;
}

const FunctionRegistry::Entry* FunctionRegistry::find(std::string_view name) const {
    auto it = map_.find(key_of(name));
    return it == map_.end() || !it->second->fn ? nullptr : it->second.get();
}

namespace {
Value run_entry(const FunctionRegistry::Entry& e, std::span<Value> args) {
    if (e.runtime_own) return e.fn(args);
    // The frame carries the function's name and lasts until the call returns or throws. The
    // runtime's own functions run without one.
    ProcFrame frame(e.name);
    return e.fn(args);
}
}  // namespace

Value FunctionRegistry::call(std::string_view name, std::span<Value> args) const {
    const Entry* e = find(name);
    if (!e) throw_error(EG_NOFUNC, 1001, "Undefined function", key_of(name));
    return run_entry(*e, args);
}

std::optional<Value> call_if_registered(std::string_view name, std::span<Value> args) {
    const FunctionRegistry::Entry* e = functions().find(name);
    if (!e) return std::nullopt;
    return run_entry(*e, args);
}

std::optional<Value> call_if_registered(std::string_view name, std::vector<Value> args) {
    // The explicit span selects the other overload; passing the vector itself would recurse
    // endlessly.
    return call_if_registered(name, std::span<Value>(args));
}

Value FunctionRegistry::call(std::string_view name, std::vector<Value> args) const {
    return call(name, std::span<Value>(args));
}

std::vector<std::string> FunctionRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(map_.size());
    for (const auto& [k, e] : map_)
        if (e->fn) out.push_back(e->name);
    std::sort(out.begin(), out.end());
    return out;
}

// The runtime's own functions are there from the first use; subsystems add theirs at start-up.
FunctionRegistry& functions() {
    static FunctionRegistry r = [] {
        FunctionRegistry x;
        register_standard_functions(x);
        // Marked before any subsystem can add to this registry, so only the standard functions get
        // the flag.
        for (auto& [k, e] : x.map_) e->runtime_own = true;
        return x;
    }();
    return r;
}

void reset_functions() {
    FunctionRegistry& r = functions();
    // Removal must come first, because add throws on a name that still has a callable.
    for (const std::string& name : r.names()) r.remove(name);
    register_standard_functions(r);
}

namespace {

const StateReset functions_reset("runtime: function registry", reset_functions, ResetStage::Runtime);

}  // namespace

}  // namespace rt
