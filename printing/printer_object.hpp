// The printer object: what every printer (the GDI-style page printer, the raw dot-matrix printer, the PDF driver)
// answers. The printer module, the output routing and the report engines call only these operations. Report text
// reaches an object in code page 852; the text path (printer_text.hpp), written once for every kind, converts it to
// the object's character set, cuts it at the control tokens, writes the pieces with text_out and carries each token
// out as a call of one of the operations below.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/xbase/value.hpp"
#include "screen/output/output_routing.hpp"

namespace hr {

// A font change; what is not given stays as it is.
struct FontRequest {
    std::optional<std::string> name;
    std::optional<double> points;
    std::optional<double> cpi;  // characters per inch
    std::optional<int> char_set;
};
inline FontRequest font_density(double cpi) {
    FontRequest f;
    f.cpi = cpi;
    return f;
}
inline FontRequest font_points(double points) {
    FontRequest f;
    f.points = points;
    return f;
}
inline FontRequest font_size(double points, double cpi) {
    FontRequest f;
    f.points = points;
    f.cpi = cpi;
    return f;
}

class PrinterObject : public PrinterOutput {
public:
    // Opens the device; false on failure (the caller says so) or when the user left a question it asked.
    virtual bool create() = 0;
    // The last create() ended because the user cancelled (nothing to report).
    bool cancelled() const { return cancelled_; }
    // Releases the device; a document still open is dropped.
    virtual void destroy() {}
    virtual void start_doc(std::string_view name) = 0;
    virtual void end_doc() = 0;
    // Text already in the object's character set, written at the current position, which advances.
    virtual void text_out(std::string_view text) = 0;
    // Last column and last row of the page (from 0).
    virtual int max_col() const = 0;
    virtual int max_row() const = 0;
    // The character set the text is converted to; a value sets it. Returns the previous one.
    virtual int char_set(std::optional<int> set = std::nullopt) = 0;
    // The code that selects a density wide enough for an n-character line ("" when the basic one does).
    virtual std::string char_prn_width(int n) = 0;
    virtual void set_font(const FontRequest& font) = 0;
    // The density of the text now (characters per inch); 0 for a printer that only sends codes.
    virtual double density() const { return 0; }
    virtual void set_prc(int row, int col) = 0;
    // The position change of the output routing.
    virtual void wset_prc(int row, int col) { set_prc(row, col); }
    virtual int prow() const = 0;
    virtual int pcol() const = 0;
    // True for the page printer only.
    virtual bool is_std() const { return false; }
    // Pictures: draw_image in device units, set_image in character cells (columns and rows from 1).
    virtual void draw_image(std::string_view /*file*/, double /*x*/, double /*y*/, double /*width*/,
                            double /*height*/) {}
    virtual void set_image(std::string_view /*file*/, double /*col*/, double /*row*/, double /*width_cols*/,
                           double /*height_rows*/, bool /*every_page*/) {}
    // Styles, called by the token interpreter; objects that send codes as bytes ignore them.
    virtual void bold(int /*weight*/) {}
    virtual void underline(bool /*on*/) {}
    virtual void italic(bool /*on*/) {}
    // Returns the density (characters per inch) before the call.
    virtual double dbl_width(bool /*on*/) { return 0; }
    // Return the previous state.
    virtual bool super_script(bool /*on*/) { return false; }
    virtual bool sub_script(bool /*on*/) { return false; }
    // Fill colour of the text, each part 0..1 (the PDF driver's colour tokens).
    virtual void fill_colour(double /*red*/, double /*green*/, double /*blue*/) {}
    // Print quality in dots per inch.
    virtual void print_quality(int /*dpi*/) {}

    // The output routing's side: every kind goes through the one text path.
    void out(std::string_view cp852) override;
    void out_pict(const rt::Value& value, std::string_view picture) override;
    void form_out(std::string_view text) override;
    int row() const override { return prow(); }
    int col() const override { return pcol(); }
    void set_pos(int row, int col) override { wset_prc(row, col); }
    std::string_view class_name() const override { return "PRINTER"; }

protected:
    bool cancelled_ = false;
};

}  // namespace hr
