/*
 * Reads the state that the dispatcher decides by: fields of open tables, container slots and the
 * memory variable NT. The readers fall back to an empty value when the table, field or variable is
 * absent or of another type, so callers can compare a result without testing first. Nothing is
 * written and no record pointer moved here.
 */
#include "employees/dispatch/dispatch_internal.hpp"

#include "employees/container.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/program/program.hpp"
#include "startup/stores/stores.hpp"

namespace hr::dispatch {

using rt::Value;

Value field(std::string_view alias, std::string_view name) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area(alias);
    if (!wa || wa->field_index(name) < 0) return {};
    return wa->get(name);
}

std::string text_field(std::string_view alias, std::string_view name) {
    Value v = field(alias, name);
    return v.is_text() ? v.text() : std::string();
}

rt::Date date_field(std::string_view alias, std::string_view name) {
    Value v = field(alias, name);
    return v.is_date() ? v.date() : rt::Date{};
}

std::string employee_number() { return text_field("PRACOW", "NREWID"); }

std::string slot_text(int slot) {
    Value v = CONTAINER(slot);
    return v.is_text() ? v.text() : std::string();
}

std::optional<Restriction> restriction() {
    Value v = CONTAINER(10);
    // {NIL, NIL} counts as no restriction because the code must be text; change_employee_order
    // clears the slot that way.
    if (!v.is_array() || v.array_items().size() < 2) return std::nullopt;
    const Value& code = v.array_items()[0];
    const Value& order = v.array_items()[1];
    if (!code.is_text()) return std::nullopt;
    return Restriction{code.text(), order.is_number() ? static_cast<int>(order.number()) : 0};
}

std::string register_code() {
    Value* v = rt::memvars().find("NT");
    if (!v || !v->is_text()) return {};
    // Trimmed on a copy, so NT keeps its own blanks: "POPS  " compares as "POPS".
    std::string s = v->text();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool is_true(const std::optional<Value>& v) { return v && v->is_logical() && v->logical(); }

}  // namespace hr::dispatch
