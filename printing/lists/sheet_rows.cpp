#include "printing/lists/sheet_rows.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "runtime/console/device.hpp"
#include "runtime/format/strings.hpp"
#include "screen/output/output_routing.hpp"

namespace hr {

using rt::Value;

namespace {

// Column bars: "|" and the box characters of code page 852 that stand upright (│ ║).
bool is_bar(char c) {
    const auto b = static_cast<unsigned char>(c);
    return c == '|' || b == 0xB3 || b == 0xBA;
}

// What a rule is drawn with: lines, dots, the box characters' corners, joints and horizontal lines.
bool is_rule_char(char c) {
    static constexpr unsigned char box[] = {0xB0, 0xB1, 0xB2, 0xB4, 0xB9, 0xBB, 0xBC, 0xBF, 0xC0,
                                            0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC8, 0xC9, 0xCA, 0xCB,
                                            0xCC, 0xCD, 0xCE, 0xD9, 0xDA, 0xDB, 0xDC, 0xDF};
    if (is_bar(c) || std::string_view("-=+_.~*").find(c) != std::string_view::npos) return true;
    return std::find(std::begin(box), std::end(box), static_cast<unsigned char>(c)) != std::end(box);
}

std::string without_codes(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}

std::vector<std::size_t> bars_of(const std::string& line) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (is_bar(line[i])) out.push_back(i);
    return out;
}

std::string cell_text(const std::string& line, std::size_t from, std::size_t to) {
    if (from >= line.size() || to <= from) return {};
    return std::string(rt::fmt::alltrim(std::string_view(line).substr(from, to - from)));
}

}  // namespace

bool is_rule_line(std::string_view line) {
    bool any = false;
    for (char c : line) {
        if (c == ' ') continue;
        if (!is_rule_char(c)) return false;
        any = true;
    }
    return any;
}

namespace {

// One result a line: its row, or nothing for a rule or a blank line, and for a line of text beside a table or
// beside the report's rows of cells (`beside_cells`).
std::vector<std::optional<SheetRow>> converted_lines(const std::vector<std::string>& raw, bool beside_cells) {
    std::vector<std::string> lines;
    lines.reserve(raw.size());
    for (const std::string& l : raw) lines.push_back(without_codes(l));

    // The columns: bars that stand at the same place in two table lines or more (every bar of the only one).
    std::map<std::size_t, int> seen;
    int tables = 0;
    for (const std::string& l : lines) {
        if (is_rule_line(l)) continue;
        const std::vector<std::size_t> bars = bars_of(l);
        if (bars.size() < 2) continue;
        ++tables;
        for (std::size_t b : bars) ++seen[b];
    }
    std::vector<std::size_t> grid;
    for (const auto& [at, n] : seen)
        if (n >= 2 || tables == 1) grid.push_back(at);

    // Column k is the space after the k-th grid bar (column 0: before the first); a piece of a line belongs to
    // the column its first character stands in.
    auto column_at = [&](std::size_t at) {
        return static_cast<std::size_t>(std::lower_bound(grid.begin(), grid.end(), at) - grid.begin());
    };
    struct Row {
        bool table = false;
        std::map<std::size_t, std::string> cells;
        std::string text;
    };
    std::vector<std::optional<Row>> rows;
    std::set<std::size_t> used;
    for (const std::string& l : lines) {
        if (rt::fmt::alltrim(l).empty() || is_rule_line(l)) {
            rows.emplace_back();
            continue;
        }
        const std::vector<std::size_t> bars = bars_of(l);
        Row r;
        if (bars.size() < 2 || grid.empty()) {
            r.text = std::string(rt::fmt::alltrim(l));
            rows.push_back(std::move(r));
            continue;
        }
        r.table = true;
        auto put = [&](std::size_t from, std::size_t to) {
            const std::size_t first = l.find_first_not_of(' ', from);
            if (first == std::string::npos || first >= to) return;
            const std::size_t col = column_at(first);
            std::string& c = r.cells[col];
            c += (c.empty() ? "" : " ") + cell_text(l, from, to);
            used.insert(col);
        };
        put(0, bars.front());
        for (std::size_t i = 0; i < bars.size(); ++i) put(bars[i] + 1, i + 1 < bars.size() ? bars[i + 1] : l.size());
        rows.push_back(std::move(r));
    }

    // Every space between two neighbouring bars is a column; the edges only when some line writes there.
    std::vector<std::size_t> columns;
    if (used.count(0)) columns.push_back(0);
    for (std::size_t k = 0; k + 1 < grid.size(); ++k)
        if (grid[k + 1] > grid[k] + 1) columns.push_back(k + 1);
    if (!grid.empty() && used.count(grid.size())) columns.push_back(grid.size());

    std::vector<std::optional<SheetRow>> out;
    out.reserve(rows.size());
    for (std::optional<Row>& row : rows) {
        if (!row) {
            out.emplace_back();
            continue;
        }
        Row& r = *row;
        if (!r.table) {
            // Beside a table or rows of cells a line of text is a heading or a footer ("Razem: ..."), which a
            // spreadsheet does not get; a report of text alone goes out a line a cell.
            if (grid.empty() && !beside_cells)
                out.push_back(SheetRow{std::move(r.text)});
            else
                out.emplace_back();
            continue;
        }
        SheetRow cells;
        for (std::size_t col : columns) {
            auto it = r.cells.find(col);
            cells.push_back(it == r.cells.end() ? std::string() : std::move(it->second));
        }
        out.push_back(std::move(cells));
    }
    return out;
}

}  // namespace

std::vector<SheetRow> text_table_rows(const std::vector<std::string>& lines) {
    std::vector<SheetRow> out;
    for (std::optional<SheetRow>& r : converted_lines(lines, false))
        if (r) out.push_back(std::move(*r));
    return out;
}

Value sheet_row(const SheetRow& cells) {
    Value row = Value::array(0);
    for (const std::string& c : cells) row.array_items().emplace_back(c);
    return row;
}

void SheetRows::add(const Value& line) {
    if (line.is_array()) {
        items_.push_back({false, line});
    } else if (line.is_text()) {
        items_.push_back({true, line});
    }
}

void SheetRows::send() {
    // The text lines of the whole run make one table, so that every page's lines fall into the same columns.
    std::vector<std::string> texts;
    bool cells = false;
    for (const Item& i : items_) {
        if (i.text) texts.push_back(i.line.text());
        cells = cells || !i.text;
    }
    std::vector<std::optional<SheetRow>> converted = converted_lines(texts, cells);

    rt::OutputDevice& d = rt::output_device();
    const bool was_printer = d.is_printer();
    d.set_device(rt::DeviceKind::Printer);
    std::size_t next = 0;
    for (const Item& i : items_) {
        if (!i.text) {
            WINDEVOUT(i.line);
        } else if (const std::optional<SheetRow>& r = converted[next++]) {
            WINDEVOUT(sheet_row(*r));
        }
    }
    d.set_device(was_printer ? rt::DeviceKind::Printer : rt::DeviceKind::Screen);
    items_.clear();
}

}  // namespace hr
