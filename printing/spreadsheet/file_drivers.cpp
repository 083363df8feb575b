/*
 * Writes report rows as an XML spreadsheet or as CSV by sending the text through the program's
 * printer device, which is pointed at the output file for the time of the run. Create opens the
 * file and makes the driver ready, cell_out turns an array into a row that passes through the
 * shared WriteLn, and Destroy ends the file and restores the earlier printer file. Writing before
 * Create or after Destroy only shows an alert. The first write error is kept in error_ and
 * silences the writes after it.
 */
#include "printing/spreadsheet/cells.hpp"
#include "printing/spreadsheet/drivers.hpp"
#include "printing/spreadsheet/spreadsheet_output.hpp"

#include "common/alert_hook.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

void tell(std::string_view text) { show_alert(text); }

// CSV cells leave in Windows-1250; the XML driver converts to UTF-8 instead.
std::string to_win1250(std::string_view cp852) {
    return rt::convert(cp852, rt::CodePage::Cp852, rt::CodePage::Cp1250, '?', nullptr);
}

// The texts of a row of cells; nothing for any other value.
std::optional<std::vector<std::string>> row_cells(const Value& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> cells;
    for (const Value& v : value.array_items()) cells.push_back(v.is_text() ? v.text() : rt::devout_text(v));
    return cells;
}

}  // namespace

// ---- the printer output

bool PrintFileDriver::open_output(std::string file) {
    file = std::string(rt::fmt::alltrim(file));
    if (file.empty()) {
        tell("Nieokreślono zbioru wyjściowego"_cp);
        return false;
    }
    std::error_code ec;
    // Creating the file shows whether it can be written before the device is touched; an old file
    // of that name is replaced. The result is not kept, as the device gets only the name.
    rt::fs::open_file(file, rt::fs::Access::write, rt::fs::Disposition::create_always, ec);
    if (ec) {
        tell("Brak dostępu do zbioru: "_cp + file + ";" + dos_error_text(rt::fs::dos_code(ec)));
        return false;
    }
    rt::OutputDevice& d = rt::output_device();
    old_print_file_ = d.printer_file();
    d.set_printer_file(file);
    file_ = std::move(file);
    return true;
}

// The driver's file is closed before the earlier one is set again; if there was none, nothing is
// set.
void PrintFileDriver::close_output() {
    rt::OutputDevice& d = rt::output_device();
    d.close_printer_file();
    if (!old_print_file_.empty()) d.set_printer_file(old_print_file_, true);
    old_print_file_.clear();
}

// Alerts on each refused call, which is why Destroy tests init_ itself and stays silent on a
// driver that is not open.
bool PrintFileDriver::ready() const {
    if (!init_) tell(not_ready_text());
    return init_;
}

// Sends one block of text, which may hold several lines like the XML header, at column 0 of the
// next row_; so row_ counts blocks, not lines of the file.
void PrintFileDriver::WriteLn(std::string_view lines) {
    if (!ready() || !error_.empty()) return;
    rt::OutputDevice& d = rt::output_device();
    const std::string old_device = d.set_device("PRINTER");
    ++row_;
    d.setprc(row_, 0);
    // Declared outside the try, so its destructor runs after the catch block: the device is still
    // PRINTER while the broken file is abandoned, and hide_ and the old device are put back on
    // every way out.
    struct Show {
        bool& hide;
        rt::OutputDevice& d;
        std::string device;
        ~Show() {
            hide = false;
            d.set_device(device);
        }
    } show{hide_, d, old_device};
    hide_ = true;
    // The device's own box offers a retry and another print file, which mean nothing to a spreadsheet: the cause
    // is said once, when the report is done.
    try {
        rt::ProtectedSection quiet;
        WINDEVOUT(Value(std::string(lines)));
    } catch (const rt::Error& e) {
        if (d.has_printer_file()) d.abandon_printer_file();  // what was written of the file goes
        const std::string why = sheet_file_error_text(e.info().os_code);
        error_ = "Nie można zapisać zbioru: "_cp + file_ + (why.empty() ? std::string() : ";" + why) +
                 ";Niepełny zbiór został usunięty."_cp;
    }
}

// ---- XML

TXMLDrvr::~TXMLDrvr() {
    try {
        Destroy();
    } catch (...) {}
}

std::string TXMLDrvr::header() {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
           "<?mso-application progId=\"Excel.Sheet\" ?>\r\n"
           "<Workbook\r\n"
           "xmlns:c=\"urn:schemas-microsoft-com:office:component:spreadsheet\"\r\n"
           "xmlns:html=\"http://www.w3.org/TR/REC-html40\"\r\n"
           "xmlns:o=\"urn:schemas-microsoft-com:office:office\"\r\n"
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
           "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
           "xmlns:x2=\"http://schemas.microsoft.com/office/excel/2003/xml\"\r\n"
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
           "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">\r\n"
           "<OfficeDocumentSettings xmlns=\"urn:schemas-microsoft-com:office:office\" />\r\n"
           "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\" />\r\n"
           "<ss:Worksheet ss:Name=\"Arkusz1\">\r\n"
           "<Table ss:StyleID=\"ta1\">\r\n";
}

std::string TXMLDrvr::closing() { return "</Table>\r\n</ss:Worksheet>\r\n</Workbook>\r\n"; }

std::string TXMLDrvr::not_ready_text() const { return "Obiekt XML nie został zainicjowany"_cp; }

void TXMLDrvr::TmpAlert() const { tell(not_ready_text()); }

bool TXMLDrvr::Create(std::string file) {
    if (!open_output(std::move(file))) return false;
    // Must come before the header, which WriteLn would refuse otherwise.
    init_ = true;
    WriteLn(header());
    NewRow();
    return true;
}

// The last row and the closing tags need init_ still true, so it is cleared only after them. A
// second call returns at the first test, so the destructor may repeat it.
void TXMLDrvr::Destroy() {
    if (!init_) return;
    EndRow();
    WriteLn(closing());
    init_ = false;
    close_output();
}

// Replaces whatever row_text_ holds, so an open row has to be ended by EndRow first or its cells
// are lost.
void TXMLDrvr::NewRow() {
    if (!ready()) return;
    row_text_ = "<Row ss:AutoFitHeight=\"0\" ss:Height=\"12.8409\">\r\n";
    open_row_ = true;
}

void TXMLDrvr::EndRow() {
    if (!ready()) return;
    if (!open_row_) return;
    row_text_ += "</Row>\r\n";
    open_row_ = false;
    WriteLn(row_text_);
    row_text_.clear();
}

void TXMLDrvr::SetCell(std::string_view cp852) {
    if (!ready()) return;
    if (!open_row_) NewRow();
    row_text_ += xml_cell(rt::cp852_to_utf8(cp852));
}

// Leaves a fresh row open behind each array, which Destroy ends: two arrays give three Row
// elements, the last without cells.
void TXMLDrvr::cell_out(const Value& value) {
    std::optional<std::vector<std::string>> cells = row_cells(value);
    if (!cells) return;
    for (const std::string& c : *cells) SetCell(c);
    EndRow();
    NewRow();
}

// ---- CSV

TCSVDrvr::~TCSVDrvr() {
    try {
        Destroy();
    } catch (...) {}
}

std::string TCSVDrvr::not_ready_text() const { return "Obiekt CSV nie został zainicjowany"_cp; }

void TCSVDrvr::TmpAlert() const { tell(not_ready_text()); }

// Without a console, or on any answer but 1, the driver is refused; Create asks before
// open_output, so the chosen file is then untouched. An accepted character is also stored for the
// next CSV driver.
bool TCSVDrvr::ReadSeparator() {
    Value sep(std::string(1, separator_));
    AlertArgs a;
    a.message = "Separator";
    a.fields = {ALERTGET(rt::GetSetBlock::of(sep), "CSVSEP", "X", {}, {}, "Wybierz separator: "_cp)};
    if (!rt::has_console() || MYALERT(rt::console(), a) != 1) {
        tell("Rezygnacja"_cp);
        return false;
    }
    if (sep.is_text() && !sep.text().empty()) separator_ = sep.text().front();
    SETCSVSEPARATOR(std::string(1, separator_));
    return true;
}

bool TCSVDrvr::Create(std::string file, bool ask_separator) {
    if (ask_separator && !ReadSeparator()) return false;
    if (!open_output(std::move(file))) return false;
    init_ = true;
    return true;
}

void TCSVDrvr::Destroy() {
    if (!init_) return;
    init_ = false;
    close_output();
}

void TCSVDrvr::SetCell(std::string_view cp852) {
    if (!ready()) return;
    cells_.push_back(csv_cell(to_win1250(cp852), separator_, decimal_comma_));
}

// Cells holding a, b and c with the separator ; become a;b;c and a line end; with no cells only
// the line end is written.
void TCSVDrvr::WriteRow() {
    if (!ready()) return;
    std::string line;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (i) line += separator_;
        line += cells_[i];
    }
    cells_.clear();
    WriteLn(line + "\r\n");
}

void TCSVDrvr::cell_out(const Value& value) {
    std::optional<std::vector<std::string>> cells = row_cells(value);
    if (!cells) return;
    for (const std::string& c : *cells) SetCell(c);
    WriteRow();
}

}  // namespace hr
