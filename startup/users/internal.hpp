// Helpers shared by the users sources.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"

namespace hr::users_detail {

// Keeps the current work area, and a table's order and record, and puts them back when it goes out of scope.
class AreaKeep {
public:
    AreaKeep();
    explicit AreaKeep(rt::dbf::WorkArea* table);
    ~AreaKeep();
    AreaKeep(const AreaKeep&) = delete;
    AreaKeep& operator=(const AreaKeep&) = delete;

private:
    int area_;
    rt::dbf::WorkArea* table_ = nullptr;
    int order_ = 0;
    std::uint32_t recno_ = 0;
};

// Text of a character field, trimmed at the right / at both ends.
std::string field_text(rt::dbf::WorkArea& wa, std::string_view name);
std::string field_trim(rt::dbf::WorkArea& wa, std::string_view name);
bool has_field(rt::dbf::WorkArea& wa, std::string_view name);

// Opens a catalogue table unless an area already holds its alias; with a newer field missing, the structure check
// upgrades it when that can be done at once, else the table is opened as it is. The table's area is current.
// Quiet: a failure shows no box either.
bool open_upgrading(int id, std::string_view alias, std::string_view mode, bool quiet = false);

// The program's console (the installed one).
rt::Console& con();
// The 3000 Hz tone of two ticks that goes with a refused login.
void refusal_tone();

}  // namespace hr::users_detail
