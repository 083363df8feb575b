// The emission of a document from a form template (code, title), which the declarations own above the employee
// registers: installed when their functions are registered; the registers start a document through it.
#pragma once

#include <functional>
#include <string>

#include "runtime/console/console.hpp"

namespace hr {

using DocumentEmission = std::function<bool(rt::Console& c, const std::string& code, const std::string& title)>;

// Installs the emission; gives back the one it replaces.
DocumentEmission set_document_emission(DocumentEmission emission);
// The document emitted: true once a full document or its data went out. Without an emission installed "Ta funkcja
// nie jest jeszcze dostępna" and false.
bool emit_document(rt::Console& c, const std::string& code, const std::string& title);

}  // namespace hr
