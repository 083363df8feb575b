/*
 * Lays out the registers' list jobs and the calendar's job for MYPRINT and installs both as the
 * print sinks. MYPRINT pulls the lines itself: one native block steps through the items, a second
 * gives the lines of the item reached, and both share one index. A list job comes out as
 * fixed-width lines or as spreadsheet rows, according to the driver active when the job starts.
 * The blocks hold the job by reference, so the job has to outlive the print.
 */
#include "printing/lists/list_seams.hpp"

#include <algorithm>
#include <cstdlib>

#include "printing/lists/list_print.hpp"
#include "printing/lists/outline.hpp"
#include "printing/lists/sheet_rows.hpp"
#include "printing/print_files/print_call.hpp"
#include "printing/printer_module.hpp"
#include "runtime/format/strings.hpp"
#include "startup/program/program.hpp"

namespace hr {

using rt::Value;

namespace {

Value texts(const std::vector<std::string>& lines) {
    Value a = Value::array(0);
    for (const std::string& l : lines) a.array_items().push_back(Value(l));
    return a;
}

// A print of `n` items: the fetch steps an index, the detail gives the lines of item `at`.
int print_items(std::size_t n, std::function<Value(std::size_t)> item, Value titles, Value headers) {
    // Both blocks hold this one counter through the shared pointer, so the detail sees the
    // position that the fetch set last.
    auto at = std::make_shared<std::size_t>(0);
    MyPrintArgs a;
    // A logical true as the first argument goes back to item 0; any other call steps one on. With
    // n = 2 a rewind and two steps give true, true, false; with n = 0 the rewind itself already
    // gives false.
    a.fetch = Value(rt::make_native_block([at, n](std::span<Value> args) {
        const bool first = !args.empty() && args[0].is_logical() && args[0].logical();
        *at = first ? 0 : *at + 1;
        return Value(*at < n);
    }));
    a.detail = Value(rt::make_native_block([at, item](std::span<Value>) { return item(*at); }));
    a.titles = std::move(titles);
    a.headers = std::move(headers);
    // A negative result is passed on as 0 lines.
    const int printed = MYPRINT(a);
    return printed < 0 ? 0 : printed;
}

// The print run directly, or for a preview through the print-call wrapper.
int run_print(bool preview, std::function<int()> print) {
    if (!preview) return print();
    // The wrapper runs a block, so the count travels through it as a Value and comes back as a
    // double.
    Value routine(rt::make_native_block([print](std::span<Value>) { return Value::integer(print()); }));
    const double r = CALLPRINT(routine, true, Value());
    return r > 0 ? static_cast<int>(r) : 0;
}

}  // namespace

int print_list_job(const ListPrintJob& job) {
    OutlineLayout layout;
    // Runs parallel to the layout: entry k of the layout belongs to column shown[k]. Widths -8, 0,
    // 5 give the layout {8, 1}, {5, 0} and shown = 0, 2.
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < job.columns.size(); ++i) {
        const int w = job.columns[i].width;
        if (w == 0) continue;
        layout.push_back({std::abs(w), w < 0 ? 1 : 0});
        shown.push_back(i);
    }
    // Takes a function from a column's index in the job to its text and lays out the shown columns
    // only.
    auto row = [&](auto cell_of) {
        Value cells = Value::array(0);
        for (std::size_t i : shown) cells.array_items().push_back(Value(cell_of(i)));
        return YOUTLINE(layout, cells, " ", current_cell_form());
    };
    const bool sheet = active_spreadsheet() != nullptr;
    // Ready sheet heads replace the other heading lines, and each item then gives its sheet_cells
    // instead of its cells.
    const bool sheet_form = sheet && !job.sheet_heads.empty();
    auto trimmed = [](const std::vector<std::string>& cells) {
        Value row = Value::array(0);
        for (const std::string& c : cells) row.array_items().emplace_back(std::string(rt::fmt::alltrim(c)));
        return row;
    };
    std::vector<Value> headers;
    if (sheet_form) {
        headers.push_back(trimmed(job.sheet_heads));
    } else {
        for (const std::string& l : job.header_above) headers.emplace_back(l);
        bool second = false;
        // The second heading row is printed only when some column has a second heading; columns of
        // width 0 are looked at too.
        for (const ListPrintColumn& c : job.columns) second = second || !c.heading2.empty();
        if (sheet) {
            // One row of heads, each column's two heading lines joined.
            headers.push_back(row([&](std::size_t i) {
                const ListPrintColumn& c = job.columns[i];
                // The outer trim removes the joining blank when one of the two headings is empty.
                return std::string(rt::fmt::alltrim(std::string(rt::fmt::alltrim(c.heading)) + " " +
                                                    std::string(rt::fmt::alltrim(c.heading2))));
            }));
        } else {
            headers.push_back(row([&](std::size_t i) { return job.columns[i].heading; }));
            if (second) headers.push_back(row([&](std::size_t i) { return job.columns[i].heading2; }));
        }
        for (const std::string& l : job.header_lines) headers.emplace_back(l);
    }
    Value header_value = Value::array(0);
    for (Value& h : headers) header_value.array_items().push_back(std::move(h));
    return print_items(
        job.lines.size(),
        [&job, row, sheet, sheet_form, trimmed](std::size_t n) {
            const ListPrintLine& l = job.lines[n];
            Value lines = Value::array(0);
            if (sheet_form) {
                // An item without sheet cells adds no row.
                if (!l.sheet_cells.empty()) lines.array_items().push_back(trimmed(l.sheet_cells));
                return lines;
            }
            // A line may have fewer cells than the job has columns; the rest are laid out as empty
            // text.
            Value cells = row([&](std::size_t i) { return i < l.cells.size() ? l.cells[i] : std::string(); });
            // A spreadsheet row without a value carries nothing (a rule printed below an empty line).
            const bool empty = sheet && std::all_of(cells.array_items().begin(), cells.array_items().end(),
                                                    [](const Value& c) { return rt::fmt::alltrim(c.text()).empty(); });
            if (!empty) lines.array_items().push_back(std::move(cells));
            if (!sheet) {
                for (const std::string& b : l.below) lines.array_items().push_back(Value(b));
            } else {
                // Rows of their own, never texts: a list of texts alone would be one row of cells.
                for (const SheetRow& r : text_table_rows(l.below)) lines.array_items().push_back(sheet_row(r));
            }
            return lines;
        },
        texts(job.titles), header_value);
}

int print_calendar_job(const CalendarPrintJob& job) {
    return print_items(
        job.lines.size(), [&job](std::size_t n) { return Value(job.lines[n]); }, texts({job.title, job.subtitle}),
        Value::integer(job.width));
}

void install_list_prints() {
    // The inner block refers to the job of the outer call, which is enough because the print runs
    // before run_print returns.
    set_list_print(
        [](const ListPrintJob& job) { return run_print(job.preview, [&job] { return print_list_job(job); }); });
    set_calendar_print_sink(
        [](const CalendarPrintJob& job) { return run_print(job.preview, [&job] { return print_calendar_job(job); }); });
    set_calendar_bold_codes([]() -> std::pair<std::string, std::string> {
        if (active_spreadsheet()) return {};  // no printer codes inside a spreadsheet's cells
        const Value on = PRNPARGET(Value::integer(11));
        const Value off = PRNPARGET(Value::integer(12));
        // Each code is checked by itself: an entry that is not text becomes an empty code.
        return std::make_pair(on.is_text() ? on.text() : std::string(), off.is_text() ? off.text() : std::string());
    });
}

}  // namespace hr
