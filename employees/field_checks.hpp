// Field checks shared by the card and the per-employee registers. Each returns true to accept; a refusal shows
// its message (MYALERT), rings once and leaves the reason for the message line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/format/date.hpp"

namespace hr {

// A refusal of a field check: one bell however many messages it shows (each in MYALERT); the first message is the
// message line's reason. Always false.
bool refuse_field(const std::vector<std::string>& messages);
bool refuse_field(std::string message);

// SPRDATE: a filled date must lie after the birth date.
bool SPRDATE(rt::Date date, rt::Date birth);
// SPRD_UR: a filled date must not lie after today.
bool SPRD_UR(rt::Date date);
// ETATD: the FTE lies in 0..2; a zero outside the final pass only shows a notice.
bool ETATD(double fte, bool final_pass);
// SPRD_UM: a fixed-term contract (the current KODY row's DODAT begins with "T") needs an end date; a filled end
// date is not before the hire date.
bool SPRD_UM(std::string_view contract_type, rt::Date end, rt::Date hire);
// SPRUCZRO: a filled school-leaving year lies after the birth year.
bool SPRUCZRO(int year, rt::Date birth);
// DATAZAT: the from-date lies after the current employee's birth date (PRACOW->D_UR), and a filled range is in
// order; both messages show when both apply.
bool DATAZAT(std::string_view kind, rt::Date from, rt::Date to);
// SPRD_URL: a filled date from which leave is due does not lie before the hire date.
bool SPRD_URL(rt::Date date, rt::Date hire);

}  // namespace hr
