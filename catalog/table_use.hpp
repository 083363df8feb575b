// A table used for the length of a function: opened with KELPOPEN when it is not open (and closed again), else used
// where it is; the selected work area, and the table's record and order, come back at the end.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/area_state.hpp"
#include "runtime/dbf/workarea.hpp"

namespace hr {

class TableUse {
public:
    // `order` is made the controlling one while the table is used; `mode` holds KELPOPEN's letters.
    TableUse(int id, std::string_view alias, int order = 1, std::string_view mode = "");
    // The table only when it is open already (never opened here): ok() is false otherwise.
    struct IfOpen {};
    TableUse(IfOpen, std::string_view alias, int order = 1);
    ~TableUse();
    TableUse(const TableUse&) = delete;
    TableUse& operator=(const TableUse&) = delete;

    bool ok() const { return area_ != 0; }
    rt::dbf::WorkArea& wa();
    // Selects the table's work area (the caller's selection still comes back at the end).
    void select();
    // Leaves a table that was open on its current record and order at the end.
    void keep_position() { keep_ = true; }
    // The table's record when the use began (0 when the table was opened here).
    std::uint32_t saved_record() const { return table_.record; }

private:
    void take(int area, int order);

    int id_ = 0;
    int area_ = 0;
    bool opened_ = false;
    bool keep_ = false;
    AreaState caller_;
    AreaState table_;
};

}  // namespace hr
