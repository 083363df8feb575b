/*
 * Draws code page 852 report text and pictures on A4 pages through libharu and saves them as one
 * PDF file. Create picks the file name, diverts the printer output to a scratch file, loads the
 * fonts and opens the first page. WriteLn then cuts each text into runs and passes them to
 * ShowText, which places every run at the current point position and moves it on. Font size,
 * character width and the horizontal factor are shared by the text, position and picture methods,
 * so a change to one moves them all. Destroy saves the document and puts back the printer settings
 * Create changed, so each successful Create needs it.
 */
#include "printing/pdf/pdf_driver.hpp"

#include <hpdf.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <utility>

#include "common/alert_hook.hpp"
#include "common/error_texts.hpp"
#include "printing/page_composer.hpp"
#include "printing/printer_module.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/error.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/fs/permissions.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

constexpr const char* kDefaultBoxFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// State of the whole process rather than of one driver, so it outlives the driver that wrote it.
struct PdfModule {
    std::string box_font;
    // Scratch printer outputs made by this process, for unique names.
    unsigned scratch_count = 0;
    // The last document saved, until the print's caller says where it went.
    std::string saved;
};

PdfModule& module() {
    static PdfModule m;
    return m;
}

const rt::StateReset pdf_module_reset("printing: PDF driver module", [] { module() = PdfModule{}; });

// The 22 box characters of code page 852, in the order of the letters A to V.
const std::string& box_chars() {
    // The order is the code itself: a character's index is its letter's distance from A, so "│" is
    // A, "┤" is B and "┌", the 22nd, is V. Moving one character changes what CNVRTSEMI returns.
    static const std::string s = "│┤╣║╗╝┐└┴┬├─┼╚╔╩╦╠═╬┘┌"_cp;
    return s;
}

// The box characters and the other characters Windows-1250 lacks (blocks, the square) are drawn in the box font.
bool is_box(char c) { return font_char(rt::cp852_to_unicode(static_cast<unsigned char>(c))).koi8; }

// A run of box characters as the box font's KOI8-R bytes.
std::string box_bytes(std::string_view cp852) {
    std::string out;
    out.reserve(cp852.size());
    for (char c : cp852) out += static_cast<char>(font_char(rt::cp852_to_unicode(static_cast<unsigned char>(c))).byte);
    return out;
}

void tell(std::string_view text) { show_alert(text); }

Value item(int n) { return printer_module().item(n); }

std::string upper_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

std::string number_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

// Libharu calls this on every error. It does nothing, so the failing call simply returns its
// status or a null handle, and the callers here check that.
void on_error(HPDF_STATUS, HPDF_STATUS, void*) {}

}  // namespace

const std::string& box_font_file() {
    PdfModule& m = module();
    // An empty path means the default, which is why a reset module or set_box_font_file("") brings
    // the default font back at the next call.
    if (m.box_font.empty()) m.box_font = kDefaultBoxFont;
    return m.box_font;
}

void set_box_font_file(std::string path) { module().box_font = std::move(path); }

// Hands the name out once: the exchange leaves "" behind, so a second call does not announce the
// same file again.
std::string take_saved_pdf() { return std::exchange(module().saved, std::string()); }

std::string CNVRTSEMI(std::string_view cp852) {
    std::string out;
    out.reserve(cp852.size());
    for (char c : cp852) {
        // The index is 0 to 21, so the sum stays within A to V.
        const std::size_t at = box_chars().find(c);
        out += at == std::string::npos ? '?' : static_cast<char>('A' + at);
    }
    return out;
}

// Splits off the folder and cleans only the part after it. "C:\out\a/b" becomes "C:\out\a_b.pdf",
// and "x.txt" keeps its own extension.
std::string clean_pdf_name(std::string_view name_in) {
    const std::string name(rt::fmt::alltrim(name_in));
    std::size_t cut = name.rfind('\\');
    // Without a backslash a drive letter still counts as the folder: "D:list" gives "D:" and
    // "list.pdf". In "ab:c" the colon is no drive mark and becomes "_".
    if (cut == std::string::npos && name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        cut = 1;
    const std::string folder = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
    std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
    // A name that is only a folder comes back trimmed and otherwise as given, with no file name
    // made up for it.
    if (base.empty()) return name;
    for (char& c : base)
        if (std::string_view("*?/\\:\"<>|").find(c) != std::string_view::npos) c = '_';
    const std::size_t dot = base.rfind('.');
    // A name ending in a dot gets only the letters: "list." becomes "list.pdf", not "list..pdf".
    if (dot == std::string::npos || dot + 1 == base.size()) base += dot == std::string::npos ? ".pdf" : "pdf";
    return folder + base;
}

// The libharu handles, kept here so that the header needs no libharu types. Pages and fonts belong
// to the document and end with HPDF_Free, so none of them may be used after doc_ is reset.
struct TPDFDrvr::Doc {
    HPDF_Doc pdf = nullptr;
    HPDF_Page page = nullptr;
    HPDF_Font box = nullptr, font = nullptr, bold = nullptr, italic = nullptr, normal = nullptr;
    // What the page has set now, so runs in the same font set it once.
    HPDF_Font page_font = nullptr;
    // The size that goes with page_font; ShowText compares both before it leaves out the font
    // call.
    double page_size = 0;
    double box_advance = 0.6;  // of the box font at size 1
    ~Doc() {
        if (pdf) HPDF_Free(pdf);
    }
};

TPDFDrvr::TPDFDrvr(std::string file_name) : file_(std::move(file_name)) {}

// An exception leaving a destructor would end the program, so it stops here. After an earlier
// Destroy this finds no document and does nothing.
TPDFDrvr::~TPDFDrvr() {
    try {
        Destroy();
    } catch (...) {}
}

// Turns a library status into true or false. nError keeps the latest failure, while lError lets
// only the first one reach the user, so a broken page does not raise an alert for every run of
// text.
bool TPDFDrvr::HPDFExec(unsigned long status, std::string_view routine, std::source_location where) {
    if (status == HPDF_OK) return true;
    nError = status;
    // Libharu keeps an error in the document and refuses later calls until it is reset.
    if (doc_ && doc_->pdf) HPDF_ResetError(doc_->pdf);
    if (!lError) {
        lError = true;
        std::string caller = where.function_name();
        // The compiler's function name carries return type and parameters: "void
        // hr::TPDFDrvr::NewPage()" is cut at the bracket and then after the last blank, leaving
        // "hr::TPDFDrvr::NewPage".
        if (const std::size_t paren = caller.find('('); paren != std::string::npos) caller.resize(paren);
        if (const std::size_t blank = caller.rfind(' '); blank != std::string::npos) caller.erase(0, blank + 1);
        tell("Błąd wykonania : "_cp + number_text(static_cast<double>(status)) + ";(" + caller + "/" +
             std::string(routine) + "->" + std::to_string(where.line()) + ")");
    }
    return false;
}

// Undoes a Create that stopped halfway. Each step is guarded by the value Create saved for it, so
// only what was already changed is put back.
void TPDFDrvr::fail(std::string_view message) {
    tell(message);
    doc_.reset();
    rt::OutputDevice& d = rt::output_device();
    if (!sTmpF.empty()) {
        // The scratch file is closed before it is erased, and the earlier printer file is opened
        // again in append mode or left out when there was none.
        d.close_printer_file();
        if (!old_print_file_.empty()) d.set_printer_file(old_print_file_, true);
        std::error_code ec;
        rt::fs::erase_file(sTmpF, ec);
        sTmpF.clear();
    }
    if (!nDefWidth.is_nil()) PRNCONFGET(prn::kWidth, nDefWidth);
    if (!cOldPrn.is_nil()) PRNCONFGET(prn::kPrinting, cOldPrn);
    nDefWidth = Value();
    cOldPrn = Value();
    if (!cDir.empty()) {
        std::error_code ec;
        rt::fs::change_dir(cDir, ec);
    }
}

// Builds the driver in an order that matters: name and font settings are checked first, while a
// plain return is enough. Once the printing item is set, every failure has to go through fail() to
// restore it.
bool TPDFDrvr::Create(std::string file_name) {
    PrinterName = item(prn::kName).is_text() ? item(prn::kName).text() : std::string();
    if (rt::fmt::alltrim(file_name).empty()) file_name = GETPDFFILETOSAVE("");
    if (rt::fmt::alltrim(file_name).empty()) return false;
    cFile = clean_pdf_name(file_name);
    // A document named without a folder (a report's, a form's) goes into the default folder of PDF files.
    const bool named_by_report = cFile.find_first_of("\\:") == std::string::npos;
    if (named_by_report)
        if (std::string folder = default_pdf_folder(); !folder.empty()) {
            // The default folder may come without its closing backslash; the name is simply
            // appended, so one is added.
            if (!folder.ends_with('\\')) folder += '\\';
            cFile = folder + cFile;
        }
    // A report's name never writes over an earlier document unasked: the save dialog offers it (and asks before
    // replacing); leaving the dialog prints nothing.
    if (named_by_report && rt::has_console() && rt::fs::file_exists(cFile)) {
        const std::string chosen = GETPDFFILETOSAVE(file_name);
        if (rt::fmt::alltrim(chosen).empty()) {
            cancelled_ = true;
            return false;
        }
        cFile = clean_pdf_name(chosen);
    }
    // Items 13, 27 and 28 name the normal, bold and italic fonts. All three must be text, though
    // an empty or unreadable bold or italic is accepted further down.
    const Value f13 = item(13), f27 = item(27), f28 = item(28);
    if (!f13.is_text() || !f27.is_text() || !f28.is_text()) {
        tell("Brak określenia wszystkich odmian fontów."_cp);
        return false;
    }
    cDir = rt::fs::current_dir().value_or("");
    doc_ = std::make_unique<Doc>();
    doc_->pdf = HPDF_New(on_error, this);
    if (!doc_->pdf) {
        doc_.reset();
        tell("Błąd tworzenia sterownika PDF."_cp);
        return false;
    }
    // PRNCONFGET returns the old value while setting the new one; Destroy or fail gives it back.
    cOldPrn = PRNCONFGET(prn::kPrinting, Value(true));

    // Stray raw output goes to a scratch file of this run, never to a printer; named from the process and a
    // counter so that two stations writing into one folder keep apart.
    const std::size_t cut = cFile.find_last_of("\\:");
    // The cut keeps the separator, so the scratch file lies in the PDF's own folder, for example
    // "C:\out\$pdf812_1.prn" for process 812's first document.
    const std::string folder = cut == std::string::npos ? std::string() : cFile.substr(0, cut + 1);
    sTmpF = folder + "$pdf" + std::to_string(::getpid()) + "_" + std::to_string(++module().scratch_count) + ".prn";
    rt::OutputDevice& d = rt::output_device();
    // Read before the next call replaces it, or there would be nothing to go back to.
    old_print_file_ = d.printer_file();
    try {
        d.set_printer_file(sTmpF);
    } catch (const std::exception&) {
        // With the name empty, fail() leaves the printer file alone and only puts the settings and
        // the folder back.
        sTmpF.clear();
        fail("Błąd tworzenia sterownika PDF."_cp);
        return false;
    }
    // Saved before CharPInch below overwrites the item with this page's width.
    nDefWidth = item(prn::kWidth);
    HPDF_SetCompressionMode(doc_->pdf, HPDF_COMP_ALL);
    Orientation = item(prn::kLandscape).is_logical() && item(prn::kLandscape).logical() ? 1 : 0;

    const std::string box_file = box_font_file();
    // A missing file gives a null name, so the box font stays null and Create fails at the check
    // below. HPDF_TRUE embeds the font in the document.
    const char* box_name =
        std::filesystem::exists(box_file) ? HPDF_LoadTTFontFromFile(doc_->pdf, box_file.c_str(), HPDF_TRUE) : nullptr;
    // A failed load leaves its error in the document, which would make the next font calls fail
    // too.
    HPDF_ResetError(doc_->pdf);
    if (box_name) doc_->box = HPDF_GetFont(doc_->pdf, box_name, "KOI8-R");
    HPDF_ResetError(doc_->pdf);
    // The normal font's name decides for all three: with ".TTF" in it they are read as files,
    // otherwise as names of fonts libharu has built in.
    const bool ttf = upper_ascii(f13.text()).find(".TTF") != std::string::npos;
    auto load = [&](const Value& v) -> HPDF_Font {
        const std::string name(rt::fmt::alltrim(v.text()));
        if (name.empty()) return nullptr;
        const char* font_name = name.c_str();
        // Declared outside the branch because font_name points into it until HPDF_GetFont has run.
        std::string loaded;
        if (ttf) {
            const std::filesystem::path path = rt::fs::native_path(name);
            if (!std::filesystem::is_regular_file(path)) return nullptr;
            const char* n = HPDF_LoadTTFontFromFile(doc_->pdf, path.c_str(), HPDF_TRUE);
            if (!n) {
                HPDF_ResetError(doc_->pdf);
                return nullptr;
            }
            loaded = n;
            font_name = loaded.c_str();
        }
        // The encoding has to match the Windows-1250 bytes that WriteLn produces.
        HPDF_Font font = HPDF_GetFont(doc_->pdf, font_name, "CP1250");
        if (!font) HPDF_ResetError(doc_->pdf);
        return font;
    };
    doc_->normal = load(f13);
    if (!doc_->box || !doc_->normal) {
        fail("Brak lub błąd odczytu plików z fontami."_cp);
        return false;
    }
    doc_->bold = load(f27);
    doc_->italic = load(f28);
    // A missing bold or italic falls back to the normal font. The equal handles are how is_bold
    // and is_italic know that nothing changed on the page.
    if (!doc_->bold) doc_->bold = doc_->normal;
    if (!doc_->italic) doc_->italic = doc_->normal;
    doc_->font = doc_->normal;
    // Byte 80 hex is the horizontal line in KOI8-R. Widths come in thousandths of the font size,
    // so 602 gives 0.602; a width of 0 keeps the preset 0.6.
    HPDF_TextWidth bw = HPDF_Font_TextWidth(doc_->box, reinterpret_cast<const HPDF_BYTE*>("\x80"), 1);
    if (bw.width > 0) doc_->box_advance = bw.width / 1000.0;

    // A missing, zero or negative size becomes 10 points, as later code divides by it.
    const Value size = item(prn::kPoints);
    nFontSize = size.is_number() && size.number() > 0 ? size.number() : 10;
    auto margin = [](int n) {
        const Value v = item(n);
        return v.is_number() && v.number() > 0 ? v.number() : 0.0;
    };
    left_ = margin(prn::kLeftMargin);
    right_ = margin(prn::kRightMargin);
    top_ = margin(prn::kTopMargin);
    bottom_ = margin(prn::kBottomMargin);
    // NewPage needs the margins and the font size set above, and CharPInch needs the page height
    // and width that NewPage measures, so this order has to stay.
    NewPage();
    CharPInch(nFontSize);
    return true;
}

// Does nothing without a document, so it may be called again. Pictures due at the page end come
// first, since drawing one opens a text block again, which end_text then closes.
void TPDFDrvr::Destroy() {
    if (!doc_) return;
    end_doc();
    end_text();
    std::error_code ec;
    // A run that drew nothing (cancelled in its dialog, or with nothing to print) leaves no file of empty pages,
    // and a file of that name stays as it was.
    if (drawn_) {
        const std::filesystem::path target = rt::fs::native_path(cFile);
        // Written beside the target and renamed over it: a reader never meets half a file.
        std::filesystem::path scratch = target;
        scratch += ".~" + std::to_string(::getpid());
        // Cleared so that an older error is not taken for the cause, and read straight after the
        // save before another call can change it.
        errno = 0;
        const HPDF_STATUS saved = HPDF_SaveToFile(doc_->pdf, scratch.c_str());
        const int why = errno;
        if (saved == HPDF_OK) {
            rt::fs::give_permissions(scratch, target);  // the library made it with the umask's
            std::filesystem::rename(scratch, target, ec);
            // Noted only when the file bears its final name, so take_saved_pdf never names a
            // failed document.
            if (!ec) module().saved = cFile;
        } else {
            // The library says only that its file failed: the clerk is told which file and why.
            nError = saved;
            HPDF_ResetError(doc_->pdf);
            if (!lError) {
                lError = true;
                rt::ErrorInfo e;
                e.os_code = why != 0 ? rt::fs::dos_code(std::error_code(why, std::generic_category())) : 0;
                tell("Nie można zapisać pliku PDF: "_cp + cFile + ";" +
                     (is_disk_full(e)  ? error_description(e)
                      : e.os_code != 0 ? dos_error_text(e.os_code)
                                       : "błąd zapisu"_cp));
            }
        }
        // After a successful rename nothing of this name is left and the call has no effect; after
        // a failed save it clears away the partial file.
        std::filesystem::remove(scratch, ec);
    }
    doc_.reset();
    rt::OutputDevice& d = rt::output_device();
    // The scratch output is closed here and erased further down, after the settings are back.
    d.close_printer_file();
    if (!old_print_file_.empty()) d.set_printer_file(old_print_file_, true);
    old_print_file_.clear();
    if (!nDefWidth.is_nil()) PRNCONFGET(prn::kWidth, nDefWidth);
    if (!cOldPrn.is_nil()) PRNCONFGET(prn::kPrinting, cOldPrn);
    nDefWidth = Value();
    cOldPrn = Value();
    if (!cDir.empty()) rt::fs::change_dir(cDir, ec);
    if (!sTmpF.empty()) rt::fs::erase_file(sTmpF, ec);
    sTmpF.clear();
}

// Libharu accepts text only between BeginText and EndText and pictures only outside them. in_text_
// tracks which side the page is on, so extra calls to either method do no harm.
void TPDFDrvr::begin_text() {
    if (in_text_ || !doc_ || !doc_->page) return;
    HPDFExec(HPDF_Page_BeginText(doc_->page), "HPDF_Page_BeginText");
    in_text_ = true;
    // Forgetting the font makes the next ShowText set it again in the new block.
    doc_->page_font = nullptr;
}

void TPDFDrvr::end_text() {
    if (!in_text_ || !doc_ || !doc_->page) return;
    HPDFExec(HPDF_Page_EndText(doc_->page), "HPDF_Page_EndText");
    in_text_ = false;
}

// Pictures marked for every page are drawn as a page starts, so later text lies over them; the
// others are drawn as it ends, over the text.
void TPDFDrvr::draw_pictures(bool every_page) {
    for (const Picture& p : aGraphBuff)
        if (p.every_page == every_page) DrawImage(p.file, p.col, p.row, p.width_cols, p.height_rows);
}

void TPDFDrvr::NewPage() {
    if (!doc_) return;
    // Works on the page being left, so it and end_text must come before doc_->page is replaced.
    if (doc_->page) draw_pictures(false);
    end_text();
    doc_->page = HPDF_AddPage(doc_->pdf);
    if (!doc_->page) {
        // The page is now null, and the drawing methods return early until another NewPage
        // succeeds.
        HPDFExec(HPDF_GetError(doc_->pdf), "HPDF_AddPage");
        return;
    }
    ++pages_;
    HPDFExec(
        HPDF_Page_SetSize(doc_->page, HPDF_PAGE_SIZE_A4, Orientation == 1 ? HPDF_PAGE_LANDSCAPE : HPDF_PAGE_PORTRAIT),
        "HPDF_Page_SetSize");
    // PDF counts y upwards from the bottom edge. nHeight is thus the y of the top margin, about
    // 842 points on an upright A4 page without one, and rows are subtracted from it.
    nHeight = HPDF_Page_GetHeight(doc_->page) - top_;
    nWidth = HPDF_Page_GetWidth(doc_->page);
    begin_text();
    x_ = 0;
    y_ = nHeight - nFontSize;
    // A new page starts with no rise, so a super- or subscript still switched on is set again.
    if (rise_ != 0) HPDFExec(HPDF_Page_SetTextRise(doc_->page, static_cast<HPDF_REAL>(rise_)), "HPDF_Page_SetTextRise");
    draw_pictures(true);
}

void TPDFDrvr::EndPage() { end_text(); }

void TPDFDrvr::new_page() {
    EndPage();
    NewPage();
}

void TPDFDrvr::NewLine() {
    x_ = left_;
    y_ -= nFontSize;
}

// Draws one run with its own absolute text matrix: `scale` stretches it sideways only and the
// height stays the font size. `advance` is given by the caller because box and report text are
// measured differently.
void TPDFDrvr::ShowText(std::string_view text, void* font_ptr, double scale, double advance) {
    if (!doc_ || !doc_->page || text.empty()) return;
    auto* font = static_cast<HPDF_Font>(font_ptr);
    begin_text();
    if (doc_->page_font != font || doc_->page_size != nFontSize) {
        HPDFExec(HPDF_Page_SetFontAndSize(doc_->page, font, static_cast<HPDF_REAL>(nFontSize)),
                 "HPDF_Page_SetFontAndSize");
        doc_->page_font = font;
        doc_->page_size = nFontSize;
    }
    HPDFExec(HPDF_Page_SetTextMatrix(doc_->page, static_cast<HPDF_REAL>(scale), 0, 0, 1, static_cast<HPDF_REAL>(x_),
                                     static_cast<HPDF_REAL>(y_)),
             "HPDF_Page_SetTextMatrix");
    const std::string s(text);
    HPDFExec(HPDF_Page_ShowText(doc_->page, s.c_str()), "HPDF_Page_ShowText");
    x_ += advance;
    // Tells Destroy that there is something to save; an empty text returned earlier and does not
    // count.
    drawn_ = true;
}

// Cuts the text where box and other characters meet, as each kind has its own font and encoding.
// "│ab│" becomes three runs, drawn one after another from the current position.
void TPDFDrvr::WriteLn(std::string_view text, bool no_new_line) {
    if (!doc_) return;
    std::size_t i = 0;
    while (i < text.size()) {
        const bool box = is_box(text[i]);
        std::size_t j = i;
        while (j < text.size() && is_box(text[j]) == box) ++j;
        const std::string_view run = text.substr(i, j - i);
        if (box) {
            // Each glyph scaled to fill its character cell.
            const double cells = static_cast<double>(run.size());
            // With a cell of 6 points, an advance of 0.6 and size 10 the scale is 6 / (0.6 * 10) =
            // 1. At half the cell width it is 0.5, so lines still join without gaps.
            const double scale = cell_width() / (doc_->box_advance * nFontSize);
            ShowText(box_bytes(run), doc_->box, scale, cells * cell_width());
        } else {
            // A character with no Windows-1250 form becomes "?".
            const std::string win = rt::convert(run, rt::CodePage::Cp852, rt::CodePage::Cp1250, '?', nullptr);
            const HPDF_TextWidth w = HPDF_Font_TextWidth(doc_->font, reinterpret_cast<const HPDF_BYTE*>(win.data()),
                                                         static_cast<HPDF_UINT>(win.size()));
            // The advance is the measured width: 1200 thousandths at size 10 and factor 1 move x
            // by 12 points.
            ShowText(win, doc_->font, nFactorX, w.width / 1000.0 * nFontSize * nFactorX);
        }
        i = j;
    }
    if (!no_new_line) NewLine();
}

// Takes the width of "A" as the character cell. An "A" of 600 thousandths at size 10 is 6 points
// wide, which makes 72 / 6 = 12 characters per inch. The horizontal factor is left out here and
// applied by cell_width and density.
double TPDFDrvr::CharPInch(std::optional<double> size) {
    if (!doc_) return nCharPInch;
    if (size && *size > 0) nFontSize = *size;
    const HPDF_TextWidth w = HPDF_Font_TextWidth(doc_->font, reinterpret_cast<const HPDF_BYTE*>("A"), 1);
    // A width of 0 keeps the earlier value, so the divisions below never meet a zero from here.
    if (w.width > 0) nFontWidth = w.width / 1000.0 * nFontSize;
    // Last row and column, counted from 0. An upright A4 page without margins at size 10 and width
    // 6 gives 84 - 1 = 83 rows and 99 - 1 = 98 columns.
    nMaxRow = static_cast<int>(std::floor((nHeight - bottom_) / nFontSize)) - 1;
    nMaxCol = static_cast<int>(std::floor((nWidth - left_ - right_) / nFontWidth)) - 1;
    // The page keeps room for the line a run may write past its length.
    PRNCONFGET(prn::kLines, Value::integer(nMaxRow - 1));
    PRNCONFGET(prn::kWidth, Value::integer(nMaxCol));
    nCharPInch = 72 / nFontWidth;
    return nCharPInch;
}

void TPDFDrvr::set_font(const FontRequest& f) {
    if (f.char_set) nCharSet = *f.char_set;
    // Points go before the density, because the factor is worked out from the nCharPInch that
    // CharPInch has just renewed. A font of 12 per inch asked for 20 gets the factor 0.6.
    if (f.points && *f.points > 0) CharPInch(*f.points);
    // A density of 0, a negative one or none changes nothing.
    if (f.cpi && *f.cpi > 0) nFactorX = nCharPInch / *f.cpi;
}

// Row 0 has its base line one font size below the top margin, the same height at which NewPage
// starts. prow and pcol undo this sum.
void TPDFDrvr::SetPrc(int row, int col) {
    y_ = nHeight - (row + 1) * nFontSize;
    x_ = col * cell_width() + left_;
}

// Rounded to the nearest, since fractions of points would otherwise drop a row: size 10 and row 3
// give y 40 below nHeight, and 40 / 10 - 1 is 3 again.
int TPDFDrvr::prow() const { return static_cast<int>(std::lround((nHeight - y_) / nFontSize)) - 1; }

int TPDFDrvr::pcol() const { return static_cast<int>(std::lround((x_ - left_) / cell_width())); }

// The columns that fit between the margins at the density now: counted from the width itself, not from the
// columns of the font's own density (rounded down once already, which would lose a column at the right).
int TPDFDrvr::max_col() const {
    // Before the first page there is no width to divide, so the columns of the font's own density
    // are converted.
    if (nWidth <= 0 || cell_width() <= 0) return static_cast<int>(std::floor((nMaxCol + 1) / nFactorX)) - 1;
    // The small addition keeps an exact quotient that floating point stored just under a whole
    // number from losing a column.
    return static_cast<int>(std::floor((nWidth - left_ - right_) / cell_width() + 1e-9)) - 1;
}

int TPDFDrvr::char_set(std::optional<int> set) {
    const int old = nCharSet;
    if (set) nCharSet = *set;
    return old;
}

// Finds the whole density at which n characters fit the line. 132 characters on 8.27 inches need
// 15.96 per inch, and rounding up gives "~~W16", padded to 8 characters; rounding down would make
// the line too long.
std::string TPDFDrvr::char_prn_width(int n) {
    nRapWidth = n;
    // The width the page has between its margins (A4: 8.27 inches upright, 11.69 lying): a density taken for a
    // rounder width would push the line's end over the right margin.
    const double inches = (nWidth > 0 ? nWidth - left_ - right_ : (Orientation == 1 ? 11 : 8) * 72.0) / 72;
    if (inches <= 0) return rt::fmt::padr("~~W10", 8);
    return rt::fmt::padr("~~W" + std::to_string(static_cast<long>(std::ceil(n / inches))), 8);
}

bool TPDFDrvr::is_bold() const { return doc_ && doc_->font == doc_->bold && doc_->bold != doc_->normal; }
bool TPDFDrvr::is_italic() const { return doc_ && doc_->font == doc_->italic && doc_->italic != doc_->normal; }

// One font is current at a time: italic switched on after bold replaces it, and switching either
// off returns to the normal font.
void TPDFDrvr::Bold(int weight) {
    if (doc_) doc_->font = weight > 0 ? doc_->bold : doc_->normal;
}

void TPDFDrvr::Italic(bool on) {
    if (doc_) doc_->font = on ? doc_->italic : doc_->normal;
}

// Half the font's own density doubles the factor to 2, and switching off sets it to 1. The result
// is the density before the call, and lDblWidth makes a repeated call change nothing.
double TPDFDrvr::DblWidth(bool on) {
    const double before = nCharPInch / nFactorX;
    if (on && !lDblWidth) {
        set_font(font_density(nCharPInch / 2));
        lDblWidth = true;
    } else if (!on && lDblWidth) {
        set_font(font_density(nCharPInch));
        lDblWidth = false;
    }
    return before;
}

bool TPDFDrvr::SuperScript(bool on) { return script(on, lSuperScript, lSubScript, 0.25); }

bool TPDFDrvr::SubScript(bool on) { return script(on, lSubScript, lSuperScript, -0.25); }

// Super- and subscript: a quarter of the size above or below the base line at three quarters of the size; switching
// one on switches the other off first.
bool TPDFDrvr::script(bool on, bool& mine, bool& other, double rise) {
    const bool old = mine;
    // Switching the other off first restores the full size, so the sums below never start from a
    // size already reduced. Both flags are therefore never set together.
    if (other) script(false, other, mine, 0);
    if (on && !mine) {
        // Size 12 gives a rise of 3 and a size of 9, and switching off brings 12 back. nFontWidth
        // is not measured again, so SetPrc keeps its columns.
        nSSFontSize = nFontSize;
        rise_ = rise * nFontSize;
        nFontSize *= 0.75;
        mine = true;
    } else if (!on && mine) {
        rise_ = 0;
        nFontSize = nSSFontSize;
        mine = false;
    } else {
        return old;
    }
    if (doc_ && doc_->page) {
        begin_text();
        HPDFExec(HPDF_Page_SetTextRise(doc_->page, static_cast<HPDF_REAL>(rise_)), "HPDF_Page_SetTextRise");
    }
    return old;
}

void TPDFDrvr::fill_colour(double r, double g, double b) {
    // A part outside 0 to 1 counts as 0. Text is painted in the fill colour, so this colours what
    // is written next.
    auto part = [](double v) { return v >= 0 && v <= 1 ? v : 0.0; };
    if (doc_ && doc_->page)
        HPDFExec(HPDF_Page_SetRGBFill(doc_->page, static_cast<HPDF_REAL>(part(r)), static_cast<HPDF_REAL>(part(g)),
                                      static_cast<HPDF_REAL>(part(b))),
                 "HPDF_Page_SetRGBFill");
}

// A part that is not a number counts as 0, so three empty values give black.
void TPDFDrvr::SetColorFill(const Value& r, const Value& g, const Value& b) {
    auto part = [](const Value& v) { return v.is_number() ? v.number() : 0.0; };
    fill_colour(part(r), part(g), part(b));
}

// Places a picture by character cells, using the font's own width without the horizontal factor,
// so a change of density does not move or resize it. Only the extensions JPG and PNG, in either
// case, are drawn; any other name is passed over silently.
void TPDFDrvr::DrawImage(std::string_view file, double col, double row, double width_cols, double height_rows) {
    if (!doc_ || !doc_->page) return;
    const std::string name(rt::fmt::alltrim(file));
    const std::size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : upper_ascii(name.substr(dot + 1));
    if (ext != "JPG" && ext != "PNG") return;
    const double x = col * nFontWidth;
    const double w = width_cols * nFontWidth;
    const double h = height_rows * nFontSize;
    // Libharu places a picture by its lower left corner, so the height is taken off too: row 2,
    // height 5 and size 10 put it 70 points below nHeight.
    const double y = nHeight - row * nFontSize - h;
    end_text();
    const std::filesystem::path path = rt::fs::native_path(name);
    HPDF_Image image = ext == "JPG" ? HPDF_LoadJpegImageFromFile(doc_->pdf, path.c_str())
                                    : HPDF_LoadPngImageFromFile(doc_->pdf, path.c_str());
    if (image) {
        drawn_ = true;
        HPDFExec(HPDF_Page_DrawImage(doc_->page, image, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y),
                                     static_cast<HPDF_REAL>(w), static_cast<HPDF_REAL>(h)),
                 "HPDF_Page_DrawImage");
    } else {
        HPDFExec(HPDF_GetError(doc_->pdf), ext == "JPG" ? "HPDF_LoadJpegImageFromFile" : "HPDF_LoadPngImageFromFile");
    }
    begin_text();
    // Text goes on at the picture's row, first column; a fraction of a row is cut off.
    SetPrc(static_cast<int>(row), 0);
}

void TPDFDrvr::SetImage(std::string_view file, double col, double row, double width_cols, double height_rows,
                        bool every_page) {
    aGraphBuff.push_back({std::string(file), col, row, width_cols, height_rows, every_page});
    // The page now open had its start before this picture was known, so it is drawn here at once;
    // NewPage does it for later pages.
    if (every_page) DrawImage(file, col, row, width_cols, height_rows);
}

// The last page has no NewPage after it to draw the pictures due at a page's end, so that happens
// here.
void TPDFDrvr::end_doc() {
    if (doc_ && doc_->page) draw_pictures(false);
}

}  // namespace hr
