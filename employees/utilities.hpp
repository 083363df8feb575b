// Small helpers the card, the per-employee registers and the reports share: code-table look-ups and drop-down
// lists, labels of coded values, amount pictures, the payroll rights digit, the card's pay-rate labels, the years
// of schooling counted for leave and the calendar-group list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace rt::dbf {
class WorkArea;
}

namespace hr {

// "number surname first-name" of an employee, as messages, notices and prints name the employee; of the record the
// work area stands on.
std::string employee_label(std::string_view number, std::string_view surname, std::string_view first_name);
std::string employee_label(rt::dbf::WorkArea& employees);

inline constexpr int kKodyId = 164;

// The width of KODY's KOD: a code is looked up whole, padded to it.
inline constexpr std::size_t kCodeWidth = 6;

// CZYTAJKOD: the description (OPIS) of the code of a type, "?" when there is none, padded or cut to `width`
// (nullopt: as stored). The code matches whole, never as a prefix ("1" never finds "10"). The code table is opened
// when it is not open; its order, record and the selected area come back.
std::string CZYTAJKOD(int type, std::string_view code, std::optional<int> width = std::nullopt);

// The active codes of a type in the order of their LP numbers, descriptions cut to `label_width` and codes to
// `code_width`.
struct CodeChoice {
    std::string label, code;
};
std::vector<CodeChoice> active_codes(int type, int code_width, int label_width);
// INICTABKODY: {{"WSZYSTKIE", labels...}, {blanks of code_width, codes...}}.
rt::Value INICTABKODY(int type, int code_width, int label_width);
// INICKODYTAB: {{label, running number from 1, code}, ...} for the same codes.
rt::Value INICKODYTAB(int type, int code_width, int label_width);
// INICTABKALEN: {{"WSZYSTKIE", group names...}, {3 blanks, group codes...}} over all calendar groups.
rt::Value INICTABKALEN();

// WYSWSKROT: the label (first array) whose value (second array) equals `value`, padded to the longest label;
// question marks of that length when none matches.
std::string WYSWSKROT(const rt::Value& labels_and_values, const rt::Value& value);

// FRMGB: "@E " + picture, the commas removed while a spreadsheet driver takes the output.
std::string FRMGB(std::string_view picture);
// NOWYFORMAT: the European amount picture of a kind ("D", "S", "W", anything else).
std::string NOWYFORMAT(std::string_view kind = {});
// STARYFORMAT: the old-currency picture of a kind ("D", "B", anything else).
std::string STARYFORMAT(std::string_view kind = {});

// PUPRPLA: the logged user's rights digit for the payroll module (position 7 of the rights), 6 when there is none.
int PUPRPLA();

// PODAJSTAWKE: the rate's unit for a pay system, padded to 10.
std::string PODAJSTAWKE(std::string_view pay_system);
// NAPISZSTAWKE: writes the unit at (20, 56) and (21, 56) in the standard colour.
void NAPISZSTAWKE(std::string_view pay_system);
// NAPISZDODATEK: writes the allowance label of a kind of work at (21, 9).
void NAPISZDODATEK(std::string_view kind_of_work);

// LICZDOURL: the years of schooling counted for leave of an education code.
int LICZDOURL(std::string_view education);

// ASLOWINIT: the dictionary read from a file of the personnel data folder, else a copy of `fallback`. A name
// holding a folder is refused (the copy of the default is given).
rt::Value ASLOWINIT(std::string_view file, const rt::Value& fallback);

}  // namespace hr
