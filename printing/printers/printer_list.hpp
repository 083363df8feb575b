// The user's printer list: the configurations (29 items each) kept as the user's "PRINTERS" value, the system's
// device list (the print system's destinations, the virtual printer and the PDF emulators), the default
// configuration, the pick list and the configurations stored per report.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "printing/printer_names.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

using PrinterConfig = std::vector<rt::Value>;

struct PrinterListState {
    std::vector<PrinterConfig> list;
    // The system's devices in their order and the system's default printer ("" when none).
    std::vector<std::string> devices;
    std::string system_default;
    // The configuration's reading leaves the devices to be asked of the print system when first needed (its
    // client library is loaded then, not at every start): need_system_devices().
    bool devices_unread = false;
    // The PDF printers of the list, added to the devices after those of the print system once they are read.
    std::vector<std::string> devices_to_add;
    // The position the printer list dialog edits (0: none yet).
    int edit_position = 0;
    // The menu module's flags, set at loading (nothing reads them).
    bool change_prn = false, choice_scrn = false;
};

PrinterListState& printer_list_state();

// SETCHANGEPRN/GETCHANGEPRN, SETCHOICESCRN/GETCHOICESCRN: each setter returns the previous value.
bool SETCHANGEPRN(bool on);
bool GETCHANGEPRN();
bool SETCHOICESCRN(bool on);
bool GETCHOICESCRN();

// Reads the print system's destinations into the device list, then the virtual printer and the PDF emulator.
void read_system_devices();
// The same when the configuration's reading left them for later.
void need_system_devices();

// ISPRNDEVICE: position (from 1) of the name in the device list, trimmed and in any case; 0 when absent.
int ISPRNDEVICE(std::string_view name);
// ISPRNINWIN: "[X]" for an installed device, "[ ]" otherwise.
std::string ISPRNINWIN(std::string_view name);
// CHECKNAME: equal in any case, also with ".PRN" appended to the first.
bool CHECKNAME(std::string_view a, std::string_view b);

// The print quality of a resolution: 300, 600, 720 or 1200, anything else 600.
int print_quality_of(int dpi);
// The page fitting of a new configuration: from (points, cpi), the point size and density that give about 80 rows
// and 80 columns; `measure` gives {rows, columns} of the page for a point size and density.
std::pair<int, int> fit_page(int points, int cpi, const std::function<std::pair<int, int>(int, int)>& measure);
// WINPRNINITPGPRMS: the fitting of `config` on the page printer of its item 1.
void WINPRNINITPGPRMS(PrinterConfig& config);

// The 14 fonts every PDF reader has.
const std::vector<std::string>& pdf_builtin_fonts();
// Items 13, 27 and 28 of a PDF configuration that name no PDF font (neither a built-in one nor a .ttf file) become
// "Courier", "Courier-Bold" and "Courier-Oblique".
void fit_pdf_fonts(PrinterConfig& config);

// WINPRNINITCONFIG: fills `config` for a device; false when it could not be read (or the identifier was refused).
bool WINPRNINITCONFIG(const std::string& name, PrinterConfig& config);
// WINPRNSREAD: the list built from the devices and saved; the number of devices.
int WINPRNSREAD();

// PRNGETCONFIG: loads the list, matches it with the connection's printers when asked, makes the default current
// and checks that there is one.
void PRNGETCONFIG();
// WINISPRNDEFAULT: the position of the default entry (a one-entry list makes its entry the default); 0 for none.
int WINISPRNDEFAULT();
// PRNSGETDEFAULT: the default entry becomes current; its position, 0 when there is none.
int PRNSGETDEFAULT();
// PRNSCHOICE: the default, else the user's pick.
int PRNSCHOICE();
// PRNSLIST: the pick list; the position, 999 for "Wyczyść ustawienia", 0 for none.
int PRNSLIST(bool mark_default, bool edit, bool with_clear);
// WINCHOICEPRNPROPERTY: "Wybór drukarki" (the position picked) or "Zmiana właściwości" (0).
int WINCHOICEPRNPROPERTY();
// PRNSSETPRN: the entry at a position, or the first whose item 1 begins with a name, becomes current.
bool PRNSSETPRN(const rt::Value& printer);
// PRNSSETDEFAULT: that entry becomes the default (with more than one entry) and current; the previous default.
int PRNSSETDEFAULT(int position);
// Per-report configurations.
bool WINPRNSETTORAP(std::string_view report_key);
bool WINPRNGETFROMRAP(std::string_view report_key);
// PRNSSAVECONFIG: the list as the user's "PRINTERS" value.
bool PRNSSAVECONFIG();
// WINPRNSSCAN: the entry whose item 11 is the name, or the name + ".PRN"; 0 when none.
int WINPRNSSCAN(std::string_view name);
// WINCHKPRINTER: the name begins with item 11 of a listed configuration whose device is installed.
bool WINCHKPRINTER(std::string_view name);
// PRNSLISTCONFIG: {names (item 11), positions}, all entries or the installed ones.
rt::Value PRNSLISTCONFIG(bool installed_only);

// The connection rule: both names have more than one word, the same number of words, differ, and agree once each is
// cut before its last word. Words are split at blanks and punctuation.
bool same_printer_other_connection(std::string_view stored, std::string_view system);
// PRNSSYNCHR: matches the list with the system's printers by that rule and saves it when anything matched.
void PRNSSYNCHR();
// WINPRNSCHECKDEF: the question when no default exists.
void WINPRNSCHECKDEF();

// SETDEFPRINTER: the user's default destination of the print system, then the list reloaded.
bool SETDEFPRINTER(std::string_view name);
// WINPRNADDWIN: a configuration for every system printer not yet listed.
void WINPRNADDWIN();
// SYSTEMPRNSTORE/SYSTEMPRNRESTORE: the page printer's font, page and margins kept while another one is used.
void SYSTEMPRNSTORE();
void SYSTEMPRNRESTORE();

// CZYT_PAR_DRUK: the printer list loaded (PRNGETCONFIG).
void CZYT_PAR_DRUK();

}  // namespace hr
