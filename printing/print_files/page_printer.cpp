// Printing pages of a print file: the range question, the page printer and the file text's way to the printer.
#include <unistd.h>

#include <optional>

#include "common/alert_hook.hpp"
#include "common/textfiles.hpp"
#include "printing/print_files/print_files.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "printing/printer_text.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/output/output_routing.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// These two tokens equal codes 5 and 6 of PrinterModule::token_table(). FILEDEVOUT puts them in
// place of the line and page breaks found in the text.
constexpr std::string_view kNewLine = "~~NL    ";
constexpr std::string_view kNewPage = "~~NP    ";
// The same two bytes PrinterModule::file_table() holds for a new page. FILEDEVOUT steps over a
// break with cut + 2, which relies on CR LF and this one both being two bytes long.
constexpr std::string_view kPageBreak = "\f\r";

void status(std::string_view text) {
    if (rt::has_console()) CMT(rt::console(), text);
}

bool esc_pressed() { return rt::has_console() && rt::console().inkey() == rt::key::Esc; }

// A value that is not a number falls back to the given default.
int page_number(const Value& v, int def) { return v.is_number() ? static_cast<int>(v.number()) : def; }

}  // namespace

// Cuts the text at the nearest break and sends each piece with its token attached: "a", CR LF,
// "b", FF CR, "c" goes out as "a~~NL    ", "b~~NP    " and "c". Text after the last break gets no
// token.
void FILEDEVOUT(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t nl = text.find("\r\n", at);
        const std::size_t np = text.find(kPageBreak, at);
        // npos is the largest size value, so the minimum is the nearer break, or npos when neither
        // is left.
        const std::size_t cut = std::min(nl, np);
        std::string piece(text.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at));
        if (cut != std::string_view::npos) piece += cut == np ? kNewPage : kNewLine;
        at = cut == std::string_view::npos ? text.size() : cut + 2;
        // A page already full starts a new one, unless the piece makes one itself.
        PrinterObject* p = printer_module().printer().get();
        // Checked before each piece, since an earlier one may have filled the page. A piece that
        // starts with the new-page token is exempt, or the page would be changed twice.
        if (p && p->prow() > p->max_row() && piece.rfind(kNewPage, 0) != 0) {
            KS2METHOD(kNewPage);
            KS2METHOD(kNewLine);
        }
        WINDEVOUT(Value(piece));
    }
}

// Reads the file line by line, converts and filters each line, works out which page its parts
// belong to and hands those within the range to FILEDEVOUT. Esc ends the run with true; a read
// error ends it with false.
bool print_pages(int handle, const PageRun& run) {
    PrinterServices& services = printer_services();
    if (!services.WININITPRN("")) {
        show_alert("Błąd podczas przygotowania drukarki do wydruku."_cp);
        return false;
    }
    // Whatever stops the pages, what was printed comes out.
    struct Close {
        // Set up only after WININITPRN succeeded, so a printer that did not open is not closed.
        // The document ends before the printer does. Exceptions are swallowed because a destructor
        // that lets one out during unwinding terminates the program.
        PrinterServices& s;
        ~Close() {
            try {
                ENDPRINTDOC();
                s.WINENDPRN();
            } catch (...) {}
        }
    } close{services};
    STARTPRINTDOC(run.name.empty() ? std::string_view("Plik wydrukowy") : std::string_view(run.name));
    // Counts pages of the file, including those outside the range, so from and to refer to
    // positions in the file and not to printed sheets.
    int page = 1;
    bool started = false;
    for (;;) {
        std::optional<std::string> line;
        const int code = FREADLINE(handle, line, 1024);
        if (code != 0) {
            show_alert("Błąd odczytu: "_cp + dos_error_text(code));
            return false;
        }
        // A missing line means the end of the file; an empty line is present but has no text, and
        // the loop goes on.
        if (!line) break;
        // Conversion comes first, so both the empty-line test and the width below see the
        // converted text.
        if (run.convert) *line = run.convert(*line);
        if (run.skip_empty && line->empty()) continue;
        // The density is chosen once, at the first line that is not blank, even if its page lies
        // outside the range. Without run.width the length of that line decides.
        if (!started && !rt::fmt::alltrim(*line).empty()) {
            started = true;
            WINSETPRC(1, 0);
            WINDEVOUT(Value(PRNWIDTH(run.width.value_or(static_cast<int>(line->size())))));
        }
        std::string_view rest = *line;
        // A line may hold page breaks. For "end", FF CR, "Title" read on page 1, "end" counts as
        // page 1 and "Title" as page 2, so a range starting at 2 prints just "Title". The page
        // number moves on only after a break.
        for (bool first = true;; first = false) {
            if (!first) ++page;
            const std::size_t cut = rest.find(kPageBreak);
            const std::string_view text = rest.substr(0, cut);
            const bool printed = page >= run.from && page <= run.to;
            status((printed ? "Drukowana strona: "_cp : "Przeglądana strona: "_cp) + std::to_string(page) +
                   ", Esc-przerwanie");
            if (printed) FILEDEVOUT(std::string(text) + "\r\n");
            if (cut == std::string_view::npos) break;
            rest = rest.substr(cut + kPageBreak.size());
        }
        if (esc_pressed()) break;
    }
    return true;
}

bool PRNPAGESP(int handle, int from, int to, std::string_view name) {
    RT_PROC("PRNPAGESP");
    PageRun run;
    run.from = from;
    run.to = to;
    run.name = name;
    return print_pages(handle, run);
}

// Opens the file before asking for the range, so an inaccessible file is reported first. The
// PRIVATE variables belong to this call's scope and end with it.
void PRNPAGES(std::string_view file, const Value& no_question) {
    RT_PROC("PRNPAGES");
    rt::PrivateScope vars;
    vars.declare("NIEDRUKKOM", Value(true));
    vars.declare("LW", Value::integer(0));
    int error = 0;
    const int handle = OPENTEXTFILE(file, false, &error);
    if (handle < 0) {
        show_alert("Brak dostępu do zbioru: "_cp + std::string(file) + ";" + dos_error_text(error));
        return;
    }
    // Closes the descriptor on every return below, the cancelled question included.
    struct CloseFile {
        int fd;
        ~CloseFile() { ::close(fd); }
    } close_file{handle};
    Value from = Value::integer(1), to = Value::integer(9999);
    // The question needs a console; without one nothing is printed unless the caller passed a
    // non-empty no_question.
    if (rt::is_empty(no_question)) {
        if (!rt::has_console()) return;
        AlertArgs a;
        a.message = "Wydruk stron zbioru: "_cp + std::string(file);
        // The fields edit from and to through these blocks, so both variables must outlive the
        // dialog.
        a.fields = {ALERTGET(rt::GetSetBlock::of(from), "OD", "9999", {}, {}, "od strony ", {}, {}, {}, 0, 0),
                    ALERTGET(rt::GetSetBlock::of(to), "DO", "9999", {}, {}, "do strony ", {}, {}, {}, 1, 0)};
        if (MYALERT(rt::console(), a) != 1) return;
    }
    // Declared before POCZDR, so output returns to the screen also when POCZDR refuses.
    struct Screen {
        ~Screen() { rt::output_device().set_device(rt::DeviceKind::Screen); }
    } screen;
    if (!POCZDR()) return;
    PRNPAGESP(handle, page_number(from, 1), page_number(to, 9999));
    // LW is set before KONDR runs, with 0 standing in for the row when there is no console. Both
    // steps follow whatever PRNPAGESP returned.
    set_run_number("LW", rt::has_console() ? rt::console().row() : 0);
    KONDR(Value());
}

}  // namespace hr
