// The catalogue's and the opener's state for the whole run, in one object.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog/dict.hpp"

namespace hr {

class OpenerUi;

// Work area of the structure upgrade's new table; never handed out by FIRSTWORKAREA.
inline constexpr int kScratchArea = 8;

struct CatalogState {
    bool dynamic = false;   // open mode
    bool extended = false;  // invoice and contract catalogues in the chain
    OrderedDict<int, AreaEntry> id_map;
    CatalogContext context;
    // The DBF path whose structure the opener confirmed in each work area (1..512), "" when none.
    std::array<std::string, 513> checked;
    // The program's share setting (SET EXCLUSIVE); the system runs shared.
    bool exclusive = false;
};

CatalogState& catalog_state();
// The state of a fresh process: static open mode, no ids mapped, no context, nothing checked.
void reset_catalog_state();

}  // namespace hr
