// The destination menu WYDRUK.
#include <optional>

#include "printing/pdf/pdf_driver.hpp"
#include "printing/preview.hpp"
#include "printing/print_file.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "printing/printers/printer_list.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "startup/program/program.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// These numbers are shared with PrinterServices::offers and go back to the caller in the
// preselection array, so they cannot be renumbered here alone. The order on the menu comes from
// destinations(), not from them.
enum Code {
    kScreen = 1,
    kPrinter = 2,
    kFile = 3,
    kPrintFiles = 5,
    kExport = 7,
    kPrinters = 8,
    kExcel = 9,
    kXml = 10,
    kPerReport = 11,
    kCsv = 12
};

struct Destination {
    int code;
    std::string label;
};

// The key of the report whose menu is open. WYDRUK sets it on entry and puts the earlier one back
// on leaving, so a menu opened from within a report does not disturb the outer one.
std::string& key_now() {
    static std::string k;
    return k;
}

// Only the existence of the variable counts, not its value: a report that declares czy_ekr, even
// as true, takes the screen off its menu.
bool declared(std::string_view name) { return rt::memvars().exists(name); }

bool print_files_here() {
    std::error_code ec;
    return !rt::fs::list_dir("*.PRN", {}, ec).empty();
}

// The menu answers with a position, so it has to be read against the same list that gave the
// labels. One variable can hide several entries: with czy_druk and czy_zb declared, no export
// block and no print files, the list is Ekran, XML, CSV, Excel, that is codes 1, 10, 12, 9.
std::vector<Destination> destinations(const WydrukArgs& a) {
    std::vector<Destination> d;
    if (!declared("czy_ekr")) d.push_back({kScreen, "Ekran"});
    if (!declared("czy_druk")) d.push_back({kPrinter, "Drukarka"});
    if (!declared("czy_zb")) d.push_back({kFile, "Zbiór"_cp});
    if (!declared("czy_xml")) d.push_back({kXml, "Zbiór XML"_cp});
    if (!declared("czy_excel")) {
        d.push_back({kCsv, "Zbiór CSV"_cp});
        d.push_back({kExcel, "Excel"});
    }
    if (!declared("czy_druk")) {
        d.push_back({kPrinters, "Drukarki..."});
        d.push_back({kPerReport, "Dostosowanie..."});
    }
    if (a.export_block.is_block())
        d.push_back({kExport, a.export_label.is_text() ? a.export_label.text() : std::string("Eksport")});
    if (!declared("czy_prn") && print_files_here()) d.push_back({kPrintFiles, "Obsługa zbiorów wydrukowych"_cp});
    return d;
}

// The table as the menu found it: area, order, filter (condition and text), record, end of table.
struct TableState {
    int area = 0;
    bool used = false;
    int order = 0;
    rt::dbf::WorkArea::FilterState filter;
    std::uint32_t record = 0;
    bool at_end = false;

    static TableState save() {
        auto& ws = rt::dbf::Workspace::instance();
        TableState s;
        s.area = ws.current_number();
        rt::dbf::WorkArea& wa = ws.current();
        s.used = wa.used();
        // Without an open table there is no order, filter or position to read, so only the area
        // number is kept.
        if (s.used) {
            s.order = wa.order();
            s.filter = wa.filter_state();
            s.record = wa.recno();
            s.at_end = wa.eof();
        }
        return s;
    }
    void restore() const {
        auto& ws = rt::dbf::Workspace::instance();
        ws.select(area);
        rt::dbf::WorkArea& wa = ws.current();
        // The area is selected again in any case; the rest is put back only if a table was open at
        // the start and one is open there now.
        if (!used || !wa.used()) return;
        // The report may have left fewer orders open: a saved order 3 is not set when only two
        // remain.
        if (order <= static_cast<int>(wa.order_count())) wa.set_order(order);
        wa.set_filter(filter);
        // The end of the table is reached by going one past the last record, 121 in a table of
        // 120. The count is read now, so records added meanwhile do not turn that position into a
        // real record.
        if (at_end) {
            wa.go_to(wa.reccount() + 1);
        } else {
            wa.go_to(record);
        }
    }
};

// Printer output and configuration items 1 and 17 as they were, put back on the way out.
struct OutputState {
    std::string print_file;
    Value device_item;

    static OutputState save() { return {rt::output_device().printer_file(), PRNCONFGET(prn::kDevice)}; }
    void restore() const {
        rt::OutputDevice& d = rt::output_device();
        // The device itself is not saved: whatever it was on entry, output goes to the screen
        // afterwards.
        d.set_device(rt::DeviceKind::Screen);
        if (d.printer_file() != print_file) {
            if (print_file.empty()) {
                d.close_printer_file();
            } else {
                d.set_printer_file(print_file, true);
            }
        }
        PRNCONFGET(prn::kDevice, device_item);
        PRNCONFGET(prn::kPrinting, Value(false));
    }
};

// "Zbiór": the report into a print file; afterwards the printer output goes back to where it went.
bool run_to_file(const Value& report, const std::string& output_before) {
    PrinterServices& s = printer_services();
    // Checked before anything is opened or asked, so a report that cannot run does not first make
    // the user name a file.
    if (!report_can_run(false)) {
        show_not_available();
        return false;
    }
    const Value device = PRNCONFGET(prn::kDevice);
    bool opened = false;
    // An existing printer lends the print file its page size; the virtual printer and the PDF emulator are not
    // opened for that, because opening them asks for the file they print into.
    const bool virtual_printer = device.is_text() && device.text().rfind(virtual_printer_name(), 0) == 0;
    const bool pdf = printer_module().kind() == prn::kKindPdf;
    // A printer that is not found or does not open does not stop the print: opened stays false and
    // the file is set up without it.
    if (device.is_text() && !device.text().empty() && !virtual_printer && !pdf && s.WINCHKPRINTER(device.text()))
        opened = s.WININITPRN(report.is_text() ? report.text() : std::string());
    const bool named = PRNSETOUTFILE();
    // Closed before the check of the name, so that giving up on the file leaves no printer open.
    if (opened) s.WINENDPRN();
    if (!named) return false;
    struct Back {
        Value device;
        std::string output;
        // Runs also when the report throws. An exception that left this destructor would end the
        // program, so errors in putting things back are swallowed.
        ~Back() {
            try {
                PRNCONFGET(prn::kDevice, device);
                USTAW_SETPRN(Value(output), Value(true));
            } catch (...) {}
        }
    } back{device, output_before};
    WYDRUK0(report);
    return true;
}

// A PDF document the print saved: a notice says where, for a few seconds or until a key, which then counts for
// what follows.
void say_where_the_document_went(rt::Console& c) {
    const std::string file = take_saved_pdf();
    if (file.empty()) return;
    AlertArgs a;
    a.message = "Dokument PDF zapisano w pliku:;"_cp + file;
    a.wait = 3;
    a.key_stays = true;
    MYALERT(c, a);
}

bool run_on_printer(const Value& report) {
    PrinterServices& s = printer_services();
    // If the printer does not open, Close has not been created yet and WINENDPRN is not called.
    // From there on the printer is closed on each way out: a refused report, a finished one or an
    // exception.
    if (!s.WININITPRN(report.is_text() ? report.text() : std::string())) return false;
    struct Close {
        PrinterServices& s;
        ~Close() {
            try {
                s.WINENDPRN();
            } catch (...) {}
        }
    } close{s};
    if (!report_can_run(false)) {
        show_not_available();
        return false;
    }
    PRNCONFGET(prn::kPrinting, Value(true));
    WYDRUK0(report);
    return true;
}

// A code other than XML and CSV goes to Excel, so only the three spreadsheet codes may be passed.
// The printing flag set here is cleared by WYDRUK, after the pass or on leaving.
bool run_spreadsheet(int code, const Value& report) {
    PrinterServices& s = printer_services();
    const std::string name = report.is_text() ? report.text() : std::string();
    PRNCONFGET(prn::kPrinting, Value(true));
    if (code == kXml) return s.PRNTOXML(name);
    if (code == kCsv) return s.PRNTOCSV(name);
    return s.PRNTOEXCEL(name);
}

// Used twice: to accept a code the caller asks for, and to end the menu after such a destination,
// even if the user picked it by hand.
bool preselectable(int code) { return code == kPrinter || code == kXml || code == kCsv || code == 13; }

}  // namespace

const std::string& current_report_key() { return key_now(); }

// Made from the same list as the menu, so the labels have the order WYDRUK would show at this
// moment.
std::vector<std::string> destination_labels(const WydrukArgs& a) {
    std::vector<std::string> labels;
    for (const Destination& d : destinations(a)) labels.push_back(d.label);
    return labels;
}

bool WYDRUK(const WydrukArgs& a, std::source_location where) {
    // The calling C++ function stands first, as the nearest caller, and the kept report callers
    // follow. A call by name builds the same kind of list from the procedure frames.
    std::vector<CallSite> callers{{function_name_of(where.function_name()), static_cast<int>(where.line())}};
    for (CallSite& s : report_callers()) callers.push_back(std::move(s));
    return WYDRUK(a, std::move(callers));
}

// Repeats the menu until it is cancelled, has nothing to offer, or has handled a preselectable
// destination for a caller that passed a preselection. The result tells whether some pass ran, not
// whether the last one did: a print followed by a cancel gives true.
bool WYDRUK(const WydrukArgs& a, std::vector<CallSite> callers) {
    RT_PROC("WYDRUK");
    rt::Console& c = rt::console();
    PrinterServices& services = printer_services();

    const int rows = c.screen_rows(), cols = c.screen_cols();
    struct Leave {
        // The initializers take both snapshots when leave is created, so it has to stand before
        // the first call that may change the printer or the table.
        TableState table = TableState::save();
        OutputState output = OutputState::save();
        std::string key;
        ~Leave() {
            try {
                // Comes before output.restore(), so that the saved device item has the last word
                // over the default printer.
                printer_services().PRNSGETDEFAULT();
                clear_filter_description();
                output.restore();
                table.restore();
            } catch (...) {}
            // Outside the try, so the earlier key returns even when one of the steps above throws.
            key_now() = key;
        }
    } leave;
    leave.key = key_now();
    key_now() = report_key(a.report_name, callers);
    const std::string screen = c.save_screen(0, 0, rows - 1, cols - 1);
    auto restore_screen = [&] {
        // The saved picture fits only the size it was taken at, so it is not put back after the
        // screen has changed size.
        if (c.screen_rows() == rows && c.screen_cols() == cols) c.restore_screen(0, 0, rows - 1, cols - 1, screen);
    };

    bool chosen_printer = false;
    bool ran_any = false;
    int last = 1;
    int preselected = 0;  // 0: none
    // The caller may pass {code} or {code, printer}. An empty array or another value preselects
    // nothing and opens the menu, but the caller still gets the outcome written back.
    if (a.preselection && a.preselection->is_array() && !a.preselection->array_items().empty()) {
        const Value& code = a.preselection->array_items()[0];
        if (code.is_number() && preselectable(static_cast<int>(code.number())))
            preselected = static_cast<int>(code.number());
    }

    for (;;) {
        // Read anew on each pass, as the place to which run_to_file returns the printer output.
        const std::string output_before = rt::output_device().printer_file();
        // A printer kept for this report counts as chosen, which stops the printer branch below
        // from fetching the default over it.
        if (services.WINPRNGETFROMRAP(key_now())) chosen_printer = true;
        std::vector<Destination> menu = destinations(a);
        int code = 0;
        if (preselected != 0) {
            // The code is looked up in the menu, so a destination that the report hides is not
            // run: code stays 0 and the user is asked.
            for (const Destination& d : menu)
                if (d.code == preselected) code = d.code;
            // Cleared after one try, so that later passes ask the user.
            preselected = 0;
            if (code == kPrinter) {
                const auto& items = a.preselection->array_items();
                if (items.size() > 1 && services.PRNSSETPRN(items[1])) chosen_printer = true;
            }
        }
        if (code == 0) {
            std::vector<std::string> labels;
            for (const Destination& d : menu) labels.push_back(d.label);
            AlertArgs alert_args;
            alert_args.message = GETDEFPRINTERNAME();
            alert_args.options.emplace();
            for (const std::string& l : labels) alert_args.options->push_back({l, {}});
            // The menu can shrink between passes. Without an export block the print files are at
            // most the ninth entry; if the last of them is deleted there, the next pass has eight
            // entries and starts at 8.
            alert_args.start = std::min<int>(last, static_cast<int>(menu.size()));
            if (menu.empty()) {
                // nothing to offer: the box with its one button, then the menu ends
                alert_args.options.reset();
                alert_args.start.reset();
                MYALERT(c, alert_args);
                break;
            }
            const int choice = MYALERT(c, alert_args);
            // Zero or less means that nothing was chosen. Choices count from 1, so choice 3 reads
            // menu[2].
            if (choice <= 0 || choice > static_cast<int>(menu.size())) break;
            last = choice;
            code = menu[static_cast<std::size_t>(choice - 1)].code;
        }

        bool ran = false;
        if (!services.offers(code)) {
            show_not_available();
        } else {
            switch (code) {
                case kPrinter:
                    // The default printer is tried first and the user is asked only without one.
                    // The answer is not checked here, as run_on_printer gives false when no
                    // printer opens.
                    if (!chosen_printer && !services.PRNSGETDEFAULT()) services.PRNSCHOICE();
                    ran = run_on_printer(a.report_name);
                    break;
                case kFile: ran = run_to_file(a.report_name, output_before); break;
                case kScreen:
                    if (!report_can_run(true)) {
                        show_not_available();
                        break;
                    }
                    EKRAN0();
                    ran = true;
                    break;
                case kPrintFiles: ran = services.PRNVIEWPRN("*.PRN"); break;
                case kExport:
                    rt::eval_block(a.export_block);
                    ran = true;
                    break;
                case kExcel:
                case kXml:
                case kCsv: ran = run_spreadsheet(code, a.report_name); break;
                case kPrinters:
                    if (services.WINCHOICEPRNPROPERTY() > 0) chosen_printer = true;
                    break;
                case kPerReport:
                    services.WINPRNSETTORAP(key_now());
                    chosen_printer = true;
                    break;
            }
        }
        if (ran) ran_any = true;
        // Written even when the run failed; the function's result tells that apart. The array has
        // the form accepted as a preselection, for example {2, printer name}, so the caller can
        // pass it in again to repeat the choice.
        if (a.preselection && preselectable(code)) {
            Value result = Value::array(2);
            result.array_items()[0] = Value::integer(code);
            result.array_items()[1] = Value(GETDEFPRINTERNAME());
            *a.preselection = result;
            break;
        }
        restore_screen();
        say_where_the_document_went(c);
        KTOREIND(true);
        PRNCONFGET(prn::kPrinting, Value(false));
        // The two printer settings only prepare a print, so their choice is kept for the next
        // pass. After another destination the default printer comes back and a printer must be
        // chosen again.
        if (code != kPrinters && code != kPerReport) {
            services.PRNSGETDEFAULT();
            chosen_printer = false;
        }
    }
    // The ways out by break skip the end of the loop body, so the screen and the notice are dealt
    // with here too; a PDF from a preselected print is announced at this point.
    restore_screen();
    say_where_the_document_went(c);
    return ran_any;
}

namespace {

// Only the key outlives a call of WYDRUK here; the rest of the menu's own state is local to it.
const rt::StateReset report_key_reset("printing: report menu key", [] { key_now().clear(); });

}  // namespace

}  // namespace hr
