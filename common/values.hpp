// Type tests and small value helpers on the dynamic value.
#pragma once

#include <string>
#include <string_view>

#include "runtime/xbase/value.hpp"

namespace hr {

bool ISCHAR(const rt::Value& v);
bool ISNUM(const rt::Value& v);
bool ISDATE(const rt::Value& v);
bool ISARRAY(const rt::Value& v);
bool ISOBJECT(const rt::Value& v);
bool ISBLOCK(const rt::Value& v);
bool ISLOGIC(const rt::Value& v);
// The value's type letter is "U" (NIL).
bool ISUNDEFINED(const rt::Value& v);
bool ISNIL(const rt::Value& v);
// A text that is not empty (blanks, tabs, CR and LF alone count as empty).
bool ISNECHAR(const rt::Value& v);
// An object of class GET or BGET.
bool ISGET(const rt::Value& v);

// The text, date or number a value holds; "", the empty date or 0 when it holds something else.
std::string text_of(const rt::Value& v);
rt::Date date_of(const rt::Value& v);
double number_of(const rt::Value& v);

// The text with every occurrence of `what` removed.
std::string BEZ(std::string_view text, std::string_view what);

// The empty value of the same type: blanks of the same length, 0, the empty date, .F.; NIL for anything else.
rt::Value PUSTE(const rt::Value& v);

}  // namespace hr
