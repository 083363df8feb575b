/*
 * Answers the questions put to the start-up by code that knows nothing but seams.hpp: the module's
 * name and number, the logged user, whether register windows are open. Three functions do more
 * than forward a value: they reload the printer configuration, record changes and ask a question
 * with buttons.
 */
#include "startup/datasets/seams.hpp"

#include <utility>

#include "catalog/changes/changes.hpp"
#include "common/alert_hook.hpp"
#include "runtime/console/console.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/dialogs/dialog.hpp"
#include "startup/identity.hpp"
#include "startup/program/program.hpp"
#include "startup/program_services.hpp"
#include "startup/users/user.hpp"

namespace hr {

std::string module_short_name() { return module_identity().ns; }

int module_number() { return USER_SYSTEM(); }

std::string logged_user_number() { return USER_STR(); }

std::string logged_user_ident() { return USER_IDENT(); }

bool register_windows_open() { return !CHECKMTEWID().empty(); }

void reload_printer_config() {
    if (const auto& reload = program_services().reload_printer_config) reload();
}

void record_change(const std::vector<std::vector<std::string>>& changes, std::string_view table,
                   std::string_view symbol) {
    std::vector<Change> list;
    for (const auto& c : changes) {
        // The strings count by position, as field, before and after; {"IMIE", "JAN"} leaves after
        // as Change makes it.
        Change ch;
        if (!c.empty()) ch.field = c[0];
        if (c.size() > 1) ch.before = rt::Value(c[1]);
        if (c.size() > 2) ch.after = rt::Value(c[2]);
        list.push_back(std::move(ch));
    }
    ZAPRZ(list, table, symbol);
}

int ask_buttons(std::string_view message, const std::vector<std::string>& buttons, int deflt) {
    // Without a console the message goes to the alert hook and the answer is 0, whatever deflt
    // says.
    if (!rt::has_console()) {
        show_alert(message);
        return 0;
    }
    return alert(rt::console(), message, buttons, deflt);
}

}  // namespace hr
