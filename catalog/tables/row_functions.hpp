// Functions that catalogue rows call by name in their keys and fills, and those that settle a descriptor when it
// is built (the user's document kinds, the product code's width, the names the catalogue PRIVATEs give).
#pragma once

#include <string>
#include <string_view>

#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// Whether a two-letter country code is on the European Union list the customer catalogue marks its countries by
// (the list keeps GB: the fill only marks rows of tables made before the field existed).
bool TOUE(std::string_view code);

// The digits of a text in order, padded with blanks to the text's length.
std::string CYFRY(std::string_view text);
// The customers' default currency: MKLWAL of klmem.mem in the customers' folder ("" without the file).
std::string WALKL();
// Whether the current record's price letter CENA is price class n (1-6; class 4 takes the letters of 4 and 5).
bool RABKL(int n);
// The number of days of a month as two characters (the Gregorian leap years).
std::string LAST_DAY(std::string_view year, std::string_view month);
// The last day of the month of a "yyyymm" text (a month above 12 counts as 12); empty when it is no month.
rt::Date WEZ_DATA(std::string_view yyyymm);
// A "yymmdd" text as a date of the years 1990 to 2009; any other text gives the empty date.
rt::Date WST_DATA(std::string_view yymmdd);
// The year of the date, the ident's first three characters (padded with blanks) and the text.
std::string RK1DOBR(rt::Date date, std::string_view ident, std::string_view text);
// The first three characters, then the rest padded with characters of code 0 to three.
std::string SETIDENT(std::string_view text);
// The width of the product code SWW in the installed product table, read from its header; 5 when it cannot be read.
int DLIND();
// Fill of STAWKAPROC: a negative rate STAWKA of the current record moves into the percent field (its absolute
// value is returned and STAWKA becomes 0); otherwise 0.
rt::Value F_STPROC();
// Fills of a payroll component's P_CHOR and P_PIT: for an addition "T" when P_I is "T" and the payroll's setting
// "ZasOpMem(16)" holds, else "N"; "I" when P_LISTA is "N" and "Pla_Mem(43)=='N'" holds, else "W"; a blank for any
// other component. The setting's text is compiled only for a row that needs it, so a table whose rows never do
// upgrades without the payroll's functions.
rt::Value payroll_sickness_flag();
rt::Value payroll_tax_form_flag();
// Declares MEMCHNGBK, MEMCHNGKBR, MEMMC and MEMMM as PUBLICs and loads them from QorKPRMe.mem in the folder.
void INITKPRMEM(const std::string& folder);
// The account columns of the revenue-and-expense book's period index, chosen by those four PUBLICs.
std::string kpr_period_columns();

// The user-defined document kinds of one side of a settlement ("XX.YY."), "" while nobody defines them.
enum class DocumentSide { Debit, Credit };
std::string user_document_kinds(DocumentSide side);
// A catalogue PRIVATE's text ("FILE" when it holds none).
std::string catalog_private_text(std::string_view name);

}  // namespace hr
