// The list print of the registers' prints: titles, columns with one or two heading lines, and lines
// of cells, each with free lines printed under it (a memo wrapped below its row). The registers build the job;
// the printing subsystem puts it out under the destination the user chose, through a seam. A spreadsheet gets a
// row of heads (each column's heading lines joined) and a row of cells a line, or the job's sheet form.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hr {

struct ListPrintColumn {
    std::string heading;
    std::string heading2;  // the second heading line ("" for none)
    int width = 0;         // negative: right-aligned
};
struct ListPrintLine {
    std::vector<std::string> cells;
    std::vector<std::string> below;  // printed under the line as they are
    // What a spreadsheet gets of this line when the columns do not hold it all (values packed in one column, or in
    // the lines below): the row's cells, in the order of the job's sheet_heads. A job with sheet_heads gives a
    // spreadsheet only these rows (a line without them is left out); without: the cells, then the lines below.
    std::vector<std::string> sheet_cells = {};
};
struct ListPrintJob {
    std::string code;  // the register code (print code)
    std::vector<std::string> titles;
    std::vector<std::string> header_above;  // heading lines over the column names (they may span columns)
    std::vector<ListPrintColumn> columns;
    std::vector<std::string> header_lines;  // extra heading lines under the column names
    std::vector<ListPrintLine> lines;
    // The heads of the lines' sheet_cells: a spreadsheet gets them as its head row in place of the column names
    // and the heading lines around them.
    std::vector<std::string> sheet_heads = {};
    bool preview = false;
};

// The width of a line: the columns' widths with one blank between them.
int list_print_width(const std::vector<ListPrintColumn>& columns);
// A line's cells padded (or cut) to their columns, one blank between them.
std::string list_print_line(const std::vector<ListPrintColumn>& columns, const std::vector<std::string>& cells);

// The list print; returns the lines printed. Until one is installed the prints say that the function is not
// available yet and print nothing.
using ListPrint = std::function<int(const ListPrintJob&)>;
ListPrint set_list_print(ListPrint print);
// Runs the installed list print (0 and the message while none is).
int run_list_print(const ListPrintJob& job);
void reset_list_print();

}  // namespace hr
