// The personnel module's standard prints (the dispatcher that chooses one by a register's code, GOPRINT, is
// declarations/dispatch/print_dispatch.hpp). Every print runs through the print-call wrapper CALLPRINT and returns
// the number of items it printed (0: nothing, which the caller reports).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// A print the print and preview hooks of a register run: configuration items 5 (automatic paper feed) and 8 set for
// a screen preview and put back after; "Brak danych do wydruku!" when it printed nothing (0). A print that returns
// nullopt (Esc, a form the form printer refused) has said why itself, if at all.
void print_for_hook(bool preview, const std::function<std::optional<int>()>& print);
// The print of a form code: a form with "$" by PRDOLARFORM, "&name" a user register's form, a certificate's form
// (document {record, "PR"}) by PRZASWFORM, a code holding "FORM" by PRFORM; anything else is not printable here.
std::optional<int> print_form_code(const std::string& code, bool preview, const rt::Value& document);

// The employee card's lines for the status letter of CONTAINER slot 3 (" " employed, "T" dismissed, other:
// contractors), from the current PRACOW record and its current history row.
std::vector<std::string> KARTA(std::string_view status);
// Title lines of the card: "Karta " + the kind, the number, surname and first name.
std::vector<std::string> card_titles(std::string_view status);

int PRINTKARTA(bool preview);
int PRLISTA(bool preview);
int PRLISTAZW(bool preview);
int PRINTPOPZ(bool preview);
int PRINTAB(bool preview);
int PRINTUSKARB(bool preview, std::string_view symbol, std::string_view town, std::string_view province);
int PRINTABNIES(bool preview, rt::Date from, rt::Date to);

// The filters of the absence print across employees: numbers and dates ("" / empty: open), the department (a
// prefix of the employee's code), the kinds chosen (empty: all) and the employees' status letter.
struct AbsenceFilter {
    std::string from_no, to_no;
    rt::Date from, to;
    std::string department;
    std::vector<std::string> kinds;
    std::string status = " ";
};
int PRINTABSWYDR(bool preview, const AbsenceFilter& f);

// The report tables of the statistics and of the benefits report (alias TMP): records 1 to 3 are the report's
// header lines, each further record a line; the benefits' lines marked WSK "T" end their page.
int PRINTSTAT(bool preview);
int PRINTZAS(bool preview);
// The title lines and the groups (one an employee) of that print.
std::vector<std::string> absence_print_titles(const AbsenceFilter& f);
std::vector<std::vector<std::string>> absence_print_groups(const AbsenceFilter& f);

// The lines of the non-contributory periods of the current employee between the dates and their total days.
struct NonContributory {
    std::vector<std::string> lines;
    std::vector<std::vector<std::string>> rows;  // the same as cells: from, to, the kind's name, days
    int total = 0;
};
NonContributory non_contributory_periods(rt::Date from, rt::Date to);

// The printable forms of the employee of CONTAINER slot 2, printed once by the form printer W_FORM (nullopt when it
// printed nothing and said why itself). PRZASWFORM first takes the employment-history row
// of the certificate's date (slot 9): none prints nothing (0); a row without a contract type gets the employee's
// type and date, written under its record lock.
std::optional<int> PRFORM(const std::string& path, bool preview);
std::optional<int> PRDOLARFORM(const std::string& path, bool preview);
std::optional<int> PRZASWFORM(const std::string& path, bool preview);
// PREWIDEF: a user register's form printed by PRFORM; the lines printed, 0 when nothing was.
rt::Value PREWIDEF(const rt::Value& form, bool preview);

// ZXOUTLINE(values, , separator, border): the values in the stored column layout joined by the separator's first
// character (a blank when empty), the border before and after; for a spreadsheet driver the bare row of cells.
rt::Value ZXOUTLINE(const rt::Value& values, std::string_view separator, std::string_view border);

}  // namespace hr
