// The employee register: the card file of employed ("PR"), dismissed ("ZW") and contracted ("ZL") people on the
// register engine under the code PRACOW: the card's value as its typed row and a table of callbacks.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "employees/card/card_value.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/registers/typed_register.hpp"

namespace hr {

// Runs the register for a view. True.
bool EWIPRACOW(std::string_view view);

// The register's callbacks (code PRACOW): the card's own array form is the value array; the form is the card
// form (GT_PRACOW), the write the card's save (RP_PRACOW), which settles fields of the card it writes.
const RowCallbacks<CardValue>& card_callbacks();
std::shared_ptr<RegisterCallbacks> card_register();

// The callbacks' steps.
void DS_PRACOW(char mode, bool highlight);
void NAGPRACOW(std::string_view mode = {});
// The title line alone: the view's title (or hiring's for mode "D") and the page of slot 4.
void draw_card_title(std::string_view mode = {});
void STR_PRACOW();
bool GRUPPRACOW();
// The check before a save: an update ('A') is refused, with the reason, when the employee's record no longer
// belongs to the view (another station dismissed, re-hired, moved or deleted the employee).
bool SP_PRACOW(char mode);

// The fifteen hot keys of a view (the hot-key table of the register groups).
void add_card_hot_keys(std::string_view view);

// Whether the current employee lies in the register's view.
bool employee_shown();

}  // namespace hr
