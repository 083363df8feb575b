/*
 * Reaches services of other parts of the program by their registered names. Each call first finds
 * out whether the service exists and gave a value of the expected type; otherwise a fixed fallback
 * is returned or nothing happens. Callers therefore work in a program that registers only some of
 * these services.
 */
#include "startup/datasets/seams.hpp"

#include <utility>

#include "common/alert_hook.hpp"
#include "runtime/console/console.hpp"
#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/dialogs/dialog.hpp"

namespace hr {

std::string module_short_name() {
    auto v = rt::call_if_registered("GCFGNS");
    return v && v->is_text() ? v->text() : std::string("DEZA");
}

int module_number() {
    auto v = rt::call_if_registered("USER_SYSTEM");
    return v && v->is_number() ? static_cast<int>(v->number()) : 6;
}

std::string logged_user_number() {
    auto v = rt::call_if_registered("USER_STR");
    return v && v->is_text() ? v->text() : std::string(" 0");
}

std::string logged_user_ident() {
    auto v = rt::call_if_registered("USER_IDENT");
    return v && v->is_text() ? v->text() : std::string();
}

bool register_windows_open() {
    auto v = rt::call_if_registered("CHECKMTEWID");
    if (!v) return false;
    // The service may answer with a list or a logical: a list counts as open windows when it has
    // elements, and other types count as none.
    if (v->is_array()) return !v->array_items().empty();
    return v->is_logical() && v->logical();
}

void reload_printer_config() { rt::call_if_registered("PRNGETCONFIG"); }

void record_change(const std::vector<std::vector<std::string>>& changes, std::string_view table,
                   std::string_view symbol) {
    // Tested first so that no arrays are built when nobody takes them.
    if (!rt::functions().contains("ZAPRZ")) return;
    rt::Array list;
    for (const auto& c : changes) {
        rt::Array row;
        for (const auto& s : c) row.emplace_back(s);
        list.push_back(rt::Value::array(std::move(row)));
    }
    rt::call_if_registered("ZAPRZ", {rt::Value::array(std::move(list)), rt::Value(table), rt::Value(symbol),
                                     rt::Value(""), rt::Value(""), rt::Value(""), rt::Value::integer(0)});
}

int ask_buttons(std::string_view message, const std::vector<std::string>& buttons, int deflt) {
    // The 0 is the same answer as Esc, so callers need one branch for both.
    if (!rt::has_console()) {
        show_alert(message);
        return 0;
    }
    return alert(rt::console(), message, buttons, deflt);
}

}  // namespace hr
