// main() of the system's test programs, and the reset of the system's state objects.
#include "catalog/changes/changes.hpp"
#include "catalog/locks.hpp"
#include "catalog/locks_registry/locks_registry.hpp"
#include "catalog/opener.hpp"
#include "catalog/opener_ui.hpp"
#include "catalog/state.hpp"
#include "common/alert_hook.hpp"
#include "common/amount_in_words.hpp"
#include "common/winutil.hpp"
#include "declarations/kedu_export.hpp"
#include "employees/absences/absence_ui.hpp"
#include "employees/card/card_numbers.hpp"
#include "employees/card/card_save.hpp"
#include "employees/card/restriction.hpp"
#include "employees/card/search.hpp"
#include "employees/container.hpp"
#include "employees/dictionaries/code_registers.hpp"
#include "employees/dispatch/order_change.hpp"
#include "employees/leave/leave_driver.hpp"
#include "employees/leave/leave_register.hpp"
#include "employees/list_print.hpp"
#include "employees/today.hpp"
#include "integration/mail/mail.hpp"
#include "printing/printing_by_name.hpp"
#include "screen/browse/browse.hpp"
#include "screen/colours/colours.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_hooks.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/frame/frame.hpp"
#include "screen/help/help.hpp"
#include "screen/output/output_routing.hpp"
#include "screen/registers/groups.hpp"
#include "screen/registers/registers_by_name.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/errors/errorsys.hpp"
#include "startup/state.hpp"
#include "startup/stores/stores.hpp"
#include "support/state_reset.hpp"
#include "system/system_by_name.hpp"
#include "worktime/calendar_print.hpp"
#include "worktime/calendar_register.hpp"

namespace testsupport {

// Runs after every test, once the fixture's TearDown and destructor are done, so it has the last
// word over what a fixture put back. Each piece of state is named by hand: one left out of the
// list would carry its value into the next test of the same process and make results depend on the
// order of tests.
void reset_system_state() {
    reset_runtime_state();
    // InstallationFixture's hook captures the fixture's `this`, and the fixture is already
    // destroyed here; a hook left in place would write into its dead `alerts` at the next message.
    hr::reset_alert_hooks();
    hr::reset_windows_utilities();
    // The setters given an empty or null argument, here and below, drop what a test installed, so
    // that nothing keeps pointing into a finished test.
    hr::set_currency_name_provider({});
    hr::reset_catalog_state();
    hr::set_opener_ui(nullptr);
    hr::set_upgrade_file_ops({});
    hr::reset_lock_registry();
    hr::reset_change_register();
    hr::set_lock_holder_source({});
    hr::reset_dialog_state();
    hr::reset_form_reader();
    hr::reset_form_hooks();
    hr::reset_output_routing();
    hr::reset_register_groups();
    hr::reset_register_state();
    hr::reset_browsers();
    hr::reset_printing_state();
    hr::reset_help_state();
    hr::reset_colour_state();
    hr::reset_frame_state();
    hr::reset_startup_state();
    hr::remove_error_system();
    hr::reset_dataset_state();
    hr::reset_store_caches();
    hr::reset_system_functions();
    hr::reset_kedu_block_writers();
    hr::reset_calendar_screen_state();
    hr::reset_calendar_print_seams();
    hr::reset_leave_register();
    hr::reset_today_source();
    hr::reset_container();
    hr::reset_mail_state();
    hr::reset_leave_rules();
    hr::reset_absence_state();
    hr::reset_code_registers();
    hr::reset_order_change();
    hr::reset_number_lock();
    hr::reset_card_save();
    hr::reset_department_restriction();
    hr::reset_employee_search();
    hr::reset_list_print();
}

}  // namespace testsupport

// The reset comes after a test, not before it, so the first test sees the state as static
// initialisation left it. The returned value becomes the exit status, nonzero when a test failed.
int main(int argc, char** argv) { return testsupport::run_tests(argc, argv, testsupport::reset_system_state); }
