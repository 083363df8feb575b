#include "printing/spreadsheet/cells.hpp"

#include <algorithm>
#include <cstdlib>

#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/sets.hpp"

namespace hr {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ISVALUENUMERIC(std::string_view text) {
    const std::string_view t = rt::fmt::alltrim(text);
    if (t.empty()) return false;
    int commas = 0, dots = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '+' || c == '-') {
            if (i != 0) return false;
        } else if (c == ',') {
            ++commas;
            if (i == 0 || i + 1 == t.size() || !is_digit(t[i - 1]) || !is_digit(t[i + 1])) return false;
        } else if (c == '.') {
            ++dots;
        } else if (!is_digit(c)) {
            return false;
        }
    }
    if (commas > 1) return false;
    if (dots == 2 && !rt::fmt::ctod(t, rt::settings()).empty()) return false;
    return true;
}

std::string COMADOT(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == ',') {
            c = '.';
        } else if (c == '.') {
            c = ',';
        }
    }
    return out;
}

std::string DELSEP(std::string_view text, std::string_view separator) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (separator.find(c) == std::string_view::npos) out += c;
    return out;
}

std::string PREDEFENT(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::optional<std::string> cell_number(std::string_view text) {
    if (!ISVALUENUMERIC(text)) return std::nullopt;
    const std::string_view t = rt::fmt::alltrim(text);
    // A lone sign or dot passes the test but is no number.
    if (std::none_of(t.begin(), t.end(), is_digit)) return std::nullopt;
    const bool comma = t.find(',') != std::string_view::npos;
    const auto dots = std::count(t.begin(), t.end(), '.');
    std::string out;
    for (char c : t) {
        if (c == '+') continue;
        if (c == '.') {
            if (!comma && dots == 1) out += '.';
        } else if (c == ',') {
            out += '.';
        } else {
            out += c;
        }
    }
    return out;
}

std::string xml_cell(std::string_view utf8) {
    std::string out = "<Cell>\r\n";
    if (std::optional<std::string> n = cell_number(utf8)) {
        out += "<Data ss:Type=\"Number\">" + *n + "</Data>\r\n";
    } else {
        std::string clean;
        clean.reserve(utf8.size());
        for (char c : utf8) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x20 || c == '\t' || c == '\n' || c == '\r') clean += c;
        }
        out += "<Data ss:Type=\"String\">" + PREDEFENT(clean) + "</Data>\r\n";
    }
    out += "</Cell>\r\n";
    return out;
}

std::string csv_cell(std::string_view win1250, char separator, bool decimal_comma) {
    if (std::optional<std::string> n = cell_number(win1250)) {
        // The sign the text had stays as it was written.
        std::string out = rt::fmt::alltrim(win1250).starts_with('+') ? "+" + *n : *n;
        if (decimal_comma) std::replace(out.begin(), out.end(), '.', ',');
        return out;
    }
    if (win1250.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos) {
        return std::string(win1250);
    }
    std::string out = "\"";
    for (char c : win1250) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

WorkbookCell workbook_cell(std::string_view utf8) {
    WorkbookCell cell;
    if (std::optional<std::string> n = cell_number(utf8)) {
        cell.number = std::strtod(n->c_str(), nullptr);
        return cell;
    }
    cell.text = std::string(utf8);
    if (cell.text.starts_with('=')) cell.text[0] = ' ';
    return cell;
}

}  // namespace hr
