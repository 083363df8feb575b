/*
 * Holds one process-wide set of hooks and one of services, which the register engine reaches
 * through const references. Each set passes through with_defaults before it is stored, so a caller
 * can invoke a member without testing it first. Installing replaces a whole set and hands back the
 * old one, which can be installed again later.
 */
#include "screen/registers/engine_hooks.hpp"

#include "common/alert_hook.hpp"
#include "runtime/console/console.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

// Calling an empty std::function throws std::bad_function_call, so each gap gets a callable;
// members already set are kept.
RegisterHooks with_defaults(RegisterHooks h) {
    if (!h.start_ewid) h.start_ewid = [](rt::Value&) {};
    if (!h.start_fun) h.start_fun = [](const rt::Value&) {};
    if (!h.end_fun) h.end_fun = [](const rt::Value&) {};
    if (!h.pgdn_up) h.pgdn_up = [](const std::string&) {};
    if (!h.local_set) h.local_set = [] {};
    if (!h.local_unset) h.local_unset = [] {};
    if (!h.funspec) h.funspec = [] {};
    if (!h.szuk_ew) h.szuk_ew = [] {};
    if (!h.tabklaw) h.tabklaw = [] {};
    return h;
}

void set_color_of(std::string_view var) {
    // The colour variable is read at each call, so a later change of it takes effect without
    // reinstalling the service.
    if (rt::has_console()) rt::console().set_color(color_var(var));
}

RegisterServices with_defaults(RegisterServices s) {
    if (!s.dispmemo) s.dispmemo = [] {};
    if (!s.kolor1) s.kolor1 = [] { set_color_of("C_1"); };
    if (!s.kolors) s.kolors = [] { set_color_of("C_S"); };
    if (!s.macros_off) s.macros_off = [] {};
    if (!s.macros_on) s.macros_on = [] {};
    if (!s.wydruk) s.wydruk = [] { show_alert("Ta funkcja nie jest jeszcze dostępna"_cp); };
    if (!s.samba) s.samba = [] {};
    if (!s.traces_init) s.traces_init = [] {};
    if (!s.user_right) s.user_right = [](int) { return false; };
    return s;
}

// Built on the first call, so static initialisers elsewhere can use it in whatever order they run.
RegisterHooks& hooks() {
    static RegisterHooks h = with_defaults(RegisterHooks{});
    return h;
}

RegisterServices& services() {
    static RegisterServices s = with_defaults(RegisterServices{});
    return s;
}

}  // namespace

const RegisterHooks& register_hooks() { return hooks(); }
const RegisterServices& register_services() { return services(); }

RegisterHooks set_register_hooks(RegisterHooks h) {
    // The move leaves the stored members unspecified until the next line overwrites them.
    RegisterHooks old = std::move(hooks());
    hooks() = with_defaults(std::move(h));
    return old;
}

RegisterServices set_register_services(RegisterServices s) {
    RegisterServices old = std::move(services());
    services() = with_defaults(std::move(s));
    return old;
}

void reset_register_hooks() {
    hooks() = with_defaults(RegisterHooks{});
    services() = with_defaults(RegisterServices{});
}

int mouse_option(std::string_view name) {
    // A variable holding something other than a number falls through to the defaults below.
    if (rt::Value* v = rt::memvars().find(name); v != nullptr && v->is_number()) return static_cast<int>(v->number());
    std::string n = rt::upper(name);
    if (n == "DODMOUSEBTNREV") return 1004;
    if (n == "DODMOUSEDBL") return 1006;
    if (n == "DODMOUSEDBLREV") return 1007;
    // Unrecognised names end here too, not just DODMOUSEBTN.
    return 1002;
}

namespace {

const rt::StateReset register_hooks_reset("screen: register hooks", reset_register_hooks);

}  // namespace

}  // namespace hr
