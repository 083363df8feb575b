// The list print MYPRINT: records walked through a fetch block, a detail block per record, nested groups with
// headers, footers, accumulated values and keep-together, a title box on page 1, column headers on every page and
// a closing line, all written through the output routing to the destination the report run set up.
//
// Every block gets the ten report variables after its own arguments, by reference; after each record they are
// kept, so that footers and closing lines see the values of the last record of their group.
//
// A spreadsheet gets no pages: the titles (a cell each), the column heads, the rows and the caller's closing
// lines, text lines turned into cells (printing/lists/sheet_rows.hpp). A block's lines are then rows of cells,
// as the column layout makes them, or texts.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace hr {

struct MyPrintArgs {
    rt::Value fetch;    // (first call?, vars...) -> whether there is a record
    rt::Value detail;   // {line block (counter, vars...), counter block (previous counter, vars...)} or a line block
    rt::Value groups;   // {key, header, footer, accumulator, keep-together[, value, key, next key]} per level
    rt::Value titles;   // text, list or block
    rt::Value headers;  // column header lines (text, list or block), or a number: the line width
    rt::Value closing;  // text, list or block (last counter, vars...)
    bool with_headings = true;
    bool split_blocks = false;
    rt::Value document_name;  // default: the first title
};

// The records printed, 0 when there was none (nothing is sent then), -1 when interrupted.
int MYPRINT(const MyPrintArgs& a);
// The by-name argument list (ten arguments, NIL for a default).
int MYPRINT(std::span<rt::Value> args);

// The closing line of a list print that has no closing lines of its own.
std::string list_print_end_line();

}  // namespace hr
