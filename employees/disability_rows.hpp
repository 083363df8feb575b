// The disability history's rows (table POPI, newest certificate first): the degree labels and the look-ups of the
// certificate and degree valid on a date, which the card's header and pages read as well as the register.
#pragma once

#include <string>
#include <string_view>

#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

inline constexpr int kDisabilityTableId = 52;

// WYSWINW: the two-character label of a degree code; "0 " for anything else (0 included).
std::string WYSWINW(const rt::Value& code);
std::string WYSWINW(int code);
// The degree codes in the order the drop-down lists them.
inline constexpr int kDegreeOrder[] = {3, 6, 2, 5, 1, 4, 7};

// POPISZUK: positions the open POPI on the employee's certificate valid on the date: the newest starting on or
// before it, when its end is empty or on or after the date. False leaves POPI where it was (also when not open).
bool POPISZUK(std::string_view employee, rt::Date date);
// INWALIDA: the degree valid on the date (today when empty), 0 when none or when POPI is not open; its record,
// order and the selected area come back.
int INWALIDA(std::string_view employee, rt::Date date = {});

}  // namespace hr
