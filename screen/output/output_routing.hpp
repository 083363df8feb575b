// Output routing: every screen and every report writes positioned text through these routines, so that the same
// drawing code goes to the screen, to the plain print device (a print file), to a printer object (GDI, raw
// dot-matrix or PDF) or to a spreadsheet driver (Excel, spreadsheet XML, CSV).
//
// Where output goes, first match wins:
//   1. the printer object: the device is "PRINTER" and a local printer is set; WINDEVOUT and FORMDEVOUT also go to
//      the PDF driver whenever PDF output runs, whatever the device;
//   2. the spreadsheet driver: one is set, it is not writing a line of its own, and the device is "PRINTER";
//   3. the runtime's output device (rt::output_device(): the screen, or the print file).
// Coordinates are screen coordinates, rows and columns from 0.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// A printer object as the routing sees it; the printing subsystem makes the GDI printer, the raw dot-matrix
// printer and the PDF driver answer these. It travels through expressions as an object value
// (SETLOCALPRINTER(oPrn)).
class PrinterOutput : public rt::Object {
public:
    // Text in code page 852: the printer converts it to its character set, cuts it at the printer control tokens,
    // writes the pieces and carries the tokens out.
    virtual void out(std::string_view cp852) = 0;
    // A value with a picture: a text value is converted to the printer's character set before the picture is
    // applied, other values are formatted and written as they are.
    virtual void out_pict(const rt::Value& value, std::string_view picture) = 0;
    // A form's text, already in the printer's character set: control tokens are carried out, nothing is converted.
    virtual void form_out(std::string_view text) = 0;
    // The current print position (rows and columns from 0).
    virtual int row() const = 0;
    virtual int col() const = 0;
    // Moves the print position without printing anything.
    virtual void set_pos(int row, int col) = 0;
    virtual void new_page() = 0;
    virtual void new_line() = 0;
};

// A spreadsheet driver as the routing sees it (Excel workbook, spreadsheet XML file, CSV file).
class SpreadsheetOutput {
public:
    virtual ~SpreadsheetOutput() = default;
    // One output item: drivers use only a row of cells (an array of code page 852 texts) and ignore the rest.
    virtual void cell_out(const rt::Value& value) = 0;
    // True while the driver writes a line of its own through the routing into the print file: that line must
    // reach the device, not come back as cells.
    virtual bool hidden() const { return false; }
    // True for the CSV driver: the column layout gives it its cells trimmed of blanks, the others padded.
    virtual bool trims_cells() const { return false; }
};

// The module's state: the local printer, the PDF driver while PDF output runs, and the spreadsheet driver.
class OutputRouting {
public:
    // SETLOCALPRINTER / GETLOCALPRINTER; nullptr for none.
    void set_local_printer(std::shared_ptr<PrinterOutput> printer) { local_ = std::move(printer); }
    const std::shared_ptr<PrinterOutput>& local_printer() const { return local_; }
    // Set by the PDF output for the length of its run, cleared (nullptr) at its end.
    void set_pdf_output(std::shared_ptr<PrinterOutput> pdf) { pdf_ = std::move(pdf); }
    const std::shared_ptr<PrinterOutput>& pdf_output() const { return pdf_; }
    // Set by a spreadsheet destination while its driver exists, cleared (nullptr) when it is destroyed.
    void set_spreadsheet(std::shared_ptr<SpreadsheetOutput> driver) { sheet_ = std::move(driver); }
    const std::shared_ptr<SpreadsheetOutput>& spreadsheet() const { return sheet_; }

    // The local printer when the device is "PRINTER"; nullptr otherwise.
    PrinterOutput* printer_in_use() const;
    // What WINDEVOUT and FORMDEVOUT write to: the printer in use, else the PDF driver while it runs.
    PrinterOutput* printer_for_text() const;
    // The spreadsheet driver when output goes to it (rule 2 above); nullptr otherwise.
    SpreadsheetOutput* spreadsheet_in_use() const;

private:
    std::shared_ptr<PrinterOutput> local_;
    std::shared_ptr<PrinterOutput> pdf_;
    std::shared_ptr<SpreadsheetOutput> sheet_;
};

// The one routing state of the program.
OutputRouting& output_routing();
// No printer object, no spreadsheet driver (a fresh process's state).
void reset_output_routing();

// The routines. Values of any type are written as DEVOUT writes them (rt::devout_text); a colour is a colour
// string, used only on the screen.
void WINDEVOUT(const rt::Value& value, std::string_view colour = {});
void WINDEVOUTPICT(const rt::Value& value, std::string_view picture, std::string_view colour = {});
// On the printer: a row above the printer's row starts a new page, else a column left of its column starts a new
// line; then the position is set.
void WINDEVPOS(int row, int col);
void WINSETPRC(int row, int col);
// nullopt (NIL) while a spreadsheet driver takes the output.
std::optional<int> WINPROW();
std::optional<int> WINPCOL();
void WINEJECT();
void FORMDEVOUT(const rt::Value& value, std::string_view colour = {});
void SETLOCALPRINTER(std::shared_ptr<PrinterOutput> printer);
std::shared_ptr<PrinterOutput> GETLOCALPRINTER();

// Registers WINDEVOUT, WINDEVOUTPICT, WINDEVPOS, WINSETPRC, WINPROW, WINPCOL, WINEJECT, FORMDEVOUT,
// SETLOCALPRINTER and GETLOCALPRINTER by name. Idempotent.
void register_output_functions(rt::FunctionRegistry& r);

}  // namespace hr
