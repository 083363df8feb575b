/*
 * Composes a report as PDF pages and hands them to the print system as one job. Paper, orientation
 * and quality are read by create(), which works out the printable limits and margins; start_doc
 * then opens a page, text and pictures are placed on it, and end_doc submits the result. Text
 * positions are kept as row_ and col_, turned into pixels at quality_ through the margins, cell
 * width and line height, and into points when something is drawn. Superscript, subscript and
 * double width alter the same size and width fields as the plain font, so they must be undone
 * before that font changes.
 */
#include "printing/std_printer.hpp"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "printing/paper_forms.hpp"
#include "printing/printer_module.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/settings.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/platform/print_system.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

// Text in the object's character set drawn as Unicode: the OEM set as code page 852 (its box characters draw as
// lines), every other as Windows-1250. Control bytes draw as blanks.
std::string to_utf8(std::string_view text, int set) {
    // Each input byte gives exactly one output character, so columns counted in bytes by text_out
    // match what is drawn. Set 238, the default, goes through the Windows-1250 table; 255 and 2 go
    // through code page 852.
    std::string out;
    out.reserve(text.size());
    const bool oem = set == 255 || set == 2;
    for (unsigned char b : text) {
        if (b < 0x20 || b == 0x7F) {
            out += ' ';
            continue;
        }
        if (b < 0x80) {
            out += static_cast<char>(b);
            continue;
        }
        const char32_t c = oem ? rt::cp852_to_unicode(b) : static_cast<char32_t>(rt::cp::kCp1250[b]);
        // A byte with no mapping becomes a blank, because dropping it would leave the text one
        // cell short.
        rt::append_utf8(out, c && c != 0xFFFD ? c : U' ');
    }
    return out;
}

// The program's file name without its folder, as the process was started.
std::string program_file_name() {
    std::string name = program_invocation_short_name ? program_invocation_short_name : "";
    return name.empty() ? rt::fs::program_name() : name;
}

}  // namespace

Win_StdPrn::Win_StdPrn(std::string printer_name) : name_(std::move(printer_name)) {}

Win_StdPrn::~Win_StdPrn() = default;

// Landscape swaps the sides of the form. A 210 mm side at 300 dpi is 2480.3 pixels, rounded to
// 2480.
double Win_StdPrn::page_width() const {
    const PaperForm f = paper_form(paper_);
    return std::round(mm_to_px(landscape_ ? f.length_mm : f.width_mm));
}

double Win_StdPrn::page_height() const {
    const PaperForm f = paper_form(paper_);
    return std::round(mm_to_px(landscape_ ? f.width_mm : f.length_mm));
}

// Each unprintable strip is rounded up by itself, so a part pixel counts as lost: 4.2 mm at 300
// dpi is 49.6 pixels and takes off 50.
double Win_StdPrn::print_width() const {
    return page_width() - std::ceil(mm_to_px(dev_left_mm_)) - std::ceil(mm_to_px(dev_right_mm_));
}

double Win_StdPrn::print_height() const {
    return page_height() - std::ceil(mm_to_px(dev_top_mm_)) - std::ceil(mm_to_px(dev_bottom_mm_));
}

bool Win_StdPrn::create() {
    rt::platform::PrintSystem& ps = rt::platform::print_system();
    const std::optional<rt::platform::PrintDestination> dest = ps.destination(name_);
    if (!dest || !dest->accepting) return false;
    // Without default media the device margins keep their earlier values, zero at first. In
    // landscape the portrait bottom edge becomes the left one, top the right, left the top and
    // right the bottom.
    if (const std::optional<rt::platform::PrintMedia> media = ps.default_media(name_)) {
        // The media's margins are those of its portrait sides.
        dev_left_mm_ = landscape_ ? media->bottom_mm : media->left_mm;
        dev_right_mm_ = landscape_ ? media->top_mm : media->right_mm;
        dev_top_mm_ = landscape_ ? media->left_mm : media->top_mm;
        dev_bottom_mm_ = landscape_ ? media->right_mm : media->bottom_mm;
    }
    // These limits need the device margins set above. The working margins then start at the
    // limits, so calling create() again discards margins set earlier.
    min_left_ = std::ceil(mm_to_px(dev_left_mm_));
    min_top_ = std::ceil(mm_to_px(dev_top_mm_));
    max_right_ = min_left_ + print_width();
    max_bottom_ = min_top_ + print_height();
    left_ = min_left_;
    top_ = min_top_;
    right_ = max_right_;
    bottom_ = max_bottom_;
    return true;
}

// Pages still open are given up without a job; submitting happens in end_doc.
void Win_StdPrn::destroy() { composer_.abandon(); }

void Win_StdPrn::start_doc(std::string_view name) {
    // In one-document mode a further start_doc just begins a new page of the open job: the name is
    // ignored and the remembered pictures stay.
    if (one_document_ && composer_.active()) {
        new_page();
        return;
    }
    std::string title(name);
    if (title.empty()) {
        const rt::Date today = rt::Date::today();
        title = program_file_name() + " [" + rt::fmt::dtoc(today, rt::settings()) + " - " +
                rt::fmt::time_text(std::floor(rt::fmt::seconds_now())) + "]";
    }
    doc_name_ = rt::cp852_to_utf8(title);
    pictures_.clear();
    composer_.begin();
    add_sheet();
    row_ = col_ = 0;
}

// A page of the paper's exact size (the pixel sizes are rounded).
void Win_StdPrn::add_sheet() {
    const PaperForm f = paper_form(paper_);
    const double w = f.width_mm / 25.4 * 72, h = f.length_mm / 25.4 * 72;
    composer_.add_page(landscape_ ? h : w, landscape_ ? w : h);
}

// With one_document_ set the composer stays active, so the next start_doc can add pages; the job
// goes out at an end_doc called with the flag off. A failed submit is shown as an alert, not
// returned to the caller.
void Win_StdPrn::end_doc() {
    if (!composer_.active()) return;
    draw_pictures(false);
    // The eject of item 6 needs no page of its own: every page of a job leaves the printer.
    if (one_document_) return;
    const std::string pdf = composer_.finish();
    const rt::platform::PrintJobResult r =
        rt::platform::print_system().submit(name_, doc_name_, "application/pdf", pdf);
    if (!r.ok) fail(r.reason);
}

void Win_StdPrn::fail(const std::string& reason) {
    alert(rt::console(),
          "Błąd podczas drukowania na drukarce:;"_cp + name_ + ";" + rt::utf8_to_cp852(reason, '?', nullptr));
}

void Win_StdPrn::text_out(std::string_view text) {
    if (text.empty()) return;
    if (composer_.active()) {
        const std::string file = font_file(font_, weight_ >= 600, italic_);
        // With left_ at 50, column 10 and 30-pixel cells, x is 350 pixels, or 84 points at 300
        // dpi. Rows count downward, so subtracting rise_ lifts superscript. The cell count is the
        // size of the original text, since its UTF-8 form can be longer.
        composer_.text(file, points_, px_to_pt(left_ + col_ * char_width_),
                       px_to_pt(top_ + row_ * line_height_ - rise_), to_utf8(text, char_set_), text.size(),
                       px_to_pt(char_width_), underline_);
    }
    // The column advances even when no document is open, so pcol() still follows the text.
    col_ += static_cast<int>(text.size());
}

void Win_StdPrn::new_line() {
    ++row_;
    col_ = 0;
}

void Win_StdPrn::new_page() {
    if (composer_.active()) {
        // This must precede add_sheet: pictures with every_page false go on the page being left,
        // those with it true on the fresh one.
        draw_pictures(false);
        add_sheet();
    }
    row_ = col_ = 0;
    if (composer_.active()) draw_pictures(true);
}

// Gives the last zero-based column: 2400 pixels between the margins and 30-pixel cells hold 80
// columns, so the result is 79.
int Win_StdPrn::max_col() const {
    return char_width_ > 0 ? static_cast<int>(std::floor((right_ - left_) / char_width_)) - 1 : 0;
}

int Win_StdPrn::max_row() const {
    // The report may write one line below the last row it is given: that one must fit whole too.
    return line_height_ > 0 ? static_cast<int>(std::floor((bottom_ - top_) / line_height_)) - 2 : 0;
}

int Win_StdPrn::char_set(std::optional<int> set) {
    const int before = char_set_;
    if (set) char_set_ = *set;
    return before;
}

std::string Win_StdPrn::char_prn_width(int n) {
    const PrinterModule& m = printer_module();
    return density_for_width(n, m.page_width(), m.page_inches());
}

// Absent or non-positive values leave the current ones alone, which keeps char_width_ usable as a
// divisor. Density becomes a cell width in pixels: 10 per inch at 300 dpi gives 30. The line
// height is not touched.
void Win_StdPrn::base_set_font(const FontRequest& f) {
    if (f.name) font_ = *f.name;
    if (f.points && *f.points > 0) points_ = *f.points;
    if (f.cpi && *f.cpi > 0) char_width_ = quality_ / *f.cpi;
    if (f.char_set) char_set_ = *f.char_set;
}

void Win_StdPrn::set_font(const FontRequest& f) {
    // Effects are taken off first so that the request lands on the plain font, then put back from
    // the new values. Changing 12 to 10 points under superscript thus prints at 5 and remembers 10
    // for the way back.
    const bool super = super_, sub = sub_, dbl = dbl_;
    if (super) super_script(false);
    if (sub) sub_script(false);
    if (dbl) dbl_width(false);
    base_set_font(f);
    if (dbl) dbl_width(true);
    if (sub) sub_script(true);
    if (super) super_script(true);
}

void Win_StdPrn::set_prc(int row, int col) {
    row_ = std::max(row, 0);
    col_ = std::max(col, 0);
}

double Win_StdPrn::recalc_width() const { return char_width_ > 0 ? quality_ / char_width_ : 0; }

double Win_StdPrn::dbl_width(bool on) {
    // Doubling the width means halving the density: 10 per inch becomes 5, so a 30-pixel cell
    // grows to 60. The dbl_ check stops a repeated call from doubling twice, and the density from
    // before the change is returned.
    const double density = recalc_width();
    if (on && !dbl_) {
        base_set_font(font_density(density / 2));
        dbl_ = true;
    } else if (!on && dbl_) {
        base_set_font(font_density(density * 2));
        dbl_ = false;
    }
    return density;
}

bool Win_StdPrn::super_script(bool on) {
    const bool before = super_;
    // Superscript and subscript exclude each other, which lets both save the full size in
    // ss_size_. Either call ends the other effect, even when passed false.
    if (sub_) sub_script(false);
    if (on && !super_) {
        ss_size_ = points_;
        // With a line height of 50 the text rises 25 pixels. Switching off subtracts half the line
        // height of that moment, so the height must stay the same in between for rise_ to return
        // to its old value.
        rise_ += line_height_ / 2;
        base_set_font(font_points(std::floor(points_ / 2)));
        super_ = true;
    } else if (!on && super_) {
        rise_ -= line_height_ / 2;
        base_set_font(font_points(ss_size_));
        super_ = false;
    }
    return before;
}

bool Win_StdPrn::sub_script(bool on) {
    const bool before = sub_;
    if (super_) super_script(false);
    if (on && !sub_) {
        ss_size_ = points_;
        // Half sizes are rounded down, 11 points to 5. Unlike superscript, rise_ stays as it is,
        // so the small text keeps the normal text position.
        base_set_font(font_points(std::floor(points_ / 2)));
        sub_ = true;
    } else if (!on && sub_) {
        base_set_font(font_points(ss_size_));
        sub_ = false;
    }
    return before;
}

void Win_StdPrn::print_quality(int dpi) {
    if (dpi <= 0 || dpi == quality_) return;
    // The page stays as it is: every pixel measure follows the new resolution.
    const double f = static_cast<double>(dpi) / quality_;
    // Going from 300 to 600 dpi doubles each measure, so a 30-pixel cell becomes 60 and is still a
    // tenth of an inch. Sizes in points and device margins in millimetres do not depend on the
    // resolution. A new pixel field must join this list.
    for (double* v : {&min_left_, &max_right_, &min_top_, &max_bottom_, &left_, &right_, &top_, &bottom_, &char_width_,
                      &line_height_, &rise_})
        *v *= f;
    for (Picture& p : pictures_) {
        p.x *= f;
        p.y *= f;
        p.width *= f;
        p.height *= f;
    }
    // Set last, because the factor above is taken from the old resolution.
    quality_ = dpi;
}

double Win_StdPrn::font_char_height() const {
    // The regular face is measured whatever the weight or slant, so bold or italic text does not
    // change the height. At 12 points and 300 dpi, one em is 50 pixels.
    const FontMetrics m = font_metrics(font_file(font_, false, false));
    return (m.ascent + m.descent) * points_ / 72.0 * quality_;
}

double Win_StdPrn::set_margin_mm(int side, double mm) const {
    const double ppi = quality_;
    if (mm < 0) {
        switch (side) {
            case 1: return std::ceil(left_ / ppi * 25.4);
            case 2: return std::ceil((page_width() - right_) / ppi * 25.4);
            case 3: return std::ceil(top_ / ppi * 25.4);
            case 4: return std::ceil((page_height() - bottom_) / ppi * 25.4);
            default: return 0;
        }
    }
    // Truncating here and rounding up when reading pair up: 10 mm at 300 dpi is 118.1 pixels,
    // stored as 118, which reads back as 9.99 and is returned as 10.
    const double px = std::trunc(mm * ppi / 25.4);
    switch (side) {
        case 1:
        case 3: return px;
        case 2: return page_width() - px;
        case 4: return page_height() - px;
        default: return 0;
    }
}

// The margins never reach into what the device cannot print, so nothing a report writes is clipped.
int Win_StdPrn::set_left_margin_mm(double mm) {
    if (mm >= 0) left_ = std::max(set_margin_mm(1, mm), min_left_);
    return static_cast<int>(set_margin_mm(1));
}

int Win_StdPrn::set_top_margin_mm(double mm) {
    if (mm >= 0) top_ = std::max(set_margin_mm(3, mm), min_top_);
    return static_cast<int>(set_margin_mm(3));
}

int Win_StdPrn::set_right_margin_mm(double mm) {
    if (mm >= 0) {
        const double at = std::min(set_margin_mm(2, mm), max_right_);
        // A right margin that would not lie beyond the left one is ignored and the old one stays;
        // the returned value shows which is in force.
        if (at > left_ && at != right_) right_ = at;
    }
    return static_cast<int>(set_margin_mm(2));
}

int Win_StdPrn::set_bottom_margin_mm(double mm) {
    if (mm >= 0) {
        const double at = std::min(set_margin_mm(4, mm), max_bottom_);
        if (at > top_ && at != bottom_) bottom_ = at;
    }
    return static_cast<int>(set_margin_mm(4));
}

void Win_StdPrn::draw_image(std::string_view file, double x, double y, double width, double height) {
    // Coordinates count from the page edge; unlike text_out, no margin is added.
    if (!composer_.active()) return;
    std::error_code ec;
    const std::filesystem::path path = rt::fs::resolve(file, ec).native;
    // A picture that is not there (or cannot be read) is left out.
    if (ec || !std::filesystem::is_regular_file(path, ec)) return;
    composer_.image(path.string(), px_to_pt(x), px_to_pt(y), px_to_pt(width), px_to_pt(height));
}

void Win_StdPrn::set_image(std::string_view file, double col, double row, double width_cols, double height_rows,
                           bool every_page) {
    // Cells count from 1, so column 3 with 30-pixel cells starts at 60. The rectangle is fixed in
    // pixels now: later font changes do not move it, while print_quality rescales it.
    Picture p{std::string(file),
              std::floor((col - 1) * char_width_),
              std::floor((row - 1) * line_height_),
              std::floor(width_cols * char_width_),
              std::floor(height_rows * line_height_),
              every_page};
    pictures_.push_back(p);
    // new_page draws these on later pages, so the current page needs it here. The others wait
    // until their page is closed.
    if (every_page) draw_image(p.file, p.x, p.y, p.width, p.height);
}

void Win_StdPrn::draw_cells(std::string_view file, double col, double row, double width_cols, double height_rows) {
    // Uses the same cell arithmetic as set_image, but nothing is remembered for later pages.
    draw_image(file, std::floor((col - 1) * char_width_), std::floor((row - 1) * line_height_),
               std::floor(width_cols * char_width_), std::floor(height_rows * line_height_));
}

void Win_StdPrn::draw_pictures(bool every_page) {
    for (const Picture& p : pictures_)
        if (p.every_page == every_page) draw_image(p.file, p.x, p.y, p.width, p.height);
}

}  // namespace hr
