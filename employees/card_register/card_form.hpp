// The card form: GT_PRACOW (an update of the header and the current page; the contractor add wizard), the page
// form GTPRACOW, and the card's screen helpers (WYSWAZATR, POKAZTEXT, USTALPIC1, ODSWGET, SPRKODUS, PODPUS).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "employees/card/card_value.hpp"
#include "employees/card/card_value_io.hpp"
#include "runtime/console/console.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/forms/form_controls.hpp"

namespace hr {

// GT_PRACOW: 'A' the header fields and the page of CONTAINER slot 4; 'D' the contractor add wizard. Leaving
// without a card to save leaves Esc as the last key.
void GT_PRACOW(rt::Console& c, char mode, CardValue& v, const CardView& where);

// GTPRACOW: the fields of one page (with the header when updating, or on page 1 when adding), read with the final
// check pass; the last key is left for the caller.
void GTPRACOW(rt::Console& c, char mode, CardValue& v, int page, const CardView& where);

// WYSWAZATR: the seniority start dates (slots 61 and 62) from the hire date; on page 3 the seniority up to today
// is redrawn.
bool WYSWAZATR(rt::Console& c, rt::Date hire, CardValue& v);
// POKAZTEXT: the looked-up texts of pages 2 to 4 (page 2: the professions' descriptions; page 3: the leave figures
// blanked; page 4: the tax office, " ? " in its cells when it is missing, and the open HR year of the childcare line).
void POKAZTEXT(rt::Console& c, int page, const CardValue& v);
// USTALPIC1: the pictures of the pay amounts (WYNZAS, DODFUN, PREREG) by the dismissal date, each redisplayed.
bool USTALPIC1(rt::Console& c, FormFields& gets, rt::Date dismissed);
// The picture of a pay amount for a dismissal date: the old currency for 1994 and earlier.
std::string pay_amount_picture(rt::Date dismissed);
// ODSWGET: redisplays the fields of the given names (compared in lower case).
void ODSWGET(rt::Console& c, FormFields& gets, const std::vector<std::string>& names);

// SPRKODUS: a tax-office code found in USKARB shows its details; otherwise the person may add the office
// ("Dopisz nowy kod do tabeli Dane Urzędu Skarbowego"). True when the office existed or was added.
bool SPRKODUS(rt::Console& c, BGet& g, const std::function<void(bool show)>& show);
// PODPUS: the tax-office picker; the chosen code goes into the field. A title given replaces the list's own one
// (which names the order Tab switches to).
void PODPUS(rt::Console& c, BGet& g, std::string_view title = {});
// The other look-ups of page 4: an insurer's code of list 21 (insurance titles) or 22 (health fund branches), and
// the calendar group; what is chosen goes into the field.
void pick_insurance_code(rt::Console& c, BGet& g, int list);
void pick_calendar_group(rt::Console& c, BGet& g);

// The labels and codes of a code type of KODY (the description cut to `width`, the code to `code_width` as the
// card's field holds it), for the drop-down lists.
DropList code_list(int type, int width, int code_width);

}  // namespace hr
