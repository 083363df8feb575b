// The country register (table KRAJP, 225; register code KR): two-letter codes, names and citizenship texts, with its
// checks, search and print.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "employees/list_print.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/registers/typed_register.hpp"

namespace hr {

struct CountryEntry {
    std::string code = "  ";
    std::string name = std::string(30, ' ');
    std::string citizenship = std::string(25, ' ');

    void slots(auto&& slot) {
        slot(1, code, 2);
        slot(2, name, 30);
        slot(3, citizenship, 25);
    }
};

// The form's checks ("" when accepted): the code filled and used by no other row than `editing`, the name filled.
// KRAJP must be open.
std::string country_code_refusal(std::string_view code, std::uint32_t editing);
std::string country_name_refusal(std::string_view name);

std::shared_ptr<RegisterCallbacks> country_register();
// EWIKRAJE: the register. True.
bool EWIKRAJE();
ListPrintJob country_print_job();
// PRINTKRAJE: every country; "Brak danych do wydruku!" when none was printed.
void PRINTKRAJE(bool preview);

void register_country_register_functions(rt::FunctionRegistry& r);

}  // namespace hr
