/*
 * Lends a table to one scope and puts everything back when the object dies. The constructors note
 * the caller's work area and look the alias up; for a table already open they save record and
 * order before take() changes the order. area_ stays 0 when there is no table, so ok() must be
 * checked before wa() or select(). The destructor closes only what this object opened and selects
 * the caller's area last.
 */
#include "catalog/table_use.hpp"

#include "catalog/opener.hpp"

namespace hr {

namespace {
using rt::dbf::ws;
}  // namespace

TableUse::TableUse(int id, std::string_view alias, int order, std::string_view mode) : id_(id), caller_(SS_AREA()) {
    int a = ws().area_of(alias);
    if (a == 0) {
        if (!KELPOPEN(id, std::nullopt, mode)) {
            SR_AREA(caller_);
            return;
        }
        a = ws().current_number();
        opened_ = true;
    } else {
        table_ = {a, ws().area(a).recno(), ws().area(a).order()};
    }
    take(a, order);
}

TableUse::TableUse(IfOpen, std::string_view alias, int order) : caller_(SS_AREA()) {
    const int a = ws().area_of(alias);
    if (a == 0) return;
    table_ = {a, ws().area(a).recno(), ws().area(a).order()};
    take(a, order);
}

void TableUse::take(int area, int order) {
    area_ = area;
    rt::dbf::WorkArea& w = ws().area(area);
    // An order the table does not have is passed over: order 3 with two indexes open leaves the
    // current order.
    if (static_cast<int>(w.order_count()) >= order && w.order() != order) w.set_order(order);
}

TableUse::~TableUse() {
    try {
        if (area_ != 0) {
            if (opened_) {
                KELPCLOSE(id_);
            } else if (!keep_) {
                rt::dbf::WorkArea& w = ws().area(area_);
                if (w.used()) {
                    if (table_.order >= 0 && static_cast<std::size_t>(table_.order) <= w.order_count())
                        w.set_order(table_.order);
                    if (table_.record > 0) w.go_to(table_.record);
                }
            }
        }
        SR_AREA(caller_);
    } catch (...) {
        // A destructor must not throw; only the caller's position is lost.
    }
}

rt::dbf::WorkArea& TableUse::wa() { return ws().area(area_); }

void TableUse::select() { ws().select(area_); }

}  // namespace hr
