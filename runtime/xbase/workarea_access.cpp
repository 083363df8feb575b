/*
 * Holds the installed table layer and rewrites aliases before that layer looks them up. Mappings
 * are searched newest first, and each change bumps the generation so compiled field references
 * resolve again. A runtime reset clears the map, then drops the layer.
 */
#include "runtime/xbase/workarea_access.hpp"

#include "runtime/xbase/area_positions.hpp"

#include "runtime/state/state_reset.hpp"

namespace rt {

namespace {
WorkAreaAccess* g_access = nullptr;
PositionRoutines g_positions;
}  // namespace

WorkAreaAccess* workarea_access() { return g_access; }
void set_workarea_access(WorkAreaAccess* access) { g_access = access; }
void set_position_routines(PositionRoutines r) { g_positions = r; }
const PositionRoutines& position_routines() { return g_positions; }

void WorkAreaAccess::map_alias(std::string from, std::string to) {
    alias_map_.emplace_back(std::move(from), std::move(to));
    bump_generation();
}

void WorkAreaAccess::unmap_alias(std::string_view from) {
    for (auto it = alias_map_.rbegin(); it != alias_map_.rend(); ++it)
        if (it->first == from) {
            // base() lies one past the reverse iterator's element, hence next(). After X->A and
            // X->B, this leaves X->A.
            alias_map_.erase(std::next(it).base());
            bump_generation();
            return;
        }
}

void WorkAreaAccess::clear_alias_map() {
    if (alias_map_.empty()) return;
    alias_map_.clear();
    bump_generation();
}

// Maps once: with A->B and B->C, A gives the area of B, not C.
int WorkAreaAccess::resolve_alias(std::string_view upper_alias) const {
    for (auto it = alias_map_.rbegin(); it != alias_map_.rend(); ++it)
        if (it->first == upper_alias) return area_of_alias(it->second);
    return area_of_alias(upper_alias);
}

// Remembers the layer, so the destructor unmaps where this mapping was made.
AliasMapping::AliasMapping(std::string from, std::string to) : from_(std::move(from)), access_(workarea_access()) {
    if (access_) access_->map_alias(from_, std::move(to));
}

AliasMapping::~AliasMapping() {
    if (access_) access_->unmap_alias(from_);
}

namespace {

const StateReset workarea_access_reset(
    "runtime: work-area access",
    [] {
        if (WorkAreaAccess* a = workarea_access()) a->clear_alias_map();
        set_workarea_access(nullptr);
        set_position_routines({});
    },
    ResetStage::Runtime);

}  // namespace

}  // namespace rt
