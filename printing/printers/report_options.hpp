// The report options library: the record filter built from condition rows (the text of an xBase expression), its
// checks and its description for the report head, and the small routines the printer module carries beside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace hr {

// One condition row of the filter editor.
struct FilterRow {
    int column = 0;           // into the columns (1-based); 0 ends the rows
    std::string relation;     // two characters: "= ", "# ", "> ", "< ", ">=", "<=", "$ "
    rt::Value value;          // text, number or date ("$ " on a date: the month number)
    char join = ' ';          // '&' and, 'U' or, ' ' none
    std::string left, right;  // "", "(" or "(("; "", ")" or "))"
};

// The report's columns: descriptions shown (TNAE), fields or expressions (TNAZ), pictures (TPIK).
struct FilterColumns {
    std::vector<std::string> names, fields, pictures;
};

// SPRNAW: parentheses balanced over the rows; false after "Błędne ustawienie nawiasów !!".
bool SPRNAW(const std::vector<FilterRow>& rows);
// SPRLUB: every row has a relation ("Błędnie zdefiniowane relacje !" otherwise); empty joins become "&", the last
// row's join is cleared.
bool SPRLUB(std::vector<FilterRow>& rows);
// The value as one literal of the expression language, whatever quotes it holds.
std::string filter_literal(const rt::Value& value);
// SYNFILTR: the filter expression of the rows.
std::string SYNFILTR(const std::vector<FilterRow>& rows, const FilterColumns& columns, bool case_sensitive);
// FLT2NPOCZ: one description line per row for the report head.
std::vector<std::string> FLT2NPOCZ(const std::vector<FilterRow>& rows, const FilterColumns& columns);

// An options set: what a standard file ("dew_*" variables of a .DEW file) keeps.
struct ReportOptionsSet {
    std::string type;             // DEW_WERS
    std::string sort = "1";       // DEW_SORT
    std::string filter;           // DEW_FILTR
    std::string sum = "NIE";      // DEW_SUM
    bool case_sensitive = false;  // DEW_FCASE
    std::vector<FilterRow> rows;  // DEW_FIL1 ... and "!" after the last
};
// A row as a standard stores it: parentheses, column, join, relation, type letter and value.
std::string dew_row_text(const FilterRow& row);
// The row of a stored text; nullopt for "!" and anything shorter than a row.
std::optional<FilterRow> dew_row_from_text(std::string_view text);
// Writes a standard file (a Windows path); false when it could not be written.
bool save_report_standard(const std::string& path, const ReportOptionsSet& set);
// Reads a standard file. nullopt when it is missing or damaged. `valid` is false when its filter does not compile
// and evaluate (read from a file, it compiles in the restricted mode) or its type is not one of `types`: the caller
// then resets the options.
struct LoadedStandard {
    ReportOptionsSet set;
    bool valid = true;
};
std::optional<LoadedStandard> load_report_standard(const std::string& path, const std::vector<std::string>& types);

// The options screen (no caller in this module): true when "Wykonaj" ran. Its parts, on the screen OBWYDR keeps:
// the standards (DEFWYD loads one, DEFWYDZ saves, asking a name when none is given; DEFWYDS lists them), the filter
// editor (DEFWYDF, a row DEFWYDF1, joins and parentheses DEFWYDF2), type, order, summary or printer settings,
// currency, the resets and the panels.
bool OBWYDR();
bool DEFWYD(const std::string& name);
bool DEFWYDZ(std::optional<std::string> name);
void DEFWYDS();
void DEFWYDF();
bool DEFWYDF1(std::size_t index);
void DEFWYDF2(std::size_t index);
void DEFWYDT();
void DEFWYDU();
void DEFWYDP();
void DEFWYDWL();
void ZEROSTAND();
void ZERODEF();
void ZEROTAB();
void PINFORM(int n);
// The screen's pieces: a line of the panels at the right (PINFDISP), line n of the filter box (FILC), the box with
// its rows (RAMFIL) and its case line (RAMFIL1), the key help and status of the filter editor (KOMCHOICE1) and of
// a value's entry (KOMGET), a status text (PROGINFO), the name of a new standard (RAMWYDZ; nullopt for Esc), the
// standards list's items (NWYBUZ1) and the question before one is deleted (TKASOW).
void PINFDISP(int row, const std::string& text);
void FILC(int n);
void RAMFIL();
void RAMFIL1();
void KOMCHOICE1();
void KOMGET();
void PROGINFO(const std::string& text);
std::optional<std::string> RAMWYDZ();
std::vector<std::string> NWYBUZ1();
bool TKASOW();
// The options set and the columns of the screen that runs (nullptr outside it).
ReportOptionsSet* active_options();
const FilterColumns* active_columns();

// PRNGETCODE: the control-code chooser over the current labels; the code (5 on), 0 for Esc or with no labels.
int PRNGETCODE(int code = 0);
// PRNPARINTER: 1 the code table, 2 the labels, 3 the code numbers of the labels.
rt::Value PRNPARINTER(int n);
// PRNCONFSG: the current configuration; an array sets it (the previous one returned).
rt::Value PRNCONFSG(const rt::Value& config = {});
// SETONEDOCUMENT: the previous mode; a logical flag sets it for a page printer configuration, anything else
// sets it off.
bool SETONEDOCUMENT(const rt::Value& flag);
// WYDLIBSUM, SETFONT: module values, each returning the previous one.
bool WYDLIBSUM(const rt::Value& flag = {});
rt::Value SETFONT(const rt::Value& value = {});
// The margin converters: millimetres to device pixels of the current page printer; 0 without a value or printer.
double RECALCLEFTMARGIN(const rt::Value& present, double mm);
double RECALCTOPMARGIN(const rt::Value& present, double mm);
double RECALCRIGHTMARGIN(const rt::Value& present, double mm);
double RECALCBOTTOMMARGIN(const rt::Value& present, double mm);
// WINSUPERSCRIPT/WINSUBSCRIPT on the current page printer.
void WINSUPERSCRIPT(bool on);
void WINSUBSCRIPT(bool on);
// WINCHKOPRN: a page printer of that name can be opened.
bool WINCHKOPRN(std::string_view name);
// ISLPT: "LPT1" in any case.
bool ISLPT(std::string_view port);

}  // namespace hr
