// Opening and closing the printer object of the current configuration (WININITPRN, WINENDPRN): the page printer
// for kind 0, the raw dot-matrix printer for kind 1 and the PDF driver for kind 2 (reached by name).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "printing/printer_object.hpp"

namespace hr {

// Makes the raw printer object for a printer name (not opened yet); unset: the raw printer of printers/.
using RawPrinterMaker = std::function<std::shared_ptr<PrinterObject>(const std::string& printer_name)>;
void set_raw_printer_maker(RawPrinterMaker maker);

// WININITPRN: true when an object is open and current (and the routing's printer).
bool open_printer(std::string_view report);
// WINENDPRN.
void close_printer();

}  // namespace hr
