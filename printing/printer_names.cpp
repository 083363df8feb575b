/*
 * Compares by prefix, case and all, so "Emulator drukarki PDF-3" counts as the PDF emulator just
 * as the bare name does.
 */
#include "printing/printer_names.hpp"

namespace hr {

std::string virtual_printer_name() { return "Drukarka wirtualna"; }
std::string pdf_emulator_name() { return "Emulator drukarki PDF"; }

bool ISPRNPDF(std::string_view name) { return name.starts_with(pdf_emulator_name()); }
bool ISVIRTUAL(std::string_view name) { return name.starts_with(virtual_printer_name()); }

}  // namespace hr
