/*
 * Turns a typed name into a print file that can really be written and sends the printer output
 * there. VALIDDEVICE fits the name to the dialog's width and passes it to print_file_check, which
 * completes the name and tries the file. PRNSETOUTFILE uses that check twice: while the field is
 * edited, to refuse a bad name, and after confirmation, to get the completed name.
 */
#include "printing/print_file.hpp"

#include <vector>

#include "common/alert_hook.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/error.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "startup/program/program.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

using rt::fmt::trimmed;

// The extension after the last dot of the file name, or nullopt without a dot.
std::optional<std::string_view> extension(std::string_view name) {
    const auto slash = name.find_last_of("\\/:");
    auto dot = name.rfind('.');
    // A dot before the last separator belongs to a directory: C:\DIR.X\PLIK has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
    return name.substr(dot + 1);
}

std::string error_text(const std::error_code& ec) { return dos_error_text(rt::fs::dos_code(ec)); }

}  // namespace

DeviceCheck VALIDDEVICE(std::string_view name) { return print_file_check(rt::fmt::padr(name, 12)); }

DeviceCheck print_file_check(std::string_view path) {
    DeviceCheck r;
    r.name = trimmed(path);
    if (r.name.empty()) {
        r.reason = "Zbiór wyjściowy musi zostać podany !"_cp;
        return r;
    }
    auto ext = extension(r.name);
    // WYDRUK becomes WYDRUK.PRN and A.TEXT becomes A.TEXT.PRN, while a bare final dot, as in "A.",
    // counts as an empty extension and stays.
    if (!ext || ext->size() > 3) r.name += ".PRN";
    std::error_code ec;
    if (rt::fs::file_exists(r.name)) {
        // Opened without truncating, so the check leaves the contents of an existing file alone.
        rt::fs::Fd fd = rt::fs::open_file(r.name, rt::fs::Access::write, rt::fs::Disposition::open_existing, ec);
    } else {
        rt::fs::Fd fd = rt::fs::open_file(r.name, rt::fs::Access::write, rt::fs::Disposition::create_new, ec);
        if (!ec) {
            fd.close();
            // The error code is reused here, so a trial file that cannot be removed also refuses
            // the name.
            rt::fs::erase_file(r.name, ec);
        }
    }
    if (ec) r.reason = "Brak dostępu do zbioru: "_cp + r.name + ";" + error_text(ec);
    return r;
}

bool PRNSETOUTFILE() {
    Value name(rt::fmt::padr("WYDRUK", 8));
    FormFields fields{ALERTGET(
        rt::GetSetBlock::of(name), "PRNFILE", "@!K NNNNNNNN", {},
        [](BGet& g, bool) {
            Value v = g.var_get();
            DeviceCheck check = VALIDDEVICE(v.is_text() ? v.text() : std::string());
            if (check.ok()) return true;
            // the message line holds one line: the reason's parts side by side
            std::string reason = check.reason;
            for (char& ch : reason)
                if (ch == ';') ch = ' ';
            rt::refuse_value(reason);
            return false;
        },
        {}, {}, "_PRNFILE")};
    AlertArgs a;
    a.message = "Podaj nazwę zbioru do którego;chcesz skierować wydruk:"_cp;
    a.fields.assign(fields.begin(), fields.end());
    if (MYALERT(rt::console(), a) != 1) return false;
    DeviceCheck check = VALIDDEVICE(name.text());
    if (!check.ok()) return false;
    // The redirection comes first, so if it is refused the configured device name stays unchanged.
    if (!USTAW_SETPRN(Value(check.name))) return false;
    PRNCONFGET(prn::kDevice, Value(check.name));
    return true;
}

}  // namespace hr
