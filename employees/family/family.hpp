// The family register of an employee (table RODZINA, register code RODZ): the members' labels, value array,
// row and screen, the form and the print.
#pragma once

#include <string>
#include <string_view>

#include "employees/list_print.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

inline constexpr int kFamilyTableId = 156;

// One family member as the register's value array holds it (slots 15 to 26 of 30).
struct FamilyMember {
    std::string surname = std::string(31, ' ');
    std::string first_name = std::string(15, ' ');
    rt::Date birth;
    std::string kinship = " ";
    std::string allowance = "N";  // ZASRODZ: N, 1, 2, 3 (a stored "T" is group 1)
    std::string care = "N";
    std::string rehabilitation = "N";  // DODREH: N, 1, 2
    std::string school_start = "N";
    std::string away = "N";  // DODDOJ: T, N, D
    std::string pesel = std::string(11, ' ');
    std::string nip = std::string(13, ' ');
    std::string relief = "N";

    rt::Value to_values() const;
    static FamilyMember from_values(const rt::Value& values);
};

// The labels of the coded fields, padded to the longest of their list; question marks of that width for a value
// outside it. The screen forms of the rehabilitation and away-from-home labels are moved right.
std::string PODAJZASRODZ(std::string_view value);
std::string yes_no_label(std::string_view value);
std::string rehabilitation_label(std::string_view value, bool screen);
std::string away_label(std::string_view value, bool screen);

// EWIRODZ: the register of the current employee's family (the per-employee frame). True.
bool EWIRODZ();

// The register's callbacks.
rt::Value US_RODZ(char mode);
void RP_RODZ(char mode, const rt::Value& values);
void DS_RODZ(rt::Console& c, int row);
void NAGRODZ(rt::Console& c);
// The key bar: "Grupa" always hidden; while hiring also "Szukaj", "Następny", "Poprzedni", "Wydrukuj" and
// "F-spec"; the key help of "RODZINA".
void STR_RODZ(char mode);
// The form (a dialog); Esc leaves the last key 27.
void GT_RODZ(rt::Console& c, char mode, rt::Value& values);

// The print of the current employee's family; PRINTRODZ the lines printed (the family record and the work area
// come back).
ListPrintJob rodz_print_job();
int PRINTRODZ(bool preview);

void register_family_functions(rt::FunctionRegistry& r);

}  // namespace hr
