// The family register of an employee (table RODZINA, register code RODZ): the members' labels, the register
// (a typed row and its callbacks) and the print.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "employees/list_print.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/registers/typed_register.hpp"

namespace hr {

inline constexpr int kFamilyTableId = 156;

// One family member as the register edits it.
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

    void slots(auto&& slot) {
        slot(15, surname, 31);
        slot(16, first_name, 15);
        slot(17, birth);
        slot(18, kinship, 1);
        slot(19, allowance, 1);
        slot(20, care, 1);
        slot(21, rehabilitation, 1);
        slot(22, school_start, 1);
        slot(23, away, 1);
        slot(24, pesel, 11);
        slot(25, nip, 13);
        slot(26, relief, 1);
    }
};

// The labels of the coded fields, padded to the longest of their list; question marks of that width for a value
// outside it. The screen forms of the rehabilitation and away-from-home labels are moved right.
std::string PODAJZASRODZ(std::string_view value);
std::string yes_no_label(std::string_view value);
std::string rehabilitation_label(std::string_view value, bool screen);
std::string away_label(std::string_view value, bool screen);

// EWIRODZ: the register of the current employee's family (the per-employee frame). True.
bool EWIRODZ();

// The register's callbacks (code RODZ). The key bar: "Grupa" always hidden; while hiring also "Szukaj",
// "Następny", "Poprzedni", "Wydrukuj" and "F-spec"; the key help of "RODZINA". The form is a dialog.
const RowCallbacks<FamilyMember>& family_callbacks();
std::shared_ptr<RegisterCallbacks> family_register();

// The print of the current employee's family; PRINTRODZ the lines printed (the family record and the work area
// come back).
ListPrintJob rodz_print_job();
int PRINTRODZ(bool preview);

void register_family_functions(rt::FunctionRegistry& r);

}  // namespace hr
