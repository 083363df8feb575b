// The formula functions that report and form texts call by name: the payroll-sum formulas over a row of PLASUM as
// the payroll module writes it, the leave figures of an employee row for the open HR year, and a few look-ups.
// They read the fields of the current work area's record by name, so they work on PLASUM, on PRACOW and on a
// report's working table alike, and change nothing: every table they look into is left as it was found.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// ---- payroll sums (amounts in hundredths, days whole) ----
std::int64_t F_PLACA();
std::int64_t F_PINNE();
std::int64_t F_URLOPY();
std::int64_t F_DNIURLOPU();
std::int64_t F_POTRAC();
std::int64_t F_POTURLOPY();
std::int64_t F_DNIPURLOPY();
std::int64_t F_PODSTZUS();
std::int64_t F_UBEZSPBF();
std::int64_t F_ZUBEZSPBF();
std::int64_t F_UBEZSPZF();
std::int64_t F_ZUBEZSPZF();
std::int64_t F_UBEZSPOL();
std::int64_t F_ZUBEZSPOL();
// The contributions falling on `amount`: amount / base * contributions rounded; 0 when the base is 0.
std::int64_t F_CZUBEZSPOL(double amount);
// part / total * amount rounded; 0 when the total is 0.
std::int64_t F_UDZIAL(double total, double part, double amount);
std::int64_t F_ZASP(bool none = false, bool less_p0 = false);
std::int64_t F_DNIZASP();
std::int64_t F_DNIZMAC();
std::int64_t F_ZASMAC();
std::int64_t F_ZASMACBP();
std::int64_t F_ZASF(bool none = false, bool zero_with_p0 = false);
std::int64_t F_DNIZASF();
std::int64_t F_ZASR(bool none = false);
std::int64_t F_PDPODST(bool without_p0 = false);

// Whether item 25 of the contribution rates of the open HR year is "P" (the health base joins the tax base).
bool health_base_taxed();

// ---- other ----
// STUROK("9912") = 1999, STUROK("0501") = 2005.
int STUROK(const std::string& yymm);
// The postcode as "99-999"; six blanks when empty.
std::string KODPOCZT(const rt::Value& code);
// The disability degree as text: of the current disability row when the running report's extra data are the
// disability history (DEF_ZB1 "POPI"), else of the current employee on the dismissal date.
std::string WDINWALIDA();
// The employee's bank and account found by number (text or number), or blanks of the field's width.
std::string WDBANK(const rt::Value& number);
std::string WDNRRACH(const rt::Value& number);

// ---- leave of the current employee record for the open HR year ----
int LWDLICZUNAL();
std::string WDLICZURLNAL();
std::string WDDATAURL();
double LWDLICZUBIEZ();
std::string WDLICZURLBIEZ();
std::string SWDLICZBIEZ();
double LWDLICZUZAL();
std::string WDLICZURLZAL();
std::string SWDLICZZAL();

// The cached field slots and rates back to a fresh process's.
void reset_formulas();

}  // namespace hr
