/*
 * Runs a register over the rows of one employee and lets the user step or search to another
 * without leaving it. The rows shown follow from the current record of PRACOW: the list's scope
 * and the seeks build their key from its number, so moving PRACOW and seeking again is what
 * changes the employee. A stack of running registers supplies the key prefix and the extra redraw
 * of the innermost one. Code that selects PRACOW for a moment has to select the register's area
 * again before anything that works on the selected table.
 */
#include "employees/per_employee/per_employee.hpp"

#include "catalog/opener.hpp"
#include "common/area_state.hpp"
#include "employees/card/header.hpp"
#include "employees/card/pages.hpp"
#include "employees/card/restriction.hpp"
#include "employees/card/search.hpp"
#include "employees/container.hpp"
#include "employees/dispatch/dispatch.hpp"
#include "employees/document_emission.hpp"
#include "employees/key_help.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/frame/frame.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "screen/registers/register.hpp"
#include "startup/trace.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

namespace {

using rt::dbf::ws;

// Without a current employee the answer is six blanks, so keys built from it keep their width.
std::string employee_number() {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr || pr->eof()) return std::string(6, ' ');
    return pr->get("NREWID").text();
}

// The running per-employee registers, innermost last (PGDN_UP asks the innermost for its extra redraw).
std::vector<const PerEmployeeRegister*>& running() {
    static std::vector<const PerEmployeeRegister*> stack;
    return stack;
}

// The key of the current employee's rows in the innermost register's table.
std::string rows_key() {
    // The prefix comes first, as in the table's order; with no register running the key is the
    // employee number alone.
    return (running().empty() ? std::string() : running().back()->key_prefix) + employee_number();
}

}  // namespace

void redraw_employee_header() {
    if (ws().current_number() <= 0) {
        PISZ_NAGL();
        return;
    }
    rt::dbf::WorkArea& cur = ws().area(ws().current_number());
    const bool used = cur.used();
    // The position is noted before PISZ_NAGL, which may move the table or add a row. A table that
    // stood past its end has no row to go back to, so it is sought by key and finds a first row
    // just added; otherwise the exact record is restored.
    const bool was_eof = used && cur.eof();
    const std::uint32_t rec = used ? cur.recno() : 0;
    PISZ_NAGL();
    if (!used) return;
    if (was_eof)
        cur.seek(Value(rows_key()), true);
    else
        cur.go_to(rec);
}

// SZUKPRACOW works on the selected table, so PRACOW is selected for it. The register's area comes
// back before the header is redrawn, because redraw_employee_header keeps the position of
// whichever table is selected, and once more at the end because after_step may select another.
void per_employee_search() {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr) return;
    const int register_area = ws().current_number();
    ws().select(pr->number());
    SZUKPRACOW();
    ws().select(register_area);
    if (register_area > 0 && ws().area(register_area).used()) ws().area(register_area).seek(Value(rows_key()), true);
    redraw_employee_header();
    if (!running().empty() && running().back()->after_step) running().back()->after_step();
    ws().select(register_area);
}

namespace {

Value block(std::function<Value()> fn) {
    return Value(rt::make_native_block([fn = std::move(fn)](std::span<Value>) { return fn(); }));
}

const std::vector<std::string>& hiring_help_names() {
    // One name for each key from 1 to 10. The blanks at 1, 2, 3, 7, 8 and 9 are the keys
    // per_employee_bar takes off while hiring; 4, 5, 6 and 10 remain.
    static const std::vector<std::string> names = {"",         "", "", "_D_DOPISZ", "_D_AKTUALI",
                                                   "_D_KASUJ", "", "", "",          "_D_ZAKOŃCZ"_cp};
    return names;
}

}  // namespace

bool hiring_mode() {
    const Value v = CONTAINER(1);
    return v.is_text() && v.text() == "PRZYJ";
}

void per_employee_bar(bool hiring_keys, std::string_view help_code) {
    set_bar_item(7, Value::integer(0));
    if (hiring_keys && hiring_mode())
        for (int n : {1, 2, 3, 8, 9}) set_bar_item(n, Value::integer(0));
    PODPKFUN(help_code);
}

void draw_per_employee_frame(std::string_view title) {
    RAMA0(std::string(title));
    EKR_NAGL();
    redraw_employee_header();
    rt::console().dispbox(7, 0, 23, 79, 2);
}

void draw_employee_order(int width) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    const std::string name = TEXT_SORT(pr ? pr->order() : 1);
    rt::console().write_at(23, 2, "kolejność:-"_cp + rt::fmt::padr(name, width, '\xCD'));
}

// Set-up, run and clean-up in one call. The clean-up sits in local objects, so it also happens on
// the early returns and runs in reverse order of declaration: the register leaves the stack, hot
// keys and PRIVATE variables go back, the table is closed if it was opened here, and the caller's
// area state is restored last.
bool run_per_employee_register(const PerEmployeeRegister& r) {
    const AreaState saved = SS_AREA();
    struct Back {
        AreaState s;
        ~Back() { SR_AREA(s); }
    } back{saved};

    rt::dbf::WorkArea* own = rt::dbf::open_area(r.alias);
    bool opened = false;
    if (!own) {
        if (!KELPOPEN(r.table_id, std::nullopt, "O")) return false;
        own = rt::dbf::open_area(r.alias);
        if (!own) return false;
        opened = true;
    }
    // Declared after `back` so that it is destroyed first: the table is closed before the caller's
    // work area is selected again.
    struct Close {
        bool opened;
        int id;
        ~Close() {
            if (opened) KELPCLOSE(id);
        }
    } close{opened, r.table_id};

    rt::PrivateScope priv;
    for (const char* n : {"NZ", "NT", "ZB", "ZBS"}) priv.declare(n, Value(r.code));
    priv.declare("PGDN", Value(true));
    priv.declare("PGUP", Value(true));
    priv.declare("PGDNUP");  // an outer register's stepping block must not reach this one
    priv.declare("GO_TOP", Value(false));
    if (r.add_one) priv.declare("DOPI", Value(false));
    priv.declare("FUNSPECX", block([] { return Value::integer(EWGRMACTIONS(rt::console())); }));
    for (bool preview : {false, true}) priv.declare(preview ? "CZYM_PRZEG" : "CZYM_DRUK", print_block(r.code, preview));

    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (pr) {
        ws().select(pr->number());
        // The prolog must run before the seek below, since it can change which employee is current
        // and the key is made from that employee's number.
        EWGRPROLOG();
        // A restriction recorded while its index is no longer the order is dropped; the order stays.
        drop_restriction_unless_current();
    }

    ws().select(own->number());
    // The prefix is taken from `r` itself: this register is not on the running stack yet, so
    // rows_key() would answer for an outer one.
    own->seek(Value(r.key_prefix + employee_number()), true);

    // The hot keys of this run only.
    HotKeysKept keys_back;
    for (const auto& [k, spec] : r.hot_keys) HKEYADD(k, spec);
    HKEYADD(key::fkey(8, rt::ModCtrl), {.action = rt::make_native_block([](std::span<Value>) {
                                            POMOC(rt::console(), -27);
                                            return Value();
                                        }),
                                        .label = "Zmiana posortowania kartoteki pracowników "_cp});

    RegisterArgs a;
    a.top = r.top;
    a.left = r.left;
    a.bottom = r.bottom;
    a.right = r.right;
    a.area = Value::integer(own->number());
    // The scope is a block and not a fixed key, so it gives the new employee's key once PGDN_UP or
    // the search has moved PRACOW.
    a.scope = Value(
        rt::make_native_block([prefix = r.key_prefix](std::span<Value>) { return Value(prefix + employee_number()); }));
    a.filter = ".t.";
    a.code = r.code;
    a.lines_per_record = r.lines_per_record;
    a.help_names = r.hiring_keys && hiring_mode() ? hiring_help_names() : r.help_names;
    // Callbacks are added only for a code not yet known; later runs with the same code use those
    // already registered.
    if (!find_register(r.code)) {
        if (r.callbacks) {
            add_register(r.code, r.callbacks);
        } else {
            add_named_register(r.code);
        }
    }

    // The stack keeps a plain pointer, so `r` has to stay alive and in place until run_register
    // returns.
    running().push_back(&r);
    struct Pop {
        ~Pop() { running().pop_back(); }
    } pop;
    run_register(a);

    // PRACOW is looked up again in case the register closed or reopened it while it ran.
    if ((pr = rt::dbf::open_area("PRACOW"))) {
        ws().select(pr->number());
        EWGREPILOG();
        TRACESET(41, Value(employee_number()));
    }
    return true;
}

// Steps one row, then checks the ZWOLN letter and steps back if it changed. An empty result also
// comes back when there is no current employee, so the caller shows no notice then either.
std::string step_employee(std::string_view direction) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr || pr->eof()) return {};
    const std::string view = pr->get("ZWOLN").text();
    auto other_view = [&] { return pr->get("ZWOLN").text() != view; };
    if (direction == "N") {
        pr->skip(1);
        if (!pr->eof() && !other_view()) return {};
        pr->skip(-1);
        return "Koniec zbioru.";
    }
    pr->skip(-1);
    if (!pr->bof() && !other_view()) return {};
    // Skipping back from the first row stays on that row and sets bof, so a step forward is due
    // only when a row of another view was reached; at bof it would land on the second row.
    if (!pr->bof()) pr->skip(1);
    return "Początek zbioru."_cp;
}

// Blanks the list window, moves PRACOW, then seeks the register's table to the employee now
// current. The seek and redraw also happen when the employee stayed, because the window has been
// blanked by then.
void PGDN_UP(std::string_view direction) {
    rt::Console& c = rt::console();
    if (RegisterState* st = running_register()) c.scroll(st->top(), st->left(), st->bottom(), st->right(), 0);
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr) return;
    const int register_area = ws().current_number();
    ws().select(pr->number());
    const std::string notice = step_employee(direction);
    if (!notice.empty()) UWAGA(c, notice);
    ws().select(register_area);
    if (register_area > 0 && ws().area(register_area).used()) ws().area(register_area).seek(Value(rows_key()), true);

    const Value* nt = rt::memvars().find("NT");
    // Under the code POPS, USTZERO takes over the rest: the header redraw, after_step and LHOME
    // are skipped.
    if (nt && nt->is_text() && rt::fmt::trim_blanks(nt->text()) == "POPS") {
        USTZERO();
        return;
    }
    redraw_employee_header();
    if (!running().empty() && running().back()->after_step) running().back()->after_step();
    ws().select(register_area);
    LHOME();
}

void register_per_employee_functions(rt::FunctionRegistry& r) {
    r.add("PGDN_UP", [](std::span<Value> a) {
        const Value d = rt::args::arg(a, 0);
        PGDN_UP(d.is_text() ? d.text() : std::string());
        return Value();
    });
    // The present hooks are copied, one is changed and the set is put back, so hooks installed by
    // others survive. Without a console the hook does nothing.
    auto h = register_hooks();
    h.pgdn_up = [](const std::string& direction) {
        if (rt::has_console()) PGDN_UP(direction);
    };
    set_register_hooks(std::move(h));
}

namespace {

// Empties the stack on a state reset, so that no pointer to a register of an earlier run is left
// in it.
const rt::StateReset per_employee_reset("employees: per-employee registers running", [] { running().clear(); });

}  // namespace

}  // namespace hr
