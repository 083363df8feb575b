// The raw printer: report text and the driver's control codes sent unchanged, as one raw job to a destination of
// the print system, to the device file of LPT1, or (the virtual printer, "Drukarka wirtualna...") into a text or
// HTML file the user chooses. It keeps the print position by the bytes it sends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "printing/printer_object.hpp"
#include "runtime/platform/print_system.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

class Win_DOTPrn : public PrinterObject {
public:
    // An empty name: the system's default printer.
    explicit Win_DOTPrn(std::string printer_name);
    ~Win_DOTPrn() override;

    const std::string& printer_name() const { return name_; }
    bool is_virtual() const { return virtual_; }
    // The code table (name, description, codes 3 onwards); the printer module's current table when not given.
    void set_driver(std::vector<rt::Value> codes) { driver_ = std::move(codes); }
    const std::vector<rt::Value>& driver() const { return driver_; }
    // The file extension of the virtual printer ("HTML" or "TXT"; set by create when empty).
    const std::string& default_extension() const { return ext_; }
    // The file the virtual printer writes.
    const std::string& output_file() const { return file_; }

    // PrinterObject
    bool create() override;
    void destroy() override;
    void start_doc(std::string_view name) override;
    void end_doc() override;
    // False when the bytes did not reach the printer (the column stays).
    bool send(std::string_view bytes);
    void text_out(std::string_view text) override { send(text); }
    void new_line() override;
    void new_page() override;
    int max_col() const override;
    int max_row() const override;
    int char_set(std::optional<int> set = std::nullopt) override;
    std::string char_prn_width(int n) override;
    void set_font(const FontRequest& font) override;
    void set_prc(int row, int col) override;
    int prow() const override { return row_; }
    int pcol() const override { return col_; }

    // Code n of the driver ("" beyond it).
    std::string code(int n) const;
    std::string driver_name() const { return code(1); }
    std::string _10CPI() const { return code(7); }
    std::string _12CPI() const { return code(8); }
    std::string _17CPI() const { return code(9); }
    std::string _20CPI() const { return code(10); }
    std::string _STOP() const { return code(4); }

private:
    bool write_raw(std::string_view bytes);
    void report_failure(const std::string& reason);

    std::string name_;
    bool virtual_ = false;
    std::vector<rt::Value> driver_;
    int char_set_ = 238;
    std::string ext_;
    std::string file_;
    int fd_ = -1;  // the virtual printer's file or the LPT1 device
    std::unique_ptr<rt::platform::PrintJob> job_;
    bool doc_open_ = false;
    bool failed_ = false;  // a write of this document failed (said once)
    int row_ = 0, col_ = 0;
};

}  // namespace hr
