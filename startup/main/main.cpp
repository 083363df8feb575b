/*
 * Starts the personnel module or the menu shell and holds STARTER, the start-up both share.
 * run_main calls STARTER, has a data set chosen, prepares the parameters and runs the main menu;
 * run_menu_shell goes from STARTER straight to the script's menus. Both commit the open tables
 * before returning. The state from starter() ties the calls together: its flag for the first call
 * ends the main loop, and its login flag tells the signal handler whether a user must be signed
 * off.
 */
#include "startup/main/main.hpp"

#include "catalog/catalog.hpp"
#include "catalog/locks_registry/locks_registry.hpp"
#include "common/values.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/console/terminal.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/frame/frame.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/menus/menus.hpp"
#include "startup/menushell/menu_shell.hpp"
#include "startup/program/program.hpp"
#include "startup/program/program_internal.hpp"
#include "startup/program_services.hpp"
#include "startup/settings/params.hpp"
#include "startup/stores/stores.hpp"
#include "startup/users/logged_users.hpp"
#include "startup/users/login.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::Value;
namespace key = rt::key;

using namespace program_detail;

// ---------------------------------------------------------------- the entry

namespace {

// The terminal closed or the program asked to stop (SIGHUP, SIGTERM): the end of work without its question, then
// the tables committed, as at the end of the main loop.
void end_on_signal(int) {
    try {
        rt::ProtectedSection guard;
        if (starter().logged_in) {
            REGCLEARLOGGEDUSER(USER_IDENT(), USER_SYSTEM());
            ENDREJMOD();
        }
    } catch (const std::exception&) {}
    // A second section of its own, so that an exception while signing the user off doesn't keep
    // the tables from being committed.
    try {
        rt::ProtectedSection guard;
        rt::dbf::Workspace::instance().commit_all();
    } catch (const std::exception&) {}
    rt::end_program(0);
}

// The identity the module runs with.
void set_module_identity() {
    // ver isn't set here and keeps the library version it was built with.
    ModuleIdentity& id = module_identity();
    id.ns = "DEZA";
    id.nss = "DOVUR";
    id.nsss = "SYSTEM KADROWY";
    id.nssss.clear();
    id.internal = "850.002";
    id.datetime = "23.01.09 10:34";
}

}  // namespace

int run_main(const Value& last_argument) {
    RT_PROC("MAIN");
    rt::set_stop_handler(end_on_signal);
    if (rt::has_console()) rt::console().set_key(key::F1, {});
    set_module_identity();
    // Two-digit years until a data set is chosen.
    rt::settings().century = false;
    // The register groups apply the start-up settings again when a group starts.
    RegisterServices services = register_services();
    // The mode is read when the service runs, so it is the one given to the latest STARTER call.
    services.samba = [] { SAMBA(Value(starter().mode)); };
    set_register_services(std::move(services));
    // STARTER clears its first flag, so its second call returns false. Both an abandoned data-set
    // choice and the return from M_MAIN therefore leave the loop at the next test.
    for (;;) {
        if (!STARTER(6, Value(""), last_argument)) break;
        if (!SETDRVRGET(Value("00_ZA2"), true, false)) continue;
        announce_interrupted_operations();
        USTAWPARA();
        clear_left_files();
        announce_unopened_year(rt::fmt::year(rt::Date::today()), KADRYUP(4));
        M_MAIN(true, -1, 0, 0);
    }
    rt::dbf::Workspace::instance().commit_all();
    return 0;
}

int run_menu_shell(const Value& last_argument) {
    RT_PROC("MAIN");
    rt::set_stop_handler(end_on_signal);
    if (rt::has_console()) rt::console().set_key(key::F1, {});
    set_module_identity();
    rt::settings().century = false;
    if (STARTER(6, Value("M"), last_argument)) START_MENU();
    rt::dbf::Workspace::instance().commit_all();
    return 0;
}

void MAIN(const Value& last_argument) { rt::end_program(run_main(last_argument)); }

// ---------------------------------------------------------------- STARTER

bool STARTER(int module, const Value& mode_arg, const Value& last_argument) {
    RT_PROC("STARTER");
    StarterState& st = starter();
    st.mode = upper(text_of(mode_arg));
    if (st.mode.find('W') == std::string::npos) GETWINPROPERTY();
    CHECKREG();
    {
        const std::string msgs = install_dir() + "MSGS\\";
        std::error_code ec;
        if (!rt::fs::dir_exists(msgs)) rt::fs::make_dirs(msgs, ec);
    }
    SAMBA(Value(st.mode));
    const bool menu_mode = st.mode.find('M') != std::string::npos;
    if (rt::has_console()) rt::console().set_title(menu_mode ? std::string(kSuiteTitle) : module_identity().nss);
    bool login = true;
    if (st.first) {
        // No shell program on this system: the module runs as if started on its own.
        SETLOGGEDTIME();
        SETRUNTIME();
        // The start-up's title rows, drawn again if the terminal changes size while the user logs in.
        std::optional<rt::ScreenLayer> title;
        // The layer lives to the end of this block, so the title is redrawn during the login and
        // the loading of the menu script, but not afterwards.
        if (rt::has_console())
            title.emplace(rt::console(), [] {
                draw_title_frame(module_identity().nsss);
                SUKS();
            });
        if (st.mode.find('H') == std::string::npos) login = UZYTKOWNIK(false, Value::integer(module), Value(st.mode));
        // Set before the menu script loads: if that fails, STARTER returns false, but the user
        // still counts as logged in for end_on_signal.
        if (login) st.logged_in = true;
        if (login && menu_mode) login = load_menu_script();
    }
    if (const auto& read = program_services().read_mail_settings) read();
    SELDICTINIT();
    // Taken before first is cleared. A later call repeats the settings above but returns false and
    // skips the steps below.
    const bool result = st.first && login;
    st.first = false;
    if (result && last_argument.is_text()) {
        const std::string& a = last_argument.text();
        // The prefix may be in either case: "keyb=ABC" puts "ABC" in the keyboard buffer.
        if (a.size() >= 5 && upper(a.substr(0, 5)) == "KEYB=") SETKBUFFER(a.substr(5));
    }
    if (result) {
        STARTREJMOD();
        if (public_flag("FLAGLOCKS")) OPENLOCKS();
    }
    return result;
}

}  // namespace hr
