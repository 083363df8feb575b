// What LibreOffice makes of a spreadsheet file: the file converted headless into a flat OpenDocument sheet, read
// back as rows of typed cells (a number is "float", a text "string").
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace lotest {

inline bool have_soffice() { return testsupport::run_command("command -v soffice >/dev/null 2>&1").status == 0; }

struct Cell {
    std::string type;  // "float", "string", ... ; "" for an empty cell
    std::string text;  // as shown (UTF-8)
    bool operator==(const Cell&) const = default;
};
using Sheet = std::vector<std::vector<Cell>>;
inline void PrintTo(const Cell& c, std::ostream* os) { *os << c.type << ":" << c.text; }

// The CSV files of the system: a semicolon, Windows-1250, a decimal point.
inline const char* kCsvFilter = "CSV:59,34,33,1,,1033";

namespace detail {

inline std::string attribute(const std::string& tag, const std::string& name) {
    const std::string key = name + "=\"";
    const std::size_t at = tag.find(key);
    if (at == std::string::npos) return {};
    const std::size_t end = tag.find('"', at + key.size());
    return tag.substr(at + key.size(), end - at - key.size());
}

inline std::string entities(std::string s) {
    const std::pair<const char*, const char*> map[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : map)
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
            s.replace(at, std::string(from).size(), to);
    return s;
}

// The text of a cell's paragraphs (what stands between the tags is layout): the tags left out, <text:s/> a blank
// (text:c of them), paragraphs joined by LF.
inline std::string cell_text(const std::string& body) {
    std::string out;
    bool first_p = true, inside = false;
    for (std::size_t at = 0; at < body.size();) {
        if (body[at] != '<') {
            const std::size_t lt = body.find('<', at);
            if (inside) out += entities(body.substr(at, lt - at));
            at = lt == std::string::npos ? body.size() : lt;
            continue;
        }
        const std::size_t gt = body.find('>', at);
        const std::string tag = body.substr(at, gt - at + 1);
        if (tag.rfind("<text:p", 0) == 0) {
            if (!first_p) out += '\n';
            first_p = false;
            inside = tag.find("/>") == std::string::npos;
        } else if (tag.rfind("</text:p", 0) == 0) {
            inside = false;
        } else if (tag.rfind("<text:s", 0) == 0 && tag.rfind("<text:span", 0) != 0) {
            const std::string c = attribute(tag, "text:c");
            out += std::string(c.empty() ? 1 : static_cast<std::size_t>(std::stoi(c)), ' ');
        }
        at = gt + 1;
    }
    return out;
}

inline Sheet parse_fods(const std::string& xml) {
    Sheet sheet;
    const std::size_t table = xml.find("<table:table ");
    const std::size_t table_end = xml.find("</table:table>", table);
    if (table == std::string::npos || table_end == std::string::npos) return sheet;
    std::size_t at = table;
    for (;;) {
        const std::size_t row = xml.find("<table:table-row", at);
        if (row == std::string::npos || row > table_end) break;
        const std::size_t row_tag_end = xml.find('>', row);
        const std::string row_tag = xml.substr(row, row_tag_end - row + 1);
        std::vector<Cell> cells;
        std::size_t row_end = row_tag_end + 1;
        if (row_tag.find("/>") == std::string::npos) {
            row_end = xml.find("</table:table-row>", row);
            for (std::size_t c = row_tag_end + 1;;) {
                const std::size_t open = std::min(xml.find("<table:table-cell", c), xml.find("<table:covered", c));
                if (open == std::string::npos || open > row_end) break;
                const std::size_t tag_end = xml.find('>', open);
                const std::string tag = xml.substr(open, tag_end - open + 1);
                Cell cell{attribute(tag, "office:value-type"), {}};
                std::size_t next = tag_end + 1;
                if (tag.find("/>") == std::string::npos) {
                    const std::size_t close = xml.find("</table:", tag_end);
                    cell.text = cell_text(xml.substr(tag_end + 1, close - tag_end - 1));
                    next = xml.find('>', close) + 1;
                }
                const std::string rep = attribute(tag, "table:number-columns-repeated");
                const int n = std::min(rep.empty() ? 1 : std::stoi(rep), 64);
                for (int i = 0; i < n; ++i) cells.push_back(cell);
                c = next;
            }
            row_end += std::string("</table:table-row>").size();
        }
        while (!cells.empty() && cells.back().type.empty() && cells.back().text.empty()) cells.pop_back();
        const std::string rep = attribute(row_tag, "table:number-rows-repeated");
        const int n = std::min(rep.empty() ? 1 : std::stoi(rep), 64);
        for (int i = 0; i < n; ++i) sheet.push_back(cells);
        at = row_end;
    }
    while (!sheet.empty() && sheet.back().empty()) sheet.pop_back();
    return sheet;
}

}  // namespace detail

// Each file (in `dir`) converted by one run of LibreOffice headless with the import filter given ("" to let it
// find out) into `dir`/lo-out, and read back; a file it could not open gives an empty sheet and a failure.
inline std::vector<Sheet> open_in_libreoffice(const std::filesystem::path& dir, const std::vector<std::string>& files,
                                              const std::string& infilter = "") {
    const std::string profile = "file://" + (dir / "lo-profile").string();
    std::string cmd =
        "cd '" + dir.string() + "' && mkdir -p lo-out && soffice -env:UserInstallation=" + profile + " --headless";
    if (!infilter.empty()) cmd += " --infilter='" + infilter + "'";
    cmd += " --convert-to fods --outdir lo-out";
    for (const std::string& f : files) cmd += " '" + f + "'";
    cmd += " >/dev/null 2>&1";
    const auto r = testsupport::run_command(cmd);
    EXPECT_EQ(r.status, 0) << cmd;
    std::vector<Sheet> out;
    for (const std::string& f : files) {
        const std::filesystem::path fods = dir / "lo-out" / (std::filesystem::path(f).stem().string() + ".fods");
        EXPECT_TRUE(std::filesystem::exists(fods)) << f;
        out.push_back(std::filesystem::exists(fods) ? detail::parse_fods(testsupport::read_bytes(fods)) : Sheet{});
    }
    return out;
}

// The types of a row's cells ("float"/"string"/"" each), for comparing a sheet's shape.
inline std::vector<std::string> types(const std::vector<Cell>& row) {
    std::vector<std::string> t;
    for (const Cell& c : row) t.push_back(c.type);
    return t;
}

}  // namespace lotest
