// The card's own field checks: namesakes, age bounds at hiring, overlap with previous employment, the PESEL
// warnings and the birth-date rewrite of the PESEL.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/format/date.hpp"

namespace hr {

class BGet;

// SPRNAZWISKO: warns about a card with the same surname and first name among the employed or the dismissed (on
// an update the current card itself does not count); always true. Order, record and area come back.
bool SPRNAZWISKO(char mode, std::string_view surname, std::string_view first_name);

// SPRD_DEZA: the age at hiring lies within the bounds of the HR parameters (items 3 and 5); accepted when either
// date is empty. A refusal says which bound.
bool SPRD_DEZA(bool final_pass, rt::Date birth, rt::Date hire);
// The age in whole years on `on` of someone born on `birth`.
int age_on(rt::Date birth, rt::Date on);

// SPRPOPZ: warns when a previous employment of the employee ends on or after the hire date; always true.
bool SPRPOPZ(std::string_view number, rt::Date hire);

// The PESEL check digit (weights 1 3 7 9 1 3 7 9 1 3) fits; false for a number that is not 11 digits.
bool pesel_check_digit_fits(std::string_view pesel);
// The PESEL with its first six digits made from the birth date, the last five kept.
std::string pesel_for_birth_date(std::string_view pesel, rt::Date birth);
// The warnings of a PESEL field left outside the final pass: a blank in it, a date code other than the birth
// date's, a check digit that does not fit. Each is shown; the field is accepted. Returns how many were shown.
int pesel_warnings(std::string_view pesel, rt::Date birth);
// The check-digit warning alone (after the birth date rewrote the number); true when shown.
bool pesel_check_digit_warning(std::string_view pesel);

// The typing of a PESEL field whose first six digits follow the birth date: on entry the cursor goes to the
// seventh digit (when `past_date` says so for the field's value). Five digits typed there complete the number; a
// digit typed right after them means the whole number is being typed from its first digit, so the digits typed
// move to its front and the typing goes on at the seventh. Any other character after the five leaves the field
// and is typed into the next one, as a field typed full does.
void pesel_typing(BGet& field, std::function<bool(const BGet&)> past_date);

}  // namespace hr
