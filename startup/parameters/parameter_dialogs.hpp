// The parameter dialogs of the administration menus: the employee-card parameters, the way average employment is
// counted, the payer's identification (two screens), the insurer's data, the loan fund, the station's additional
// parameters (DODPAR.MEM), the mouse, and the printer hooks of the same group. Each form edits a fresh copy of its
// store and saves it only with the highest right (USER_RIGHT(0)); saving reloads the store's cache.
#pragma once

#include <string>
#include <vector>

#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// The frame of an administration form: the title rows and a single-line box over rows 2 to 23 in C_S.
void RAMAADM(const std::string& title);

void USTPAR_PRAC();
void USTPAR_DEZA();
void USTPAR_PLA();
void USTPAR_ZUS();
void USTPAR_KZP();
void SETUPN();
void SETMOUSEPAR();

// The printer hooks: by name to the printer configuration and codes, nothing while those are not there.
void SETUPD();
void NORMAL();
void ELITE();
void KONDENS();

// The deduction lists of the loan fund: labels {" ", deduction 1, deduction 2, the descriptions of the payroll's
// deduction components} and values {five blanks, "POTR1", "POTR2", "3" + the component's type}.
struct DeductionList {
    std::vector<std::string> labels;
    std::vector<std::string> values;
};
DeductionList POBIERZPOTR(const std::string& first, const std::string& second);

// The six rows of the field dictionary OPISY that carry the names of the additional documents, brought in line
// with the four names; false when a row could not be changed (the others are done all the same).
bool update_document_names(const std::vector<std::string>& names);

void register_parameter_dialog_functions(rt::FunctionRegistry& r);

}  // namespace hr
