// The spreadsheet drivers: the XML spreadsheet file (TXMLDrvr), the CSV file (TCSVDrvr) and the .xlsx workbook
// (TXlsxDrvr, in place of the automation of the desktop spreadsheet). While one exists it is the output routing's
// spreadsheet driver and takes the rows of cells a report sends; text lines of the report never reach it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"
#include "screen/output/output_routing.hpp"

namespace hr {

// The XML and CSV drivers write their file as the runtime's printer output, a line at a time (WriteLn).
class PrintFileDriver : public SpreadsheetOutput {
public:
    bool hidden() const override { return hide_; }
    bool initialised() const { return init_; }
    const std::string& file_name() const { return file_; }
    // Lines (each ending CR LF) written into the printer output with the device "PRINTER" and the driver hidden.
    // A write that fails (a full disk) removes the file, ends the writing and leaves the cause in error().
    void WriteLn(std::string_view lines);
    int current_row() const { return row_; }
    // Why the file could not be written, in Polish (code page 852); "" while it is being written whole.
    const std::string& error() const { return error_; }

protected:
    // Opens the file as the printer output (emptied); false with "Brak dostępu do zbioru: ..." or
    // "Nieokreślono zbioru wyjściowego".
    bool open_output(std::string file);
    // Closes it and gives the previous printer output back.
    void close_output();
    // "Obiekt ... nie został zainicjowany" when not initialised; true when it is.
    bool ready() const;
    virtual std::string not_ready_text() const = 0;

    bool init_ = false;

private:
    std::string file_;
    std::string old_print_file_;
    std::string error_;
    bool hide_ = false;
    int row_ = 1;
};

class TXMLDrvr : public PrintFileDriver {
public:
    ~TXMLDrvr() override;
    // The file with its header and the first row opened.
    bool Create(std::string file);
    // The open row and the closing lines; the file closed.
    void Destroy();
    // A cell of the open row (code page 852).
    void SetCell(std::string_view cp852);
    void NewRow();
    void EndRow();
    void TmpAlert() const;
    void cell_out(const rt::Value& value) override;

    // The fifteen header lines and the closing lines.
    static std::string header();
    static std::string closing();

private:
    std::string not_ready_text() const override;
    std::string row_text_;
    bool open_row_ = false;
};

class TCSVDrvr : public PrintFileDriver {
public:
    explicit TCSVDrvr(char separator = ',', bool decimal_comma = false)
        : separator_(separator), decimal_comma_(decimal_comma) {}
    ~TCSVDrvr() override;
    // The separator form first ("Rezygnacja" on Esc), then the file; false when there is no driver.
    bool Create(std::string file, bool ask_separator = true);
    void Destroy();
    void SetCell(std::string_view cp852);
    // The cells of the current row as one line.
    void WriteRow();
    void TmpAlert() const;
    // The form "Separator"; false on Esc. The choice is kept for the next CSV file.
    bool ReadSeparator();
    char separator() const { return separator_; }
    void cell_out(const rt::Value& value) override;
    bool trims_cells() const override { return true; }

private:
    std::string not_ready_text() const override;
    char separator_;
    bool decimal_comma_;
    std::vector<std::string> cells_;
};

class TXlsxDrvr : public SpreadsheetOutput {
public:
    TXlsxDrvr();
    ~TXlsxDrvr() override;
    // A workbook of one sheet for the file (written when closed); false with the cause in error(). What the
    // library writes on stderr goes to the log file "xlsxwriter.log" of the current folder, never on the screen.
    bool Create(const std::string& file);
    // The cell at (row, col), from 1; code page 852.
    void SetCell(int row, int col, std::string_view cp852);
    // Writes the workbook; false with the cause in error() (and no file left behind).
    bool Close();
    // The cause of a failure in Polish (code page 852), with the system's text of the error that caused it.
    const std::string& error() const { return error_; }
    int row() const { return row_; }
    void cell_out(const rt::Value& value) override;

    std::string cFont = "Arial";
    int iSize = 12;

private:
    struct Book;
    std::unique_ptr<Book> book_;
    std::string error_;
    std::string file_;
    int row_ = 1;
};

// The Polish text of a libxlsxwriter error code, with the file and the system's text of `os_error` (errno).
std::string workbook_error_text(int error, int os_error, const std::string& file);
// The system's text of a file error of a spreadsheet file ("" for none): a full disk said as the other boxes say it.
std::string sheet_file_error_text(int dos_code);

}  // namespace hr
