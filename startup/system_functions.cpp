/*
 * Fills the shared function registry so that code can call screen, form, dialog, output, catalog
 * and start-up functions by name. Work areas are installed first, and a repeated call changes
 * nothing.
 */
#include "startup/system_functions.hpp"

#include "catalog/register.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/dialog_register.hpp"
#include "screen/form_register.hpp"
#include "screen/output_routing.hpp"
#include "screen/register_functions.hpp"
#include "startup/state.hpp"

namespace hr {

void register_system_functions() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a nested call returns at once.
    done = true;
    rt::dbf::install_workareas();
    auto& r = rt::functions();
    register_screen_functions(r);
    register_form_functions(r);
    register_dialog_functions(r);
    register_output_functions(r);
    register_catalog_functions(r);
    register_startup_functions();
}

}  // namespace hr
