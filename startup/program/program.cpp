/*
 * Carries the program from start to exit on state shared through the PUBLIC variables, the runtime
 * settings and the installed services. SAMBA applies the sets and hot keys on each call, but does
 * the full start, from variable defaults and parameters to colours and printer, only while the
 * variable S holds no text. USTAWPARA then loads the parameter stores, and the folder routines
 * repair and tidy the data set's folders. KONIECPRACY settles whether work ends, and QUITPROGRAM
 * ends the process. An uninstalled service is skipped or reported to the person, so the start does
 * not depend on every subsystem being there.
 */
#include "startup/program/program.hpp"

#include <signal.h>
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
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/colours/colours.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/file_dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/frame/frame.hpp"
#include "screen/macros/macros.hpp"
#include "startup/container.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/identity.hpp"
#include "startup/program/program_internal.hpp"
#include "startup/program_services.hpp"
#include "startup/settings/inifile.hpp"
#include "startup/settings/params.hpp"
#include "startup/state.hpp"
#include "startup/stores/stores.hpp"
#include "startup/users/logged_users.hpp"
#include "startup/users/login.hpp"
#include "startup/users/policy.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

using namespace program_detail;

namespace {

// Declares the variable and overwrites its value, so a value set earlier is lost; names that must
// keep one are tested with exists() first.
void set_public(std::string_view name, Value v) { rt::memvars().declare_public(name) = std::move(v); }

}  // namespace

// Each store is assigned a fresh value or cleared in place, so the accessors go on returning the
// same objects.
void reset_startup_state() {
    startup_state() = StartupState{};
    module_identity() = {};
    starter_state() = {};
    param_registry().clear();
    users_state() = {};
}

void draw_title_frame(std::string_view title) { RAMA0(std::string(title)); }

// ---------------------------------------------------------------- calling by name

std::optional<Value> call_named(std::string_view name, std::vector<Value> args) {
    return rt::call_if_registered(name, std::move(args));
}

void say_unavailable() { show_alert("Ta funkcja nie jest jeszcze dostępna"_cp); }

Value call_or_unavailable(std::string_view name, std::vector<Value> args) {
    // A registered function that itself returns NIL gives the caller the same result as a missing
    // one; only the box tells them apart. Use call_named where the caller must know.
    if (auto v = call_named(name, std::move(args))) return *v;
    say_unavailable();
    return {};
}

void announce_unopened_year(int calendar_year, const Value& open_year) {
    // With 2024 open, calendar year 2025 shows both boxes and 2024 shows none. An open year that
    // is not a number is passed over silently.
    if (!open_year.is_number() || calendar_year <= static_cast<int>(open_year.number())) return;
    show_alert("Rok "_cp + std::to_string(calendar_year) + " jeszcze nie został otwarty"_cp);
    show_alert("Proszę go otworzyć !!!"_cp);
}

namespace {

// Each folder once, whatever way its paths name it (an empty path is the current folder).
std::vector<std::string> distinct_folders(const std::vector<std::string>& paths) {
    // Two lists run side by side: the canonical paths serve for comparing, while the result keeps
    // the first spelling met, in the order given.
    std::vector<std::string> out;
    std::vector<std::filesystem::path> seen;
    for (const std::string& f : paths) {
        std::error_code ec;
        const std::filesystem::path native = rt::fs::resolve(f.empty() ? std::string(".\\") : f, ec).native;
        // A folder that cannot be resolved is left out, so callers work only on those that can.
        if (ec) continue;
        const std::filesystem::path key = std::filesystem::weakly_canonical(native, ec);
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(key);
        out.push_back(f);
    }
    return out;
}

// Returns copies, one per class, so a folder shared by several classes appears several times until
// distinct_folders thins the list.
std::vector<std::string> class_folders() {
    std::vector<std::string> paths;
    for (const ClassEntry& c : SETDRVRTAKE().classes) paths.push_back(c.path);
    return paths;
}

}  // namespace

void announce_interrupted_operations() {
    const std::vector<std::string> folders = distinct_folders(class_folders());
    // All folders are put right before the first notice is shown, so repair does not wait for a
    // person to answer a box.
    for (const std::string& f : folders) recover_interrupted(f);
    for (const std::string& f : folders)
        for (const std::string& notice : take_interrupted_notices(f)) show_alert(notice);
}

void clear_left_files() {
    // The empty string stands for the current folder, which distinct_folders resolves as ".\". If
    // that is also the install folder, it is cleared once.
    std::vector<std::string> paths{install_dir(), ""};
    // Moving is harmless to the class registry because class_folders returned its own copies.
    for (std::string& p : class_folders()) paths.push_back(std::move(p));
    for (const std::string& f : distinct_folders(paths)) clear_stale_files(f);
    rt::dbf::clear_stale_private_copies();
}

// ---------------------------------------------------------------- SAMBA

void apply_start_sets() {
    // Without a console only the cursor step is skipped; the settings below are needed by
    // unattended runs too.
    if (rt::has_console()) rt::console().set_cursor_shape(rt::CursorShape::None);
    rt::read_settings().insert = false;
    rt::read_settings().confirm = true;
    rt::settings().exact = false;
    rt::output_device().set_device(rt::DeviceKind::Screen);
    rt::dbf::Workspace::instance().set_hide_deleted(true);
    // The format follows the century flag and does not change it, so a later SAMBA call keeps the
    // four-digit years that USTAWPARA switched on.
    rt::settings().date_format = rt::settings().century ? "yyyy.mm.dd" : "yy.mm.dd";
    // With this epoch a two-digit year from 40 to 99 falls in 1940-1999, and one from 00 to 39 in
    // 2000-2039.
    rt::settings().epoch = 1940;
}

void set_global_hot_keys() {
    // Keys are bound to a console, so a run without one has nothing to bind.
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    c.set_key(key::fkey(10, rt::ModShift), [](const rt::KeyCallContext&) { HASLO0(); });
    c.set_key(key::fkey(10, rt::ModCtrl), [](const rt::KeyCallContext&) { USTMEMO(); });
    c.set_key(key::ctrl('p'), [](const rt::KeyCallContext&) { FPRNVIEWPRN(); });
    c.set_key(key::ctrl('q'), [](const rt::KeyCallContext&) { FGDZIE(); });
    c.set_key(key::ctrl('o'), [](const rt::KeyCallContext&) { AKTUZ(); });
    // The service is looked up when the key is pressed, not when it is bound, so mail installed
    // after this point still works.
    c.set_key(key::alt_letter('s'),
              [](const rt::KeyCallContext&) { run_or_unavailable(program_services().send_mail); });
    c.set_key(key::F1, {});
}

void declare_public_defaults() {
    // Needs SAMBA's PrivateScope to be open already: the colour parts declared here must live
    // until SAMBA returns, not only until this function does.
    rt::Memvars& m = rt::memvars();
    // The seven colour parts, PRIVATE to SAMBA's frame (the colour routines it calls read them).
    auto part = [&](std::string_view name, std::string_view deflt) -> std::string {
        // A part that already exists as text wins over the default. One that exists with another
        // type is left as it is, and the default is used only for the strings built below.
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
    // Each string is normal pair, selected pair, border. The defaults give C_S "7/0,0/7,0", C_1
    // "7+/0,0/7,0" and C_I "0/7,7/0,0", the last with the two pairs swapped.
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
    // The printer codes are kept as the text of an expression, not as the control character
    // itself, so a reader has to evaluate them.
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
    // SAMBA tests for a text in S to see that the full start has run. Clearing it or giving it
    // another type would make the next call repeat everything, defaults included.
    set_public("S", Value("Marventa"));
    // Key macro variables: filled by the key-macro routines.
    rt::Array strings(12, Value("")), blocks(12), evals(12);
    // The three arrays are parallel, with 12 places each; the strings start as empty text, the
    // other two as NIL.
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
    // These two steps come before the early return, so each call puts the settings and hot keys
    // back, whatever changed them in between.
    apply_start_sets();
    set_global_hot_keys();
    // The fallback comes before the early return too, since KONIECPRACY shows this name and the
    // window geometry is filed under it.
    if (module_identity().nss.empty()) module_identity().nss = module_identity().ns;
    Value* s = rt::memvars().find("S");
    // A text in S marks a repeated call: only the title frame is drawn again, and variables,
    // parameters and printer stay as they are.
    if (s != nullptr && s->is_text()) {
        draw_title_frame(module_identity().nsss);
        return;
    }
    // Opened before the defaults are declared, so the PRIVATE colour parts belong to this call and
    // go when it returns; the colour strings built from them are PUBLIC and remain.
    rt::PrivateScope frame;
    declare_public_defaults();
    INITDEFPRMS();
    INITPASSWDPARAMS();
    INITLOCKSDBF();
    CZYT_DOD_PAR();
    const std::string mode = upper(text_of(mode_arg));
    UST_KOLORC();
    // Needs C_S, which declare_public_defaults has set by now.
    set_colour_from("C_S");
    // The module's own start hook (DEZASTART), which the suite's other modules name after themselves.
    call_named(module_identity().ns + "START");
    if (rt::has_console()) rt::console().clear();
    draw_title_frame(module_identity().nsss);
    SUKS();
    if (rt::has_console()) CMT(rt::console(), "");
    // Printer output without a print file goes to the port LPT1.
    rt::output_device().set_port_file(rt::lpt1_device_file());
    // A P anywhere in the mode, in either case because mode was upper-cased, skips reading the
    // printers and choosing the default one.
    if (mode.find('P') == std::string::npos) {
        const ProgramServices& services = program_services();
        // The list is read first, because the default printer's name and the printer check in
        // USTAW_SETPRN may rely on it.
        if (services.read_printers) services.read_printers();
        const std::string printer = services.default_printer ? services.default_printer() : std::string();
        // A blank default leaves the destination alone. A name that USTAW_SETPRN refuses ends the
        // program with status 2, so the start never goes on with a destination the person gave up.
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
    // From here on dates show four-digit years; apply_start_sets sees the flag and keeps to them.
    rt::settings().century = true;
    rt::settings().date_format = "yyyy.mm.dd";
    KADRYUP(1, true);
    const ProgramServices& services = program_services();
    if (services.reload_certificate_store) services.reload_certificate_store();
    KADPLA(1, true);
    ZUSMEM(1, true);
    // Slot 11 is filled only after KADRYUP(1, true) has run above, and slot 10 starts again as a
    // pair of NILs.
    CONTAINER(11, KADRYUP(6));
    CONTAINER(10, Value::array(rt::Array{Value(), Value()}));
    if (services.upgrade_codes) services.upgrade_codes();
}

std::vector<std::string> CHECKMTEWID() { return {}; }

// True means that work ends. Callers must go on working on false, which also covers a run with
// neither a shell nor a console to ask on.
bool KONIECPRACY() {
    RT_PROC("KONIECPRACY");
    if (const std::vector<std::string> titles = CHECKMTEWID(); !titles.empty()) {
        if (rt::has_console())
            alert_list(rt::console(), "Przed wyjściem z programu należy zamknąć nastepujące ewidencje:"_cp, titles);
        return false;
    }
    // Done before the question, so the geometry record is written back even when the person then
    // chooses to stay.
    SETWINPROPERTY();
    bool yes = false;
    // Under a shell there is no question: the user is taken off the logged list and the answer
    // counts as yes.
    if (IS_SHELL()) {
        REGCLEARLOGGEDUSER(USER_IDENT(), USER_SYSTEM());
        yes = true;
    } else if (rt::has_console()) {
        const int k = alert(rt::console(), "Koniec pracy modułu "_cp + module_identity().nss + " ?", {"Tak", "Nie"}, 1);
        // Only the first button, "Tak", ends work; any other result keeps the user registered as
        // logged in.
        if (k == 1) {
            REGCLEARLOGGEDUSER(USER_IDENT(), USER_SYSTEM());
            yes = true;
        }
    }
    // The module's end is recorded only after a yes, so a declined exit leaves its entry in the
    // running list.
    if (yes) ENDREJMOD();
    return yes;
}

// ---------------------------------------------------------------- the end

void QUITPROGRAM(int status) {
    if (rt::has_console()) {
        // The colour is set before clearing so that the emptied screen takes it.
        rt::console().set_color("W/N");
        rt::console().clear();
    }
    // Must not return: the function is declared [[noreturn]], and SAMBA relies on that after a
    // refused printer.
    rt::end_program(status);
}

// A key ends the wait and stays in the keyboard for whoever reads next; a bound key is not run here.
void KBDSLEEP(double seconds) {
    // Without a console there is no wait at all, so unattended runs are not slowed.
    if (!rt::has_console() || seconds <= 0) return;
    rt::Console& c = rt::console();
    rt::ModalLoop loop(c);
    loop.run_key_blocks = false;
    const rt::ModalEvent e = loop.next_within(seconds);
    // On a timeout there is no key to give back; otherwise the next reader gets the key that cut
    // the wait short.
    if (!e.timed_out()) c.put_key(e.key);
}

}  // namespace hr
