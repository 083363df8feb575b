/*
 * Turns the packed texts of a form template into fields and turns each line's control codes into
 * printer bytes. Field texts are split at byte 1, while line, column and kind come from
 * 3-character groups with the same field number. When a line is printed, values are written over
 * it first and codes are inserted afterwards, because insertion moves the columns that the values
 * rely on. Nothing is kept between calls.
 */
#include "printing/forms/form_lines.hpp"

#include <algorithm>
#include <cctype>

#include "printing/printer_module.hpp"
#include "runtime/format/strings.hpp"

namespace hr {

std::string form_part(std::string_view text, int n) {
    std::size_t from = 0;
    for (int i = 1; i < n; ++i) {
        const std::size_t end = text.find('\x01', from);
        if (end == std::string_view::npos) return "";
        from = end + 1;
    }
    if (from > text.size()) return "";
    const std::size_t end = text.find('\x01', from);
    // The last part needs no terminator: a stored text may have lost it.
    return std::string(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
}

int form_group_number(std::string_view text, int n) {
    // For n = 0 this wraps to a huge unsigned offset, so the n < 1 test below has to stay ahead of
    // any use of it.
    const std::size_t at = static_cast<std::size_t>(n - 1) * 3;
    if (n < 1 || at >= text.size()) return 0;
    int value = 0;
    bool digits = false;
    for (char c : text.substr(at, 3)) {
        // Blanks are skipped wherever they stand: "  7" gives 7 and "1 2" gives 12.
        if (c == ' ') continue;
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        value = value * 10 + (c - '0');
        digits = true;
    }
    return digits ? value : 0;
}

std::vector<FormField> split_form_fields(int count, std::string_view zm, std::string_view pi, std::string_view wi,
                                         std::string_view ko, std::string_view dr) {
    // Past the longest of the texts every field is empty at line 0.
    const std::size_t described = std::max({static_cast<std::size_t>(std::count(zm.begin(), zm.end(), '\x01')) + 1,
                                            static_cast<std::size_t>(std::count(pi.begin(), pi.end(), '\x01')) + 1,
                                            (wi.size() + 2) / 3, (ko.size() + 2) / 3, (dr.size() + 2) / 3});
    // A negative count becomes 0 before the unsigned cast; otherwise it would pass as a huge one.
    // With three expressions and shorter other texts, a count of 999 gives 3.
    count = static_cast<int>(std::min(static_cast<std::size_t>(std::max(count, 0)), described));
    std::vector<FormField> fields;
    for (int n = 1; n <= count; ++n) {
        FormField f;
        f.expr = form_part(zm, n);
        f.picture = form_part(pi, n);
        f.line = form_group_number(wi, n);
        f.col = form_group_number(ko, n);
        const std::size_t at = static_cast<std::size_t>(n - 1) * 3;
        f.kind = rt::fmt::padr(at < dr.size() ? dr.substr(at, 3) : std::string_view(), 3);
        fields.push_back(std::move(f));
    }
    return fields;
}

std::string EXCODENUM(std::string_view code) {
    // Only trailing blanks go, since two leading ones select the other form of code: "  A" asks
    // for printer code 65.
    const std::string c(rt::fmt::rtrim(code));
    if (c.empty()) return "";
    if (c.size() >= 3 && c[0] == ' ' && c[1] == ' ')
        return PRNPARGET(rt::Value::integer(static_cast<unsigned char>(c[2]))).text();
    const std::string base = PRNPARGET(rt::Value::integer(static_cast<unsigned char>(c[0]))).text();
    // Without a printer code its parameter bytes would print as text.
    if (base.empty()) return "";
    std::string out = base + c.substr(1, 3);
    // A token with its parameter bytes is shorter than the 8 characters the token interpreter takes.
    if (out.starts_with("~~") && out.size() < 8) out.resize(8, ' ');
    return out;
}

std::string insert_form_codes(std::string line, std::string_view znaki, bool& new_page) {
    const std::string page_code = printer_module().code(prn::kNewPage);
    std::size_t shift = 0;
    for (std::size_t at = 0; at + 7 <= znaki.size(); at += 7) {
        const int col = form_group_number(znaki.substr(at, 3), 1);
        // A blank or non-numeric column also reads as 0 and ends the list.
        if (col == 0) break;
        const std::string bytes = EXCODENUM(znaki.substr(at + 3, 4));
        // Without the empty test, a printer with no new-page code would match every code that
        // yields nothing.
        if (!page_code.empty() && bytes == page_code) {
            new_page = true;
            continue;
        }
        // Columns count in the text before insertion, so entries must come in ascending order:
        // after a 2-byte code at column 3, one for column 5 goes in at offset 6. A column past the
        // end appends.
        const std::size_t pos = std::min(static_cast<std::size_t>(col - 1) + shift, line.size());
        line.insert(pos, bytes);
        shift += bytes.size();
    }
    return line;
}

void overwrite_form_line(std::string& line, int col, std::string_view value) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        const long pos = static_cast<long>(col) - 1 + static_cast<long>(i);
        // With col 0 the first character is dropped and the second lands in column 1.
        if (pos < 0) continue;
        if (static_cast<std::size_t>(pos) >= line.size()) break;
        line[static_cast<std::size_t>(pos)] = value[i];
    }
}

}  // namespace hr
