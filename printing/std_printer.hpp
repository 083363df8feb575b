// The page printer (the "standard" printer of the printer list): a printer of the print system on which every
// document is composed as PDF pages (page_composer.hpp) and submitted, at the end of the document, as one job to the
// destination of that name. It offers the character-cell printer of the printer objects: rows and columns in the
// current font counted from the margins, in device pixels at the print quality (dots per inch).
#pragma once

#include <string>
#include <vector>

#include "printing/page_composer.hpp"
#include "printing/printer_object.hpp"

namespace hr {

class Win_StdPrn : public PrinterObject {
public:
    explicit Win_StdPrn(std::string printer_name);
    ~Win_StdPrn() override;

    // Device settings, before create().
    void set_one_document(bool on) { one_document_ = on; }
    bool one_document() const { return one_document_; }
    void form_type(int paper) { paper_ = paper; }
    int form_type() const { return paper_; }
    void landscape(bool on) { landscape_ = on; }
    bool landscape() const { return landscape_; }
    int print_quality() const { return quality_; }
    const std::string& printer_name() const { return name_; }

    // PrinterObject
    bool create() override;
    void destroy() override;
    void start_doc(std::string_view name) override;
    void end_doc() override;
    void text_out(std::string_view text) override;
    void new_line() override;
    void new_page() override;
    int max_col() const override;
    int max_row() const override;
    int char_set(std::optional<int> set = std::nullopt) override;
    std::string char_prn_width(int n) override;
    void set_font(const FontRequest& font) override;
    double density() const override { return recalc_width(); }
    void set_prc(int row, int col) override;
    int prow() const override { return row_; }
    int pcol() const override { return col_; }
    bool is_std() const override { return true; }
    void draw_image(std::string_view file, double x, double y, double width, double height) override;
    void set_image(std::string_view file, double col, double row, double width_cols, double height_rows,
                   bool every_page) override;
    void bold(int weight) override { weight_ = weight; }
    void underline(bool on) override { underline_ = on; }
    void italic(bool on) override { italic_ = on; }
    double dbl_width(bool on) override;
    bool super_script(bool on) override;
    bool sub_script(bool on) override;
    void print_quality(int dpi) override;

    // The density the font has now (characters per inch).
    double recalc_width() const;
    // Printable width and height of the device in pixels.
    double print_width() const;
    double print_height() const;
    // Margins: in millimetres (a negative value only reads); each returns the margin in millimetres.
    int set_left_margin_mm(double mm = -1);
    int set_right_margin_mm(double mm = -1);
    int set_top_margin_mm(double mm = -1);
    int set_bottom_margin_mm(double mm = -1);
    // Side 1 left, 2 right, 3 top, 4 bottom. Without a non-negative mm: the margin in millimetres; with one: the
    // pixel position that margin would have.
    double set_margin_mm(int side, double mm = -1) const;
    // The line height in pixels (the font's character height, or what the caller sets).
    double line_height() const { return line_height_; }
    void set_line_height(double pixels) { line_height_ = pixels; }
    // The height of a character of the current font in pixels (ascent + descent).
    double font_char_height() const;
    double char_width() const { return char_width_; }
    const std::string& font_name() const { return font_; }
    double point_size() const { return points_; }
    // Page size and margins in device pixels.
    double page_width() const;
    double page_height() const;
    double left_margin() const { return left_; }
    double right_margin() const { return right_; }
    double top_margin() const { return top_; }
    double bottom_margin() const { return bottom_; }
    double min_left_margin() const { return min_left_; }
    double max_right_margin() const { return max_right_; }
    double min_top_margin() const { return min_top_; }
    double max_bottom_margin() const { return max_bottom_; }
    // The base line offset of superscript text in pixels.
    double rise() const { return rise_; }
    // A picture at a rectangle of character cells, drawn at once.
    void draw_cells(std::string_view file, double col, double row, double width_cols, double height_rows);

    struct Picture {
        std::string file;
        double x = 0, y = 0, width = 0, height = 0;
        bool every_page = false;
    };
    const std::vector<Picture>& pictures() const { return pictures_; }
    bool printing() const { return composer_.active(); }
    // Pages composed so far in the open document.
    int pages() const { return composer_.pages(); }

private:
    void base_set_font(const FontRequest& font);
    void draw_pictures(bool every_page);
    void add_sheet();
    double px_to_pt(double px) const { return px * 72.0 / quality_; }
    double mm_to_px(double mm) const { return mm * quality_ / 25.4; }
    void fail(const std::string& reason);

    std::string name_;
    bool one_document_ = false;
    int paper_ = 9;
    bool landscape_ = false;
    int quality_ = 300;
    // What the device cannot print on, in millimetres, from the print system's default media.
    double dev_left_mm_ = 0, dev_right_mm_ = 0, dev_top_mm_ = 0, dev_bottom_mm_ = 0;
    double min_left_ = 0, max_right_ = 0, min_top_ = 0, max_bottom_ = 0;
    double left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    std::string font_ = "Courier New CE";
    double points_ = 12;
    int char_set_ = 238;
    double char_width_ = 30;
    double line_height_ = 50;
    int weight_ = 0;
    bool italic_ = false;
    bool underline_ = false;
    double rise_ = 0;
    int row_ = 0, col_ = 0;
    std::vector<Picture> pictures_;
    bool super_ = false, sub_ = false, dbl_ = false;
    double ss_size_ = 0;
    PageComposer composer_;
    std::string doc_name_;
};

}  // namespace hr
