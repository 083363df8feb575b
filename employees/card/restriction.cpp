/*
 * Limits PRACOW to the employed people of one department by building a temporary conditional index
 * on it. The state is kept in two places: CONTAINER slot 10 holds the code and base order that
 * department_restriction reads, and one process-wide record holds the index file and its work
 * area. restrict_departments releases an earlier index before it builds the next, and a failed
 * build empties both places. Dropping closes the index first, then erases its file, chooses a
 * remaining order and clears the slot.
 */
#include "employees/card/restriction.hpp"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "catalog/tempindex.hpp"
#include "employees/container.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

namespace {

using rt::Value;

// The index the restriction holds: its file (native path) and the work area it was built in.
// Only the process that made the file removes it (a forked child inherits the record, not the file).
struct Held {
    std::string file;
    int area = 0;
    pid_t owner = 0;
    bool mine() const { return !file.empty() && owner == getpid(); }
    ~Held() {
        // Whatever way the process leaves, the file goes with it.
        if (!mine()) return;
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
};

Held& held() {
    static Held h;
    return h;
}

rt::dbf::WorkArea* employee_area() {
    auto& ws = rt::dbf::Workspace::instance();
    const int n = ws.area_of("PRACOW");
    return n > 0 ? &ws.area(n) : nullptr;
}

std::string native_of(const std::string& p) {
    if (!p.empty() && p[0] == '/') return p;
    return rt::fs::native_path(p).string();
}

// Closes the held index (when its area still has it open) and erases its file.
void release_index() {
    Held& h = held();
    if (h.file.empty()) return;
    auto& ws = rt::dbf::Workspace::instance();
    // The index is looked up by its path, since its position among the area's orders may have
    // changed after it was built.
    if (h.area > 0) {
        rt::dbf::WorkArea& wa = ws.area(h.area);
        if (wa.used()) {
            for (std::size_t i = 1; i <= wa.order_count(); ++i)
                if (wa.order_path(static_cast<int>(i)) == h.file) {
                    wa.order_close(h.file);
                    break;
                }
        }
    }
    std::error_code ec;
    if (h.mine()) std::filesystem::remove(h.file, ec);
    // The record is emptied even when another process owns the file, so a second call finds
    // nothing to do.
    h.file.clear();
    h.area = 0;
}

// Two NILs fail the text test in department_restriction, which then reports no restriction.
void clear_slot() { CONTAINER(10, Value::array(rt::Array{Value(), Value()})); }

// Selects area n for a scope and puts the earlier selection back on leaving it, also through an
// exception.
struct SelectBack {
    int prev;
    explicit SelectBack(int n) : prev(rt::dbf::Workspace::instance().select(n)) {}
    ~SelectBack() { rt::dbf::Workspace::instance().select(prev); }
};

}  // namespace

// Only a text first item counts as a restriction, even an empty one; a second item that is absent
// or not a number gives base order 1.
std::optional<DepartmentRestriction> department_restriction() {
    const Value v = CONTAINER(10);
    if (!v.is_array() || v.array_items().empty()) return std::nullopt;
    const auto& items = v.array_items();
    if (!items[0].is_text()) return std::nullopt;
    DepartmentRestriction r;
    r.code = items[0].text();
    r.base_order = items.size() > 1 && items[1].is_number() ? static_cast<int>(items[1].number()) : 1;
    return r;
}

// Compares by prefix: code "12" keeps departments "12" and "123" but not "1". A zwoln of no length
// fails too, because employed means a blank is there.
bool restriction_keeps(std::string_view zwoln, std::string_view dzial, std::string_view code) {
    if (zwoln.empty() || zwoln[0] != ' ') return false;
    const std::string c = rt::fmt::trim_blanks(code);
    return dzial.size() >= c.size() && dzial.substr(0, c.size()) == c;
}

// For code "A1" the text is FIELD->ZWOLN==" ".AND.LEFT(FIELD->DZIAL,2)==CHR(65)+CHR(49). It states
// the same rule as restriction_keeps, so the two must change together.
std::string restriction_condition(std::string_view code) {
    const std::string c = rt::fmt::trim_blanks(code);
    std::string text = "FIELD->ZWOLN==\" \"";
    if (c.empty()) return text;
    text += ".AND.LEFT(FIELD->DZIAL," + std::to_string(c.size()) + ")==";
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (i) text += '+';
        // Without the cast, a byte above 127 could come out negative where char is signed.
        text += "CHR(" + std::to_string(static_cast<unsigned char>(c[i])) + ")";
    }
    return text;
}

bool restrict_departments(std::string_view code, int base_order) {
    rt::dbf::WorkArea* wa = employee_area();
    if (!wa || !wa->used()) return false;
    SelectBack back(wa->number());
    const std::uint32_t record = wa->recno();
    release_index();
    wa->set_order(base_order);
    const std::string key = wa->order_key(base_order);
    // Order 3 keeps rows of one ZWOLN and DZIAL together, so after the seek to the first match the
    // while condition can end the build at the first row that no longer fits.
    wa->set_order(3);
    wa->seek(Value(" " + rt::fmt::trim_blanks(code)), true);

    // Declared outside the try so that the clean-up knows the name after an exception; it is still
    // empty if temp_index_name itself threw.
    std::string file;
    bool ok = false;
    try {
        rt::ProtectedSection guard;
        file = temp_index_name();
        IndexBuild spec;
        spec.key = key.empty() ? std::string("FIELD->NREWID") : key;
        spec.while_cond = restriction_condition(code);
        spec.for_cond = spec.while_cond;
        ok = ADDINDEX(file, spec);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) {
        // The path is taken from the work area, as its last order, because release_index later
        // compares it with order_path.
        held().file = wa->order_path(static_cast<int>(wa->order_count()));
        held().area = wa->number();
        held().owner = getpid();
        CONTAINER(10, Value::array(rt::Array{Value(std::string(code)), Value::integer(base_order)}));
        return true;
    }
    if (!file.empty()) {
        std::error_code ec;
        std::filesystem::remove(native_of(file), ec);
    }
    clear_slot();
    wa->set_order(base_order);
    // The seek moved the record pointer, so a failed build has to bring it back.
    if (record > 0) wa->go_to(record);
    return false;
}

void drop_department_restriction(std::optional<int> order) {
    // Read before anything is released, because the slot supplies the base order.
    const auto r = department_restriction();
    if (!r && held().file.empty()) return;
    rt::dbf::WorkArea* wa = employee_area();
    release_index();
    if (wa && wa->used()) {
        int o = order ? *order : r ? r->base_order : wa->order();
        // The released index is no longer counted: with three orders left, 0 or 4 becomes 1, and
        // with none left the result is 0.
        if (o <= 0 || static_cast<std::size_t>(o) > wa->order_count()) o = wa->order_count() > 0 ? 1 : 0;
        wa->set_order(o);
    }
    if (r) clear_slot();
}

bool drop_restriction_unless_current() {
    if (!department_restriction() && held().file.empty()) return false;
    rt::dbf::WorkArea* wa = employee_area();
    if (wa && wa->used() && !held().file.empty() && wa->order() > 0 && wa->order_path(wa->order()) == held().file)
        return false;
    // Read before the drop and passed on, otherwise the base order would be set instead.
    const int keep = wa && wa->used() ? wa->order() : 0;
    drop_department_restriction(keep);
    return true;
}

std::string department_restriction_file() { return held().file; }

// Works on the file and the held record only; slot 10 and the work area's open orders are not
// touched here.
void reset_department_restriction() {
    std::error_code ec;
    if (held().mine()) std::filesystem::remove(held().file, ec);
    held().file.clear();
    held().area = 0;
}

namespace {

const rt::StateReset restriction_reset("employees: department restriction", reset_department_restriction);

}  // namespace

}  // namespace hr
