// Employee parameters (table KAPAR, 304): dated declarations and settings of one employee that payroll applies
// (capital-plan contribution changes and declarations, tax declarations). The type list, the period of a parameter
// given to many employees at once, the look-ups payroll makes, the register (code KAPAR) and its prints.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "employees/list_print.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/registers/typed_register.hpp"

namespace hr {

inline constexpr int kParametersTableId = 304;

// The twelve types in the order the lists show them: code (2 characters) and label (cp852).
struct ParameterType {
    std::string code, label;
};
const std::vector<ParameterType>& parameter_types();

// INICTABPARAM: {"WSZYSTKIE", labels...} and {blank code, codes...}, cut to the widths.
std::pair<std::vector<std::string>, std::vector<std::string>> INICTABPARAM(int code_width, int label_width);
// CZYTAJPARAM: the label of a type cut (or padded) to the width; blanks for a code not in the list.
std::string CZYTAJPARAM(std::string_view code, int width);
// The value a type starts with when chosen: 1 for the flags (P0, KS, BP, PE, P4, PG), 0 for the others.
double parameter_default_value(std::string_view code);

// The form's checks: the end date of a type (refusal text, "" when accepted) and its value.
std::string parameter_end_refusal(std::string_view type, rt::Date from, rt::Date to);
std::string parameter_value_refusal(std::string_view type, double value);

// One row as the register edits it (slots 15-18 of the engine's value array).
struct ParameterRow {
    std::string type = "  ";
    rt::Date from, to;  // an empty end: open-ended
    double value = 0;

    void slots(auto&& slot) {
        slot(15, type, 2);
        slot(16, from);
        slot(17, to);
        slot(18, value, 2);
    }
};

// The end of a period that starts on `start`: mode 'O' with unit 'l' (years), 'm' (months) or 'd' (days) and a
// count, mode 'D' the date `to`. Years and months keep the day and take one day off; a day the target month lacks
// counts as the first of the next month.
rt::Date parameter_period_end(rt::Date start, char mode, char unit, int count, rt::Date to);

// What DOPISZPARAM does with a row of the type that overlaps the new period or holds another value.
enum class ParameterConflict { Adjust, Keep };
// The answer to the conflict question; by default the question box (its first choice the default).
using ParameterConflictQuestion = std::function<ParameterConflict(const std::string& question)>;
ParameterConflictQuestion set_parameter_conflict_question(ParameterConflictQuestion ask);

// DOPISZPARAM: gives the employee the parameter from the later of the hire date and `from`, over the period of
// `mode`/`unit`/`count`/`to`; a conflicting row of the type is adjusted to it when the user says so (and can be
// locked), else a row is appended. True when a row was written. KAPAR and PRACOW must be open.
bool DOPISZPARAM(std::string_view number, rt::Date hired, std::string_view type, rt::Date from, char mode, char unit,
                 int count, rt::Date to, double value);

// F_KAPAR: the value of the employee's row of the type valid on the date (the oldest one when several are);
// nullopt when none. F_AKAPAR: {type, value} of every row valid on the date. KAPAR is opened for the look-up when
// it is not open.
std::optional<double> F_KAPAR(std::string_view number, std::string_view type, rt::Date date);
std::vector<std::pair<std::string, double>> F_AKAPAR(std::string_view number, rt::Date date);

// The register's callbacks (code KAPAR).
const RowCallbacks<ParameterRow>& parameter_callbacks();
std::shared_ptr<RegisterCallbacks> parameter_register();
// EWIKAPAR: the register of the current employee's parameters. True.
bool EWIKAPAR();
// GRUDOPPARA: one parameter given to the employees the user chooses (right level 4, through the hot key).
void GRUDOPPARA();

// The print of the current employee's parameters.
ListPrintJob kapar_print_job();
int PRINTKAPAR(bool preview);

// The bounds of the print of many employees' parameters; an empty bound is no bound.
struct ParameterPrintRange {
    std::string from_number, to_number;  // as stored, right-aligned to 6
    rt::Date start_from, start_to, end_from, end_to;
    std::string department;          // "" every department
    std::vector<std::string> types;  // the types chosen
    std::string view = " ";          // the employees' ZWOLN letter
};
// F_SKIPKAPARWYDR: whether a parameter row goes into the print (its employee's number, letter and department).
bool F_SKIPKAPARWYDR(const ParameterPrintRange& r, std::string_view number, std::string_view letter,
                     std::string_view department, std::string_view type, rt::Date from, rt::Date to);
// The print's job; PRINTKAPARWYDR prints it and gives the number of rows printed.
ListPrintJob kapar_range_print_job(const ParameterPrintRange& r, int* rows = nullptr);
int PRINTKAPARWYDR(const ParameterPrintRange& r, bool preview);
// GOKAPAR: asks the bounds and the types, then prints; WYDRUKKAPAR: the destination menu around it. True.
void GOKAPAR(bool preview);
bool WYDRUKKAPAR();

void register_parameter_functions(rt::FunctionRegistry& r);

}  // namespace hr
