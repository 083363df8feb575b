// What the destination menu needs from the parts of printing that come later: opening and closing printer objects
// (GDI, raw and PDF printers), the user's printer list and the per-report printer store, the spreadsheet
// destinations and the print-file manager. The defaults are the real services (printer_list.hpp, the spreadsheet
// drivers, the print-file manager); tests install their own in their place.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/xbase/value.hpp"

namespace hr {

class PrinterServices {
public:
    virtual ~PrinterServices() = default;

    // Whether a destination of the menu is built: 5 print files, 8 printers, 9 Excel, 10 spreadsheet XML,
    // 11 per-report printer, 12 CSV. Screen, printer, print file and the caller's export always are.
    virtual bool offers(int code) const;

    // WININITPRN: opens a printer object for the current configuration and makes it current; false when none could
    // be had (the reason shown). The page printer of the print system for kind 0 (printer_open.hpp); kinds 1 and 2
    // through the seams of the raw printer and the PDF driver.
    virtual bool WININITPRN(std::string_view report);
    // WINENDPRN: closes the current object; the routing's printer is cleared.
    virtual void WINENDPRN();

    // The user's printer list. PRNSGETDEFAULT: the default configuration becomes current; false when there is none
    // (the configuration stays). PRNSCHOICE: the pick list; the position picked, 0 for none.
    virtual bool PRNSGETDEFAULT();
    virtual int PRNSCHOICE();
    // PRNSSETPRN: a printer by its position in the list or by the start of its name becomes current.
    virtual bool PRNSSETPRN(const rt::Value& printer);
    // WINCHKPRINTER: the name is a printer of the system. WINPRNSSCAN: its position in the list, 0 when absent.
    virtual bool WINCHKPRINTER(std::string_view name);
    virtual int WINPRNSSCAN(std::string_view name);
    // The configuration stored for a report key becomes current (true), or nothing changes (false).
    virtual bool WINPRNGETFROMRAP(std::string_view report_key);
    // "Dostosowanie...": ties a configuration to the report key.
    virtual bool WINPRNSETTORAP(std::string_view report_key);
    // "Drukarki...": "Wybór drukarki" (the position picked) or "Zmiana właściwości" (0).
    virtual int WINCHOICEPRNPROPERTY();

    // The spreadsheet destinations and the print-file manager; true when something ran.
    virtual bool PRNTOXML(std::string_view report);
    virtual bool PRNTOCSV(std::string_view report);
    virtual bool PRNTOEXCEL(std::string_view report);
    virtual bool PRNVIEWPRN(std::string_view mask);
};

PrinterServices& printer_services();
// Installs the services of the later printing parts (nullptr: back to the defaults).
void set_printer_services(std::unique_ptr<PrinterServices> s);

// "Ta funkcja nie jest jeszcze dostępna".
void show_not_available();

}  // namespace hr
