// Form templates and form printing: W_FORM prints one template filled from the caller's current record (or from
// the template's own data tables) on the current printer, the print file or the PDF driver.
//
// A template N in folder F is "{N.dbf" (the lines, opened as FORM_IN), "{N.mem" (the settings, restored into
// PRIVATEs of W_FORM) and optionally "[N.DBF" with "[N.ntx" (the pictures, table 248). The files come from a
// shared folder any station can write: field expressions, evaluated pictures, relation keys and macros in them are
// compiled in the report mode (pure functions and report look-ups only); a refused or failing field prints its own
// text, and the bottom line names the template and what was refused once the print is done.
#pragma once

#include <string>
#include <string_view>

#include "runtime/xbase/error.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// W_FORM(path, recordKey, keepPrinter, documentName): path is the template's path without the "{" (folder and
// name). A printer object already open (the destination "Drukarka" opened it) takes the form, a new page when it
// printed before; otherwise one is opened only when the output goes to the printer itself, and a print file takes
// the form as text. Every way out closes what it opened, the printer object included, and gives the printer items
// and the output back. False when nothing was printed (the template missing or unreadable, its own data missing,
// the printer refused), with the reason said.
// Why a text of a template or a report formula gave no value, as the clerk reads it ("nieznana funkcja FIELDPOS").
std::string formula_failure_reason(const rt::ErrorInfo& e);

bool W_FORM(const rt::Value& path, const rt::Value& record_key = {}, const rt::Value& keep_printer = {},
            const rt::Value& document_name = {});

// The page loop over the form lines (work area of FORM_IN); false when interrupted or refused.
bool WYDRFOR();
// Page head, one form line, page end.
void WNAGFR();
void WLINFR();
void WSTOPAFR();

// OTWZB(file, alias, exclusive): opens a table in the current work area, asking whether to try again while it
// cannot be opened.
bool OTWZB(const std::string& file, const std::string& alias, bool exclusive);
// NAMEFOR(name): the document name the page loop starts; NIL keeps it. Returns the previous one.
std::string NAMEFOR(const rt::Value& name = {});
// GRAPHINIT: the template's pictures handed to the printer object.
void GRAPHINIT();
// FRMWININITPRN(documentName): the printer object opened for forms (character set 255, the form font).
bool FRMWININITPRN(const std::string& document_name);

// W_FORM1: the emission mode S_PCH taken from a caller's S_PCH1 when one exists.
void W_FORM1();

// Dormant template readers.
// GETDEFHEADER(path): the template's lines filled with the fields, control codes as stored.
rt::Value GETDEFHEADER(const rt::Value& path);
// READFORM(folder, mask): the 8-character template name chosen (without its leading marker), "" for none.
std::string READFORM(const std::string& folder, const std::string& mask);
// GRAPHPRINT(row, count, underText): the pictures whose top row lies within the rows drawn on the printer object.
void GRAPHPRINT(int row, int count, bool under_text);

// The form printer's module state back to a fresh process's.
void reset_form_print();

}  // namespace hr
