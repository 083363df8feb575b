// The older ways of printing a text file that no menu reaches any more: a file's pages converted to another code
// page, and a whole file on a printer chosen from the print system's list.
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "common/alert_hook.hpp"
#include "common/cpxchange.hpp"
#include "common/textfiles.hpp"
#include "printing/print_file.hpp"
#include "printing/print_files/print_files.hpp"
#include "printing/printer_module.hpp"
#include "printing/std_printer.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/error.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/platform/print_system.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

// Reads the whole file to measure it and rewinds before and after, so the caller's position is
// lost and the next read starts at the beginning. An empty file gives 0.
int SZERWIER(int handle) {
    int widest = 0;
    ::lseek(handle, 0, SEEK_SET);
    for (;;) {
        std::optional<std::string> line;
        // A read error ends the measuring just like the end of the file, and the width found so
        // far is returned.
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
    // Without a last page the limit is the largest int, which means printing to the end.
    run.to = to.value_or(std::numeric_limits<int>::max());
    const std::string cp = rt::upper(rt::fmt::alltrim(code_page));
    if (cp == "MAZOVIA") {
        run.convert = [](const std::string& l) { return CPXCHANGE(l, kCp852, kCpMazovia); };
    } else if (!cp.empty()) {
        run.convert = [](const std::string& l) { return CPXCHANGE(l, kCpWin1250, kCp852); };
    }
    run.skip_empty = !all_lines;
    // Must come before print_pages, which reads from the same handle and finds it rewound.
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
    // The choice of printer needs a dialog, so without a console nothing is printed.
    if (!rt::has_console()) return false;
    DropList list = DDARNEW(1);
    for (const auto& p : printers) {
        DDARADD(list, p.name, Value(p.name));
        // Taken after the item is added, so the size of the list is that item's position counted
        // from 1.
        if (p.is_default) DDARDEFAULT(list, static_cast<int>(list.labels.size()));
    }
    // The first printer is preselected when the system marks none as default.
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
    // Closes the descriptor on each return below, including the one for a printer that cannot be
    // prepared.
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
        // These initialisers save the old printer and device as the object is built, so it has to
        // stand before the two calls that replace them.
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
        // A non-zero code is a read error, while a zero code without a line is the end of the
        // file. After an error the document is still ended, so the lines already sent belong to a
        // finished job.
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

namespace {

std::string item1_name() {
    const Value v = PRNCONFGET(prn::kDevice);
    return v.is_text() ? rt::fmt::trim_blanks(v.text()) : std::string();
}

}  // namespace

// Returns an open descriptor placed at the end of the file, which the caller must close, or -1
// when the user gives up or there is no console.
int OPENPRNFILE(std::string_view prefix) {
    RT_PROC("OPENPRNFILE");
    if (!rt::has_console()) return -1;
    rt::Console& c = rt::console();
    for (;;) {
        // Read anew in each round, because PRNSETOUTFILE stores the newly chosen name in this
        // item.
        const std::string name = item1_name();
        auto disposition = rt::fs::Disposition::open_always;
        if (!name.empty() && rt::fs::file_exists(name)) {
            const int k = alert(c, std::string(prefix) + "Zbiór "_cp + name + " istnieje."_cp,
                                {"Skasować"_cp, "Dopisać"_cp, "Inny"_cp, "Zaniechać"_cp});
            if (k == 3) {
                if (!PRNSETOUTFILE()) return -1;
                continue;
            }
            if (k != 1 && k != 2) return -1;
            // Deleting empties the file on opening; appending keeps the default disposition, which
            // leaves the contents.
            if (k == 1) disposition = rt::fs::Disposition::create_always;
        }
        std::error_code ec;
        rt::fs::Fd fd = rt::fs::open_file(name, rt::fs::Access::write, disposition, ec);
        // After the seek, writing continues behind the existing text, or at 0 in an emptied file.
        // release() hands the descriptor over, so fd no longer closes it.
        if (!ec && ::lseek(fd.get(), 0, SEEK_END) >= 0) return fd.release();
        // The open succeeded and the seek failed, so the reason has to be taken from errno.
        if (!ec) ec = std::error_code(errno, std::generic_category());
        const int k =
            alert(c, std::string(prefix) + "Brak dostępu do: "_cp + name + ";" + dos_error_text(rt::fs::dos_code(ec)),
                  {"Powtórzyć"_cp, "Inny"_cp, "Zaniechać"_cp});
        if (k == 2 && !PRNSETOUTFILE()) return -1;
        if (k != 1 && k != 2) return -1;
    }
}

// Writes the whole text, asking the user after each failure. The handle is passed by reference
// because choosing another file replaces it, and the caller must go on with the new one.
bool write_print_file(int& handle, std::string_view text, std::string_view prefix) {
    RT_PROC("WRITETO");
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(handle, text.data() + done, text.size() - done);
        if (n > 0) {
            // A write may take only part of the text: if 60 of 100 bytes went out, the next round
            // sends the remaining 40. A retry after an error also resumes from here.
            done += static_cast<std::size_t>(n);
            continue;
        }
        const int code =
            n < 0 ? rt::fs::dos_code(std::error_code(errno, std::generic_category())) : rt::fs::dos::disk_full;
        if (!rt::has_console()) return false;
        const int k = alert(rt::console(),
                            std::string(prefix) + "Błąd zapisu do: "_cp + item1_name() + ";" + dos_error_text(code),
                            {"Powtórzyć"_cp, "Inny"_cp, "Zaniechać"_cp});
        if (k == 2) {
            if (!PRNSETOUTFILE()) return false;
            const int other = OPENPRNFILE(prefix);
            // The old handle is closed only once the new file is open, so on this return the
            // caller still holds a valid one.
            if (other < 0) return false;
            ::close(handle);
            handle = other;
            done = 0;  // the new file gets the whole text
            continue;
        }
        if (k != 1) return false;
    }
    return true;
}

}  // namespace hr
