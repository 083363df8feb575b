// The dialogs of the printer list ("Parametry wydruków") and of one configuration, with their value lists, the
// margin check and assistant, and the test report and test form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "printing/printers/printer_list.hpp"
#include "screen/forms/form_controls.hpp"

namespace hr {

// The value lists of the settings dialog.
DropList paper_form_list();       // the 66 paper forms, A4 is 9
DropList orientation_list();      // "Pionowo" .F., "Poziomo" .T.
DropList quality_list();          // 300, 600, 720, 1200
DropList windows_charset_list();  // the 20 character sets of the page printer's fonts
DropList dot_charset_list();      // 238, 255, 256, 257, 2
DropList pdf_font_list();         // the 14 built-in PDF fonts
// The name of a character set ("*****************" when unknown).
std::string charset_name(int set);

// WINFONTSLIST / WINOEMFONTSLIST: the monospaced fonts with the Polish letters the page printer selects under their
// name; one empty name (after the message) when none can be read.
std::vector<std::string> WINFONTSLIST(std::string_view printer, int char_set);
std::vector<std::string> WINOEMFONTSLIST(std::string_view printer);
// OKFONT: the page printer selects the font under that name.
bool OKFONT(std::string_view printer, std::string_view font);

// The computed page of a configuration on its page printer: {rows, columns}; {0, 0} when it cannot be opened.
std::pair<int, int> WINREFRESHFONT(const PrinterConfig& config);
// CHKMARGINS: the margins of the sides named ("L", "R", "T", "B") against the printable area; with `ask`, the
// question. False when the field is rejected ("Powrót"); "Domyślny" puts the printable area into items 23-26.
bool CHKMARGINS(PrinterConfig& config, std::string_view sides, bool ask, const PrinterConfig& before);
// The assistant's margin: CEILING(cells × cell size / dots per inch × 25.4).
int assistant_margin_mm(int cells, double cell_pixels, double dpi);

// WINPRNSET: the printer list dialog; 1 after "Zapisz", 2 after Esc, 0 after an action button.
int WINPRNSET(int mode = 1);
// WINPRNSSET: the dialog until a default printer exists; then the list saved and the default current.
void WINPRNSSET(int mode = 1);
// PRNSETCONFIG / SETUP: the printer list dialog in its full form.
void PRNSETCONFIG();
// WINPRNSETPARAM: the settings of the current configuration; false (the items given back) when cancelled.
bool WINPRNSETPARAM(int position, std::string_view name, int row);

// WINTSTRPT: the test page on the current configuration; WINTSTFRM: the test form.
void WINTSTRPT();
void WINTSTFRM();
// The test form "{frmtest" (a few lines with a field and control codes) written into the folder unless it has one;
// false when it could not be written.
bool write_test_form(const std::string& folder);
// WINTSTPRNWIDTH: the two ruler lines for `width` columns.
std::vector<std::string> WINTSTPRNWIDTH(int width);
// WINASSISTRPT: the margin assistant on the current configuration; true when the margins were taken.
bool WINASSISTRPT();

// The list dialog's actions.
void WINPRNFROMWIN();
void WINADDPRN();
void WINDELPRN();
// WINUPDATEPRN: the configuration edited back into its place; WINPRNCHNG: the entry at a position becomes the one
// edited; WINCLEARDEF: only the edited one keeps the default flag; WINCHNGSTD: its kind changed (character set 238
// for the page printer, 255 away from it; PDF fonts fitted); WINNEWPRNS: the devices not yet listed.
void update_current();
void switch_to(int position);
void clear_other_defaults();
void change_kind(int kind);
std::vector<std::string> new_devices();
// TSTDEVOUT: the current configuration's printer is installed (or a PDF emulator).
bool TSTDEVOUT();

}  // namespace hr
