/*
 * Fills the runtime's one function registry with the functions of the subsystems, then installs
 * the hooks that are reached without a name. A single flag makes the registration run once;
 * clearing it allows another full run. The clearing is itself handed to the runtime's state reset,
 * so the flag can follow the registry when that is put back.
 */
#include "system/system_by_name.hpp"

#include "archive/archive_by_name.hpp"
#include "catalog/by_name/catalog_by_name.hpp"
#include "declarations/by_name/declarations_by_name.hpp"
#include "employees/by_name/employees_by_name.hpp"
#include "integration/json/json.hpp"
#include "integration/mail/mail.hpp"
#include "integration/web/web_clients.hpp"
#include "printing/by_name/printing_by_name.hpp"
#include "printing/forms/forms_by_name.hpp"
#include "printing/pdf/pdf_by_name.hpp"
#include "printing/spreadsheet/spreadsheet_by_name.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/by_name/screen_by_name.hpp"
#include "screen/colours/colours_by_name.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/dialogs_by_name.hpp"
#include "screen/forms/forms_by_name.hpp"
#include "screen/frame/frame_by_name.hpp"
#include "screen/help/help.hpp"
#include "screen/help/help_by_name.hpp"
#include "screen/macros/macros.hpp"
#include "screen/macros/macros_by_name.hpp"
#include "screen/memo/memo_by_name.hpp"
#include "screen/output/output_routing.hpp"
#include "screen/registers/groups.hpp"
#include "screen/registers/registers_by_name.hpp"
#include "staffing/hiring_by_name.hpp"
#include "staffing/staffing.hpp"
#include "startup/by_name/startup_by_name.hpp"
#include "startup/datasets/register.hpp"
#include "startup/errors/errorsys.hpp"
#include "startup/identity.hpp"
#include "startup/menus/menus.hpp"
#include "startup/menushell/menu_shell.hpp"
#include "startup/parameters/parameter_dialogs.hpp"
#include "startup/shell/shell.hpp"
#include "startup/state.hpp"
#include "startup/users/users_by_name.hpp"
#include "system/startup_seams.hpp"
#include "transfers/bank_standards.hpp"
#include "worktime/worktime_by_name.hpp"

namespace hr {

namespace {
// Returned by reference, so that the check, the registration and the reset share one flag, which
// starts as false.
bool& registered() {
    static bool done = false;
    return done;
}
}  // namespace

// Clears the flag alone: no function is unregistered and no hook is removed here.
void reset_system_functions() { registered() = false; }

// No flag guards this one. A program may call it itself and again through
// register_system_functions(), so each installer listed here has to bear being run twice.
void install_screen_services() {
    install_dialog_hooks();
    install_help_services();
    install_colour_services();
    install_macro_services();
    install_frame_services();
}

void register_system_functions() {
    if (registered()) return;
    // Set before the work starts, so a call made from within the registration returns at once
    // instead of starting over. A run that ends early by an exception also counts as done until
    // the reset.
    registered() = true;
    rt::dbf::install_workareas();
    // The reference matters: a plain auto would copy the registry, and the names below would go
    // into the copy.
    auto& r = rt::functions();
    register_screen_functions(r);
    register_form_functions(r);
    register_memo_functions(r);
    register_help_functions(r);
    register_colour_functions(r);
    register_macro_functions(r);
    register_frame_functions(r);
    register_dialog_functions(r);
    register_output_functions(r);
    register_group_functions(r);
    register_register_functions(r);
    register_catalog_functions(r);
    register_startup_functions();
    register_error_functions(r);
    register_dataset_functions(r);
    register_store_functions(r);
    register_users_functions(r);
    register_program_functions(r);
    register_shell_functions(r);
    register_menu_shell_functions(r);
    register_menu_functions(r);
    register_parameter_dialog_functions(r);
    register_declaration_functions(r);
    register_employee_functions(r);
    register_hiring_functions(r);
    install_staffing();
    register_worktime_functions(r);
    register_printing_functions(r);
    register_pdf_functions(r);
    register_form_print_functions(r);
    register_spreadsheet_functions(r);
    register_mail_functions(r);
    register_json_functions(r);
    register_web_functions(r);
    register_archive_functions(r);
    register_transfer_functions(r);
    // The hooks come after the names, and they are installed again whenever a reset is followed by
    // a new registration.
    install_screen_services();
    install_startup_seams();
}

namespace {

// Constructed during static initialisation, which makes the reset known without a call from
// elsewhere. Were the flag to stay true after the registry was put back,
// register_system_functions() would return at once and the subsystems' names would stay absent.
const rt::StateReset system_functions_reset("system: functions registered", reset_system_functions);

}  // namespace

}  // namespace hr
