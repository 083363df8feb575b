// The annual leave entitlement of a year under the rules of its era (from 2004, 1997 to 2003, before 1997), the
// months of long absence that reduce it, and the date helpers the rules count with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format/date.hpp"

namespace hr {

// ILEMIES: whole months from a to b: the month difference, less 1 when b's day is before a's, the count is above 0
// and not both are month-ends. A backward range gives its negative count.
int ILEMIES(rt::Date a, rt::Date b);
// ILELAT: the year of `end` (today when empty) less the year of `date`.
int ILELAT(rt::Date date, rt::Date end = {});
// PIERWSZYROBOCZY: the date is the first of its month, or every earlier day of its month has a calendar row of the
// group without working hours. A missing row or a working day before it gives false.
bool PIERWSZYROBOCZY(std::string_view group, rt::Date date);

// An FTE period of the employment history: from `start` to `end` at `fte` (a fraction, kept in thousandths).
struct FtePeriod {
    rt::Date start;
    std::int64_t fte_milli = 1000;
    rt::Date end;
};
// Latest period first, as the employment history lists them.
using FteList = std::vector<FtePeriod>;
std::int64_t fte_thousandths(double fte);

// The inputs of the entitlement rules, in the order the by-name function takes them.
struct LeaveInputs {
    int school_years = 0;      // LATAN
    rt::Date seniority_start;  // D_ST
    rt::Date reference;        // the date the entitlement is asked for
    double addend = 0;
    rt::Date dismissal;    // D_ZW
    rt::Date hire;         // D_DEZA
    std::string position;  // STANO of the employment row, code page 852
    rt::Date birth;        // D_UR
    int used_before = 0;   // URLDOT: used at the previous employer in the hire year
    FteList fte;
    rt::Date contract_end;   // D_ROZWUM
    std::string group;       // calendar group
    int absence_months = 0;  // ILEMABS: -1 the whole year
};

// Seniority years at a date: whole years from the seniority start plus the school years.
int seniority_years(rt::Date seniority_start, int school_years, rt::Date at);
bool is_apprentice(std::string_view position);
bool is_seasonal(std::string_view position);

// LICZURLNAL: the entitlement in whole days plus the addend. The FTE list is not changed.
double LICZURLNAL(const LeaveInputs& in);
// KODURLNAL: the full-year entitlement the card shows; an empty reference date means the earlier of 31 December of
// the open HR year and today.
int KODURLNAL(int school_years, rt::Date seniority_start, rt::Date reference, rt::Date hire, std::string_view position,
              rt::Date birth, const FteList& fte, std::string_view group);
// ILEMABS: the months of long absence in the year that reduce leave, -1 when such an absence covers the whole year.
int ILEMABS(std::string_view employee, int year);

}  // namespace hr
