// The small dialogs of the current employee outside the card pages: the additional addresses, the leave used at
// the previous employer, the personal-data protection information and the labour-fund rates with their exemptions.
// Each writes the current PRACOW record under its lock; a lock that cannot be had writes nothing and says so.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// "ADRESY DODATKOWE:": the registered and the correspondence address; only right 0 may save them.
bool ADRESKORESP();
// The leave used at the previous employer: editable while the employee has worked fewer than 12 months by the end
// of the open HR year; a change recomputes the year's entitlement and redraws card page 3 when it is shown.
bool F_URLDOT();
// The personal-data protection information, with "Wydruk" printing its document; `printed` (the dialog's argument,
// handed on as DRUK_DOK's) becomes .T. once the document went out and keeps what it held otherwise.
void OCHRONADANYCH(rt::Value* printed = nullptr);
// "Obsługa stóp % FP, FGŚP": the fund rates and the five exemption periods.
bool OBSLUGA_FP();

// The text OCHRONADANYCH shows.
std::string data_protection_text(rt::Date entered, std::string_view user_id, bool consent);
// Whether the previous-employer leave may be changed: fewer than 12 months worked by 31 December of `year`.
bool previous_leave_editable(rt::Date hired, int year);
// The months of an exemption period of two "yyyymm" texts: 0 when either is blank, else both months counted.
int exemption_months(std::string_view from, std::string_view to);
// A "yyyymm" text whose month is 01 to 12.
bool valid_year_month(std::string_view ym);
// The FP rate suggested for a disability degree from the contribution-rate store (rate 15, rate 8 for degree
// 6); none for degree 0 or 3.
std::optional<double> suggested_fp_rate(int degree, const std::vector<rt::Value>& store);

}  // namespace hr
