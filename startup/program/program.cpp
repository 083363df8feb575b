#include "startup/program/program.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "catalog/catalog.hpp"
#include "catalog/changes/changes.hpp"
#include "catalog/journal.hpp"
#include "catalog/locks_registry/locks_registry.hpp"
#include "catalog/stale_files.hpp"
#include "common/alert_hook.hpp"
#include "common/arraytext.hpp"
#include "common/values.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/console/terminal.hpp"
#include "runtime/dbf/order_waiting.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/get/get.hpp"
#include "runtime/platform/registry.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/colours/colours.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/frame/frame.hpp"
#include "screen/macros/macros.hpp"
#include "startup/container.hpp"
#include "screen/dialogs/file_dialog.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/menus/menus.hpp"
#include "startup/menushell/menu_shell.hpp"
#include "startup/program/program_services.hpp"
#include "startup/settings/inifile.hpp"
#include "startup/settings/params.hpp"
#include "startup/state.hpp"
#include "startup/stores/stores.hpp"
#include "startup/users/logged_users.hpp"
#include "startup/users/login.hpp"
#include "startup/users/policy.hpp"
#include "startup/users/user.hpp"

extern char** environ;

namespace hr {

using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

namespace {

StarterState& starter() { return startup_state().starter; }

// The literal of the login log and the running-module list (never DIRINST).
constexpr std::string_view kInstLiteral = "\\TQ\\INSTAL\\";

std::string upper(std::string s) {
    for (char& ch : s) ch = static_cast<char>(rt::to_upper(static_cast<unsigned char>(ch)));
    return s;
}

std::string date_text(rt::Date d) { return rt::fmt::dtoc(d, rt::settings()); }

void set_public(std::string_view name, Value v) { rt::memvars().declare_public(name) = std::move(v); }

std::string public_text(std::string_view name, std::string_view deflt = {}) {
    Value* v = rt::memvars().find(name);
    return v && v->is_text() ? v->text() : std::string(deflt);
}

bool public_flag(std::string_view name) {
    Value* v = rt::memvars().find(name);
    return v && v->is_logical() && v->logical();
}

}  // namespace

void draw_title_frame(std::string_view title) {
    RAMA0(std::string(title));
}

// ---------------------------------------------------------------- calling by name

std::optional<Value> call_named(std::string_view name, std::vector<Value> args) {
    return rt::call_if_registered(name, std::move(args));
}

void say_unavailable() { show_alert("Ta funkcja nie jest jeszcze dostępna"_cp); }

Value call_or_unavailable(std::string_view name, std::vector<Value> args) {
    if (auto v = call_named(name, std::move(args))) return *v;
    say_unavailable();
    return {};
}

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
    try {
        rt::ProtectedSection guard;
        rt::dbf::Workspace::instance().commit_all();
    } catch (const std::exception&) {}
    rt::end_program(0);
}

// The identity the module runs with.
void set_module_identity() {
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
    services.samba = [] { SAMBA(Value(starter().mode)); };
    set_register_services(std::move(services));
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

void announce_unopened_year(int calendar_year, const Value& open_year) {
    if (!open_year.is_number() || calendar_year <= static_cast<int>(open_year.number())) return;
    show_alert("Rok "_cp + std::to_string(calendar_year) + " jeszcze nie został otwarty"_cp);
    show_alert("Proszę go otworzyć !!!"_cp);
}

namespace {

// Each folder once, whatever way its paths name it (an empty path is the current folder).
std::vector<std::string> distinct_folders(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    std::vector<std::filesystem::path> seen;
    for (const std::string& f : paths) {
        std::error_code ec;
        const std::filesystem::path native = rt::fs::resolve(f.empty() ? std::string(".\\") : f, ec).native;
        if (ec) continue;
        const std::filesystem::path key = std::filesystem::weakly_canonical(native, ec);
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(key);
        out.push_back(f);
    }
    return out;
}

std::vector<std::string> class_folders() {
    std::vector<std::string> paths;
    for (const ClassEntry& c : SETDRVRTAKE().classes) paths.push_back(c.path);
    return paths;
}

}  // namespace

void announce_interrupted_operations() {
    const std::vector<std::string> folders = distinct_folders(class_folders());
    for (const std::string& f : folders) recover_interrupted(f);
    for (const std::string& f : folders)
        for (const std::string& notice : take_interrupted_notices(f)) show_alert(notice);
}

void clear_left_files() {
    std::vector<std::string> paths{install_dir(), ""};
    for (std::string& p : class_folders()) paths.push_back(std::move(p));
    for (const std::string& f : distinct_folders(paths)) clear_stale_files(f);
    rt::dbf::clear_stale_private_copies();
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
        if (rt::has_console())
            title.emplace(rt::console(), [] {
                draw_title_frame(module_identity().nsss);
                SUKS();
            });
        if (st.mode.find('H') == std::string::npos) login = UZYTKOWNIK(false, Value::integer(module), Value(st.mode));
        if (login) st.logged_in = true;
        if (login && menu_mode) login = load_menu_script();
    }
    if (const auto& read = program_services().read_mail_settings) read();
    SELDICTINIT();
    const bool result = st.first && login;
    st.first = false;
    if (result && last_argument.is_text()) {
        const std::string& a = last_argument.text();
        if (a.size() >= 5 && upper(a.substr(0, 5)) == "KEYB=") SETKBUFFER(a.substr(5));
    }
    if (result) {
        STARTREJMOD();
        if (public_flag("FLAGLOCKS")) OPENLOCKS();
    }
    return result;
}

// ---------------------------------------------------------------- SAMBA

void apply_start_sets() {
    if (rt::has_console()) rt::console().set_cursor_shape(rt::CursorShape::None);
    rt::read_settings().insert = false;
    rt::read_settings().confirm = true;
    rt::settings().exact = false;
    rt::output_device().set_device(rt::DeviceKind::Screen);
    rt::dbf::Workspace::instance().set_hide_deleted(true);
    rt::settings().date_format = rt::settings().century ? "yyyy.mm.dd" : "yy.mm.dd";
    rt::settings().epoch = 1940;
}

void set_global_hot_keys() {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    c.set_key(key::fkey(10, rt::ModShift), [](const rt::KeyCallContext&) { HASLO0(); });
    c.set_key(key::fkey(10, rt::ModCtrl), [](const rt::KeyCallContext&) { USTMEMO(); });
    c.set_key(key::ctrl('p'), [](const rt::KeyCallContext&) { FPRNVIEWPRN(); });
    c.set_key(key::ctrl('q'), [](const rt::KeyCallContext&) { FGDZIE(); });
    c.set_key(key::ctrl('o'), [](const rt::KeyCallContext&) { AKTUZ(); });
    c.set_key(key::alt_letter('s'), [](const rt::KeyCallContext&) { run_or_unavailable(program_services().send_mail); });
    c.set_key(key::F1, {});
}

void declare_public_defaults() {
    rt::Memvars& m = rt::memvars();
    // The seven colour parts, PRIVATE to SAMBA's frame (the colour routines it calls read them).
    auto part = [&](std::string_view name, std::string_view deflt) -> std::string {
        Value* v = m.find(name);
        if (v == nullptr) {
            m.declare_private(name, Value(std::string(deflt)));
            return std::string(deflt);
        }
        return v->is_text() ? v->text() : std::string(deflt);
    };
    const std::string sf = part("KOLORSF", "7"), sb = part("KOLORSB", "0"), sf1 = part("KOLORSF1", "7+"),
                      sb1 = part("KOLORSB1", "0"), ef = part("KOLOREF", "0"), eb = part("KOLOREB", "7"),
                      b = part("KOLORB", "0");
    const std::string c_s = sf + "/" + sb + "," + ef + "/" + eb + "," + b;
    const std::string c_1 = sf1 + "/" + sb1 + "," + ef + "/" + eb + "," + b;
    const std::string c_i = ef + "/" + eb + "," + sf + "/" + sb + "," + b;
    // Colour variables.
    set_public("C_S", Value(c_s));
    set_public("C_1", Value(c_1));
    set_public("C_I", Value(c_i));
    set_public("C_I1", Value(c_i));
    set_public("C_R", Value(c_s));
    set_public("C_R1", Value(c_1));
    set_public("C_K", Value(c_1));
    set_public("C_H", Value(c_1));
    set_public("C_B", Value(c_i));
    // General variables.
    set_public("IND", Value("NTX"));
    set_public("MEMMEMO", Value(false));
    set_public("MAXHASLO", Value::integer(25));
    // Printer variables.
    set_public("PRNPRN", Value("LPT1"));
    set_public("PRNPAP", Value("C"));
    set_public("PRNLW", Value::integer(65));
    set_public("PRNDW", Value("W"));
    set_public("PRNWYS", Value(true));
    set_public("PRNNORMA", Value("chr(18)"));
    set_public("PRNKONDE", Value("chr(15)"));
    set_public("PRNELITE", Value("chr(27)+\"M\""));
    set_public("PRNBELL", Value::integer(1));
    set_public("PRNPRZER", Value::integer(2));
    set_public("PRNTF", Value::integer(5));
    set_public("PRNTR", Value::integer(5));
    set_public("PRNNIP", Value::integer(0));
    // Mouse option variables: filled by CZYT_DOD_PAR.
    for (const char* n : {"DODMOUSEBTN", "DODMOUSEBTNREV", "DODMOUSEMOVE", "DODMOUSEDBL", "DODMOUSEDBLREV"})
        if (!m.exists(n)) m.declare_public(n);
    set_public("S", Value("Marventa"));
    // Key macro variables: filled by the key-macro routines.
    rt::Array strings(12, Value("")), blocks(12), evals(12);
    set_public("TKLAWSTRING", Value::array(std::move(strings)));
    set_public("TKLAWBLOCK", Value::array(std::move(blocks)));
    set_public("TKLAWEVAL", Value::array(std::move(evals)));
    // Export option variables.
    set_public("DODEXCDIR", Value(""));
    set_public("DODEXCOPEN", Value(true));
    set_public("DODXMLEXE", Value(""));
    set_public("DODXMLPAR", Value("%F%"));
    set_public("DODXMLOPEN", Value(false));
    set_public("DODCSVCOMA", Value(false));
    set_public("DODCALCFRM", Value("yy-mm-dd"));
    set_public("DODASKFRM", Value(true));
    // Feature flag variables.
    set_public("FLAGMTEWID", Value(false));
    set_public("FLAGPRNSNCHR", Value(false));
    set_public("FLAGPRNDFLT", Value(true));
    set_public("FLAGLOCKS", Value(false));
    set_public("VATKL", Value(false));
    set_public("VIESKL", Value(false));
    set_public("GUSKL", Value(false));
    set_public("GUSQ", Value(false));
    set_public("TIMENIP", Value::integer(5000));
    // The company-register key comes from the installation's configuration only.
    if (!m.exists("GUSLOG")) m.declare_public("GUSLOG");
    set_public("IDOLOG", Value(std::string(20, ' ')));
    set_public("IDOPSW", Value(std::string(20, ' ')));
}

void SAMBA(const Value& mode_arg) {
    RT_PROC("SAMBA");
    apply_start_sets();
    set_global_hot_keys();
    if (module_identity().nss.empty()) module_identity().nss = module_identity().ns;
    Value* s = rt::memvars().find("S");
    if (s != nullptr && s->is_text()) {
        draw_title_frame(module_identity().nsss);
        return;
    }
    rt::PrivateScope frame;
    declare_public_defaults();
    INITDEFPRMS();
    INITPASSWDPARAMS();
    INITLOCKSDBF();
    CZYT_DOD_PAR();
    const std::string mode = upper(text_of(mode_arg));
    UST_KOLORC();
    set_colour_from("C_S");
    // The module's own start hook (DEZASTART), which the suite's other modules name after themselves.
    call_named(module_identity().ns + "START");
    if (rt::has_console()) rt::console().clear();
    draw_title_frame(module_identity().nsss);
    SUKS();
    if (rt::has_console()) CMT(rt::console(), "");
    // Printer output without a print file goes to the port LPT1.
    rt::output_device().set_port_file(rt::lpt1_device_file());
    if (mode.find('P') == std::string::npos) {
        const ProgramServices& services = program_services();
        if (services.read_printers) services.read_printers();
        const std::string printer = services.default_printer ? services.default_printer() : std::string();
        if (!rt::fmt::empty_text(printer) && !USTAW_SETPRN(Value(printer))) QUITPROGRAM(2);
    }
    READTKLAW();
    CZYT_DEF_KLAW();
    if (const auto& setup = program_services().bank_setup) setup();
    ZMIAINI();
}

// ---------------------------------------------------------------- USTAWPARA, KONIECPRACY

void USTAWPARA() {
    RT_PROC("USTAWPARA");
    rt::settings().century = true;
    rt::settings().date_format = "yyyy.mm.dd";
    KADRYUP(1, true);
    const ProgramServices& services = program_services();
    if (services.reload_certificate_store) services.reload_certificate_store();
    KADPLA(1, true);
    ZUSMEM(1, true);
    CONTAINER(11, KADRYUP(6));
    CONTAINER(10, Value::array(rt::Array{Value(), Value()}));
    if (services.upgrade_codes) services.upgrade_codes();
}

std::vector<std::string> CHECKMTEWID() { return {}; }

bool KONIECPRACY() {
    RT_PROC("KONIECPRACY");
    if (const std::vector<std::string> titles = CHECKMTEWID(); !titles.empty()) {
        if (rt::has_console())
            alert_list(rt::console(), "Przed wyjściem z programu należy zamknąć nastepujące ewidencje:"_cp, titles);
        return false;
    }
    SETWINPROPERTY();
    bool yes = false;
    if (IS_SHELL()) {
        REGCLEARLOGGEDUSER(USER_IDENT(), USER_SYSTEM());
        yes = true;
    } else if (rt::has_console()) {
        const int k = alert(rt::console(), "Koniec pracy modułu "_cp + module_identity().nss + " ?", {"Tak", "Nie"}, 1);
        if (k == 1) {
            REGCLEARLOGGEDUSER(USER_IDENT(), USER_SYSTEM());
            yes = true;
        }
    }
    if (yes) ENDREJMOD();
    return yes;
}

// ---------------------------------------------------------------- window geometry

namespace {

const std::string kWindowsKey = "HKCU\\Software\\WINKELP\\WINDOWS\\";

std::string& geometry_read() {
    static std::string text;  // the record as read this run; written back as it was
    return text;
}

bool is_num(const Value& a, std::size_t i) { return a.array_items().size() > i && a.array_items()[i].is_number(); }

}  // namespace

bool geometry_position_ok(const Value& record, int desktop_width, int desktop_height) {
    if (!record.is_array() || !is_num(record, 0) || !is_num(record, 1)) return false;
    const double left = record.array_items()[0].number(), top = record.array_items()[1].number();
    return left >= 0 && left < desktop_width && top >= 0 && top < desktop_height;
}

Value GETWINPROPERTY(std::string_view module_name) {
    const std::string name = module_name.empty() ? module_identity().nss : std::string(module_name);
    geometry_read().clear();
    std::optional<rt::platform::RegValue> v;
    try {
        v = rt::platform::registry().read(kWindowsKey, name);
    } catch (const rt::platform::RegistryError&) {
        return {};
    }
    if (!v || v->type != rt::platform::RegType::String || v->text.empty()) return {};
    Value record;
    try {
        record = S2A(v->text);
    } catch (const std::exception&) {
        return {};
    }
    if (!record.is_array()) return {};
    geometry_read() = v->text;
    // A terminal has no window position or font to set: the check decides only whether the record is kept.
    return record;
}

bool SETWINPROPERTY(std::string_view module_name) {
    if (geometry_read().empty()) return false;
    const std::string name = module_name.empty() ? module_identity().nss : std::string(module_name);
    try {
        return rt::platform::registry().write(kWindowsKey, name, rt::platform::RegValue::string(geometry_read())) == 0;
    } catch (const rt::platform::RegistryError&) {
        return false;
    }
}

void CHECKREG() {
    struct utsname u {};
    bool kernel64 = false;
    if (uname(&u) == 0) {
        const std::string m = u.machine;
        kernel64 = m.find("64") != std::string::npos;
    }
    starter().bitness = kernel64 && sizeof(void*) == 4 ? 1 : 2;
}

int GETARCHOS() { return starter().bitness; }

// ---------------------------------------------------------------- login log and running-module list

std::string program_key() {
    std::error_code ec;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    return exe + "*" + module_identity().nss;
}

std::string instance_key() { return std::to_string(getpid()) + "-" + starter().start_stamp; }

std::string login_log_file(rt::Date d) {
    char ym[16];
    std::snprintf(ym, sizeof ym, "%04d%02d", rt::fmt::year(d), rt::fmt::month(d));
    return std::string(kInstLiteral) + "LOGS\\RejLog" + ym + ".ini";
}

namespace {

std::string running_list() { return std::string(kInstLiteral) + "RejStart.ini"; }

// One value of an INI file changed through the locked rewrite (another station's entries are kept).
void ini_change(const std::string& file, const std::string& section, const std::string& key,
                const std::optional<std::string>& value) {
    auto ini = TIniFile::New(file);
    if (!ini) return;
    if (value)
        ini->WriteString(section, key, *value);
    else
        ini->DeleteKey(section, key);
    ini->UpdateFile();
}

// The running-module list changed for this instance. Keys of this program whose process no longer runs (killed,
// or the machine restarted) are dropped whenever the list is written; a process id that runs is kept, whoever
// runs it now.
void running_list_change(const std::optional<std::string>& value) {
    auto ini = TIniFile::New(running_list());
    if (!ini) return;
    const std::string section = program_key();
    for (const std::string& key : ini->ReadSection(section)) {
        const std::size_t dash = key.find('-');
        if (dash == 0 || dash == std::string::npos || dash > 9) continue;
        if (key.find_first_not_of("0123456789") != dash) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(key.substr(0, dash)));
        if (pid != getpid() && ::kill(pid, 0) != 0 && errno == ESRCH) ini->DeleteKey(section, key);
    }
    if (value)
        ini->WriteString(section, instance_key(), *value);
    else
        ini->DeleteKey(section, instance_key());
    ini->UpdateFile();
}

// The login log's folder, made when missing; false when it still is not there.
bool login_log_folder() {
    const std::string folder = std::string(kInstLiteral) + "LOGS\\";
    std::error_code ec;
    if (!rt::fs::dir_exists(folder)) rt::fs::make_dirs(folder, ec);
    return rt::fs::dir_exists(folder);
}

std::string login_log_key() { return program_key() + "*" + std::to_string(getpid()); }

}  // namespace

void STARTREJMOD() {
    StarterState& st = starter();
    if (st.start_stamp.empty()) st.start_stamp = date_text(rt::Date::today()) + " " + rt::fmt::time_now();
    running_list_change(USER_IDENT());
    if (!login_log_folder()) return;
    ini_change(login_log_file(rt::Date::today()), USER_IDENT(), login_log_key(), "Login-" + st.start_stamp);
}

void ENDREJMOD() {
    running_list_change(std::nullopt);
    if (!login_log_folder()) return;
    const std::string file = login_log_file(rt::Date::today());
    auto ini = TIniFile::New(file);
    if (!ini) return;
    const std::string stored = ini->ReadString(USER_IDENT(), login_log_key());
    ini->WriteString(USER_IDENT(), login_log_key(),
                     stored + "-" + "Logout-" + date_text(rt::Date::today()) + " " + rt::fmt::time_now());
    ini->UpdateFile();
}

// ---------------------------------------------------------------- USTAW_SETPRN

PrintDestination classify_print_destination(std::string_view name) {
    const std::string trimmed(rt::fmt::alltrim(name));
    bool printer = trimmed == "LPT1" || trimmed == "Emulator drukarki PDF";
    // A configuration of the user's list, or a device of the system's list.
    const auto& is_printer = program_services().is_printer;
    if (!printer && !trimmed.empty() && is_printer) printer = is_printer(trimmed);
    if (printer) return {true, trimmed};
    std::string file = upper(trimmed);
    if (!file.empty() && file.find('.') == std::string::npos) file += ".prn";
    return {false, file};
}

bool USTAW_SETPRN(const Value& name_arg, const Value& append) {
    RT_PROC("USTAW_SETPRN");
    const PrintDestination d = classify_print_destination(text_of(name_arg));
    bool ok = true;
    try {
        rt::ProtectedSection guard;
        rt::OutputDevice& dev = rt::output_device();
        if (d.printer) {
            if (const auto& to_printer = program_services().output_to_printer) to_printer();
            dev.close_printer_file();
        } else if (d.name.empty()) {
            // No name: the print file is closed and nothing is made; the printer output is where it should be.
            dev.close_printer_file();
        } else {
            const bool exists = rt::fs::file_exists(d.name);
            const bool append_given = !append.is_nil() && !(append.is_text() && append.text().empty()) &&
                                      !(append.is_logical() && !append.logical());
            if (exists) {
                int answer = 2;
                if (!append_given)
                    answer = rt::has_console() ? alert(rt::console(), "Zbiór wydruków "_cp + d.name + " istnieje",
                                                       {"Kasowanie", "Dopisywanie", "Rezygnacja"}, 1)
                                               : 3;
                if (answer == 1) {
                    std::error_code ec;
                    if (!rt::fs::erase_file(d.name, ec)) {
                        show_alert("Nie udało się skasować zbioru "_cp + d.name);
                        ok = false;
                    }
                } else if (answer == 2) {
                    std::error_code ec;
                    rt::fs::Fd fd =
                        rt::fs::open_file(d.name, rt::fs::Access::read_write, rt::fs::Disposition::open_existing, ec);
                    if (ec) {
                        show_alert("Brak praw dostępu do "_cp + d.name);
                        ok = false;
                    }
                } else {
                    ok = false;
                }
            }
            if (ok && !rt::fs::file_exists(d.name)) {
                std::error_code ec;
                rt::fs::Fd fd =
                    rt::fs::open_file(d.name, rt::fs::Access::read_write, rt::fs::Disposition::create_always, ec);
                if (ec) {
                    show_alert("Brak praw dostępu do "_cp + d.name);
                    ok = false;
                }
            }
            if (ok) {
                if (const auto& to_file = program_services().output_to_file) to_file();
                dev.set_printer_file(d.name, true);
            }
        }
    } catch (const rt::Error&) {
        show_alert("Wystąpił błąd podczas próby ustawienia zbioru wydrukowego."_cp);
        ok = false;
    }
    if (const auto& select = program_services().select_printer_config) select(d.name);
    return ok;
}

// ---------------------------------------------------------------- boxes and hot keys

void INFOPROGRAMU() {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    std::vector<std::string> lines;
    for (int n : {7, 8, 9}) {
        const Value v = SETDRVRPAR(n);
        lines.push_back(std::string(rt::fmt::alltrim(text_of(v))));
    }
    lines.push_back("Moduł: "_cp + module_identity().ns);
    lines.push_back(USER_NAME() + " (" + std::string(rt::fmt::ltrim(USER_STR())) + ")");
    lines.push_back("Poziom uprawnień: "_cp + std::to_string(USER_LEVEL()));
    const int n = static_cast<int>(lines.size());
    const int last_row = c.screen_rows() - 1, last_col = c.screen_cols() - 1;
    const std::string color = public_text("C_I", "0/7,7/0,0");
    for (int r = last_row - 3 - n; r <= last_row - 2; ++r) c.write_at(r, last_col - 43, std::string(40, ' '), color);
    c.dispbox(last_row - 3 - n, last_col - 43, last_row - 2, last_col - 4, 1, color);
    for (int i = 0; i < n; ++i) {
        std::string l = lines[static_cast<std::size_t>(i)].substr(0, 35);
        const std::size_t pad = (35 - l.size()) / 2;
        c.write_at(last_row - 2 - n + i, last_col - 41, std::string(pad, ' ') + l, color);
    }
}

void GCFGINFO() {
    const ModuleIdentity& id = module_identity();
    auto pad = [](std::string s) { return rt::fmt::padr(s, 50); };
    const std::string text = (pad("Moduł: "_cp + id.nsss) + ";" + pad(" Win KELP wersja: " + id.ver) + ";" +
                              pad("   Wersja modułu:    "_cp + id.internal + " " + id.datetime) + ";" +
                              pad("Wersja bibliotek: " + std::string(kLibInternal) + " " + std::string(kLibDateTime)));
    if (!rt::has_console()) {
        show_alert(text);
        return;
    }
    AlertArgs a;
    a.message = text;
    a.trim = false;
    MYALERT(rt::console(), a);
}

void USTMEMO() {
    rt::memvars().declare_public("MEMMEMO") = Value(!public_flag("MEMMEMO"));
    DISPMEMO();
    if (!rt::has_console()) return;
    if (rt::console().last_key() != key::fkey(10, rt::ModCtrl)) return;
    Value* w = rt::memvars().find("WSK_KON");
    if (w != nullptr && w->is_logical()) {
        *w = Value(false);
        rt::console().put_key(key::Enter);
    }
    Value* p = rt::memvars().find("POZS");
    if (p != nullptr && p->is_text()) *p = Value(" ");
}

void FPRNVIEWPRN() {
    if (!rt::has_console()) return;
    rt::KeyBindingsScope saved(rt::console(), -50, 430);
    for (int k = -50; k <= 430; ++k) rt::console().set_key(k, {});
    run_or_unavailable(program_services().view_print_files);
}

std::string where_am_i_report() {
    const ModuleIdentity& id = module_identity();
    std::string out = "Module: " + id.ns + "/" + id.nss + "/" + id.nsss + "/" + id.nssss + "\r\n";
    std::string row = "Unknown", col = "Unknown";
    if (rt::has_console()) {
        row = std::to_string(rt::console().row());
        col = std::to_string(rt::console().col());
    }
    out += "cursorPos: " + row + "," + col + "\r\n";
    for (int r = 0; r < 2; ++r)
        out += (rt::has_console() && r < rt::console().screen_rows() ? rt::console().screen_bytes(r) : std::string()) +
               "\r\n";
    rt::dbf::Workspace& ws = rt::dbf::Workspace::instance();
    const int current = ws.current_number();
    for (int area = 1; area <= 512; ++area) {
        rt::dbf::WorkArea& wa = ws.area(area);
        if (!wa.used()) continue;
        char num[8];
        std::snprintf(num, sizeof num, "%3d", area);
        std::string desc = wa.alias() + " " + std::to_string(wa.recno()) + "/" + std::to_string(wa.reccount()) + "[" +
                           std::to_string(wa.order()) + "]";
        out += (area == current ? "-->" : "   ") + std::string(num) + ". " + rt::fmt::padr(desc, 25) +
               wa.table().path() + "\r\n";
    }
    out += "\f";
    return out;
}

bool FGDZIE(std::string_view file) {
    const std::string name = file.empty() ? std::string("Gdzie.TXT") : std::string(file);
    std::error_code ec;
    if (rt::fs::file_exists(name)) rt::fs::erase_file(name, ec);
    rt::fs::Fd fd = rt::fs::open_file(name, rt::fs::Access::read_write, rt::fs::Disposition::create_always, ec);
    if (ec) return false;
    return rt::fs::write_all(fd.get(), where_am_i_report());
}

void QUITPROGRAM(int status) {
    if (rt::has_console()) {
        rt::console().set_color("W/N");
        rt::console().clear();
    }
    rt::end_program(status);
}

// A key ends the wait and stays in the keyboard for whoever reads next; a bound key is not run here.
void KBDSLEEP(double seconds) {
    if (!rt::has_console() || seconds <= 0) return;
    rt::Console& c = rt::console();
    rt::ModalLoop loop(c);
    loop.run_key_blocks = false;
    const rt::ModalEvent e = loop.next_within(seconds);
    if (!e.timed_out()) c.put_key(e.key);
}

// ---------------------------------------------------------------- small operations

void UZYT() { INFOPROGRAMU(); }

void INVER(int row, int col, std::string_view text) {
    if (rt::has_console()) rt::console().write_at(row, col, text, public_text("C_I", "0/7,7/0,0"));
}

void KOMWYB() {
    const std::string hint = "Wybierz funkcję przy pomocy pierwszego znaku lub strzałek i klawisza Enter"_cp;
    if (rt::has_console()) CMT(rt::console(), hint);
}

void DOUSB() {
    rt::output_device().close_printer_file();
    std::error_code ec;
    if (!rt::fs::file_exists("usb.prn") || rt::fs::file_size("usb.prn", ec) == 0) return;
    if (!rt::fs::dir_exists("usb")) rt::fs::make_dir("usb", ec);
    StarterState& st = starter();
    for (;; ++st.usb_next) {
        char name[32];
        std::snprintf(name, sizeof name, "usb\\%03dusb.prn", st.usb_next);
        if (rt::fs::file_exists(name)) continue;
        rt::fs::rename_file("usb.prn", name, rt::fs::Overwrite::no, ec);
        ++st.usb_next;
        return;
    }
}

std::string F_ZEWN(std::string_view program, std::string_view argument) {
    FGDZIE("zewn.txt");
    // The program and its argument go to the process as they are: no command processor sees them.
    const std::string prog(program), arg(argument);
    std::vector<char*> argv{const_cast<char*>(prog.c_str())};
    if (!arg.empty()) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
    std::string file = arg;
    if (file.find('.') == std::string::npos) file += ".txt";
    std::error_code ec;
    rt::fs::Fd fd = rt::fs::open_file(file, rt::fs::Access::read, rt::fs::Disposition::open_existing, ec);
    if (ec) return {};
    char buf[50];
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n <= 0) return {};
    return std::string(rt::fmt::alltrim(std::string_view(buf, static_cast<std::size_t>(n))));
}

std::vector<std::string> GETLOGFILE() {
    if (!rt::has_console()) return {};
    return open_file_names(rt::console(), "Wybór plików do konwersji"_cp, {{"Pliki RejLog", "RejLog*.INI"}},
                           kOfnExplorer | kOfnAllowMultiSelect, "\\TQ\\INSTAL\\LOGS\\", "INI");
}

bool CNV2CSV(std::string_view file) {
    std::optional<TIniFile> log = TIniFile::New(file);
    if (!log || file.size() < 3) return false;
    Value rows =
        Value::array({Value::array({Value("Użytkownik"_cp), Value("Exe*Nazwa*PID"), Value("LogIn"), Value("LogOut")})});
    for (const std::string& user : log->ReadSections()) {
        for (const std::string& key : log->ReadSection(user)) {
            const std::string value = log->ReadString(user, key);
            std::vector<std::string> parts{""};
            for (char ch : value) {
                if (ch == '-') {
                    parts.emplace_back();
                } else {
                    parts.back() += ch;
                }
            }
            const auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
            rows.array_items().push_back(Value::array({Value(user), Value(key), Value(part(1)), Value(part(3))}));
        }
    }
    // The CSV writer belongs to the export drivers.
    const std::string csv = std::string(file.substr(0, file.size() - 3)) + "CSV";
    const auto& write_csv = program_services().write_csv;
    if (!write_csv) {
        say_unavailable();
        return false;
    }
    return write_csv(csv, rows);
}

void REJLOG2CSV() {
    for (const std::string& f : GETLOGFILE()) CNV2CSV(f);
}

namespace {

const rt::StateReset geometry_reset("startup: window geometry as read", [] { geometry_read().clear(); });

}  // namespace

}  // namespace hr
