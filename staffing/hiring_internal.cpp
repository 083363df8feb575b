/*
 * Supplies the steps that several staffing operations have in common, working on the tables
 * already open and on their current records. Look-ups in KODY put its order and record back, while
 * the jump to another employee moves PRACOW on purpose, so it belongs at the end of an operation.
 * The end-of-work dialog edits local copies and hands them to the caller's struct only once it is
 * confirmed. The leave recount goes either to WERYURLOP or to a replaceable function held in one
 * static variable.
 */
#include "staffing/hiring_internal.hpp"

#include <algorithm>
#include <utility>

#include "common/area_state.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/field_checks.hpp"
#include "employees/today.hpp"
#include "employees/year/year_end.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_checks.hpp"
#include "screen/registers/engine.hpp"
#include "staffing/dismissal.hpp"
#include "startup/stores/stores.hpp"

namespace hr::hiring {

using rt::operator""_cp;
using rt::Value;

rt::dbf::WorkArea* current_employee() {
    rt::dbf::WorkArea* p = rt::dbf::open_area("PRACOW");
    if (!p || p->eof() || p->recno() == 0) return nullptr;
    return p;
}

std::string date_text(rt::Date d) { return rt::fmt::dtoc(d, rt::settings()); }

bool hr_flag(int n) {
    const Value v = KADRYUP(n);
    return v.is_logical() && v.logical();
}

void show_first_of(std::string_view letter) {
    rt::dbf::WorkArea* p = rt::dbf::open_area("PRACOW");
    if (!p) return;
    const int order = p->order();
    // The letter is searched only under orders 1 to 3. Under another order PRACOW stays on its
    // record, and the redraw below still takes place.
    if (order >= 1 && order <= 3) p->seek(Value(std::string(letter)));
    if (running_register() == nullptr) return;
    USTZERO();
    ZAPL_REK();
}

void redraw_card() {
    if (running_register() == nullptr) return;
    ZAPL_REK();
}

DropList reason_list() {
    DropList l;
    rt::dbf::WorkArea* k = rt::dbf::open_area("KODY");
    if (!k) return l;
    const AreaState caller = SS_AREA();
    const std::uint32_t back = k->recno();
    const int back_order = k->order();
    if (k->order_count() >= 1) k->set_order(1);
    // The key is the type number padded to two characters. The loop ends at the first row of
    // another type, so it relies on order 1 keeping the rows of one type together.
    if (k->seek(Value(std::string(" 8")), true))
        for (; !k->eof(); k->skip()) {
            if (static_cast<int>(field_number(*k, "TYPKO")) != 8) break;
            // Padded to two characters as the dialog pads its reason, so a code "1" is "1 " on
            // both sides and the comparison there finds it.
            const std::string code = rt::fmt::padr(trimmed(field_text(*k, "KOD")), 2);
            DDARADD(l, code + " " + rt::fmt::padr(field_text(*k, "OPIS"), 40).substr(0, 40), Value(code));
        }
    k->set_order(back_order);
    if (back > 0) k->go_to(back);
    SR_AREA(caller);
    return l;
}

bool end_of_work_dialog(rt::Console& c, EndOfWork& w) {
    Value reason(rt::fmt::padr(w.reason, 2));
    DropList reasons = reason_list();
    // A proposed reason the code list lacks would be stored as it stands, unknown to the forms: the list's first
    // code takes its place.
    if (!trimmed(w.reason).empty() && !reasons.values.empty() &&
        std::none_of(reasons.values.begin(), reasons.values.end(), [&](const Value& v) { return v == reason; }))
        reason = reasons.values.front();
    Value date(w.date);
    bool withdrawn = false;
    FormFields f;
    ButtonSpec label;
    label.kind = ButtonKind::Display;
    label.display = [] { return std::string("Przyczyna zwolnienia "); };
    f.push_back(BUTTONNEW(std::move(label)));
    f.push_back(dropdown_button(std::move(reasons), rt::GetSetBlock::of(reason), 0, 21, "zwkodzwoln"));
    BGetRef d = ALERTGET(
        rt::GetSetBlock::of(date), "D_ZW", "", {},
        [&](BGet& g, bool final_pass) {
            if (!NKONTRW(g)) return false;
            const Value v = field_value(g);
            if (v.is_date() && !w.hire.empty() && v.date() < w.hire)
                return refuse_field("Data zwolnienia musi być większa;lub równa dacie przyjęcia"_cp);
            // Asked on the final pass only, so that moving between the fields does not raise the
            // question. "Nie" lets the field pass and marks the dialog withdrawn, which turns even
            // a confirmed form into false.
            if (final_pass && w.leave_warning && v.is_date() && !NIEWURL(c, true, w.employee, v.date()))
                withdrawn = true;
            return true;
        },
        "Data zwolnienia      ", "", "zwd_zw", {}, 2, 0);
    d->ext.value = [](BGet& g, bool is_default) {
        if (is_default) g.var_put(Value(today()));
    };
    f.push_back(d);
    f.push_back(BUTTONOK({}, "", 4, 0));
    f.push_back(BUTTONCANCEL({}, "", 4, 8));
    AlertArgs a;
    a.message = w.title;
    a.fields.assign(f.begin(), f.end());
    // On this return `w` still holds what the caller put in.
    if (MYALERT(c, a) != 1 || withdrawn) return false;
    w.reason = reason.is_text() ? reason.text() : std::string("  ");
    w.date = date.is_date() ? date.date() : rt::Date{};
    return !w.date.empty();
}

bool stays_active(rt::Console& c) {
    return alert(c, "Czy pracownik ma pozostać aktywny w płacach ?"_cp, {"Tak", "Nie"}, 1) != 2;
}

namespace {

LeaveRecountStandIn& leave_recount_stand_in() {
    static LeaveRecountStandIn stand_in;
    return stand_in;
}
// Empties the function on a state reset, so that one set by a test does not stay in force
// afterwards.
const rt::StateReset leave_recount_stand_in_reset("staffing: the leave recount's stand-in",
                                                  [] { leave_recount_stand_in() = nullptr; });

}  // namespace

LeaveRecountStandIn set_leave_recount_stand_in(LeaveRecountStandIn stand_in) {
    return std::exchange(leave_recount_stand_in(), std::move(stand_in));
}

void recount_leave(rt::Date hired) {
    const int first = rt::fmt::year(hired);
    Value last = KADRYUP(4);
    if (const LeaveRecountStandIn& stand_in = leave_recount_stand_in()) return stand_in(true, true, first, last);
    if (!last.is_number()) {
        Value args[] = {Value(true), Value(true), Value::integer(first), last};
        rt::args::bad_args("WERYURLOP", args);
    }
    WERYURLOP(true, true, first, static_cast<int>(last.number()));
}

}  // namespace hr::hiring
