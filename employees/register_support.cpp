/*
 * Shared helpers for the employee registers: temporary variables, the key bar, employee fields,
 * the array of edited values, list lines, choosing employees, memo editing and suggestions from a
 * table. Many of them work on the current record of PRACOW or on the selected work area. Those
 * that select another area themselves put the former one back before they return.
 */
#include "employees/register_support.hpp"

#include <algorithm>

#include "catalog/locks.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "employees/key_help.hpp"
#include "employees/utilities.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/browse/browse.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/memo/notes_screen.hpp"
#include "screen/registers/engine.hpp"

namespace hr::regsupport {

using rt::operator""_cp;

// An existing variable is changed in place and its old value kept for the destructor; an unknown
// name is declared in scope_ and disappears with it.
void VariablesSetForNow::put(const char* name, rt::Value v) {
    if (rt::Value* old = rt::memvars().find(name)) {
        saved_.emplace_back(name, *old);
        *old = std::move(v);
    } else {
        scope_.declare(name, std::move(v));
    }
}

VariablesSetForNow::~VariablesSetForNow() {
    // Each name is looked up afresh, and one that no longer exists is skipped. This body runs
    // before scope_ is destroyed, so variables declared there are still present.
    for (auto& [name, v] : saved_)
        if (rt::Value* now = rt::memvars().find(name)) *now = std::move(v);
}

void menu_bar_setup(char mode, std::initializer_list<std::size_t> hidden, std::string_view keys) {
    if (mode != 'M') return;
    // The hidden positions count from 0 and the bar items from 1: position 0 hides item 1.
    for (std::size_t i : hidden) set_bar_item(static_cast<int>(i) + 1, rt::Value::integer(0));
    if (!keys.empty()) PODPKFUN(keys);
}

// No open PRACOW, no current row and an unknown field name all give the same empty text, so a
// caller can't tell them apart.
std::string employee_field(std::string_view name) {
    rt::dbf::WorkArea* p = rt::dbf::open_area("PRACOW");
    if (p == nullptr || p->eof()) return {};
    const int f = p->field_index(name);
    return f < 0 ? std::string() : p->get_text(f);
}

std::string current_employee() { return employee_field("NREWID"); }

// Slots count from 1, so n must be at least 1. A value that is not an array is replaced by one of
// 30 slots, and a short array grows to 30 or to n if that is more: slot 35 of 30 makes it 35. Use
// the reference at once, as a later call that grows the array may invalidate it.
rt::Value& value_slot(rt::Value& values, std::size_t n) {
    if (!values.is_array()) values = rt::Value::array(30);
    auto& a = values.array_items();
    if (a.size() < n) a.resize(std::max<std::size_t>(n, 30));
    return a[n - 1];
}

rt::GetSetBlock value_slot_block(rt::Value& values, std::size_t n) {
    // Called for its side effect: the array must exist and reach slot n before it is copied below,
    // or the block would hold a value that shares nothing with `values`.
    value_slot(values, n);
    const rt::Value shared = values;  // the same array: arrays are shared by reference
    return rt::GetSetBlock([shared, n] { return shared.array_items()[n - 1]; },
                           [shared, n](const rt::Value& v) { shared.array_items()[n - 1] = v; });
}

// Overwrites part of a line without changing its length. With first 10 and a line of 5 characters,
// "ABCDE" at column 12 starts at offset 2 and only "ABC" fits. A text starting left of the line is
// dropped whole, even if its end would reach into it.
void place_at(std::string& line, int first, int col, std::string_view text) {
    const int at = col - first;
    if (at < 0 || at >= static_cast<int>(line.size())) return;
    const std::size_t n = std::min(text.size(), line.size() - static_cast<std::size_t>(at));
    line.replace(static_cast<std::size_t>(at), n, text.substr(0, n));
}

std::vector<std::uint32_t> choose_employees(rt::Console& c, rt::dbf::WorkArea& employees, const std::string& title,
                                            const std::string& scope, bool hire_date) {
    using rt::operator""_cp;
    auto& ws = rt::dbf::Workspace::instance();
    const int selected = ws.current_number();
    // The browser moves through the table, so the record is noted here and restored after the
    // choice, together with the selected area.
    const std::uint32_t record = employees.recno();
    ws.select(employees.number());
    TableBrowser b;
    for (auto [heading, expr] :
         {std::pair{std::string("Nrewid"), "NREWID"}, std::pair{std::string("Nazwisko"), "NAZWISKO"},
          std::pair{"Imię"_cp, "IMIE"}, std::pair{"Dział"_cp, "DZIAL"}}) {
        BrowserColumn col;
        col.heading = heading;
        col.expr = expr;
        b.columns.push_back(col);
    }
    if (hire_date) {
        BrowserColumn col;
        col.heading = "Data zatrudnienia";
        col.expr = "D_DEZA";
        b.columns.push_back(col);
    }
    b.titles.title = title;
    b.search.scope = rt::Value(scope);
    std::vector<std::uint32_t> chosen = MYLISTCHOOSE(c, b);
    if (record > 0) employees.go_to(record);
    ws.select(selected);
    return chosen;
}

// Lets the user edit the memo and writes it back. The record is locked only for the write, not
// while the user types. False means that there was no row, the editing was abandoned, or the lock
// was refused, and in each case the field keeps its text.
bool edit_row_memo(rt::Console& c, rt::dbf::WorkArea& wa, std::string_view memo_field, const std::string& title,
                   const std::string& failure) {
    if (wa.eof()) return false;
    const std::string old_text = wa.get_text(wa.field_index(memo_field));
    auto centred = [](const std::string& s) {
        // Centres on 80 columns: a text of 20 gets 30 blanks before it, and one longer than 80
        // gets none.
        const int pad = std::max(0, (80 - static_cast<int>(s.size())) / 2);
        return std::string(static_cast<std::size_t>(pad), ' ') + s;
    };
    std::string position;
    // POPS may stand on another employee's row, so its STANO is used only when the numbers match;
    // otherwise the position stays empty.
    if (rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS");
        pops && !pops->eof() && pops->get_text(pops->field_index("NREWID")) == current_employee())
        position = pops->get_text(pops->field_index("STANO"));
    auto describe = [](int type, const std::string& code, int width) {
        return rt::fmt::padr(CZYTAJKOD(type, code, width), width);
    };
    const auto text = edit_notes_screen(c, old_text, [&](rt::Console& con) {
        con.write_at(0, 0, centred(title));
        con.write_at(
            1, 0,
            centred("PRACOWNIK: " + current_employee() + " " + rt::fmt::trim_blanks(employee_field("NAZWISKO")) + " " +
                    rt::fmt::trim_blanks(employee_field("IMIE"))));
        con.write_at(2, 1, "Dział: "_cp + describe(12, employee_field("DZIAL"), 20));
        con.write_at(2, 41, "Stanowisko:" + describe(11, position, 50));
    });
    if (!text) return false;
    const AreaState saved = SS_AREA();
    // LOCKREC takes no table and works on the selected area, so the memo's table has to be
    // selected first.
    rt::dbf::Workspace::instance().select(wa.number());
    bool stored = false;
    if (LOCKREC()) {
        wa.put(memo_field, rt::Value(*text));
        wa.commit();
        wa.unlock_record(wa.recno());
        stored = true;
    } else {
        show_alert(failure);
    }
    SR_AREA(saved);
    return stored;
}

// With no table to list from there is only a beep. Otherwise either MYDBDEFAULT handles the field
// or the list is opened here and its result decides what happens.
void suggest_from_table(rt::Console& c, BGet& g, DbList l, const std::function<rt::Value()>& value, bool narrow) {
    if (l.area == 0) {
        c.tone(100, 1);
        return;
    }
    if (narrow) {
        MYDBDEFAULT(c, g, value, std::move(l));
        return;
    }
    // What has been typed so far is stored in the variable before the list opens.
    g.assign();
    const int r = MYDBLIST(c, l);
    // value() is called only after the list has closed, so it can read the row the user stopped
    // on. reset() then makes the field show the new value. Result 3 only beeps, and other results
    // leave the field as it is.
    if (r == 1 || r == 2) {
        g.var_put(value());
        g.reset();
    } else if (r == 3) {
        c.tone(100, 1);
    }
}

}  // namespace hr::regsupport
