/*
 * Carries refusals, notices and questions to the message line and the dialogs through one
 * replaceable object held by current(), which set_absence_ui swaps and the registered state reset
 * puts back to the default.
 */
#include "employees/absences/absence_ui.hpp"

#include "common/alert_hook.hpp"
#include "employees/field_checks.hpp"
#include "runtime/console/console.hpp"
#include "runtime/state/state_reset.hpp"
#include "screen/dialogs/dialog.hpp"

namespace hr {

void AbsenceUi::refuse(std::string_view text) { refuse_field(std::string(text)); }

void AbsenceUi::notice(std::string_view text) { show_alert(text); }

int AbsenceUi::ask(std::string_view text, const std::vector<std::string>& buttons, int deflt) {
    // Without a screen nobody can accept: the default button stands.
    if (!rt::has_console()) return deflt;
    return alert(rt::console(), text, buttons, deflt);
}

namespace {
std::shared_ptr<AbsenceUi>& current() {
    static std::shared_ptr<AbsenceUi> ui = std::make_shared<AbsenceUi>();
    return ui;
}
}  // namespace

// The reference is good only while this object stays installed or somebody keeps the pointer
// set_absence_ui returned.
AbsenceUi& absence_ui() { return *current(); }

std::shared_ptr<AbsenceUi> set_absence_ui(std::shared_ptr<AbsenceUi> ui) {
    auto old = current();
    // Null installs a fresh default object, so current() is never empty and absence_ui() can
    // dereference it unchecked.
    current() = ui ? std::move(ui) : std::make_shared<AbsenceUi>();
    return old;
}

void reset_absence_ui() { current() = std::make_shared<AbsenceUi>(); }

namespace {

const rt::StateReset absence_ui_reset("employees: absence questions", reset_absence_ui);

}  // namespace

}  // namespace hr
