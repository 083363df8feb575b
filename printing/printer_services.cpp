/*
 * Gives the destination menu one replaceable object for its printing operations. The base class
 * methods either forward to free functions that do the work or simply answer false or 0, two of
 * them after an alert. Callers reach the object through printer_services(), which prefers the
 * installed one and falls back on a static default.
 */
#include "printing/printer_services.hpp"

#include "printing/print_files/print_files.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_open.hpp"
#include "printing/spreadsheet/spreadsheet_output.hpp"
#include "runtime/console/console.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

void tell(std::string_view text) { alert(rt::console(), text); }

std::unique_ptr<PrinterServices>& installed() {
    // Built on the first call, so it is ready even if another static object's setup asks for it.
    static std::unique_ptr<PrinterServices> s;
    return s;
}

}  // namespace

void show_not_available() { tell("Ta funkcja nie jest jeszcze dostępna"_cp); }

// Codes 8 and 11 end in the default branch and are refused; a subclass that provides them has to
// override this too.
bool PrinterServices::offers(int code) const {
    switch (code) {
        case 1:
        case 2:
        case 3:
        case 5:
        case 7: return true;
        // The spreadsheet outputs: Excel, spreadsheet XML, CSV.
        case 9:
        case 10:
        case 12: return true;
        default: return false;
    }
}

bool PrinterServices::WININITPRN(std::string_view report) { return open_printer(report); }

void PrinterServices::WINENDPRN() { close_printer(); }

bool PrinterServices::PRNSGETDEFAULT() { return false; }
int PrinterServices::PRNSCHOICE() { return 0; }
bool PrinterServices::PRNSSETPRN(const rt::Value&) { return false; }
bool PrinterServices::WINCHKPRINTER(std::string_view) { return false; }
int PrinterServices::WINPRNSSCAN(std::string_view) { return 0; }
bool PrinterServices::WINPRNGETFROMRAP(std::string_view) { return false; }

bool PrinterServices::WINPRNSETTORAP(std::string_view) {
    show_not_available();
    return false;
}

int PrinterServices::WINCHOICEPRNPROPERTY() {
    show_not_available();
    return 0;
}

// The hr:: prefix selects the free function; a bare PRNTOXML would find this member and call
// itself without end.
bool PrinterServices::PRNTOXML(std::string_view report) { return hr::PRNTOXML(report); }

bool PrinterServices::PRNTOCSV(std::string_view report) { return hr::PRNTOCSV(report); }

bool PrinterServices::PRNTOEXCEL(std::string_view report) { return hr::PRNTOEXCEL(report); }

bool PrinterServices::PRNVIEWPRN(std::string_view mask) { return hr::PRNVIEWPRN(mask); }

PrinterServices& printer_services() {
    static PrinterServices defaults;
    return installed() ? *installed() : defaults;
}

// Destroys the object installed before, so a reference kept from printer_services() may dangle
// after this call.
void set_printer_services(std::unique_ptr<PrinterServices> s) { installed() = std::move(s); }

namespace {

const rt::StateReset printer_services_reset("printing: printer services", [] { set_printer_services(nullptr); });

}  // namespace

}  // namespace hr
