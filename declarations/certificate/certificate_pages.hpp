// The work certificate on screen and on paper: SWIADPR checks the period, collects the content, shows the four
// pages of the official form's points for correction and prints the certificate from its form template; the
// archive copy and the duplicate printed from it.
#pragma once

#include <string>
#include <vector>

#include "declarations/certificate/certificate.hpp"
#include "runtime/console/console.hpp"

namespace hr {

// SWIADPR(from, to) for the current employee: an empty `from` makes a common certificate, an empty `to` is the
// dismissal date. False when refused, left or not printed.
bool SWIADPR(rt::Console& c, rt::Date from = {}, rt::Date to = {});

// The four pages over the certificate variables (PRIVATEs of the caller): true when the last page was left
// towards printing, false for Esc.
bool certificate_pages(rt::Console& c, const WorkCertificate& cert, const std::string& employee_name);

// SUMANIES(row, five day counts): "RAZEM: " and their sum (99999) and " dni" at column 42 of the row.
bool SUMANIES(rt::Console& c, int row, const std::vector<std::string>& days);

// ---- archive copies (archive_copies.cpp)

// The archive copy's file of an employee number and copy number: folder + "S_PRACY\" + number with blanks as "_"
// + the two digits + ".prn".
std::string archive_copy_name(const std::string& employee, int copy);
// The folder holding the copies (with its final "\"): "S_PRACY\" in the data set's "00_ZA2" folder.
std::string archive_folder();

// ZAPDUPSW: the archive copy of the current employee's certificate (the certificate variables visible). True when
// the copy was made and its number stored.
bool ZAPDUPSW();
// SWPRARCH: a duplicate printed from an archive copy of a dismissed employee.
void SWPRARCH(rt::Console& c);

// PRNDRVRLIST: the driver lines of PRINTERS.CFG of the install folder split into their fields.
std::vector<std::vector<std::string>> PRNDRVRLIST();
// The duplicate's note put into a copy's text: for the first driver whose reset (field 4) and new-page (field 6)
// codes both occur, the reset code's second occurrence becomes the new-line code (field 5) + "Duplikat wydano
// dnia " + date + the reset code. The text comes back unchanged when no driver fits.
std::string duplicate_note(const std::string& text, const std::vector<std::vector<std::string>>& drivers,
                           rt::Date issued);

}  // namespace hr
