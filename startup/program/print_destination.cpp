// The print destination: a printer of the user's list or the system's, or a print file asked about when it exists.
#include "common/alert_hook.hpp"
#include "common/values.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "screen/dialogs/dialog.hpp"
#include "startup/program/program.hpp"
#include "startup/program/program_internal.hpp"
#include "startup/program_services.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace program_detail;

// A built-in or listed printer keeps its trimmed spelling, while any other name becomes a file
// name. The result says only what the name means; nothing is opened or created here.
PrintDestination classify_print_destination(std::string_view name) {
    const std::string trimmed(rt::fmt::alltrim(name));
    // These two names match exactly, before any upper-casing, so "lpt1" is a printer only if the
    // installed check says so.
    bool printer = trimmed == "LPT1" || trimmed == "Emulator drukarki PDF";
    // A configuration of the user's list, or a device of the system's list.
    const auto& is_printer = program_services().is_printer;
    // The service is asked only about a non-empty name that is not built in, and an uninstalled
    // one leaves the name a file.
    if (!printer && !trimmed.empty() && is_printer) printer = is_printer(trimmed);
    if (printer) return {true, trimmed};
    std::string file = upper(trimmed);
    // "raport" gives "RAPORT.prn" and "raport.txt" gives "RAPORT.TXT"; the extension is added
    // after the upper-casing and so stays in lower case. An empty name stays empty, which
    // USTAW_SETPRN reads as "no print file".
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
            // NIL, an empty text and a logical false all count as "not given", so the person is
            // asked; any other value means append without asking.
            const bool append_given = !append.is_nil() && !(append.is_text() && append.text().empty()) &&
                                      !(append.is_logical() && !append.logical());
            if (exists) {
                // The answers are 1 erase, 2 append and 3 give up. Starting at 2 makes a given
                // append argument skip the question, and without a console an existing file is
                // refused with 3 rather than changed.
                int answer = 2;
                if (!append_given)
                    answer = rt::has_console() ? alert(rt::console(), "Zbiór wydruków "_cp + d.name + " istnieje",
                                                       {"Kasowanie", "Dopisywanie", "Rezygnacja"}, 1)
                                               : 3;
                // After a successful erase the file no longer exists, so the creation step below
                // makes it anew.
                if (answer == 1) {
                    std::error_code ec;
                    if (!rt::fs::erase_file(d.name, ec)) {
                        show_alert("Nie udało się skasować zbioru "_cp + d.name);
                        ok = false;
                    }
                } else if (answer == 2) {
                    std::error_code ec;
                    // Opening for reading and writing is only a test of rights: the contents stay,
                    // and the descriptor is not used for printing.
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
            // Reached by a new name and by a file just erased. Creating the file now reports
            // missing rights here, before the device is switched to it.
            if (ok && !rt::fs::file_exists(d.name)) {
                std::error_code ec;
                rt::fs::Fd fd =
                    rt::fs::open_file(d.name, rt::fs::Access::read_write, rt::fs::Disposition::create_always, ec);
                if (ec) {
                    show_alert("Brak praw dostępu do "_cp + d.name);
                    ok = false;
                }
            }
            // The device changes only after each check has passed, so a refusal above leaves the
            // previous print file set.
            if (ok) {
                if (const auto& to_file = program_services().output_to_file) to_file();
                dev.set_printer_file(d.name, true);
            }
        }
    } catch (const rt::Error&) {
        show_alert("Wystąpił błąd podczas próby ustawienia zbioru wydrukowego."_cp);
        ok = false;
    }
    // Called for every outcome, a refusal or a caught error included, with the classified name and
    // not the caller's text.
    if (const auto& select = program_services().select_printer_config) select(d.name);
    return ok;
}

}  // namespace hr
