// The code types of the code table KODY: their names, the employee fields that hold them, and the widths of the
// firm's own code, of the insurer's code and of the descriptions by type.
#pragma once

#include <string>
#include <string_view>

#include "employees/utilities.hpp"  // kKodyId

namespace hr {

// Name of a type as the firm's code lists call it (types 2 to 13); "" for any other.
std::string NAZWSL(int type);
// Name of a type as the insurer's lists call it (21 to 25 and 3, 8, 10, 11, 13); "" for any other.
std::string NAZWSLZUS(int type);
// The type held by an employee field (name trimmed, any case); 0 for a field that holds no code.
int NUMRSL(std::string_view field);
// Width of the insurer's code of a type (10 for a type without one).
int DLKOD(int type);
// Width of a description in the insurance register.
int DLOPIS(int type);

// Width of a new own code: 1 for types 2, 7, 10; 2 for 6, 8; 6 for the others.
int own_code_width(int type);
// Picture of the own code in the insurance register and its dialogs, by type ("" for types without one).
std::string own_code_picture_zus(int type);
// Width of the description the code register edits: 50 for positions and dismissal reasons, else 20.
int code_description_width(int type);
// Width of the insurer's code kept in DODAT by the code register (kinship 2, position 6, dismissal 3,
// occupation 7); 0 for the types without one.
int insurer_part_width(int type);
// The index prefix of a type: STR(type, 2).
std::string type_key(int type);
// Digits of a department's ledger account: "Długość konta księgowego dla działu" held to 1..10, since DODAT holds
// no more than 10 characters.
int account_digits();
// "@K " and that many nines.
std::string account_picture();

}  // namespace hr
