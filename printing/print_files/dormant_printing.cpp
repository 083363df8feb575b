// The older ways of printing a text file that no menu reaches any more: a file's pages converted to another code
// page, and a whole file on a printer chosen from the print system's list.
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "common/alert_hook.hpp"
#include "common/cpxchange.hpp"
#include "common/textfiles.hpp"
#include "printing/print_files/print_files.hpp"
#include "printing/printer_module.hpp"
#include "printing/std_printer.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/platform/print_system.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

int SZERWIER(int handle) {
    int widest = 0;
    ::lseek(handle, 0, SEEK_SET);
    for (;;) {
        std::optional<std::string> line;
        if (FREADLINE(handle, line, 1024) != 0 || !line) break;
        widest = std::max(widest, static_cast<int>(line->size()));
    }
    ::lseek(handle, 0, SEEK_SET);
    return widest;
}

bool PRNPAGESP1(int handle, std::optional<int> from, std::optional<int> to, std::string_view code_page,
                bool all_lines) {
    RT_PROC("PRNPAGESP1");
    PageRun run;
    run.from = from.value_or(1);
    run.to = to.value_or(std::numeric_limits<int>::max());
    const std::string cp = rt::upper(rt::fmt::alltrim(code_page));
    if (cp == "MAZOVIA") {
        run.convert = [](const std::string& l) { return CPXCHANGE(l, kCp852, kCpMazovia); };
    } else if (!cp.empty()) {
        run.convert = [](const std::string& l) { return CPXCHANGE(l, kCpWin1250, kCp852); };
    }
    run.skip_empty = !all_lines;
    run.width = SZERWIER(handle);
    return print_pages(handle, run);
}

bool PRINTFILE(std::string_view file) {
    RT_PROC("PRINTFILE");
    if (!rt::fs::file_exists(file)) {
        show_alert("Brak zbioru: "_cp + std::string(file));
        return false;
    }
    std::vector<rt::platform::PrintDestination> printers = rt::platform::print_system().destinations();
    if (printers.empty()) {
        show_alert("Brak możliwości wykonania wydruku - brak zainstalowanych drukarek."_cp);
        return false;
    }
    if (!rt::has_console()) return false;
    DropList list = DDARNEW(1);
    for (const auto& p : printers) {
        DDARADD(list, p.name, Value(p.name));
        if (p.is_default) DDARDEFAULT(list, static_cast<int>(list.labels.size()));
    }
    Value chosen(printers.front().name);
    for (const auto& p : printers)
        if (p.is_default) chosen = Value(p.name);
    BGetRef field = dropdown_button(list, rt::GetSetBlock::of(chosen), 0, 10);
    field->ext.prompt = "Drukarka: ";
    AlertArgs a;
    a.message = "Wybór drukarki"_cp;
    a.fields = {field};
    if (MYALERT(rt::console(), a) != 1) {
        show_alert("Rezygnacja z wydruku."_cp);
        return false;
    }
    int error = 0;
    const int handle = OPENTEXTFILE(file, false, &error);
    if (handle < 0) {
        show_alert("Błąd podczas przygotowania wydruku pliku: "_cp + std::string(file));
        return false;
    }
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close{handle};
    auto printer = std::make_shared<Win_StdPrn>(chosen.is_text() ? chosen.text() : std::string());
    if (!printer->create()) {
        show_alert("Błąd podczas przygotowania drukarki do wydruku."_cp);
        return false;
    }
    // The chosen printer stands in for the current one while the file prints.
    struct Current {
        std::shared_ptr<PrinterObject> before = printer_module().printer();
        rt::DeviceKind device = rt::output_device().device();
        ~Current() {
            printer_module().set_printer(before);
            rt::output_device().set_device(device);
        }
    } current;
    printer_module().set_printer(printer);
    rt::output_device().set_device(rt::DeviceKind::Printer);
    printer->start_doc(file);
    bool ok = true;
    for (;;) {
        std::optional<std::string> line;
        const int code = FREADLINE(handle, line, 1024);
        if (code != 0) {
            show_alert("Błąd odczytu: "_cp + dos_error_text(code));
            ok = false;
            break;
        }
        if (!line) break;
        FILEDEVOUT(*line + "\r\n");
    }
    printer->end_doc();
    printer->destroy();
    return ok;
}

}  // namespace hr
