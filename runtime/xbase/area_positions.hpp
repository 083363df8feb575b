// Where the tables stand, for what must leave them as it found them (a report look-up called from a report or form
// text): the selected area and each used area's table, order, record and end of table. The table layer installs
// the two routines (runtime/dbf); without it there is nothing to keep.
#pragma once

#include <cstdint>
#include <vector>

namespace rt {

struct AreaPosition {
    int area = 0;
    const void* table = nullptr;  // the table open there: one opened again in the area is another one
    int order = 0;
    std::uint32_t recno = 0;
    bool eof = false;
};
struct Positions {
    int selected = 0;
    std::vector<AreaPosition> areas;
};

struct PositionRoutines {
    void (*save)(Positions& out) = nullptr;
    // An area still holding the same table goes back to its order and record (or the end of the table); the
    // selected area is selected again. Nothing is read for an area that did not move.
    void (*restore)(const Positions& saved) = nullptr;
};
void set_position_routines(PositionRoutines r);
const PositionRoutines& position_routines();

}  // namespace rt
