// The PDF driver: a printer object that draws character-cell report text on A4 pages of a PDF file (libharu).
// Report text in the configured font (the built-in PDF fonts with the Windows-1250 encoding, or TrueType files),
// runs of box-drawing characters in a monospaced TrueType font of their own, line height = font size, density by
// horizontal scaling, JPEG and PNG pictures. The file is written when the driver is destroyed.
#pragma once

#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "printing/printer_object.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// The TrueType file the box characters are drawn in.
const std::string& box_font_file();
// Another file for it (tests); "" back to the default.
void set_box_font_file(std::string path);

// CNVRTSEMI: each of the 22 box characters (code page 852) to its letter A-V, any other character to "?".
std::string CNVRTSEMI(std::string_view cp852);
// The file name as the driver takes it: in the name part * ? / \ : " < > | become "_", "pdf" is the extension
// when there is none.
std::string clean_pdf_name(std::string_view name);

class TPDFDrvr : public PrinterObject {
public:
    explicit TPDFDrvr(std::string file_name = {});
    ~TPDFDrvr() override;

    // Create: false (with the reason shown) leaves nothing behind: no document, no file, items 4 and 17 and the
    // printer output as they were.
    bool Create(std::string file_name);
    // Destroy: the document saved (when anything was drawn) and freed, items 4 and 17, the folder and the printer
    // output given back.
    void Destroy();

    void NewPage();
    void EndPage();
    void NewLine();
    void Bold(int weight);
    double DblWidth(bool on);
    void UnderLine(bool) {}
    void Italic(bool on);
    bool SuperScript(bool on);
    bool SubScript(bool on);
    // The text in runs of box characters and of others (code page 852); a new line after it unless `no_new_line`.
    void WriteLn(std::string_view cp852, bool no_new_line = false);
    void TextOut(std::string_view cp852) { WriteLn(cp852, true); }
    void DrawImage(std::string_view file, double col, double row, double width_cols, double height_rows);
    void SetImage(std::string_view file, double col, double row, double width_cols, double height_rows,
                  bool every_page);
    // The current font at `size` (default the current size); returns the characters per inch of the font.
    double CharPInch(std::optional<double> size = {});
    void SetPrc(int row, int col);
    void SetLeftMargin(double points) { left_ = points; }
    void SetRightMargin(double points) { right_ = points; }
    void SetTopMargin(double points) { top_ = points; }
    void SetBottomMargin(double points) { bottom_ = points; }
    void SetLeftMarginMM(double mm) { left_ = mm * 72 / 25.4; }
    void SetRightMarginMM(double mm) { right_ = mm * 72 / 25.4; }
    void SetTopMarginMM(double mm) { top_ = mm * 72 / 25.4; }
    void SetBottomMarginMM(double mm) { bottom_ = mm * 72 / 25.4; }
    void SetColorFill(const rt::Value& red, const rt::Value& green, const rt::Value& blue);
    // A library result: the first failure is reported once with the call site.
    bool HPDFExec(unsigned long status, std::string_view routine,
                  std::source_location where = std::source_location::current());

    // PrinterObject
    bool create() override { return Create(file_); }
    void destroy() override;
    void start_doc(std::string_view) override {}
    void end_doc() override;
    void text_out(std::string_view text) override { TextOut(text); }
    void new_line() override { NewLine(); }
    void new_page() override;
    // The last column at the density now.
    int max_col() const override;
    int max_row() const override { return nMaxRow; }
    int char_set(std::optional<int> set = std::nullopt) override;
    std::string char_prn_width(int n) override;
    void set_font(const FontRequest& font) override;
    double density() const override { return nCharPInch / nFactorX; }
    void set_prc(int row, int col) override { SetPrc(row, col); }
    int prow() const override;
    int pcol() const override;
    bool is_std() const override { return false; }
    void draw_image(std::string_view file, double col, double row, double w, double h) override {
        DrawImage(file, col, row, w, h);
    }
    void set_image(std::string_view file, double col, double row, double w, double h, bool every) override {
        SetImage(file, col, row, w, h, every);
    }
    void bold(int weight) override { Bold(weight); }
    void italic(bool on) override { Italic(on); }
    double dbl_width(bool on) override { return DblWidth(on); }
    bool super_script(bool on) override { return SuperScript(on); }
    bool sub_script(bool on) override { return SubScript(on); }
    void fill_colour(double r, double g, double b) override;

    // State the tests and the configuration read.
    double nHeight = 0, nWidth = 0;
    int nRapWidth = 0;
    double nFontSize = 10, nFontWidth = 6, nCharPInch = 12, nFactorX = 1, nPixOnInch = 72, nSSFontSize = 0;
    unsigned long nError = 0;
    std::string PrinterName;
    std::string cFile;
    int nCharSet = 255;
    rt::Value nDefWidth;
    int nMaxCol = 0, nMaxRow = 0;
    bool lDblWidth = false, lSuperScript = false, lSubScript = false;
    int Orientation = 0;
    std::string cDir;
    rt::Value cOldPrn;
    std::string sTmpF;
    bool lError = false;
    struct Picture {
        std::string file;
        double col = 0, row = 0, width_cols = 0, height_rows = 0;
        bool every_page = false;
    };
    std::vector<Picture> aGraphBuff;

    double left_margin() const { return left_; }
    double top_margin() const { return top_; }
    // The current text position in points.
    double x() const { return x_; }
    double y() const { return y_; }
    double rise() const { return rise_; }
    bool is_bold() const;
    bool is_italic() const;
    // Pages so far.
    int pages() const { return pages_; }

private:
    struct Doc;
    void ShowText(std::string_view text, void* font, double scale, double advance);
    void fail(std::string_view message);
    void draw_pictures(bool every_page);
    void begin_text();
    void end_text();
    double cell_width() const { return nFontWidth * nFactorX; }
    // SuperScript/SubScript: `mine` switched, `other` switched off first, the text raised by `rise` of the size.
    bool script(bool on, bool& mine, bool& other, double rise);

    std::unique_ptr<Doc> doc_;
    std::string file_;
    double left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    double x_ = 0, y_ = 0, rise_ = 0;
    int pages_ = 0;
    bool in_text_ = false;
    bool drawn_ = false;  // text or a picture is on a page
    std::string old_print_file_;
};

// The driver while PDF output runs (nullptr for none).
std::shared_ptr<TPDFDrvr> GETPRNPDF();
bool ISPDF();
// The file of the last PDF document saved ("" when none since the last call): the print says where it went.
std::string take_saved_pdf();
// STARTTOPDF: the driver for the report (its name the file's, or the save dialog when it has none) becomes the
// current printer object, the routing's printer and its PDF output; false when it could not be made.
bool STARTTOPDF(std::string_view report);
// ENDTOPDF: the file saved, the previous printer object back, the routing cleared.
void ENDTOPDF();
// The default folder of PDF files (configuration item 29) in the system's form: a folder of Linux ("/home/jan/PDF",
// "~/PDF") that lies on a drive of the system becomes its drive path; any other text stays as it is. Nothing for a
// folder of Linux outside every drive, which the system cannot reach.
std::optional<std::string> pdf_folder(std::string_view folder);
// The default folder of PDF files when it is set and exists, in the system's form; "" otherwise.
std::string default_pdf_folder();
// The save dialog of PDF files, starting in the default folder; "" when none was chosen.
std::string GETPDFFILETOSAVE(std::string_view name);
// READTTF: the open dialog of TrueType files; a chosen file replaces `name` (true).
bool READTTF(std::string& name);
// PRNTOPDF: the report into a PDF file asked for, with the date format "yy-mm-dd" for the run.
bool PRNTOPDF(std::string_view report, bool no_run = false);
// PDF2FRM: the driver's character set to 255; whether a driver is active.
bool PDF2FRM();

}  // namespace hr
