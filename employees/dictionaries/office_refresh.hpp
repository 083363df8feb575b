// The tax-office register filled and refreshed from the built-in list of the tax authority's offices: the list by
// province, its towns, an office added from it (under a new symbol when its own is taken), and the refresh that adds
// what is missing and offers the name or account changes where the table and the list differ.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/functions.hpp"

namespace hr {

// One office of the built-in list, its texts at their widths: symbol 6 (the four-digit code, then two blanks),
// name 30, account 26 digits, town 20, postal code "99-999", street 25, house number 7.
struct BuiltInOffice {
    std::string symbol, name, account, town, post_code, street, house;
};
// Sixteen groups, one per province in the order of office_provinces().
using OfficeGroups = std::vector<std::vector<BuiltInOffice>>;

// The sixteen province names in the list's order (unpadded).
const std::vector<std::string>& office_provinces();
// URZSKARBOWE: the built-in list.
const OfficeGroups& URZSKARBOWE();
// The list the refresh works from: the built-in one, or the one a test put in place (until the state reset).
void set_refresh_office_list(std::optional<OfficeGroups> list);
const OfficeGroups& refresh_office_list();

// A town of the list with the number of its province (1-16; 0 for "WSZYSTKIE").
struct OfficeTown {
    std::string town;
    int province = 0;
};
// FMIASTO0: "WSZYSTKIE", then every town of the province (0: of every province) once, in the list's order.
std::vector<OfficeTown> FMIASTO0(const OfficeGroups& list, int province);

enum class OfficeAdded { Added, Declined, NotWritten };
// DODAJURZSK: the office added to USKARB (the current work area need not be it): a deleted row reused or one
// appended, symbol, name, postal code digits, town, province, street, number and account written, bank and ledger
// account left empty. A symbol already taken is asked about: the office goes in under a new symbol typed in a
// dialog, or not at all. The table's order and record come back.
OfficeAdded DODAJURZSK(const BuiltInOffice& row, std::string_view province);

// The refresh over the offices of `province` (0: all) in `town` ("" or "WSZYSTKIE": every town). USKARB open. A listed
// office with an address is looked for among the table's offices of its town at that address, one without (the
// built-in list) by its symbol; a blank account of the list is never offered in place of the table's.
void refresh_offices(const OfficeGroups& list, int province, std::string_view town);
// UZURZSKARB: the range asked ("Podaj zakres uzupełnienia danych"), then the refresh; order, record and screen come
// back and the list goes to its first row.
void UZURZSKARB();

void register_office_refresh_functions(rt::FunctionRegistry& r);

}  // namespace hr
