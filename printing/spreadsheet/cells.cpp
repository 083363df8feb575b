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
    const auto digits = std::count_if(t.begin(), t.end(), is_digit);
    if (digits == 0) return std::nullopt;
    // Identifiers made of digits stay texts: a leading zero ("0221...", "007") or more digits than a number
    // keeps (an account number) would be lost in a number cell.
    const std::string_view body = t.front() == '+' || t.front() == '-' ? t.substr(1) : t;
    if (body.size() > 1 && body[0] == '0' && is_digit(body[1])) return std::nullopt;
    if (digits > 15) return std::nullopt;
    // The decimal separator is the last of a comma and a dot that both stand in the text ("1.234,56",
    // "1,234.56"), else the comma, else a single dot; the other marks separate thousands.
    const std::size_t comma = t.rfind(','), dot = t.rfind('.');
    const auto dots = std::count(t.begin(), t.end(), '.');
    char decimal = 0;
    if (comma != std::string_view::npos && dot != std::string_view::npos) {
        decimal = comma > dot ? ',' : '.';
    } else if (comma != std::string_view::npos) {
        decimal = ',';
    } else if (dots == 1) {
        decimal = '.';
    }
    // Thousands marks stand between groups of three digits: "2024.03.01" (a date in another format than the run's)
    // is no number.
    const std::string_view whole = decimal == 0 ? body : body.substr(0, body.rfind(decimal));
    std::size_t group = 0;
    bool marked = false;
    for (char c : whole) {
        if (is_digit(c)) {
            ++group;
            continue;
        }
        if ((marked && group != 3) || (!marked && (group == 0 || group > 3))) return std::nullopt;
        marked = true;
        group = 0;
    }
    if (marked && group != 3) return std::nullopt;
    std::string out;
    for (char c : t) {
        if (c == '+') continue;
        if (c == decimal) {
            out += '.';
        } else if (c != ',' && c != '.') {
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
