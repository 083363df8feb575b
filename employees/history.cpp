/*
 * Finds the history row valid on a date by seeking the employee and walking back from the newest
 * row, then restores the order and, on failure, the position.
 */
#include "employees/history.hpp"

#include <string>

#include "runtime/dbf/workarea.hpp"

namespace hr {

namespace {

using rt::dbf::ws;

}  // namespace

bool POPSSZUK(std::string_view employee, rt::Date date) {
    int area = ws().area_of("POPS");
    if (area == 0) return false;
    auto& wa = ws().area(area);
    std::uint32_t before = wa.recno();
    int order = wa.order();
    if (wa.order_count() > 0) wa.set_order(1);
    int nrewid = wa.field_index("NREWID"), changed = wa.field_index("D_WYNZAS");
    std::string key(employee);
    auto own = [&] { return !wa.eof() && wa.get_text(nrewid) == key; };
    bool found = false;
    // With rows of 1 May and 1 January and the date 1 March, May is skipped and January is found.
    if (!key.empty() && nrewid >= 0 && changed >= 0 && wa.seek(rt::Value(key), false)) {
        while (own() && wa.get_date(changed) > date) wa.skip();
        found = own();
    }
    if (!found) wa.go_to(before);
    wa.set_order(order);
    return found;
}

}  // namespace hr
