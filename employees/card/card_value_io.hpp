// Filling the card's value: the defaults of a new card and the values of the current employee with his history,
// disability and yearly rows. Shared field access of the card's tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "employees/card/card_value.hpp"
#include "employees/table_ids.hpp"
#include "runtime/dbf/workarea.hpp"

namespace hr {

inline constexpr int kDanerokuId = 151;
inline constexpr int kPopiId = 52;
inline constexpr int kUskarbId = 167;

// Where a card is edited: the register's view ("PR", "ZW", "ZL") and whether the card is an employee's (ZBS
// "PRACOW") or a contractor's (ZBS "KP").
struct CardView {
    std::string view = "PR";
    bool employee_card = true;
    // The view of CONTAINER slot 5 and the register's ZBS (employee card unless it is "KP").
    static CardView current();
};

// PRACOWNOWY: the defaults of a new card (the number is left as it is).
void PRACOWNOWY(CardValue& v, const CardView& where);

// US_PRACOW: 'D' a new card with the next free number, 'A' the current PRACOW record with the history row the
// header selected (POPS's current row when it is the employee's), the disability row valid today, the country
// codes of the stored descriptions and the yearly row of the open HR year (empty values without one).
CardValue US_PRACOW(char mode, const CardView& where);

// The open HR year (KADRYUP item 4; the calendar year when the store has none).
int hr_year();

// Field access that tolerates a missing field (reads give empty values, writes are skipped).
std::string field_text(rt::dbf::WorkArea& wa, std::string_view name);
double field_number(rt::dbf::WorkArea& wa, std::string_view name);
rt::Date field_date(rt::dbf::WorkArea& wa, std::string_view name);
bool field_logical(rt::dbf::WorkArea& wa, std::string_view name);
void put_field(rt::dbf::WorkArea& wa, std::string_view name, const rt::Value& v);

// The employee's DANEROKU row of `year` exactly (never another year's): positions the open DANEROKU on it.
// nullopt when the table is not open or the row is missing.
std::optional<std::uint32_t> seek_yearly_row(std::string_view number, int year);
// The DANEROKU key of an employee's year.
std::string yearly_key(std::string_view number, int year);

// The country code of a stored description through PODAJKODKR, and the description of a code through
// PODAJOPISKR (both found by name); nullopt while they are missing or find nothing.
std::optional<std::string> country_code_of(std::string_view description);
std::optional<std::string> country_description_of(std::string_view code);

}  // namespace hr
