// The cells of spreadsheet output: which texts are numbers, and how a cell is written into the XML spreadsheet, the
// CSV file and the workbook.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hr {

// ISVALUENUMERIC: on the trimmed text: not empty; only digits, "-", "+", "." and ","; a sign only in front; at most
// one comma, with digits on both sides; exactly two dots that read as a date in the current date format make it a
// date, not a number.
bool ISVALUENUMERIC(std::string_view text);
// COMADOT: commas and dots exchanged.
std::string COMADOT(std::string_view text);
// DELSEP: every character of `separator` taken out.
std::string DELSEP(std::string_view text, std::string_view separator);
// PREDEFENT: the five characters XML predefines as entities.
std::string PREDEFENT(std::string_view text);

// A cell text that holds a number (ISVALUENUMERIC and at least one digit) as a number with a decimal point and no
// thousands separator ("1.234,56" -> "1234.56", "1,234.56" -> "1234.56", "12.5" -> "12.5", "1.234.567" ->
// "1234567"); nullopt otherwise. The decimal separator is the later of a comma and a dot when both stand in the
// text, else a comma, else a single dot; two dots and more separate thousands, which stand between groups of three
// digits ("2024.03.01" is a date, no number). Digits with a leading zero or more than 15 of them are identifiers
// (PESEL, account numbers) and stay texts.
std::optional<std::string> cell_number(std::string_view text);

// One cell of each output: `utf8` and `win1250` are the cell text already in the file's code page.
// XML: the three lines of a cell (each ending CR LF); String data leave out control characters other than TAB, LF
// and CR, which XML cannot carry.
std::string xml_cell(std::string_view utf8);
// CSV: a number trimmed, with a decimal point (or a decimal comma when `decimal_comma`); any other text as it is, in
// double quotes (inner quotes doubled) only when it holds the separator, a double quote or a line break.
std::string csv_cell(std::string_view win1250, char separator, bool decimal_comma);
// Workbook: a number, or a text whose leading "=" became a blank so that it is not taken for a formula.
struct WorkbookCell {
    std::optional<double> number;
    std::string text;
};
WorkbookCell workbook_cell(std::string_view utf8);

}  // namespace hr
