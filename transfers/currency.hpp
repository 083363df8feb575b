// Currency rates: the rate of a currency on a date from the rates table, conversions between currencies, and the
// currency names. The two Polish currencies of the 1995 redenomination need no table: ZLN is 1, ZLS 0.0001.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// The kind of rate: selling (true), buying (false) or average (anything else).
enum class RateKind { selling, buying, average };
RateKind rate_kind(const rt::Value& kind);

// KURSPOBIERZ: the rate of the newest row of the currency dated on or before the date, divided by its unit;
// an empty currency and "ZLN" give 1, "ZLS" 0.0001. Without a rate: 1 and false.
bool KURSPOBIERZ(double& rate, std::string_view currency, rt::Date date, RateKind kind);
// ADDKURS: asks for the missing rates of the currency on the date and appends a rate row; true when appended. The
// newest earlier row of the currency gives the defaults. The keys' assignments are put aside meanwhile.
bool ADDKURS(std::string_view currency, rt::Date date);
// KURSPOBIERZ asks for a missing rate (ADDKURS) only when this is on; on for the program (the console dialogs).
void set_rate_questions(bool ask);

// SEEKWAL: the rates table (when open) on the newest row of the currency dated on or before the date; true when
// there is one.
bool SEEKWAL(std::string_view currency, rt::Date date);
// KURSTYP: the rate of the kind on the rates table's current row (0 when it is not open).
double KURSTYP(RateKind kind);
// SPRAWDZJ: the unit is 1, 10, 100, 1000 or 10000; else "Wprowadzono złą jednostkę! ..." is shown and false returned.
bool SPRAWDZJ(double unit);
// CLEAR_SET: the keys' assignments that the rate dialogs release put aside and cleared; PUT_SET_FROM: the latest
// ones put aside given back.
void CLEAR_SET();
void PUT_SET_FROM();
// RECALC: the rate of one unit, to 8 decimals.
double RECALC(double unit, double rate);
// READKURS: the dialog "Kurs" over `value` (the rate of one unit): the unit, the rate (with a currency and a date
// its look-up fetches the rate of that day) and the rate of one unit shown as they change; true (the value
// replaced) on OK, false (the value as it was) otherwise.
bool READKURS(rt::Console& c, double& value, std::string_view currency = {}, rt::Date date = {});
// DISPWALWYDRUKU: "Waluta: " + the print currency right-aligned on the line below the register's menu line.
void DISPWALWYDRUKU(rt::Console& c);

// FRMKURS: the rate, or 0.
double FRMKURS(std::string_view currency, rt::Date date, RateKind kind);

// amount * (rate1 / unit1) / (rate2 / unit2); missing rates and units count as 1.
double VALKURSKURS(double amount, std::optional<double> rate1, std::optional<double> rate2,
                   std::optional<double> unit1 = {}, std::optional<double> unit2 = {});
// The same rounded to 2 decimals.
double KURS_KURS(double amount, std::optional<double> rate1, std::optional<double> rate2,
                 std::optional<double> unit1 = {}, std::optional<double> unit2 = {});
// WALPOLICZ: the amount in currency 2; false (result 0) when a rate is missing.
bool WALPOLICZ(std::string_view currency1, double amount, std::string_view currency2, double& result, rt::Date date,
               RateKind kind);
// "ZLS" before 1995-01-01, else "ZLN".
std::string WALDOKUMENTU(rt::Date date);
// The short name of the currency, or the code when it is not in the table.
std::string NAZWAWALUTY(std::string_view currency, std::string_view open_mode = "OHP");
// The euro parity, 0 when not found.
double GETEUROP(std::string_view currency);

// WALUTAKASY: the currency of the cash desk or bank account `code` and its rate on the date; false when the desk
// is not in the table.
bool WALUTAKASY(std::string_view code, rt::Date date, std::string& currency, double& rate);
// SETRKKURS: the average rate of the current cash report (the current work area): its closing balance in PLN over
// its closing balance in the currency, to 8 decimals; without a usable quotient the cash desk's rate on the
// report's first day (1 for "ZLN", 0 when none).
double SETRKKURS();

// WALDOMYSLNA: the data set's currency (item 21 of the data-set record), else WALDOKUMENTU of today.
std::string WALDOMYSLNA();
// WALWYDRUKU: the print currency (the default one until set); a given currency becomes the new one and the old
// one is returned.
std::string WALWYDRUKU(std::optional<std::string> new_currency = {});
// WARTDOKUMENTU: the amount converted from its rate to the print currency's rate on the date (rate 1 when that is
// missing, `ok` false then).
double WARTDOKUMENTU(double amount, double rate, rt::Date date, bool& ok);
// WALUTYLISTA: labels ("code name") and codes of the currencies of the table (unless `without_table`), else
// "ZLS Stary złoty" and "ZLN Nowy złoty"; a given currency missing from them is added as code + " ?"; the
// default position is the default currency's, else 1.
struct CurrencyList {
    std::vector<std::string> labels, codes;
    int default_position = 1;
};
CurrencyList WALUTYLISTA(std::string_view currency = {}, bool without_table = false);
// GETINFOTBL: of the rate row in force on the date, the rate table's number (what 2) or the rate's date (what 1).
rt::Value GETINFOTBL(std::string_view currency, rt::Date date, int what);

// Installs NAZWAWALUTY as the currency name of amounts in words.
void install_currency_names();

}  // namespace hr
