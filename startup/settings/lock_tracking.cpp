/*
 * Asks in a dialog whether table and record locks are tracked and carries the answer into three
 * places, the public variable FLAGLOCKS, the stored parameter LOGLOCKS and the lock registry;
 * cancelling returns before any of them changes.
 */
#include "startup/settings/lock_tracking.hpp"

#include "catalog/locks_registry/locks_registry.hpp"
#include "common/alert_hook.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "startup/settings/params.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

bool KELPPARSFL(rt::Console& c) {
    const Value* flag = rt::memvars().find("FLAGLOCKS");
    Value on(flag != nullptr && flag->is_logical() && flag->logical());
    AlertArgs a;
    a.message = "Śledzenie blokad"_cp;
    a.fields = {check_box_field(on, 0, 0, "            Śledzenie blokowań tabel i rekordów "_cp, CheckBoxText::Before,
                                {}, "lLocks")};
    if (MYALERT(c, a) == 0) {
        show_alert("Rezygnacja");
        return false;
    }
    const bool track = on.is_logical() && on.logical();
    if (rt::memvars().find("FLAGLOCKS") == nullptr) rt::memvars().declare_public("FLAGLOCKS");
    rt::memvars().assign("FLAGLOCKS", Value(track));
    UPDATEVALPRM("LOGLOCKS", "", Value(track ? "T" : "F"));
    // The open state is checked as well, so confirming an unchanged choice does not open or close
    // the registry a second time.
    if (track && !ISOPENLOCKS())
        OPENLOCKS();
    else if (!track && ISOPENLOCKS())
        CLOSELOCKS();
    return true;
}

}  // namespace hr
