// The names of the pseudo-devices of the printer list: the virtual printer and the PDF emulators (a PDF
// configuration's name is the emulator's followed by "-" and its identifier).
#pragma once

#include <string>
#include <string_view>

namespace hr {

std::string virtual_printer_name();  // "Drukarka wirtualna"
std::string pdf_emulator_name();     // "Emulator drukarki PDF"

// ISPRNPDF, ISVIRTUAL: the name starts with the PDF emulator's or the virtual printer's.
bool ISPRNPDF(std::string_view name);
bool ISVIRTUAL(std::string_view name);

}  // namespace hr
