// The spreadsheet destinations of the report menu ("Excel", "Zbiór XML", "Zbiór CSV"), the one driver that exists
// at a time, the export settings (the PUBLIC variables DODEXCOPEN ... DODASKFRM) and their dialog.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "printing/spreadsheet/drivers.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// The export settings as the PUBLIC variables hold them now (their start-up defaults where one is missing).
struct ExportSettings {
    bool excel_open = true;
    std::string excel_dir;
    bool xml_open = false;
    std::string xml_exe;
    std::string xml_par = "%F%";
    bool csv_comma = false;
    std::string calc_format = "yy-mm-dd";
    bool ask_format = true;
};
ExportSettings export_settings();

// The destinations; true when the report ran.
bool PRNTOXML(std::string_view report);
bool PRNTOCSV(std::string_view report);
bool PRNTOEXCEL(std::string_view report);

// One output item of the routing: a row of cells goes to the driver that exists, anything else is dropped.
void EXCELDEVOUT(const rt::Value& value);

// The date format for spreadsheet output (asked when DODASKFRM is on or DODCALCFRM empty); the previous format
// is returned. The answer is not stored.
std::string SETCALCDATE();
// The date format and century in force, given back at the end of a spreadsheet run.
class DateFormatKeeper {
public:
    DateFormatKeeper();
    ~DateFormatKeeper();
    DateFormatKeeper(const DateFormatKeeper&) = delete;
    DateFormatKeeper& operator=(const DateFormatKeeper&) = delete;

private:
    std::string format_;
    bool century_;
};

// Starts a program without a command processor and does not wait for it: the arguments are `params` split at
// blanks (a part in double quotes is one argument, without its quotes) with every "%F%" replaced by the file's
// Linux path. 0, or the error number when the program cannot be started.
int start_program(const std::string& program, const std::string& params, std::string_view file);
// OPENXML: the XML file opened with DODXMLEXE when DODXMLOPEN is on; a program that cannot be started is reported.
void OPENXML(std::string_view file);

// The save dialogs: the chosen file, "" when none.
std::string GETFILETOSAVE(std::string_view name);
std::string GETCSVFILETOSAVE(std::string_view name);
std::string GETXLSXFILETOSAVE(std::string_view name);

// SETCSVSEPARATOR: the separator of the next CSV file; returns the previous one.
std::string SETCSVSEPARATOR(std::optional<std::string> separator = {});

// The drivers that exist (nullptr for none).
std::shared_ptr<TXlsxDrvr> GETPRNEXCEL();
std::shared_ptr<TXMLDrvr> GETPRNXML();
std::shared_ptr<TCSVDrvr> GETPRNCSV();
bool ISEXCEL();
bool ISPUREEXCEL();
bool ISXML();
bool ISCSV();
bool ISACTIVEXML();
bool ISACTIVECSV();
// A driver takes the output now: the workbook exists, or the XML or CSV driver is active, and the device is
// "PRINTER".
bool ISPRNEXCEL();

// KELPPARSEXC: the export settings dialog; OK stores them (SAVEDODPAR).
void KELPPARSEXC();

// Writes rows of cells (code page 852) into a CSV file with the CSV driver (the separator asked as for a report);
// false when nothing was written.
bool write_csv_rows(const std::string& file, const rt::Value& rows);

}  // namespace hr
