/*
 * Does the work that follows a deletion in a per-employee register and turns the card page. ENDFUN
 * picks the steps by the register code NT, and install_dispatch_hooks connects it to the register
 * engine. The steps take the employee from the current PRACOW record, so that record must be the
 * right one when they start.
 */
#include "employees/dispatch/register_hooks.hpp"

#include "catalog/locks.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/card/header.hpp"
#include "employees/container.hpp"
#include "employees/disability_rows.hpp"
#include "employees/dispatch/dispatch_internal.hpp"
#include "employees/leave/leave_driver.hpp"
#include "employees/year/year_end.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "startup/program/program.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace dispatch;

namespace {

// Back to a record of an alias (the record a step started on).
void go_back(std::string_view alias, std::uint32_t recno) {
    if (rt::dbf::WorkArea* wa = rt::dbf::open_area(alias); wa && recno > 0) wa->go_to(recno);
}

std::uint32_t recno_of(std::string_view alias) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area(alias);
    // Record 0 stands for a table that is not there; go_back ignores it.
    return wa ? wa->recno() : 0;
}

// The employee header in the highlight colour.
void redraw_header() {
    register_services().kolor1();
    PISZ_NAGL();
    // Ends the highlight, or whatever is drawn next would keep it.
    register_services().kolors();
}

void recompute_leave() { LICZURLOP(employee_number(), hr_year()); }

// Today's disability degree into PRACOW->INWALIDA, under a lock of the employee record.
void store_disability(rt::Console&) {
    // Worked out before PRACOW is selected and locked, so the lock is held just for the write.
    const Value degree = Value::integer(INWALIDA(employee_number()));
    rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW");
    if (!emp || emp->eof()) return;
    AreaState saved = SS_AREA();
    // LOCKREC takes no area and so depends on the selected one; SR_AREA below brings back the
    // caller's area whether the lock was given or not.
    rt::dbf::Workspace::instance().select(emp->number());
    if (LOCKREC()) {
        emp->put("INWALIDA", degree);
        // Committed before the unlock, so that the next one to lock the record finds the new
        // degree.
        emp->commit();
        emp->unlock_record(emp->recno());
    } else {
        show_alert("Nie udało się zaktualizować pola St.Npspr;w Kartotece pracowników"_cp);
    }
    SR_AREA(saved);
}

}  // namespace

void ENDFUN(rt::Console& c, const Value& letter) {
    if (!letter.is_text() || letter.text() != "K") return;
    const std::string code = register_code();
    if (code == "POPS") {
        // The redraw and the leave calculation may each move POPS, so its record is noted once and
        // gone back to after both.
        const std::uint32_t row = recno_of("POPS");
        redraw_header();
        go_back("POPS", row);
        recompute_leave();
        go_back("POPS", row);
    } else if (code == "POPI") {
        const std::uint32_t row = recno_of("POPI");
        // Stored before the redraw, so the header is drawn from the updated employee record.
        store_disability(c);
        redraw_header();
        go_back("POPI", row);
    } else if (code == "POPZ" || code == "ABSENC") {
        // The seniority comes first, so that the leave is computed after it has been verified.
        WERYSTAZ();
        recompute_leave();
    }
}

void ZMIENEKR(rt::Console& c) {
    c.scroll(4, 0, std::min(23, c.maxrow()), c.maxcol(), 0);
    Value page = CONTAINER(4);
    // Pages run from 1 to 5: 2 gives 3, 5 gives 6 and so 1, and a slot without a number starts at
    // 1. With "ZL" in slot 5, page 2 leads to 4.
    int p = page.is_number() ? static_cast<int>(page.number()) + 1 : 1;
    if (p > 5 || p < 1) p = 1;
    if (p == 3 && slot_text(5) == "ZL") p = 4;
    CONTAINER(4, Value::integer(p));
    // Neither call takes a page, so slot 4 must hold the new one before they run.
    USTZERO();
    ZAPL_REK();
}

void install_dispatch_hooks() {
    // Starts from a copy of the hooks in force, so those not set here stay as they are.
    auto h = register_hooks();
    h.start_ewid = [](Value&) {};
    h.local_set = [] {};
    h.local_unset = [] {};
    h.end_fun = [](const Value& letter) {
        if (rt::has_console()) ENDFUN(rt::console(), letter);
    };
    set_register_hooks(std::move(h));
}

}  // namespace hr
