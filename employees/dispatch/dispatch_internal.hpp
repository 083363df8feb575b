// Small helpers the dispatcher's files share: the tables by alias, the employee's fields, the slots, the functions
// of other parts called by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr::dispatch {

// A field of the current record of an alias; NIL when the table or field is not there.
rt::Value field(std::string_view alias, std::string_view name);
std::string text_field(std::string_view alias, std::string_view name);
rt::Date date_field(std::string_view alias, std::string_view name);
// The employee's number (PRACOW->NREWID), "" without the table.
std::string employee_number();

// A slot's text ("" when it holds no text).
std::string slot_text(int slot);
// The department restriction of slot 10: {code, base order}; nullopt when none is active.
struct Restriction {
    std::string code;
    int order = 0;
};
std::optional<Restriction> restriction();

// The register code NT of the running register ("" when none is declared), trimmed.
std::string register_code();

bool is_true(const std::optional<rt::Value>& v);

}  // namespace hr::dispatch
