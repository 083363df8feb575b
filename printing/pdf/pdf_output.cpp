// PDF output as the printer module starts and ends it, the file dialogs and the dormant entry points.
#include <cstdlib>
#include <filesystem>

#include "printing/pdf/pdf_driver.hpp"
#include "printing/printer_module.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/settings.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/file_dialog.hpp"
#include "screen/output/output_routing.hpp"
#include "startup/datasets/seams.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// The running output: its driver and the printer object that was current before it, which ENDTOPDF
// puts back.
struct PdfRun {
    std::shared_ptr<TPDFDrvr> driver;
    std::shared_ptr<PrinterObject> previous;
};

PdfRun& run() {
    static PdfRun r;
    return r;
}

const rt::StateReset pdf_run_reset("printing: PDF output", [] { run() = PdfRun{}; });

// The routing and the module let go of the driver.
void forget(const TPDFDrvr* d) {
    PdfRun& r = run();
    // A driver that is not the running one must not clear another's routing, and each slot below
    // is cleared only if it still holds this driver.
    if (r.driver.get() != d) return;
    OutputRouting& routing = output_routing();
    if (routing.pdf_output().get() == d) routing.set_pdf_output(nullptr);
    if (routing.local_printer().get() == d) routing.set_local_printer(nullptr);
    r.driver.reset();
}

}  // namespace

// The end as asked for through the printer object. It saves and lets go, but leaves the current
// printer object to ENDTOPDF or the caller.
void TPDFDrvr::destroy() {
    // Kept alive while it lets go of itself.
    std::shared_ptr<TPDFDrvr> keep = run().driver;
    Destroy();
    forget(this);
}

std::shared_ptr<TPDFDrvr> GETPRNPDF() { return run().driver; }

bool ISPDF() { return run().driver != nullptr; }

bool STARTTOPDF(std::string_view report) {
    // An output still running is finished first, so its file is saved and its previous printer
    // returns before the new one is remembered.
    if (run().driver) ENDTOPDF();
    auto d = std::make_shared<TPDFDrvr>();
    // Nothing is registered until Create succeeds, so a failure leaves the printer object and the
    // routing as they were.
    if (!d->Create(std::string(report))) return false;
    PdfRun& r = run();
    r.driver = d;
    r.previous = SETOBJPRINTER(d);
    output_routing().set_local_printer(d);
    output_routing().set_pdf_output(d);
    return true;
}

void ENDTOPDF() {
    PdfRun& r = run();
    // This copy keeps the driver alive after forget drops the shared ones.
    std::shared_ptr<TPDFDrvr> d = r.driver;
    if (!d) return;
    d->Destroy();
    forget(d.get());
    // If another printer object has taken over since, it stays.
    if (printer_module().printer() == d) {
        SETOBJPRINTER(r.previous);
    }
    r.previous.reset();
}

std::optional<std::string> pdf_folder(std::string_view folder) {
    const std::string text(rt::fmt::alltrim(folder));
    std::string linux_path;
    if (text == "~" || text.starts_with("~/")) {
        // Only the tilde is replaced: with HOME "/home/jan", "~/PDF" becomes "/home/jan/PDF".
        // Without HOME the path stays empty and the text is returned as given.
        if (const char* home = std::getenv("HOME"); home && *home) linux_path = std::string(home) + text.substr(1);
    } else if (text.starts_with("/")) {
        linux_path = rt::cp852_to_utf8(text);
    }
    while (linux_path.size() > 1 && linux_path.back() == '/') linux_path.pop_back();
    const std::filesystem::path native = linux_path;
    std::error_code ec;
    // "/TQ/PDF" is a path of the system with forward slashes unless Linux has that folder.
    if (native.empty() || !std::filesystem::is_directory(native, ec)) return text;
    // The path as written is tried first. The canonical one follows symbolic links, so a link to a
    // folder on a drive is found as well.
    if (auto w = rt::fs::windows_path(native.lexically_normal())) return w;
    if (auto w = rt::fs::windows_path(std::filesystem::canonical(native, ec)); w && !ec) return w;
    return std::nullopt;
}

std::string default_pdf_folder() {
    const Value folder = printer_module().item(29);
    if (!folder.is_text()) return {};
    const std::optional<std::string> f = pdf_folder(folder.text());
    return f && !f->empty() && rt::fs::dir_exists(*f) ? *f : std::string();
}

// Without a console nobody can be asked, so the answer is the same "" as for a dialog left without
// a choice. An empty name is proposed as the module's short name with "_raport".
std::string GETPDFFILETOSAVE(std::string_view name) {
    if (!rt::has_console()) return {};
    std::string proposed(rt::fmt::alltrim(name));
    if (proposed.empty()) proposed = module_short_name() + "_raport";
    return WIN_GETSAVEFILENAME(rt::console(), proposed, "Wybór pliku PDF"_cp, {{"Pliki PDF", "*.PDF"}},
                               kOfnExplorer | kOfnOverwritePrompt, default_pdf_folder(), "PDF");
}

// `name` is changed only when a file was chosen.
bool READTTF(std::string& name) {
    if (!rt::has_console()) return false;
    const std::vector<std::string> chosen = open_file_names(
        rt::console(), "Wybór pliku TTF"_cp, {{"Pliki TTF", "*.TTF"}}, kOfnExplorer, "\\tq\\bin\\", "TTF");
    if (chosen.empty()) return false;
    name = chosen.front();
    return true;
}

bool PRNTOPDF(std::string_view report, bool no_run) {
    const std::string file = GETPDFFILETOSAVE(report);
    if (file.empty()) return false;
    // Format and century are kept as a pair, because both are written back after the run.
    const std::string format = rt::settings().date_format;
    const bool century = rt::settings().century;
    rt::fmt::set_date_format(rt::settings(), "yy-mm-dd");
    // Its destructor runs on every way out, including a failed start or an exception. The output
    // ends first, while the run's date format still holds, and then the settings return.
    struct Back {
        std::string format;
        bool century;
        ~Back() {
            ENDTOPDF();
            rt::settings().date_format = format;
            rt::settings().century = century;
        }
    } back{format, century};
    if (!STARTTOPDF(file)) return false;
    // With no_run nothing is drawn by the report, so the driver is only started and ended again.
    if (!no_run) WYDRUK0(Value(std::string(report)));
    return true;
}

bool PDF2FRM() {
    if (!run().driver) return false;
    run().driver->char_set(255);
    return true;
}

}  // namespace hr
