/*
 * Supplies the default printer services, which forward to the free functions of the printer,
 * print-file and spreadsheet modules, and keeps the one slot for a replacement. Code that prints
 * asks printer_services() and gets the replacement if one is installed, otherwise the defaults. A
 * state reset empties the slot.
 */
#include "printing/printer_services.hpp"

#include "printing/print_files/print_files.hpp"
#include "printing/printer_module.hpp"
#include "printing/printers/printer_list.hpp"
#include "printing/printers/printer_open.hpp"
#include "printing/spreadsheet/spreadsheet_output.hpp"
#include "runtime/console/console.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

void tell(std::string_view text) { alert(rt::console(), text); }

// A static inside a function is created on first use, so the slot is ready even during the static
// initialization of another file. Null means that the defaults apply.
std::unique_ptr<PrinterServices>& installed() {
    static std::unique_ptr<PrinterServices> s;
    return s;
}

}  // namespace

void show_not_available() { tell("Ta funkcja nie jest jeszcze dostępna"_cp); }

// WYDRUK asks this only after a destination was chosen, so a refused code still stands in the menu
// and leads to the "not available" notice.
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
        // The user's printer list and the per-report printers.
        case 8:
        case 11: return true;
        default: return false;
    }
}

bool PrinterServices::WININITPRN(std::string_view report) { return open_printer(report); }

void PrinterServices::WINENDPRN() { close_printer(); }

// The hr:: prefix is needed in these forwards: without it the name would find the member function
// itself, which hides the free one.
bool PrinterServices::PRNSGETDEFAULT() { return hr::PRNSGETDEFAULT() > 0; }
int PrinterServices::PRNSCHOICE() { return hr::PRNSCHOICE(); }
bool PrinterServices::PRNSSETPRN(const rt::Value& printer) { return hr::PRNSSETPRN(printer); }
bool PrinterServices::WINCHKPRINTER(std::string_view name) { return hr::WINCHKPRINTER(name); }
int PrinterServices::WINPRNSSCAN(std::string_view name) { return hr::WINPRNSSCAN(name); }
bool PrinterServices::WINPRNGETFROMRAP(std::string_view key) { return hr::WINPRNGETFROMRAP(key); }
bool PrinterServices::WINPRNSETTORAP(std::string_view key) { return hr::WINPRNSETTORAP(key); }
int PrinterServices::WINCHOICEPRNPROPERTY() { return hr::WINCHOICEPRNPROPERTY(); }

bool PrinterServices::PRNTOXML(std::string_view report) { return hr::PRNTOXML(report); }

bool PrinterServices::PRNTOCSV(std::string_view report) { return hr::PRNTOCSV(report); }

bool PrinterServices::PRNTOEXCEL(std::string_view report) { return hr::PRNTOEXCEL(report); }

bool PrinterServices::PRNVIEWPRN(std::string_view mask) { return hr::PRNVIEWPRN(mask); }

// The reference is good only until the next set_printer_services, which destroys a replacement.
// WYDRUK holds one for its whole run, so the services must not be exchanged while a menu is open.
PrinterServices& printer_services() {
    static PrinterServices defaults;
    return installed() ? *installed() : defaults;
}

void set_printer_services(std::unique_ptr<PrinterServices> s) { installed() = std::move(s); }

namespace {

const rt::StateReset printer_services_reset("printing: printer services", [] { set_printer_services(nullptr); });

}  // namespace

}  // namespace hr
