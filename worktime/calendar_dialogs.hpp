// The calendar's dialogs: choosing a group, adding, changing and deleting groups, deleting a year, the year
// generation and the pattern fill with their forms, questions, progress and closing texts, and the check of a
// calendar-group field in the employee form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"
#include "screen/forms/form_controls.hpp"

namespace hr {

// WYBIERZGRUPE: the group to show. With no group at all "Brak grup kalendarza." and the add-group dialog; with
// one group that group (change: the one-group text first, and nothing new is chosen); else the pick list.
std::optional<std::string> WYBIERZGRUPE(rt::Console& c, bool change = false, std::string_view current = {});
// DOPISZGRUPE: the add-group dialog; the new code in `code`.
bool DOPISZGRUPE(rt::Console& c, std::string& code);
// AKTGRUPYN: name and norm of the group.
bool AKTGRUPYN(rt::Console& c, std::string_view group);
// KASUJGRUPE: one of the other groups, with its days.
bool KASUJGRUPE(rt::Console& c, std::string_view current);
// KASUJGRUPYROK: a year of a group; true when rows were deleted.
bool KASUJGRUPYROK(rt::Console& c, std::string_view group, int default_year);
// GENERUJKA: the year generation for one group, or without one for the groups chosen from the list; the year
// offered is `default_year`. True when the dialog was confirmed.
bool GENERUJKA(rt::Console& c, std::optional<std::string> group, int default_year);
// AKTUALIZKA: the pattern fill of a range for a group; true when it ran.
bool AKTUALIZKA(rt::Console& c, std::string_view group, rt::Date current);
// SPRGRKALEN: accepts an existing group (its name shown at row, col) or one added on "Tak".
bool SPRGRKALEN(rt::Console& c, BGet& g, int row, int col);

}  // namespace hr
