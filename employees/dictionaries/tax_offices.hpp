// The tax-office register (table USKARB, 167; register code USKARB): the offices by symbol with the current one's
// data in a panel, its form, the deletion question, and the change of an office's symbol everywhere at once (the
// employees, the office and the employer's own office, item 24 of the employer store).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/xbase/functions.hpp"
#include "screen/registers/typed_register.hpp"

namespace hr {

inline constexpr int kUskarbTableId = 167;

struct TaxOffice {
    std::string symbol = std::string(6, ' ');
    std::string name = std::string(30, ' ');
    std::string post_code = std::string(5, ' ');
    std::string town = std::string(20, ' ');
    std::string province = std::string(20, ' ');
    std::string street = std::string(25, ' ');
    std::string house = std::string(7, ' ');
    std::string bank = std::string(40, ' ');
    std::string account = std::string(40, ' ');
    std::string ledger = std::string(13, ' ');

    void slots(auto&& slot) {
        slot(1, symbol, 6);
        slot(2, name, 30);
        slot(3, post_code, 5);
        slot(4, town, 20);
        slot(5, province, 20);
        slot(6, street, 25);
        slot(7, house, 7);
        slot(8, bank, 40);
        slot(9, account, 40);
        slot(10, ledger, 13);
    }
};

// Why a symbol cannot be given to an office ("" when it can): empty, or used by another office than the record
// `editing` (0: none). USKARB must be open.
std::string office_symbol_refusal(std::string_view symbol, std::uint32_t editing);

enum class SymbolChange { Changed, Refused, NotLocked };
// The symbol of the current USKARB office changed to `symbol`: under the office's lock the symbol is checked again,
// then with the employee table locked whole every employee of the old symbol takes the new one, the office too,
// and the employer's office (item 24 of the employer store) when it was the old one. NotLocked ("Nie udało się
// zaktualizować symbolu Urzędu Skarbowego !;Spróbuj jeszcze raz." said) and Refused change nothing.
SymbolChange change_office_symbol(std::string_view symbol);
// ZMIANASYMB: the new symbol edited in the panel, then the change.
void ZMIANASYMB();

std::shared_ptr<RegisterCallbacks> office_register();
// EWIUSKARB: the register; false when USKARB and PRACOW cannot be opened.
bool EWIUSKARB();

void register_tax_office_functions(rt::FunctionRegistry& r);

}  // namespace hr
