// The printer module's state: the current printer configuration (29 items), the current printer code table (the
// token table of object printers, or the file table while output goes to a print file), the current printer object
// and its name. The printer objects themselves (GDI, raw dot-matrix, PDF) and the user's printer list come through
// the services of printer_services.hpp.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printing/printer_object.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// Items of the configuration the run reads by number.
namespace prn {
inline constexpr int kDevice = 1, kDriver = 2, kLines = 3, kWidth = 4, kAutoFeed = 5, kEject = 6, kCodesOn = 7,
                     kName = 11, kFont = 13, kCharSet = 14, kPoints = 15, kCpi = 16, kPrinting = 17, kPaper = 18,
                     kLandscape = 19, kQuality = 20, kFormFont = 21, kKind = 22, kLeftMargin = 23, kRightMargin = 24,
                     kTopMargin = 25, kBottomMargin = 26;
// Kinds of configuration (item 22).
inline constexpr int kKindStd = 0, kKindRaw = 1, kKindPdf = 2;
inline constexpr int kConfigItems = 29;
// Codes of the code tables.
inline constexpr int kNewLine = 5, kNewPage = 6;
}  // namespace prn

class PrinterModule {
public:
    PrinterModule();

    // The configuration with the defaults of a fresh start.
    static std::vector<rt::Value> default_config();
    // A record read from storage: extended with the defaults up to 29 items.
    static std::vector<rt::Value> extend_config(std::vector<rt::Value> record);
    static std::vector<rt::Value> token_table();
    static std::vector<rt::Value> file_table();
    // The labels of codes 5 to 30 of the token table ("Zmiana wiersza" ...), for the code chooser.
    static std::vector<std::string> token_labels();

    std::vector<rt::Value>& config() { return config_; }
    std::vector<rt::Value>& codes() { return codes_; }
    bool file_codes() const { return file_codes_; }
    // The labels of the current code table's codes from 5 on (a raw printer's driver has its own).
    std::vector<std::string>& code_labels() { return labels_; }

    // Item n (1-based); NIL beyond the record.
    const rt::Value& item(int n) const;
    void set_item(int n, rt::Value v);
    int lines_per_page() const;
    int page_width() const;
    bool auto_feed() const;
    int kind() const;

    // The code of the current table by the item-7 rule (PRNPARGET).
    std::string code(int n) const;

    void use_file_codes();
    void use_token_codes();

    const std::shared_ptr<PrinterObject>& printer() const { return printer_; }
    // Makes an object current and hands it to the output routing (nullptr: none).
    void set_printer(std::shared_ptr<PrinterObject> p);
    // Replaces the current object without touching the routing; returns the previous one.
    std::shared_ptr<PrinterObject> swap_printer(std::shared_ptr<PrinterObject> p);
    const std::string& printer_name() const { return printer_name_; }
    void set_printer_name(std::string name) { printer_name_ = std::move(name); }

    // One-document mode keeps one page-printer document open across several runs, so they come out as one job.
    bool one_document() const { return one_document_; }
    void set_one_document(bool on) { one_document_ = on; }
    // The page printer one-document mode keeps between runs.
    std::shared_ptr<PrinterObject>& kept_printer() { return kept_; }

    // The page width in inches: item 4 / item 16, truncated to one decimal (0 when either is not positive).
    double page_inches() const;

private:
    std::vector<rt::Value> config_;
    std::vector<rt::Value> codes_;
    std::vector<std::string> labels_;
    bool file_codes_ = false;
    std::shared_ptr<PrinterObject> printer_;
    std::string printer_name_;
    bool one_document_ = false;
    std::shared_ptr<PrinterObject> kept_;
};

PrinterModule& printer_module();
void reset_printer_module();

// PRNCONFGET(n[, value]): item n ("" beyond the record); with a value the item is set and the old one returned.
rt::Value PRNCONFGET(int n, std::optional<rt::Value> value = {});
// PRNPARGET(n[, value]): entry n of the current code table; entries 1, 5 and 6 always, the others only while item 7
// is true; "" beyond the table. A value sets the entry and the old one is returned.
rt::Value PRNPARGET(const rt::Value& n, std::optional<rt::Value> value = {});
// The file table or the token table becomes the current code table.
void WINCHNG2FILE();
void WINCHNG2PRN();
std::shared_ptr<PrinterObject> GETDEFPRINTER();
std::string GETDEFPRINTERNAME();
// Makes `object` the current printer object; returns the previous one.
std::shared_ptr<PrinterObject> SETOBJPRINTER(std::shared_ptr<PrinterObject> object);
double GETLENPAGEINCH();
// Configuration items 3 and 4.
rt::Value PRNLENGTHPRN();
rt::Value PRNWIDTHPRN();
void STARTPRINTDOC(std::string_view name);
void ENDPRINTDOC();
// The density code for an n-character line; "" for a print file and for spreadsheets.
std::string PRNWIDTH(int n);
// "~~W" + the density that fits n characters on a page `inches` wide, when n is above `width` (n capped at three
// times `width`); "" otherwise and for a page width of 0.
std::string density_for_width(int n, int width, double inches);
// The longest line in characters the current printer can print.
int PRNWIDMAX();
// A page break during a run: the printer object's new page when one is open, else code 6 and the position row 1.
void new_report_page();

}  // namespace hr
