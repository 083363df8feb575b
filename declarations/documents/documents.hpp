// HR documents printed from form templates: a document dialog fills PRIVATE document variables, then DRUK_DOK asks
// how much of the document to emit, finds the template of the document code in the form catalogue (FORMUL) and
// hands the print to the report destination menu, whose print hook prints the form (print_form_code). The form
// printer reads the document variables by name in the template's field expressions.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// A document code with the title of its emission question and the data-set class of its forms folder ("" when the
// caller chooses: the personal-data notice).
struct DocumentKind {
    std::string code;
    std::string title;
    std::string forms_class;
};
const std::vector<DocumentKind>& document_kinds();

// The forms folder of the personnel ("ZR_FKA") or the payroll forms ("ZR_FPL") with its final "\"; "" when the
// data set has none.
std::string forms_folder(bool payroll_forms);

// Whether a template file name from the catalogue (PLIKF, trimmed) stays inside the forms folder: no "\", "/", ":"
// or "..", and not empty.
bool safe_template_name(std::string_view name);

// NAZWAPLIKU(folder, code, payroll forms): the template file folder + "{" + PLIKF + ".dbf" of the code's catalogue
// row (catalogue order 2, or 4 for payroll forms; the catalogue opened for the look-up when it is not open): one
// row is taken at once, several are offered as "Wybierz właściwy formularz:" by name. "" when none was chosen;
// "Brak formularzy do wyboru" when the code has none.
std::string NAZWAPLIKU(const std::string& folder, const std::string& code, bool payroll_forms);
// NAZWADOK(file): the template path without the "{" and the ".dbf" (what W_FORM and print_form_code take).
std::string NAZWADOK(const std::string& file);

// Where an emission goes: by default the print and preview hooks print the form (print_form_code(print code, preview,
// document)) and the destination menu runs; true when a destination ran. Tests put their own in; returns the previous
// one.
using DocumentDestination = std::function<bool(const std::string& print_code, const rt::Value& document)>;
DocumentDestination set_document_destination(DocumentDestination d);

// DRUK_DOK(code, title, @printed, payroll forms): the emission loop of a document; true once a full document or
// the data were emitted.
bool DRUK_DOK(rt::Console& c, const std::string& code, const std::string& title, bool payroll_forms = false);

}  // namespace hr
