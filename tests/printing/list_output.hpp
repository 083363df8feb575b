// Recording ends of the output routing for list prints and report objects: a printer output that keeps the text it
// gets and a spreadsheet driver that keeps the rows of cells.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/xbase/value.hpp"
#include "screen/output/output_routing.hpp"

namespace printtest {

class RecordingPrinter : public hr::PrinterOutput {
public:
    void out(std::string_view cp852) override { text += cp852; }
    void out_pict(const rt::Value& v, std::string_view) override {
        if (v.is_text()) text += v.text();
    }
    void form_out(std::string_view t) override { text += t; }
    int row() const override { return 0; }
    int col() const override { return 0; }
    void set_pos(int, int) override {}
    void new_page() override { text += "<NP>"; }
    void new_line() override { text += "<NL>"; }
    std::string_view class_name() const override { return "PRINTER"; }

    std::string text;
};

class RecordingSheet : public hr::SpreadsheetOutput {
public:
    explicit RecordingSheet(bool trims = false) : trims_(trims) {}
    void cell_out(const rt::Value& v) override {
        std::vector<std::string> row;
        if (v.is_array())
            for (const rt::Value& c : v.array_items()) row.push_back(c.is_text() ? c.text() : "?");
        rows.push_back(row);
    }
    bool trims_cells() const override { return trims_; }

    std::vector<std::vector<std::string>> rows;

private:
    bool trims_;
};

// The lines of a text, split at CR LF (a last piece without one is a line too).
inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t e = text.find("\r\n", at);
        if (e == std::string::npos) {
            out.push_back(text.substr(at));
            break;
        }
        out.push_back(text.substr(at, e - at));
        at = e + 2;
    }
    return out;
}

}  // namespace printtest
