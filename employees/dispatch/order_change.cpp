/*
 * Lets the user pick one of three employee orders and applies it to PRACOW. Without a department
 * restriction the table's order is simply switched; with one, the temporary index is built again
 * through a replaceable builder and slot 10 is kept in step with the outcome. At the end the
 * order's name is written on row 23.
 */
#include "employees/dispatch/order_change.hpp"

#include "common/alert_hook.hpp"
#include "employees/card/restriction.hpp"
#include "employees/container.hpp"
#include "employees/dispatch/dispatch_internal.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "startup/program/program.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace dispatch;

namespace {

// The restriction's owner rebuilds its index unless a caller put another builder in.
RestrictionRebuild default_rebuild() {
    return [](const std::string& code, int order) { return restrict_departments(code, order); };
}

RestrictionRebuild& rebuild_seam() {
    // A static inside the function exists from its first use, whatever the order in which the
    // source files are initialised.
    static RestrictionRebuild r = default_rebuild();
    return r;
}

std::string repeat(std::string_view piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

// The radio dialog preset to `current`; the order chosen, nullopt on Esc.
std::optional<int> ask_order(rt::Console& c, int current) {
    static const std::string labels[] = {" Numer ewidencyjny", " Nazwisko i imię"_cp, " Dział i nazwisko"_cp};
    // An order outside 1 to 3 marks the first button. The caller still compares with the real
    // order, so with order 0 confirming button 1 counts as a change.
    int choice = current >= 1 && current <= 3 ? current : 1;
    FormFields f;
    for (int i = 1; i <= 3; ++i) {
        ButtonSpec s;
        s.kind = ButtonKind::Radio;
        s.row = i - 1;
        s.col = 0;
        // The blocks refer to the locals `choice` and `f`, so they must not be called once this
        // function has returned; `i` is copied because the loop changes it.
        s.display = [&choice, i] { return choice == i ? std::string("(\x07)") : std::string("( )"); };
        s.action = [&choice, i, &f](BGet&) {
            choice = i;
            // Every button added so far is drawn again, since the mark leaves one radio button and
            // appears on another.
            for (auto& g : f) g->show(rt::console());
            return Value();
        };
        BGetRef g = BUTTONNEW(std::move(s));
        g->ext.description = labels[i - 1];
        f.push_back(g);
    }
    f.push_back(BUTTONOK({}, "", 4, 0));
    f.push_back(BUTTONCANCEL({}, "", 4, 8));
    AlertArgs a;
    a.message = "Zmiana kolejności: ("_cp + "\x07" + " - aktualna)";
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) return std::nullopt;
    return choice;
}

}  // namespace

RestrictionRebuild set_restriction_rebuild(RestrictionRebuild rebuild) {
    RestrictionRebuild old = std::move(rebuild_seam());
    rebuild_seam() = std::move(rebuild);
    return old;
}

void reset_order_change() { rebuild_seam() = default_rebuild(); }

std::string employee_order_name(int order) {
    switch (order) {
        case 1: return "numer ewidencyjny";
        case 2: return "nazwisko";
        case 3: return "dział i nazwisko"_cp;
        default: return "";
    }
}

std::optional<int> change_employee_order(rt::Console& c) {
    rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW");
    if (!emp) return std::nullopt;
    const auto rest = restriction();
    // Under a restriction the temporary index controls the table, so the order it was built on is
    // read from slot 10 and not from the work area.
    const int base = rest ? rest->order : emp->order();
    const auto chosen = ask_order(c, base);
    if (!chosen || *chosen == base) return std::nullopt;
    const int order = *chosen;
    if (!rest) {
        emp->set_order(order);
    } else {
        // Tested before anything changes: without a builder the old restriction and its order stay
        // in force.
        if (!rebuild_seam()) {
            say_unavailable();
            return std::nullopt;
        }
        // The current record is noted before the index work and gone back to afterwards, so the
        // same employee stays current whether the rebuild succeeds or not.
        const std::uint32_t recno = emp->recno();
        if (rebuild_seam()(rest->code, order)) {
            // The code stays and just the order changes, so restriction() describes the new index:
            // {"A", 1} with choice 2 becomes {"A", 2}.
            CONTAINER(10, Value::array(rt::Array{Value(rest->code), Value::integer(order)}));
        } else {
            show_alert("Nie udało się zmienić na wybraną kolejność;w zakresie działu "_cp + rest->code);
            // The old index is gone: nothing may claim it any more.
            emp->set_order(order);
            // restriction() reads this pair as "none". The whole table is now in the chosen order,
            // which is why the order is still returned below.
            CONTAINER(10, Value::array(rt::Array{Value(), Value()}));
            c.write_at(3, 58, repeat("─"_cp, 19));
        }
        if (recno > 0) emp->go_to(recno);
    }
    // The name is filled up to 25 characters with a line character, so a short name covers a
    // longer one shown before: "nazwisko" has 8 and gets 17 fillers.
    const std::string fill = register_code() == "PRACOW" ? "─"_cp : "═"_cp;
    std::string name = employee_order_name(order);
    while (static_cast<int>(name.size()) < 25) name += fill;
    c.write_at(23, 2, "kolejność:-"_cp + name);
    return order;
}

namespace {

const rt::StateReset order_change_reset("employees: order change", reset_order_change);

}  // namespace

}  // namespace hr
